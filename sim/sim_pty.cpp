// The module on a pty. A pty carries no parity and forces 8 data bits, so of the master's line
// settings only the baud rate and the stop bits are compared with the module's; both are read
// back with tcgetattr() on the slave side, which shares the master's termios.
#include "sim/sim_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>

#include "platform/clock.h"

namespace zklsim {

namespace {

// Set by the signal handler; the serving loop ends when it is non-zero.
volatile sig_atomic_t gvStop = 0;

constexpr size_t kRequestLength = 8;
constexpr double kMinGap = 0.002;  // below this a pty's burst timing says nothing
constexpr double kIdlePoll = 0.1;

void OnSignal_F(int) {
    gvStop = 1;
}

long BaudOf(speed_t speed) {
    switch (speed) {
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        case B230400:
            return 230400;
        default:
            return 0;
    }
}

// The master's settings as far as a pty shows them; parity and data bits are taken as the
// module's own.
LineSettings MasterLine(int slaveFd, const LineSettings& own) {
    LineSettings line = own;
    termios t{};
    if (tcgetattr(slaveFd, &t) != 0) return line;
    line.baudRate = BaudOf(cfgetospeed(&t));
    line.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    return line;
}

struct Link {
    std::string path;
    std::string target;
    bool made = false;
};

int MakeLink(Link* link) {
    struct stat st {};
    if (lstat(link->path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "zkl-sim: %s exists and is not a symbolic link; not replaced\n",
                         link->path.c_str());
            return -1;
        }
        if (unlink(link->path.c_str()) != 0) {
            std::fprintf(stderr, "zkl-sim: remove stale link %s: %s\n", link->path.c_str(),
                         std::strerror(errno));
            return -1;
        }
    }
    if (symlink(link->target.c_str(), link->path.c_str()) != 0) {
        std::fprintf(stderr, "zkl-sim: symlink %s -> %s: %s\n", link->path.c_str(),
                     link->target.c_str(), std::strerror(errno));
        return -1;
    }
    link->made = true;
    return 0;
}

// Removes the link only while it still points at this pty (another instance may own it now).
void RemoveLink(const Link& link) {
    if (!link.made) return;
    char buf[256];
    const ssize_t n = readlink(link.path.c_str(), buf, sizeof buf - 1);
    if (n < 0) return;
    buf[n] = '\0';
    if (link.target == buf) unlink(link.path.c_str());
}

class Server {
  public:
    Server(Module* module, int masterFd, int slaveFd)
        : module_(module), master_(masterFd), slave_(slaveFd) {}

    void run() {
        while (!gvStop) {
            const double now = ClockNow();
            pollOnce(now);
            const double after = ClockNow();
            if (!partial_.empty() && after - lastByte_ >= gap()) deliver(after);
            sendDue(after);
        }
    }

  private:
    double gap() const { return std::max(3.5 * CharSeconds(module_->line()), kMinGap); }

    void pollOnce(double now) {
        double wait = kIdlePoll;
        if (!coming_.empty()) wait = std::min(wait, coming_.front().at - now);
        if (!partial_.empty()) wait = std::min(wait, lastByte_ + gap() - now);
        pollfd p{master_, POLLIN, 0};
        // ppoll's nanoseconds: poll's whole milliseconds would send answers up to 1 ms late.
        const double w = std::max(0.0, wait);
        timespec ts{static_cast<time_t>(w), static_cast<long>((w - static_cast<time_t>(w)) * 1e9)};
        if (ppoll(&p, 1, &ts, nullptr) <= 0 || !(p.revents & POLLIN)) return;
        uint8_t buf[512];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return;
        const double t = ClockNow();
        if (!partial_.empty() && t - lastByte_ >= gap()) deliver(t);
        for (ssize_t i = 0; i < n; ++i) {
            partial_.push_back(buf[i]);
            if (partial_.size() == kRequestLength) deliver(t);
        }
        lastByte_ = t;
    }

    // On a pty the request arrives at once; the module sees it when it would have ended on a
    // real line.
    void deliver(double arrived) {
        std::vector<uint8_t> frame;
        frame.swap(partial_);
        const LineSettings line = MasterLine(slave_, module_->line());
        const double end = arrived + frame.size() * CharSeconds(line);
        for (Chunk& c : module_->receive(frame, line, end)) {
            auto pos = std::find_if(coming_.begin(), coming_.end(),
                                    [&](const Chunk& k) { return k.at > c.at; });
            coming_.insert(pos, std::move(c));
        }
    }

    void sendDue(double now) {
        while (!coming_.empty() && coming_.front().at <= now) {
            std::vector<uint8_t>& bytes = coming_.front().bytes;
            const ssize_t n = write(master_, bytes.data(), bytes.size());
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;  // try on the next turn
            if (n > 0 && static_cast<size_t>(n) < bytes.size()) {
                bytes.erase(bytes.begin(), bytes.begin() + n);
                return;
            }
            coming_.pop_front();
        }
    }

    Module* module_;
    int master_;
    int slave_;
    std::vector<uint8_t> partial_;  // request bytes not yet taken as a frame
    double lastByte_ = 0.0;
    std::deque<Chunk> coming_;  // answer chunks by the time they are due
};

void InstallSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal_F;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int RunPtyServer(const SimOptions& options) {
    Module module(options.config);
    module.setFaults(options.faults);
    for (int ch : options.openInputs) module.setOpenInput(ch, true);
    for (const auto& [ch, raw] : options.pvs) module.setPv(ch, raw);
    for (const auto& [ch, signal] : options.inputs) module.setInput(ch, signal);
    if (options.rawTr) module.setRawTr(*options.rawTr);
    if (options.status) module.setStatusBits(*options.status);
    if (options.versions) {
        module.setReg(200, options.versions->first);
        module.setReg(203, options.versions->second);
    }
    if (!options.logPath.empty()) {
        FILE* f = std::fopen(options.logPath.c_str(), "a");
        if (!f) {
            std::fprintf(stderr, "zkl-sim: open log %s: %s\n", options.logPath.c_str(),
                         std::strerror(errno));
            return 1;
        }
        std::fclose(f);
        module.setLogFile(options.logPath);
    }

    int master = -1;
    int slave = -1;
    char name[128] = {0};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "zkl-sim: openpty: %s\n", std::strerror(errno));
        return 1;
    }
    // Raw until the master sets its own mode; the slave fd stays open so that the pty
    // survives masters coming and going.
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, B9600);
    tcsetattr(slave, TCSANOW, &t);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    Link link{options.link, name, false};
    InstallSignals();
    if (MakeLink(&link) != 0) {
        close(slave);
        close(master);
        return 1;
    }
    std::printf("zkl-sim ready on %s linked at %s\n", name, options.link.c_str());
    std::fflush(stdout);

    Server(&module, master, slave).run();

    RemoveLink(link);
    close(slave);
    close(master);
    return 0;
}

}  // namespace zklsim
