// The serial operations over a real line: a pseudo-terminal whose slave is pinned in
// "COM_Map.txt" and whose master plays the module.
#include <gtest/gtest.h>
#include <pwd.h>
#include <termios.h>
#include <unistd.h>

#include <QSerialPort>
#include <chrono>
#include <thread>

#include "platform/rs232.h"
#include "tests/platform_serial/pty_pair.h"
#include "tests/support/test_workdir.h"

namespace {

constexpr int kPort = 5;

class Rs232Pty : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        work.write("COM_Map.txt", "COM" + std::to_string(kPort) + "=" + pty.slavePath() + "\n");
    }
    void TearDown() override {
        for (int port = 1; port <= 256; port++) CloseCom(port);
    }
    void openDefault() {
        ASSERT_EQ(OpenCom(kPort, "COM5"), 0) << ComLastErrorText(kPort);
        ASSERT_EQ(SetComTime(kPort, 0.2), 0);
    }
    std::string read(int count) {
        std::string buf(count, '\0');
        const int n = ComRd(kPort, buf.data(), count);
        return n < 0 ? "error " + std::to_string(n) : buf.substr(0, n);
    }

    TestWorkdir work;
    PtyPair pty;
};

TEST_F(Rs232Pty, WriteReachesTheFarEndAndTheAnswerComesBack) {
    openDefault();
    const std::string request("\x01\x03\x1F\x00\x00\x01\x83\xDE", 8);
    EXPECT_EQ(ComWrt(kPort, request.data(), 8), 8);
    EXPECT_EQ(pty.receive(8, 2.0), request);
    const std::string answer("\x01\x03\x02\x00\x64\xB9\xAF", 7);
    pty.send(answer);
    EXPECT_EQ(read(7), answer);
    EXPECT_EQ(ComLastErrorText(kPort), "");
}

TEST_F(Rs232Pty, ReadReturnsWhatArrivedWhenTheTimeOutRunsOut) {
    openDefault();
    EXPECT_EQ(read(8), "");  // silent far end: 0 bytes
    pty.send("abc");
    EXPECT_EQ(read(8), "abc");  // short answer: what came
    // A zero time-out takes what is already queued and does not wait.
    ASSERT_EQ(SetComTime(kPort, 0.0), 0);
    pty.send("de");
    ASSERT_TRUE(pty.waitQueued(2));
    EXPECT_EQ(read(8), "de");
    EXPECT_EQ(read(8), "");
}

TEST_F(Rs232Pty, AnswerSplitInTwoIsPutBackTogether) {
    openDefault();
    ASSERT_EQ(SetComTime(kPort, 5.0), 0);
    std::thread far([this] {
        pty.send("1234");
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        pty.send("5678");
    });
    const std::string got = read(8);
    far.join();
    EXPECT_EQ(got, "12345678");
}

TEST_F(Rs232Pty, FlushInDropsStaleBytesInTheKernelAndInTheLibraryBuffer) {
    openDefault();
    // One byte read out of four leaves the rest in the library's buffer or the kernel queue.
    pty.send("OLD1");
    EXPECT_EQ(read(1), "O");
    pty.send("OLD2");
    ASSERT_TRUE(pty.waitQueued(4));
    EXPECT_EQ(FlushInQ(kPort), 0);
    EXPECT_EQ(FlushOutQ(kPort), 0);
    pty.send("new");
    EXPECT_EQ(read(3), "new");
}

TEST_F(Rs232Pty, ReopeningANumberClosesItFirst) {
    openDefault();
    // The library locks the device, so a second open would be refused if the first stayed.
    EXPECT_EQ(OpenComConfig(kPort, "COM5", 19200, 0, 8, 2, 0, 0), 0) << ComLastErrorText(kPort);
    EXPECT_EQ(OpenCom(kPort, "COM5"), 0) << ComLastErrorText(kPort);
}

struct Framing {
    long baud;
    int parity;
    int stopBits;
    speed_t speed;
};

class Rs232Framing : public Rs232Pty, public ::testing::WithParamInterface<Framing> {};

TEST_P(Rs232Framing, BaudRateAndStopBitsReachTheLine) {
    const Framing f = GetParam();
    ASSERT_EQ(OpenComConfig(kPort, "COM5", f.baud, f.parity, 8, f.stopBits, 0, 0), 0)
        << ComLastErrorText(kPort);
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), f.speed);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, f.stopBits == 2);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // A pty carries no parity, so the far end cannot check it; the open must still work and
    // carry bytes.
    EXPECT_EQ(ComWrt(kPort, "x", 1), 1);
    EXPECT_EQ(pty.receive(1, 2.0), "x");
}

INSTANTIATE_TEST_SUITE_P(Framings, Rs232Framing,
                         ::testing::Values(Framing{9600, 0, 1, B9600}, Framing{19200, 0, 2, B19200},
                                           Framing{38400, 1, 1, B38400},
                                           Framing{115200, 2, 1, B115200}));

TEST_F(Rs232Pty, PortNotOpenOrOutOfRangeFails) {
    char buf[4];
    struct Case {
        int port;
        int expected;
    };
    for (const Case c :
         {Case{kPort, kComErrNotOpen}, Case{0, kComErrBadPort}, Case{257, kComErrBadPort}}) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(FlushOutQ(c.port), c.expected);
        EXPECT_EQ(FlushInQ(c.port), c.expected);
        EXPECT_EQ(ComWrt(c.port, "x", 1), c.expected);
        EXPECT_EQ(ComRd(c.port, buf, 1), c.expected);
        EXPECT_EQ(SetComTime(c.port, 1.0), c.expected);
        EXPECT_NE(ComLastErrorText(c.port), "");
    }
    EXPECT_EQ(CloseCom(kPort), 0);  // harmless when not open
    EXPECT_LT(OpenCom(0, "COM0"), 0);
}

