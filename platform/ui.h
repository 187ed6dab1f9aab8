// Panels, controls, menus and timers, addressed by (panel handle, control number) as the
// application modules expect. Panels come from Designer .ui files under ../ui; each control
// carries a dynamic property "ctrl" (its control number) and, where it has one, "callback" (the
// registered name of its callback). Only this layer knows Qt widgets.
//
// Panel file conventions (checked when the panel loads):
//  - the top-level widget is the panel (QMainWindow when it has a menu bar); properties "ctrl"
//    (resource number, 1) and "callback" (panel callback: close and key press events);
//  - QLabel with property "indicator" = true: string indicator; QLineEdit: string control;
//    QSpinBox: integer numeric; QDoubleSpinBox: decimal numeric (precision = decimals shown;
//    the value held keeps its own); a QSpinBox or QDoubleSpinBox with property "indicator" =
//    true: numeric indicator, shown as a display (read-only, no buttons, never takes the focus);
//    QComboBox: ring (item data = item value, index otherwise); QListWidget: list box;
//    QPushButton: command button; QCheckBox: on/off switch (properties "onText"/"offText");
//    QTableWidget: table; QTabWidget: tab control, each page a panel of its own with "ctrl" on
//    the page widget; ZTimer: timer control (properties "interval" in seconds, "timerEnabled");
//    ZLed: lamp (on/off, "onColor"/"offColor");
//  - any control with property "keepSpace" = true keeps its room in the layout while hidden, so
//    showing it moves nothing around it;
//  - QAction of a menu bar: menu item; a QMenu's own "ctrl" names the menu. Menu callbacks are
//    registered separately from control callbacks.
// Loading a panel that names an unregistered callback fails with a message that names both.
//
// For screen readers every indicator's accessible description is the text it shows now.
// Texts set from code are literal: "&" shows as "&"; only the file's own texts have mnemonics.
// A mouse wheel never changes a numeric field, a ring or the tabs: the turn goes to the page. Esc
// in an edited numeric field puts back the value the program set last, and goes no further. Numbers
// show with a "." whatever the user's locale.
#pragma once

#include <string>
#include <vector>

// Events delivered to control and panel callbacks. A double click is one click: one
// EVENT_LEFT_CLICK and one EVENT_LEFT_CLICK_UP. A tab page chosen by keyboard reaches the tab
// control's callback as EVENT_LEFT_CLICK_UP (data 0, 0); pages set from code run nothing.
enum {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,
    EVENT_LEFT_CLICK = 3,
    EVENT_LEFT_CLICK_UP = 4,
    EVENT_KEYPRESS = 5,
    EVENT_CLOSE = 6,
    EVENT_TIMER_TICK = 7,
    // A double click on a table cell, or Enter on the table: open what the row stands for
    // (eventData1 row, eventData2 column, from 1).
    EVENT_LEFT_DOUBLE_CLICK = 8,
};

// Key codes in eventData1 of EVENT_KEYPRESS.
enum { VAL_ESC_VKEY = 0x1B00, VAL_F4_VKEY = 0x3400 };

// Attributes.
enum {
    ATTR_DIMMED = 1,
    ATTR_VISIBLE,
    ATTR_TEXT_COLOR,
    ATTR_TEXT_BGCOLOR,
    ATTR_LABEL_TEXT,
    ATTR_LABEL_COLOR,
    ATTR_ON_TEXT,
    ATTR_OFF_TEXT,
    ATTR_CTRL_INDEX,
    ATTR_PRECISION,
    ATTR_ENABLED,   // timer running
    ATTR_INTERVAL,  // timer interval, seconds (double)
    ATTR_CHECKED,   // menu item check mark
    ATTR_MENU_NAME,
    ATTR_ITEM_NAME,
    ATTR_TITLE,            // panel title
    ATTR_ACTIVE_TAB_PAGE,  // tab control: active page index
    ATTR_FLOATING,   // set before a panel is shown; recorded (DisplayPanel brings it to the front)
    ATTR_CHARSET,    // panel: character set set by SetPanelCharacterSet
    ATTR_ON_COLOR,   // lamp colour when on (0xRRGGBB)
    ATTR_OFF_COLOR,  // lamp colour when off (0xRRGGBB)
    // Numeric fields: the range a value must lie in (int or double, as the field). A field takes
    // any number typed; one outside the range shows as wrong and reads back ATTR_OUT_OF_RANGE 1
    // (read only). Its callback still gets the commit: the page refuses the value.
    ATTR_MIN_VALUE,
    ATTR_MAX_VALUE,
    ATTR_OUT_OF_RANGE,
    // Numeric field: 1 while it holds no value from the module (shown as such); a value set
    // by the program or typed by the user makes it 0.
    ATTR_NOT_LOADED,
};

