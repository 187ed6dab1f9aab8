// Snapshots against the simulated module on the virtual clock: save, restore, compare, the
// failures a restore must own up to, the files it must refuse, and undo.
#include "model/snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "model/registers.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "tests/support/silencing_backend.h"
#include "tests/support/test_workdir.h"

namespace {

class SnapshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        module_ = OpenSimulatedCom3(wd_, std::make_shared<std::set<int>>());
        ASSERT_TRUE(module_);
    }
    void TearDown() override {
        CloseCom(3);
        Rs232SetBackend(nullptr);
        ClockSetVirtual(false);
        Snapshot_history_stamp("");
        Modbus_Reset_State();
    }
    Snapshot Save(int mask = SNAP_ALL) {
        Snapshot s;
        std::string why;
        EXPECT_EQ(Snapshot_read(mask, nullptr, &s, &why), SNAP_OK) << why;
        return s;
    }
    int Differences(const Snapshot& a, const Snapshot& b, int mask = SNAP_ALL) {
        int n = -1;
        Snapshot_compare(a, b, mask, &n);
        return n;
    }
    // Registers a restore writes that take any value: set the module elsewhere.
    void Disturb() {
        module_->setReg(REG_PARAS(2) + 0, 777);     // SV of channel 2
        module_->setReg(REG_PARAS(4) + 7, 123);     // PB of channel 4
        module_->setReg(REG_ALARM(3) + 1, 0xFF38);  // alarm 3's first value, -200
        module_->setReg(REG_RANGE(1, 5), 4321);
        module_->setReg(REG_TR_OFFSET, 5);
    }
    TestWorkdir wd_;
    std::shared_ptr<zklsim::Module> module_;
};

TEST_F(SnapshotTest, SaveRestoreIntoAnotherModuleAndCompareShowsNone) {
    module_->setReg(REG_PARAS(3) + 0, 0xFFF6);  // a negative SV survives the file
    const std::string path = wd_.bin() + "/module.zkls";
    std::string why;
    ASSERT_EQ(Snapshot_save(path, SNAP_ALL, nullptr, &why), SNAP_OK) << why;
    const std::string text = wd_.read("module.zkls");
    // The text a person reads: identity, and every register with its name and shown value.
    EXPECT_NE(text.find("hardware 0x15\nfirmware 0x0A\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ch3            64  SV            -10  -1.0\n"), std::string::npos) << text;
    // No live value: PV, AD, Tr, status and outputs are absent.
    for (int live : {REG_PV(1), REG_AD(2), REG_TR, REG_STATUS, REG_DO})
        EXPECT_EQ(text.find(" " + std::to_string(live) + "  "), std::string::npos) << live;

    Snapshot file;
    ASSERT_EQ(Snapshot_read_file(path, &file, &why), 0) << why;
    Disturb();
    EXPECT_EQ(Differences(file, Save()), 5);

    SnapRestoreOptions o;
    SnapRestoreReport rep;
    EXPECT_EQ(Snapshot_restore(file, o, &rep), SNAP_OK) << Snapshot_report_text(rep);
    EXPECT_EQ(rep.written.size(), 5u);  // only what differed
    EXPECT_EQ(Differences(file, Save()), 0);
    EXPECT_EQ(module_->writesTo(REG_LINE).size() + module_->writesTo(REG_ADDR).size(), 0u);
}

// A write that fails half-way stops the restore: the report names it, what went in and what did
// not, and nothing says the restore succeeded.
TEST_F(SnapshotTest, FailedWriteStopsAndIsReported) {
    const Snapshot file = Save();
    Disturb();
    module_->addFault(zklsim::FailWrite(REG_ALARM(3) + 1));
    SnapRestoreReport rep;
    EXPECT_EQ(Snapshot_restore(file, SnapRestoreOptions(), &rep), SNAP_E_WRITE);
    ASSERT_TRUE(rep.has_failed);
    EXPECT_EQ(rep.failed.address, REG_ALARM(3) + 1);
    EXPECT_STREQ(rep.failed.name, "AL_VALUE1");
    ASSERT_EQ(rep.written.size(), 2u);  // the two channels' parameters went in first
    ASSERT_EQ(rep.not_written.size(), 2u);
    EXPECT_EQ(rep.not_written[0].address, REG_RANGE(1, 5));
    EXPECT_EQ(module_->reg(REG_RANGE(1, 5)), 4321);  // nothing after the failure was sent
    const std::string text = Snapshot_report_text(rep);
    EXPECT_NE(text.find("FAILED"), std::string::npos) << text;
    EXPECT_NE(text.find("Failed write: alarms 220 AL_VALUE1"), std::string::npos) << text;
    EXPECT_EQ(text.find("Restored"), std::string::npos) << text;
}

