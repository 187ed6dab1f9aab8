// Shared state, the working-file helpers and the register numbers the pages compute.
#include "model/shared.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "model/registers.h"
#include "model/work_files.h"
#include "tests/support/test_workdir.h"

namespace {

TEST(SharedState, ResetGivesTheStartValues) {
    // 9 differs from every expected start value, so a variable that the reset skips shows up
    // below.
    for (int* v : {&gvCommu, &gvZKL_PVM, &gvZKL_CFG, &gvMenu_PVM, &gvMenu_CFG, &gvCFG, &gvAL,
                   &gvOther, &gvCali, &gQuit, &gvChan, &gvAL_idx, &gvLang, &gvCOM, &gvID})
        *v = 9;
    Reset_Shared_State();
    for (int v : {gvCommu, gvZKL_PVM, gvZKL_CFG, gvMenu_PVM, gvMenu_CFG, gvCFG, gvAL, gvOther,
                  gvCali, gQuit, gvLang, gvCOM})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(gvChan, 1);
    EXPECT_EQ(gvAL_idx, 1);
    EXPECT_EQ(gvID, 1);
}

TEST(WorkFiles, WholeFilesAndTheirFailures) {
    TestWorkdir wd;
    std::string why = "untouched";
    // A success leaves the caller's reason text as it was.
    EXPECT_EQ(Write_Work_File("a.txt", "one\n\ntwo\nrest", &why), 0);
    EXPECT_EQ(why, "untouched");
    EXPECT_EQ(wd.read("a.txt"), "one\n\ntwo\nrest");
    std::vector<std::string> lines = {"stale"};
    EXPECT_EQ(Read_Work_Lines("a.txt", &lines), 0);
    // The old content is replaced and the empty line kept, but "rest" is dropped because no
    // newline ends it.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "two"}));
    // A missing file still empties the vector, so lines of an earlier read cannot be taken for its
    // content.
    EXPECT_EQ(Read_Work_Lines("missing.txt", &lines), -1);
    EXPECT_TRUE(lines.empty());

    // The reason goes to the caller; without a place for it the failure is still reported.
    std::filesystem::create_directory(wd.bin() + "/dir.txt");
    // A folder of that name makes the write fail.
    EXPECT_EQ(Write_Work_File("dir.txt", "x", &why), -1);
    // rfind from position 0 tests for the prefix only; the reason after it is left open.
    EXPECT_EQ(why.rfind("Cannot write dir.txt: ", 0), 0u) << why;
    EXPECT_EQ(Write_Work_File("dir.txt", "x", nullptr), -1);

    EXPECT_EQ(Write_Saved_Address(7, &why), 0);
    EXPECT_EQ(wd.read("ZKL_ID.txt"), "7\n");
    int value = -1;
    EXPECT_EQ(Read_Work_Int("ZKL_ID.txt", &value), 0);
    EXPECT_EQ(value, 7);
    // Digits after a leading letter are not picked out: the read fails instead of giving 12.
    wd.write("bad.txt", "x12\n");
    value = -1;
    EXPECT_EQ(Read_Work_Int("bad.txt", &value), -1);
    EXPECT_EQ(Read_Work_Int("missing.txt", &value), -1);
}

TEST(Registers, PerChannelAndPerAlarmNumbers) {
    struct Case {
        int reg, expected;
    };
    // Most blocks are evenly spaced: REG_PARAS(3) is 32 * 2 = 64, and REG_RANGE(4, 5) is 128 + 6 *
    // 3 + 5 = 151. REG_CALI is not: its blocks 1 to 4 begin at 0x2003, 0x2013, 0x2033 and 0x2043,
    // with a double step between 2 and 3, so a single multiplication by the first argument would
    // miss blocks 3 and 4.
    for (const Case& c :
         {Case{REG_PARAS(3), 64}, Case{REG_PV(1), 156}, Case{REG_AUX(4), 187}, Case{REG_AD(3), 184},
          Case{REG_RANGE(1, 3), 131}, Case{REG_RANGE(2, 0), 134}, Case{REG_RANGE(4, 5), 151},
          Case{REG_ALARM(1), 207}, Case{REG_ALARM(3), 219}, Case{REG_SN_SHOWN(1), 198},
          Case{REG_SN_SHOWN(3), 204}, Case{REG_CALI(1, 1), 0x2003}, Case{REG_CALI(1, 8), 0x200A},
          Case{REG_CALI(2, 8), 0x201A}, Case{REG_CALI(3, 1), 0x2033}, Case{REG_CALI(3, 8), 0x203A},
          Case{REG_CALI(4, 1), 0x2043}})
        EXPECT_EQ(c.reg, c.expected);
}

}  // namespace