// Character sets for SetPanelCharacterSet.
enum { VAL_DEFAULT_CHARSET = 0, VAL_BIG5_CHARSET = 1, VAL_GB2312_CHARSET = 2 };

// Colours as 0xRRGGBB.
enum {
    VAL_BLACK = 0x000000,
    VAL_WHITE = 0xFFFFFF,
    VAL_RED = 0xFF0000,
    VAL_GREEN = 0x00FF00,
    VAL_DK_GREEN = 0x008000,
    VAL_BLUE = 0x0000FF,
};

// Negative results of this layer.
enum {
    UIE_BAD_HANDLE = -1,
    UIE_BAD_CONTROL = -2,
    UIE_BAD_ATTRIBUTE = -3,
    UIE_TYPE_MISMATCH = -4,
    UIE_LOAD_FAILED = -5,
    UIE_UNKNOWN_CALLBACK = -6,
    UIE_INDEX_RANGE = -7,
};

typedef int (*CtrlCallbackPtr)(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
typedef void (*MenuCallbackPtr)(int menuBar, int menuItem, void* callbackData, int panel);
// Panel callbacks receive EVENT_CLOSE (close box) and EVENT_KEYPRESS (eventData1 = key code).
typedef int (*PanelCallbackPtr)(int panel, int event, void* callbackData, int eventData1,
                                int eventData2);

struct Point {
    int x;  // column, from 1
    int y;  // row, from 1
};
inline Point MakePoint(int column, int row) {
    return Point{column, row};
}

// Creates the application object; call once before anything else. Returns 0.
int InitUserInterface(int argc, char** argv);
// Binds a callback name used in panel files to a function. Call before LoadPanel.
int RegisterCtrlCallback(const char* name, CtrlCallbackPtr fn);
int RegisterMenuCallback(const char* name, MenuCallbackPtr fn);
int RegisterPanelCallback(const char* name, PanelCallbackPtr fn);
// The text of the last failure of LoadPanel (missing file, unknown callback ...).
std::string UiLastErrorText();

// Panels. LoadPanel returns a positive handle of a hidden top-level panel, or a negative result.
int LoadPanel(int parent, const char* path, int panelResourceId);
// Whether LoadPanel could read the file at all, without loading it: 0, or UIE_LOAD_FAILED with
// the reason LoadPanel would give (UiLastErrorText).
int CheckPanelFile(const char* path);
int DisplayPanel(int panel);
int HidePanel(int panel);
int DiscardPanel(int panel);
int GetPanelMenuBar(int panel);  // menu bar handle, or negative
int GetPanelHandleFromTabPage(int panel, int tabControl, int pageIndex, int* pageHandle);
// Texts are Unicode whatever the set; Big5 and GB2312 give the panel and its menus a font with
// Traditional or Simplified glyph forms, the default set restores the panel's own font.
int SetPanelCharacterSet(int panel, int charset);
int SetPanelAttribute(int panel, int attribute, int value);
int SetPanelAttribute(int panel, int attribute, const char* value);
int GetPanelAttribute(int panel, int attribute, int* value);
bool PanelIsVisible(int panel);

// Values. The overload must fit the control: int for integer numerics, rings (value), list
// boxes (value of the selected item), switches, lamps; double for decimal numerics; text for
// strings and indicators. Numeric controls also accept the other numeric type.
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, const char* value);
int GetCtrlVal(int panel, int control, int* value);
int GetCtrlVal(int panel, int control, float* value);
int GetCtrlVal(int panel, int control, double* value);
int GetCtrlVal(int panel, int control, std::string* value);

int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int SetCtrlAttribute(int panel, int control, int attribute, const char* value);
int GetCtrlAttribute(int panel, int control, int attribute, int* value);
int GetCtrlAttribute(int panel, int control, int attribute, double* value);
int GetCtrlAttribute(int panel, int control, int attribute, std::string* value);

