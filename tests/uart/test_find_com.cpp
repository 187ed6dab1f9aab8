// Reading COM numbers and Prolific names from device lines.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "uart/UART.h"

namespace {

struct LineCase {
    const char* line;
    int port;
    int prolific;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class DeviceLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(DeviceLine, PortNumberAndProlific) {
    const LineCase& c = GetParam();
    EXPECT_EQ(find_COMx(c.line), c.port) << c.line;
    EXPECT_EQ(find_COMx_Prolific(c.line), c.prolific) << c.line;
}

const LineCase kLines[] = {
    {"Prolific USB-to-Serial Comm Port (COM3)", 3, 1},
    {"USB Serial Port (COM12)", 12, 0},
    {"Communications Port (COM1)", 1, 0},
    // The first "(" opens the search; "C", "O", "M" may come later with other text between.
    {"Intel(R) Active Management Technology - SOL (COM3)", 3, 0},
    {"(COM0)", 0, 0},
    {"(COM257)", 0, 0},
    {"(COM256)", 256, 0},
    {"(COM1", 0, 0},
    {"Port (COM", 0, 0},
    {"(COM 7)", 7, 0},
    {"(COM)", 0, 0},
    // RFCOMM completes the search inside the first parentheses, whose ")" then ends it.
    {"Bluetooth Device (RFCOMM Protocol TDI) (COM5)", 0, 0},
    {"(com4)", 0, 0},
    {"(C1O2M3)", 3, 0},
    {"(COM0003)", 0, 0},
    {"(COM1234)", 0, 0},
    {"", 0, 0},
    {"prolific (COM4)", 4, 0},
    {"PProlific (COM4)", 4, 0},
    {"Prolifi (COM4)", 4, 0},
    {"xProlific", 0, 1},
    {"ProProlific", 0, 0},
    {"Prolific", 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, DeviceLine, ::testing::ValuesIn(kLines));

TEST(DeviceLine, LongLineIsReadWhole) {
    std::string line(1000, 'x');
    line += "Prolific USB-to-Serial (COM42)";
    EXPECT_EQ(find_COMx(line.c_str()), 42);
    EXPECT_EQ(find_COMx_Prolific(line.c_str()), 1);
    std::string digits = "(COM" + std::string(500, '9') + ")";
    EXPECT_EQ(find_COMx(digits.c_str()), 0);
}

}  // namespace
