// The link against a real module. ZKL_HIL_PORT names its device (/dev/ttyUSB0); ZKL_HIL_ADDR
// its slave address (default 1) and ZKL_HIL_LINE its line-setting code (default 4: 9600 N81).
// Skipped without ZKL_HIL_PORT. Writes only put back what was just read, and the records are
// checked byte for byte against what the module itself answered.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "platform/rs232.h"
#include "tests/support/test_workdir.h"

namespace {

constexpr const char* kRecord = "Mobus_Error .txt";
constexpr const char* kOk = "No error\xA1\x41Modbus RW OK!\n";
constexpr int kPort = 5;
constexpr float kPause = 0.1f;
constexpr int kRegVersion = 0x1F00;
constexpr int kRegLine = 154;  // line-setting code, then the slave address at 155
constexpr int kHardwareCode = 0x15;

struct HilLine {
    long baud;
    int parity;  // 0 none, 1 odd, 2 even
    int stopBits;
};

// The module's line-setting code: 4 x framing group + baud index; groups N82, N81, O81, E81.
bool LineOfCode(int code, HilLine* line) {
    static const long kBauds[4] = {9600, 19200, 38400, 115200};
    static const int kParity[4] = {0, 0, 1, 2};
    static const int kStop[4] = {2, 1, 1, 1};
    if (code < 0 || code > 15) return false;
    *line = {kBauds[code % 4], kParity[code / 4], kStop[code / 4]};
    return true;
}

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);  // "010" is ten, not eight
    return *end == '\0' ? static_cast<int>(v) : -1;
}

// Request bytes with their CRC, low byte first, as the link must send them.
std::vector<unsigned char> Framed(std::vector<unsigned char> bytes) {
    const int crc = Cal_CRC_16(bytes.data(), static_cast<int>(bytes.size()));
    bytes.push_back(crc & 0xFF);
    bytes.push_back((crc >> 8) & 0xFF);
    return bytes;
}

std::vector<unsigned char> Request(int address, int function, int reg, int countOrValue) {
    return Framed({static_cast<unsigned char>(address), static_cast<unsigned char>(function),
                   static_cast<unsigned char>(reg >> 8), static_cast<unsigned char>(reg),
                   static_cast<unsigned char>(countOrValue >> 8),
                   static_cast<unsigned char>(countOrValue)});
}

// The answer a read must have had to deliver these values.
std::vector<unsigned char> ReadAnswer(int address, const std::vector<int>& values) {
    std::vector<unsigned char> bytes = {static_cast<unsigned char>(address), 0x03,
                                        static_cast<unsigned char>(2 * values.size())};
    for (int v : values) {
        bytes.push_back(static_cast<unsigned char>(v >> 8));
        bytes.push_back(static_cast<unsigned char>(v));
    }
    return Framed(bytes);
}

std::string Dump(const char* title, const std::vector<unsigned char>& bytes, const char* cell) {
    std::string out = title;
    char text[8];
    for (unsigned char b : bytes) {
        std::snprintf(text, sizeof text, cell, b);
        out += text;
    }
    return out + "\n";
}

std::string SuccessRecord(const std::vector<unsigned char>& tx,
                          const std::vector<unsigned char>& rx) {
    return Dump("Modbus Tx: (HEX)\n", tx, "%02X\t") + Dump("Modbus Rx: (HEX)\n", rx, "%02X\t") +
           kOk;
}

