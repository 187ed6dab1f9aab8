// The in-process backend on the virtual clock: answers become readable when they would have
// crossed the line, time-outs last exactly as long as asked, and partial frames are handled.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/rs232.h"
#include "sim/zkl_sim.h"
#include "tests/sim/sim_test_util.h"

namespace {

const char* kVersionRead = "01 03 1F 00 00 01 83 DE";
const char* kVersionAnswer = "01 03 02 15 0A 36 D3";

class SimBackend : public ::testing::Test {
  protected:
    void SetUp() override {
        ClockSetVirtual(true);
        zklsim::Config config;
        config.thermal = false;
        module = std::make_shared<zklsim::Module>(config);
        int status = -100;
        std::string why;
        port = zklsim::MakeInProcessBackend(module)->open("/dev/anything", LineSettings(), &status,
                                                          &why);
        ASSERT_TRUE(port) << why;
        EXPECT_EQ(status, kComOk);
    }
    void TearDown() override { ClockSetVirtual(false); }

    void send(const std::string& hex) {
        const std::vector<uint8_t> bytes = Hex(hex);
        ASSERT_EQ(port->write(reinterpret_cast<const char*>(bytes.data()),
                              static_cast<int>(bytes.size())),
                  static_cast<int>(bytes.size()));
    }
    // Reads up to count bytes; returns them as hex and the virtual time the read took.
    std::string receive(int count, double timeout, double* took = nullptr) {
        std::vector<char> buf(count);
        const double start = ClockNow();
        const int n = port->read(buf.data(), count, timeout);
        if (took) *took = ClockNow() - start;
        if (n < 0) return "error";
        return ToHex(std::vector<uint8_t>(buf.begin(), buf.begin() + n));
    }

    std::shared_ptr<zklsim::Module> module;
    std::unique_ptr<SerialChannel> port;
};

constexpr double kChar = 10.0 / 9600;  // 9600 bit/s, N81

TEST_F(SimBackend, AnswerArrivesAfterItsTimeOnTheLine) {
    send(kVersionRead);
    double took = 0;
    EXPECT_EQ(receive(7, 1.0, &took), kVersionAnswer);
    EXPECT_NEAR(took, 8 * kChar + 0.002 + 7 * kChar, 1e-6);
    // A caller that pauses first finds the answer complete at once.
    send(kVersionRead);
    ClockSleep(0.1);
    EXPECT_EQ(receive(7, 1.0, &took), kVersionAnswer);
    EXPECT_NEAR(took, 0.0, 1e-6);
}

TEST_F(SimBackend, SilenceTimesOutAfterTheFullTimeout) {
    module->setConfigLine(2, 4);
    send(kVersionRead);
    double took = 0;
    EXPECT_EQ(receive(7, 1.0, &took), "");
    EXPECT_NEAR(took, 1.0, 1e-6);
    // An exception answer is 5 bytes: the read of 7 gives them after the time-out.
    module->setConfigLine(1, 4);
    send("01 03 00 C5 00 01 94 37");
    EXPECT_EQ(receive(7, 1.0, &took), "01 83 02 C0 F1");
    EXPECT_NEAR(took, 1.0, 1e-6);
}

TEST_F(SimBackend, SplitAnswerIsJoinedOrCutByTheTimeout) {
    zklsim::Faults f;
    f.split = 2;
    f.splitGapSeconds = 0.15;
    module->setFaults(f);
    send(kVersionRead);
    double took = 0;
    EXPECT_EQ(receive(7, 1.0, &took), kVersionAnswer);
    EXPECT_NEAR(took, 8 * kChar + 0.002 + 3 * kChar + 0.15 + 4 * kChar, 1e-6);
    send(kVersionRead);
    EXPECT_EQ(receive(7, 0.1), "01 03 02");
    EXPECT_EQ(receive(7, 1.0), "15 0A 36 D3");
}

// A flush drops what has arrived; an answer still on its way arrives after it, as on a wire.
TEST_F(SimBackend, FlushInDropsOnlyWhatHasArrived) {
    zklsim::Faults f;
    f.delay = 2;
    f.delaySeconds = 1.5;
    module->setFaults(f);
    send(kVersionRead);
    EXPECT_EQ(receive(7, 1.0), "");
    ClockSleep(1.0);  // the late answer is in
    ASSERT_EQ(port->flushOut(), kComOk);
    ASSERT_EQ(port->flushIn(), kComOk);
    EXPECT_EQ(receive(1, 0.0), "");

    send(kVersionRead);
    EXPECT_EQ(receive(7, 1.0), "");
    ASSERT_EQ(port->flushIn(), kComOk);  // before the late answer
    send(kVersionRead);
    EXPECT_EQ(receive(7, 1.0), kVersionAnswer);  // the late one, then this request's own
    EXPECT_EQ(receive(7, 1.0), kVersionAnswer);
}

TEST_F(SimBackend, RequestInPiecesAndBrokenRequests) {
    // Two writes close together form one request.
    send("01 03 1F 00");
    send("00 01 83 DE");
    EXPECT_EQ(receive(7, 1.0), kVersionAnswer);
    // A fragment followed by silence is a frame of its own, which the module ignores; the next
    // full request is answered.
    send("01 03 1F");
    ClockSleep(0.05);
    send(kVersionRead);
    EXPECT_EQ(receive(7, 1.0), kVersionAnswer);
    EXPECT_EQ(module->requestLog().size(), 2u);
}

TEST_F(SimBackend, OpensOnlyWithSettingsAPortCouldHave) {
    LineSettings bad;
    bad.stopBits = 3;
    int status = 0;
    std::string why;
    EXPECT_EQ(zklsim::MakeInProcessBackend(module)->open("/dev/x", bad, &status, &why), nullptr);
    EXPECT_EQ(status, kComErrSettings);
    EXPECT_NE(why.find("/dev/x"), std::string::npos);
}

}  // namespace
