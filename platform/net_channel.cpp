// TCP to a serial device server, raw or RFC 2217. The socket stays non-blocking; writes and
// reads wait in ppoll() to the deadline, as the serial device does, so the time-outs mean the
// same on both. A connection the server closed while idle comes up again at the start of the
// next transaction; one that breaks mid-exchange fails that exchange, and the next one
// reconnects. Over RFC 2217 every connection sets the line again before it carries a frame.
#include "platform/net_channel.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/poll_until.h"
#include "platform/rs232.h"

namespace {

using Clock = std::chrono::steady_clock;

// Telnet (RFC 854) and its COM-port option (RFC 2217).
constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                        kSe = 240;
constexpr unsigned char kBinary = 0, kSuppressGoAhead = 3, kComPort = 44;
enum ComPortCommand { kSetBaud = 1, kSetDataSize = 2, kSetParity = 3, kSetStopSize = 4 };
constexpr int kServerReply = 100;  // the server answers command c with c + 100
// The longest subnegotiation kept: a COM-port answer needs 6 bytes; a server that never ends
// one must not grow it without bound.
constexpr size_t kMaxSub = 64;
// A flush drops at most this much: a server that never stops sending must not hold the
// transaction in the flush.
constexpr int kMaxFlushReads = 64;

std::string verb(unsigned char v, unsigned char option) {
    return {static_cast<char>(kIac), static_cast<char>(v), static_cast<char>(option)};
}

// 1 ready, 0 timed out, -1 failed (errno set). A hang-up or error shows as ready: the next
// recv() or send() tells which.
int wait_fd(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    const int r = PollUntil(&p, deadline);
    if (r < 0) return -1;
    return r == 0 ? 0 : 1;
}

// One attempt at one address; the connected socket, or -1 with errno set.
int connect_one(const addrinfo* ai, Clock::time_point deadline) {
    const int fd =
        ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) return -1;
    int err = 0;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
        err = errno;
        if (err == EINPROGRESS) {
            const int w = wait_fd(fd, POLLOUT, deadline);
            socklen_t len = sizeof err;
            if (w == 0)
                err = ETIMEDOUT;
            else if (w < 0)
                err = errno;
            else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                err = errno;
        }
    }
    if (err) {
        ::close(fd);
        errno = err;
        return -1;
    }
    // Requests are small and the answer is awaited: nothing may sit in Nagle's queue.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

std::string sub(unsigned char command, const std::string& value) {
    std::string out = {static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kComPort),
                       static_cast<char>(command)};
    out += TelnetCodec::escape(value.data(), static_cast<int>(value.size()));
    out += {static_cast<char>(kIac), static_cast<char>(kSe)};
    return out;
}

}  // namespace

std::string TelnetCodec::escape(const char* data, int count) {
    std::string out;
    out.reserve(static_cast<size_t>(count) + 4);
    for (int i = 0; i < count; i++) {
        out += data[i];
        if (static_cast<unsigned char>(data[i]) == kIac) out += data[i];
    }
    return out;
}

std::string TelnetCodec::opening(const LineSettings& line) {
    std::string out = verb(kWill, kComPort) + verb(kWill, kBinary) + verb(kDo, kBinary) +
                      verb(kWill, kSuppressGoAhead) + verb(kDo, kSuppressGoAhead);
    const auto baud = static_cast<unsigned long>(line.baudRate);
    const std::string be = {static_cast<char>(baud >> 24), static_cast<char>(baud >> 16),
                            static_cast<char>(baud >> 8), static_cast<char>(baud)};
    out += sub(kSetBaud, be);
    out += sub(kSetDataSize, std::string(1, static_cast<char>(line.dataBits)));
    out += sub(kSetParity, std::string(1, static_cast<char>(line.parity + 1)));  // 1 none, 2 odd
    out += sub(kSetStopSize, std::string(1, static_cast<char>(line.stopBits)));
    return out;
}

void TelnetCodec::feed(const char* bytes, int count, std::string* data, std::string* reply) {
    for (int i = 0; i < count; i++) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        switch (state_) {
            case kInData:
                if (b == kIac)
                    state_ = kAfterIac;
                else
                    *data += static_cast<char>(b);
                break;
            case kAfterIac:
                if (b == kIac) {
                    *data += static_cast<char>(b);
                    state_ = kInData;
                } else if (b >= kWill && b <= kDont) {
                    verb_ = b;
                    state_ = kAfterVerb;
                } else if (b == kSb) {
                    sub_.clear();
                    state_ = kInSub;
                } else {
                    state_ = kInData;  // NOP, GA and the like carry nothing here
                }
                break;
            case kAfterVerb:
                command(verb_, b, reply);
                state_ = kInData;
                break;
            case kInSub:
                if (b == kIac)
                    state_ = kInSubAfterIac;
                else if (sub_.size() < kMaxSub)
                    sub_ += static_cast<char>(b);
                break;
            case kInSubAfterIac:
                if (b == kSe) {
                    subnegotiation();
                    state_ = kInData;
                } else {
                    if (sub_.size() < kMaxSub) sub_ += static_cast<char>(b);  // a doubled 0xFF
                    state_ = kInSub;
                }
                break;
        }
    }
}

