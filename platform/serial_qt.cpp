// The real serial devices through QSerialPort, used blocking: no event loop runs while a call
// waits. Modem lines are never touched, since pseudo-terminals reject those calls.
#include <QDeadlineTimer>
#include <QSerialPort>
#include <cmath>
#include <string>

#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/serial_path.h"

namespace {

int to_ms(double seconds) {
    if (!(seconds > 0)) return 0;
    const double ms = std::ceil(seconds * 1000.0);
    return ms > 2e9 ? 2000000000 : static_cast<int>(ms);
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
        return kComOk;
    }

    int flushOut() override { return flush(QSerialPort::Output, "flush output of "); }
    int flushIn() override { return flush(QSerialPort::Input, "flush input of "); }

    int write(const char* data, int count) override {
        port_.clearError();
        error_.clear();
        if (count <= 0) return 0;
        if (port_.write(data, count) != count) return io_failure("write ");
        // At least one attempt even with a zero time-out.
        QDeadlineTimer deadline(to_ms(writeTimeout_));
        while (port_.bytesToWrite() > 0) {
            if (!port_.waitForBytesWritten(static_cast<int>(deadline.remainingTime())) &&
                !timed_out())
                return io_failure("write ");
            if (port_.bytesToWrite() > 0 && deadline.hasExpired()) {
                error_ = "write " + path_ + ": not sent within the time-out";
                return kComErrTimeout;
            }
        }
        return count;
    }

    int read(char* data, int count, double timeoutSeconds) override {
        port_.clearError();
        error_.clear();
        if (count <= 0) return 0;
        QDeadlineTimer deadline(to_ms(timeoutSeconds));
        int got = 0;
        for (;;) {
            const qint64 n = port_.read(data + got, count - got);
            if (n < 0) return io_failure("read ");
            got += static_cast<int>(n);
            if (got >= count) return got;
            // A zero time-out still polls once: the bytes already queued count.
            if (!port_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                if (!timed_out()) return io_failure("read ");
                port_.clearError();
                // The last bytes may have come with the time-out itself.
                const qint64 last = port_.read(data + got, count - got);
                return last > 0 ? got + static_cast<int>(last) : got;
            }
        }
    }

    std::string errorText() const override { return error_; }
    void setWriteTimeout(double seconds) override { writeTimeout_ = seconds; }

  private:
    bool timed_out() const {
        return port_.error() == QSerialPort::TimeoutError || port_.error() == QSerialPort::NoError;
    }

    int flush(QSerialPort::Directions which, const char* what) {
        port_.clearError();
        error_.clear();
        if (port_.clear(which)) return kComOk;
        error_ = what + path_ + ": " + qt_text(port_);
        return kComErrIo;
    }

    // Qt's text after a failed read or write often carries a stale errno, so say first what is
    // known for sure.
    int io_failure(const char* what) {
        const auto kind = port_.error();
        std::string reason;
        if (SerialCanonicalPath(path_).empty())
            reason = "the device has gone";
        else if (kind == QSerialPort::ResourceError)
            reason = "the device has gone or hung up";
        else
            reason = kind == QSerialPort::WriteError ? "write error" : "read error";
        error_ = what + path_ + ": " + reason + " (" + qt_text(port_) + ")";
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
                *why = prefix + text.toStdString() + " (add your user to the dialout group)";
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
};

class QtBackend : public SerialBackend {
  public:
    std::unique_ptr<SerialChannel> open(const std::string& path, const LineSettings& line,
                                        int* status, std::string* why) override {
        auto channel = std::make_unique<QtChannel>(path);
        const int r = channel->open(line, why);
        *status = r;
        if (r < 0) return nullptr;
        return channel;
    }
};

}  // namespace

std::shared_ptr<SerialBackend> Rs232RealBackend() {
    static const std::shared_ptr<SerialBackend> backend = std::make_shared<QtBackend>();
    return backend;
}
