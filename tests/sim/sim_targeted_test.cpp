// Faults aimed at one register, a range or a channel's block: which requests they strike, what
// each kind answers, and whether the module carried the request out.
#include <gtest/gtest.h>

#include "sim/sim_registers.h"
#include "tests/sim/sim_exchange.h"

using zklsim::FailChannelBlock;
using zklsim::FailRead;
using zklsim::FailWrite;
using zklsim::Faults;
using zklsim::Module;
using zklsim::Outcome;
using zklsim::TargetedFault;

namespace {

TEST(SimTargeted, EachKindFailsTheWriteWhileReadsSucceed) {
    const std::string write = WriteRequest(153, 15);
    std::string badCrc = write;  // the echo with its CRC low byte inverted
    {
        std::vector<uint8_t> b = Hex(write);
        b[6] ^= 0xFF;
        badCrc = ToHex(b);
    }
    const struct {
        const char* what;
        TargetedFault fault;
        std::string answer;
        int after;  // register 153 once the write has been tried
        Outcome outcome;
        const char* name;
    } table[] = {
        {"no answer", FailWrite(153), "", 0, Outcome::kDropped, "fail:none"},
        {"lost answer", FailWrite(153).withLostAnswer(), "", 15, Outcome::kDropped, "fail:lost"},
        {"exception 4", FailWrite(153).withException(4), ExceptionAnswer(6, 4), 0, Outcome::kFault,
         "fail:exc"},
        {"exception 2", FailWrite(153).withException(2), ExceptionAnswer(6, 2), 0, Outcome::kFault,
         "fail:exc"},
        {"bad CRC", FailWrite(153).withBadCrc(), badCrc, 15, Outcome::kFault, "fail:crc"},
    };
    for (const auto& e : table) {
        Module m(QuietConfig());
        m.addFault(e.fault);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Ask(m, write), e.answer) << e.what;
            EXPECT_EQ(ReadRegs(m, 153, 1), std::vector<int>{e.after}) << e.what;
        }
        EXPECT_EQ(ReadRegs(m, 152, 2), (std::vector<int>{0, e.after})) << e.what;
        EXPECT_TRUE(WriteReg(m, 152, 3)) << e.what;  // the neighbour is left alone
        const std::vector<zklsim::Request> log = m.requests();
        ASSERT_EQ(log.size(), 6u);
        EXPECT_EQ(log[0].outcome, e.outcome) << e.what;
        EXPECT_EQ(log[0].fault, e.name) << e.what;
        EXPECT_EQ(log[1].outcome, Outcome::kAnswered) << e.what;
        EXPECT_EQ(m.faults().targeted[0].matched, 2) << e.what;
        EXPECT_EQ(m.faults().targeted[0].struck, 2) << e.what;
    }
}

TEST(SimTargeted, OnlyTheKthMatchingRequestFails) {
    // Any range register: the third write to one of 128..151 fails, the others go through.
    Module m(QuietConfig());
    m.addFault(FailWrite(128, 151).withException(4).onlyNth(3));
    std::vector<bool> echoed;
    for (int k = 0; k < 6; ++k) echoed.push_back(WriteReg(m, zklsim::RangeReg(2, k), 100 + k));
    EXPECT_EQ(echoed, (std::vector<bool>{true, true, false, true, true, true}));
    EXPECT_EQ(ReadRegs(m, 134, 6), (std::vector<int>{100, 101, 0, 103, 104, 105}));
    EXPECT_EQ(m.faults().targeted[0].matched, 6);
    EXPECT_EQ(m.faults().targeted[0].struck, 1);
}

