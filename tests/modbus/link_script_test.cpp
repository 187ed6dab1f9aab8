// The transaction's own checks and records against a scripted port: the faults a module cannot
// be made to produce, the limits of the arguments and the fields of odd answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "tests/modbus/scripted_port.h"
#include "tests/support/test_workdir.h"

namespace {

// Drives Mobus_RW_datas and its wrappers through a fake serial port and compares return codes,
// stored values, sent bytes and the record file with what is expected. Each test overwrites the
// shared PortScript in place, runs a transaction and then reads what the port noted in that same
// object. The fixture puts COM5 on the fake port and on the virtual clock, so pauses and time-outs
// cost no real time. The script has to be set before the transaction, and its notes read before
// the next overwrite.
constexpr const char* kRecord = "Mobus_Error .txt";
constexpr int kPort = 5;
// A register comes back as a value from 0 to 65535, so this negative number can only survive where
// nothing was stored.
constexpr int kUntouched = -12345;

// The layout for most failures, with 0x before each byte: slave 1, function 3, register 0x1F00,
// count 1, then the CRC, low byte first. Successes and wrong echoes use the "(HEX)" layout
// instead.
const std::string kTxRead1F00 = "Modbus Tx:0x01\t0x03\t0x1F\t0x00\t0x00\t0x01\t0x83\t0xDE\t\n";

// Holds one open scripted port per test. The backend shares script_, so tests assign to *script_;
// pointing script_ at a new object would leave the port on the old one.
class ScriptedLink : public ::testing::Test {
  protected:
    void SetUp() override {
        ClockSetVirtual(true);
        // The port is opened by the name COM5, which this file turns into a device path, so it has
        // to exist before OpenComConfig runs.
        work_.write("COM_Map.txt", "COM5=/scripted\n");
        // The backend goes in before the port is opened, so that the open reaches the script and
        // not a real device.
        Rs232SetBackend(MakeScriptedBackend(script_));
        ASSERT_GE(OpenComConfig(kPort, "COM5", 9600, 0, 8, 1, 0, 0), 0) << ComLastErrorText(kPort);
        ASSERT_GE(SetComTime(kPort, 1.0), 0);
        Modbus_Reset_State();
        // Mobus_RW_datas has no port argument; it works on the port held in gvCOM.
        gvCOM = kPort;
    }
    void TearDown() override {
        Modbus_Reset_State();
        // The port is closed while the backend that opened it is still in place.
        CloseCom(kPort);
        Rs232SetBackend(nullptr);
        ClockSetVirtual(false);
    }

