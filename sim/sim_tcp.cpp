// The module behind a serial device server in "TCP server / raw" mode: the request bytes come
// over the connection as they are and go out on the server's serial line, whose settings were
// set on the server to the module's at the start. A later change of the module's line setting
// leaves the server's line where it was, as on a real server.
#include "sim/sim_tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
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

int Listen(int port, int* bound) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from the network
    addr.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        const int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    *bound = ntohs(addr.sin_port);
    return fd;
}

class Server {
  public:
    Server(Bus* bus, int listenFd)
        : listen_(listenFd),
          framer_(bus, [line = bus->modules().front()->line()] { return line; }),
          commands_(bus) {}
    ~Server() { drop(); }

    void run() {
        while (!StopRequested()) {
            pollOnce(ClockNow());
            const double after = ClockNow();
            framer_.due(after);
            if (client_ < 0) continue;
            framer_.sendDue(after, [this](const uint8_t* bytes, size_t count) -> long {
                const ssize_t n = send(client_, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) return -1;
                return n > 0 ? static_cast<long>(n) : static_cast<long>(count);
            });
        }
    }

  private:
    void drop() {
        if (client_ >= 0) close(client_);
        client_ = -1;
        framer_.reset();
    }

    void pollOnce(double now) {
        pollfd p[3] = {{listen_, POLLIN, 0}, {client_, POLLIN, 0}, {commands_.fd(), POLLIN, 0}};
        const double w = framer_.wait(now, kIdlePoll);
        timespec ts{static_cast<time_t>(w), static_cast<long>((w - static_cast<time_t>(w)) * 1e9)};
        if (ppoll(p, 3, &ts, nullptr) <= 0) return;
        if (p[2].revents & (POLLIN | POLLHUP | POLLERR)) commands_.readable();
        if (p[0].revents & POLLIN) accept_one();
        if (client_ < 0 || !(p[1].revents & (POLLIN | POLLHUP | POLLERR))) return;
        uint8_t buf[512];
        const ssize_t n = recv(client_, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) {
            drop();  // the master went away
            return;
        }
        framer_.received(buf, static_cast<size_t>(n), ClockNow());
    }

    void accept_one() {
        const int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        drop();
        const int one = 1;
        // An answer split in two must leave as two parts, on time, not wait for an ACK.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        client_ = fd;
    }

    int listen_;
    int client_ = -1;
    RtuFramer framer_;
    CommandReader commands_;
};

}  // namespace

int RunTcpServer(const SimOptions& options) {
    Bus bus;
    if (PrepareBus(options, &bus) < 0) return 1;
    int port = 0;
    const int fd = Listen(options.tcpPort, &port);
    if (fd < 0) {
        std::fprintf(stderr, "zkl-sim: listen on 127.0.0.1:%d: %s\n", options.tcpPort,
                     std::strerror(errno));
        return 1;
    }
    InstallStopSignals();
    std::printf("zkl-sim ready on tcp://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    Server(&bus, fd).run();
    close(fd);
    return 0;
}

}  // namespace zklsim