TEST(SimTargeted, ReadsAndBlocksMatchByTheirSpan) {
    const struct {
        const char* what;
        TargetedFault fault;
        std::string request;
        bool fails;
    } table[] = {
        {"read of 153 alone", FailRead(153), ReadRequest(153), true},
        {"read overlapping 153", FailRead(153), ReadRequest(150, 4), true},
        {"read ending before 153", FailRead(153), ReadRequest(150, 3), false},
        {"write to a read-failed register", FailRead(153), WriteRequest(153, 1), false},
        {"channel 2 block, RUN", FailChannelBlock(2), WriteRequest(38, 4), true},
        {"channel 2 block, TYPE", FailChannelBlock(2), WriteRequest(45, 3), true},
        {"channel 2 block, its last", FailChannelBlock(2), WriteRequest(63, 0), true},
        {"channel 2 block, channel 1", FailChannelBlock(2), WriteRequest(31, 0), false},
        {"channel 2 block, channel 3", FailChannelBlock(2), WriteRequest(64, 0), false},
        {"channel 2 block, read of it", FailChannelBlock(2), ReadRequest(32, 32), false},
        {"channel 2 block, both functions", FailChannelBlock(2, 0), ReadRequest(0, 33), true},
    };
    for (const auto& e : table) {
        Module m(QuietConfig());
        m.addFault(e.fault);
        EXPECT_EQ(Ask(m, e.request).empty(), e.fails) << e.what;
    }
}

// The output test runs channels 1..4 in turn; only channel 2's RUN write fails.
TEST(SimTargeted, OneChannelFailsInAMultiChannelWrite) {
    Module m(QuietConfig());
    m.addFault(FailWrite(zklsim::ParamReg(2, zklsim::kRUN)).withException(4));
    std::vector<bool> echoed;
    for (int ch = 1; ch <= 4; ++ch) {
        echoed.push_back(WriteReg(m, zklsim::ParamReg(ch, zklsim::kRUN), 4));
        echoed.push_back(WriteReg(m, zklsim::ParamReg(ch, zklsim::kHOP), 1000));
    }
    EXPECT_EQ(echoed, (std::vector<bool>{true, true, false, true, true, true, true, true}));
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(m.reg(zklsim::ParamReg(ch, zklsim::kRUN)), ch == 2 ? 0 : 4) << ch;
        EXPECT_EQ(m.reg(zklsim::ParamReg(ch, zklsim::kHOP)), 1000) << ch;
    }
}

// The ten writes of an alarm: a failure at the fifth leaves the four before it in the module.
TEST(SimTargeted, FailureInTheMiddleOfTheAlarmWrites) {
    Module m(QuietConfig());
    m.addFault(FailWrite(207, 234).onlyNth(5));
    const int order[] = {207, 208, 210, 209, 211, 212, 231, 232, 233, 234};
    int written = 0;
    for (int reg : order) {
        if (!WriteReg(m, reg, 7)) break;
        ++written;
    }
    EXPECT_EQ(written, 4);
    std::vector<int> regs;
    for (const zklsim::Write& w : m.writes()) regs.push_back(w.address);
    EXPECT_EQ(regs, (std::vector<int>{207, 208, 210, 209}));
    EXPECT_EQ(m.reg(211), 0);
    // The sequence run again gets through: the fifth match has passed.
    for (int reg : order) EXPECT_TRUE(WriteReg(m, reg, 7)) << reg;
}

TEST(SimTargeted, CountedFaultsWaitWhileATargetedOneStrikes) {
    Module m(QuietConfig());
    Faults f;
    f.drop = 1;
    f.targeted.push_back(FailWrite(153).withException(3));
    m.setFaults(f);
    EXPECT_EQ(Ask(m, WriteRequest(153, 1)), ExceptionAnswer(6, 3));
    EXPECT_EQ(m.faults().drop, 1);
    EXPECT_EQ(Ask(m, ReadRequest(153)), "");  // the drop, still pending, takes this one
    EXPECT_EQ(ReadRegs(m, 153, 1), std::vector<int>{0});
    m.setFaults(Faults());  // clears the targeted ones too
    EXPECT_TRUE(WriteReg(m, 153, 1));
}

}  // namespace