    TestWorkdir work_;
    std::shared_ptr<PortScript> script_ = std::make_shared<PortScript>();
};

// One row: the arguments of the call, the behaviour of the port and the expected return code,
// record and result array. The size of values also sets the size of the array passed in, so a row
// can add a slot to catch a store past the registers asked for.
struct ScriptCase {
    const char* name;
    int function_code;
    int start;
    // The register count for functions 3 and 4, the value to send for functions 5 and 6.
    int count_or_value;
    PortScript script;
    int expected;
    std::string record;
    std::vector<int> values;  // expected result array; kUntouched where nothing may be stored
};

// A port that answers with these bytes, all other fields at their defaults. An empty string makes
// a silent module, which ends in the time-out.
PortScript Answer(const char* hex) {
    PortScript s;
    s.answer = HexBytes(hex);
    return s;
}

// A port whose calls return these statuses. The "read fails" row passes -100 for the write and
// still reaches the read, so -100 lets the write through, while 7 reports only 7 of the 8 request
// bytes written.
PortScript Status(int flushOut, int flushIn, int write, int read) {
    PortScript s;
    s.flushOutStatus = flushOut;
    s.flushInStatus = flushIn;
    s.writeResult = write;
    s.readResult = read;
    return s;
}

// Flush errors and negative write statuses come back unchanged. A partial write, a failed read, an
// incomplete answer or an exception gives -1, a wrong CRC -2, a byte count below 2 gives -3, a
// wrong echo -4, and an intact answer that does not fit the request -5. Success is 1.
TEST_F(ScriptedLink, RecordsAndResults) {
    // A one-register read expects 7 bytes: slave, function, byte count, two data bytes and two CRC
    // bytes. The record shows that full length, so bytes that never came appear as 0x00.
    const std::string rx7zero = "Modbus Rx:0x00\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\t\n";
    // A write expects its 8 request bytes back, so a 5-byte exception answer to it is recorded
    // with three zero bytes at the end.
    const std::string txWrite = "Modbus Tx:0x01\t0x06\t0x00\t0x10\t0x00\t0x2A\t0x09\t0xD0\t\n";
    // The right CRC after 01 03 02 00 64 is B9 AF; with AE in second place the record says vc=-2,
    // the number telling which CRC byte differs. New rows that expect -5 need a correct CRC,
    // because it is checked before slave, function and byte count, and a wrong one would give -2.
    const std::vector<ScriptCase> table = {
        {"output flush fails",
         3,
         0x1F00,
         1,
         Status(kComErrIo, 0, -100, 0),
         kComErrIo,
         "FlushOutQ error r=-8\n",
         {kUntouched}},
        {"input flush fails",
         3,
         0x1F00,
         1,
         Status(0, kComErrNoDevice, -100, 0),
         kComErrNoDevice,
         "FlushInQ error r=-4\n",
         {kUntouched}},
        {"write incomplete",
         3,
         0x1F00,
         1,
         Status(0, 0, 7, 0),
         -1,
         kTxRead1F00 + "ComWrt error CWstat=7\n",
         {kUntouched}},
        {"write fails",
         3,
         0x1F00,
         1,
         Status(0, 0, kComErrTimeout, 0),
         kComErrTimeout,
         kTxRead1F00 + "ComWrt error CWstat=-9\n",
         {kUntouched}},
        {"read fails",
         3,
         0x1F00,
         1,
         Status(0, 0, -100, kComErrIo),
         -1,
         kTxRead1F00 + rx7zero + "ComRd error CRstat=-8\n",
         {kUntouched}},
        {"five bytes, no exception bit",
         3,
         0x1F00,
         1,
         Answer("01 03 02 00 64"),
         -1,
         kTxRead1F00 + "Modbus Rx:0x01\t0x03\t0x02\t0x00\t0x64\t0x00\t0x00\t\n" +
             "ComRd error CRstat=5\n",
         {kUntouched}},
        {"exception 1 to a write",
         6,
         0x0010,
         42,
         Answer("01 86 01 83 A0"),
         -1,
         txWrite + "Modbus Rx:0x01\t0x86\t0x01\t0x83\t0xA0\t0x00\t0x00\t0x00\t\n" +
             "Error Number: 86\nCommand error : error FU\nComRd error CRstat=5\n",
         {kUntouched}},
        {"exception 3 to a write",
         6,
         0x0010,
         42,
         Answer("01 86 03 02 61"),
         -1,
         txWrite + "Modbus Rx:0x01\t0x86\t0x03\t0x02\t0x61\t0x00\t0x00\t0x00\t\n" +
             "Error Number: 86\nCommand error : error Data\nComRd error CRstat=5\n",
         {kUntouched}},
        {"exception 4 names no cause",
         6,
         0x0010,
         42,
         Answer("01 86 04 43 A3"),
         -1,
         txWrite + "Modbus Rx:0x01\t0x86\t0x04\t0x43\t0xA3\t0x00\t0x00\t0x00\t\n" +
             "Error Number: 86\nComRd error CRstat=5\n",
         {kUntouched}},
        {"short read zero-fills",
         3,
         0x1F00,
         1,
         Answer("01 03 02"),
         -1,
         kTxRead1F00 + "Modbus Rx:0x01\t0x03\t0x02\t0x00\t0x00\t0x00\t0x00\t\n" +
             "ComRd error CRstat=3\n",
         {kUntouched}},
        {"byte count 0",
         3,
         0x1F00,
         1,
         Answer("01 03 00 00 00 19 84"),
         -3,
         "Modbus Rx:0x01\t0x03\t0x00\t0x00\t0x00\t0x19\t0x84\t\nNumber of bytes=0\n",
         {kUntouched}},
        {"byte count 1",
         3,
         0x1F00,
         1,
         Answer("01 03 01 12 34 45 33"),
         -3,
         "Modbus Rx:0x01\t0x03\t0x01\t0x12\t0x34\t0x45\t0x33\t\nNumber of bytes=1\n",
         {kUntouched}},
        {"CRC high byte wrong",
         3,
         0x1F00,
         1,
         Answer("01 03 02 00 64 B9 AE"),
         -2,
         kTxRead1F00 + "Modbus Rx:0x01\t0x03\t0x02\t0x00\t0x64\t0xB9\t0xAE\t\n" +
             "Verify CRC error vc=-2\n",
         {kUntouched}},
        // A read answer must carry 2 bytes per register asked for, from the slave and to the
        // function asked.
        {"byte count above the request",
         3,
         0x1F00,
         1,
         Answer("01 03 04 12 34 55 32"),
         -5,
         kTxRead1F00 + "Modbus Rx:0x01\t0x03\t0x04\t0x12\t0x34\t0x55\t0x32\t\n" +
             "Verify answer error slave=1 fc=3 bytes=4\n",
         {kUntouched, kUntouched}},
        {"odd byte count",
         3,
         0x0000,
         2,
         Answer("01 03 03 AB CD EF 01 73 D8"),
         -5,
         "Modbus Tx:0x01\t0x03\t0x00\t0x00\t0x00\t0x02\t0xC4\t0x0B\t\n"
         "Modbus Rx:0x01\t0x03\t0x03\t0xAB\t0xCD\t0xEF\t0x01\t0x73\t0xD8\t\n"
         "Verify answer error slave=1 fc=3 bytes=3\n",
         {kUntouched, kUntouched}},
        {"answer from another slave",
         3,
         0x1F00,
         1,
         Answer("03 03 02 15 0A 4F 13"),
         -5,
         kTxRead1F00 + "Modbus Rx:0x03\t0x03\t0x02\t0x15\t0x0A\t0x4F\t0x13\t\n" +
             "Verify answer error slave=3 fc=3 bytes=2\n",
         {kUntouched}},
        {"answer to another function",
         3,
         0x1F00,
         1,
         Answer("01 04 02 15 0A 37 A7"),
         -5,
         kTxRead1F00 + "Modbus Rx:0x01\t0x04\t0x02\t0x15\t0x0A\t0x37\t0xA7\t\n" +
             "Verify answer error slave=1 fc=4 bytes=2\n",
         {kUntouched}},
        {"register FFFF is 65535",
         3,
         0x1F00,
         1,
         Answer("01 03 02 FF FF B9 F4"),
         1,
         "Modbus Tx: (HEX)\n01\t03\t1F\t00\t00\t01\t83\tDE\t\nModbus Rx: (HEX)\n"
         "01\t03\t02\tFF\tFF\tB9\tF4\t\nNo error\xA1\x41Modbus RW OK!\n",
         {65535}},
        {"input registers",
         4,
         0x0000,
         1,
         Answer("01 04 02 7F FF D9 40"),
         1,
         "Modbus Tx: (HEX)\n01\t04\t00\t00\t00\t01\t31\tCA\t\nModbus Rx: (HEX)\n"
         "01\t04\t02\t7F\tFF\tD9\t40\t\nNo error\xA1\x41Modbus RW OK!\n",
         {0x7FFF}},
        {"coil echo",
         5,
         0x0010,
         0xFF00,
         Answer("01 05 00 10 FF 00 8D FF"),
         1,
         "Modbus Tx: (HEX)\n01\t05\t00\t10\tFF\t00\t8D\tFF\t\nModbus Rx: (HEX)\n"
         "01\t05\t00\t10\tFF\t00\t8D\tFF\t\nNo error\xA1\x41Modbus RW OK!\n",
         {kUntouched}},
        {"write -1 goes out as FF FF",
         6,
         0x0010,
         -1,
         Answer("01 06 00 10 FF FF 89 BF"),
         1,
         "Modbus Tx: (HEX)\n01\t06\t00\t10\tFF\tFF\t89\tBF\t\nModbus Rx: (HEX)\n"
         "01\t06\t00\t10\tFF\tFF\t89\tBF\t\nNo error\xA1\x41Modbus RW OK!\n",
         {kUntouched}},
        {"echo of another value",
         6,
         0x0010,
         42,
         Answer("01 06 00 10 00 2B C8 10"),
         -4,
         "Modbus Tx: (HEX)\n01\t06\t00\t10\t00\t2A\t09\tD0\t\nModbus Rx: (HEX)\n"
         "01\t06\t00\t10\t00\t2B\tC8\t10\t\nVerify W CRC error\xA1\x41not match\n",
         {kUntouched}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        *script_ = c.script;
        // Every row starts from the marker, so a failed transaction that stores into the caller's
        // array shows up.
        std::vector<int> values(c.values.size(), kUntouched);
        EXPECT_EQ(
            Mobus_RW_datas(1, c.function_code, c.start, c.count_or_value, 0.1f, values.data()),
            c.expected);
        // The whole file is compared, which needs no cleaning up between rows because each
        // transaction replaces the record.
        EXPECT_EQ(work_.read(kRecord), c.record);
        EXPECT_EQ(values, c.values);
    }
}

// What the user is told about an answer that belongs to another request.
TEST_F(ScriptedLink, StrangerAnswersNameWhatDiffers) {
    const struct {
        int function_code;
        int count_or_value;
        const char* answer;
        int expected;
        const char* reason;
    } table[] = {
        {3, 1, "03 03 02 15 0A 4F 13", -5, "answer from slave 3, not slave 1"},
        {3, 1, "01 04 02 15 0A 37 A7", -5, "answer to function 4, not function 3"},
        {3, 1, "01 03 04 12 34 55 32", -5, "answer with a byte count of 4, not 2"},
        // A write's echo from another slave stays a wrong echo, with its record.
        {6, 42, "03 06 00 10 00 2A 08 32", -4, "answer from slave 3, not slave 1"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.answer);
        *script_ = Answer(c.answer);
        int value = kUntouched;
        // A read answer names no register, so the scripted read answers fit this address as well
        // as any other. A write's echo does carry it and has to say 00 10.
        EXPECT_EQ(Mobus_RW_datas(1, c.function_code, 0x0010, c.count_or_value, 0.1f, &value),
                  c.expected);
        EXPECT_EQ(value, kUntouched);
        EXPECT_EQ(Mobus_Last_Error_Text(), c.reason);
    }
}

// A refusal is told from silence and from a garbled answer: only a whole exception answer from
// the slave asked, to the function asked, names its code, and only until the next transaction.
TEST_F(ScriptedLink, ExceptionCodeOnlyForAWholeExceptionFromTheSlaveAsked) {
    // A code of 0 means that no exception is reported. Each row expecting 0 breaks one condition:
    // the CRC, the slave, the function, the length, or being an exception at all.
    const struct {
        const char* name;
        const char* answer;
        int code;
    } table[] = {
        {"exception 3", "01 86 03 02 61", 3},  {"exception 2", "01 86 02 C3 A1", 2},
        {"wrong CRC", "01 86 03 02 62", 0},    {"from slave 2", "02 86 03 F2 61", 0},
        {"to a read", "01 83 03 01 31", 0},    {"no answer", "", 0},
        {"short exception", "01 86 03 02", 0}, {"echo", "01 06 00 10 00 2A 09 D0", 0},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        *script_ = Answer("01 86 04 43 A3");
        // Each row first receives a complete exception 4, so a 0 afterwards shows that the old
        // code was cleared and not merely never set. Mobus_Write sends to gvID, which has to be 1
        // for these answers to match.
        ASSERT_EQ(Mobus_Write(0x10, 42, 0.1f), -1);
        ASSERT_EQ(Mobus_Last_Exception(), 4);
        *script_ = Answer(c.answer);
        // The return value is not checked here because the echo row succeeds while the others
        // fail.
        Mobus_Write(0x10, 42, 0.1f);
        EXPECT_EQ(Mobus_Last_Exception(), c.code);
    }
}

// A line that never falls silent, even one whose reads take no time, holds the next request
// back for a bounded while only.
TEST_F(ScriptedLink, WaitForSilenceEndsOnAChatteringLine) {
    // Far more than the 7 bytes the read asks for, so the line still has input when it should be
    // quiet.
    script_->answer.assign(300, 0x55);
    int value = kUntouched;
    // The third byte gives a byte count of 0x55, or 85, which is not below 2, so the result is not
    // -3. The CRC then fails before the wrong slave number is looked at, hence -2 and not -5.
    EXPECT_EQ(Mobus_RW_datas(1, 3, 0x1F00, 1, 0.1f, &value), -2);
    // This call has to get past the wait for silence left by the failure before it. On the virtual
    // clock a wait bounded by elapsed time alone would never end if its reads took none.
    EXPECT_EQ(Mobus_RW_datas(1, 3, 0x1F00, 1, 0.1f, &value), -2);
    *script_ = Answer("01 03 02 00 64 B9 AF");
    // Once the line behaves, the next transaction succeeds without a reset in between.
    EXPECT_EQ(Mobus_RW_datas(1, 3, 0x1F00, 1, 0.1f, &value), 1);
    EXPECT_EQ(value, 0x64);
}

TEST_F(ScriptedLink, RequestBytes) {
    // Only the low 8 bits of the slave id and the low 16 bits of the value go out.
    *script_ = Answer("11 03 02 00 64 00 00");
    int value = 0;
    // Slave 0x111 goes out as 0x11. The return value is ignored, since only the frame matters
    // here.
    Mobus_RW_datas(0x111, 3, 0x1F00, 1, 0.1f, &value);
    EXPECT_EQ(script_->sent, HexBytes("11 03 1F 00 00 01 81 4E"));
    *script_ = Answer("");
    // The register address is cut to 16 bits as well: 0x10010 goes out as 00 10, and the value
    // 0x1002A as 00 2A.
    Mobus_RW_datas(1, 6, 0x10010, 0x1002A, 0.1f, &value);
    EXPECT_EQ(script_->sent, HexBytes("01 06 00 10 00 2A 09 D0"));
}

// The pair every page uses: slave gvID, function codes 3 and 6, the same bytes and results.
TEST_F(ScriptedLink, ReadAndWriteGoToTheSlaveAddress) {
    // Mobus_Read and Mobus_Write take no slave argument; they address the slave held in gvID.
    gvID = 0x11;
    *script_ = Answer("11 03 04 00 64 FF FB 00 00");
    // The CRC covers the 7 bytes before it and goes in low byte first; the two zeros in the script
    // only keep its place.
    const int crc = Cal_CRC_16(script_->answer.data(), 7);
    script_->answer[7] = crc & 0xFF;
    script_->answer[8] = (crc >> 8) & 0xFF;
    int values[2] = {kUntouched, kUntouched};
    EXPECT_EQ(Mobus_Read(153, 2, 0.1f, values), 1);
    EXPECT_EQ(script_->sent, HexBytes("11 03 00 99 00 02 16 B4"));
    EXPECT_EQ(values[0], 0x64);
    // Registers come back unsigned: FF FB is 65531 here, and taking it as -5 is left to the
    // caller.
    EXPECT_EQ(values[1], 0xFFFB);

    // A negative value goes out in two's complement and comes back as the echo.
    *script_ = Answer("11 06 00 99 FF FB 5B 06");
    EXPECT_EQ(Mobus_Write(153, -5, 0.1f), 1);
    EXPECT_EQ(script_->sent, HexBytes("11 06 00 99 FF FB 5B 06"));
    *script_ = Answer("");
    EXPECT_EQ(Mobus_Write(153, -5, 0.1f), -1);
}

// Arguments are checked before the port is touched. An unsupported function code, or a register
// count outside 1 to 125, returns -1 and leaves a record but no traffic.
TEST_F(ScriptedLink, RefusedWithoutSending) {
    struct Refusal {
        int function_code;
        int count;
        std::string record;
    };
    const Refusal table[] = {
        {16, 1, "Function code 16 not supported\n"},   {0, 1, "Function code 0 not supported\n"},
        {-3, 1, "Function code -3 not supported\n"},   {3, 0, "Register count 0 out of range\n"},
        {3, 126, "Register count 126 out of range\n"}, {4, -1, "Register count -1 out of range\n"},
    };
    for (const auto& r : table) {
        SCOPED_TRACE(r.record);
        *script_ = Answer("01 03 02 00 64 B9 AF");
        int value = kUntouched;
        EXPECT_EQ(Mobus_RW_datas(1, r.function_code, 0, r.count, 0.1f, &value), -1);
        // A good answer is waiting in the script, so a request that slipped through would show in
        // these counters and perhaps in value.
        EXPECT_EQ(script_->writes, 0);
        EXPECT_EQ(script_->reads, 0);
        EXPECT_EQ(value, kUntouched);
        EXPECT_EQ(work_.read(kRecord), r.record);
    }
}

TEST_F(ScriptedLink, LongestRead) {
    // 125 registers: a 255-byte answer, the longest frame.
    std::vector<unsigned char> answer = {0x01, 0x03, 250};
    // The byte count 250 is 2 bytes for each of the 125 registers; with 3 bytes in front and 2 of
    // CRC that makes 255.
    for (int i = 0; i < 125; i++) {
        // High and low byte differ in every register, so swapped bytes or a shifted index would
        // show: register 1 is 01 FE, or 510.
        answer.push_back(static_cast<unsigned char>(i));
        answer.push_back(static_cast<unsigned char>(0xFF - i));
    }
    const int crc = Cal_CRC_16(answer.data(), static_cast<int>(answer.size()));
    answer.push_back(crc & 0xFF);
    answer.push_back((crc >> 8) & 0xFF);
    script_->answer = answer;
    // One slot more than the read asks for; it has to keep the marker.
    std::vector<int> values(126, kUntouched);
    ASSERT_EQ(Mobus_RW_datas(1, 3, 0, 125, 0.1f, values.data()), 1);
    for (int i = 0; i < 125; i++) EXPECT_EQ(values[i], (i << 8) | (0xFF - i)) << i;
    EXPECT_EQ(values[125], kUntouched);
    const std::string record = work_.read(kRecord);
    const auto rx = record.find("Modbus Rx: (HEX)\n");
    ASSERT_NE(rx, std::string::npos);
    // The heading is 17 characters long with its line break, so this finds the end of the byte
    // line below it. Each byte is written as two digits and a tab, so 255 tabs mean 255 bytes.
    const auto line_end = record.find('\n', rx + 17);
    EXPECT_EQ(std::count(record.begin() + rx, record.begin() + line_end, '\t'), 255);
}

TEST_F(ScriptedLink, PausesBeforeReading) {
    *script_ = Answer("01 03 02 00 64 B9 AF");
    int value = 0;
    const double start = ClockNow();
    ASSERT_EQ(Mobus_RW_datas(1, 3, 0x1F00, 1, 0.18f, &value), 1);
    // The pause lies between the request and the read, so the read's time-out starts after it.
    EXPECT_EQ(script_->writes, 1);
    // The tolerance also covers 0.18f, which is not exactly 0.18 once widened to double.
    EXPECT_NEAR(script_->readAt - start, 0.18, 1e-6);
    // The scripted port uses up no virtual time, so the pause is the whole cost of the
    // transaction.
    EXPECT_NEAR(ClockNow() - start, 0.18, 1e-6);
}

TEST_F(ScriptedLink, RunsWithoutRecordFile) {
    // A directory in place of the record file: the transaction still runs and succeeds.
    std::filesystem::create_directory(work_.bin() + "/" + kRecord);
    *script_ = Answer("01 03 02 00 64 B9 AF");
    int value = 0;
    EXPECT_EQ(Mobus_RW_datas(1, 3, 0x1F00, 1, 0.1f, &value), 1);
    EXPECT_EQ(value, 0x64);
    *script_ = Answer("");
    // A time-out and a refused function code have records of their own, and neither may change its
    // result when the file cannot be written.
    EXPECT_EQ(Mobus_RW_datas(1, 3, 0x1F00, 1, 0.1f, &value), -1);
    EXPECT_EQ(Mobus_RW_datas(1, 16, 0x1F00, 1, 0.1f, &value), -1);
}

TEST_F(ScriptedLink, RecordHoldsOnlyTheLatest) {
    *script_ = Answer("");
    int value = 0;
    Mobus_RW_datas(1, 3, 0x1F00, 1, 0.1f, &value);
    ASSERT_NE(work_.read(kRecord).find("Read 0 Time-Out"), std::string::npos);
    *script_ = Status(kComErrIo, 0, -100, 0);
    Mobus_RW_datas(1, 3, 0x1F00, 1, 0.1f, &value);
    // This record is shorter than the one before, so text left by appending, or by overwriting
    // without truncating, would break the equality.
    EXPECT_EQ(work_.read(kRecord), "FlushOutQ error r=-8\n");
}

}  // namespace
