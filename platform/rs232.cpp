// Serial operations by COM number. Each open port holds a channel of the backend that was
// current when it was opened; the number is resolved to a device through the COM map.
#include "platform/rs232.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/clock.h"
#include "platform/com_map.h"
#include "platform/port_name.h"
#include "platform/serial_backend.h"
#include "platform/serial_path.h"

namespace {

constexpr int kMaxPort = 256;
// Read and write time-out of a freshly opened port, in seconds, until SetComTime changes it.
constexpr double kDefaultTimeout = 5.0;
// The most ComSettle drops before it gives up waiting for silence.
constexpr int kMaxSettleBytes = 1 << 16;

struct ComPort {
    std::unique_ptr<SerialChannel> channel;
    double timeout = kDefaultTimeout;
    // What it takes to open the port again once its device is back: an unplugged adapter, or
    // a pty whose far end went away. Kept from a successful open until CloseCom.
    std::shared_ptr<SerialBackend> backend;
    std::string path;
    std::string canonical;  // what path resolved to when the device was opened
    LineSettings line;
    bool lost = false;       // the channel failed and was let go; reopened before the next call
    bool unsettled = false;  // a late answer may still arrive; see ComSettle
    double unsettledAt = 0;  // when that was noted
    bool setsLine = true;    // false: the line settings belong to a serial device server
};

}  // namespace

// Open ports by number; index 0 is unused.
static ComPort gvComPorts[kMaxPort + 1];
// Why the last failing call on each port number failed; empty after a success.
static std::string gvComErrors[kMaxPort + 1];
// Why the last open of each port number failed, until one succeeds: the cause behind every
// later "not open".
static std::string gvComOpenErrors[kMaxPort + 1];

namespace {

bool valid_port(int port) {
    return port >= 1 && port <= kMaxPort;
}

std::string com_name(int port) {
    return "COM" + std::to_string(port);
}

int fail(int port, int status, std::string why) {
    gvComErrors[port] = std::move(why);
    return status;
}

int succeed(int port, int result) {
    gvComErrors[port].clear();
    return result;
}

// "COM<n>" names port n; an empty name stands for the port number itself.
int parse_device_name(const char* name, int port) {
    if (!name || !*name) return port;
    if (std::strncmp(name, "COM", 3) != 0) return 0;
    const char* digits = name + 3;
    if (!*digits || std::strlen(digits) > 3) return 0;
    for (const char* c = digits; *c; ++c)
        if (*c < '0' || *c > '9') return 0;
    const int n = std::atoi(digits);
    return valid_port(n) ? n : 0;
}

std::string framing_text(const LineSettings& line) {
    static const char* const parity[] = {"N", "O", "E"};
    return std::to_string(line.baudRate) + " " + parity[line.parity] +
           std::to_string(line.dataBits) + std::to_string(line.stopBits);
}

// A network port's reasons name the connection, not a device: "COM12: connection to ... refused".
std::string net_reason(int port, const std::string& why) {
    return com_name(port) + ": " + why;
}

// Opens a lost port's device again with the settings it had; false with the reason recorded
// while the device is still away.
bool reopen(int port, int* status) {
    ComPort& p = gvComPorts[port];
    int r = kComErrNoDevice;
    std::string why;
    std::unique_ptr<SerialChannel> channel = p.backend->open(p.path, p.line, &r, &why);
    if (!channel) {
        if (r >= 0) r = kComErrNoDevice;
        if (why.empty()) why = "open " + p.path + ": failed";
        *status = fail(port, r,
                       IsNetPortName(p.path) ? net_reason(port, why)
                                             : com_name(port) + ": device gone (" + why + ")");
        return false;
    }
    channel->setWriteTimeout(p.timeout);
    p.channel = std::move(channel);
    p.canonical = SerialCanonicalPath(p.path);
    p.lost = false;
    return true;
}

// The open channel of a port, or nullptr with the failure recorded in *status.
SerialChannel* open_channel(int port, int* status) {
    if (!valid_port(port)) {
        *status = kComErrBadPort;
        return nullptr;
    }
    ComPort& p = gvComPorts[port];
    if (!p.channel && p.lost && !reopen(port, status)) return nullptr;
    if (!p.channel) {
        const std::string& cause = gvComOpenErrors[port];
        *status =
            fail(port, kComErrNotOpen,
                 (cause.empty() ? "" : cause + "; ") + com_name(port) + ": the port is not open");
        return nullptr;
    }
    return p.channel.get();
}

// A failed read, write or flush may mean the device went away (EIO, ENODEV, a hang-up): the
// channel is let go so that the lock and the file go with it, and the next call opens the
// device again. A device that only hiccuped reopens at once.
int channel_result(int port, SerialChannel* channel, int r, int good) {
    if (r >= 0) return succeed(port, good);
    std::string why = channel->errorText();
    if (why.empty()) why = com_name(port) + ": failed with status " + std::to_string(r);
    ComPort& p = gvComPorts[port];
    const bool net = IsNetPortName(p.path);
    if (net) why = net_reason(port, why);
    if (r == kComErrIo || r == kComErrNoDevice) {
        if (!net && (r == kComErrNoDevice || SerialCanonicalPath(p.path) != p.canonical))
            why = com_name(port) + ": device gone (" + why + ")";
        p.channel.reset();
        p.lost = true;
    }
    return fail(port, r, why);
}

}  // namespace

