// State and helpers shared by the ui*.cpp files of the user-interface adapter. Not for modules.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <map>
#include <string>

#include "platform/ui.h"

class QAction;
class QLabel;
class QMenuBar;
class QCheckBox;
class QTableWidget;

// A loaded panel or a tab page used as a panel.
struct UiPanel {
    QPointer<QWidget> root;
    int parent = 0;  // owning panel of a tab page; 0 for a top-level panel
    std::string path;
    int charset = VAL_DEFAULT_CHARSET;
    int floating = 0;
    std::map<int, QPointer<QWidget>> controls;
};

struct UiMenuBar {
    int panel = 0;
    QPointer<QMenuBar> bar;
    std::map<int, QPointer<QObject>> items;  // QMenu or QAction by "ctrl"
};

extern std::map<int, UiPanel> gvUiPanels;
extern std::map<int, UiMenuBar> gvUiMenuBars;
extern std::map<std::string, CtrlCallbackPtr> gvUiCtrlCallbacks;
extern std::map<std::string, MenuCallbackPtr> gvUiMenuCallbacks;
extern std::map<std::string, PanelCallbackPtr> gvUiPanelCallbacks;
extern std::string gvUiLastError;
extern int gvUiCallbackDepth;

// Dynamic properties this layer adds to widgets.
inline constexpr char kPropHandle[] = "zklHandle";          // on panel roots with a handle
inline constexpr char kPropPanelRoot[] = "zklPanelRoot";    // top-level widget or tab page
inline constexpr char kPropControl[] = "zklControl";        // on widgets that forward mouse events
inline constexpr char kPropLabel[] = "zklLabel";            // the control's label (QLabel*)
inline constexpr char kPropMenuBar[] = "zklMenuBar";        // menu bar handle of a panel root
inline constexpr char kPropCommitted[] = "zklCommitted";    // text at the last commit or set
inline constexpr char kPropHeld[] = "zklHeld";            // value the program set last
inline constexpr char kPropEnter[] = "zklEnter";            // Enter pressed since last commit
inline constexpr char kPropLabelText[] = "zklLabelText";    // label of a control without one
inline constexpr char kPropClickedTab[] = "zklClickedTab";  // tab index pressed, until shown
inline constexpr char kPropDoubleClick[] = "zklDoubleClick";  // its release ends no click
inline constexpr char kPropTextColor[] = "zklTextColor";
inline constexpr char kPropBgColor[] = "zklBgColor";

int UiNewHandle();
UiPanel* UiFindPanel(int panel);
// The control, or nullptr with *status set to UIE_BAD_HANDLE or UIE_BAD_CONTROL.
QWidget* UiFindControl(int panel, int control, int* status);
// The nearest panel root above w (not w itself).
QWidget* UiPanelRootOf(QWidget* w);
// Handle of a panel root; tab pages get theirs on first use. Negative when discarded.
int UiHandleOfRoot(QWidget* root);
std::map<int, QPointer<QWidget>> UiCollectControls(QWidget* root);
int UiMenuBarOfPanel(int panel);
// Marks the panel handle dead and schedules its widgets for deletion.
void UiForgetPanel(int panel);

// Events.
void UiEnsureEventHub();
void UiWirePanel(QWidget* root);
int UiDeliverCtrlEvent(QWidget* control, int event, int eventData1, int eventData2);
int UiDeliverPanelEvent(QWidget* root, int event, int eventData1, int eventData2);
int UiDeliverMenuEvent(QAction* action);
// Remembers the text a line edit or spin box shows now, so that only a user's edit commits.
void UiNoteCommitted(QWidget* control);
// The same for a value the program set: Esc in the field brings it back.
void UiNoteHeld(QWidget* control);

// Conversions.
QString UiPathFromApp(const char* path);  // the application's paths use '\' separators
QColor UiColor(int rgb);
int UiRgb(const QColor& c);
QString UiText(const char* s);
void UiUpdateSwitchText(QCheckBox* box);
// Gives a panel (and its menus, which are windows of their own) the font of a character set.
void UiApplyCharsetFont(QWidget* root, int charset);
// An indicator's accessible description is the text it shows: a screen reader reads a label's
// name (its caption) and offers no text of a QLabel. Call after each change of what it shows.
void UiUpdateIndicatorText(QWidget* w);
// A table cell's name for screen readers is its column heading (and row, in a table of several
// rows); a table with a "markColour" tells by the cell's background whether it is marked.
void UiNameTableCell(QTableWidget* table, int row, int column);
QLabel* UiLabelOf(QWidget* control);
QString UiWithoutMnemonic(const QString& text);  // the text shown, "&&" as "&"
QString UiPlainText(const QString& labelText);   // without mnemonics and trailing colon
// Texts from code are literal, but Qt reads "&" in button, tab, menu and buddy-label texts as a
// mnemonic marker: these two write such a text and read it back.
QString UiMnemonicSafe(const QString& text);
QString UiFromMnemonicSafe(const QString& shown);

// The date and time GetSystemDate/GetSystemTime report (fixed in tests); the strip charts plot
// by it too, so that a record line and the trend agree.
QDateTime UiNow();
