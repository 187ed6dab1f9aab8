// The logger on the simulated line and the virtual clock: its rounds, record files and
// survey, and the on-disk queue it publishes from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logger/log_queue.h"
#include "logger/log_reading.h"
#include "logger/zkl_log.h"
#include "modbus/Modbus.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "sim/zkl_sim.h"
#include "tests/support/test_workdir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Every record line below dir, file by file in time order, headers left out.
std::vector<std::string> RecordLines(const fs::path& dir, int* files) {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path());
    std::sort(names.begin(), names.end());
    *files = static_cast<int>(names.size());
    std::vector<std::string> out;
    for (const auto& n : names) {
        auto lines = Lines(n);
        EXPECT_FALSE(lines.empty());
        if (lines.empty()) continue;
        EXPECT_EQ(lines[0] + "\n", std::string("TIME\tPV-CH1\tPV-CH2\tPV-CH3\tPV-CH4\t\n")) << n;
        out.insert(out.end(), lines.begin() + 1, lines.end());
    }
    return out;
}

int Seconds(const std::string& line) {
    return std::stoi(line.substr(0, 2)) * 3600 + std::stoi(line.substr(3, 2)) * 60 +
           std::stoi(line.substr(6, 2));
}

class LoggerLine : public ::testing::Test {
  protected:
    void SetUp() override {
        ClockSetVirtual(true);
        bus_ = std::make_shared<zklsim::Bus>();
        Rs232SetBackend(zklsim::MakeInProcessBackend(bus_));
        Modbus_Reset_State();
    }
    void TearDown() override {
        Modbus_Reset_State();
        Rs232SetBackend(nullptr);
        ClockSetVirtual(false);
    }
    std::shared_ptr<zklsim::Module> Add(int address) {
        zklsim::Config c;
        c.address = address;
        c.thermal = false;
        auto m = std::make_shared<zklsim::Module>(c);
        bus_->add(m);
        return m;
    }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(),
                    {"log", "--port", "/dev/ttySIM", "--config", work_.bin() + "/none.conf"});
        work_.write("none.conf", "");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return zkl_log_main(static_cast<int>(args.size()), argv.data());
    }
    TestWorkdir work_;
    std::shared_ptr<zklsim::Bus> bus_;
};

// Two modules for two hours at ten minutes: a file per hour and module, a line per round
// without a gap, and a module silent at the start costs the other nothing.
TEST_F(LoggerLine, SeveralModulesEachGetHourlyFilesWithoutGaps) {
    Add(1)->setPv(2, 0x7FFF);  // an open input reads OPEN in its record
    auto second = Add(5);
    zklsim::Faults silent;
    silent.drop = 2;  // silent at the start and on its first turn: RxNG, then its back-off
    second->setFaults(silent);
    const std::string rec = work_.root() + "/rec";
    ASSERT_EQ(Run({"--addr", "1,5", "--records", rec, "--interval", "600", "--count", "13"}), 0);

    int files = 0;
    const auto one = RecordLines(rec + "/ID1", &files);
    ASSERT_EQ(one.size(), 13u);
    EXPECT_GE(files, 2);
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_NE(one[i].find("\tOPEN\t"), std::string::npos) << one[i];
        EXPECT_EQ(one[i].substr(one[i].size() - 4), "\tOK\t") << one[i];
        if (i) {
            EXPECT_NEAR((Seconds(one[i]) - Seconds(one[i - 1]) + 86400) % 86400, 600, 2);
        }
    }
    const auto five = RecordLines(rec + "/ID5", &files);
    ASSERT_GE(five.size(), 2u);
    EXPECT_NE(five[0].find("RxNG\tRxNG\tRxNG\tRxNG\tNG\t"), std::string::npos) << five[0];
    EXPECT_EQ(five.back().substr(five.back().size() - 4), "\tOK\t");
    EXPECT_FALSE(fs::exists(rec + "/ZKL_PV_"));  // several modules: nothing at the top
}

// One module: its files straight in the record folder, a relative one from where zkl was
// started; --once is one round.
TEST_F(LoggerLine, OnceWritesOneLineForOneModule) {
    Add(3);
    const std::string rec = fs::current_path().string() + "/rec";
    ASSERT_EQ(Run({"--addr", "3", "--records", "rec", "--once"}), 0);
    int files = 0;
    const auto lines = RecordLines(rec, &files);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(files, 1);
}

