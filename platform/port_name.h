// What a port name written by the user stands for: a COM number ("COM12"), a device path
// ("/dev/ttyUSB0"), or a serial device server on the network ("tcp://10.0.0.5:4001" carries the
// RTU frames as they are; "rfc2217://HOST:PORT" is Telnet with COM-port control). The COM map
// and any command line that takes a port parse it here, so every program reads it alike.
#pragma once

#include <string>

enum class PortKind { kInvalid, kComNumber, kDevice, kTcp, kRfc2217 };

struct PortName {
    PortKind kind = PortKind::kInvalid;
    int number = 0;     // kComNumber: 1..256
    std::string path;   // kDevice: an absolute path
    std::string host;   // network kinds: a name or an address, an IPv6 one without its brackets
    int tcpPort = 0;    // network kinds: 1..65535
    std::string error;  // kInvalid: what is wrong with the text
};

PortName ParsePortName(const std::string& text);
// True when the text names a network port ("tcp://", "rfc2217://"), well formed or not.
bool IsNetPortName(const std::string& text);
// "HOST:PORT" of a network port as messages show it ("[::1]:4001" for IPv6).
std::string NetPortAddress(const PortName& name);
