// The operations reach whatever backend is installed, with the exact line settings and the
// port's time-out, and report its failures.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "tests/support/test_workdir.h"

namespace {

// What the fake line saw, shared by the backend and its channels.
struct FakeLine {
    // Path and line hold the values of the latest open only; the open count and the sent bytes add
    // up over every channel of the same backend.
    std::string path;
    LineSettings line;
    int opens = 0;
    int openStatus = 0;  // negative: refuse the open with this status
    std::string sent;
    std::string toRead;
    // Both time-outs start at -1, a value no test sets, so the 1.0 found later can only have been
    // handed down through SetComTime.
    double readTimeout = -1;
    double writeTimeout = -1;
    int flushesOut = 0;
    int flushesIn = 0;
    int readStatus = 0;  // negative: fail reads with this status
};

class FakeChannel : public SerialChannel {
  public:
    explicit FakeChannel(FakeLine* l) : l_(l) {}
    // The comma operator counts the call first and then yields 0 as the status.
    int flushOut() override { return ++l_->flushesOut, 0; }
    int flushIn() override {
        l_->flushesIn++;
        l_->toRead.clear();
        return 0;
    }
    int write(const char* data, int count) override {
        l_->sent.append(data, count);
        return count;
    }
    // Hands out at most count bytes and removes them, so a further read goes on where this one
    // stopped. The time-out is noted before the failure check, so a failing read records it too.
    int read(char* data, int count, double timeoutSeconds) override {
        l_->readTimeout = timeoutSeconds;
        if (l_->readStatus < 0) return l_->readStatus;
        const int n = std::min<int>(count, static_cast<int>(l_->toRead.size()));
        l_->toRead.copy(data, n);
        l_->toRead.erase(0, n);
        if (n < count) ClockSleep(timeoutSeconds);  // a silent module costs the whole time-out
        return n;
    }
    // The text follows readStatus, so setting that back to 0 also empties the reason.
    std::string errorText() const override {
        return l_->readStatus < 0 ? "read fake: line broken" : "";
    }
    void setWriteTimeout(double seconds) override { l_->writeTimeout = seconds; }

