/*
 * Turns the text of a port name into a PortName by its prefix, tried in a fixed order: network
 * schemes, then a leading slash, then "com". Network text goes on to be split into host and TCP
 * port, each checked before it is stored. Nothing here throws on malformed text or opens or
 * resolves a thing: a failure comes back as a PortName whose error quotes the input. The functions
 * share no state, so calls may come in any order.
 */
#include "platform/port_name.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int kMaxPort = 256;
constexpr size_t kMaxHostLength = 253;  // the longest DNS name

// Only the text is folded to lower case, so the prefix must be passed in lower case or it can
// never match.
bool starts_with_nocase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// False for an empty string, so callers may convert the digits without std::stol or std::stoi
// throwing on nothing.
bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Letters, digits, '-' and '.' only: nothing a resolver or a shell could read as more than a
// host name.
bool valid_host_name(const std::string& host) {
    if (host.empty() || host.size() > kMaxHostLength) return false;
    if (host.front() == '-' || host.front() == '.') return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    return true;
}

bool valid_ipv6(const std::string& host) {
    if (host.size() < 2 || host.size() > 45 || host.find(':') == std::string::npos) return false;
    for (char c : host)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    return true;
}

PortName invalid(std::string why) {
    PortName name;
    name.error = std::move(why);
    return name;
}

PortName parse_net(const std::string& text, size_t scheme_length, PortKind kind) {
    const std::string rest = text.substr(scheme_length);
    std::string host, port;
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        // The size test must precede the look at the character after the bracket. For "[::1]:4001"
        // close is 4, giving host "::1" and port "4001".
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return invalid("'" + text + "': an IPv6 address is written [ADDRESS]:PORT");
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
        if (!valid_ipv6(host)) return invalid("'" + text + "': not an IPv6 address");
    } else {
        // The last colon splits, so an unbracketed "::1:4001" yields host "::1", which
        // valid_host_name then refuses for its colons.
        const size_t colon = rest.rfind(':');
        if (colon == std::string::npos) return invalid("'" + text + "': HOST:PORT expected");
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (!valid_host_name(host))
            return invalid("'" + text + "': not a host name or IPv4 address");
    }
    // Digits and length are tested before std::stol, which therefore sees at most 99999 and cannot
    // overflow.
    if (!all_digits(port) || port.size() > 5 || std::stol(port) < 1 || std::stol(port) > 65535)
        return invalid("'" + text + "': the TCP port must be 1 to 65535");
    PortName name;
    name.kind = kind;
    name.host = host;
    name.tcpPort = static_cast<int>(std::stol(port));
    return name;
}

}  // namespace

bool IsNetPortName(const std::string& text) {
    return starts_with_nocase(text, "tcp://") || starts_with_nocase(text, "rfc2217://");
}

PortName ParsePortName(const std::string& text) {
    if (text.empty()) return invalid("no port given");
    if (starts_with_nocase(text, "tcp://")) return parse_net(text, 6, PortKind::kTcp);
    if (starts_with_nocase(text, "rfc2217://")) return parse_net(text, 10, PortKind::kRfc2217);
    if (text[0] == '/') {
        PortName name;
        name.kind = PortKind::kDevice;
        name.path = text;
        return name;
    }
    if (starts_with_nocase(text, "com")) {
        const std::string digits = text.substr(3);
        // At most three digits reach std::stoi. Leading zeros pass, so "com007" is number 7, while
        // "COM0" and "COM257" fall through to the error.
        if (all_digits(digits) && digits.size() <= 3) {
            const int n = std::stoi(digits);
            if (n >= 1 && n <= kMaxPort) {
                PortName name;
                name.kind = PortKind::kComNumber;
                name.number = n;
                return name;
            }
        }
        return invalid("'" + text + "': COM1 to COM256 expected");
    }
    return invalid("'" + text + "': a COM number, a device path or tcp://HOST:PORT expected");
}

std::string NetPortAddress(const PortName& name) {
    const bool v6 = name.host.find(':') != std::string::npos;
    return (v6 ? "[" + name.host + "]" : name.host) + ":" + std::to_string(name.tcpPort);
}
