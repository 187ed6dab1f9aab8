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

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/clock.h"
#include "sim/sim_link.h"

namespace zklsim {

namespace {

constexpr double kIdlePoll = 0.1;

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
    Server(Bus* bus, int masterFd, int slaveFd)
        : master_(masterFd),
          framer_(bus, [own = bus->modules().front()->line(),
                        slaveFd] { return MasterLine(slaveFd, own); }),
          commands_(bus) {}

    void run() {
        while (!StopRequested()) {
            pollOnce(ClockNow());
            const double after = ClockNow();
            framer_.due(after);
            framer_.sendDue(after, [this](const uint8_t* bytes, size_t count) -> long {
                const ssize_t n = write(master_, bytes, count);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) return -1;
                return n > 0 ? static_cast<long>(n) : static_cast<long>(count);
            });
        }
    }

  private:
    void pollOnce(double now) {
        pollfd p[2] = {{master_, POLLIN, 0}, {commands_.fd(), POLLIN, 0}};
        // ppoll's nanoseconds: poll's whole milliseconds would send answers up to 1 ms late.
        const double w = framer_.wait(now, kIdlePoll);
        timespec ts{static_cast<time_t>(w), static_cast<long>((w - static_cast<time_t>(w)) * 1e9)};
        if (ppoll(p, 2, &ts, nullptr) <= 0) return;
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) commands_.readable();
        if (!(p[0].revents & POLLIN)) return;
        uint8_t buf[512];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return;
        framer_.received(buf, static_cast<size_t>(n), ClockNow());
    }

    int master_;
    RtuFramer framer_;
    CommandReader commands_;
};

}  // namespace

int RunPtyServer(const SimOptions& options) {
    Bus bus;
    if (PrepareBus(options, &bus) < 0) return 1;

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
    InstallStopSignals();
    if (MakeLink(&link) != 0) {
        close(slave);
        close(master);
        return 1;
    }
    std::printf("zkl-sim ready on %s linked at %s\n", name, options.link.c_str());
    std::fflush(stdout);

    Server(&bus, master, slave).run();

    RemoveLink(link);
    close(slave);
    close(master);
    return 0;
}

}  // namespace zklsim
