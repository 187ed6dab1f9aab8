// Working files are replaced whole or not at all.
#include "model/work_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/full_disk.h"
#include "tests/support/test_workdir.h"

namespace fs = std::filesystem;

TEST(WorkFiles, WriteReplacesTheFileWithExactlyTheContent) {
    TestWorkdir wd;
    wd.write("ZKL_ID_BAUD_RTU.txt", "a much longer earlier content\n");
    std::string why = "untouched";
    const std::string content("7\n2\n3\n\0x\r\n", 10);
    EXPECT_EQ(Write_Work_File("ZKL_ID_BAUD_RTU.txt", content, &why), 0);
    EXPECT_EQ(why, "untouched");
    EXPECT_EQ(wd.read("ZKL_ID_BAUD_RTU.txt"), content);
    EXPECT_FALSE(wd.exists("ZKL_ID_BAUD_RTU.txt.tmp"));
}

// The disk fills up, entirely or half-way through the new content: the old content stays, also
// when the write does not wait for the disk.
TEST(WorkFiles, FullDiskKeepsTheOldContent) {
    using Writer = int (*)(const char*, const std::string&, std::string*);
    for (Writer write : {Write_Work_File, Write_Work_File_Unsynced})
        for (rlim_t room : {0, 3}) {
            SCOPED_TRACE(room);
            TestWorkdir wd;
            wd.write("ZKL_ID_BAUD_RTU.txt", "1\n0\n0\n");
            std::string why;
            {
                FullDisk full(room);
                EXPECT_LT(write("ZKL_ID_BAUD_RTU.txt", "17\n3\n2\n", &why), 0);
            }
            EXPECT_EQ(wd.read("ZKL_ID_BAUD_RTU.txt"), "1\n0\n0\n");
            EXPECT_NE(why.find("ZKL_ID_BAUD_RTU.txt"), std::string::npos) << why;
            EXPECT_NE(why.find("too large"), std::string::npos) << why;
            EXPECT_FALSE(wd.exists("ZKL_ID_BAUD_RTU.txt.tmp"));
            // With room again the same write goes through.
            EXPECT_EQ(write("ZKL_ID_BAUD_RTU.txt", "17\n3\n2\n", &why), 0);
            EXPECT_EQ(wd.read("ZKL_ID_BAUD_RTU.txt"), "17\n3\n2\n");
            EXPECT_FALSE(wd.exists("ZKL_ID_BAUD_RTU.txt.tmp"));
            EXPECT_EQ(Sync_Work_File("ZKL_ID_BAUD_RTU.txt"), 0);
        }
    EXPECT_LT(Sync_Work_File("Com_Stat_Used.txt"), 0);
}

TEST(WorkFiles, FolderInThePlaceOfTheFileIsReported) {
    TestWorkdir wd;
    fs::create_directory(wd.bin() + "/ALL_COM.txt");
    std::string why;
    EXPECT_LT(Write_Work_File("ALL_COM.txt", "x\n", &why), 0);
    EXPECT_EQ(why, "Cannot write ALL_COM.txt: Is a directory");
    EXPECT_TRUE(fs::is_directory(wd.bin() + "/ALL_COM.txt"));
    EXPECT_FALSE(wd.exists("ALL_COM.txt.tmp"));
}

// A file kept elsewhere behind a link stays there and gets the new content.
TEST(WorkFiles, LinkedFileIsWrittenWhereItLives) {
    TestWorkdir wd;
    fs::create_directory(wd.root() + "/keep");
    wd.write("../keep/Lang_type.txt", "0");
    fs::create_symlink("../keep/Lang_type.txt", wd.bin() + "/Lang_type.txt");
    EXPECT_EQ(Write_Work_File("Lang_type.txt", "2", nullptr), 0);
    EXPECT_TRUE(fs::is_symlink(wd.bin() + "/Lang_type.txt"));
    EXPECT_EQ(wd.read("../keep/Lang_type.txt"), "2");
}

// In a folder where no new file can be made, a file that may itself be written still is.
TEST(WorkFiles, ReadOnlyFolderStillTakesAWritableFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TestWorkdir wd;
    wd.write("Com_Stat_Used.txt", "1\n0\n0\n8\n1\n");
    fs::permissions(wd.bin(), fs::perms::owner_read | fs::perms::owner_exec);
    std::string why;
    const int written = Write_Work_File("Com_Stat_Used.txt", "3\n1\n0\n8\n2\n", &why);
    const int fresh = Write_Work_File("ZKL_ID.txt", "5\n", &why);
    fs::permissions(wd.bin(), fs::perms::owner_all);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(wd.read("Com_Stat_Used.txt"), "3\n1\n0\n8\n2\n");
    EXPECT_LT(fresh, 0);
    EXPECT_EQ(why, "Cannot write ZKL_ID.txt: Permission denied");
}
