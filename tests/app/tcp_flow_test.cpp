// The whole tool against zkl-sim served over TCP, as a serial device server in raw mode is
// reached: COM200 pinned to tcp://127.0.0.1:PORT. The same steps over a pty and over TCP make
// the module hear the same bytes; a server that goes away and comes back, and one that refuses,
// are named in words. Real clock, real processes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM_panel.h"
#include "sim/zkl_sim.h"
#include "tests/app/tool_fixture.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_workdir.h"
#include "tests/support/tool_state.h"
#include "uart/UART_panel.h"

namespace {

const int kPort = 200;  // clear of the machine's own ports, which the inventory lists too
const int kPvCh1 = 19, kStatusCh1 = 26;
const int kReadAll = 18, kWrite = 19;  // buttons of the Parameters page

void ignore_popup(const std::string&, const std::string&) {}

enum class Transport { kPty, kTcp };

// What one run left: the requests the module heard, in order, and the tool's lists.
struct Outcome {
    std::vector<std::string> heard;
    std::string readList;  // "R_Paras_list.txt" without its date line
    std::string writeList;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

class TcpFlowTest : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        UiSetPopupHandler(ignore_popup);
        config_.thermal = false;
        config_.quiet = true;
    }
    void TearDown() override {
        ToolTest::TearDown();
        sim_.stop();
    }

    // zkl-sim over a pty or over TCP (port 0: any free one) pinned to COM200 in `wd`.
    void serve(const TestWorkdir& wd, Transport how, int tcpPort = 0) {
        std::vector<std::string> args =
            how == Transport::kTcp ? SimTcpArgs(tcpPort, config_, zklsim::Faults())
                                   : SimArgs(wd.bin() + "/ttyZKL-sim", config_, zklsim::Faults());
        args.push_back("--log");
        args.push_back(wd.bin() + "/heard.txt");
        std::string error;
        ASSERT_GE(sim_.start(ZKL_STAGE_DIR "/bin/zkl-sim", args, 10.0, &error), 0) << error;
        const std::string device = how == Transport::kTcp ? address() : wd.bin() + "/ttyZKL-sim";
        wd.write("COM_Map.txt", "COM" + std::to_string(kPort) + "=" + device + "\n");
        wd.write("Com_Stat_Used.txt", std::to_string(kPort) + "\n0\n0\n8\n1\n");
        wd.write("ZKL_ID.txt", "1\n");
    }
    // The port list's item of COM number n, or "".
    static std::string list_label(int n) {
        int count = 0;
        GetNumListItems(gvCommu, COMMU_PORT_LIST, &count);
        for (int i = 0; i < count; ++i) {
            std::string item;
            GetLabelFromIndex(gvCommu, COMMU_PORT_LIST, i, &item);
            if (item.find("(COM" + std::to_string(n) + ")") != std::string::npos) return item;
        }
        return "";
    }
    std::string address() const { return "tcp://127.0.0.1:" + std::to_string(sim_.tcpPort()); }

    static void commit(int panel, int control, int event = EVENT_COMMIT) {
        int result = 0;
        CallCtrlCallback(panel, control, event, 0, 0, &result);
    }
    static void press_config(int channel) {
        int ctrl[2];
        search_Handle_Ctrl(ID_PVM_CONFIG(channel), ctrl);
        commit(ctrl[0], ctrl[1]);
    }

    // Connect, the PV monitor's polls, Config of channel 1, Read all, Write to CH: every step
    // called as its event would call it, with no timer of its own in between, so that both
    // transports see exactly the same steps.
    void walk_through() {
        start();
        ASSERT_EQ(text(gvCommu, COMMU_STATUS), "Open COM200-9600-N81 OK")
            << text(gvCommu, COMMU_REASON);
        commit(gvCommu, COMMU_CONNECT);
        ASSERT_EQ(text(gvCommu, COMMU_STATUS), "Read FW OK") << text(gvCommu, COMMU_REASON);
        ASSERT_TRUE(PanelIsVisible(gvZKL_PVM));
        for (int tick = 0; tick < 4; ++tick) commit(gvZKL_PVM, PVM_TIMER, EVENT_TIMER_TICK);
        EXPECT_EQ(text(gvZKL_PVM, kStatusCh1), "OK");
        EXPECT_EQ(text(gvZKL_PVM, kPvCh1), "25.0");
        press_config(1);
        commit(gvCFG, CFG_PAGE_RW_TIMER, EVENT_TIMER_TICK);
        EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Read OK");
        commit(gvCFG, kReadAll);
        commit(gvCFG, CFG_PAGE_RW_TIMER, EVENT_TIMER_TICK);
        EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Read OK");
        commit(gvCFG, kWrite);
        commit(gvCFG, CFG_PAGE_RW_TIMER, EVENT_TIMER_TICK);
        EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Write OK");
    }

    Outcome run_over(Transport how) {
        TestWorkdir wd;
        serve(wd, how);
        walk_through();
        Outcome run;
        run.readList = wd.read("R_Paras_list.txt");
        run.readList.erase(0, run.readList.find('\n') + 1);
        run.writeList = wd.read("W_Paras_list.txt");
        if (how == Transport::kTcp) {
            // Listed with its address, and the reason line says once that the panel's line
            // settings are not the tool's to set there.
            EXPECT_EQ(list_label(kPort), "Serial server " + address() + " (COM200)");
            EXPECT_EQ(text(gvCommu, COMMU_REASON),
                      "COM200 is " + address() +
                          ": the line settings are the server's own (9600 N81 not applied)");
        }
        Release_Tool();
        UiSetPopupHandler(ignore_popup);
        sim_.stop();
        run.heard = lines_of(wd.read("heard.txt"));
        return run;
    }

