// CRC-16/MODBUS vectors, the byte exchange and the check of a received frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modbus/Modbus.h"

namespace {

// Pins the CRC routines to known values, from the single-byte step up to the longest frame,
// without any port. Cal_CRC_8 folds one byte into a running value, and chained from 0xFFFF it
// gives what Cal_CRC_16 returns for the same bytes. Verify_CRC_16 expects the last two bytes of a
// frame to be the CRC of those before them, low byte first.
std::vector<unsigned char> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

struct CrcVector {
    const char* name;
    std::vector<unsigned char> data;
    // Held as a number with the high byte first: 0x0A84 travels as 84 0A.
    int crc;
};

TEST(Crc16, Vectors) {
    const CrcVector table[] = {
        {"catalogue check", Bytes("123456789"), 0x4B37},
        {"abc", Bytes("abc"), 0x5749},
        {"read reg 0", {0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 0x0A84},
        {"read 0x1F00", {0x01, 0x03, 0x1F, 0x00, 0x00, 0x01}, 0xDE83},
        {"answer 0x0064", {0x01, 0x03, 0x02, 0x00, 0x64}, 0xAFB9},
        {"write -1", {0x01, 0x06, 0x00, 0x00, 0xFF, 0xFF}, 0x7A88},
        {"one byte", {0x01}, 0x807E},
        {"no bytes", {}, 0xFFFF},
    };
    for (const auto& v : table) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(Cal_CRC_16(v.data.data(), static_cast<int>(v.data.size())), v.crc);
    }
}

TEST(Crc16, LengthLimitsTheCoveredBytes) {
    const std::vector<unsigned char> frame = {0x01, 0x03, 0x1F, 0x00, 0x00, 0x01, 0x83, 0xDE};
    // The length 6 leaves out the last two bytes, 83 DE, which are the CRC 0xDE83 of the six
    // before them.
    EXPECT_EQ(Cal_CRC_16(frame.data(), 6), 0xDE83);
}

TEST(Crc16, OneByteStep) {
    // The step from the initial value, and from a value with bits above the low byte set.
    EXPECT_EQ(Cal_CRC_8(0xFFFF, 0x01), 0x807E);
    EXPECT_EQ(Cal_CRC_8(0x0000, 0x00), 0x0000);
    // Each result is the start of the next step, which gives the value listed for "abc" above.
    EXPECT_EQ(Cal_CRC_8(Cal_CRC_8(Cal_CRC_8(0xFFFF, 'a'), 'b'), 'c'), 0x5749);
}

TEST(Crc16, ByteExchangePutsLowByteFirst) {
    EXPECT_EQ(change_to_TX_ver(0x5749), 0x4957);
    EXPECT_EQ(change_to_TX_ver(0x00FF), 0xFF00);
    EXPECT_EQ(change_to_TX_ver(0xFF00), 0x00FF);
    for (int v : {0x0000, 0x0001, 0x5749, 0xABCD, 0xFFFF})
        EXPECT_EQ(change_to_TX_ver(change_to_TX_ver(v)), v) << std::hex << v;
}

struct VerifyCase {
    const char* name;
    std::vector<unsigned char> frame;
    int expected;
};

// The low byte is judged first: -1 when it differs, whatever the high byte holds, and -2 when only
// the high byte does. A two-byte frame covers no data, so its CRC must be the start value FF FF.
TEST(Crc16, VerifyFrame) {
    const VerifyCase table[] = {
        {"good answer", {0x01, 0x03, 0x02, 0x00, 0x64, 0xB9, 0xAF}, 1},
        {"low byte wrong", {0x01, 0x03, 0x02, 0x00, 0x64, 0xB8, 0xAF}, -1},
        {"high byte wrong", {0x01, 0x03, 0x02, 0x00, 0x64, 0xB9, 0xAE}, -2},
        {"both wrong", {0x01, 0x03, 0x02, 0x00, 0x64, 0x00, 0x00}, -1},
        {"bytes swapped", {0x01, 0x03, 0x02, 0x00, 0x64, 0xAF, 0xB9}, -1},
        {"data byte changed", {0x01, 0x03, 0x02, 0x00, 0x65, 0xB9, 0xAF}, -1},
        {"good request", {0x01, 0x03, 0x1F, 0x00, 0x00, 0x01, 0x83, 0xDE}, 1},
        {"empty frame FF FF", {0xFF, 0xFF}, 1},
        {"empty frame FF FE", {0xFF, 0xFE}, -2},
        {"empty frame FE FF", {0xFE, 0xFF}, -1},
        {"empty frame 00 00", {0x00, 0x00}, -1},
    };
    for (const auto& v : table) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(Verify_CRC_16(v.frame.data(), static_cast<int>(v.frame.size())), v.expected);
    }
}

TEST(Crc16, VerifyLongestFrame) {
    // 255 bytes: the longest frame; the CRC over 253 bytes appended low byte first.
    std::vector<unsigned char> frame(255);
    for (int i = 0; i < 253; i++) frame[i] = static_cast<unsigned char>(i * 7 + 3);
    const int crc = Cal_CRC_16(frame.data(), 253);
    frame[253] = crc & 0xFF;
    frame[254] = (crc >> 8) & 0xFF;
    EXPECT_EQ(Verify_CRC_16(frame.data(), 255), 1);
    // One flipped bit always changes a CRC-16, but either byte may differ first, so only the sign
    // is checked.
    frame[100] ^= 0x10;
    EXPECT_LT(Verify_CRC_16(frame.data(), 255), 0);
}

}  // namespace
