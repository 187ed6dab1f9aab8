// Several simulated modules on one line, in process on the virtual clock: the survey finds
// exactly their addresses, the queue asks each in turn, a silent module fails on its own and
// costs the others at most one time-out, comes back by itself, and two modules at one address
// show as a collision.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "model/bus_poll.h"
#include "model/registers.h"
#include "model/traffic_text.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "sim/sim_link.h"
#include "sim/sim_options.h"
#include "sim/zkl_sim.h"
#include "tests/support/test_workdir.h"

namespace {

// Has to agree with the COM5 line SetUp puts into COM_Map.txt and with the name Open passes to
// OpenComConfig.
constexpr int kPort = 5;
// In seconds, far below the 1.0 s Open gives the port, so elapsed time shows which of the two
// time-outs a call used.
constexpr double kSurveyTimeout = 0.02;

zklsim::Config ModuleAt(int address, int firmware) {
    zklsim::Config c;
    c.address = address;
    c.firmware = firmware;
    c.thermal = false;
    return c;
}

// Gives each test an empty bus on the virtual clock. A test adds its modules, calls Open, then
// surveys or runs queue rounds. The bus stays shared with the backend, so modules can still be
// silenced or changed after the port is open.
class BusLine : public ::testing::Test {
  protected:
    void SetUp() override {
        ClockSetVirtual(true);
        bus_ = std::make_shared<zklsim::Bus>();
        Rs232SetBackend(zklsim::MakeInProcessBackend(bus_));
        work_.write("COM_Map.txt", "COM5=/sim\n");
        Modbus_Reset_State();
    }
    // The port is closed while the simulated backend is still installed. The backend and the clock
    // mode outlive the fixture object, so both are put back for whatever test runs next.
    void TearDown() override {
        CloseCom(kPort);
        Modbus_Reset_State();
        Rs232SetBackend(nullptr);
        ClockSetVirtual(false);
    }
    // Returns the module itself, so a test can alter its registers or faults while it is on the
    // line. Adding an address twice is allowed here; the collision test depends on it.
    std::shared_ptr<zklsim::Module> Add(int address, int firmware = 0x0A) {
        auto m = std::make_shared<zklsim::Module>(ModuleAt(address, firmware));
        bus_->add(m);
        return m;
    }
    void Open() {
        // A failed ASSERT leaves only this helper, not the calling test, and gvCOM is then not
        // set.
        ASSERT_GE(OpenComConfig(kPort, "COM5", 9600, 0, 8, 1, 0, 0), 0) << ComLastErrorText(kPort);
        ASSERT_GE(SetComTime(kPort, 1.0), 0);
        // The Modbus and bus calls take no port argument; they work on the port named here.
        gvCOM = kPort;
    }
    // Keeps every positive result, so an address where two modules collide (result 2) would be
    // listed as well. Silence (0) and errors (negative) are dropped. Addresses are walked upwards,
    // so the tests can index the list in address order.
    std::vector<Bus_Module> Survey() {
        std::vector<Bus_Module> found;
        for (int a = kBus_First_Address; a <= kBus_Last_Address; ++a) {
            Bus_Module m;
            if (Bus_Survey_Address(a, kSurveyTimeout, &m) > 0) found.push_back(m);
        }
        return found;
    }
    // One round of the queue: the indexes asked and how long it took.
    double Round(Bus_Queue* q, std::vector<int>* asked = nullptr) {
        // The time is taken from the virtual clock, so the result is simulated bus time and exact
        // limits can be set on it. The guard ends the loop after 100 turns should the queue never
        // report a finished round.
        const double start = ClockNow();
        bool done = false;
        for (int guard = 0; !done && guard < 100; ++guard) {
            int index = -1;
            Bus_Queue_Turn(q, &index, &done);
            if (asked) asked->push_back(index);
        }
        return ClockNow() - start;
    }

