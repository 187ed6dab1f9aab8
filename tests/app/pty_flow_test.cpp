// The whole way from start-up to live values over a real pseudo-terminal, with zkl-sim as the
// module, as the demo runs it: by a direct connection and by a scan. Real clock and real timers.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/main.h"
#include "cfg/ZKL_CFG_panel.h"
#include "modbus/Modbus.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "pvm/ZKL_PVM_panel.h"
#include "sim/zkl_sim.h"
#include "tests/app/tool_fixture.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_workdir.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

const int kPort = 200;  // clear of the machine's own ports, which the inventory lists too
const int kPvCh1 = 19, kStatusCh1 = 26;
const int kParaStatus = 73;  // the Parameters page's status field

void ignore_popup(const std::string&, const std::string&) {}

class PtyFlowTest : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        UiSetPopupHandler(ignore_popup);
    }
    void TearDown() override {
        ToolTest::TearDown();
        sim_.stop();
    }

    // The module on a pty; with a log, each request it hears is appended there as a hex line.
    void serve(const zklsim::Config& config, const zklsim::Faults& faults = {},
               const std::string& log = "") {
        const std::string link = wd_.bin() + "/ttyZKL-sim";
        std::vector<std::string> args = SimArgs(link, config, faults);
        if (!log.empty()) args.insert(args.end(), {"--log", log});
        std::string error;
        ASSERT_GE(sim_.start(ZKL_STAGE_DIR "/bin/zkl-sim", args, 10.0, &error), 0) << error;
        wd_.write("COM_Map.txt", "COM" + std::to_string(kPort) + "=" + link + "\n");
    }
    // (register, value) of every write the module heard.
    std::vector<std::pair<int, int>> writes_heard() {
        std::vector<std::pair<int, int>> out;
        std::istringstream lines(wd_.read("sim-requests.txt"));
        for (std::string line; std::getline(lines, line);) {
            unsigned b[6] = {};
            if (std::sscanf(line.c_str(), "%x %x %x %x %x %x", &b[0], &b[1], &b[2], &b[3], &b[4],
                            &b[5]) == 6 &&
                b[1] == 6)
                out.push_back(
                    {static_cast<int>(b[2] << 8 | b[3]), static_cast<int>(b[4] << 8 | b[5])});
        }
        return out;
    }
    SimProcess sim_;
};

TEST_F(PtyFlowTest, DirectConnectionReachesLivePolling) {
    zklsim::Config config;
    config.address = 3;
    config.thermal = false;
    serve(config);
    wd_.write("Com_Stat_Used.txt", std::to_string(kPort) + "\n0\n0\n8\n1\n");
    wd_.write("ZKL_ID.txt", "3\n");
    start();
    ASSERT_EQ(text(gvCommu, COMMU_STATUS), "Open COM200-9600-N81 OK");

    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    EXPECT_EQ(text(gvCommu, COMMU_STATUS), "Read FW OK");
    ASSERT_TRUE(PanelIsVisible(gvZKL_PVM));
    // The simulated module's PVs start at 25.0 with one decimal.
    EXPECT_TRUE(run_until([&] { return text(gvZKL_PVM, kStatusCh1) == "OK"; }, 5.0));
    EXPECT_EQ(text(gvZKL_PVM, kPvCh1), "25.0");
    EXPECT_EQ(wd_.read("ZKL_ID_BAUD_RTU.txt"), "3\n0\n0\n");
}

