// Message box, help windows, clock, directories and program start.
#include <QApplication>
#include <QDir>
#include <QTextBrowser>

#include "platform/clock.h"
#include "tests/platform_ui/ui_fixture.h"

namespace {

// Exercises the helpers that reach beyond a panel: help windows, message boxes, program launch,
// time and directories. The two vectors keep what the hooks below last received, so a test
// installs a hook, makes the call and compares the arguments without a real dialog or program. The
// hooks and the clock settings outlive a single call, so the test undoes each one before it goes
// on.
std::vector<std::string> gLaunched;
std::vector<std::string> gPopups;

int Launch(const std::string& program, const std::vector<std::string>& args) {
    gLaunched = {program};
    gLaunched.insert(gLaunched.end(), args.begin(), args.end());
    return 0;
}

void Popup(const std::string& title, const std::string& message) {
    gPopups = {title, message};
}

// Hidden windows are left out, so a help window that was closed but not yet deleted does not
// count.
QList<QTextBrowser*> HelpWindows() {
    QList<QTextBrowser*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QTextBrowser*>(w); b && b->isVisible()) shown << b;
    return shown;
}

}  // namespace

TEST(UiUtility, HelpShowsTheTopicOfAHelpFolderOrSaysWhatIsMissing) {
    TestWorkdir work;
    QDir().mkpath("../help/ZKL Help EN.chm");
    work.write("../help/ZKL Help EN.chm/ZKL Configuration.html",
               "<html><head><title>ZKL Configuration</title></head><body>Connect the module"
               "</body></html>");
    ASSERT_EQ(ShowHtmlHelp("..\\help\\ZKL Help EN.chm::/ZKL Configuration.html", HH_DISPLAY_TOPIC,
                           nullptr),
              0);
    ASSERT_EQ(HelpWindows().size(), 1);
    EXPECT_TRUE(HelpWindows()[0]->toPlainText().contains("Connect the module"));

    // With this folder gone the second call must fail, yet still open a window that carries the
    // message. The first window stays open, hence two.
    QDir("../help/ZKL Help CH.chm").removeRecursively();  // the tree comes with the real help
    EXPECT_LT(ShowHtmlHelp("..\\help\\ZKL Help CH.chm::/ZKL Configuration.html", HH_DISPLAY_TOPIC,
                           nullptr),
              0);
    ASSERT_EQ(HelpWindows().size(), 2);
    bool told = false;
    // The order of topLevelWidgets is not something to rely on, so both windows are searched for
    // the message.
    for (QTextBrowser* b : HelpWindows())
        told |= b->toPlainText() ==
                "Help file not found: ../help/ZKL Help CH.chm::/ZKL "
                "Configuration.html";
    EXPECT_TRUE(told);

    EXPECT_EQ(ShowHtmlHelp(nullptr, HH_CLOSE_ALL, nullptr), 0);
    EXPECT_TRUE(HelpWindows().isEmpty());
}

TEST(UiUtility, PopupLaunchClockAndDirectoriesHonourTheTestHooks) {
    TestWorkdir work;
    UiSetPopupHandler(Popup);
    EXPECT_EQ(MessagePopup("search_Handle_Ctrl() ", "unknown"), 0);
    EXPECT_EQ(gPopups, (std::vector<std::string>{"search_Handle_Ctrl() ", "unknown"}));
    UiSetPopupHandler(nullptr);

    UiSetLaunchHandler(Launch);
    // The argument with spaces and a semicolon must arrive as one list entry, neither split nor
    // read as shell text.
    EXPECT_EQ(LaunchExecutable("xdg-open", {"../Record", "a b; rm -rf x"}), 0);
    EXPECT_EQ(gLaunched, (std::vector<std::string>{"xdg-open", "../Record", "a b; rm -rf x"}));
    UiSetLaunchHandler(nullptr);
    EXPECT_LT(LaunchExecutable("", {}), 0);

    UiSetFixedDateTime(2024, 2, 29, 23, 59, 58);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    GetSystemDate(&mo, &d, &y);
    GetSystemTime(&h, &mi, &s);
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2024, 2, 29, 23, 59, 58}));
    UiSetFixedDateTime(0, 0, 0, 0, 0, -1);
    GetSystemDate(&mo, &d, &y);
    EXPECT_GE(y, 2024);

    ClockSetVirtual(true);
    const double before = ClockNow();
    // On the virtual clock a delay of 30 s has to move ClockNow by 30 s.
    Delay(30.0);
    EXPECT_NEAR(ClockNow() - before, 30.0, 1e-6);
    ClockSetVirtual(false);

    EXPECT_EQ(MakeDir("..\\Record2"), 0);
    EXPECT_EQ(MakeDir("..\\Record2"), 0);  // already there
    EXPECT_LT(MakeDir("../no/such/parent"), 0);
    ASSERT_EQ(SetDir("..\\Record2"), 0);
    std::string dir;
    GetDir(&dir);
    // Backslashes were taken as separators, and GetDir reports an absolute path although SetDir
    // was given a relative one.
    EXPECT_EQ(dir, work.root() + "/Record2");
    EXPECT_LT(SetDir("../nowhere"), 0);
}
