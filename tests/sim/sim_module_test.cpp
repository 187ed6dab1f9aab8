// The module's Modbus slave: answers byte for byte, silence where a real module stays silent,
// the settings that change after their echo, faults and the timing of the answer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "sim/zkl_sim.h"
#include "tests/sim/sim_test_util.h"
#include "tests/support/test_workdir.h"

using zklsim::Chunk;
using zklsim::Config;
using zklsim::Faults;
using zklsim::Module;

namespace {

// Only these three settings are changed, the rest keep their defaults. Parity 2 is even, as the
// table of silent cases uses it.
LineSettings Line(long baud, int parity = 0, int stopBits = 1) {
    LineSettings line;
    line.baudRate = baud;
    line.parity = parity;
    line.stopBits = stopBits;
    return line;
}

// A fixed line, not the module's current one: a request sent on it goes unanswered once the module
// has moved to another line code, which the tests below rely on.
const LineSettings kN81 = Line(9600);

Config Quiet() {
    Config config;
    config.thermal = false;
    return config;
}

// The whole answer of one request, or "" for silence.
std::string Ask(Module& m, const std::string& request, const LineSettings& line = kN81,
                double now = 0.0) {
    // An answer may come in several chunks. Their bytes are joined in order and their times
    // ignored; no chunks give "".
    std::vector<uint8_t> all;
    for (const Chunk& c : m.receive(Hex(request), line, now))
        all.insert(all.end(), c.bytes.begin(), c.bytes.end());
    return ToHex(all);
}

// Both frames are whole, CRC included, and the answer is compared as text, so it must be spaced
// and cased as ToHex writes it.
struct Exchange {
    const char* what;
    const char* request;
    const char* answer;
};

// An exception answer carries the function code with 0x80 added, then the code: 1 for an unknown
// function, 2 for an address, 3 for a value or count. A read that touches one unheld register is
// refused whole: 196 is held, 197 is not, so 196..197 gives code 2.
TEST(SimModule, AnswersByteForByte) {
    const Exchange table[] = {
        {"version 0x1F00", "01 03 1F 00 00 01 83 DE", "01 03 02 15 0A 36 D3"},
        {"line and address", "01 03 00 9A 00 02 E4 24", "01 03 04 00 04 00 01 7A 32"},
        {"SV of channel 2", "01 03 00 20 00 01 85 C0", "01 03 02 01 F4 B8 53"},
        {"write DO", "01 06 00 98 00 0A 88 22", "01 06 00 98 00 0A 88 22"},
        {"function code 1", "01 01 00 00 00 0A BC 0D", "01 81 01 81 90"},
        {"unheld 197", "01 03 00 C5 00 01 94 37", "01 83 02 C0 F1"},
        {"span 196..197", "01 03 00 C4 00 02 85 F6", "01 83 02 C0 F1"},
        {"past channel 3 calibration", "01 03 20 3B 00 01 FE 07", "01 83 02 C0 F1"},
        {"count 0", "01 03 00 00 00 00 45 CA", "01 83 03 01 31"},
        {"count 126", "01 03 00 00 00 7E C5 EA", "01 83 03 01 31"},
        {"read-only PV", "01 06 00 9C 00 01 88 24", "01 86 02 C3 A1"},
        {"read-only Tr", "01 06 00 CE 00 01 29 F5", "01 86 02 C3 A1"},
        {"initialise with 500", "01 06 20 00 01 F4 82 1D", "01 86 03 02 61"},
    };
    Module m(Quiet());
    // One module serves all rows in turn, so the DO write of 0x000A is still in register 152
    // afterwards and the refused writes have not disturbed it.
    for (const Exchange& e : table) EXPECT_EQ(Ask(m, e.request), e.answer) << e.what;
    EXPECT_EQ(m.reg(152), 10);
    // The largest read: 125 registers, all held from 0 up.
    const std::string big = Ask(m, "01 03 00 00 00 7D 85 EB");
    // Three bytes of header, 125 * 2 = 250 of data and two of CRC make 255. The third byte, 0xFA,
    // is that 250.
    EXPECT_EQ(Hex(big).size(), 255u);
    EXPECT_EQ(big.substr(0, 8), "01 03 FA");
}

TEST(SimModule, StaysSilentWhereAModuleWould) {
    const struct {
        const char* what;
        const char* request;
        LineSettings line;
    } table[] = {
        {"other slave", "02 03 1F 00 00 01 83 ED", kN81},
        {"broadcast", "00 03 1F 00 00 01 82 0F", kN81},
        {"bad CRC", "01 03 1F 00 00 01 83 DF", kN81},
        {"too short", "01 03 1F", kN81},
        {"other baud rate", "01 03 1F 00 00 01 83 DE", Line(19200)},
        {"even parity", "01 03 1F 00 00 01 83 DE", Line(9600, 2)},
        {"two stop bits", "01 03 1F 00 00 01 83 DE", Line(9600, 0, 2)},
    };
    // The last three rows send the same valid frame that gets an answer in the test above, so only
    // the line settings can cause the silence.
    Module m(Quiet());
    for (const auto& e : table) EXPECT_EQ(Ask(m, e.request, e.line), "") << e.what;
    EXPECT_TRUE(m.requestLog().empty());  // none of them was served
}

TEST(SimModule, NewAddressAndLineHoldAfterTheirEcho) {
    Module m(Quiet());
    // The echo still comes from address 1; the module then listens at 7 only.
    EXPECT_EQ(Ask(m, "01 06 00 9B 00 07 B9 E7"), "01 06 00 9B 00 07 B9 E7");
    // The frame is valid but still names address 1, which the module has left.
    EXPECT_EQ(Ask(m, "01 03 1F 00 00 01 83 DE"), "");
    EXPECT_EQ(Ask(m, "07 03 00 00 00 01 84 6C"), "07 03 02 00 FA B0 07");
    EXPECT_EQ(m.address(), 7);

    Module n(Quiet());
    // Code 5 = 19200 N81. The echo is timed at 9600 bit/s: 8 chars of 10 bits.
    const std::vector<Chunk> echo = n.receive(Hex("01 06 00 9A 00 05 69 E6"), kN81, 1.0);
    ASSERT_EQ(echo.size(), 1u);
    // The time is that of the echo's end: a 2 ms wait, then 80 / 9600 = 8.33 ms. At the new 19200
    // bit/s it would take half as long, so the tight tolerance shows which rate was used.
    EXPECT_NEAR(echo[0].at, 1.0 + 0.002 + 80.0 / 9600, 1e-9);
    EXPECT_EQ(Ask(n, "01 03 1F 00 00 01 83 DE", kN81), "");
    // The two words read are the line code, now 5, and the address, still 1.
    EXPECT_EQ(Ask(n, "01 03 00 9A 00 02 E4 24", Line(19200)), "01 03 04 00 05 00 01 2B F2");
    // Codes and addresses the module cannot take are refused and change nothing.
    EXPECT_EQ(Ask(n, "01 06 00 9A 00 10 A8 29", Line(19200)), "01 86 03 02 61");
    EXPECT_EQ(Ask(n, "01 06 00 9B 00 00 F8 25", Line(19200)), "01 86 03 02 61");
    EXPECT_EQ(n.lineCode(), 5);
    EXPECT_EQ(n.address(), 1);
}

TEST(SimModule, InitialiseRestoresParametersOnly) {
    Module m(Quiet());
    m.setReg(32, 1234);  // SV of channel 2
    m.setReg(208, 77);   // first value of alarm 1
    m.setReg(128, 999);  // range register: calibration data, kept
    // Address and line code change at once here, with no request, so the frame below starts with
    // 09.
    m.setConfigLine(9, 13);
    // Taken after the change, so it is the line of code 13. Taken earlier, it would no longer
    // match and the request would meet silence.
    const LineSettings line = m.line();
    EXPECT_EQ(Ask(m, "09 06 20 00 00 00 83 42", line), "09 06 20 00 00 00 83 42");
    EXPECT_EQ(m.reg(32), 500);
    EXPECT_EQ(m.reg(208), 1000);
    EXPECT_EQ(m.reg(128), 999);
    // Address and line code outlive the reset, so the master can go on talking to the module
    // without new settings.
    EXPECT_EQ(m.address(), 9);
    EXPECT_EQ(m.lineCode(), 13);
}

TEST(SimModule, SerialNumberWordsShowInGroupOne) {
    Module m(Quiet());
    EXPECT_EQ(m.reg(198), 0xA07B);
    // 0x2001 is the low word and shows in 198, 0x2002 the high word and shows in 199. Both are
    // checked in the map and then in one read over the wire.
    Ask(m, "01 06 20 01 12 34 DE BD");
    Ask(m, "01 06 20 02 56 78 1C 48");
    EXPECT_EQ(m.reg(198), 0x1234);
    EXPECT_EQ(m.reg(199), 0x5678);
    EXPECT_EQ(Ask(m, "01 03 00 C6 00 02 24 36"), "01 03 04 12 34 56 78 81 07");
}

TEST(SimModule, HoldsTheMapTheToolUses) {
    Module m(Quiet());
    // Mostly the ends of the held ranges, paired with their neighbours in the list below: 157 is
    // held and 158 is not, 0x200A is held and 0x200B is not.
    const int held[] = {0,      127,    128,    151,    152,    153,    154,    155,    156,
                        157,    164,    186,    187,    194,    196,    198,    205,    206,
                        207,    234,    235,    0x1F00, 0x2000, 0x2001, 0x2002, 0x2003, 0x200A,
                        0x2013, 0x201A, 0x2033, 0x203A, 0x2043, 0x204A};
    // The last two lie outside 16 bits. No frame can carry them, but a direct call can, and it
    // must get a plain false.
    const int unheld[] = {158,    163,    165,    195,    197,    236,    0x1EFF, 0x1F01,
                          0x200B, 0x2012, 0x2023, 0x202A, 0x204B, 0xFFFF, -1,     0x10000};
    for (int a : held) EXPECT_TRUE(m.holds(a)) << a;
    for (int a : unheld) EXPECT_FALSE(m.holds(a)) << a;
    // Values a new module starts with, before any write.
    EXPECT_EQ(m.reg(235), 0x4001);
    EXPECT_EQ(m.reg(18), 1);
    EXPECT_EQ(m.reg(131), 5000);
}

}  // namespace
