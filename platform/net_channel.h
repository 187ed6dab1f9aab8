// A port whose bytes go over a TCP connection to a serial device server in raw ("TCP server")
// mode: the RTU frames travel as they are, and the server's own line settings rule.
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

// Connects to the server that name (a kTcp port name) stands for. On failure returns nullptr
// with a negative status of rs232.h in *status and the reason in *why.
std::unique_ptr<SerialChannel> OpenNetChannel(const PortName& name, int* status, std::string* why);
