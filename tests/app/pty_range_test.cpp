// What a technician types is what the module gets, over a real pseudo-terminal with zkl-sim as
// the module: values its registers cannot hold are refused with their range named, and nothing
// of them reaches the wire (the simulator's request log shows every request it heard).
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QTest>
#include <string>

#include "app/main.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "sim/zkl_sim.h"
#include "tests/app/tool_fixture.h"
#include "tests/support/sim_process.h"
#include "uart/UART_panel.h"

namespace {

const int kPort = 200;
const int kSvCtrl = 38;

void ignore_popup(const std::string&, const std::string&) {}

class PtyRangeTest : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        UiSetPopupHandler(ignore_popup);
    }
    void TearDown() override {
        ToolTest::TearDown();
        sim_.stop();
    }
    static void type_into(int panel, int control, const char* typed) {
        auto* box = qobject_cast<QAbstractSpinBox*>(UiControlObject(panel, control));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static int ctl(int id) {
        int c[2];
        search_Handle_Ctrl(id, c);
        return c[1];
    }
    SimProcess sim_;
};

TEST_F(PtyRangeTest, WrappedValueDroppedDigitsAndAlarmChannelNeverReachTheModule) {
    zklsim::Config config;
    config.thermal = false;
    const zklsim::Module fresh(config);  // what the module holds at the start
    const std::string link = wd_.bin() + "/ttyZKL-sim";
    const std::string log = wd_.bin() + "/sim-requests.txt";
    std::vector<std::string> args = SimArgs(link, config, {});
    args.insert(args.end(), {"--log", log});
    std::string error;
    ASSERT_GE(sim_.start(ZKL_STAGE_DIR "/bin/zkl-sim", args, 10.0, &error), 0) << error;
    wd_.write("COM_Map.txt", "COM" + std::to_string(kPort) + "=" + link + "\n");
    wd_.write("Com_Stat_Used.txt", std::to_string(kPort) + "\n0\n0\n8\n1\n");
    wd_.write("ZKL_ID.txt", "1\n");
    start();
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    ASSERT_TRUE(PanelIsVisible(gvZKL_PVM));
    CallCtrlCallback(gvZKL_PVM, ctl(ID_PVM_CONFIG(1)), EVENT_COMMIT, 0, 0, &result);
    ASSERT_TRUE(PanelIsVisible(gvZKL_CFG));
    ASSERT_TRUE(run_until([&] { return text(gvCFG, CFG_PAGE_STATUS) == "Read OK"; }, 10.0))
        << text(gvCFG, CFG_PAGE_STATUS);
    ASSERT_TRUE(run_until([&] { return text(gvAL, AL_STATUS) == "Read OK"; }, 10.0))
        << text(gvAL, AL_STATUS);
    ASSERT_EQ(fresh.reg(18), 1);  // SV shows one decimal

    // SV at DP 1: "5000" went out as 50000 (-15536) under "Write OK".
    type_into(gvCFG, kSvCtrl, "5000");
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "SV: \u22123276.8 \u2026 3276.7");
    run_for(0.5);
    // Read all again: the module holds its old value.
    CallCtrlCallback(gvCFG, 18, EVENT_COMMIT, 0, 0, &result);
    ASSERT_TRUE(run_until([&] { return text(gvCFG, CFG_PAGE_STATUS) == "Read OK"; }, 10.0));
    double sv = 0;
    GetCtrlVal(gvCFG, kSvCtrl, &sv);
    EXPECT_DOUBLE_EQ(sv, static_cast<int16_t>(fresh.reg(0)) / 10.0);

    // The alarm page: "7" in Channel (0-3), then Write Alarm, sent W207=7 under "Write OK";
    // address "300" became 30 and moved the module there.
    SetActiveTabPage(gvZKL_CFG, CFG_TAB, 1);
    type_into(gvAL, ctl(ID_AL_CHANNEL), "7");
    EXPECT_EQ(text(gvAL, AL_STATUS), "Channel (0-3): 0 \u2026 3");
    CallCtrlCallback(gvAL, ctl(ID_WR_ALARM_BTN), EVENT_COMMIT, 0, 0, &result);
    EXPECT_EQ(text(gvAL, AL_STATUS), "Channel (0-3): 0 \u2026 3");
    type_into(gvAL, AL_ADDR, "300");
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "Address: 1 \u2026 247");
    run_for(0.5);
    // One more request to the module at its own address shows it is still there.
    CallCtrlCallback(gvAL, ctl(ID_RD_ID_BAUD_BTN), EVENT_COMMIT, 0, 0, &result);
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "OK");
    EXPECT_EQ(value(gvAL, AL_ADDR), 1);

    const std::string requests = wd_.read("sim-requests.txt");
    ASSERT_NE(requests.find("01 03 00 9A"), std::string::npos) << requests;  // the log works
    for (const char* never : {"01 06 00 00", "01 06 00 CF", "01 06 00 9B"})
        EXPECT_EQ(requests.find(never), std::string::npos) << never << "\n" << requests;
}

}  // namespace