// The options offered in the opening are taken as agreed when the server answers them; any
// other it asks for is declined, once per request, so no negotiation can loop.
void TelnetCodec::command(unsigned char v, unsigned char option, std::string* reply) {
    const bool ours = option == kBinary || option == kSuppressGoAhead || option == kComPort;
    if (option == kComPort && (v == kDont || v == kWont)) refused_ = true;
    if (ours) return;
    if (v == kDo) *reply += verb(kWont, option);
    if (v == kWill) *reply += verb(kDont, option);
}

void TelnetCodec::subnegotiation() {
    if (sub_.size() < 3 || static_cast<unsigned char>(sub_[0]) != kComPort) return;
    const int code = static_cast<unsigned char>(sub_[1]) - kServerReply;
    const auto at = [&](size_t i) {
        return static_cast<unsigned long>(static_cast<unsigned char>(sub_[i]));
    };
    if (code == kSetBaud && sub_.size() >= 6) {
        baud_ = static_cast<long>((at(2) << 24) | (at(3) << 16) | (at(4) << 8) | at(5));
        acked_ |= 1;
    } else if (code == kSetDataSize) {
        dataBits_ = static_cast<int>(at(2));
        acked_ |= 2;
    } else if (code == kSetParity) {
        parity_ = at(2) >= 1 && at(2) <= 3 ? static_cast<int>(at(2)) - 1 : -1;
        acked_ |= 4;
    } else if (code == kSetStopSize) {
        stopBits_ = static_cast<int>(at(2));
        acked_ |= 8;
    }
}

namespace {

class NetChannel : public SerialChannel {
  public:
    NetChannel(const PortName& name, const LineSettings& line)
        : name_(name),
          address_(NetPortAddress(name)),
          line_(line),
          telnet_(name.kind == PortKind::kRfc2217) {}
    ~NetChannel() override { drop(); }

    // kComOk, or a negative status with error_ set.
    int connect() {
        drop();
        error_.clear();
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(name_.tcpPort);
        const int g = ::getaddrinfo(name_.host.c_str(), service.c_str(), &hints, &found);
        if (g != 0) {
            error_ = "connection to " + address_ + ": " +
                     (g == EAI_NONAME || g == EAI_NODATA ? std::string("host not found")
                                                         : ::gai_strerror(g));
            return kComErrNoDevice;
        }
        const auto deadline = DeadlineAfter(kNetConnectTimeout);
        int err = 0;
        for (const addrinfo* ai = found; ai && fd_ < 0; ai = ai->ai_next) {
            fd_ = connect_one(ai, deadline);
            if (fd_ < 0) err = errno;
        }
        ::freeaddrinfo(found);
        if (fd_ < 0) {
            error_ = NetFailureText(address_, NetStage::kConnect, err);
            return kComErrNoDevice;
        }
        return telnet_ ? set_line(deadline) : kComOk;
    }

    // Nothing queued here can be taken back; but a connection the server has closed is found
    // before the request goes out, and made again.
    int flushOut() override { return alive_or_reconnect(); }

    int flushIn() override {
        error_.clear();
        for (int reads = 0;; reads++) {
            const int r = pull();
            if (r > 0 && reads < kMaxFlushReads) continue;
            pending_.clear();
            // Closed or broken while idle: no request was in flight, so nothing is lost.
            return r >= 0 ? kComOk : alive_or_reconnect();
        }
    }

    int write(const char* data, int count) override {
        error_.clear();
        if (count <= 0) return 0;
        if (!telnet_) return send_all(data, count, DeadlineAfter(writeTimeout_));
        const std::string escaped = TelnetCodec::escape(data, count);
        const int r = send_all(escaped.data(), static_cast<int>(escaped.size()),
                               DeadlineAfter(writeTimeout_));
        return r < 0 ? r : count;
    }

    int read(char* data, int count, double timeoutSeconds) override {
        error_.clear();
        if (count <= 0) return 0;
        const auto deadline = DeadlineAfter(timeoutSeconds);
        int got = 0;
        bool last = false;  // the attempt after the time-out: bytes may have come with it
        for (;;) {
            const int take = std::min(count - got, static_cast<int>(pending_.size()));
            pending_.copy(data + got, static_cast<size_t>(take));
            pending_.erase(0, static_cast<size_t>(take));
            got += take;
            if (got >= count) return got;
            const int r = pull();
            if (r < 0) return r;
            if (r > 0) continue;
            if (last) return got;
            const int w = wait_fd(fd_, POLLIN, deadline);
            if (w < 0) return broken(errno);
            if (w == 0) last = true;
        }
    }

    std::string errorText() const override { return error_; }
    void setWriteTimeout(double seconds) override { writeTimeout_ = seconds; }
    bool setsLine() const override { return telnet_; }