// What kind of control a panel file put under a control number, one CTRL_KIND_* bit; callers
// that accept several kinds test against a mask of them.
enum {
    CTRL_KIND_STRING_INDICATOR = 1 << 0,   // QLabel with "indicator"
    CTRL_KIND_STRING = 1 << 1,             // QLineEdit
    CTRL_KIND_NUMERIC = 1 << 2,            // QSpinBox, QDoubleSpinBox
    CTRL_KIND_NUMERIC_INDICATOR = 1 << 3,  // either with "indicator"
    CTRL_KIND_RING = 1 << 4,
    CTRL_KIND_LIST = 1 << 5,
    CTRL_KIND_BUTTON = 1 << 6,
    CTRL_KIND_SWITCH = 1 << 7,
    CTRL_KIND_TABLE = 1 << 8,
    CTRL_KIND_TAB = 1 << 9,
    CTRL_KIND_TIMER = 1 << 10,
    CTRL_KIND_LAMP = 1 << 11,
    CTRL_KIND_STRIP_CHART = 1 << 12,
    CTRL_KIND_LABEL = 1 << 13,  // a QLabel that is only a caption
    CTRL_KIND_OTHER = 1 << 14,
};
int GetCtrlKind(int panel, int control, int* kind);
// "numeric field", "timer", ...; for a mask, the names of its kinds joined by " or ".
std::string CtrlKindName(int kinds);

int SetCtrlIndex(int panel, int control, int index);
int GetCtrlIndex(int panel, int control, int* index);

// Tables: cells are (column, row), both from 1.
int SetTableCellVal(int panel, int control, Point cell, int value);
int SetTableCellVal(int panel, int control, Point cell, double value);
int SetTableCellVal(int panel, int control, Point cell, const char* value);
int GetTableCellVal(int panel, int control, Point cell, int* value);
int GetTableCellVal(int panel, int control, Point cell, double* value);
int GetTableCellVal(int panel, int control, Point cell, float* value);
int GetTableCellVal(int panel, int control, Point cell, std::string* value);
int SetTableCellAttribute(int panel, int control, Point cell, int attribute, int value);
int GetTableCellAttribute(int panel, int control, Point cell, int attribute, int* value);
// The row of the current cell, from 1; 0 when none.
int GetTableCurrentRow(int panel, int control, int* row);

int SetTabPageAttribute(int panel, int tabControl, int pageIndex, int attribute, const char* value);
int GetTabPageAttribute(int panel, int tabControl, int pageIndex, int attribute,
                        std::string* value);
int SetActiveTabPage(int panel, int tabControl, int pageIndex);
int GetActiveTabPage(int panel, int tabControl, int* pageIndex);

// Menu bars: item is the "ctrl" number of a menu or a menu item.
int SetMenuBarAttribute(int menuBar, int item, int attribute, int value);
int SetMenuBarAttribute(int menuBar, int item, int attribute, const char* value);
int GetMenuBarAttribute(int menuBar, int item, int attribute, int* value);
int GetMenuBarAttribute(int menuBar, int item, int attribute, std::string* value);

// List boxes. index -1 appends.
int ClearListCtrl(int panel, int control);
int InsertListItem(int panel, int control, int index, const char* label, int value);
int GetNumListItems(int panel, int control, int* count);
// Removes count items of a list box from index on.
int DeleteListItem(int panel, int control, int index, int count);
// Puts text on the desktop's clipboard.
int SetClipboardText(const char* text);
int GetLabelFromIndex(int panel, int control, int index, std::string* label);

// Strip charts (ZStripChart in a panel file): each call appends one point per trace at the
// current wall-clock time; NaN leaves a gap in that trace. Points older than the chart's "span"
// property (seconds) scroll off. Trace names come from the "traces" property ("CH1;CH2;...").
int PlotStripChart(int panel, int control, const double* values, int traceCount);
// The same at a given instant (ms since the epoch), for readings read back from records.
int PlotStripChartAt(int panel, int control, long long msecs, const double* values, int traceCount);
int ClearStripChart(int panel, int control);
// The window: spanSeconds wide, ending at endMsecs, or following the newest point when
// endMsecs < 0. Drops any zoom.
int SetStripChartWindow(int panel, int control, long long endMsecs, double spanSeconds);
// Pause freezes the view while points keep coming in; reset drops zoom and pan.
int SetStripChartPaused(int panel, int control, int paused);
int ResetStripChartView(int panel, int control);
// The instants the time axis shows now, zoom and pan included.
int GetStripChartView(int panel, int control, long long* fromMsecs, long long* toMsecs);
// Puts marker 0 or 1 at the cursor; UIE_INDEX_RANGE when no cursor is set.
int SetStripChartMarker(int panel, int control, int marker);
// The decimals of a trace's values (0-based trace); the value axis follows the largest.
int SetStripChartTraceDecimals(int panel, int control, int trace, int decimals);

