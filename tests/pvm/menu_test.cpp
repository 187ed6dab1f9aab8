// The PV monitor's menu commands and its real polling timer.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"
#include "tests/pvm/pvm_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the event loop for real until done() or the deadline; returns done().
template <typename Done>
bool pump_until(Done done, int deadline_ms) {
    // QElapsedTimer counts real milliseconds, so the deadline holds even though the fixture runs
    // on a virtual clock.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < deadline_ms) ProcessSystemEvents();
    // Asked once more after the loop, so a condition met on the last pass counts as success even
    // when the deadline has just passed.
    return done();
}

// record_launch is a plain function with no object to write to, so the last launch is kept here;
// each launch overwrites the one before.
std::string gLaunchedProgram;
std::vector<std::string> gLaunchedArgs;
int record_launch(const std::string& program, const std::vector<std::string>& args) {
    gLaunchedProgram = program;
    gLaunchedArgs = args;
    return 0;
}

}  // namespace

TEST_F(PvmTest, ReadPvStartAndStop) {
    // As loaded: polling stopped, and the check mark says so.
    EXPECT_EQ(timerEnabled(), 0);
    EXPECT_EQ(checked(PVM_MENU_READ_START), 0);
    EXPECT_EQ(checked(PVM_MENU_READ_STOP), 1);

    // Any channel but 1 would do: the check below then shows that starting goes back to channel 1.
    gvChan = 3;
    CallMenuCallback(gvMenu_PVM, PVM_MENU_READ_START);
    EXPECT_EQ(timerEnabled(), 1);
    EXPECT_EQ(checked(PVM_MENU_READ_START), 1);
    EXPECT_EQ(checked(PVM_MENU_READ_STOP), 0);
    EXPECT_EQ(gvChan, 1);

    // Two good ticks take gvChan from 1 to 3 and fill two status fields, so the stop has something
    // to reset.
    tick();
    tick();
    ASSERT_EQ(text(kStatusCtrl[0]), "OK");
    CallMenuCallback(gvMenu_PVM, PVM_MENU_READ_STOP);
    EXPECT_EQ(timerEnabled(), 0);
    EXPECT_EQ(checked(PVM_MENU_READ_START), 0);
    EXPECT_EQ(checked(PVM_MENU_READ_STOP), 1);
    EXPECT_EQ(gvChan, 1);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(text(kStatusCtrl[n]), "---");
        EXPECT_EQ(color(kStatusCtrl[n]), VAL_WHITE);
    }
}

TEST_F(PvmTest, RealTimerPollsAndStopsWhenStopped) {
    CallMenuCallback(gvMenu_PVM, PVM_MENU_PV_LOG);
    ASSERT_EQ(gvlog_On, 1);
    CallMenuCallback(gvMenu_PVM, PVM_MENU_READ_START);
    // gvChan leaves 1 only once a tick has polled that channel.
    ASSERT_TRUE(pump_until([] { return gvChan != 1; }, 10000)) << "no tick from the timer";
    EXPECT_EQ(text(kStatusCtrl[0]), "OK");

    // Stopped with logging on: however long the loop runs, nothing is polled or recorded.
    CallMenuCallback(gvMenu_PVM, PVM_MENU_READ_STOP);
    // At 0.01 s about 20 ticks would fit into the 200 ms below if the timer still ran.
    SetCtrlAttribute(gvZKL_PVM, PVM_TIMER, ATTR_INTERVAL, 0.01);
    const size_t requests = module_->requestLog().size();
    // The condition is never true, so the loop runs its full time and the result is of no
    // interest.
    pump_until([] { return false; }, 200);
    EXPECT_EQ(module_->requestLog().size(), requests);
    EXPECT_EQ(gvChan, 1);
    EXPECT_TRUE(fs::is_empty(wd_.root() + "/Record"));
}

TEST_F(PvmTest, OpenPvLogShowsTheRecordFolder) {
    UiSetLaunchHandler(record_launch);
    // With the folder gone, the directory check below shows that the command creates it.
    fs::remove_all(wd_.root() + "/Record");
    CallMenuCallback(gvMenu_PVM, PVM_MENU_OPEN_LOG);
    // Only the root is resolved, because canonical() throws on a path that does not exist.
    const fs::path expected = fs::canonical(wd_.root()) / "Record";
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(gLaunchedProgram, "xdg-open");
    EXPECT_EQ(gLaunchedArgs, std::vector<std::string>{expected.string()});
    EXPECT_EQ(fs::current_path(), fs::canonical(wd_.bin()));
}

TEST_F(PvmTest, CommunicationGoesBackToTheCommunicationPanel) {
    // Polling has to be running first, or the timer check would pass without the command doing
    // anything.
    CallMenuCallback(gvMenu_PVM, PVM_MENU_READ_START);
    CallMenuCallback(gvMenu_PVM, PVM_MENU_COMMU);
    EXPECT_EQ(timerEnabled(), 0);
    EXPECT_TRUE(PanelIsVisible(gvCommu));
    EXPECT_FALSE(PanelIsVisible(gvZKL_PVM));
}

TEST_F(PvmTest, ExitEndsTheProgram) {
    CallMenuCallback(gvMenu_PVM, PVM_MENU_EXIT);
    EXPECT_EQ(gQuit, 1);
    EXPECT_LT(DisplayPanel(gvZKL_PVM), 0);  // discarded
}