// The survey finds the modules on the line, and a port nobody answers on is a failure.
TEST_F(LoggerLine, SurveyFindsTheModulesOfTheLine) {
    Add(2);
    Add(7);
    const std::string rec = work_.root() + "/rec";
    ASSERT_EQ(Run({"--survey", "--records", rec, "--count", "2"}), 0);
    int files = 0;
    EXPECT_EQ(RecordLines(rec + "/ID2", &files).size(), 2u);
    EXPECT_EQ(RecordLines(rec + "/ID7", &files).size(), 2u);
    bus_ = std::make_shared<zklsim::Bus>();
    Rs232SetBackend(zklsim::MakeInProcessBackend(bus_));
    EXPECT_EQ(Run({"--survey", "--records", rec, "--once"}), 3);
}

// With the broker away the readings wait in the queue, in order; two modules that share a serial
// number (as the simulator's do) are told apart by their addresses.
TEST_F(LoggerLine, BrokerAwayQueuesReadingsOnTopicsByAddressForSharedSerials) {
    Add(1);
    Add(2);
    const std::string rec = work_.root() + "/rec", queue = work_.root() + "/queue.txt";
    testing::internal::CaptureStderr();
    ASSERT_EQ(Run({"--addr", "1,2", "--records", rec, "--count", "2", "--mqtt", "127.0.0.1:1",
                   "--queue", queue}),
              0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("shares its serial number"), std::string::npos) << err;
    EXPECT_NE(err.find("does not answer yet"), std::string::npos) << err;
    EXPECT_NE(err.find("18 readings not yet published stay in the queue"), std::string::npos)
        << err;
    std::vector<std::string> topics;
    for (const auto& l : Lines(queue)) topics.push_back(l.substr(2, l.find('\t', 2) - 2));
    const std::vector<std::string> want = {"zkl/1/ch1", "zkl/1/ch2", "zkl/1/ch3", "zkl/1/ch4",
                                           "zkl/2/ch1", "zkl/2/ch2", "zkl/2/ch3", "zkl/2/ch4"};
    // Two rounds of two modules, and each module's "online" after its first answer.
    ASSERT_EQ(topics.size(), 18u);
    EXPECT_EQ(std::vector<std::string>(topics.begin(), topics.begin() + 4),
              std::vector<std::string>(want.begin(), want.begin() + 4));
    EXPECT_EQ(topics[4], "zkl/1/status");
    EXPECT_EQ(std::vector<std::string>(topics.begin() + 5, topics.begin() + 9),
              std::vector<std::string>(want.begin() + 4, want.end()));
    EXPECT_EQ(topics[9], "zkl/2/status");
    EXPECT_EQ(std::vector<std::string>(topics.begin() + 10, topics.begin() + 18), want);

    // A bound smaller than what waits: the oldest go, and the log says how many.
    fs::remove(queue);
    testing::internal::CaptureStderr();
    ASSERT_EQ(Run({"--addr", "1,2", "--records", rec, "--count", "2", "--mqtt", "127.0.0.1:1",
                   "--queue", queue, "--queue-max", "10"}),
              0);
    const std::string err2 = testing::internal::GetCapturedStderr();
    EXPECT_NE(err2.find("oldest dropped unpublished (8 in all)"), std::string::npos)
        << err2;
    const auto left = Lines(queue);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.back().substr(2, 9), "zkl/2/ch4");
}

TEST(LoggerOptions, BadValuesAreRefused) {
    TestWorkdir work;
    work.write("bad.conf", "port = /dev/ttyUSB0\nqos = 3\n");
    const std::vector<std::vector<std::string>> cases = {
        {"log", "--port", "/dev/x", "--addr", "0"},
        {"log", "--port", "/dev/x", "--addr", "1,1"},
        {"log", "--port", "/dev/x", "--addr", "1", "--survey"},
        {"log", "--port", "/dev/x", "--mqtt", "host:99999"},
        {"log", "--port", "/dev/x", "--prefix", "zkl/#"},
        {"log", "--port", "/dev/x", "--password", "hunter2"},
        {"log", "--config", work.bin() + "/bad.conf"},
        {"log", "--config", work.bin() + "/missing.conf", "--port", "/dev/x"},
    };
    for (auto args : cases) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(zkl_log_main(static_cast<int>(args.size()), argv.data()), 2) << args.back();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("hunter2"), std::string::npos) << err;
    }
}