TEST_F(SnapshotTest, CancelledSaveWritesNoFile) {
    const std::string path = wd_.bin() + "/cut.zkls";
    wd_.write("old.zkls", "earlier\n");
    for (int stop_at : {0, 3}) {
        std::string why;
        auto progress = [&](int done, int) { return done < stop_at; };
        EXPECT_EQ(Snapshot_save(path, SNAP_ALL, progress, &why), SNAP_CANCELLED);
        EXPECT_FALSE(wd_.exists("cut.zkls"));
        EXPECT_EQ(Snapshot_save(wd_.bin() + "/old.zkls", SNAP_ALL, progress, &why), SNAP_CANCELLED);
        EXPECT_EQ(wd_.read("old.zkls"), "earlier\n");
    }
    // A read that fails part-way writes none either.
    module_->addFault(zklsim::FailRead(REG_RANGE(1, 0)));
    std::string why;
    EXPECT_LT(Snapshot_save(path, SNAP_ALL, nullptr, &why), 0);
    EXPECT_NE(why.find("no answer"), std::string::npos) << why;
    EXPECT_FALSE(wd_.exists("cut.zkls"));
}

// A file that is not a whole, consistent snapshot is refused with its line and why.
TEST_F(SnapshotTest, BadFilesAreRefusedWithTheirLine) {
    const std::string good = Snapshot_to_text(Save());
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    struct Case {
        std::string text, line, why;
    } cases[] = {
        {"", "line 1:", "not a module snapshot"},
        {replace("format 1", "format 2"), "line 2:", "format 2"},
        {good.substr(0, good.rfind('\n', good.size() / 2) + 1), "line ",
         "ends without its end line"},
        {replace("ch1             1  RAMP", "ch1             0  SV   "),
         "line 11:", "appears twice"},
        {replace("ch1             0  SV", "ch1             1  SV"), "line 10:", "is RAMP, not SV"},
        {replace("ch1             0  SV", "ch1             0  XV"), "line 10:", "is SV, not XV"},
        {replace("line          155  ADDR            1  1",
                 "line          155  ADDR          300  300"),
         "line ", "not a number in 1..247"},
        {replace(" 250  25.0\n", " 250  25.1\n"), "line ", "does not match raw"},
        {replace("hardware 0x15", "hardware 0x1G5"), "line 4:", "hardware code"},
        {replace("\nend ", "\nbogus line\nend "), "line ", "unknown line"},
    };
    for (const Case& c : cases) {
        Snapshot s;
        std::string why;
        EXPECT_EQ(Snapshot_from_text(c.text, &s, &why), -1) << c.why;
        EXPECT_EQ(why.rfind(c.line, 0), 0u) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    Snapshot s;
    std::string why;
    EXPECT_EQ(Snapshot_from_text(good, &s, &why), 0) << why;
    EXPECT_EQ(Snapshot_to_text(s), good);
}

// Another hardware code or firmware: refused before any write unless the user confirmed.
TEST_F(SnapshotTest, OtherModuleRefusedUnlessConfirmed) {
    Snapshot file = Save();
    file.fw = 0x0B;
    Disturb();
    const size_t before = module_->writes().size();
    SnapRestoreReport rep;
    SnapRestoreOptions o;
    EXPECT_EQ(Snapshot_restore(file, o, &rep), SNAP_E_OTHER_MODULE);
    EXPECT_NE(rep.why.find("firmware 0x0B, the module is hardware 0x15 firmware 0x0A"),
              std::string::npos)
        << rep.why;
    EXPECT_EQ(module_->writes().size(), before);
    o.other_module_ok = true;
    EXPECT_EQ(Snapshot_restore(file, o, &rep), SNAP_OK) << Snapshot_report_text(rep);
}

// Chosen groups only; the line group only when asked, address then line setting, the link
// following.
TEST_F(SnapshotTest, ChosenGroupsAndTheLineLast) {
    Snapshot file = Save();
    Disturb();
    SnapRestoreReport rep;
    SnapRestoreOptions o;
    o.mask = SNAP_BIT(SNAP_RANGES);
    EXPECT_EQ(Snapshot_restore(file, o, &rep), SNAP_OK);
    EXPECT_EQ(Differences(file, Save()), 4);

    // The module moved to address 9 on 19200 8N1; the snapshot takes it back to 1 on 9600 8N1.
    module_->setConfigLine(9, 5);
    gvID = 9;
    CloseCom(3);
    ASSERT_GE(OpenComConfig(3, "COM3", 19200, 0, 8, 1, 0, 0), 0);
    std::vector<int> reopened;
    o.mask = SNAP_BIT(SNAP_LINE);
    o.reopen_line = [&](int code) {
        reopened.push_back(code);
        int baud = 0, parity = 0, stop = 0;
        Line_code_settings(code, &baud, &parity, &stop);
        CloseCom(3);
        return OpenComConfig(3, "COM3", baud, parity, 8, stop, 0, 0);
    };
    EXPECT_EQ(Snapshot_restore(file, o, &rep), SNAP_OK) << Snapshot_report_text(rep);
    EXPECT_EQ(reopened, std::vector<int>{4});
    EXPECT_EQ(gvID, 1);
    EXPECT_EQ(module_->address(), 1);
    ASSERT_EQ(rep.written.size(), 2u);
    EXPECT_EQ(rep.written[0].address, REG_ADDR);
    EXPECT_EQ(rep.written[1].address, REG_LINE);
}

// Each restore leaves what it changed in the history; undo puts the last one back, then the one
// before.
TEST_F(SnapshotTest, UndoPutsBackTheLastRestore) {
    const Snapshot original = Save();
    Disturb();
    const Snapshot disturbed = Save();
    SnapRestoreOptions o;
    o.history = "restore";
    SnapRestoreReport rep;
    ASSERT_EQ(Snapshot_restore(original, o, &rep), SNAP_OK);
    EXPECT_FALSE(rep.history_path.empty());
    EXPECT_EQ(Differences(original, Save()), 0);

    ASSERT_EQ(Snapshot_undo_last(SnapRestoreOptions(), &rep), SNAP_OK) << Snapshot_report_text(rep);
    EXPECT_EQ(Differences(disturbed, Save()), 0);
    EXPECT_EQ(Snapshot_undo_last(SnapRestoreOptions(), &rep), SNAP_E_NOTHING);
    EXPECT_NE(rep.why.find("no write to undo"), std::string::npos);
}

// The history keeps the newest hundred snapshots and the newest is the one undo takes.
TEST_F(SnapshotTest, HistoryKeepsTheNewestHundred) {
    const Snapshot s = Save(SNAP_BIT(SNAP_OPTIONS));
    std::string why, last;
    for (int k = 0; k < 103; ++k) last = Snapshot_history_save(s, "w" + std::to_string(k), &why);
    ASSERT_FALSE(last.empty()) << why;
    EXPECT_EQ(Snapshot_history_last(), last);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(Snapshot_history_dir())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 100);
}

