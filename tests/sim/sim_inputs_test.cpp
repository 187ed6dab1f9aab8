// What the measured registers give: Tr and its offset, AD counts following TYPE and the input,
// PVs and status bits set by a test, the quiet switch; and calibration writes with what the
// channel measured when they came.
#include <gtest/gtest.h>

#include "sim/sim_registers.h"
#include "tests/sim/sim_exchange.h"

using zklsim::Config;
using zklsim::Module;

namespace {

Config LiveQuiet() {
    Config config;  // ovens simulated
    config.quiet = true;
    return config;
}

TEST(SimTr, RawTrPlusTheOffsetAtEachRequest) {
    for (bool thermal : {false, true}) {
        Config config = LiveQuiet();
        config.thermal = thermal;
        Module m(config);
        m.setRawTr(231);
        EXPECT_EQ(ReadRegs(m, 206, 1, 1.0), std::vector<int>{231}) << thermal;
        const int offsets[] = {15, -5, 0x7FFF, 0};
        const int expected[] = {246, 226, 231 + 32767, 231};
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(WriteReg(m, 153, offsets[i], 2.0 + i)) << thermal;
            EXPECT_EQ(ReadRegs(m, 206, 1, 2.5 + i), std::vector<int>{expected[i]}) << thermal;
        }
        // Below zero the unsigned register stops at 0.
        ASSERT_TRUE(WriteReg(m, 153, -300, 7.0));
        EXPECT_EQ(ReadRegs(m, 206, 1, 7.5), std::vector<int>{0}) << thermal;
        std::vector<std::pair<int, double>> writes;
        for (const zklsim::Write& w : m.writesTo(153)) writes.emplace_back(w.value, w.at);
        const std::vector<std::pair<int, double>> inOrder = {
            {15, 2.0}, {0xFFFB, 3.0}, {0x7FFF, 4.0}, {0, 5.0}, {0xFED4, 7.0}};
        EXPECT_EQ(writes, inOrder) << thermal;
    }
    // Without a raw Tr the ovens' room gives it; quiet, exactly 25.0 plus the offset.
    Module live(LiveQuiet());
    ASSERT_TRUE(WriteReg(live, 153, -12, 0.0));
    EXPECT_EQ(ReadRegs(live, 206, 1, 30.0), std::vector<int>{238});
}

TEST(SimAd, CountFollowsTypeAndInput) {
    const struct {
        int type;
        double signal;
        int count;
    } table[] =
        {
            {2, 12.0, 12000}, {2, 4.0, 4000},  {3, 12.0, 6000},  {3, 50.0, 25000},
            {4, 10.0, 25000}, {5, 12.0, 1240}, {5, -55.0, -100}, {0, 100.0, 3000},
            {4, 20.0, 32766},  // saturated below the open-input value
        };
    for (bool thermal : {false, true}) {
        Config config = LiveQuiet();
        config.thermal = thermal;
        Module m(config);
        m.setReg(zklsim::ParamReg(3, zklsim::kRUN), 1);  // stopped: the oven stays at 25 deg C
        m.setInput(3, 12.0);
        for (const auto& e : table) {
            ASSERT_TRUE(WriteReg(m, zklsim::ParamReg(3, zklsim::kTYPE), e.type));
            m.setInput(3, e.signal);
            EXPECT_EQ(ReadSigned(m, 184, 1.0), e.count) << e.type << " " << e.signal;
            EXPECT_EQ(zklsim::AdCountFor(e.type, e.signal), e.count);
        }
        // The TYPE write itself moves the count before the next reading.
        m.setInput(3, 12.0);
        ASSERT_TRUE(WriteReg(m, 77, 2));
        EXPECT_EQ(ReadSigned(m, 184), 12000);
        ASSERT_TRUE(WriteReg(m, 77, 3));
        EXPECT_EQ(static_cast<int16_t>(m.reg(184)), 6000);
        EXPECT_EQ(ReadSigned(m, 184), 6000);
        // An open input wins; clearing the input hands the count back to the ovens (or to the
        // register as set).
        m.setOpenInput(3, true);
        EXPECT_EQ(ReadSigned(m, 184), 32767);
        m.setOpenInput(3, false);
        m.clearInput(3);
        const int after = ReadSigned(m, 184, 2.0);
        if (thermal) {
            EXPECT_EQ(after, 625);  // 25 deg C through a 0..50 mV transmitter
        } else {
            EXPECT_EQ(after, 6000);
        }
    }
}

