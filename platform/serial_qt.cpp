// The real serial devices. QSerialPort opens, configures, locks and closes them; the bytes go
// through its descriptor directly, as a plain termios master would move them: one write(), and
// reads that poll() only while the answer is still incomplete. Its own buffered path costs a
// poll, notifier changes and event-dispatcher wake-ups around every write and read. Modem lines
// are never touched, since pseudo-terminals reject those calls.
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QSerialPort>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/net_channel.h"
#include "platform/poll_until.h"
#include "platform/port_name.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/serial_path.h"

namespace {

using Clock = std::chrono::steady_clock;

// What gives a user who may not open the device access to it. At the seat the desktop grants it
// (the package's udev rule for the adapters the tool knows); elsewhere, and for other adapters,
// membership in the device's group: the group that may read and write it, dialout where that
// is not told.
std::string permission_hint(const std::string& path) {
    std::string name = "dialout";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && st.st_gid != 0 && (st.st_mode & 060) == 060)
        if (const struct group* g = ::getgrgid(st.st_gid); g && g->gr_name) name = g->gr_name;
    const passwd* pw = ::getpwuid(::getuid());
    const std::string user = pw && pw->pw_name ? pw->pw_name : "$USER";
    return "add your user to the " + name + " group: sudo usermod -aG " + name + " " + user +
           ", then log in again";
}

// Waits until fd is ready for `events` or the deadline: 1 ready, 0 timed out, -1 failed or hung
// up (errno set; a hang-up counts as EIO).
int wait_fd(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    const int r = PollUntil(&p, deadline);
    if (r <= 0) return r < 0 ? -1 : 0;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        errno = (p.revents & POLLNVAL) ? EBADF : EIO;
        return -1;
    }
    return 1;
}

std::string qt_text(const QSerialPort& port) {
    return port.errorString().toStdString();
}

