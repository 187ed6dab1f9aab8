// The transaction against the simulated module, once in process on the virtual clock and once
// through zkl-sim on a pseudo-terminal in real time: results, values and the exact record.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "sim/zkl_sim.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_workdir.h"

namespace {

// Runs whole transactions against the simulated module and checks result, value, record and error
// text. SimLinkBase starts the module on one of two transports, opens COM5 on it and later undoes
// both, so the parameterised tests run the same body on each transport. kCases covers single
// transactions; the tests after it cover sequences, above all what a failed read does to the
// request that follows. Those tests call StartModule first, because the faults differ from test to
// test, and TearDown stops the module. SimLinkQuiet does its own setup, as it measures exact times
// on the virtual clock.
constexpr const char* kRecord = "Mobus_Error .txt";
constexpr int kPort = 5;
// The pause before the read adds to the 1.0 s time-out, so an unanswered request is given up after
// about 1.1 s. The delays chosen in the late-answer tests depend on that sum.
constexpr float kPause = 0.1f;
// The escape \x41 ends at the M, which is no hex digit; a letter from A to F in its place would be
// drawn into the escape.
constexpr const char* kOk = "No error\xA1\x41Modbus RW OK!\n";

enum class Transport { kInProcess, kPty };

// For the plain test without a fixture; inside SimLinkBase the member of the same name hides this
// one. The blank before the dot belongs to the file name.
std::string Record(const TestWorkdir& work) {
    return work.read(kRecord);
}

std::string TransportName(Transport t) {
    return t == Transport::kInProcess ? "InProcess" : "Pty";
}

// A module whose registers stay exactly as set, with the version register the record example
// reads (0x0064).
zklsim::Config QuietModule() {
    // The records in kCases spell out the resulting 00 64 with its CRC, so a change here breaks
    // them. Tests that need other registers build a twin from this same configuration and ask it.
    zklsim::Config c;
    c.hardware = 0x00;
    c.firmware = 0x64;
    c.thermal = false;
    return c;
}

// The module at the far end of port kPort, in process or in a zkl-sim child.
class SimLinkBase {
  protected:
    // Leaves COM5 open with the module behind it. A failed ASSERT returns from this helper only,
    // so the test body still runs on and reports failures of its own.
    void StartModule(Transport transport, const zklsim::Faults& faults,
                     const zklsim::Config& config = QuietModule()) {
        if (transport == Transport::kInProcess) {
            ClockSetVirtual(true);
            module_ = std::make_shared<zklsim::Module>(config);
            module_->setFaults(faults);
            Rs232SetBackend(zklsim::MakeInProcessBackend(module_));
            work_.write("COM_Map.txt", "COM5=/sim\n");
        } else {
            // The pseudo-terminal appears under this path in the test's own folder, so tests
            // running side by side do not meet on one link.
            const std::string link = work_.root() + "/tty";
            std::string error;
            // The child gets its configuration and faults as arguments, and module_ stays empty.
            // Tests that run on both transports can therefore judge the module only by its
            // answers.
            ASSERT_EQ(sim_.start(ZKL_STAGE_DIR "/bin/zkl-sim", SimArgs(link, config, faults), 10.0,
                                 &error),
                      0)
                << error;
            work_.write("COM_Map.txt", "COM5=" + link + "\n");
        }
        // From here on both transports are handled alike; the mapping file alone decides where
        // COM5 leads.
        ASSERT_GE(OpenComConfig(kPort, "COM5", 9600, 0, 8, 1, 0, 0), 0) << ComLastErrorText(kPort);
        ASSERT_GE(SetComTime(kPort, 1.0), 0);
        Modbus_Reset_State();
        gvCOM = kPort;
    }

    // Serves both transports: in process there is no child to stop, and with the pseudo-terminal
    // neither backend nor virtual clock was set. The port is closed before the module behind it
    // goes away.
    void StopModule() {
        Modbus_Reset_State();
        CloseCom(kPort);
        sim_.stop();
        Rs232SetBackend(nullptr);
        ClockSetVirtual(false);
    }

