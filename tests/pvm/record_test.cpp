// The hourly PV record files written at the end of each polling cycle.
#include <filesystem>
#include <fstream>

#include "app/main.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"
#include "tests/pvm/pvm_fixture.h"
#include "tests/support/full_disk.h"

namespace fs = std::filesystem;

namespace {

const char kHeader[] = "TIME\tPV-CH1\tPV-CH2\tPV-CH3\tPV-CH4\t\n";

}  // namespace

class PvmRecordTest : public PvmTest {
  protected:
    void SetUp() override {
        PvmTest::SetUp();
        setChannel(1, 1, 253);
        module_->setOpenInput(2, true);
        setChannel(3, 1, 1012);
        setChannel(4, 1, 998);
        CallMenuCallback(gvMenu_PVM, PVM_MENU_PV_LOG);  // logging on
    }
    void cycle() {
        for (int i = 0; i < 4; ++i) tick();
    }
};

TEST_F(PvmRecordTest, OneLinePerCycleAndOneFilePerHour) {
    ASSERT_EQ(gvlog_On, 1);
    ASSERT_EQ(checked(PVM_MENU_PV_LOG), 1);
    UiSetFixedDateTime(2019, 3, 5, 14, 7, 31);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_TRUE(fs::is_empty(wd_.root() + "/Record"));  // no line before the cycle ends
    tick();
    const std::string first = std::string(kHeader) + "14:07:31\t25.3\tOPEN\t101.2\t99.8\tOK\t\n";
    EXPECT_EQ(record("ZKL_PV_2019-03-05_14.txt"), first);

    // Channel 4 fails: its column shows RxNG and the line ends in NG, with no second header.
    UiSetFixedDateTime(2019, 3, 5, 14, 7, 36);
    for (int i = 0; i < 3; ++i) tick();
    silence({18 + 96});
    tick();
    const std::string second = first + "14:07:36\t25.3\tOPEN\t101.2\tRxNG\tNG\t\n";
    EXPECT_EQ(record("ZKL_PV_2019-03-05_14.txt"), second);
    silence({});

    // Switched off and on again within the hour: same file, no second header.
    CallMenuCallback(gvMenu_PVM, PVM_MENU_PV_LOG);
    EXPECT_EQ(gvlog_On, 0);
    cycle();
    EXPECT_EQ(record("ZKL_PV_2019-03-05_14.txt"), second);
    CallMenuCallback(gvMenu_PVM, PVM_MENU_PV_LOG);
    UiSetFixedDateTime(2019, 3, 5, 14, 59, 59);
    cycle();
    const std::string third = second + "14:59:59\t25.3\tOPEN\t101.2\t99.8\tOK\t\n";
    EXPECT_EQ(record("ZKL_PV_2019-03-05_14.txt"), third);

    // The next hour starts a new file with its header; the old one is left alone.
    UiSetFixedDateTime(2019, 3, 5, 15, 0, 2);
    cycle();
    EXPECT_EQ(record("ZKL_PV_2019-03-05_15.txt"),
              std::string(kHeader) + "15:00:02\t25.3\tOPEN\t101.2\t99.8\tOK\t\n");
    EXPECT_EQ(record("ZKL_PV_2019-03-05_14.txt"), third);
}

TEST_F(PvmRecordTest, MissingRecordFolderIsCreated) {
    fs::remove_all(wd_.root() + "/Record");
    UiSetFixedDateTime(2020, 12, 31, 23, 59, 58);
    cycle();
    EXPECT_EQ(record("ZKL_PV_2020-12-31_23.txt"),
              std::string(kHeader) + "23:59:58\t25.3\tOPEN\t101.2\t99.8\tOK\t\n");
    EXPECT_EQ(fs::current_path(), fs::canonical(wd_.bin()));
}

TEST_F(PvmRecordTest, UnwritableRecordFolderDropsTheLineAndSaysWhy) {
    fs::remove_all(wd_.root() + "/Record");
    std::ofstream(wd_.root() + "/Record") << "a file where the folder should be";
    cycle();
    EXPECT_EQ(gvChan, 1);
    EXPECT_EQ(text(kStatusCtrl[3]), "OK");  // polling goes on
    EXPECT_NE(text(PVM_LOGMSG).find("../Record"), std::string::npos);
    EXPECT_EQ(color(PVM_LOGMSG), VAL_RED);

    fs::remove(wd_.root() + "/Record");
    cycle();
    EXPECT_EQ(text(PVM_LOGMSG), "");
}

// The disk is full when the hour's file is made: no line, and the reason shown. Once there is
// room again the file starts with its header.
TEST_F(PvmRecordTest, FullDiskAtTheHoursFirstLineStillGivesTheFileItsHeader) {
    UiSetFixedDateTime(2023, 4, 5, 6, 7, 8);
    {
        FullDisk full;
        cycle();
    }
    EXPECT_NE(text(PVM_LOGMSG).find("ZKL_PV_2023-04-05_06.txt"), std::string::npos)
        << text(PVM_LOGMSG);
    EXPECT_EQ(gvChan, 1);  // polling goes on
    UiSetFixedDateTime(2023, 4, 5, 6, 7, 12);
    cycle();
    EXPECT_EQ(record("ZKL_PV_2023-04-05_06.txt"),
              std::string(kHeader) + "06:07:12\t25.3\tOPEN\t101.2\t99.8\tOK\t\n");
    EXPECT_EQ(text(PVM_LOGMSG), "");
}

// Files a full disk left behind: empty, with half a header, or with lines and no header.
TEST_F(PvmRecordTest, FileWithoutItsHeaderGetsIt) {
    struct Case {
        const char* before;
        std::string after;
    };
    const std::string line = "06:07:08\t25.3\tOPEN\t101.2\t99.8\tOK\t\n";
    const Case cases[] = {
        {"", kHeader + line},
        {"TIME\tPV-C", kHeader + line},
        {"05:59:59\t1.0\t2.0\t3.0\t4.0\tOK\t\n",
         kHeader + std::string("05:59:59\t1.0\t2.0\t3.0\t4.0\tOK\t\n") + line},
    };
    UiSetFixedDateTime(2023, 4, 5, 6, 7, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        std::ofstream(wd_.root() + "/Record/ZKL_PV_2023-04-05_06.txt", std::ios::binary)
            << c.before;
        cycle();
        EXPECT_EQ(record("ZKL_PV_2023-04-05_06.txt"), c.after);
    }
}

// The disk fills up in the middle of a line: the file goes back to its last whole line.
TEST_F(PvmRecordTest, LineCutShortByAFullDiskIsTakenBack) {
    UiSetFixedDateTime(2023, 4, 5, 6, 7, 8);
    cycle();
    const std::string first = record("ZKL_PV_2023-04-05_06.txt");
    ASSERT_EQ(first, std::string(kHeader) + "06:07:08\t25.3\tOPEN\t101.2\t99.8\tOK\t\n");
    {
        FullDisk full(first.size() + 5);
        cycle();
    }
    EXPECT_EQ(record("ZKL_PV_2023-04-05_06.txt"), first);
    EXPECT_NE(text(PVM_LOGMSG), "");
    UiSetFixedDateTime(2023, 4, 5, 6, 7, 20);
    cycle();
    EXPECT_EQ(record("ZKL_PV_2023-04-05_06.txt"),
              first + "06:07:20\t25.3\tOPEN\t101.2\t99.8\tOK\t\n");
}
