// The texts of the snapshot feature (the Snapshot menu, its messages and questions, the
// snapshot window's labels, summary and restore report, the Initialise parameters question) in
// the three languages. A text may hold "{1}".."{9}": the words it is given, in their order (module
// names, register mnemonics, numbers and paths, which no language changes).
#pragma once

#include <initializer_list>
#include <string>

enum {
    LANG_SN_TITLE = 0,  // pop-up title "Snapshot"
    LANG_SN_MODULE,     // "the module at address {1} on COM{2}"
    LANG_SN_CODES,      // "hardware 0x{1}, firmware 0x{2}"
    LANG_SN_NO_PANEL,
    LANG_SN_SUMMARY,  // "{1} of {2} registers differ"
    LANG_SN_SUMMARY_MODULE,
    LANG_SN_SUMMARY_OTHER,
    LANG_SN_FILE_LINE,
    LANG_SN_READING,
    LANG_SN_RESTORING,
    LANG_SN_UNDOING,
    LANG_SN_PROVISIONING,
    LANG_SN_READ_CANCELLED,
    LANG_SN_CANNOT_READ,
    LANG_SN_OTHER_TITLE,
    LANG_SN_OTHER_QUESTION,
    LANG_SN_TICK_FIRST,
    LANG_SN_RESTORE_TITLE,
    LANG_SN_RESTORE_QUESTION,
    LANG_SN_FILTER,
    LANG_SN_NOT_SNAPSHOT,
    LANG_SN_SAVE_TITLE,
    LANG_SN_SAVED,
    LANG_SN_SAVE_CANCELLED,
    LANG_SN_NOT_SAVED,
    LANG_SN_OPEN_TITLE,
    LANG_SN_FIRST_TITLE,
    LANG_SN_SECOND_TITLE,
    LANG_SN_UNDO_TITLE,
    LANG_SN_NO_UNDO,
    LANG_SN_UNDO_UNUSABLE,
    LANG_SN_UNDO_LAST_TITLE,
    LANG_SN_UNDO_QUESTION,
    LANG_SN_BATCH_TITLE,
    LANG_SN_BATCH_FILE,
    LANG_SN_BATCH_CSV,
    LANG_SN_CSV_FILTER,
    LANG_SN_BATCH_NEXT,
    LANG_SN_BATCH_STOPS,
    LANG_SN_BATCH_DONE,
    LANG_SN_BATCH_FAILED,
    LANG_SN_BATCH_END,
    // The restore report: its first line by result, then its other lines.
    LANG_SN_REP_OK,
    LANG_SN_REP_CANCELLED,
    LANG_SN_REP_WRITE,
    LANG_SN_REP_NOT_TAKEN,
    LANG_SN_REP_OTHER,
    LANG_SN_REP_FAILED,
    LANG_SN_REP_REASON,
    LANG_SN_REP_UNDO,
    LANG_SN_REP_WRITTEN,
    LANG_SN_REP_FAILED_WRITE,
    LANG_SN_REP_NOT_WRITTEN,
    LANG_SN_REP_DID_NOT_TAKE,
    // Initialise parameters, asked first.
    LANG_SN_INIT_TITLE,
    LANG_SN_INIT_QUESTION,
    LANG_SN_INIT_SAVING,
    LANG_SN_INIT_NO_UNDO,
    // The snapshot window: its title and buttons, the restore check boxes (CH1..CH4
    // parameters, alarms, ranges, options, line), the table's columns (group, name, register,
    // file, module, other file); then the Snapshot menu and its five items.
    LANG_SN_WINDOW_TITLE,
    LANG_SN_DIFF_ONLY,
    LANG_SN_COMPARE,
    LANG_SN_RESTORE,
    LANG_SN_CLOSE,
    LANG_SN_RESTORE_BOX,
    LANG_SN_CHECK_FIRST,
    LANG_SN_COLUMN_FIRST = LANG_SN_CHECK_FIRST + 8,
    LANG_SN_MENU_FIRST = LANG_SN_COLUMN_FIRST + 6,
    // A snapshot's groups, in the order of SnapGroup (model/snapshot.h); in English the names
    // the files use.
    LANG_SN_GROUP_FIRST = LANG_SN_MENU_FIRST + 6,
    LANG_SN_COUNT = LANG_SN_GROUP_FIRST + 9,
};

// The stored text of a meaning in a language (English for a code outside 0..2); "" for an
// unknown meaning.
const char* Lang_snap_text(int meaning, int lang);
// That text with "{1}".."{9}" replaced by the words given.
std::string Lang_snap(int meaning, int lang, std::initializer_list<std::string> words = {});
