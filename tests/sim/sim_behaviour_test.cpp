// Faults on demand, the timing of answer chunks, the thermal model and the request log.
#include <gtest/gtest.h>

#include <fstream>

#include "sim/zkl_sim.h"
#include "tests/sim/sim_test_util.h"
#include "tests/support/test_workdir.h"

using zklsim::Chunk;
using zklsim::Config;
using zklsim::Faults;
using zklsim::Module;

namespace {

const char* kVersionRead = "01 03 1F 00 00 01 83 DE";
const char* kVersionAnswer = "01 03 02 15 0A 36 D3";
const char* kWriteDo = "01 06 00 98 00 0A 88 22";

// With the thermal model off, registers keep the values they are given, so whole answers can be
// compared byte for byte.
Config Quiet() {
    Config config;
    config.thermal = false;
    return config;
}

// The sender's settings are taken from the module itself, so both ends of the line agree whatever
// line code is configured.
LineSettings LineOf(const Module& m) {
    return m.line();
}

// Joins all chunks of the answer into one hex string and drops their arrival times. Silence gives
// an empty string.
std::string Ask(Module& m, const std::string& request, double now = 0.0) {
    std::vector<uint8_t> all;
    for (const Chunk& c : m.receive(Hex(request), LineOf(m), now))
        all.insert(all.end(), c.bytes.begin(), c.bytes.end());
    return ToHex(all);
}

// Each row gets a fresh module with one fault counter set to 1 through a member pointer. The first
// request must meet the fault and use up the counter, and the same request sent again must get the
// good answer.
TEST(SimFaults, EachFaultShapesTheNextAnswerOnly) {
    // The bad CRC row has its first CRC byte inverted, 36 to C9. The wrong echo row changes the
    // value from 0A to 0B with a CRC that matches, so only comparing the echo with the request can
    // reveal it.
    const struct {
        const char* what;
        int Faults::*field;
        const char* request;
        const char* faulty;  // "" silence, "*" any bytes of the right length but not the good ones
        const char* good;
        int do152;  // register 152 afterwards
    } table[] = {
        {"drop", &Faults::drop, kVersionRead, "", kVersionAnswer, 0},
        {"drop write", &Faults::drop, kWriteDo, "", kWriteDo, 10},
        {"bad CRC", &Faults::badCrc, kVersionRead, "01 03 02 15 0A C9 D3", kVersionAnswer, 0},
        {"exception", &Faults::exception, kVersionRead, "01 83 04 40 F3", kVersionAnswer, 0},
        {"short", &Faults::shortAnswer, kVersionRead, "01 03 02 15 0A 36", kVersionAnswer, 0},
        {"garbage", &Faults::garbage, kVersionRead, "*", kVersionAnswer, 0},
        {"wrong echo", &Faults::wrongEcho, kWriteDo, "01 06 00 98 00 0B 49 E2", kWriteDo, 10},
    };
    for (const auto& e : table) {
        Module m(Quiet());
        Faults f;
        f.*(e.field) = 1;
        m.setFaults(f);
        const std::string first = Ask(m, e.request);
        if (std::string(e.faulty) == "*") {
            // The garbage bytes are not fixed, so only their number and their difference from the
            // good answer can be checked.
            EXPECT_EQ(Hex(first).size(), Hex(e.good).size()) << e.what;
            EXPECT_NE(first, e.good) << e.what;
        } else {
            EXPECT_EQ(first, e.faulty) << e.what;
        }
        // A dropped write was never carried out; the repeat carries it out.
        EXPECT_EQ(Ask(m, e.request), e.good) << e.what;
        // Register 152 is 00 98 in the write request, whose value 00 0A is 10; the read rows leave
        // it at 0.
        EXPECT_EQ(m.reg(152), e.do152) << e.what;
        EXPECT_EQ(m.faults().*(e.field), 0) << e.what;
    }
}

// A count of -1 does not run down, so the fault lasts until setFaults replaces it. The refusal 01
// 86 02 is function 06 with its top bit set, followed by the exception code.
TEST(SimFaults, ExceptionRefusesTheWriteAndNegativeCountsLast) {
    Module m(Quiet());
    Faults f;
    f.exception = -1;
    f.exceptionCode = 2;
    m.setFaults(f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Ask(m, kWriteDo), "01 86 02 C3 A1");
    EXPECT_EQ(m.reg(152), 0);
    m.setFaults(Faults());
    EXPECT_EQ(Ask(m, kWriteDo), kWriteDo);
}

// A chunk's time is the request time plus turnaround plus its bytes on the wire. For line code 4
// that is 10.0 + 0.005 + 69 * 10 / 9600 = 10.076875 s. A parity bit or a second stop bit makes 11
// bits per byte instead of 10.
TEST(SimTiming, ChunksCompleteAfterTurnaroundAndWireTime) {
    const struct {
        int lineCode;
        double bitsPerByte;
        double baud;
    } table[] = {{4, 10, 9600}, {0, 11, 9600}, {12, 11, 9600}, {9, 11, 19200}, {7, 10, 115200}};
    for (const auto& e : table) {
        Config config = Quiet();
        config.lineCode = e.lineCode;
        config.turnaround = 0.005;
        Module m(config);
        // 32 registers: 69 bytes.
        const std::vector<Chunk> c = m.receive(Hex("01 03 00 00 00 20 44 12"), m.line(), 10.0);
        ASSERT_EQ(c.size(), 1u) << e.lineCode;
        // Address, function and byte count take 3 bytes, the 32 registers 64 and the CRC 2.
        EXPECT_EQ(c[0].bytes.size(), 69u);
        EXPECT_NEAR(c[0].at, 10.0 + 0.005 + 69 * e.bitsPerByte / e.baud, 1e-9) << e.lineCode;
    }
    Module m(Quiet());
    Faults f;
    f.delay = 1;
    f.delaySeconds = 1.5;
    f.split = 1;
    f.splitGapSeconds = 0.25;
    m.setFaults(f);
    const double perChar = 10.0 / 9600;
    const std::vector<Chunk> c = m.receive(Hex(kVersionRead), m.line(), 2.0);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(ToHex(c[0].bytes), "01 03 02");
    EXPECT_EQ(ToHex(c[1].bytes), "15 0A 36 D3");
    // The delay comes on top of the default turnaround of 0.002 s and holds back the first chunk:
    // 2.0 + 0.002 + 1.5 + 0.003125 = 3.505125 s. The second counts from there, after the gap and
    // its own 4 bytes.
    EXPECT_NEAR(c[0].at, 2.0 + 0.002 + 1.5 + 3 * perChar, 1e-9);
    EXPECT_NEAR(c[1].at, c[0].at + 0.25 + 4 * perChar, 1e-9);
}

class SimThermal : public ::testing::Test {
  protected:
    // Any request served at time t runs the model up to t.
    void at(double t) { ASSERT_EQ(Ask(m, kVersionRead, t), kVersionAnswer); }
    // Registers are unsigned 16-bit values; the cast reads them as two's complement, so 0xFF38
    // becomes -200.
    int16_t signedReg(int a) { return static_cast<int16_t>(m.reg(a)); }
    Module m;  // thermal on, SVs 25.0, 50.0, 75.0, 100.0
};

TEST_F(SimThermal, PvFollowsSvThroughTheOutput) {
    at(0.0);
    at(5.0);
    const int early = signedReg(186);  // PV of channel 4
    // In tenths of a degree: after 5 s the PV has left 25.0 but is still short of its set value of
    // 100.0.
    EXPECT_GT(early, 260);
    EXPECT_LT(early, 950);
    EXPECT_GT(m.reg(187), 0);  // heating output, tenths of a percent
    at(600.0);
    EXPECT_NEAR(signedReg(186), 1000, 10);
    EXPECT_NEAR(signedReg(156), 250, 5);
    // 75 / 400 is 18.75 %, or about 188 tenths.
    EXPECT_NEAR(m.reg(187), 188, 15);  // (100 - 25) / 400 deg per % of output
    // 100.0 is a tenth of the range, so the current is 4 + 0.1 * 16 = 5.6 mA.
    EXPECT_NEAR(signedReg(194), zklsim::AdCountFor(2, 5.6), 10);  // 4..20 mA over 0..1000
    EXPECT_NEAR(m.reg(206), 250, 3);                              // Tr near room temperature
}

TEST_F(SimThermal, OutputTestHeatsAndStopCools) {
    m.setReg(6, 4);     // channel 1: RUN 4 holds the output at HOP
    m.setReg(5, 1000);  // 100.0 %
    m.setReg(38, 1);    // channel 2: stopped
    m.setReg(153, 15);  // Tr offset +1.5
    at(0.0);
    at(300.0);
    // Full output would settle at 25 + 400 = 425 degrees; 300 s must bring it past 350.0.
    EXPECT_GT(signedReg(156), 3500);  // on its way to 425.0
    EXPECT_EQ(m.reg(157), 1000);
    // The stopped channel stays at room temperature with no output.
    EXPECT_NEAR(signedReg(166), 250, 5);
    EXPECT_EQ(m.reg(167), 0);
    // Room temperature of 25.0 plus the offset of 1.5 gives 26.5.
    EXPECT_NEAR(m.reg(206), 265, 3);
}

TEST_F(SimThermal, OpenInputReadsFullScale) {
    m.setOpenInput(3, true);
    // 00 B0 is register 176, the PV of channel 3, and 7F FF is 32767.
    EXPECT_EQ(Ask(m, "01 03 00 B0 00 01 85 ED", 1.0), "01 03 02 7F FF D8 34");
    EXPECT_EQ(m.reg(184), 32767);  // AD count too
    m.setOpenInput(3, false);
    // A request at a later time runs the model again, which replaces the full-scale reading.
    at(2.0);
    EXPECT_NE(m.reg(176), 32767);
}

TEST(SimThermalOff, RegistersStayExactlyAsSet) {
    Module m(Quiet());
    m.setReg(156, 0xFF38);
    m.setReg(206, 253);
    m.receive(Hex(kVersionRead), m.line(), 0.0);
    // With the model on, 500 s between two requests would have moved these values.
    m.receive(Hex(kVersionRead), m.line(), 500.0);
    EXPECT_EQ(m.reg(156), 0xFF38);
    EXPECT_EQ(m.reg(206), 253);
    EXPECT_EQ(m.reg(176), 250);
}

TEST(SimLog, RecordsEachRequestServed) {
    TestWorkdir dir;
    Module m(Quiet());
    m.setLogFile("requests.txt");
    Ask(m, kVersionRead);
    // Address 02 gets no entry in the log, neither in memory nor in the file.
    Ask(m, "02 03 1F 00 00 01 83 ED");  // not for this module
    Ask(m, kWriteDo);
    const std::vector<std::string> expected = {"01 03 1F 00 00 01 83 DE",
                                               "01 06 00 98 00 0A 88 22"};
    EXPECT_EQ(m.requestLog(), expected);
    EXPECT_EQ(dir.read("requests.txt"), "01 03 1F 00 00 01 83 DE\n01 06 00 98 00 0A 88 22\n");
}

TEST(SimLine, CodesMatchTheModuleTable) {
    const struct {
        int code;
        long baud;
        int parity;
        int stopBits;
    } table[] = {{0, 9600, 0, 2},   {3, 115200, 0, 2},  {4, 9600, 0, 1},  {5, 19200, 0, 1},
                 {10, 38400, 1, 1}, {11, 115200, 1, 1}, {12, 9600, 2, 1}, {15, 115200, 2, 1}};
    // Each code is turned into line settings and back, so the two conversions must agree with each
    // other as well as with the table.
    for (const auto& e : table) {
        LineSettings line;
        ASSERT_TRUE(zklsim::LineFromCode(e.code, &line));
        EXPECT_EQ(line.baudRate, e.baud) << e.code;
        EXPECT_EQ(line.parity, e.parity) << e.code;
        EXPECT_EQ(line.stopBits, e.stopBits) << e.code;
        EXPECT_EQ(line.dataBits, 8);
        EXPECT_EQ(zklsim::CodeFromLine(line), e.code);
    }
    LineSettings line;
    // 16 and -1 lie just outside the lowest and highest codes in the table.
    EXPECT_FALSE(zklsim::LineFromCode(16, &line));
    EXPECT_FALSE(zklsim::LineFromCode(-1, &line));
    // No code stands for 7 data bits, so the way back gives -1.
    line.dataBits = 7;
    EXPECT_EQ(zklsim::CodeFromLine(line), -1);
}

}  // namespace
