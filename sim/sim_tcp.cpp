// The module behind a serial device server in "TCP server / raw" mode: the request bytes come
// over the connection as they are and go out on the server's serial line, whose settings were
// set on the server to the module's at the start. A later change of the module's line setting
// leaves the server's line where it was, as on a real server. With RFC 2217 the bytes come
// Telnet-escaped and the master sets the server's line (baud rate, data bits, parity, stop
// bits) for its connection; the module answers only when that line is its own.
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
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/sim_link.h"

namespace zklsim {

namespace {

constexpr double kIdlePoll = 0.1;

// Telnet and its COM-port option, as far as a COM-port server needs them.
enum : uint8_t {
    kSe = 240,
    kSb = 250,
    kWill = 251,
    kWont = 252,
    kDo = 253,
    kDont = 254,
    kIac = 255,
    kOptBinary = 0,
    kOptSga = 3,
    kOptComPort = 44,
};

// The server's side of Telnet: options agreed to or declined once each, the COM-port
// settings carried out on *line and confirmed with code + 100.
class TelnetServer {
  public:
    explicit TelnetServer(LineSettings* line) : line_(line) {}

    void feed(const uint8_t* in, size_t n, std::vector<uint8_t>* data, std::string* reply) {
        for (size_t i = 0; i < n; ++i) {
            const uint8_t b = in[i];
            if (state_ == 0) {  // data
                if (b == kIac)
                    state_ = 1;
                else
                    data->push_back(b);
            } else if (state_ == 1) {  // after IAC
                if (b == kIac) {
                    data->push_back(b);
                    state_ = 0;
                } else if (b >= kWill && b <= kDont) {
                    verb_ = b;
                    state_ = 2;
                } else if (b == kSb) {
                    sub_.clear();
                    state_ = 3;
                } else {
                    state_ = 0;
                }
            } else if (state_ == 2) {  // the option of a verb
                Negotiate(verb_, b, reply);
                state_ = 0;
            } else if (state_ == 3) {  // inside SB
                if (b == kIac)
                    state_ = 4;
                else if (sub_.size() < kMaxSub)
                    sub_.push_back(b);
            } else {  // IAC inside SB
                if (b == kSe) {
                    ComPort(reply);
                    state_ = 0;
                } else {
                    if (sub_.size() < kMaxSub) sub_.push_back(b);
                    state_ = 3;
                }
            }
        }
    }

    static std::string Escape(const uint8_t* bytes, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i) {
            out += static_cast<char>(bytes[i]);
            if (bytes[i] == kIac) out += static_cast<char>(kIac);
        }
        return out;
    }

  private:
    static std::string Verb(uint8_t v, uint8_t option) {
        return {static_cast<char>(kIac), static_cast<char>(v), static_cast<char>(option)};
    }

    void Negotiate(uint8_t v, uint8_t option, std::string* reply) {
        const bool known = option == kOptBinary || option == kOptSga || option == kOptComPort;
        if (v == kWill) {
            if (!known) {
                *reply += Verb(kDont, option);
            } else if (!theyWill_[option]) {
                theyWill_[option] = true;
                *reply += Verb(kDo, option);
            }
        } else if (v == kDo) {
            if (!known || option == kOptComPort) {
                *reply += Verb(kWont, option);  // the server side never offers COM-port control
            } else if (!weWill_[option]) {
                weWill_[option] = true;
                *reply += Verb(kWill, option);
            }
        }
    }

    void ComPort(std::string* reply) {
        if (sub_.size() < 3 || sub_[0] != kOptComPort) return;
        const uint8_t command = sub_[1];
        std::string value;
        if (command == 1 && sub_.size() >= 6) {
            const long baud =
                (static_cast<long>(sub_[2]) << 24) | (sub_[3] << 16) | (sub_[4] << 8) | sub_[5];
            if (baud > 0) line_->baudRate = baud;
            const auto b = static_cast<unsigned long>(line_->baudRate);
            value = {static_cast<char>(b >> 24), static_cast<char>(b >> 16),
                     static_cast<char>(b >> 8), static_cast<char>(b)};
        } else if (command == 2) {
            if (sub_[2] >= 5 && sub_[2] <= 8) line_->dataBits = sub_[2];
            value = std::string(1, static_cast<char>(line_->dataBits));
        } else if (command == 3) {
            if (sub_[2] >= 1 && sub_[2] <= 3) line_->parity = sub_[2] - 1;
            value = std::string(1, static_cast<char>(line_->parity + 1));
        } else if (command == 4) {
            if (sub_[2] == 1 || sub_[2] == 2) line_->stopBits = sub_[2];
            value = std::string(1, static_cast<char>(line_->stopBits));
        } else {
            return;  // signatures, flow control, purges: nothing a module line needs
        }
        *reply += {static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kOptComPort),
                   static_cast<char>(command + 100)};
        *reply += Escape(reinterpret_cast<const uint8_t*>(value.data()), value.size());
        *reply += {static_cast<char>(kIac), static_cast<char>(kSe)};
    }

    static constexpr size_t kMaxSub = 64;  // an endless subnegotiation is cut, not kept

    LineSettings* line_;
    int state_ = 0;
    uint8_t verb_ = 0;
    std::vector<uint8_t> sub_;
    bool theyWill_[256] = {};
    bool weWill_[256] = {};
};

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
    Server(Bus* bus, int listenFd, bool telnet)
        : listen_(listenFd),
          telnet_(telnet),
          start_(bus->modules().front()->line()),
          line_(start_),
          framer_(bus, [this] { return line_; }),
          commands_(bus) {}
    ~Server() { drop(); }

    void run() {
        while (!StopRequested()) {
            pollOnce(ClockNow());
            const double after = ClockNow();
            framer_.due(after);
            if (client_ < 0) continue;
            if (telnet_) {
                framer_.sendDue(after, [this](const uint8_t* bytes, size_t count) -> long {
                    out_ += TelnetServer::Escape(bytes, count);
                    return static_cast<long>(count);
                });
                flushOut();
                continue;
            }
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
        // Each connection starts from the server's own line, and its own negotiation.
        line_ = start_;
        telnet_state_ = TelnetServer(&line_);
        out_.clear();
    }

    // Sends what is queued as far as the socket takes it now.
    void flushOut() {
        while (!out_.empty()) {
            const ssize_t n = send(client_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) return;
            out_.erase(0, static_cast<size_t>(n));
        }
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
        if (!telnet_) {
            framer_.received(buf, static_cast<size_t>(n), ClockNow());
            return;
        }
        std::vector<uint8_t> data;
        std::string reply;
        telnet_state_.feed(buf, static_cast<size_t>(n), &data, &reply);
        out_ += reply;
        flushOut();
        if (!data.empty()) framer_.received(data.data(), data.size(), ClockNow());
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
    bool telnet_;
    LineSettings start_;  // the server's line when a connection begins
    LineSettings line_;   // its line now: the master's over RFC 2217
    TelnetServer telnet_state_{&line_};
    std::string out_;  // bytes for the master not sent yet (RFC 2217)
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
    std::printf("zkl-sim ready on %s://127.0.0.1:%d\n", options.rfc2217 ? "rfc2217" : "tcp", port);
    std::fflush(stdout);
    Server(&bus, fd, options.rfc2217).run();
    close(fd);
    return 0;
}

}  // namespace zklsim