// Qt reports "busy" and "permission denied" both as PermissionError; only the text differs.
bool says_busy(const QString& text) {
    return text.contains(QLatin1String("busy"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("lock"), Qt::CaseInsensitive);
}

const char* framing_name(const LineSettings& line) {
    static const char* const parity[] = {"N", "O", "E"};
    return parity[line.parity];
}

class QtChannel : public SerialChannel {
  public:
    explicit QtChannel(const std::string& path) : path_(path) {
        port_.setPortName(QString::fromStdString(path));
    }
    ~QtChannel() override {
        if (port_.isOpen()) port_.close();
    }

    int open(const LineSettings& line, std::string* why) {
        // Before the open these setters only record the values; open() applies them and fails
        // with UnsupportedOperationError when the device refuses one.
        port_.setBaudRate(static_cast<qint32>(line.baudRate));
        port_.setDataBits(static_cast<QSerialPort::DataBits>(line.dataBits));
        port_.setStopBits(line.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        // Parity goes on after the open, so that its refusal is told apart from a missing or busy
        // device. A pty cannot carry parity and some kernels refuse it there: such a line opens
        // without it, while a real UART that refuses it fails the open.
        port_.setParity(QSerialPort::NoParity);
        if (!port_.open(QIODevice::ReadWrite)) return open_failure(why);
        if (line.parity != 0) {
            const auto parity = line.parity == 1 ? QSerialPort::OddParity : QSerialPort::EvenParity;
            if (!port_.setParity(parity) && !SerialIsPty(path_)) {
                *why = "open " + path_ + ": " + qt_text(port_) + " (line settings " +
                       std::to_string(line.baudRate) + " " + framing_name(line) +
                       std::to_string(line.dataBits) + std::to_string(line.stopBits) + " refused)";
                port_.close();
                return kComErrSettings;
            }
            port_.clearError();
        }
        // Bytes that arrived before the open belong to nobody.
        port_.clear(QSerialPort::AllDirections);
        // Reads go to the descriptor, so Qt's read notifier would only wake the event loop to
        // move stray bytes into a buffer nobody reads (and, on a hung-up line, wake it again
        // and again).
        for (QSocketNotifier* n : port_.findChildren<QSocketNotifier*>()) n->setEnabled(false);
        fd_ = static_cast<int>(port_.handle());
        return kComOk;
    }

    int flushOut() override { return flush(QSerialPort::Output, "flush output of "); }
    int flushIn() override { return flush(QSerialPort::Input, "flush input of "); }

    int write(const char* data, int count) override {
        error_.clear();
        if (count <= 0) return 0;
        const auto deadline = DeadlineAfter(writeTimeout_);
        int sent = 0;
        // At least one attempt even with a zero time-out.
        for (;;) {
            const ssize_t n = ::write(fd_, data + sent, static_cast<size_t>(count - sent));
            if (n > 0) {
                sent += static_cast<int>(n);
                if (sent >= count) return count;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return io_failure("write ", errno);
            // The output queue is full: wait for room.
            const int w = wait_fd(fd_, POLLOUT, deadline);
            if (w < 0) return io_failure("write ", errno);
            if (w == 0) {
                error_ = "write " + path_ + ": not sent within the time-out";
                return kComErrTimeout;
            }
        }
    }

    int read(char* data, int count, double timeoutSeconds) override {
        error_.clear();
        if (count <= 0) return 0;
        const auto deadline = DeadlineAfter(timeoutSeconds);
        int got = 0;
        bool last = false;  // the attempt after the time-out: bytes may have come with it
        for (;;) {
            const ssize_t n = ::read(fd_, data + got, static_cast<size_t>(count - got));
            if (n > 0) {
                got += static_cast<int>(n);
                if (got >= count) return got;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A raw line with nothing queued reads 0 or EAGAIN.
            if (n < 0 && errno != EAGAIN) return io_failure("read ", errno);
            if (last) return got;
            // A zero time-out still polls once: the bytes already queued count.
            const int w = wait_fd(fd_, POLLIN, deadline);
            if (w < 0) return io_failure("read ", errno);
            if (w == 0) last = true;
        }
    }

    std::string errorText() const override { return error_; }
    void setWriteTimeout(double seconds) override { writeTimeout_ = seconds; }

  private:
    int flush(QSerialPort::Directions which, const char* what) {
        port_.clearError();
        error_.clear();
        if (port_.clear(which)) return kComOk;
        error_ = what + path_ + ": " + qt_text(port_);
        return kComErrIo;
    }

    int io_failure(const char* what, int err) {
        std::string reason;
        if (SerialCanonicalPath(path_).empty())
            reason = "the device has gone";
        else if (err == EIO || err == ENXIO || err == ENODEV)
            reason = "the device has gone or hung up";
        else
            reason = *what == 'w' ? "write error" : "read error";
        error_ = what + path_ + ": " + reason + " (" + std::strerror(err) + ")";
        return kComErrIo;
    }

    int open_failure(std::string* why) {
        const QString text = port_.errorString();
        const std::string prefix = "open " + path_ + ": ";
        switch (port_.error()) {
            case QSerialPort::DeviceNotFoundError:
                *why = prefix + text.toStdString();
                return kComErrNoDevice;
            case QSerialPort::PermissionError:
                if (says_busy(text)) {
                    *why = prefix + text.toStdString() + " (held by another program)";
                    return kComErrBusy;
                }
                *why = prefix + text.toStdString() + " (" + permission_hint(path_) + ")";
                return kComErrPermission;
            case QSerialPort::OpenError:
                *why = prefix + text.toStdString() + " (held by another program)";
                return kComErrBusy;
            case QSerialPort::UnsupportedOperationError:
                *why = prefix + text.toStdString() + " (line settings refused)";
                return kComErrSettings;
            default:
                *why = prefix + text.toStdString();
                return kComErrSystem;
        }
    }

    std::string path_;
    QSerialPort port_;
    std::string error_;
    double writeTimeout_ = 5.0;
    int fd_ = -1;  // the open device's descriptor
};

class QtBackend : public SerialBackend {
  public:
    std::unique_ptr<SerialChannel> open(const std::string& path, const LineSettings& line,
                                        int* status, std::string* why) override {
        if (IsNetPortName(path)) return open_net(path, line, status, why);
        auto channel = std::make_unique<QtChannel>(path);
        const int r = channel->open(line, why);
        *status = r;
        if (r < 0) return nullptr;
        return channel;
    }

  private:
    static std::unique_ptr<SerialChannel> open_net(const std::string& path,
                                                   const LineSettings& line, int* status,
                                                   std::string* why) {
        const PortName name = ParsePortName(path);
        if (name.kind == PortKind::kTcp || name.kind == PortKind::kRfc2217)
            return OpenNetChannel(name, line, status, why);
        *status = kComErrNoDevice;
        *why = name.error;
        return nullptr;
    }
};

}  // namespace

std::shared_ptr<SerialBackend> Rs232RealBackend() {
    static const std::shared_ptr<SerialBackend> backend = std::make_shared<QtBackend>();
    return backend;
}