  private:
    // Not owned: it points into the FakeBackend's state, so the backend has to outlive its
    // channels.
    FakeLine* l_;
};

class FakeBackend : public SerialBackend {
  public:
    FakeLine state;
    // The call is recorded before the refusal is decided, so a refused open counts in opens as
    // well.
    std::unique_ptr<SerialChannel> open(const std::string& path, const LineSettings& line,
                                        int* status, std::string* why) override {
        state.opens++;
        state.path = path;
        state.line = line;
        if (state.openStatus < 0) {
            *status = state.openStatus;
            *why = "open " + path + ": refused by the fake";
            return nullptr;
        }
        *status = 0;
        return std::make_unique<FakeChannel>(&state);
    }
};

class Rs232Backend : public ::testing::Test {
  protected:
    // Without the map line COM3 would have no device and the open would stop before the backend.
    // The path is only passed to the fake, so it need not exist.
    void SetUp() override {
        work.write("COM_Map.txt", "COM3=/dev/fake3\n");
        Rs232SetBackend(fake);
    }
    // The installed backend and the virtual clock belong to the whole process, so they are put
    // back for the tests that follow.
    void TearDown() override {
        CloseCom(3);
        Rs232SetBackend(nullptr);
        ClockSetVirtual(false);
    }
    TestWorkdir work;
    std::shared_ptr<FakeBackend> fake = std::make_shared<FakeBackend>();
};

TEST_F(Rs232Backend, OperationsReachTheInstalledBackendWithExactSettings) {
    struct Case {
        long baud;
        int parity, stopBits;
    };
    for (const Case c :
         {Case{9600, 0, 1}, Case{19200, 0, 2}, Case{38400, 1, 1}, Case{115200, 2, 1}}) {
        ASSERT_EQ(OpenComConfig(3, "COM3", c.baud, c.parity, 8, c.stopBits, 0, 0), 0);
        EXPECT_EQ(fake->state.path, "/dev/fake3");
        EXPECT_EQ(fake->state.line.baudRate, c.baud);
        EXPECT_EQ(fake->state.line.parity, c.parity);
        EXPECT_EQ(fake->state.line.dataBits, 8);
        EXPECT_EQ(fake->state.line.stopBits, c.stopBits);
    }
    // The last pass left 115200 with parity 2, so 9600 and parity 0 here prove that OpenCom sets
    // its own defaults.
    ASSERT_EQ(OpenCom(3, "COM3"), 0);
    EXPECT_EQ(fake->state.line.baudRate, 9600);
    EXPECT_EQ(fake->state.line.parity, 0);
    EXPECT_EQ(fake->state.line.stopBits, 1);

    EXPECT_EQ(SetComTime(3, 1.0), 0);
    EXPECT_EQ(fake->state.writeTimeout, 1.0);
    EXPECT_EQ(FlushOutQ(3), 0);
    EXPECT_EQ(FlushInQ(3), 0);
    EXPECT_EQ(fake->state.flushesOut, 1);
    EXPECT_EQ(fake->state.flushesIn, 1);
    EXPECT_EQ(ComWrt(3, "\x01\x06", 2), 2);
    EXPECT_EQ(fake->state.sent, "\x01\x06");
    fake->state.toRead = "abcd";
    char buf[4];
    // Exactly the four queued bytes are asked for; a fifth would make the fake sleep the full
    // second on the real clock.
    EXPECT_EQ(ComRd(3, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(fake->state.readTimeout, 1.0);
}

TEST_F(Rs232Backend, BackendFailuresKeepTheirStatusAndReason) {
    fake->state.openStatus = kComErrBusy;
    EXPECT_EQ(OpenCom(3, "COM3"), kComErrBusy);
    EXPECT_EQ(ComLastErrorText(3), "open /dev/fake3: refused by the fake");
    // The refused open left no open port behind, so the write reports that and not the busy
    // status.
    EXPECT_EQ(ComWrt(3, "x", 1), kComErrNotOpen);

    fake->state.openStatus = 0;
    ASSERT_EQ(OpenCom(3, "COM3"), 0);
    EXPECT_EQ(ComLastErrorText(3), "");
    fake->state.readStatus = kComErrIo;
    char buf[2];
    EXPECT_EQ(ComRd(3, buf, 2), kComErrIo);
    EXPECT_EQ(ComLastErrorText(3), "read fake: line broken");

    // The device is still there: the next call opens it again, with the same settings.
    fake->state.readStatus = 0;
    fake->state.toRead = "ok";
    EXPECT_EQ(ComRd(3, buf, 2), 2);
    // Three opens: the refused one, the successful one, and the one ComRd made after the failed
    // read.
    EXPECT_EQ(fake->state.opens, 3);
    EXPECT_EQ(fake->state.line.baudRate, 9600);
    EXPECT_EQ(ComLastErrorText(3), "");
}

TEST_F(Rs232Backend, OpenPortsStayOnTheBackendThatOpenedThem) {
    ASSERT_EQ(OpenCom(3, "COM3"), 0);
    auto other = std::make_shared<FakeBackend>();
    Rs232SetBackend(other);
    EXPECT_EQ(ComWrt(3, "ab", 2), 2);
    EXPECT_EQ(fake->state.sent, "ab");
    EXPECT_EQ(other->state.opens, 0);
    // Only a new open moves the port to the backend installed in the meantime.
    ASSERT_EQ(OpenCom(3, "COM3"), 0);
    EXPECT_EQ(other->state.opens, 1);
    Rs232SetBackend(nullptr);
    EXPECT_EQ(Rs232CurrentBackend(), Rs232RealBackend());
}

TEST_F(Rs232Backend, ThousandsOfTimeOutsRunOnTheVirtualClock) {
    ClockSetVirtual(true);
    ASSERT_EQ(OpenCom(3, "COM3"), 0);
    ASSERT_EQ(SetComTime(3, 1.0), 0);
    const double start = ClockNow();
    char buf[8];
    // Nothing is queued, so each read returns 0 and sleeps its whole 1.0 s: 4064 reads make 4064
    // s, more than an hour on a real clock.
    for (int step = 0; step < 4064; step++) ASSERT_EQ(ComRd(3, buf, 8), 0);
    EXPECT_DOUBLE_EQ(ClockNow() - start, 4064.0);
}

}  // namespace