    TestWorkdir work_;
    std::shared_ptr<zklsim::Bus> bus_;
};

TEST_F(BusLine, SurveyFindsExactlyTheModulesWithTheirIdentity) {
    Add(2, 0x0A);
    auto m5 = Add(5, 0x0B);
    // The low 12 bits of register 198 hold the running number, which must come back as the "#77"
    // of the serial text.
    m5->setReg(198, 0xA000 | 77);  // running number 77
    Add(247, 0x0C);
    Open();
    const std::vector<Bus_Module> found = Survey();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].address, 2);
    EXPECT_EQ(found[1].address, 5);
    EXPECT_EQ(found[2].address, 247);
    EXPECT_EQ(found[1].version.hw, HW_CODE_ZKL);
    EXPECT_EQ(found[1].version.fw, 0x0B);
    EXPECT_EQ(found[1].serial, "19-01-10 #77");
    EXPECT_EQ(found[2].version.fw, 0x0C);
    // Each silent address cost the short time-out, not the port's second; the port's time-out
    // and the link's quiet time are back afterwards.
    EXPECT_DOUBLE_EQ(Mobus_Quiet_Seconds(), 0.3);
    Bus_Module none;
    const double before = ClockNow();
    EXPECT_EQ(Bus_Survey_Address(9, kSurveyTimeout, &none), 0);
    // The port's own time-out would have cost at least 1.0 s here.
    EXPECT_LT(ClockNow() - before, 0.1);
    bus_->at(5)->setSilent(true);
    const double t0 = ClockNow();
    int v = 0;
    EXPECT_LT(Mobus_RW_datas(5, MB_READ_HOLDING, REG_VERSION, 1, 0.0f, &v), 0);
    EXPECT_GT(ClockNow() - t0, 0.9);  // the port's own 1.0 s again
}

TEST_F(BusLine, LateAnswerIsNeverTakenForTheNextAddress) {
    auto slow = Add(4);
    zklsim::Faults late;
    late.delay = -1;
    late.delaySeconds = 0.06;  // past the survey's time-out
    slow->setFaults(late);
    Add(6);
    Open();
    const std::vector<Bus_Module> found = Survey();
    // The answer from 4 arrives 0.06 s after its request, when the survey has already moved on.
    // Credited to a later address, it would add a second entry; accepted late, it would list 4.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].address, 6);
}

TEST_F(BusLine, SurveyOnAClosedPortReportsThePort) {
    Add(1);
    gvCOM = kPort;  // never opened
    Bus_Module m;
    // Negative, not 0: a caller can tell a port that does not work from an address where nobody
    // answers.
    EXPECT_LT(Bus_Survey_Address(1, kSurveyTimeout, &m), 0);
}

TEST_F(BusLine, QueueAsksEachModuleItsOwnRegisters) {
    auto a = Add(3);
    auto b = Add(4);
    auto c = Add(7);
    a->setPv(1, 123);
    // Sent as the 16-bit word 65491 and expected back as -45, so the reading must be
    // sign-extended. Channels count from 1 here but from 0 in pv[].
    b->setPv(2, static_cast<uint16_t>(-45));
    c->setOpenInput(3, true);
    c->setRawTr(311);
    Open();
    Bus_Queue q;
    for (int addr : {3, 4, 7}) {
        // Only the address is filled in; all else the checks below look at has to come from the
        // queue's own requests.
        Bus_Module m;
        m.address = addr;
        q.modules.push_back(m);
    }
    std::vector<int> asked;
    Round(&q, &asked);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    for (const Bus_Module& m : q.modules) EXPECT_TRUE(m.ok) << m.address << " " << m.why;
    EXPECT_EQ(q.modules[0].pv[0], 123);
    EXPECT_EQ(q.modules[1].pv[1], -45);
    EXPECT_EQ(q.modules[2].pv[2], 32767);
    EXPECT_EQ(q.modules[2].tr, 311);
    // Each module heard only requests to its own address, and each its DPs only once.
    Round(&q);
    // The request lists cover both rounds, so a count of 1 means the second round did not read the
    // DPs again.
    for (const auto& mod : bus_->modules()) {
        int dp_reads = 0;
        for (const zklsim::Request& r : mod->requests()) {
            EXPECT_EQ(r.slave, mod->address());
            if (r.address == REG_DP(1)) ++dp_reads;
        }
        EXPECT_EQ(dp_reads, 1) << mod->address();
    }
}