TEST_F(PtyFlowTest, ScanFindsTheModuleAtItsBaudRateAndHandsOver) {
    zklsim::Config config;
    config.lineCode = 5;  // 19200 bit/s, N81: found on the second try
    config.thermal = false;
    serve(config);
    wd_.write("Com_Stat_Used.txt", std::to_string(kPort) + "\n0\n0\n8\n1\n");
    wd_.write("Scan_type_Used.txt", "1");
    start();

    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    EXPECT_EQ(text(gvCommu, COMMU_STATUS), "Scaning ADDR & BAUD");
    // The first try at 9600 bit/s runs into the 1.0 s time-out.
    ASSERT_TRUE(run_until([&] { return PanelIsVisible(gvZKL_PVM); }, 10.0));
    EXPECT_EQ(text(gvCommu, COMMU_STATUS), "Read ZKL");
    EXPECT_EQ(wd_.read("ZKL_ID_BAUD_RTU.txt"), "1\n1\n0\n");
    EXPECT_EQ(wd_.read("ZKL_Mcode.txt"), "HW:0x15\nFW:0x0A\n");
    EXPECT_TRUE(run_until([&] { return text(gvZKL_PVM, kStatusCh1) == "OK"; }, 5.0));
}

// The adapter unplugged and plugged in again while the PV monitor polls: the module's pty and
// its link go away and come back. Polling recovers by itself; no Open or Connect is needed.
TEST_F(PtyFlowTest, PollingRecoversWhenTheDeviceComesBack) {
    zklsim::Config config;
    config.thermal = false;
    serve(config);
    wd_.write("Com_Stat_Used.txt", std::to_string(kPort) + "\n0\n0\n8\n1\n");
    wd_.write("ZKL_ID.txt", "1\n");
    start();
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    ASSERT_TRUE(PanelIsVisible(gvZKL_PVM));
    ASSERT_TRUE(run_until([&] { return text(gvZKL_PVM, kStatusCh1) == "OK"; }, 5.0));

    sim_.stop();
    ASSERT_TRUE(run_until([&] { return text(gvZKL_PVM, kStatusCh1) == "NG"; }, 10.0));
    EXPECT_NE(ComLastErrorText(kPort).find("device gone"), std::string::npos)
        << ComLastErrorText(kPort);
    // The PV monitor's red line says so too.
    EXPECT_NE(text(gvZKL_PVM, PVM_LOGMSG).find("device gone"), std::string::npos)
        << text(gvZKL_PVM, PVM_LOGMSG);

    serve(config);
    ASSERT_TRUE(run_until([&] { return text(gvZKL_PVM, kStatusCh1) == "OK"; }, 10.0))
        << ComLastErrorText(kPort);
    EXPECT_EQ(text(gvZKL_PVM, kPvCh1), "25.0");
    EXPECT_EQ(ComLastErrorText(kPort), "");
    EXPECT_EQ(text(gvZKL_PVM, PVM_LOGMSG), "");
}

// A slow module: the version read of the configuration panel's opening is answered 1.2 s late,
// 0.1 s past its time-out, and the alarm read that follows 0.2 s late, so the late answer is on
// the line before the alarm read's own. The alarm channel shows what the module holds, and Write
// Alarm writes that back, never the version's 0x150A.
TEST_F(PtyFlowTest, LateAnswerIsNeitherShownNorWrittenBack) {
    zklsim::Config config;
    config.thermal = false;
    zklsim::Faults faults;
    // The first version read is Connect's; the second is the opening's.
    faults.targeted = {zklsim::FailRead(0x1F00).withLateAnswer(1.2).onlyNth(2),
                       zklsim::FailRead(207).withLateAnswer(0.2).onlyNth(1)};
    const std::string log = wd_.bin() + "/sim-requests.txt";
    serve(config, faults, log);
    const int channel = zklsim::Module(config).reg(207);
    ASSERT_NE(channel, 0x150A);
    wd_.write("Com_Stat_Used.txt", std::to_string(kPort) + "\n0\n0\n8\n1\n");
    wd_.write("ZKL_ID.txt", "1\n");
    start();
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    ASSERT_TRUE(PanelIsVisible(gvZKL_PVM));
    int ctrl[2];
    search_Handle_Ctrl(ID_PVM_CONFIG(1), ctrl);
    CallCtrlCallback(ctrl[0], ctrl[1], EVENT_COMMIT, 0, 0, &result);
    ASSERT_TRUE(PanelIsVisible(gvZKL_CFG));
    // The opening's reads, the late ones among them, are over once the alarm status says so.
    ASSERT_TRUE(run_until(
        [&] { return !text(gvAL, AL_STATUS).empty() && text(gvAL, AL_STATUS) != "Reading"; },
        10.0));
    EXPECT_EQ(Get_int_Value(ID_AL_CHANNEL), channel) << text(gvAL, AL_STATUS);

    search_Handle_Ctrl(ID_WR_ALARM_BTN, ctrl);
    CallCtrlCallback(ctrl[0], ctrl[1], EVENT_COMMIT, 0, 0, &result);
    ASSERT_TRUE(run_until([&] { return text(gvAL, AL_STATUS) != "Writing"; }, 10.0));
    // Every write of register 207 (00 CF) carries the module's own value.
    const std::string requests = wd_.read("sim-requests.txt");
    char written[32];
    std::snprintf(written, sizeof written, "01 06 00 CF %02X %02X", channel >> 8, channel & 0xFF);
    size_t writes = 0;
    for (size_t at = requests.find("01 06 00 CF"); at != std::string::npos;
         at = requests.find("01 06 00 CF", at + 1), ++writes)
        EXPECT_EQ(requests.substr(at, 17), written) << requests;
    EXPECT_EQ(writes, 1u) << requests;
}