class HilLink : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* device = std::getenv("ZKL_HIL_PORT");
        if (!device || !*device) GTEST_SKIP() << "ZKL_HIL_PORT is not set";
        address_ = EnvInt("ZKL_HIL_ADDR", 1);
        code_ = EnvInt("ZKL_HIL_LINE", 4);
        ASSERT_TRUE(address_ >= 1 && address_ <= 254) << "ZKL_HIL_ADDR must be 1..254";
        HilLine line;
        ASSERT_TRUE(LineOfCode(code_, &line)) << "ZKL_HIL_LINE must be 0..15";
        work_.write("COM_Map.txt", "COM5=" + std::string(device) + "\n");
        ASSERT_GE(OpenComConfig(kPort, "COM5", line.baud, line.parity, 8, line.stopBits, 0, 0), 0)
            << ComLastErrorText(kPort);
        ASSERT_GE(SetComTime(kPort, 1.0), 0);
        Modbus_Reset_State();
        gvCOM = kPort;
    }
    void TearDown() override {
        Modbus_Reset_State();
        CloseCom(kPort);
    }

    std::string Record() const { return work_.read(kRecord); }

    TestWorkdir work_;
    int address_ = 1;
    int code_ = 4;
};

TEST_F(HilLink, VersionNamesTheHardware) {
    int version = -1;
    ASSERT_EQ(Mobus_RW_datas(address_, 3, kRegVersion, 1, kPause, &version), 1) << Record();
    EXPECT_EQ(version >> 8, kHardwareCode);
    EXPECT_EQ(Record(),
              SuccessRecord(Request(address_, 3, kRegVersion, 1), ReadAnswer(address_, {version})));
}

TEST_F(HilLink, ModuleReportsItsOwnLine) {
    int values[2] = {-1, -1};
    ASSERT_EQ(Mobus_RW_datas(address_, 3, kRegLine, 2, kPause, values), 1) << Record();
    EXPECT_EQ(values[0], code_);
    EXPECT_EQ(values[1], address_);
}

TEST_F(HilLink, ParameterBlockRead) {
    // 32 registers: a 69-byte answer.
    std::vector<int> values(33, -1);
    ASSERT_EQ(Mobus_RW_datas(address_, 3, 0, 32, kPause, values.data()), 1) << Record();
    EXPECT_EQ(values[32], -1);  // nothing beyond the count
    values.resize(32);
    const std::vector<unsigned char> answer = ReadAnswer(address_, values);
    ASSERT_EQ(answer.size(), 69u);
    EXPECT_EQ(Record(), SuccessRecord(Request(address_, 3, 0, 32), answer));
}

TEST_F(HilLink, SetValueWrittenBackIsEchoed) {
    int sv = -1;
    ASSERT_EQ(Mobus_RW_datas(address_, 3, 0, 1, kPause, &sv), 1) << Record();
    ASSERT_EQ(Mobus_RW_datas(address_, 6, 0, sv, kPause, nullptr), 1) << Record();
    const std::vector<unsigned char> request = Request(address_, 6, 0, sv);
    EXPECT_EQ(Record(), SuccessRecord(request, request));
    int again = -1;
    ASSERT_EQ(Mobus_RW_datas(address_, 3, 0, 1, kPause, &again), 1) << Record();
    EXPECT_EQ(again, sv);
}

TEST_F(HilLink, OtherAddressTimesOut) {
    // Only one module is on the line, so no one answers any other address.
    const int other = address_ % 254 + 1;
    int value = -12345;
    EXPECT_EQ(Mobus_RW_datas(other, 3, kRegVersion, 1, kPause, &value), -1);
    EXPECT_EQ(value, -12345);
    EXPECT_EQ(Record(), Dump("Modbus Tx:", Request(other, 3, kRegVersion, 1), "0x%02X\t") +
                            Dump("Modbus Rx:", std::vector<unsigned char>(7, 0), "0x%02X\t") +
                            "Read 0 Time-Out\n");
    // The module is still there for its own address.
    EXPECT_EQ(Mobus_RW_datas(address_, 3, kRegVersion, 1, kPause, &value), 1) << Record();
}

TEST_F(HilLink, PortNotOpen) {
    CloseCom(kPort);
    int value = -12345;
    EXPECT_EQ(Mobus_RW_datas(address_, 3, kRegVersion, 1, kPause, &value), kComErrNotOpen);
    EXPECT_EQ(value, -12345);
    EXPECT_EQ(Record(), "FlushOutQ error r=" + std::to_string(kComErrNotOpen) + "\n");
}

}  // namespace