// Modal message; returns when closed. In tests (see UiSetPopupHandler) it returns at once.
int MessagePopup(const char* title, const char* message);
// Tests replace the modal box: the handler receives each title and text instead.
typedef void (*PopupHandlerPtr)(const std::string& title, const std::string& message);
void UiSetPopupHandler(PopupHandlerPtr handler);

// Runs the callbacks of pending events (timer ticks included) and returns.
int ProcessSystemEvents(void);
// The same, but first blocks until an event arrives or a timer is due when none is pending, so
// an idle program sleeps instead of polling and an event is seen as soon as it comes.
int WaitAndProcessSystemEvents(void);
// Runs events until the panel has been painted (after DisplayPanel), at most `seconds`: 0, or
// -1 when no paint came in that time.
int WaitPanelPainted(int panel, double seconds);
// Runs a control's callback at once, as if the event had happened. Returns its result, or a
// negative result when the control has no callback.
int CallCtrlCallback(int panel, int control, int event, int eventData1, int eventData2,
                     int* callbackResult);
// Runs a menu item's callback at once, as if the user had chosen it.
int CallMenuCallback(int menuBar, int item);

// Help: shows a topic of a help file ("file::/topic"); HH_CLOSE_ALL closes every help window.
enum { HH_DISPLAY_TOPIC = 0, HH_CLOSE_ALL = 0x12 };
int ShowHtmlHelp(const char* helpFile, int command, const char* topic);

// Utilities.
void Delay(double seconds);  // blocking, no events processed; follows the clock of clock.h
int GetSystemDate(int* month, int* day, int* year);
int GetSystemTime(int* hours, int* minutes, int* seconds);
// The same clock as milliseconds since the epoch.
long long GetSystemMsecs(void);
int GetDir(std::string* directory);
int SetDir(const char* directory);
int MakeDir(const char* directory);
// Starts a program with an argument list, without waiting and without a shell.
int LaunchExecutable(const std::string& program, const std::vector<std::string>& arguments);
// Starts a program and gives it up to `seconds` to fail: negative (why in *why) when it cannot
// start or ends within that time with a failure; 0 when it ends well or is still running, and
// then it goes on by itself. For helpers such as xdg-open, which end at once when they find
// nothing to open with.
int LaunchExecutableChecked(const std::string& program, const std::vector<std::string>& arguments,
                            double seconds, std::string* why);
// Tests replace the launch: the handler receives the program and its arguments; a negative
// result stands for a program that could not start or failed.
typedef int (*LaunchHandlerPtr)(const std::string& program,
                                const std::vector<std::string>& arguments);
void UiSetLaunchHandler(LaunchHandlerPtr handler);

// Tests: the clock that GetSystemDate/GetSystemTime report can be fixed. seconds < 0 clears it.
void UiSetFixedDateTime(int year, int month, int day, int hours, int minutes, int seconds);

// Dialogs beyond the message box, each with a handler tests put in its place.
// A yes/no question: 1 yes, 0 no (and when the tool is ending).
int ConfirmPopup(const char* title, const char* message);
typedef int (*ConfirmHandlerPtr)(const std::string& title, const std::string& message);
void UiSetConfirmHandler(ConfirmHandlerPtr handler);
// A file to open (save 0) or to write (save 1), starting at defaultPath; filter as Qt writes it
// ("Snapshots (*.zkls)"). 1 with the path chosen, 0 when cancelled.
int FileSelectPopup(const char* title, const char* defaultPath, const char* filter, int save,
                    std::string* path);
typedef int (*FileHandlerPtr)(const std::string& title, int save, std::string* path);
void UiSetFileHandler(FileHandlerPtr handler);
// A progress box with Cancel for a long blocking operation: begin, then a step before each
// request (0 once the user pressed Cancel; events are processed there), then end.
void ProgressPopupBegin(const char* title, const char* text);
int ProgressPopupStep(int done, int total);
void ProgressPopupEnd(void);
// Tables: the number of rows (rows past it are removed, new ones empty).
int SetTableRowCount(int panel, int control, int rows);
int GetTableRowCount(int panel, int control, int* rows);
// A table column's title (columns from 1).
int SetTableColumnTitle(int panel, int control, int column, const char* title);
