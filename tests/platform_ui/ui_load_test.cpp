// Panel files that break the conventions fail to load with a message naming the fault.
#include <QAbstractButton>
#include <QLabel>

#include "tests/platform_ui/ui_fixture.h"

namespace {

// Builds small panel files as text, each with one thing wrong, and checks that LoadPanel returns
// the expected status and that UiLastErrorText names the file and the fault. Panel wraps extra
// elements and a body into a main window with control number 1, and Button supplies a numbered
// control with a callback to put in that body. A sound file is loaded last, to show that a success
// empties the error text. The second test leaves these builders aside and uses the fixture's panel
// to check where accessible names come from.
std::string Panel(const std::string& panelExtra, const std::string& body) {
    return "<ui version=\"4.0\"><widget class=\"QMainWindow\" name=\"P\">"
           "<property name=\"ctrl\" stdset=\"0\"><number>1</number></property>" +
           panelExtra + "<widget class=\"QWidget\" name=\"c\">" + body + "</widget></widget></ui>";
}

// The number goes into both the object name and the ctrl property, so two calls with the same
// number give the duplicate that the twice.uir case needs.
std::string Button(int ctrl, const std::string& callback) {
    return "<widget class=\"QPushButton\" name=\"b" + std::to_string(ctrl) +
           "\"><property name=\"ctrl\" stdset=\"0\"><number>" + std::to_string(ctrl) +
           "</number></property><property name=\"callback\" stdset=\"0\"><string>" + callback +
           "</string></property></widget>";
}

}  // namespace

TEST(UiLoad, FaultyPanelFilesFailWithTheirReason) {
    TestWorkdir work;
    RegisterTestCallbacks();
    // Passed as panelExtra, so the menu bar and the action become children of the main window,
    // beside the central widget. The addaction elements refer to "m" and "a" by name.
    const std::string menu =
        "<widget class=\"QMenuBar\" name=\"mb\"><widget class=\"QMenu\" name=\"m\">"
        "<addaction name=\"a\"/></widget><addaction name=\"m\"/></widget>"
        "<action name=\"a\"><property name=\"ctrl\" stdset=\"0\"><number>7</number></property>"
        "<property name=\"callback\" stdset=\"0\"><string>Menu_Gone_F</string></property>"
        "</action>";
    struct Case {
        const char* file;
        std::string content;  // empty: no such file
        // The panel number asked for. The generated files hold panel 1 only, so asking for 2 must
        // fail although the file itself is well formed.
        int resource;
        int status;
        // Fragments that must all occur in the error text; the wording around them is free.
        std::vector<std::string> mentions;
    } cases[] = {
        {"cb.uir",
         Panel("", Button(2, "Ctrl_F") + Button(4, "No_Such_F")),
         1,
         UIE_UNKNOWN_CALLBACK,
         {"cb.uir", "control 4", "\"No_Such_F\""}},
        {"panel.uir",
         Panel("<property name=\"callback\" stdset=\"0\"><string>Gone_F</string></property>", ""),
         1,
         UIE_UNKNOWN_CALLBACK,
         {"panel.uir", "control 1", "\"Gone_F\""}},
        {"menu.uir",
         Panel(menu, ""),
         1,
         UIE_UNKNOWN_CALLBACK,
         {"menu.uir", "7", "\"Menu_Gone_F\""}},
        {"twice.uir",
         Panel("", Button(3, "Ctrl_F") + Button(3, "Ctrl_F")),
         1,
         UIE_LOAD_FAILED,
         {"twice.uir", "3", "twice"}},
        {"missing.uir", "", 1, UIE_LOAD_FAILED, {"../ui/missing.uir", "No such file"}},
        {"junk.uir", "this is not a panel", 1, UIE_LOAD_FAILED, {"junk.uir"}},
        {"other.uir", Panel("", ""), 2, UIE_LOAD_FAILED, {"other.uir", "panel 2"}},
        // Qt's reader carries on past a layout it cannot make, into a crash.
        {"layout.uir",
         Panel("", "<layout class=\"QVBoxLayhut\" name=\"l\"><item>" + Button(2, "Ctrl_F") +
                       "</item></layout>"),
         1,
         UIE_LOAD_FAILED,
         {"layout.uir", "layout", "\"QVBoxLayhut\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = "../ui/" + std::string(c.file);
        if (!c.content.empty()) work.write(path, c.content);
        // The file was written under a path with forward slashes but is asked for with
        // backslashes, so the load works only if LoadPanel converts them. The missing.uir case
        // expects the converted form in the message.
        EXPECT_EQ(LoadPanel(0, ("..\\ui\\" + std::string(c.file)).c_str(), c.resource), c.status);
        for (const std::string& m : c.mentions)
            EXPECT_NE(UiLastErrorText().find(m), std::string::npos) << UiLastErrorText();
    }
    // Comes after the failures on purpose: error text left over from the last of them would show
    // here.
    work.write("../ui/good.uir", Panel("", Button(2, "Ctrl_F")));
    const int good = LoadPanel(0, "../ui/good.uir", 1);
    EXPECT_GT(good, 0) << UiLastErrorText();
    EXPECT_EQ(UiLastErrorText(), "");
    DiscardPanel(good);
}

TEST_F(UiPanelTest, EveryControlGetsAnAccessibleName) {
    EXPECT_EQ(W(kCount)->accessibleName(), "Count");       // its buddy label, plain
    EXPECT_EQ(W(kStatus)->accessibleName(), "Status");     // indicator named by its label
    EXPECT_EQ(W(kGo)->accessibleName(), "Read all (F4)");  // its own text
    EXPECT_EQ(W(kName)->accessibleName(), "Module name");  // given in the file
    EXPECT_EQ(W(kBaud)->accessibleName(), "ringBaud");     // nothing better
    EXPECT_EQ(UiPanelWidget(panel)->findChild<QLabel*>("lblCount")->buddy(), W(kCount));
    // A trailing colon is dropped from the name but not needed in the call: "Connect:" becomes
    // "Connect".
    SetCtrlAttribute(panel, kGo, ATTR_LABEL_TEXT, "Connect:");
    EXPECT_EQ(W(kGo)->accessibleName(), "Connect");
}
