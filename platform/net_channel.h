// A port whose bytes go over a TCP connection to a serial device server. In raw ("TCP server")
// mode the RTU frames travel as they are and the server's own line settings rule; over RFC 2217
// (Telnet with COM-port control) the frames travel Telnet-escaped and the tool sets the line.
#pragma once

#include <memory>
#include <string>

#include "platform/port_name.h"
#include "platform/serial_backend.h"

// Seconds a connection may take to come up before the open gives up.
constexpr double kNetConnectTimeout = 2.0;

// Where a network failure happened: connecting, or on a connection that was up.
enum class NetStage { kConnect, kTransfer };

// The reason in words, after "connection to ADDRESS": "connection to 10.0.0.5:4001 refused",
// "...: no route", "... closed by the server". err is an errno value; 0 at kTransfer means
// the server closed the connection.
std::string NetFailureText(const std::string& address, NetStage stage, int err);

// Connects to the server that name (a kTcp or kRfc2217 port name) stands for; over RFC 2217 it
// sets the line to `line` and waits for the server to confirm each setting. On failure returns
// nullptr with a negative status of rs232.h in *status and the reason in *why.
std::unique_ptr<SerialChannel> OpenNetChannel(const PortName& name, const LineSettings& line,
                                              int* status, std::string* why);

// The Telnet side of RFC 2217, apart from the socket so that it can be driven byte by byte.
class TelnetCodec {
  public:
    // Data bytes as they go out: every 0xFF doubled.
    static std::string escape(const char* data, int count);
    // The opening: the options offered and asked for, and the four line settings.
    static std::string opening(const LineSettings& line);
    // Bytes from the server: data appended to *data, answers to its requests to *reply.
    void feed(const char* bytes, int count, std::string* data, std::string* reply);

    bool comPortRefused() const { return refused_; }
    // All four settings confirmed by the server, and as asked.
    bool confirmed() const { return acked_ == 0xF; }
    // The settings as the server confirmed them (0 where it has not).
    long baudRate() const { return baud_; }
    int dataBits() const { return dataBits_; }
    int parity() const { return parity_; }  // 0 none, 1 odd, 2 even; -1 another
    int stopBits() const { return stopBits_; }

  private:
    void command(unsigned char verb, unsigned char option, std::string* reply);
    void subnegotiation();

    enum State { kInData, kAfterIac, kAfterVerb, kInSub, kInSubAfterIac } state_ = kInData;
    unsigned char verb_ = 0;
    std::string sub_;
    bool refused_ = false;
    int acked_ = 0;  // bits 0..3: baud rate, data size, parity, stop size
    long baud_ = 0;
    int dataBits_ = 0, parity_ = 0, stopBits_ = 0;
};
