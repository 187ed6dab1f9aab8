// The staged tool ended by a signal, as a desktop logout or Ctrl-C ends it: it exits as "Exit"
// does, with status 0, and the open port's lock file is gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/quit_signals.h"
#include "platform/ui.h"
#include "tests/platform_serial/pty_pair.h"
#include "tests/support/test_workdir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Where QSerialPort locks a device: LCK..<name below /dev, '/' as '_'> in the first lock
// folder it may write; /var/lock here, /tmp on machines without it.
std::string lock_file(const std::string& device) {
    std::string name = device.substr(std::string("/dev/").size());
    for (char& c : name)
        if (c == '/') c = '_';
    for (const char* dir : {"/var/lock", "/tmp"})
        if (access(dir, W_OK) == 0) return std::string(dir) + "/LCK.." + name;
    return {};
}

template <class Cond>
bool wait_for(Cond cond, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return cond();
}

TEST(SignalExit, TerminationSignalEndsLikeExitAndReleasesThePort) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        TestWorkdir wd;
        PtyPair pty;
        ASSERT_TRUE(pty.ok());
        // A copy in the private tree: the tool works in the folder it was started from.
        const std::string exe = wd.bin() + "/zkl-config";
        fs::copy_file(ZKL_STAGE_DIR "/bin/zkl-config", exe);
        wd.write("COM_Map.txt", "COM5=" + pty.slavePath() + "\n");
        wd.write("Com_Stat_Used.txt", "5\n0\n0\n8\n1\n");
        const std::string lock = lock_file(pty.slavePath());
        ASSERT_FALSE(lock.empty());
        fs::remove(lock);

        std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen"};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);

        const bool locked = wait_for([&] { return fs::exists(lock); }, 20.0);
        EXPECT_TRUE(locked) << "the tool never opened " << pty.slavePath();
        kill(pid, sig);
        int status = 0;
        const bool ended = wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20.0);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(ended);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        EXPECT_FALSE(fs::exists(lock)) << lock << " left behind";
        fs::remove(lock);
    }
}

// A logout while a message box waits for its OK: the box closes, so the loop can end.
TEST(SignalExit, SignalClosesAWaitingMessageBox) {
    static int quit = 0;
    ASSERT_EQ(QuitOnTerminationSignals(&quit), 0);
    bool rescued = false;
    QTimer::singleShot(100, [] { raise(SIGTERM); });
    QTimer::singleShot(10000, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            rescued = true;
            modal->hide();
        }
    });
    MessagePopup("ZKL Configuration", "waiting for OK");
    EXPECT_EQ(quit, 1);
    EXPECT_FALSE(rescued) << "the message box stayed open after the signal";
}

}  // namespace