// The ovens' own signal follows the TYPE too: room temperature seen through each input.
TEST(SimAd, OvenSignalFollowsTheType) {
    Module m(LiveQuiet());
    const int counts[][2] = {{2, 4400}, {3, 625}, {4, 625}, {5, 1500}};
    for (const auto& c : counts) {
        ASSERT_TRUE(WriteReg(m, zklsim::ParamReg(4, zklsim::kTYPE), c[0]));
        EXPECT_EQ(ReadSigned(m, 194, 0.0), c[1]) << c[0];  // 25.0 deg C, channel 4
    }
}

TEST(SimPins, PvStatusAndHardwareAsATestSetsThem) {
    Module m(LiveQuiet());
    m.setPv(1, 0xFF38);  // -20.0 at DP 1
    m.setPv(2, 0x7FFF);  // open
    m.setStatusBits(0x000A);
    m.setHardware(0x14);
    for (double t : {0.0, 100.0, 400.0}) {
        EXPECT_EQ(ReadRegs(m, 156, 1, t), std::vector<int>{0xFF38}) << t;
        EXPECT_EQ(ReadRegs(m, 166, 1, t), std::vector<int>{0x7FFF}) << t;
        EXPECT_EQ(ReadRegs(m, 196, 1, t), std::vector<int>{0x000A}) << t;
    }
    EXPECT_EQ(ReadRegs(m, 0x1F00, 1), std::vector<int>{0x140A});
    m.setReg(200, 0x0007);  // version bytes stay as set
    m.setReg(203, 0x00C3);
    EXPECT_EQ(ReadRegs(m, 200, 4), (std::vector<int>{0x0007, 0xB07C, 0x1310, 0x00C3}));
    // Cleared, the ovens take over again: channel 1 heads for its SV of 25.0.
    m.clearPv(1);
    m.clearStatusBits();
    EXPECT_EQ(ReadSigned(m, 156, 500.0), 250);
    EXPECT_NE(ReadRegs(m, 196, 1, 500.5), std::vector<int>{0x000A});
}

TEST(SimQuiet, ReadingsRepeatExactlyUnlessTheModuleIsLive) {
    const int watched[] = {156, 157, 164, 196, 206};
    auto readings = [&](Config config) {
        Module m(config);
        m.setRawTr(240);
        m.setInput(1, 8.0);
        std::vector<int> all;
        for (int i = 0; i < 20; ++i) {
            for (int a : watched) all.push_back(ReadSigned(m, a, 10.0 * i));
        }
        return all;
    };
    Config a = LiveQuiet();
    Config b = LiveQuiet();
    b.seed = 99;
    EXPECT_EQ(readings(a), readings(b));
    Config live;  // the default: noisy
    live.seed = 99;
    EXPECT_NE(readings(live), readings(b));
}

TEST(SimCalibration, WritesAtEachChannelsPointsAndRecordsTheMeasurement) {
    const struct {
        int channel;
        int point;
        int address;
    } table[] = {{1, 1, 0x2003}, {1, 8, 0x200A}, {2, 1, 0x2013}, {2, 8, 0x201A},
                 {3, 1, 0x2033}, {3, 8, 0x203A}, {4, 1, 0x2043}, {4, 8, 0x204A}};
    Module m(QuietConfig());
    for (int ch = 1; ch <= 4; ++ch) m.setInput(ch, 4.0 * ch);
    double t = 1.0;
    for (const auto& e : table) {
        EXPECT_EQ(zklsim::CalibrationReg(e.channel, e.point), e.address);
        ASSERT_TRUE(WriteReg(m, zklsim::ParamReg(e.channel, zklsim::kTYPE), 2, t));
        EXPECT_TRUE(WriteReg(m, e.address, 400 + e.point, t + 0.5)) << e.address;
        t += 1.0;
    }
    const std::vector<zklsim::CalibrationWrite> cal = m.calibrationWrites();
    ASSERT_EQ(cal.size(), std::size(table));
    for (size_t i = 0; i < cal.size(); ++i) {
        EXPECT_EQ(cal[i].channel, table[i].channel);
        EXPECT_EQ(cal[i].point, table[i].point);
        EXPECT_EQ(cal[i].address, table[i].address);
        EXPECT_EQ(cal[i].value, 400 + table[i].point);
        EXPECT_EQ(cal[i].type, 2);
        EXPECT_EQ(cal[i].adCount, 4000 * table[i].channel);
        EXPECT_DOUBLE_EQ(cal[i].at, 1.5 + static_cast<double>(i));
    }
    // Between and past the channels' points the area holds nothing; a refused write is no
    // calibration.
    for (int a : {0x200B, 0x2012, 0x201B, 0x2023, 0x202A, 0x2030, 0x204B}) {
        EXPECT_EQ(Ask(m, WriteRequest(a, 400)), ExceptionAnswer(6, 2)) << std::hex << a;
    }
    EXPECT_EQ(m.calibrationWrites().size(), std::size(table));
}

