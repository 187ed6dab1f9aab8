// The label texts of the three languages (English, Traditional and Simplified Chinese) and
// how one language is put on the PV monitor, the configuration panel and both menu bars. The
// texts are UTF-8; the toolkit shows them with the panels' character set.
#pragma once

enum {
    LANG_TEXT_SIZE = 52,   // a text buffer of the lookups holds any text of the tables
    LANG_ITEM_FIRST = 12,  // Language items 12, 13, 14 = codes 0, 1, 2 on both menu bars
    LANG_CODES = 3,
};

// Copies the text of a registry id in a language into text (LANG_TEXT_SIZE bytes). An id the
// tables do not hold, or a code other than 0..2, leaves text untouched. The Write button (id
// 71) follows the Select mode switch (id 75) as it stands at the call.
void language_database(int id, int lang, char* text);
// Copies the label of a page of the configuration panel's tab control; any other tab control,
// page outside 0..3 or code outside 0..2 leaves text untouched.
void Main_TAB_database(int panel, int tabControl, int page, int lang, char* text);
// The Write button's label for a Select mode state, in a language (also used by the switch's
// own callback when it relabels the button); nullptr for a code outside 0..2.
const char* Write_button_text(int selectOn, int lang);

// The status texts that the Parameters and Alarm & Commu. pages choose by language when they
// show them (a text already shown keeps its language until it is next set).
enum {
    LANG_ST_READING = 0,
    LANG_ST_WRITING,
    LANG_ST_READ_OK,
    LANG_ST_READ_ERROR,
    LANG_ST_WRITE_OK,
    LANG_ST_WRITE_ERROR,
    LANG_ST_NO_SELECT,
    LANG_ST_NOT_READ,  // after "CH<n> ": the channel's block was not read, nothing is written
    LANG_ST_COUNT,
};
// The text of a meaning in a language; English for a code outside 0..2, "" for an unknown
// meaning.
const char* Lang_status_text(int meaning, int lang);

// Puts one language on the PV monitor panel, the configuration panel with its tab pages and
// both menu bars: labels, the PV read switch's on/off texts, page labels, menu names and the
// language-specific decorations of the Parameters page. The communication panel is untouched.
void language_Trans(int lang);

// A text the panels carry beyond the label tables: a label, group title, button or switch
// text (control >= 0) or the panel title (control -1) on the panel whose handle is *panel.
struct LangPanelText {
    const int* panel;
    int control;
    int attribute;  // ATTR_LABEL_TEXT, ATTR_ON_TEXT, ATTR_OFF_TEXT or ATTR_TITLE
    const char* text[LANG_CODES];
};
// The rows and their count.
int Lang_panel_texts(const LangPanelText** rows);
// Puts those texts on the PV monitor and the configuration panel in a language (0..2; any
// other code changes nothing). language_Trans does this after the label tables.
void Lang_put_panel_texts(int lang);