TEST_F(BusLine, SilentModuleFailsAloneBacksOffAndComesBack) {
    Add(1);
    auto silent = Add(2);
    Add(3);
    Open();
    Bus_Queue q;
    for (int addr : {1, 2, 3}) {
        Bus_Module m;
        m.address = addr;
        q.modules.push_back(m);
    }
    Round(&q);  // DPs known
    // The first round also reads the DPs and so takes longer; only this second one is a fair
    // measure of a normal round.
    const double normal = Round(&q);
    silent->setSilent(true);
    // The time-out, the pause before it and the quiet time after it.
    const double one_timeout = 1.0 + kBus_Wait + 0.3 + 0.01;
    std::vector<int> asked_of_silent;
    for (int r = 0; r < 40; ++r) {
        std::vector<int> asked;
        const double took = Round(&q, &asked);
        // Holds in each of the 40 rounds, so a silent module may not be retried within one round.
        EXPECT_LE(took, normal + one_timeout) << "round " << r;
        EXPECT_TRUE(q.modules[0].ok && q.modules[2].ok) << "round " << r;
        EXPECT_FALSE(q.modules[1].ok);
        for (int i : asked)
            if (i == 1) asked_of_silent.push_back(r);
    }
    EXPECT_NE(q.modules[1].why.find("no answer from slave 2"), std::string::npos)
        << q.modules[1].why;
    // Asked less and less often, yet never given up: at least every kBus_Max_Skip + 1 rounds.
    ASSERT_GE(asked_of_silent.size(), 4u);
    EXPECT_LT(asked_of_silent.size(), 12u);
    for (size_t i = 1; i < asked_of_silent.size(); ++i)
        EXPECT_LE(asked_of_silent[i] - asked_of_silent[i - 1], kBus_Max_Skip + 1);
    silent->setSilent(false);
    // The module may have just begun its longest pause, so it can take kBus_Max_Skip + 1 rounds
    // until it is asked again.
    for (int r = 0; r < kBus_Max_Skip + 1 && !q.modules[1].ok; ++r) Round(&q);
    EXPECT_TRUE(q.modules[1].ok) << q.modules[1].why;
    EXPECT_EQ(q.modules[1].skip, 0);
    EXPECT_LE(Round(&q), normal + 0.01);
}

TEST_F(BusLine, TwoModulesAtOneAddressShowAsACollision) {
    auto a = Add(1);
    auto b = Add(1);
    b->setReg(198, 0xA000 | 999);  // another serial number
    a->setPv(1, 100);
    b->setPv(1, 200);
    Open();
    Bus_Queue q;
    Bus_Module m;
    m.address = 1;
    q.modules.push_back(m);
    Bus_Module surveyed;
    EXPECT_EQ(Bus_Survey_Address(1, kSurveyTimeout, &surveyed), 2);
    EXPECT_EQ(surveyed.address, 1);
    // The survey above reports the collision by its result; here the queue has to reach the same
    // verdict from its own polling, judged on the module's entry after the rounds.
    for (int r = 0; r < 12; ++r) Round(&q);
    EXPECT_FALSE(q.modules[0].ok);
    EXPECT_TRUE(Bus_Collision_Suspected(q.modules[0])) << q.modules[0].why;
    EXPECT_GT(bus_->collisions(), 0u);
}

// The tap is a plain function with no object behind it, so the lines it is given collect in a
// global that the test clears before each case.
std::vector<std::string> gvSeen;
void Keep(const Mobus_Exchange& e) {
    gvSeen.push_back(Traffic_Line(e));
}

