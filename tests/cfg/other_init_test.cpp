// Parameter initialisation against the simulated module: present, absent and coming back, and
// stopped when the configuration panel is closed.
#include <QWidget>
#include <string>

#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/registers.h"
#include "model/shared.h"
#include "model/snapshot.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/cfg/other_fixture.h"

namespace {

class InitTest : public OtherTest {
  protected:
    void SetUp() override {
        OtherTest::SetUp();
        if (HasFatalFailure()) return;
        pvReading(true);
        module_->setReg(0, 850);  // channel 1's SV, back to its default by an initialisation
        UiSetConfirmHandler(yes);
    }
    static int yes(const std::string&, const std::string&) { return 1; }
    void absent(bool away) {
        zklsim::Faults f;
        f.drop = away ? -1 : 0;
        module_->setFaults(f);
    }
};

TEST_F(InitTest, PresentModuleIsInitialisedAtTheFirstTick) {
    click(OTHER_INIT);
    EXPECT_EQ(status(), "Initing");
    EXPECT_EQ(statusColour(), VAL_BLUE);
    EXPECT_FALSE(pvTimer());
    EXPECT_TRUE(newWrites().empty());  // the timer writes, after "Initing" is drawn
    ASSERT_TRUE(tick(OTHER_INIT_TIMER));
    EXPECT_EQ(newWrites(), (Writes{{0x2000, 0}}));
    EXPECT_NE(module_->reg(0), 850);
    EXPECT_EQ(status(), "Init OK");
    EXPECT_EQ(statusColour(), VAL_DK_GREEN);
    EXPECT_FALSE(enabled(gvOther, OTHER_INIT_TIMER));
    EXPECT_TRUE(pvTimer());
}

TEST_F(InitTest, AbsentModuleIsTriedAtEveryTickUntilItAnswers) {
    absent(true);
    click(OTHER_INIT);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(tick(OTHER_INIT_TIMER)) << attempt;
        EXPECT_EQ(status(), "Init NG");
        EXPECT_EQ(statusColour(), VAL_RED);
        EXPECT_FALSE(pvTimer());
    }
    // Three tries of the write; before them only the undo snapshot's first read, unanswered.
    size_t tries = 0;
    for (const zklsim::Request& r : module_->requests())
        tries += r.function == 6 && r.address == 0x2000 ? 1 : 0;
    EXPECT_EQ(tries, 3u);
    EXPECT_EQ(module_->requestsHeard(), 4u);
    absent(false);
    ASSERT_TRUE(tick(OTHER_INIT_TIMER));
    EXPECT_EQ(status(), "Init OK");
    EXPECT_EQ(module_->writesTo(0x2000).size(), 1u);
    EXPECT_FALSE(tick(OTHER_INIT_TIMER));
    EXPECT_TRUE(pvTimer());
}

// Closing the panel ends the retries: the module answering later at that address may be
// another one.
TEST_F(InitTest, ClosingThePanelStopsTheRetries) {
    absent(true);
    click(OTHER_INIT);
    ASSERT_TRUE(tick(OTHER_INIT_TIMER));
    UiPanelWidget(gvZKL_CFG)->close();  // the close box
    ProcessSystemEvents();
    EXPECT_FALSE(PanelIsVisible(gvZKL_CFG));
    EXPECT_FALSE(enabled(gvOther, OTHER_INIT_TIMER));
    EXPECT_EQ(status(), "Init NG");
    absent(false);
    EXPECT_FALSE(tick(OTHER_INIT_TIMER));
    EXPECT_TRUE(module_->writesTo(0x2000).empty());
    EXPECT_EQ(module_->reg(0), 850);
}

// "Communication" on the configuration panel's menu bar leaves it the same way.
TEST_F(InitTest, LeavingForTheCommunicationPanelStopsTheRetries) {
    absent(true);
    click(OTHER_INIT);
    ASSERT_TRUE(tick(OTHER_INIT_TIMER));
    ASSERT_GE(CallMenuCallback(gvMenu_CFG, 8), 0);  // Option > Communication
    EXPECT_TRUE(PanelIsVisible(gvCommu));
    EXPECT_FALSE(enabled(gvOther, OTHER_INIT_TIMER));
    EXPECT_EQ(status(), "Init NG");
}

// A stop leaves a finished initialisation's outcome alone.
TEST_F(InitTest, StopEndsAPendingInitialisationOnly) {
    click(OTHER_INIT);
    ASSERT_TRUE(tick(OTHER_INIT_TIMER));
    Init_Stop();
    EXPECT_EQ(status(), "Init OK");

    absent(true);
    click(OTHER_INIT);
    Init_Stop();
    EXPECT_FALSE(enabled(gvOther, OTHER_INIT_TIMER));
    EXPECT_EQ(status(), "Init NG");
}

// The factory reset asks first, naming the module, and "No" sends nothing; after it, undo puts
// every setting back.
TEST_F(InitTest, AsksFirstAndUndoBringsEverySettingBack) {
    module_->setReg(REG_PARAS(2) + 7, 77);   // PB of channel 2
    module_->setReg(REG_ALARM(1) + 1, 555);  // alarm 1's first value
    module_->setReg(REG_RANGE(4, 0), 4321);
    Snapshot before;
    std::string why;
    ASSERT_EQ(Snapshot_read(SNAP_SETTINGS, nullptr, &before, &why), SNAP_OK) << why;

    static std::string asked;
    UiSetConfirmHandler([](const std::string&, const std::string& m) {
        asked = m;
        return 0;
    });
    const size_t heard = module_->requestsHeard();
    click(OTHER_INIT);
    EXPECT_NE(asked.find("Initialise the parameters of the module at address 1 on COM3?"),
              std::string::npos)
        << asked;
    EXPECT_EQ(module_->requestsHeard(), heard);  // not even a read
    EXPECT_FALSE(tick(OTHER_INIT_TIMER));

    UiSetConfirmHandler(yes);
    click(OTHER_INIT);
    ASSERT_TRUE(tick(OTHER_INIT_TIMER));
    ASSERT_EQ(status(), "Init OK");
    ASSERT_NE(module_->reg(0), 850);  // the reset took channel 1's SV back to its default

    SnapRestoreReport rep;
    ASSERT_EQ(Snapshot_undo_last(SnapRestoreOptions(), &rep), SNAP_OK) << Snapshot_report_text(rep);
    Snapshot after;
    ASSERT_EQ(Snapshot_read(SNAP_SETTINGS, nullptr, &after, &why), SNAP_OK) << why;
    int differ = -1;
    Snapshot_compare(before, after, SNAP_ALL, &differ);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(module_->reg(0), 850);
}

}  // namespace
