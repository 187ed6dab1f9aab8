// Which folder each working file of a run goes to, from the program's folder and the
// environment.
#include "platform/work_dirs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Shared by the cases through fake_env, which takes nothing but a name and so has to find its
// values in a global.
std::map<std::string, std::string> gvEnv;  // the environment the choice sees

// Answers as getenv does: a null pointer for a name that is not set. The returned pointer points
// into gvEnv, so it holds only until that entry is changed or the map is assigned again.
const char* fake_env(const char* name) {
    // find, not operator[], which would insert the missing name and make an unset variable look
    // set from then on.
    const auto it = gvEnv.find(name);
    return it == gvEnv.end() ? nullptr : it->second.c_str();
}

// The program tree of one case: <root>/bin, with ../ui (staged) or ../share/zkl-config/ui
// (installed).
struct Tree {
    // Removes the whole tree from the disk when the Tree goes out of scope, so paths taken from it
    // must not be used after that.
    QTemporaryDir dir;
    std::string root() const { return dir.path().toStdString(); }
    std::string bin() const { return root() + "/bin"; }
    // Makes just one of the two ui folders. Work_Dirs_For gets no "installed" flag, so this layout
    // on the disk is what tells it the two apart.
    explicit Tree(bool installed) {
        fs::create_directories(bin());
        fs::create_directories(root() + (installed ? "/share/zkl-config/ui" : "/ui"));
    }
};