int OpenCom(int port, const char* deviceName) {
    return OpenComConfig(port, deviceName, 9600, 0, 8, 1, 0, 0);
}

static int open_com_config(int port, const char* deviceName, long baudRate, int parity,
                           int dataBits, int stopBits, int inputQueueSize, int outputQueueSize) {
    (void)inputQueueSize;  // the kernel's queues serve; their sizes are not settable here
    (void)outputQueueSize;
    if (!valid_port(port)) return kComErrBadPort;
    // Re-opening a number closes what is open under it first.
    CloseCom(port);

    const int number = parse_device_name(deviceName, port);
    if (number == 0)
        return fail(port, kComErrNoDevice,
                    std::string(deviceName) + ": not a COM port name (COM1 to COM256)");
    if (baudRate <= 0 || parity < 0 || parity > 2 || dataBits < 5 || dataBits > 8 ||
        (stopBits != 1 && stopBits != 2))
        return fail(port, kComErrSettings,
                    com_name(number) + ": line settings out of range (baud " +
                        std::to_string(baudRate) + ", parity " + std::to_string(parity) +
                        ", data bits " + std::to_string(dataBits) + ", stop bits " +
                        std::to_string(stopBits) + ")");
    const std::string path = ComDevicePath(number);
    if (path.empty())
        return fail(port, kComErrNoDevice,
                    com_name(number) + ": no device is mapped to this number in COM_Map.txt");

    LineSettings line;
    line.baudRate = baudRate;
    line.parity = parity;
    line.dataBits = dataBits;
    line.stopBits = stopBits;
    int status = kComErrSystem;
    std::string why;
    const std::shared_ptr<SerialBackend> backend = Rs232CurrentBackend();
    std::unique_ptr<SerialChannel> channel = backend->open(path, line, &status, &why);
    if (!channel) {
        if (status >= 0) status = kComErrSystem;
        if (why.empty()) why = "open " + path + " (" + framing_text(line) + "): failed";
        return fail(port, status, IsNetPortName(path) ? net_reason(number, why) : why);
    }
    channel->setWriteTimeout(kDefaultTimeout);
    ComPort& p = gvComPorts[port];
    p.channel = std::move(channel);
    p.timeout = kDefaultTimeout;
    p.backend = backend;
    p.path = path;
    p.canonical = SerialCanonicalPath(path);
    p.line = line;
    p.lost = false;
    p.setsLine = p.channel->setsLine();
    return succeed(port, kComOk);
}

// The reason of a failed open outlives the close that follows it, so that the requests made
// on the port afterwards still name it.
int OpenComConfig(int port, const char* deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize) {
    const int status = open_com_config(port, deviceName, baudRate, parity, dataBits, stopBits,
                                       inputQueueSize, outputQueueSize);
    if (valid_port(port)) gvComOpenErrors[port] = status < 0 ? gvComErrors[port] : std::string();
    return status;
}