// Writes in one millisecond share the clock's stamp: each still gets its own file, and the
// newest is the last one written whatever its word, also after an undo of it.
TEST_F(SnapshotTest, HistoryOrdersWritesOfOneMillisecondAsTheyCame) {
    const Snapshot s = Save(SNAP_BIT(SNAP_OPTIONS));
    Snapshot_history_stamp("20270103-151000-123");
    std::string why;
    std::vector<std::string> paths;
    for (const char* what : {"write-to-CH", "initialise", "write-to-CH", "a"}) {
        paths.push_back(Snapshot_history_save(s, what, &why));
        ASSERT_FALSE(paths.back().empty()) << why;
        EXPECT_EQ(Snapshot_history_last(), paths.back()) << what;
    }
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size());
    SnapRestoreReport rep;
    ASSERT_EQ(Snapshot_undo_last(SnapRestoreOptions(), &rep), SNAP_OK) << rep.why;
    EXPECT_EQ(rep.history_path, paths[3]);
    EXPECT_EQ(Snapshot_history_last(), paths[2]);
    // The next write comes after the undone one, not in its place.
    const std::string next = Snapshot_history_save(s, "a", &why);
    EXPECT_EQ(Snapshot_history_last(), next);
    EXPECT_NE(next, paths[3]);
}

}  // namespace