TEST(LoggerPayload, CarriesTimeWithOffsetValuesAndStatus) {
    ModuleReading r;
    r.address = 4;
    r.key = "24-05-17-12";
    r.seq = 9;
    r.wall = 1798985823.25;
    r.ch[0] = {true, -205, 1, true, 123};
    r.ch[1] = {true, 0x7FFF, 1, false, 0};
    const std::string p1 = Log_Payload(r, 1);
    EXPECT_NE(
        p1.find(
            "\"pv\":-20.5,\"text\":\"-20.5\",\"status\":\"OK\",\"dp\":1,\"aux\":12.3,\"seq\":9"),
        std::string::npos)
        << p1;
    EXPECT_NE(p1.find("\"module\":\"24-05-17-12\",\"address\":4,\"ch\":1"), std::string::npos);
    EXPECT_NE(Log_Payload(r, 2).find("\"pv\":null,\"text\":\"OPEN\",\"status\":\"OK\""),
              std::string::npos);
    EXPECT_NE(Log_Payload(r, 3).find("\"pv\":null,\"text\":\"RxNG\",\"status\":\"NG\",\"dp\":null"),
              std::string::npos);
    const std::string t = Log_Iso_Time(r.wall);
    ASSERT_EQ(t.size(), 29u) << t;
    EXPECT_EQ(t.substr(19, 4), ".250");
    EXPECT_TRUE((t[23] == '+' || t[23] == '-') && t[26] == ':') << t;
}

TEST(LoggerQueue, KeepsOrderAcrossRestartsAndCountsWhatTheBoundDrops) {
    TestWorkdir work;
    const std::string path = work.bin() + "/q.txt";
    std::string why, line;
    long end = 0, end2 = 0;
    {
        DiskQueue q;
        ASSERT_EQ(q.open(path, 3, &why), 0) << why;
        for (int i = 1; i <= 5; ++i) ASSERT_EQ(q.push("m" + std::to_string(i), &why), 0);
        EXPECT_EQ(q.dropped(), 2);
        EXPECT_EQ(q.pending(), 3);
        ASSERT_TRUE(q.next(&line, &end));
        EXPECT_EQ(line, "m3");
        ASSERT_TRUE(q.next(&line, &end2));
        EXPECT_EQ(line, "m4");
        q.unread(end2, line.size());  // the library refused it: handed out again next
        ASSERT_TRUE(q.next(&line, &end2));
        EXPECT_EQ(line, "m4");
        q.ack(end);  // m3 arrived; m4 was in flight when the run ended
    }
    {
        DiskQueue q;
        ASSERT_EQ(q.open(path, 3, &why), 0);
        EXPECT_EQ(q.pending(), 2);
        ASSERT_TRUE(q.next(&line, &end));
        EXPECT_EQ(line, "m4");
        ASSERT_TRUE(q.next(&line, &end2));
        EXPECT_EQ(line, "m5");
        EXPECT_FALSE(q.next(&line, &end));
        q.ack(end2);
        EXPECT_EQ(q.pending(), 0);
        EXPECT_EQ(fs::file_size(path), 0u);  // all sent: the file starts again
        ASSERT_EQ(q.push("m6", &why), 0);
        ASSERT_TRUE(q.next(&line, &end));
        EXPECT_EQ(line, "m6");
        q.ack(end);
        EXPECT_EQ(q.pending(), 0);
    }
    // A line a crash cut short is not sent.
    { std::ofstream(path, std::ios::app) << "m7\nm8-cut"; }
    DiskQueue q;
    ASSERT_EQ(q.open(path, 3, &why), 0);
    EXPECT_EQ(q.pending(), 1);
    ASSERT_TRUE(q.next(&line, &end));
    EXPECT_EQ(line, "m7");
    EXPECT_FALSE(q.next(&line, &end));
}

}  // namespace