// The first two cases differ only in writable, which moves the folders from the tree to those
// under HOME. The first and third are both writable, but the installed layout makes the third per
// user all the same.
TEST(WorkDirs, ProgramFolderAndEnvironmentChooseTheFolders) {
    struct Case {
        const char* what;
        bool installed, writable;
        std::map<std::string, std::string> env;
        bool perUser;
        const char *settings, *logs, *records, *program;  // "<root>" / "<home>" stand in
    } cases[] = {
        {"staged and writable: beside the program",
         false,
         true,
         {{"HOME", "/h"}},
         false,
         "<root>/bin",
         "<root>/bin",
         "<root>/Record",
         "<root>"},
        {"staged, read-only: the XDG defaults",
         false,
         false,
         {{"HOME", "/h"}},
         true,
         "/h/.config/zkl-config",
         "/h/.local/state/zkl-config",
         "/h/.local/share/zkl-config/Record",
         "<root>"},
        {"installed, even where it may be written",
         true,
         true,
         {{"HOME", "/h"},
          {"XDG_CONFIG_HOME", "/c"},
          {"XDG_STATE_HOME", "/s"},
          {"XDG_DATA_HOME", "/d"}},
         true,
         "/c/zkl-config",
         "/s/zkl-config",
         "/d/zkl-config/Record",
         "<root>/share/zkl-config"},
        {"empty and relative XDG variables are ignored",
         true,
         false,
         {{"HOME", "/h"},
          {"XDG_CONFIG_HOME", ""},
          {"XDG_STATE_HOME", "rel"},
          {"XDG_DATA_HOME", "./d"}},
         true,
         "/h/.config/zkl-config",
         "/h/.local/state/zkl-config",
         "/h/.local/share/zkl-config/Record",
         "<root>/share/zkl-config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree(c.installed);
        // Must come before the call below, which reads its variables through fake_env.
        gvEnv = c.env;
        const WorkDirs d = Work_Dirs_For(tree.bin(), c.writable, fake_env);
        // Puts the temporary folder's real path in place of a leading "<root>" (6 characters):
        // "<root>/bin" becomes tree.root() + "/bin". Text such as "/h/.config/zkl-config" passes
        // unchanged.
        const auto expand = [&](std::string s) {
            if (s.rfind("<root>", 0) == 0) s = tree.root() + s.substr(6);
            return s;
        };
        EXPECT_EQ(d.perUser, c.perUser);
        EXPECT_EQ(d.settings, expand(c.settings));
        EXPECT_EQ(d.logs, expand(c.logs));
        EXPECT_EQ(d.records, expand(c.records));
        EXPECT_EQ(d.programFiles, expand(c.program));
    }
}

// Set up per user: the folders exist, every working file of the tool has its folder, and files
// opened by bare name land with the settings.
TEST(WorkDirs, SetupPerUserSendsEachFileToItsFolder) {
    Tree tree(true);
    QTemporaryDir home;
    const std::string h = home.path().toStdString();
    // Setup moves the whole process to another current folder, so the old one is kept for the end
    // of the test.
    const std::string previous = fs::current_path().string();
    // Setup takes no lookup function, so the real environment is changed here, with all three
    // folders pointing into the temporary home.
    setenv("XDG_CONFIG_HOME", (h + "/c").c_str(), 1);
    setenv("XDG_STATE_HOME", (h + "/s").c_str(), 1);
    setenv("XDG_DATA_HOME", (h + "/d").c_str(), 1);
    ASSERT_EQ(Work_Dirs_Setup(tree.bin(), nullptr), 1);
    EXPECT_TRUE(fs::is_directory(h + "/c/zkl-config"));
    EXPECT_TRUE(fs::is_directory(h + "/s/zkl-config"));
    EXPECT_TRUE(fs::is_directory(h + "/d/zkl-config/Record"));
    EXPECT_EQ(fs::current_path(), fs::path(h + "/c/zkl-config"));

    const char* settings[] = {"Com_Stat_Used.txt",   "ZKL_ID.txt",    "Scan_type_Used.txt",
                              "ZKL_ID_BAUD_RTU.txt", "ZKL_Mcode.txt", "Lang_type.txt",
                              "Temper_around.txt",   "COM_Map.txt"};
    // The blank in "Mobus_Error .txt" is part of the file name.
    const char* logs[] = {
        "Mobus_Error .txt", "R_Paras_list.txt", "W_Paras_list.txt",     "W_Paras_Sel_list.txt",
        "W_Paras_Err.txt",  "W_S_Para.txt",     "W_S_Para_Err.txt",     "Ctrl_Error.txt",
        "All_DEV.txt",      "ALL_COM.txt",      "ALL_Prolific_COM.txt", "ALL_Not_Prolific_COM.txt",
        "Com_Num.txt"};
    for (const char* name : settings) EXPECT_EQ(Work_File_Path(name), h + "/c/zkl-config/" + name);
    for (const char* name : logs) EXPECT_EQ(Work_File_Path(name), h + "/s/zkl-config/" + name);
    EXPECT_EQ(Work_File_Path("/abs/x.txt"), "/abs/x.txt");  // a path stays a path
    EXPECT_EQ(Record_Dir_Path(), h + "/d/zkl-config/Record");
    EXPECT_EQ(Program_File_Path("ui/UART.uir"), tree.root() + "/share/zkl-config/ui/UART.uir");
    // The newline at the end of the searched text makes sure the path ends there and is not just
    // the start of a longer one.
    EXPECT_NE(Work_Dirs_Text(Work_Dirs()).find("PV records: " + h + "/d/zkl-config/Record\n"),
              std::string::npos);

    // A folder that cannot be made is reported, and the run goes on with the others.
    fs::remove_all(h + "/d");
    {
        // A plain file at "d" makes creating "d/zkl-config/Record" fail even for root, which
        // taking away write permission would not do.
        std::FILE* f = std::fopen((h + "/d").c_str(), "w");  // a file where the folder belongs
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    std::string why;
    // The same tree and environment gave 1 above; only the blocked records folder differs, and the
    // reason comes back through the second argument.
    EXPECT_EQ(Work_Dirs_Setup(tree.bin(), &why), -1);
    EXPECT_NE(why.find("cannot create the folder " + h + "/d/zkl-config/Record"), std::string::npos)
        << why;
    EXPECT_EQ(fs::current_path(), fs::path(h + "/c/zkl-config"));

    // The environment, the chosen folders and the current folder belong to the process, so tests
    // run later in it would see them.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_STATE_HOME");
    unsetenv("XDG_DATA_HOME");
    Work_Dirs_Reset();
    // Done before home is destroyed at the end of the test, or the process would be left standing
    // in a deleted folder.
    fs::current_path(previous);
}

}  // namespace
