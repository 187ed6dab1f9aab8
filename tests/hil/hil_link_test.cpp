// The link against a real module. ZKL_HIL_PORT names its device (/dev/ttyUSB0); ZKL_HIL_ADDR
// its slave address (default 1) and ZKL_HIL_LINE its line-setting code (default 4: 9600 N81).
// Skipped without ZKL_HIL_PORT. Writes only put back what was just read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "platform/rs232.h"
#include "tests/support/test_workdir.h"
#include "uart/UART.h"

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
    const long v = std::strtol(text, &end, 0);
    return *end == '\0' ? static_cast<int>(v) : -1;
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
        gvCOM = kPort;
    }
    void TearDown() override { CloseCom(kPort); }

    std::string Record() const { return work_.read(kRecord); }
    bool RecordSaysOk() const {
        const std::string r = Record();
        return r.size() >= std::string(kOk).size() &&
               r.compare(r.size() - std::string(kOk).size(), std::string::npos, kOk) == 0;
    }

    TestWorkdir work_;
    int address_ = 1;
    int code_ = 4;
};

TEST_F(HilLink, VersionNamesTheHardware) {
    int version = -1;
    ASSERT_EQ(Mobus_RW_datas(address_, 3, kRegVersion, 1, kPause, &version), 1) << Record();
    EXPECT_EQ(version >> 8, kHardwareCode);
    EXPECT_TRUE(RecordSaysOk()) << Record();
}

TEST_F(HilLink, ModuleReportsItsOwnLine) {
    int values[2] = {-1, -1};
    ASSERT_EQ(Mobus_RW_datas(address_, 3, kRegLine, 2, kPause, values), 1) << Record();
    EXPECT_EQ(values[0], code_);
    EXPECT_EQ(values[1], address_);
}

TEST_F(HilLink, ParameterBlockRead) {
    std::vector<int> values(32, -1);
    ASSERT_EQ(Mobus_RW_datas(address_, 3, 0, 32, kPause, values.data()), 1) << Record();
    for (int v : values) EXPECT_TRUE(v >= 0 && v <= 0xFFFF) << v;
    // 69 answer bytes, each followed by a tab.
    const std::string r = Record();
    const auto rx = r.find("Modbus Rx: (HEX)\n");
    ASSERT_NE(rx, std::string::npos);
    const auto end = r.find('\n', rx + 17);
    EXPECT_EQ(end - (rx + 17), 69u * 3);
}

TEST_F(HilLink, SetValueWrittenBackIsEchoed) {
    int sv = -1;
    ASSERT_EQ(Mobus_RW_datas(address_, 3, 0, 1, kPause, &sv), 1) << Record();
    ASSERT_EQ(Mobus_RW_datas(address_, 6, 0, sv, kPause, nullptr), 1) << Record();
    EXPECT_TRUE(RecordSaysOk()) << Record();
    int again = -1;
    ASSERT_EQ(Mobus_RW_datas(address_, 3, 0, 1, kPause, &again), 1) << Record();
    EXPECT_EQ(again, sv);
}

}  // namespace
