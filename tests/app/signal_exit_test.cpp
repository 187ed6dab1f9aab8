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

// The signals' flag of this test process; it can be handed over only once.
int gvQuit = 0;

// A logout while a message box waits for its OK: the box closes, so the loop can end.
TEST(SignalExit, SignalClosesAWaitingMessageBox) {
    ASSERT_EQ(QuitOnTerminationSignals(&gvQuit), 0);
    gvQuit = 0;
    bool rescued = false;
    QTimer::singleShot(100, [] { raise(SIGTERM); });
    QTimer::singleShot(10000, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            rescued = true;
            modal->hide();
        }
    });
    MessagePopup("ZKL Configuration", "waiting for OK");
    ProcessSystemEvents();  // the box may end on the signal before its notifier has run
    EXPECT_EQ(gvQuit, 1);
    EXPECT_FALSE(rescued) << "the message box stayed open after the signal";
}

// Sends SIGTERM to the process from another thread after `ms`, as a logout does while the
// main thread is blocked.
struct LateSignal {
    std::thread thread;
    explicit LateSignal(int ms)
        : thread([ms] {
              std::this_thread::sleep_for(std::chrono::milliseconds(ms));
              kill(getpid(), SIGTERM);
          }) {}
    ~LateSignal() { thread.join(); }
};

// One signal, whatever the tool is doing when it comes, ends the main loop without a further
// event: each case runs as a callback of a loop like the tool's, with a guard that takes any
// waiting box away after 2 s of real time (a bound on a hang, not a speed target).
TEST(SignalExit, OneSignalEndsTheLoopFromEveryWait) {
    ASSERT_EQ(QuitOnTerminationSignals(&gvQuit), 0);
    struct Case {
        const char* moment;
        void (*action)();
    };
    const Case cases[] = {
        {"while the loop waits for an event", [] { raise(SIGTERM); }},
        {"seen in the batch before a callback opens a box",
         [] {
             raise(SIGTERM);
             ProcessSystemEvents();  // the notifier runs first; nothing is modal yet
             MessagePopup("ZKL Configuration", "opened after the signal");
         }},
        {"in the same batch as a timer whose callback opens a box",
         [] {
             QTimer::singleShot(1, [] { MessagePopup("ZKL Configuration", "timer's box"); });
             raise(SIGTERM);
             std::this_thread::sleep_for(std::chrono::milliseconds(20));  // both due at once
         }},
        {"while a box waits",
         [] {
             QTimer::singleShot(50, [] { raise(SIGTERM); });
             MessagePopup("ZKL Configuration", "waiting for OK");
         }},
        {"while a box waits over another box",
         [] {
             QTimer::singleShot(50, [] {
                 QTimer::singleShot(50, [] { raise(SIGTERM); });
                 MessagePopup("ZKL Configuration", "inner box");
             });
             MessagePopup("ZKL Configuration", "outer box");
         }},
        {"during a blocking pause",
         [] {
             LateSignal late(100);
             Delay(0.5);
         }},
        {"while a checked launch waits for its program",
         [] {
             LateSignal late(200);
             std::string why;
             LaunchExecutableChecked("sleep", {"3"}, 3.0, &why);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        gvQuit = 0;
        bool rescued = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            rescued = true;
            while (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
            if (!gvQuit) gvQuit = 2;
        });
        guard.start(2000);
        QTimer::singleShot(0, c.action);
        const auto start = std::chrono::steady_clock::now();
        while (!gvQuit) WaitAndProcessSystemEvents();
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(gvQuit, 1);
        EXPECT_FALSE(rescued) << "a box still waited for its OK after the signal";
        EXPECT_LT(took, 2.0) << "the loop ended " << took << " s after the signal";
        // The guard's own rescue may leave the last steps of a case behind: finish them here.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (QApplication::activeModalWidget() && std::chrono::steady_clock::now() < end)
            ProcessSystemEvents();
    }
}

}  // namespace
