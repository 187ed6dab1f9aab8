// The staged program as a user starts it, in a copy of its tree, against zkl-sim on a pty: with
// a program folder it may not write, every working file and the PV records go to the user's
// XDG folders and nothing is written beside the program; with one it may write, the files stay
// beside the program as they always have. Run by root, the program and the simulator run as
// "nobody" (a folder's mode does not stop root).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/zkl_sim.h"
#include "tests/support/sim_process.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const uid_t kNobody = 65534;
const char kLink[] = "ttyZKL";
const char kMap[] = "COM200=";
const char kComStat[] = "200\n0\n0\n8\n1\n";  // COM200, 9600 bit/s, N81

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename());
    return names;
}

template <class Cond>
bool wait_for(Cond cond, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return cond();
}

// The user's private tree: prog/{bin,ui,help} (a copy of the stage), home/, run/ (the pty link
// and the runtime folder).
class UserFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zkl-user-files-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        root_ = tmpl;
        fs::create_directories(bin());
        fs::copy_file(ZKL_STAGE_DIR "/bin/zkl-config", bin() / "zkl-config");
        fs::copy(ZKL_STAGE_DIR "/ui", prog() / "ui", fs::copy_options::recursive);
        fs::copy(ZKL_STAGE_DIR "/help", prog() / "help", fs::copy_options::recursive);
        fs::create_directories(home());
        fs::create_directories(root_ / "run");
        fs::permissions(root_ / "run", fs::perms::owner_all);
        fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec);
    }
    void TearDown() override {
        sim_.stop();
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root_, ec))
            if (e.is_directory(ec)) fs::permissions(e.path(), fs::perms::owner_all, ec);
        fs::permissions(root_, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }

    fs::path prog() const { return root_ / "prog"; }
    fs::path bin() const { return prog() / "bin"; }
    fs::path home() const { return root_ / "home"; }
    std::string link() const { return (root_ / "run" / kLink).string(); }

    // The command run as the test's user: "nobody" when the test runs as root.
    std::vector<std::string> as_user(std::vector<std::string> command) const {
        if (geteuid() != 0) return command;
        std::vector<std::string> full = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                         "--clear-groups"};
        full.insert(full.end(), command.begin(), command.end());
        return full;
    }
    // The tree handed to that user (root only), the program folder made read-only or not.
    void hand_over(bool readOnlyProgram) {
        if (geteuid() == 0) {
            std::error_code ec;
            if (chown(root_.c_str(), kNobody, kNobody) != 0) FAIL() << "chown " << root_;
            for (const auto& e : fs::recursive_directory_iterator(root_, ec))
                if (lchown(e.path().c_str(), kNobody, kNobody) != 0) FAIL() << "chown " << e.path();
        }
        if (readOnlyProgram) {
            const auto ro = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
            fs::permissions(bin(), ro);
            fs::permissions(prog(), ro);
        }
    }

    void start_sim() {
        zklsim::Config config;
        config.address = 3;
        config.thermal = false;
        // A copy the other user may run, wherever the build tree is.
        const fs::path sim = root_ / "run" / "zkl-sim";
        fs::copy_file(ZKL_STAGE_DIR "/bin/zkl-sim", sim);
        if (geteuid() == 0 && lchown(sim.c_str(), kNobody, kNobody) != 0) FAIL() << "chown " << sim;
        std::vector<std::string> cmd = as_user({sim.string()});
        for (const std::string& a : SimArgs(link(), config, zklsim::Faults())) cmd.push_back(a);
        std::string error;
        ASSERT_GE(sim_.start(cmd[0], {cmd.begin() + 1, cmd.end()}, 10.0, &error), 0) << error;
    }

    // Starts the program with --connect --pv-log and this environment on top of the test's own
    // (less the XDG folders), waits until the PV records hold a good line, then ends it with
    // SIGTERM; its exit status.
    int run_program(const std::vector<std::pair<std::string, std::string>>& vars,
                    const fs::path& records) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            bool ours = v.rfind("XDG_", 0) == 0 || v.rfind("HOME=", 0) == 0 ||
                        v.rfind("QT_QPA_PLATFORM=", 0) == 0;
            if (!ours) env.push_back(v);
        }
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("XDG_RUNTIME_DIR=" + (root_ / "run").string());
        for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> cmd =
            as_user({(bin() / "zkl-config").string(), "--connect", "--pv-log"});
        std::vector<char*> argv;
        for (std::string& a : cmd) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
        const std::regex good("(^|\n)\\d\\d:\\d\\d:\\d\\d\t(-?\\d+\\.\\d\t){4}OK\t\n");
        const bool recorded = wait_for(
            [&] {
                for (const std::string& name : names_in(records))
                    if (std::regex_search(slurp(records / name), good)) return true;
                return false;
            },
            20.0);
        EXPECT_TRUE(recorded) << "no good PV line in " << records;
        kill(pid, SIGTERM);
        int status = 0;
        if (!wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20.0)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The files of a direct connection to COM200 with PV logging, in the folders they belong to.
    void expect_files(const fs::path& settings, const fs::path& logs, const fs::path& records,
                      const std::set<std::string>& besideProgram) {
        std::set<std::string> expected = {"COM_Map.txt", "Com_Stat_Used.txt", "ZKL_ID.txt",
                                          "ZKL_ID_BAUD_RTU.txt"};
        expected.insert(besideProgram.begin(), besideProgram.end());
        EXPECT_EQ(names_in(settings), expected) << settings;
        EXPECT_EQ(slurp(settings / "COM_Map.txt").rfind(std::string(kMap) + link() + "\n", 0), 0u);
        EXPECT_EQ(slurp(settings / "Com_Stat_Used.txt"), kComStat);
        EXPECT_EQ(slurp(settings / "ZKL_ID.txt"), "3\n");
        EXPECT_EQ(slurp(settings / "ZKL_ID_BAUD_RTU.txt"), "3\n0\n0\n");

        const std::set<std::string> logNames = {"All_DEV.txt",          "ALL_COM.txt",
                                                "ALL_Prolific_COM.txt", "ALL_Not_Prolific_COM.txt",
                                                "Com_Num.txt",          "Mobus_Error .txt"};
        for (const std::string& name : logNames)
            EXPECT_TRUE(fs::is_regular_file(logs / name)) << logs / name;
        EXPECT_NE(slurp(logs / "Mobus_Error .txt").find("No error\xA1\x41Modbus RW OK!\n"),
                  std::string::npos);

        const std::set<std::string> recordNames = names_in(records);
        ASSERT_FALSE(recordNames.empty()) << records;
        for (const std::string& name : recordNames) {
            EXPECT_TRUE(
                std::regex_match(name, std::regex("ZKL_PV_\\d{4}-\\d\\d-\\d\\d_\\d\\d\\.txt")))
                << name;
            EXPECT_EQ(slurp(records / name).rfind("TIME\tPV-CH1\tPV-CH2\tPV-CH3\tPV-CH4\t\n", 0),
                      0u);
        }
    }

    fs::path root_;
    SimProcess sim_;
};