    std::string Record() const { return work_.read(kRecord); }

    // Declared first and so destroyed last, after sim_, whose link lies in this folder.
    TestWorkdir work_;
    std::shared_ptr<zklsim::Module> module_;  // in process only
    SimProcess sim_;
};

// One transaction against a module serving some faults.
struct LinkCase {
    const char* name;
    zklsim::Faults faults;
    int slave;
    int function_code;
    int start;
    int count_or_value;
    int expected;
    int value;  // expected first result value of a read; untouched otherwise
    std::string record;
    std::string reason;  // what the user is told; empty for a success
};

// GoogleTest finds this through the argument type and prints the case name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int kUntouched = -12345;

// Has to stand above kCases, which copies it during static initialisation; within one source file
// that runs from top to bottom.
const std::string kTx1F00Plain = "Modbus Tx:0x01\t0x03\t0x1F\t0x00\t0x00\t0x01\t0x83\t0xDE\t\n";

// The names become part of the test names, so they have to be unique and keep to letters and
// digits. A fault set to 1 hits the first request, which is the only one a case sends.
// UnheldRegister gets from the module itself the exception that ExceptionAddr injects. In
// ShortAnswer the seventh byte never comes and is recorded as 0x00. In WrongEcho the value 250
// goes out as 00 FA and comes back as 00 FB.
const LinkCase kCases[] = {
    {"ReadVersion",
     {},
     1,
     3,
     0x1F00,
     1,
     1,
     0x64,
     "Modbus Tx: (HEX)\n01\t03\t1F\t00\t00\t01\t83\tDE\t\n"
     "Modbus Rx: (HEX)\n01\t03\t02\t00\t64\tB9\tAF\t\n" +
         std::string(kOk),
     ""},
    {"SplitAnswerJoined",
     {.split = 1},
     1,
     3,
     0x1F00,
     1,
     1,
     0x64,
     "Modbus Tx: (HEX)\n01\t03\t1F\t00\t00\t01\t83\tDE\t\n"
     "Modbus Rx: (HEX)\n01\t03\t02\t00\t64\tB9\tAF\t\n" +
         std::string(kOk),
     ""},
    {"TimeOut",
     {.drop = 1},
     1,
     3,
     0x1F00,
     1,
     -1,
     kUntouched,
     kTx1F00Plain + "Modbus Rx:0x00\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\t\nRead 0 Time-Out\n",
     "no answer from slave 1 on COM5 within the 1.0 s time-out"},
    {"NoModuleAtAddress",
     {},
     2,
     3,
     0x1F00,
     1,
     -1,
     kUntouched,
     "Modbus Tx:0x02\t0x03\t0x1F\t0x00\t0x00\t0x01\t0x83\t0xED\t\n"
     "Modbus Rx:0x00\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\t\nRead 0 Time-Out\n",
     "no answer from slave 2 on COM5 within the 1.0 s time-out"},
    {"ExceptionAddr",
     {.exception = 1, .exceptionCode = 2},
     1,
     3,
     0x1F00,
     1,
     -1,
     kUntouched,
     kTx1F00Plain + "Modbus Rx:0x01\t0x83\t0x02\t0xC0\t0xF1\t0x00\t0x00\t\n" +
         "Error Number: 83\nCommand error : error Addr\nComRd error CRstat=5\n",
     "exception 2 from the module (illegal register address)"},
    {"UnheldRegister",
     {},
     1,
     3,
     0x3000,
     1,
     -1,
     kUntouched,
     "Modbus Tx:0x01\t0x03\t0x30\t0x00\t0x00\t0x01\t0x8B\t0x0A\t\n"
     "Modbus Rx:0x01\t0x83\t0x02\t0xC0\t0xF1\t0x00\t0x00\t\n"
     "Error Number: 83\nCommand error : error Addr\nComRd error CRstat=5\n",
     "exception 2 from the module (illegal register address)"},
    {"WrongCrc",
     {.badCrc = 1},
     1,
     3,
     0x1F00,
     1,
     -2,
     kUntouched,
     kTx1F00Plain + "Modbus Rx:0x01\t0x03\t0x02\t0x00\t0x64\t0x46\t0xAF\t\n" +
         "Verify CRC error vc=-1\n",
     "wrong CRC in the answer from slave 1"},
    {"ShortAnswer",
     {.shortAnswer = 1},
     1,
     3,
     0x1F00,
     1,
     -1,
     kUntouched,
     kTx1F00Plain + "Modbus Rx:0x01\t0x03\t0x02\t0x00\t0x64\t0xB9\t0x00\t\n" +
         "ComRd error CRstat=6\n",
     "incomplete answer: 6 of 7 bytes"},
    {"WriteEcho",
     {},
     1,
     6,
     0x0000,
     -1,
     1,
     kUntouched,
     "Modbus Tx: (HEX)\n01\t06\t00\t00\tFF\tFF\t88\t7A\t\n"
     "Modbus Rx: (HEX)\n01\t06\t00\t00\tFF\tFF\t88\t7A\t\n" +
         std::string(kOk),
     ""},
    {"WrongEcho",
     {.wrongEcho = 1},
     1,
     6,
     0x0000,
     250,
     -4,
     kUntouched,
     "Modbus Tx: (HEX)\n01\t06\t00\t00\t00\tFA\t09\t89\t\n"
     "Modbus Rx: (HEX)\n01\t06\t00\t00\t00\tFB\tC8\t49\t\n"
     "Verify W CRC error\xA1\x41not match\n",
     "wrong echo: the answer is not the request written back"},
};

class SimLinkCase : public SimLinkBase,
                    public ::testing::TestWithParam<std::tuple<Transport, LinkCase>> {
  protected:
    // Runs even when an ASSERT has ended the test body, so the next test does not inherit the
    // port, the backend or the virtual clock.
    void TearDown() override { StopModule(); }
};

TEST_P(SimLinkCase, ResultAndRecord) {
    const auto& [transport, c] = GetParam();
    StartModule(transport, c.faults);
    int value = kUntouched;
    EXPECT_EQ(Mobus_RW_datas(c.slave, c.function_code, c.start, c.count_or_value, kPause, &value),
              c.expected);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(Record(), c.record);
    EXPECT_EQ(Mobus_Last_Error_Text(), c.reason);
}

// Two transports and ten cases make twenty tests, with names such as
// Link/SimLinkCase.ResultAndRecord/Pty_TimeOut.
INSTANTIATE_TEST_SUITE_P(Link, SimLinkCase,
                         ::testing::Combine(::testing::Values(Transport::kInProcess,
                                                              Transport::kPty),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             return TransportName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

class SimLink : public SimLinkBase, public ::testing::TestWithParam<Transport> {
  protected:
    void TearDown() override { StopModule(); }
};

TEST_P(SimLink, ReadParameterBlock) {
    StartModule(GetParam(), {});
    // The module's own values, from a twin with the same configuration.
    const zklsim::Module twin(QuietModule());
    // The expected answer is put together by hand: 64 is 2 bytes for each of the 32 registers, and
    // 3 + 64 + 2 makes the 69 bytes checked below.
    std::vector<unsigned char> answer = {0x01, 0x03, 64};
    std::vector<int> expected;
    for (int a = 32; a < 64; a++) {
        expected.push_back(twin.reg(a));
        answer.push_back(twin.reg(a) >> 8);
        answer.push_back(twin.reg(a) & 0xFF);
    }
    const int crc = Cal_CRC_16(answer.data(), static_cast<int>(answer.size()));
    answer.push_back(crc & 0xFF);
    answer.push_back(crc >> 8);
    ASSERT_EQ(answer.size(), 69u);

    // The 33rd slot is a guard against storing more than the 32 registers asked for.
    std::vector<int> values(33, kUntouched);
    ASSERT_EQ(Mobus_RW_datas(1, 3, 32, 32, kPause, values.data()), 1) << Record();
    EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + 32), expected);
    EXPECT_EQ(values[32], kUntouched);

    std::string record = "Modbus Tx: (HEX)\n01\t03\t00\t20\t00\t20\t45\tD8\t\nModbus Rx: (HEX)\n";
    char cell[8];
    for (unsigned char b : answer) {
        // Two digits, a tab and the terminating zero take 4 of the 8 bytes.
        std::snprintf(cell, sizeof cell, "%02X\t", b);
        record += cell;
    }
    EXPECT_EQ(Record(), record + "\n" + kOk);
}

TEST_P(SimLink, WrittenValueReadsBackUnsigned) {
    StartModule(GetParam(), {});
    int value = kUntouched;
    ASSERT_EQ(Mobus_RW_datas(1, 6, 0x0000, -1, kPause, &value), 1) << Record();
    // A write leaves the result array alone, even on success; the value has to be read back.
    EXPECT_EQ(value, kUntouched);
    ASSERT_EQ(Mobus_RW_datas(1, 3, 0x0000, 1, kPause, &value), 1) << Record();
    EXPECT_EQ(value, 65535);
    EXPECT_EQ(Record(),
              "Modbus Tx: (HEX)\n01\t03\t00\t00\t00\t01\t84\t0A\t\n"
              "Modbus Rx: (HEX)\n01\t03\t02\tFF\tFF\tB9\tF4\t\n" +
                  std::string(kOk));
}

TEST_P(SimLink, LateAnswerIsDiscarded) {
    zklsim::Faults late;
    late.delay = 1;
    // The read gives up at about 1.1 s, so an answer at 1.3 s is too late for it. The sleep of 0.5
    // s then carries the clock to about 1.6 s, past its arrival.
    late.delaySeconds = 1.3;
    StartModule(GetParam(), late);
    int value = kUntouched;
    EXPECT_EQ(Mobus_RW_datas(1, 3, 0x1F00, 1, kPause, &value), -1);
    EXPECT_EQ(value, kUntouched);
    // Let the late answer arrive; the next transaction must not take it for its own.
    ClockSleep(0.5);
    ASSERT_EQ(Mobus_RW_datas(1, 3, 0x0000, 1, kPause, &value), 1) << Record();
    // Register 0 holds 250, whereas the stale version answer would have given 100.
    EXPECT_EQ(value, 250);
}

// The version read answered 1.2 s after its request, 0.1 s past its time-out, and the alarm read
// that follows at once answered 0.2 s late, after the late one: the alarm read must get its own
// answer, never the version's.
TEST_P(SimLink, LateAnswerIsNotTakenByTheNextRequest) {
    zklsim::Faults faults;
    // The version read gives up at about 1.1 s and its answer arrives at 1.2 s. An alarm request
    // sent at once would be waiting for its own delayed answer just then and would meet the stale
    // one first.
    faults.targeted = {zklsim::FailRead(0x1F00).withLateAnswer(1.2).onlyNth(1),
                       zklsim::FailRead(207).withLateAnswer(0.2).onlyNth(1)};
    StartModule(GetParam(), faults);
    const zklsim::Module twin(QuietModule());
    // Both answers are 7 bytes from slave 1 to function 3 and name no register, so only the value
    // tells them apart. If the two registers were equal, the test would prove nothing.
    ASSERT_NE(twin.reg(207), 0x64);
    int value = kUntouched;
    EXPECT_EQ(Mobus_RW_datas(1, 3, 0x1F00, 1, kPause, &value), -1);
    EXPECT_EQ(value, kUntouched);
    ASSERT_EQ(Mobus_RW_datas(1, 3, 207, 1, kPause, &value), 1) << Record();
    EXPECT_EQ(value, twin.reg(207));
    // onlyNth(1) delayed only the first version read, so this one is answered in time. It would
    // also expose an alarm answer left on the line.
    ASSERT_EQ(Mobus_RW_datas(1, 3, 0x1F00, 1, kPause, &value), 1) << Record();
    EXPECT_EQ(value, 0x64);
}

// What the silence after a failure costs the next request, on the virtual clock: the quiet
// time when it follows at once, nothing when it comes long after or on a port opened again
// (each scan step opens the port anew).
TEST(SimLinkQuiet, SilenceAfterAFailureIsWaitedOutOnce) {
    // The quiet time is 0.3 s, counted from the failure: after 0.1 s of idling 0.2 s remain, and
    // after 2 s nothing does.
    struct Case {
        const char* name;
        double idle;  // seconds between the failure and the next request
        bool reopen;
        double extra;  // expected wait before the request goes out
    } table[] = {
        {"at once", 0.0, false, 0.3},
        {"0.1 s later", 0.1, false, 0.2},
        {"2 s later", 2.0, false, 0.0},
        {"port opened again", 0.0, true, 0.0},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // Every row gets its own folder, module and port, so no wait carries over from the row
        // before.
        TestWorkdir work;
        ClockSetVirtual(true);
        zklsim::Faults faults;
        faults.drop = 1;
        auto module = std::make_shared<zklsim::Module>(QuietModule());
        module->setFaults(faults);
        Rs232SetBackend(zklsim::MakeInProcessBackend(module));
        work.write("COM_Map.txt", "COM5=/sim\n");
        ASSERT_GE(OpenComConfig(kPort, "COM5", 9600, 0, 8, 1, 0, 0), 0);
        ASSERT_GE(SetComTime(kPort, 1.0), 0);
        Modbus_Reset_State();
        gvCOM = kPort;
        int value = 0;
        // The dropped request runs into its time-out, and that failure starts the quiet time.
        ASSERT_EQ(Mobus_Read(0x1F00, 1, kPause, &value), -1);
        ClockSleep(c.idle);
        if (c.reopen) {
            // No time has passed in this row, yet the next request goes out without the 0.3 s that
            // the first row pays at the same moment.
            ASSERT_GE(OpenComConfig(kPort, "COM5", 9600, 0, 8, 1, 0, 0), 0);
            ASSERT_GE(SetComTime(kPort, 1.0), 0);
        }
        // Taken just before the call, so the difference below holds the quiet wait and the sending
        // time, but not kPause, which comes after the request.
        const double asked = ClockNow();
        ASSERT_EQ(Mobus_Read(0x1F00, 1, kPause, &value), 1) << Record(work);
        const std::vector<zklsim::Request> heard = module->requests();
        // The module also notes the request it dropped, so the second entry is the one to time.
        ASSERT_EQ(heard.size(), 2u);
        // The request ends on the line 8 characters (8.3 ms at 9600 bit/s) after it went out.
        EXPECT_NEAR(heard[1].at - asked, c.extra + 8 * 10 / 9600.0, 1e-3);
        // There is no fixture to clean up, so each row puts back the backend and the clock itself.
        CloseCom(kPort);
        Rs232SetBackend(nullptr);
        ClockSetVirtual(false);
    }
}

TEST_P(SimLink, PortNotOpen) {
    StartModule(GetParam(), {});
    CloseCom(kPort);
    int value = kUntouched;
    // The output flush comes first and already fails, so the error comes back unchanged and the
    // record holds no request.
    EXPECT_EQ(Mobus_RW_datas(1, 3, 0x1F00, 1, kPause, &value), kComErrNotOpen);
    EXPECT_EQ(Record(), "FlushOutQ error r=-3\n");
    EXPECT_EQ(Mobus_Last_Error_Text(), "COM5: the port is not open");
    EXPECT_EQ(value, kUntouched);
}

INSTANTIATE_TEST_SUITE_P(Link, SimLink, ::testing::Values(Transport::kInProcess, Transport::kPty),
                         [](const auto& info) { return TransportName(info.param); });

}  // namespace
