/*
 * Runs the simulator as a child process and turns a module configuration and a set of faults into
 * its command line. start() first ends any earlier child, spawns the new one with its standard
 * output on a pipe and reads that pipe until the first line is complete. The line is kept, and
 * tcpPort() later takes the port number out of it. stop() ends the child and closes the pipe, and
 * the failed starts after the spawn go through it too, so they leave no child behind. SimTcpArgs()
 * is built on SimArgs() and depends on the order of its first entries.
 */
#include "tests/support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/sim_options.h"

extern char** environ;

int SimProcess::start(const std::string& exe, const std::vector<std::string>& args,
                      double readySeconds, std::string* error) {
    stop();
    int pipe_fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The copy that dup2 puts on its standard
    // output does not inherit the flag and survives the exec.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must let go of its write end, or read() would not report end of file when the
    // child exits early.
    close(pipe_fds[1]);
    // posix_spawn returns the error number itself, so rc is used here and not errno.
    if (rc != 0) {
        close(pipe_fds[0]);
        *error = "spawn " + exe + ": " + std::strerror(rc);
        return -1;
    }
    pid_ = pid;
    out_ = pipe_fds[0];

    // The ready line comes once the pty and its link exist.
    std::string line;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(readySeconds);
    // One byte is read at a time, so nothing after the first newline is taken from the pipe. The
    // time left is worked out anew on each pass, so slow output cannot extend the deadline.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            *error = exe + ": no ready line within the time allowed (got '" + line + "')";
            stop();
            return -1;
        }
        pollfd p{out_, POLLIN, 0};
        // A time-out or an interrupted poll goes back to the deadline check, which decides whether
        // to give up.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char c;
        const ssize_t n = read(out_, &c, 1);
        if (n <= 0) {
            *error = exe + ": exited before it was ready (got '" + line + "')";
            stop();
            return -1;
        }
        if (c == '\n') break;
        line += c;
    }
    if (line.rfind("zkl-sim ready", 0) != 0) {
        *error = exe + ": unexpected first line '" + line + "'";
        stop();
        return -1;
    }
    ready_ = line;
    return 0;
}

int SimProcess::tcpPort() const {
    for (const char* scheme : {"tcp", "rfc2217"}) {
        const std::string prefix = std::string("zkl-sim ready on ") + scheme + "://127.0.0.1:";
        if (ready_.rfind(prefix, 0) == 0) return std::atoi(ready_.c_str() + prefix.size());
    }
    return 0;
}

void SimProcess::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Waiting reaps the child, and a wait cut short by a signal is taken up again. Resetting
        // pid_ afterwards makes a second call do nothing.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    if (out_ >= 0) {
        close(out_);
        out_ = -1;
    }
}

std::vector<std::string> SimArgs(const std::string& link, const zklsim::Config& config,
                                 const zklsim::Faults& faults) {
    char hw[16];
    // Hardware 0x15 with firmware 0x02 becomes "0x1502"; the masks hold each part to two digits.
    std::snprintf(hw, sizeof hw, "0x%02X%02X", config.hardware & 0xFF, config.firmware & 0xFF);
    // The link option and its value must stay the first two entries, because SimTcpArgs overwrites
    // them by index. Times are held in seconds and passed in milliseconds.
    std::vector<std::string> args = {"--link",       link,
                                     "--addr",       std::to_string(config.address),
                                     "--line",       std::to_string(config.lineCode),
                                     "--hw",         hw,
                                     "--turnaround", std::to_string(config.turnaround * 1000.0),
                                     "--seed",       std::to_string(config.seed)};
    if (!config.thermal) args.push_back("--no-thermal");
    if (config.quiet) args.push_back("--quiet");
    if (config.logCapacity != zklsim::Config().logCapacity) {
        args.push_back("--log-keep");
        args.push_back(std::to_string(config.logCapacity));
    }
    auto fault = [&](const char* name, int count, const std::string& extra = std::string()) {
        // Only a count of zero leaves the option out; a negative count is passed on. A count of 2
        // with a delay of 0.5 s becomes "2:500.000000".
        if (count == 0) return;
        args.push_back(name);
        args.push_back(std::to_string(count) + (extra.empty() ? "" : ":" + extra));
    };
    fault("--drop", faults.drop);
    fault("--bad-crc", faults.badCrc);
    fault("--exception", faults.exception, std::to_string(faults.exceptionCode));
    fault("--delay", faults.delay, std::to_string(faults.delaySeconds * 1000.0));
    fault("--split", faults.split, std::to_string(faults.splitGapSeconds * 1000.0));
    fault("--short", faults.shortAnswer);
    fault("--garbage", faults.garbage);
    fault("--wrong-echo", faults.wrongEcho);
    for (const zklsim::TargetedFault& t : faults.targeted) {
        args.push_back("--fail");
        args.push_back(zklsim::FaultSpec(t));
    }
    return args;
}

std::vector<std::string> SimTcpArgs(int port, const zklsim::Config& config,
                                    const zklsim::Faults& faults) {
    std::vector<std::string> args = SimArgs("-", config, faults);
    args[0] = "--tcp";
    args[1] = std::to_string(port);
    return args;
}