    zklsim::Config config_;
    SimProcess sim_;
};

TEST_F(TcpFlowTest, ConnectPollReadAllAndWriteToChSendTheSameBytesAsOverAPty) {
    const Outcome pty = run_over(Transport::kPty);
    ASSERT_FALSE(HasFatalFailure());
    const Outcome tcp = run_over(Transport::kTcp);
    ASSERT_FALSE(HasFatalFailure());
    // Read FW, four polls, two reads of the channel, 31 writes at the least.
    EXPECT_GT(pty.heard.size(), 40u);
    EXPECT_EQ(tcp.heard, pty.heard);
    EXPECT_NE(pty.readList.find("addr=0x00\t"), std::string::npos) << pty.readList;
    EXPECT_EQ(tcp.readList, pty.readList);
    EXPECT_NE(pty.writeList.find("Write all: Ch1\n"), std::string::npos) << pty.writeList;
    EXPECT_EQ(tcp.writeList, pty.writeList);
}

// The server killed while the PV monitor polls: NG with the connection named, then the server
// back on its port and the polls OK again by themselves; no Open or Connect is needed.
TEST_F(TcpFlowTest, PollingRecoversWhenTheServerComesBack) {
    serve(wd_, Transport::kTcp);
    const int port = sim_.tcpPort();
    start();
    commit(gvCommu, COMMU_CONNECT);
    ASSERT_TRUE(PanelIsVisible(gvZKL_PVM));
    ASSERT_TRUE(run_until([&] { return text(gvZKL_PVM, kStatusCh1) == "OK"; }, 5.0));

    sim_.stop();
    ASSERT_TRUE(run_until([&] { return text(gvZKL_PVM, kStatusCh1) == "NG"; }, 10.0));
    const std::string lost = "COM200: connection to 127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(ComLastErrorText(kPort).rfind(lost, 0), 0u) << ComLastErrorText(kPort);
    EXPECT_NE(text(gvZKL_PVM, PVM_LOGMSG).find(lost), std::string::npos)
        << text(gvZKL_PVM, PVM_LOGMSG);
    ASSERT_TRUE(run_until([&] { return ComLastErrorText(kPort) == lost + " refused"; }, 10.0))
        << ComLastErrorText(kPort);

    serve(wd_, Transport::kTcp, port);
    ASSERT_EQ(sim_.tcpPort(), port);
    ASSERT_TRUE(run_until([&] { return text(gvZKL_PVM, kStatusCh1) == "OK"; }, 10.0))
        << ComLastErrorText(kPort);
    EXPECT_EQ(text(gvZKL_PVM, kPvCh1), "25.0");
    EXPECT_EQ(ComLastErrorText(kPort), "");
    EXPECT_EQ(text(gvZKL_PVM, PVM_LOGMSG), "");
}

// Nothing listens at the pinned address: the open fails at start-up and the reason line says
// the connection was refused. The list still offers the server: it is not tried by a
// connection of its own, only by the open.
TEST_F(TcpFlowTest, ARefusedConnectionIsTheReasonOfTheFailedOpen) {
    serve(wd_, Transport::kTcp);
    const std::string map = wd_.read("COM_Map.txt");
    sim_.stop();
    start();
    EXPECT_EQ(text(gvCommu, COMMU_STATUS), "Open COM200-9600-N81 NG");
    const std::string addr = map.substr(map.find("//") + 2, map.find('\n') - map.find("//") - 2);
    EXPECT_EQ(text(gvCommu, COMMU_REASON), "COM200: connection to " + addr + " refused");
    EXPECT_EQ(map, "COM200=tcp://" + addr + "\n");
    EXPECT_EQ(list_label(kPort), "Serial server tcp://" + addr + " (COM200)");
}

// Over RFC 2217 the tool sets the server's line: a scan finds a module at 19200 bit/s on its
// second try, as over a serial line, and the reason line has nothing to say about settings.
TEST_F(TcpFlowTest, ScanOverRfc2217FindsTheModuleAtItsBaudRate) {
    config_.lineCode = 5;  // 19200 bit/s, N81
    std::vector<std::string> args = SimTcpArgs(0, config_, zklsim::Faults());
    args.push_back("--rfc2217");
    std::string error;
    ASSERT_GE(sim_.start(ZKL_STAGE_DIR "/bin/zkl-sim", args, 10.0, &error), 0) << error;
    const std::string address = "rfc2217://127.0.0.1:" + std::to_string(sim_.tcpPort());
    wd_.write("COM_Map.txt", "COM200=" + address + "\n");
    wd_.write("Com_Stat_Used.txt", "200\n0\n0\n8\n1\n");
    wd_.write("Scan_type_Used.txt", "1");
    start();
    EXPECT_EQ(text(gvCommu, COMMU_STATUS), "Open COM200-9600-N81 OK")
        << text(gvCommu, COMMU_REASON);
    EXPECT_EQ(text(gvCommu, COMMU_REASON), "");
    EXPECT_EQ(list_label(kPort), "Serial server " + address + " (COM200)");

    commit(gvCommu, COMMU_CONNECT);
    // The first try at 9600 bit/s runs into the 1.0 s time-out.
    ASSERT_TRUE(run_until([&] { return PanelIsVisible(gvZKL_PVM); }, 10.0))
        << text(gvCommu, COMMU_REASON);
    EXPECT_EQ(wd_.read("ZKL_ID_BAUD_RTU.txt"), "1\n1\n0\n");
    EXPECT_TRUE(run_until([&] { return text(gvZKL_PVM, kStatusCh1) == "OK"; }, 5.0));
    EXPECT_EQ(text(gvZKL_PVM, kPvCh1), "25.0");
}

}  // namespace
