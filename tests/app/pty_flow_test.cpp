// The whole way from start-up to live values over a real pseudo-terminal, with zkl-sim as the
// module, as the demo runs it: by a direct connection and by a scan. Real clock and real timers.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <string>

#include "app/main.h"
#include "modbus/Modbus.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "sim/zkl_sim.h"
#include "tests/app/tool_fixture.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_workdir.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

const int kPort = 200;  // clear of the machine's own ports, which the inventory lists too
const int kPvCh1 = 19, kStatusCh1 = 26;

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

    void serve(const zklsim::Config& config) {
        const std::string link = wd_.bin() + "/ttyZKL-sim";
        std::string error;
        ASSERT_GE(sim_.start(ZKL_STAGE_DIR "/bin/zkl-sim", SimArgs(link, config, zklsim::Faults()),
                             10.0, &error),
                  0)
            << error;
        wd_.write("COM_Map.txt", "COM" + std::to_string(kPort) + "=" + link + "\n");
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

    serve(config);
    ASSERT_TRUE(run_until([&] { return text(gvZKL_PVM, kStatusCh1) == "OK"; }, 10.0))
        << ComLastErrorText(kPort);
    EXPECT_EQ(text(gvZKL_PVM, kPvCh1), "25.0");
    EXPECT_EQ(ComLastErrorText(kPort), "");
}

}  // namespace