TEST_F(Rs232Pty, AbsentOrUnmappedDeviceSaysWhy) {
    work.write("COM_Map.txt", "COM6=/dev/pts/999999\n");
    EXPECT_EQ(OpenCom(6, "COM6"), kComErrNoDevice);
    EXPECT_NE(ComLastErrorText(6).find("open /dev/pts/999999: "), std::string::npos)
        << ComLastErrorText(6);
    EXPECT_EQ(OpenCom(9, "COM9"), kComErrNoDevice);
    EXPECT_EQ(ComLastErrorText(9), "COM9: no device is mapped to this number in COM_Map.txt");
    EXPECT_EQ(OpenCom(9, "LPT1"), kComErrNoDevice);
    EXPECT_EQ(FlushOutQ(9), kComErrNotOpen);
}

TEST_F(Rs232Pty, DeviceHeldByAnotherProgramIsBusy) {
    QSerialPort holder(QString::fromStdString(pty.slavePath()));
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    EXPECT_EQ(OpenCom(kPort, "COM5"), kComErrBusy);
    const std::string cause = ComLastErrorText(kPort);
    EXPECT_NE(cause.find("held by another program"), std::string::npos) << cause;
    // The calls made on the port later still name the cause, first.
    CloseCom(kPort);
    EXPECT_EQ(FlushOutQ(kPort), kComErrNotOpen);
    EXPECT_EQ(ComLastErrorText(kPort), cause + "; COM5: the port is not open");
    holder.close();
    EXPECT_EQ(OpenCom(kPort, "COM5"), 0) << ComLastErrorText(kPort);
    EXPECT_EQ(ComLastErrorText(kPort), "");
    // Once opened, the old cause is gone.
    CloseCom(kPort);
    EXPECT_EQ(FlushOutQ(kPort), kComErrNotOpen);
    EXPECT_EQ(ComLastErrorText(kPort), "COM5: the port is not open");
}

TEST_F(Rs232Pty, DeviceWithoutPermissionNamesTheDialoutGroup) {
    if (geteuid() == 0) GTEST_SKIP() << "root opens any device";
    ASSERT_EQ(chmod(pty.slavePath().c_str(), 0), 0);
    EXPECT_EQ(OpenCom(kPort, "COM5"), kComErrPermission);
    // A device no group may open: the usual group of serial adapters, with the command for the
    // user who ran the tool.
    EXPECT_EQ(ComLastErrorText(kPort), "open " + pty.slavePath() +
                                           ": Permission denied (add your user to the dialout "
                                           "group: sudo usermod -aG dialout " +
                                           getpwuid(getuid())->pw_name + ", then log in again)");
}

TEST_F(Rs232Pty, DeviceThatGoesAwayIsOpenedAgainWhenItIsBack) {
    // Mapped through a link, as an adapter's by-id name or zkl-sim --link maps it.
    const std::string link = work.bin() + "/ttyLINK";
    ASSERT_EQ(symlink(pty.slavePath().c_str(), link.c_str()), 0);
    work.write("COM_Map.txt", "COM5=" + link + "\n");
    ASSERT_EQ(OpenComConfig(kPort, "COM5", 19200, 0, 8, 2, 0, 0), 0) << ComLastErrorText(kPort);
    ASSERT_EQ(SetComTime(kPort, 0.2), 0);

    // Unplugged: the device node and its link disappear.
    pty.closeMaster();
    unlink(link.c_str());
    char buf[8];
    EXPECT_EQ(ComRd(kPort, buf, 8), kComErrIo);
    EXPECT_EQ(ComLastErrorText(kPort).rfind("COM5: device gone (read " + link, 0), 0u)
        << ComLastErrorText(kPort);
    EXPECT_EQ(FlushOutQ(kPort), kComErrNoDevice);
    EXPECT_EQ(ComLastErrorText(kPort).rfind("COM5: device gone (open " + link, 0), 0u)
        << ComLastErrorText(kPort);
    EXPECT_EQ(ComWrt(kPort, "12345678", 8), kComErrNoDevice);

    // Plugged in again, as another pty behind the same link: the next call opens it with the
    // same line settings and time-out.
    PtyPair back;
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(symlink(back.slavePath().c_str(), link.c_str()), 0);
    EXPECT_EQ(FlushOutQ(kPort), 0) << ComLastErrorText(kPort);
    EXPECT_EQ(ComLastErrorText(kPort), "");
    termios t{};
    ASSERT_EQ(tcgetattr(back.slaveFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    const std::string request("\x01\x03\x1F\x00\x00\x01\x83\xDE", 8);
    EXPECT_EQ(ComWrt(kPort, request.data(), 8), 8);
    EXPECT_EQ(back.receive(8, 2.0), request);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read(8), "");  // silent far end: the 0.2 s time-out, not the default
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    back.send("abc");
    EXPECT_EQ(read(3), "abc");

    // Closed on purpose, a port stays closed.
    EXPECT_EQ(CloseCom(kPort), 0);
    EXPECT_EQ(FlushOutQ(kPort), kComErrNotOpen);
}

TEST_F(Rs232Pty, LineSettingsOutOfRangeAreRefused) {
    struct Case {
        long baud;
        int parity, dataBits, stopBits;
    };
    for (const Case c :
         {Case{0, 0, 8, 1}, Case{9600, 3, 8, 1}, Case{9600, 0, 9, 1}, Case{9600, 0, 8, 3}}) {
        EXPECT_EQ(OpenComConfig(kPort, "COM5", c.baud, c.parity, c.dataBits, c.stopBits, 0, 0),
                  kComErrSettings);
        EXPECT_NE(ComLastErrorText(kPort), "");
    }
}

}  // namespace
