#include "platform/com_map_system.h"

#include <QDir>
#include <QSerialPortInfo>
#include <algorithm>
#include <fstream>
#include <future>

#include "platform/serial_path.h"

namespace {

// The by-id name carries the adapter's serial number, so it survives replugging into another
// socket, unlike /dev/ttyUSBn.
std::string stable_key(const std::string& device) {
    const std::string canonical = SerialCanonicalPath(device);
    const QDir dir(QStringLiteral("/dev/serial/by-id"));
    for (const QString& name : dir.entryList(QDir::System | QDir::Files, QDir::Name)) {
        const std::string link = "/dev/serial/by-id/" + name.toStdString();
        if (!canonical.empty() && SerialCanonicalPath(link) == canonical) return link;
    }
    return device;
}

// Linux lists /dev/ttyS0..31 whether or not a UART answers behind them. The serial core
// publishes the probed UART type in sysfs, readable by every user; 0 means no UART was found.
// Without that file, only a port that udev describes is taken as real.
bool real_port(const QSerialPortInfo& info) {
    const std::string name = info.portName().toStdString();
    if (name.compare(0, 4, "ttyS") != 0) return true;
    std::ifstream type("/sys/class/tty/" + name + "/type");
    int value = -1;
    if (type >> value) return value != 0;
    return !info.description().isEmpty() || !info.manufacturer().isEmpty() ||
           info.hasVendorIdentifier();
}

}  // namespace

static SystemPortSource gvSystemPortSource = nullptr;

void ComSetSystemPortSource(SystemPortSource source) {
    gvSystemPortSource = source;
}

namespace {

std::vector<SystemSerialPort> list_system_ports() {
    std::vector<SystemSerialPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (!real_port(info)) continue;
        SystemSerialPort port;
        port.device = info.systemLocation().toStdString();
        port.stableKey = stable_key(port.device);
        port.description = info.description().toStdString();
        port.manufacturer = info.manufacturer().toStdString();
        port.vendorId = info.hasVendorIdentifier() ? info.vendorIdentifier() : -1;
        ports.push_back(std::move(port));
    }
    std::sort(ports.begin(), ports.end(), [](const SystemSerialPort& a, const SystemSerialPort& b) {
        return a.device < b.device;
    });
    return ports;
}

std::future<std::vector<SystemSerialPort>> gvPrefetched;

}  // namespace

void ComPrefetchSystemPorts() {
    if (!gvPrefetched.valid()) gvPrefetched = std::async(std::launch::async, list_system_ports);
}

std::vector<SystemSerialPort> ComSystemPorts() {
    if (gvPrefetched.valid()) {
        std::vector<SystemSerialPort> early = gvPrefetched.get();
        if (!gvSystemPortSource) return early;
    }
    if (gvSystemPortSource) return gvSystemPortSource();
    return list_system_ports();
}