// The opening of the configuration panel loses its version read (the module stays silent to
// the second read of 0x1F00; the connect step made the first): the Parameters page holds nothing
// read. Write to CH sends nothing and says why; the one field typed into is written alone.
TEST_F(PtyFlowTest, OpeningWithALostReadWritesNoFieldThatWasNotRead) {
    zklsim::Config config;
    config.thermal = false;
    zklsim::Faults faults;
    faults.targeted = {zklsim::FailRead(0x1F00).onlyNth(2)};
    serve(config, faults, wd_.bin() + "/sim-requests.txt");
    wd_.write("Com_Stat_Used.txt", std::to_string(kPort) + "\n0\n0\n8\n1\n");
    wd_.write("ZKL_ID.txt", "1\n");
    start();
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    ASSERT_TRUE(PanelIsVisible(gvZKL_PVM));
    int button[2];
    search_Handle_Ctrl(ID_PVM_CONFIG(1), button);
    CallCtrlCallback(button[0], button[1], EVENT_COMMIT, 0, 0, &result);
    ASSERT_TRUE(run_until([&] { return text(gvCFG, kParaStatus) == "Read Error"; }, 5.0))
        << text(gvCFG, kParaStatus);
    EXPECT_EQ(Get_Ctrl_Attribute(ID_PARA(0), ATTR_NOT_LOADED), 1);

    search_Handle_Ctrl(ID_WRITE_BTN, button);
    CallCtrlCallback(button[0], button[1], EVENT_COMMIT, 0, 0, &result);
    ASSERT_TRUE(run_until([&] { return text(gvCFG, kParaStatus) == "CH1 not read"; }, 5.0))
        << text(gvCFG, kParaStatus);

    int field[2];
    search_Handle_Ctrl(ID_PARA(0), field);
    auto* sv = qobject_cast<QAbstractSpinBox*>(UiControlObject(field[0], field[1]));
    ASSERT_NE(sv, nullptr);
    sv->setFocus();
    QTest::keyClicks(sv, "12.5");
    QTest::keyClick(sv, Qt::Key_Return);
    ASSERT_TRUE(run_until([&] { return text(gvCFG, kParaStatus) == "Write OK"; }, 5.0))
        << text(gvCFG, kParaStatus);
    std::vector<std::pair<int, int>> parameterWrites;
    for (auto w : writes_heard())
        if (w.first < 128) parameterWrites.push_back(w);
    EXPECT_EQ(parameterWrites, (std::vector<std::pair<int, int>>{{0, 125}}));
}

}  // namespace
