// Raw TCP to a serial device server. The socket stays non-blocking; writes and reads wait in
// ppoll() to the deadline, as the serial device does, so the time-outs mean the same on both.
// A connection the server closed while idle comes up again at the start of the next
// transaction; one that breaks mid-exchange fails that exchange, and the next one reconnects.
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

#include "platform/rs232.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadline_after(double seconds) {
    if (!(seconds > 0)) return Clock::now();
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(std::min(seconds, 1e6)));
}

// 1 ready, 0 timed out, -1 failed (errno set). A hang-up or error shows as ready: the next
// recv() or send() tells which.
int wait_fd(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        const int r = ::ppoll(&p, 1, &ts, nullptr);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        return r == 0 ? 0 : 1;
    }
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

class NetChannel : public SerialChannel {
  public:
    explicit NetChannel(const PortName& name) : name_(name), address_(NetPortAddress(name)) {}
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
        const auto deadline = deadline_after(kNetConnectTimeout);
        int err = 0;
        for (const addrinfo* ai = found; ai && fd_ < 0; ai = ai->ai_next) {
            fd_ = connect_one(ai, deadline);
            if (fd_ < 0) err = errno;
        }
        ::freeaddrinfo(found);
        if (fd_ >= 0) return kComOk;
        error_ = NetFailureText(address_, NetStage::kConnect, err);
        return kComErrNoDevice;
    }

    // Nothing queued here can be taken back; but a connection the server has closed is found
    // before the request goes out, and made again.
    int flushOut() override { return alive_or_reconnect(); }

    int flushIn() override {
        error_.clear();
        char buf[512];
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return kComOk;
            // Closed or broken while idle: no request was in flight, so nothing is lost.
            return alive_or_reconnect();
        }
    }

    int write(const char* data, int count) override {
        error_.clear();
        if (count <= 0) return 0;
        const auto deadline = deadline_after(writeTimeout_);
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

    int read(char* data, int count, double timeoutSeconds) override {
        error_.clear();
        if (count <= 0) return 0;
        const auto deadline = deadline_after(timeoutSeconds);
        int got = 0;
        bool last = false;
        for (;;) {
            const ssize_t n =
                ::recv(fd_, data + got, static_cast<size_t>(count - got), MSG_DONTWAIT);
            if (n > 0) {
                got += static_cast<int>(n);
                if (got >= count) return got;
                continue;
            }
            if (n == 0) return broken(0);
            if (errno == EINTR) continue;
            if (errno != EAGAIN) return broken(errno);
            if (last) return got;
            const int w = wait_fd(fd_, POLLIN, deadline);
            if (w < 0) return broken(errno);
            if (w == 0) last = true;
        }
    }

    std::string errorText() const override { return error_; }
    void setWriteTimeout(double seconds) override { writeTimeout_ = seconds; }
    bool setsLine() const override { return false; }

  private:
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

std::unique_ptr<SerialChannel> OpenNetChannel(const PortName& name, int* status, std::string* why) {
    auto channel = std::make_unique<NetChannel>(name);
    *status = channel->connect();
    if (*status < 0) {
        *why = channel->errorText();
        return nullptr;
    }
    return channel;
}