  private:
    // What has arrived, into pending_ (Telnet taken out): 1 some, 0 none yet, or negative
    // when the connection is gone.
    int pull() {
        char buf[512];
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                take(buf, static_cast<int>(n));
                return 1;
            }
            if (n == 0) return broken(0);
            if (errno == EINTR) continue;
            if (errno == EAGAIN) return 0;
            return broken(errno);
        }
    }

    void take(const char* bytes, int count) {
        if (!telnet_) {
            pending_.append(bytes, static_cast<size_t>(count));
            return;
        }
        std::string reply;
        codec_.feed(bytes, count, &pending_, &reply);
        // Declining an option the server asked for; it must not hold up the data.
        if (!reply.empty())
            (void)::send(fd_, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    // count, or a negative status with error_ set.
    int send_all(const char* data, int count, Clock::time_point deadline) {
        int sent = 0;
        for (;;) {
            const ssize_t n = ::send(fd_, data + sent, static_cast<size_t>(count - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<int>(n);
                if (sent >= count) return count;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return broken(errno);
            const int w = wait_fd(fd_, POLLOUT, deadline);
            if (w < 0) return broken(errno);
            if (w == 0) {
                error_ = "connection to " + address_ + ": request not sent within the time-out";
                return kComErrTimeout;
            }
        }
    }

    // RFC 2217: offers the COM-port option, sends the four settings and waits until the server
    // has confirmed each one as asked.
    int set_line(Clock::time_point deadline) {
        codec_ = TelnetCodec();
        pending_.clear();
        const std::string opening = TelnetCodec::opening(line_);
        if (send_all(opening.data(), static_cast<int>(opening.size()), deadline) < 0)
            return kComErrNoDevice;
        while (!codec_.confirmed() && !codec_.comPortRefused()) {
            const int r = pull();
            if (r < 0) return kComErrNoDevice;
            if (r > 0) continue;
            if (wait_fd(fd_, POLLIN, deadline) <= 0) break;
        }
        pending_.clear();  // nothing that came before the first request is an answer
        const std::string what = "connection to " + address_ + ": ";
        const char* const parity[] = {"N", "O", "E"};
        const std::string asked = std::to_string(line_.baudRate) + " " + parity[line_.parity] +
                                  std::to_string(line_.dataBits) + std::to_string(line_.stopBits);
        if (codec_.comPortRefused()) {
            error_ = what + "the server offers no COM-port control (RFC 2217); map it as tcp://";
        } else if (!codec_.confirmed()) {
            error_ = what + "the server did not confirm the line settings " + asked + " (RFC 2217)";
        } else if (codec_.baudRate() != line_.baudRate || codec_.dataBits() != line_.dataBits ||
                   codec_.parity() != line_.parity || codec_.stopBits() != line_.stopBits) {
            error_ = what + "the server did not take the line settings " + asked + " (RFC 2217)";
        } else {
            return kComOk;
        }
        drop();
        return kComErrSettings;
    }

    void drop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int broken(int err) {
        error_ = NetFailureText(address_, NetStage::kTransfer, err);
        drop();
        return kComErrIo;
    }

    // kComOk while the connection is up or once it is made again.
    int alive_or_reconnect() {
        error_.clear();
        char c;
        const ssize_t n = fd_ < 0 ? 0 : ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR))) return kComOk;
        const int r = connect();
        return r < 0 ? kComErrIo : kComOk;
    }

    PortName name_;
    std::string address_;
    LineSettings line_;
    bool telnet_;
    TelnetCodec codec_;
    std::string pending_;  // data arrived and not read yet
    std::string error_;
    double writeTimeout_ = 5.0;
    int fd_ = -1;
};

}  // namespace

std::string NetFailureText(const std::string& address, NetStage stage, int err) {
    const std::string what = "connection to " + address;
    switch (err) {
        case 0:
            return what + (stage == NetStage::kTransfer ? " closed by the server" : " failed");
        case ECONNREFUSED:
            return what + " refused";
        case ECONNRESET:
        case EPIPE:
            return what + (stage == NetStage::kTransfer ? " closed by the server"
                                                        : " reset by the server");
        case EHOSTUNREACH:
        case ENETUNREACH:
        case EHOSTDOWN:
        case ENETDOWN:
            return what + ": no route";
        case ETIMEDOUT:
            return what + (stage == NetStage::kConnect ? " timed out (no answer from the server)"
                                                       : ": the server stopped answering");
        case EACCES:
        case EPERM:
            return what + ": not permitted (a firewall rule?)";
        default:
            return what + ": " + std::strerror(err);
    }
}

std::unique_ptr<SerialChannel> OpenNetChannel(const PortName& name, const LineSettings& line,
                                              int* status, std::string* why) {
    auto channel = std::make_unique<NetChannel>(name, line);
    *status = channel->connect();
    if (*status < 0) {
        *why = channel->errorText();
        return nullptr;
    }
    return channel;
}