// Channel 3, point 1, the way the calibration page drives it: TYPE 2, AD readings, the store.
TEST(SimCalibration, StoreSeesTheTypeSwitchedBeforeTheReadings) {
    Module m(QuietConfig());
    m.setInput(3, 20.0);
    ASSERT_TRUE(WriteReg(m, 77, 4, 0.0));
    EXPECT_EQ(ReadSigned(m, 184, 0.1), 32766);  // 20 V at a voltage input: full scale
    ASSERT_TRUE(WriteReg(m, 77, 2, 1.0));       // point 1 switched on
    EXPECT_EQ(ReadSigned(m, 184, 1.75), 20000);
    m.setInput(3, 4.0);
    EXPECT_EQ(ReadSigned(m, 184, 2.5), 4000);
    ASSERT_TRUE(WriteReg(m, 0x2033, 400, 3.0));
    const std::vector<zklsim::CalibrationWrite> cal = m.calibrationWrites();
    ASSERT_EQ(cal.size(), 1u);
    EXPECT_EQ(cal[0].type, 2);
    EXPECT_EQ(cal[0].adCount, 4000);
    EXPECT_EQ(cal[0].value, 400);
}

TEST(SimRegisters, WhatThePagesWriteReadsBack) {
    const struct {
        const char* what;
        int address;
        int value;
    } table[] = {
        {"range, channel 1 k 0", 128, 400},
        {"range, negative", 131, -50},
        {"range, channel 4 k 5", 151, -32768},
        {"DO bits", 152, 0x000F},
        {"Tr offset", 153, -5},
        {"alarm 1 channel", 207, 3},
        {"alarm 1 value, negative", 208, -200},
        {"alarm 4 third value", 230, 10},
        {"shared 1", 231, 0xFFFF},
        {"shared 4", 234, 12},
        {"options", 235, 0x4000},
        {"SN low word", 0x2001, 0xFFFF},
        {"SN high word", 0x2002, 0x13C1},
    };
    Module m(QuietConfig());
    for (const auto& e : table) {
        ASSERT_TRUE(WriteReg(m, e.address, e.value)) << e.what;
        EXPECT_EQ(ReadSigned(m, e.address), static_cast<int16_t>(e.value)) << e.what;
    }
    // A channel's six range registers in one read, as the calibration page reads them.
    EXPECT_EQ(ReadRegs(m, 128, 6), (std::vector<int>{400, 2000, 0, 0xFFCE, 0, 1000}));
    // The serial number written shows in group 1: 19-12-31 number 4095.
    EXPECT_EQ(ReadRegs(m, 198, 2), (std::vector<int>{0xFFFF, 0x13C1}));
    // The alarms and the parameters go back to their defaults on 0 into 0x2000, the ranges and
    // the DO bits stay; any other value is refused and changes nothing.
    ASSERT_TRUE(WriteReg(m, zklsim::ParamReg(2, zklsim::kSV), 1234));
    EXPECT_EQ(Ask(m, WriteRequest(0x2000, 1)), ExceptionAnswer(6, 3));
    EXPECT_EQ(ReadSigned(m, 32), 1234);
    ASSERT_TRUE(WriteReg(m, 0x2000, 0));
    EXPECT_EQ(ReadSigned(m, 32), 500);
    EXPECT_EQ(ReadRegs(m, 207, 6), (std::vector<int>{0, 1000, 0, 1, 0, 10}));
    EXPECT_EQ(ReadRegs(m, 231, 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(ReadSigned(m, 131), -50);
    EXPECT_EQ(ReadSigned(m, 152), 15);
}

}  // namespace