int SetComTime(int port, double seconds) {
    int status = 0;
    SerialChannel* channel = open_channel(port, &status);
    if (!channel) return status;
    if (!(seconds >= 0))
        return fail(port, kComErrSettings, com_name(port) + ": time-out must not be negative");
    gvComPorts[port].timeout = seconds;
    channel->setWriteTimeout(seconds);
    return succeed(port, kComOk);
}

int CloseCom(int port) {
    if (!valid_port(port)) return kComErrBadPort;
    gvComPorts[port] = ComPort();
    return kComOk;
}

int FlushOutQ(int port) {
    int status = 0;
    SerialChannel* channel = open_channel(port, &status);
    if (!channel) return status;
    return channel_result(port, channel, channel->flushOut(), kComOk);
}

int FlushInQ(int port) {
    int status = 0;
    SerialChannel* channel = open_channel(port, &status);
    if (!channel) return status;
    return channel_result(port, channel, channel->flushIn(), kComOk);
}

int ComWrt(int port, const char* buffer, int count) {
    int status = 0;
    SerialChannel* channel = open_channel(port, &status);
    if (!channel) return status;
    if (count < 0 || (count > 0 && !buffer))
        return fail(port, kComErrIo, com_name(port) + ": nothing valid to write");
    const int r = channel->write(buffer, count);
    return channel_result(port, channel, r, r);
}

int ComRd(int port, char* buffer, int count) {
    int status = 0;
    SerialChannel* channel = open_channel(port, &status);
    if (!channel) return status;
    if (count < 0 || (count > 0 && !buffer))
        return fail(port, kComErrIo, com_name(port) + ": no room to read into");
    const int r = channel->read(buffer, count, gvComPorts[port].timeout);
    return channel_result(port, channel, r, r);
}

std::string ComLineNote(int port) {
    if (!valid_port(port)) return {};
    const ComPort& p = gvComPorts[port];
    if ((!p.channel && !p.lost) || p.setsLine) return {};
    return com_name(port) + " is " + p.path + ": the line settings are the server's own (" +
           framing_text(p.line) + " not applied)";
}

void ComMarkUnsettled(int port) {
    if (!valid_port(port) || !gvComPorts[port].channel) return;
    gvComPorts[port].unsettled = true;
    gvComPorts[port].unsettledAt = ClockNow();
}

// Reads in windows that end when the line has been silent for quietSeconds since the last byte
// seen (or since the mark): a window that brings nothing proves the silence. Time already
// passed since the mark counts, so a request that comes long after a failure costs one poll.
int ComSettle(int port, double quietSeconds, double maxSeconds) {
    int status = 0;
    SerialChannel* channel = open_channel(port, &status);
    if (!channel) return status;
    ComPort& p = gvComPorts[port];
    if (!p.unsettled) return succeed(port, 0);
    const double start = ClockNow();
    double silentSince = std::min(p.unsettledAt, start);
    int dropped = 0;
    char scratch[256];
    for (;;) {
        const double now = ClockNow();
        const double window = std::max(0.0, silentSince + quietSeconds - now);
        const double left = std::max(0.0, start + maxSeconds - now);
        const int r =
            channel->read(scratch, static_cast<int>(sizeof scratch), std::min(window, left));
        if (r < 0) return channel_result(port, channel, r, r);
        if (r == 0) break;  // silent for the whole window, or out of time
        dropped += r;
        silentSince = ClockNow();
        // A line that never falls silent ends the wait after maxSeconds, or after so many
        // bytes where its reads take no time.
        if (silentSince >= start + maxSeconds || dropped >= kMaxSettleBytes) break;
    }
    p.unsettled = false;
    return succeed(port, dropped);
}

std::string ComLastErrorText(int port) {
    if (!valid_port(port)) return "COM" + std::to_string(port) + ": port number outside 1 to 256";
    return gvComErrors[port];
}
