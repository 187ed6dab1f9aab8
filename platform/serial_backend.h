// What rs232.cpp needs from whatever carries the bytes. The default backend is a real serial
// device through QSerialPort; tests install the simulated module in its place.
#pragma once

#include <memory>
#include <string>

struct LineSettings {
    long baudRate = 9600;
    int parity = 0;  // 0 none, 1 odd, 2 even
    int dataBits = 8;
    int stopBits = 1;
};

class SerialChannel {
  public:
    virtual ~SerialChannel() = default;
    // Each returns a status of rs232.h; on failure errorText() says why.
    virtual int flushOut() = 0;
    virtual int flushIn() = 0;
    virtual int write(const char* data, int count) = 0;  // bytes written or negative
    // Blocks until count bytes or the time-out (seconds); bytes read, 0 on time-out, or negative.
    virtual int read(char* data, int count, double timeoutSeconds) = 0;
    virtual std::string errorText() const = 0;
    // Time-out for write(); rs232 passes the port's time-out after open and on SetComTime.
    // A channel whose writes never wait may ignore it.
    virtual void setWriteTimeout(double /*seconds*/) {}
    // False when the line settings asked for at the open are not the channel's to set (a
    // serial device server in raw mode keeps its own).
    virtual bool setsLine() const { return true; }
};

class SerialBackend {
  public:
    virtual ~SerialBackend() = default;
    // Opens the device at path with the settings. On failure returns nullptr and sets *status to
    // a negative status of rs232.h and *why to a message naming the device and the reason.
    virtual std::unique_ptr<SerialChannel> open(const std::string& path, const LineSettings& line,
                                                int* status, std::string* why) = 0;
};

// The backend used from now on; nullptr restores the real serial device backend. Ports already
// open stay on the backend that opened them until they are closed.
void Rs232SetBackend(std::shared_ptr<SerialBackend> backend);
std::shared_ptr<SerialBackend> Rs232RealBackend();
// The backend the next open goes to: the one set last, else the real one.
std::shared_ptr<SerialBackend> Rs232CurrentBackend();