TEST_F(BusLine, TrafficLinesSayWhatEachTransactionMeantAndHowItEnded) {
    auto m = Add(3);
    m->setRawTr(311);
    Open();
    Mobus_Set_Traffic_Tap(Keep);
    gvSeen.clear();
    int v[2] = {0, 0};
    // For function 3 word is the number of registers to read, for function 6 the value to write:
    // 0xFFF1 is -15, shown as -1.5.
    struct Case {
        const char* what;
        zklsim::Faults faults;
        int function, reg, word;
        std::string meaning, result;
    };
    zklsim::Faults none, crc, exc, echo;
    crc.badCrc = 1;
    exc.exception = 1;
    exc.exceptionCode = 2;
    echo.wrongEcho = 1;
    const Case cases[] = {
        {"read Tr", none, 3, REG_TR, 1, "slave 3 read 1 from 206 (TR) = 31.1", "OK"},
        {"read SV CH2", none, 3, 32, 1, "slave 3 read 1 from 32 (SV CH2) = ", "OK"},
        {"write the offset", none, 6, REG_TR_OFFSET, 0xFFF1, "slave 3 write 153 (TR_OFFSET) = -1.5",
         "OK"},
        {"wrong CRC", crc, 3, REG_TR, 1, "slave 3 read 1 from 206 (TR)", "wrong CRC"},
        {"exception", exc, 3, REG_TR, 1, "slave 3 read 1 from 206 (TR)", "exception 2"},
        {"wrong echo", echo, 6, REG_DO, 1, "slave 3 write 152 (DO) = 1", "wrong echo"},
        {"nobody there", none, 3, REG_VERSION, 1, "slave 9 read 1 from 7936 (VERSION)", "time-out"},
    };
    // Set by the first case, a full answer; every later line must have its meaning at the same
    // position.
    std::size_t meaningAt = std::string::npos;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m->setFaults(c.faults);
        gvSeen.clear();
        // No module has address 9, so the time-out comes from an absent slave and not from a fault
        // setting.
        const int slave = c.result == "time-out" ? 9 : 3;
        Mobus_RW_datas(slave, c.function, c.reg, c.word, 0.1f, v);
        ASSERT_EQ(gvSeen.size(), 1u);
        EXPECT_NE(gvSeen[0].find(c.meaning), std::string::npos) << gvSeen[0];
        // Short answers and none at all keep the meaning in the column of a full answer.
        if (meaningAt == std::string::npos) meaningAt = gvSeen[0].find("\tslave ");
        EXPECT_EQ(gvSeen[0].find("\tslave "), meaningAt) << gvSeen[0];
        EXPECT_EQ(gvSeen[0].substr(gvSeen[0].rfind('\t') + 1), c.result) << gvSeen[0];
    }
    // gvSeen still holds the last case: slave 09, function 03, register 7936 as 1F 00, count 00
    // 01.
    EXPECT_NE(gvSeen[0].find("\tTX 09 03 1F 00 00 01"), std::string::npos) << gvSeen[0];
    Mobus_Set_Traffic_Tap(nullptr);
    gvSeen.clear();
    Mobus_RW_datas(3, 3, REG_TR, 1, 0.1f, v);
    EXPECT_TRUE(gvSeen.empty());
}

TEST(BusSimOptions, ModulesFromTheCommandLineAndCommandsWhileRunning) {
    // The argument count 9 given to ParseSimOptions below must follow any change to this list.
    const char* argv[] = {
        "zkl-sim",  "--link",          "/tmp/x",   "--module", "2:hw=0x150B,sn=17",
        "--module", "9:silent,open=3", "--module", "12"};
    zklsim::SimOptions o;
    std::string error;
    ASSERT_EQ(zklsim::ParseSimOptions(9, argv, &o, &error), 0) << error;
    zklsim::Bus bus;
    ASSERT_EQ(zklsim::PrepareBus(o, &bus), 0);
    ASSERT_EQ(bus.modules().size(), 3u);
    EXPECT_EQ(bus.at(2)->reg(0x1F00), 0x150B);
    EXPECT_EQ(bus.at(2)->reg(198) & 0xFFF, 17);
    EXPECT_EQ(bus.at(12)->reg(198) & 0xFFF, 12);  // its address, unless told
    EXPECT_TRUE(bus.at(9)->silent());
    EXPECT_EQ(bus.at(9)->reg(176), 32767);
    std::string reply;
    EXPECT_EQ(zklsim::BusCommand(&bus, "revive 9", &reply), 0);
    EXPECT_FALSE(bus.at(9)->silent());
    EXPECT_EQ(zklsim::BusCommand(&bus, "silence 12", &reply), 0);
    EXPECT_TRUE(bus.at(12)->silent());
    // In turn: an address with no module, an unknown command, a missing address and one argument
    // too many.
    for (const char* bad : {"silence 5", "mute 2", "revive", "revive 2 3"})
        EXPECT_LT(zklsim::BusCommand(&bus, bad, &reply), 0) << bad;

    // Among these, 0x1FFFF does not fit a 16-bit register and 4096 is one more than the 12-bit
    // running number can hold.
    for (const char* bad : {"0", "255", "2:hw=0x1FFFF", "2:sn=4096", "2:loud", "2:drop=0", "x"}) {
        const char* args[] = {"zkl-sim", "--link", "/tmp/x", "--module", bad};
        EXPECT_LT(zklsim::ParseSimOptions(5, args, &o, &error), 0) << bad;
        EXPECT_NE(error.find("--module"), std::string::npos) << error;
    }
}

}  // namespace