TEST_F(UserFilesTest, ReadOnlyProgramFolderPutsEveryFileInTheUsersFolders) {
    // XDG_STATE_HOME is left unset: the logs go to its default under HOME.
    const fs::path config = root_ / "cfg", data = root_ / "data";
    const fs::path settings = config / "zkl-config";
    const fs::path logs = home() / ".local/state/zkl-config";
    const fs::path records = data / "zkl-config/Record";
    put(settings / "COM_Map.txt", std::string(kMap) + link() + "\n");
    put(settings / "Com_Stat_Used.txt", kComStat);
    put(settings / "ZKL_ID.txt", "3\n");
    hand_over(true);
    start_sim();
    const int status = run_program({{"HOME", home().string()},
                                    {"XDG_CONFIG_HOME", config.string()},
                                    {"XDG_DATA_HOME", data.string()}},
                                   records);
    EXPECT_EQ(status, 0);

    expect_files(settings, logs, records, {});
    EXPECT_EQ(names_in(logs), (std::set<std::string>{
                                  "All_DEV.txt", "ALL_COM.txt", "ALL_Prolific_COM.txt",
                                  "ALL_Not_Prolific_COM.txt", "Com_Num.txt", "Mobus_Error .txt"}));
    EXPECT_EQ(names_in(bin()), (std::set<std::string>{"zkl-config"}));
    EXPECT_EQ(names_in(prog()), (std::set<std::string>{"bin", "ui", "help"}));
    EXPECT_EQ(names_in(data), (std::set<std::string>{"zkl-config"}));
    EXPECT_EQ(names_in(data / "zkl-config"), (std::set<std::string>{"Record"}));
}

TEST_F(UserFilesTest, WritableProgramFolderKeepsTheFilesBesideTheProgram) {
    put(bin() / "COM_Map.txt", std::string(kMap) + link() + "\n");
    put(bin() / "Com_Stat_Used.txt", kComStat);
    put(bin() / "ZKL_ID.txt", "3\n");
    hand_over(false);
    start_sim();
    const fs::path config = root_ / "cfg", state = root_ / "state", data = root_ / "data";
    const int status = run_program({{"HOME", home().string()},
                                    {"XDG_CONFIG_HOME", config.string()},
                                    {"XDG_STATE_HOME", state.string()},
                                    {"XDG_DATA_HOME", data.string()}},
                                   prog() / "Record");
    EXPECT_EQ(status, 0);

    // bin/ holds the settings and the logs side by side, as before.
    expect_files(bin(), bin(), prog() / "Record",
                 {"zkl-config", "All_DEV.txt", "ALL_COM.txt", "ALL_Prolific_COM.txt",
                  "ALL_Not_Prolific_COM.txt", "Com_Num.txt", "Mobus_Error .txt"});
    for (const fs::path& unused : {config, state, data, home() / ".config", home() / ".local"})
        EXPECT_FALSE(fs::exists(unused)) << unused;
}

}  // namespace
