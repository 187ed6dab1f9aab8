// zkl-sim's command line: values reach the module's configuration and faults, and every bad
// value is refused with a message naming the option.
#include "sim/sim_options.h"

#include <gtest/gtest.h>

namespace {

int Parse(std::vector<const char*> args, zklsim::SimOptions* o, std::string* error) {
    args.insert(args.begin(), "zkl-sim");
    return zklsim::ParseSimOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(SimOptions, ValuesReachConfigAndFaults) {
    zklsim::SimOptions o;
    std::string error;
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
    EXPECT_EQ(o.config.hardware, 0x14);
    EXPECT_EQ(o.config.firmware, 0x0B);
    EXPECT_DOUBLE_EQ(o.config.turnaround, 0.005);
    EXPECT_FALSE(o.config.thermal);
    EXPECT_EQ(o.faults.exception, 2);
    EXPECT_EQ(o.faults.exceptionCode, 3);
    EXPECT_EQ(o.faults.delay, -1);
    EXPECT_DOUBLE_EQ(o.faults.delaySeconds, 0.25);
    EXPECT_EQ(o.faults.split, 1);
    EXPECT_DOUBLE_EQ(o.faults.splitGapSeconds, 0.15);
    EXPECT_EQ(o.faults.drop, 3);
    EXPECT_EQ(o.openInputs, (std::vector<int>{2, 4}));
    EXPECT_EQ(o.logPath, "r.txt");
}

TEST(SimOptions, BadValuesAreRefusedByName) {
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
        {"--link"},
    };
    for (const auto& args : table) {
        zklsim::SimOptions o;
        std::string error;
        EXPECT_LT(Parse(args, &o, &error), 0) << args.back();
        EXPECT_FALSE(error.empty());
        if (args.size() > 2) {
            EXPECT_NE(error.find(args[2]), std::string::npos) << error;
        }
    }
}

}  // namespace
