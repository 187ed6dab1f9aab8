// The request log: what it records of each request, its bound, and the queries over the writes.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/sim/sim_exchange.h"

using zklsim::Faults;
using zklsim::Module;
using zklsim::Outcome;

namespace {

// Each row sets its own faults, sends one request at its own time and names what the log entry
// must hold. The rows run in order on one module, so the log index equals the row index.
TEST(SimLog, RecordsEachRequestWithItsOutcome) {
    Module m(QuietConfig());
    Faults f;
    f.badCrc = 1;
    const struct {
        const char* what;
        std::string request;
        double at;
        // The word is the frame's second 16-bit field: the count for a read, the value for a
        // write. Reading 152 with count 2 logs 2, writing 5 to 152 logs 5.
        int function, address, word;
        Outcome outcome;
        // Kept apart from the outcome, because a fault can strike before or after the work. The
        // dropped write is not carried out, while the read with the spoilt CRC is.
        bool carriedOut;
        const char* fault;
        Faults faults;
    } table[] = {
        {"read", ReadRequest(0x1F00, 1), 1.5, 3, 0x1F00, 1, Outcome::kAnswered, true, "", {}},
        {"write", WriteRequest(152, 5), 2.0, 6, 152, 5, Outcome::kAnswered, true, "", {}},
        {"unheld read", ReadRequest(197, 1), 2.5, 3, 197, 1, Outcome::kException, false, "", {}},
        {"refused value",
         WriteRequest(0x2000, 5),
         3.0,
         6,
         0x2000,
         5,
         Outcome::kException,
         false,
         "",
         {}},
        {"dropped",
         WriteRequest(153, 9),
         3.5,
         6,
         153,
         9,
         Outcome::kDropped,
         false,
         "drop",
         {.drop = 1}},
        {"bad CRC", ReadRequest(152, 2), 4.0, 3, 152, 2, Outcome::kFault, true, "bad-crc", f},
    };
    for (const auto& e : table) {
        // The set replaces the one before it, so a row with empty faults also clears what an
        // earlier row left.
        m.setFaults(e.faults);
        Ask(m, e.request, e.at);
    }
    Ask(m, ReadRequest(0, 1, 2), 5.0);  // another slave's request: not heard
    const std::vector<zklsim::Request> log = m.requests();
    // Must stop the test on a mismatch, since the loop below uses the log's index on the table.
    ASSERT_EQ(log.size(), std::size(table));
    EXPECT_EQ(m.requestsHeard(), std::size(table));
    for (size_t i = 0; i < log.size(); ++i) {
        const auto& e = table[i];
        EXPECT_DOUBLE_EQ(log[i].at, e.at) << e.what;
        EXPECT_EQ(log[i].slave, 1) << e.what;
        EXPECT_EQ(log[i].function, e.function) << e.what;
        EXPECT_EQ(log[i].address, e.address) << e.what;
        EXPECT_EQ(log[i].word, e.word) << e.what;
        EXPECT_EQ(log[i].outcome, e.outcome) << e.what;
        EXPECT_EQ(log[i].carriedOut, e.carriedOut) << e.what;
        EXPECT_EQ(log[i].fault, e.fault) << e.what;
        EXPECT_EQ(ToHex(log[i].frame), e.request) << e.what;
    }
    // The same log as hex text. Index 1 is the write row.
    EXPECT_EQ(m.requestLog()[1], WriteRequest(152, 5));
}

TEST(SimLog, KeepsOnlyTheLastEntries) {
    Module m(QuietConfig());
    // The value written is the loop counter, so an entry's word tells which request it was. Of
    // 5000 requests 904 fall out of the log, yet the heard count goes on.
    for (int i = 0; i < 5000; ++i) Ask(m, WriteRequest(152, i), i * 0.01);
    EXPECT_EQ(m.requests().size(), 4096u);  // the default bound
    EXPECT_EQ(m.requestsHeard(), 5000u);

    zklsim::Config config = QuietConfig();
    config.logCapacity = 100;
    Module n(config);
    for (int i = 0; i < 6500; ++i) Ask(n, WriteRequest(152, i), i * 0.01);
    const std::vector<zklsim::Request> log = n.requests();
    ASSERT_EQ(log.size(), 100u);
    // 6500 requests less the 100 kept leaves 6400 as the oldest; the newest is 6499.
    EXPECT_EQ(log.front().word, 6400);
    EXPECT_EQ(log.back().word, 6499);
    EXPECT_EQ(n.requestLog().size(), 100u);
    EXPECT_EQ(n.writes().size(), 100u);
    EXPECT_EQ(n.requestsHeard(), 6500u);
    n.setLogCapacity(10);  // a smaller bound drops the oldest at once
    ASSERT_EQ(n.requests().size(), 10u);
    // Again the newest survive: 6500 - 10 = 6490.
    EXPECT_EQ(n.requests().front().word, 6490);
}

TEST(SimLog, WritesInOrderAndToOneRegister) {
    Module m(QuietConfig());
    Faults f;
    // The nth counts matching requests only, here writes to 153: 20, -5, 7, 0. The read of 153 and
    // the write to 152 do not advance it. The write of -5 is hit by this rule and still counts for
    // the next one, so the third is 7.
    f.targeted.push_back(zklsim::FailWrite(153).withLostAnswer().onlyNth(2));
    f.targeted.push_back(zklsim::FailWrite(153).onlyNth(3));
    m.setFaults(f);
    Ask(m, WriteRequest(153, 20), 1.0);
    Ask(m, ReadRequest(153), 1.1);
    Ask(m, WriteRequest(152, 1), 1.2);
    Ask(m, WriteRequest(153, -5), 1.3);  // carried out, answer lost
    Ask(m, WriteRequest(153, 7), 1.4);   // never heard
    Ask(m, WriteRequest(155, 0), 1.5);   // refused
    Ask(m, WriteRequest(153, 0), 1.6);
    std::vector<std::tuple<int, int, double>> all;
    for (const zklsim::Write& w : m.writes()) all.emplace_back(w.address, w.value, w.at);
    // A write is listed when it was carried out, whether or not its answer arrived, so -5 is there
    // as 0xFFFB (65536 - 5). The dropped 7 and the refused 0 to 155 are not.
    const std::vector<std::tuple<int, int, double>> expected = {
        {153, 20, 1.0}, {152, 1, 1.2}, {153, 0xFFFB, 1.3}, {153, 0, 1.6}};
    EXPECT_EQ(all, expected);
    std::vector<int> values;
    for (const zklsim::Write& w : m.writesTo(153)) values.push_back(w.value);
    EXPECT_EQ(values, (std::vector<int>{20, 0xFFFB, 0}));
    EXPECT_TRUE(m.writesTo(154).empty());
}

// In process on the virtual clock: a request is logged when its last byte crossed the line.
TEST(SimLog, TimesAreThoseOfTheVirtualClock) {
    ClockSetVirtual(true);
    // Shared with the backend, so the test can still ask the module for its writes after the
    // exchange.
    auto module = std::make_shared<Module>(QuietConfig());
    int status = 0;
    std::string why;
    auto port = zklsim::MakeInProcessBackend(module)->open("/sim", LineSettings(), &status, &why);
    ASSERT_TRUE(port) << why;
    // Moves the clock well away from zero, so a time counted from the opening of the port would be
    // 100 s off.
    ClockSleep(100.0);
    const double start = ClockNow();
    const std::vector<uint8_t> request = Hex(WriteRequest(153, 12));
    port->write(reinterpret_cast<const char*>(request.data()), 8);
    char echo[8];
    EXPECT_EQ(port->read(echo, 8, 1.0), 8);
    ClockSetVirtual(false);
    const std::vector<zklsim::Write> writes = module->writesTo(153);
    ASSERT_EQ(writes.size(), 1u);
    // The frame is 8 characters of 10 bits, 80 / 9600 = 8.33 ms after the start. The wait before
    // the answer and the echo itself are not part of it.
    EXPECT_NEAR(writes[0].at, start + 8 * 10.0 / 9600, 1e-9);
}

}  // namespace
