// zkl-sim's command line: values reach the module's configuration and faults, and every bad
// value is refused with a message naming the option.
#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include "tests/support/sim_process.h"

namespace {

// The arguments come by value, so putting the program name in front as argv[0] leaves the caller's
// list alone. Only pointers are held, so the strings behind them must outlive the call. The tests
// below take 0 as accepted and a negative result as refused.
int Parse(std::vector<const char*> args, zklsim::SimOptions* o, std::string* error) {
    args.insert(args.begin(), "zkl-sim");
    return zklsim::ParseSimOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(SimOptions, ValuesReachConfigAndFaults) {
    zklsim::SimOptions o;
    std::string error;
    // Both spellings of an option are mixed on purpose: the value as the next argument and, for
    // --line, after an equals sign. The checks that follow mean nothing unless the parse succeeds,
    // hence the ASSERT.
    ASSERT_EQ(Parse({"--link", "/tmp/z",       "--addr", "17",           "--line=13", "--hw",
                     "0x140B", "--turnaround", "5",      "--exception",  "2:3",       "--delay",
                     "-1:250", "--split",      "1",      "--drop",       "3",         "--open",
                     "2",      "--open",       "4",      "--no-thermal", "--log",     "r.txt"},
                    &o, &error),
              0)
        << error;
    EXPECT_EQ(o.link, "/tmp/z");
    EXPECT_EQ(o.config.address, 17);
    EXPECT_EQ(o.config.lineCode, 13);
    // One 16-bit value fills two fields: 0x140B gives the high byte 0x14 as hardware and the low
    // byte 0x0B as firmware.
    EXPECT_EQ(o.config.hardware, 0x14);
    EXPECT_EQ(o.config.firmware, 0x0B);
    // Times are given in milliseconds and kept in seconds, so 5 becomes 0.005 here and the 250 of
    // --delay becomes 0.25.
    EXPECT_DOUBLE_EQ(o.config.turnaround, 0.005);
    EXPECT_FALSE(o.config.thermal);
    EXPECT_EQ(o.faults.exception, 2);
    EXPECT_EQ(o.faults.exceptionCode, 3);
    // The number before the colon may be negative and is kept as it stands.
    EXPECT_EQ(o.faults.delay, -1);
    EXPECT_DOUBLE_EQ(o.faults.delaySeconds, 0.25);
    EXPECT_EQ(o.faults.split, 1);
    // --split was given a count without a gap, so 0.15 s is what the parser supplies by itself.
    EXPECT_DOUBLE_EQ(o.faults.splitGapSeconds, 0.15);
    EXPECT_EQ(o.faults.drop, 3);
    // A repeated --open adds to the list, in command-line order, instead of replacing the earlier
    // channel.
    EXPECT_EQ(o.openInputs, (std::vector<int>{2, 4}));
    EXPECT_EQ(o.logPath, "r.txt");
}

TEST(SimOptions, InputsQuietAndTheLogBound) {
    zklsim::SimOptions o;
    std::string error;
    ASSERT_EQ(Parse({"--link", "z", "--quiet", "--log-keep", "500", "--pv", "1:-200", "--pv",
                     "2:0x7FFF", "--input", "3:12.5", "--tr", "231", "--status", "0x000A",
                     "--versions", "0x0007:195"},
                    &o, &error),
              0)
        << error;
    EXPECT_TRUE(o.config.quiet);
    EXPECT_TRUE(o.config.thermal);
    EXPECT_EQ(o.config.logCapacity, 500u);
    // PVs are kept as raw register words: -200 is stored in two's complement as 65536 - 200 =
    // 65336 = 0xFF38. Decimal and hex are both accepted.
    const std::vector<std::pair<int, uint16_t>> pvs = {{1, 0xFF38}, {2, 0x7FFF}};
    EXPECT_EQ(o.pvs, pvs);
    EXPECT_EQ(o.inputs, (std::vector<std::pair<int, double>>{{3, 12.5}}));
    EXPECT_EQ(o.rawTr, 231);
    EXPECT_EQ(o.status, 0x000A);
    // The pair is absent unless the option was given, so it must be tested before it is
    // dereferenced.
    ASSERT_TRUE(o.versions);
    EXPECT_EQ(o.versions->first, 7);
    EXPECT_EQ(o.versions->second, 195);
    // Without them: the live, noisy module.
    ASSERT_EQ(Parse({"--link", "z"}, &o, &error), 0);
    // The same object was filled by the parse above, so these checks also prove that each parse
    // starts from the defaults: quiet, the bound of 500 and the PVs must not linger.
    EXPECT_FALSE(o.config.quiet);
    EXPECT_TRUE(o.config.thermal);
    EXPECT_EQ(o.config.logCapacity, 4096u);
    EXPECT_TRUE(o.pvs.empty());
    EXPECT_FALSE(o.rawTr);
}

TEST(SimOptions, FailSpecsAimTheirFaults) {
    using zklsim::FaultKind;
    const struct {
        const char* spec;
        int function, first, last;
        FaultKind kind;
        // A spec that names no exception code still carries 4, whatever its kind, and nth is 0
        // when the spec has no @ part.
        int code, nth;
        // The text FaultSpec gives back: hex turns decimal (0x2033 is 8243), a channel becomes its
        // 32 registers (ch2 is 32 to 63), and a kind, code or delay left out is spelled out.
        const char* canonical;
    } table[] = {
        {"6:153", 6, 153, 153, FaultKind::kNoAnswer, 4, 0, "6:153:none"},
        {"6:38:exc4", 6, 38, 38, FaultKind::kException, 4, 0, "6:38:exc4"},
        {"6:0x2033:exc", 6, 0x2033, 0x2033, FaultKind::kException, 4, 0, "6:8243:exc4"},
        {"6:128-151:crc@1", 6, 128, 151, FaultKind::kBadCrc, 4, 1, "6:128-151:crc@1"},
        {"3:206:exc2@3", 3, 206, 206, FaultKind::kException, 2, 3, "3:206:exc2@3"},
        {"any:ch2:lost", 0, 32, 63, FaultKind::kLostAnswer, 4, 0, "any:32-63:lost"},
        {"6:207-234@5", 6, 207, 234, FaultKind::kNoAnswer, 4, 5, "6:207-234:none@5"},
        {"3:0x1F00:late1200@1", 3, 0x1F00, 0x1F00, FaultKind::kLate, 4, 1, "3:7936:late1200@1"},
        {"3:207:late", 3, 207, 207, FaultKind::kLate, 4, 0, "3:207:late1500"},
    };
    for (const auto& e : table) {
        zklsim::SimOptions o;
        std::string error;
        // The second --fail shows that specs accumulate in order, so the one under test must stay
        // at index 0.
        ASSERT_EQ(Parse({"--link", "z", "--fail", e.spec, "--fail", "6:1"}, &o, &error), 0)
            << e.spec << ": " << error;
        ASSERT_EQ(o.faults.targeted.size(), 2u);
        const zklsim::TargetedFault& t = o.faults.targeted[0];
        EXPECT_EQ(t.function, e.function) << e.spec;
        EXPECT_EQ(t.first, e.first) << e.spec;
        EXPECT_EQ(t.last, e.last) << e.spec;
        EXPECT_EQ(t.kind, e.kind) << e.spec;
        EXPECT_EQ(t.exceptionCode, e.code) << e.spec;
        EXPECT_EQ(t.nth, e.nth) << e.spec;
        EXPECT_EQ(zklsim::FaultSpec(t), e.canonical);
        zklsim::TargetedFault back;
        // The canonical text must itself parse and give the same text again, so a fault can be
        // handed on as a spec without changing.
        ASSERT_TRUE(zklsim::ParseFaultSpec(zklsim::FaultSpec(t), &back)) << e.spec;
        EXPECT_EQ(zklsim::FaultSpec(back), e.canonical);
    }
}

// What the in-process tests set reaches a zkl-sim started for the same module.
TEST(SimOptions, SimArgsCarryQuietTheBoundAndTargetedFaults) {
    zklsim::Config config;
    config.quiet = true;
    config.logCapacity = 77;
    zklsim::Faults faults;
    faults.drop = 2;
    faults.targeted = {zklsim::FailWrite(128, 151).withBadCrc().onlyNth(2),
                       zklsim::FailChannelBlock(3, 0).withException(2)};
    const std::vector<std::string> args = SimArgs("/tmp/z", config, faults);
    // These pointers lead into the strings of args, which must stay alive and unchanged until
    // Parse returns.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    zklsim::SimOptions o;
    std::string error;
    ASSERT_EQ(Parse(argv, &o, &error), 0) << error;
    EXPECT_TRUE(o.config.quiet);
    EXPECT_EQ(o.config.logCapacity, 77u);
    EXPECT_EQ(o.faults.drop, 2);
    ASSERT_EQ(o.faults.targeted.size(), 2u);
    EXPECT_EQ(zklsim::FaultSpec(o.faults.targeted[0]), "6:128-151:crc@2");
    // Function 0 is written as "any", and channel 3's block starts at (3 - 1) * 32 = 64 and ends
    // at 95.
    EXPECT_EQ(zklsim::FaultSpec(o.faults.targeted[1]), "any:64-95:exc2");
}

TEST(SimOptions, TcpServesInsteadOfAPty) {
    zklsim::SimOptions o;
    std::string error;
    ASSERT_EQ(Parse({"--tcp", "0"}, &o, &error), 0) << error;
    // Port 0 is a valid choice, so the absence of --tcp needs a value of its own: -1, checked at
    // the end after a --link parse into the same object.
    EXPECT_EQ(o.tcpPort, 0);
    EXPECT_TRUE(o.link.empty());
    ASSERT_EQ(Parse({"--tcp=4001", "--addr", "3"}, &o, &error), 0) << error;
    EXPECT_EQ(o.tcpPort, 4001);
    EXPECT_EQ(o.config.address, 3);
    EXPECT_FALSE(o.rfc2217);
    ASSERT_EQ(Parse({"--tcp", "0", "--rfc2217"}, &o, &error), 0) << error;
    EXPECT_TRUE(o.rfc2217);
    ASSERT_EQ(Parse({"--link", "z"}, &o, &error), 0) << error;
    EXPECT_EQ(o.tcpPort, -1);
}

TEST(SimOptions, BadValuesAreRefusedByName) {
    // The order within a row matters: in rows longer than two entries, the third must be the
    // option the message is expected to name. Numeric rows often sit just past a limit, such as
    // 0x10000 for 16 bits, 65536 for a port and channel 5 of 4.
    const std::vector<std::vector<const char*>> table = {
        {"--addr", "3"},  // no link
        {"--link", "z", "--addr", "255"},
        {"--link", "z", "--addr", "08x"},
        {"--link", "z", "--line", "-1"},
        {"--link", "z", "--hw", "0x10000"},
        {"--link", "z", "--turnaround", "-2"},
        {"--link", "z", "--open", "5"},
        {"--link", "z", "--drop", "0"},
        {"--link", "z", "--bad-crc", "1:2"},
        {"--link", "z", "--exception", "1:x"},
        {"--link", "z", "--delay", "1:"},
        {"--link", "z", "--frobnicate"},
        {"--link", "z", "--fail", "5:153"},
        {"--link", "z", "--fail", "6:153:boom"},
        {"--link", "z", "--fail", "6:151-128"},
        {"--link", "z", "--fail", "6:ch5"},
        {"--link", "z", "--fail", "6:153@0"},
        {"--link", "z", "--fail", "6"},
        {"--link", "z", "--fail", "6:153:exc256"},
        {"--link", "z", "--pv", "5:100"},
        {"--link", "z", "--pv", "1:0x10000"},
        {"--link", "z", "--input", "1:warm"},
        {"--link", "z", "--tr", "x"},
        {"--link", "z", "--status", "70000"},
        {"--link", "z", "--versions", "7"},
        {"--link", "z", "--log-keep", "0"},
        {"--link"},
        {"--tcp", "65536"},
        {"--tcp", "-1"},
        {"--tcp", "4001", "--link", "z"},  // one front end at a time
        {"--link", "z", "--rfc2217"},      // only over TCP
    };
    for (const auto& args : table) {
        zklsim::SimOptions o;
        std::string error;
        EXPECT_LT(Parse(args, &o, &error), 0) << args.back();
        EXPECT_FALSE(error.empty());
        // Shorter rows have no third entry to look up, so for them a non-empty message is enough.
        if (args.size() > 2) {
            EXPECT_NE(error.find(args[2]), std::string::npos) << error;
        }
    }
}

}  // namespace
