// "COM_Map.txt": COM numbers for Linux serial devices, kept in the working directory so that a
// device keeps its number across runs and replugging. Lines that are not mappings are carried
// through every rewrite untouched.
#include "platform/com_map.h"

#include <QDir>
#include <QSaveFile>
#include <QSerialPortInfo>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "platform/com_map_names.h"
#include "platform/serial_path.h"

namespace {

constexpr const char* kMapFile = "COM_Map.txt";
constexpr int kMaxPort = 256;

struct MapLine {
    std::string text;  // the line as read, without its "\n"
    int number = 0;    // 0: a comment or malformed line, kept but not used
    std::string path;
};

}  // namespace

// Mappings made in this session that could not be saved yet; used as if they were in the file
// and saved with the next rewrite that succeeds.
static std::vector<MapLine> gvComMapUnsaved;
// Why the last rewrite of the map failed; empty after a success.
static std::string gvComMapError;

namespace {

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) b++;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) e--;
    return s.substr(b, e - b);
}

// "COM<n>=<absolute path>", blanks allowed around both parts. Anything else yields number 0.
MapLine parse_line(const std::string& text) {
    MapLine line;
    line.text = text;
    const std::string t = trim(text);
    if (t.empty() || t[0] == '#' || t.compare(0, 3, "COM") != 0) return line;
    size_t i = 3, digits = 0;
    int n = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && digits < 4) {
        n = n * 10 + (t[i] - '0');
        i++, digits++;
    }
    if (digits == 0 || digits > 3 || n < 1 || n > kMaxPort) return line;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) i++;
    if (i >= t.size() || t[i] != '=') return line;
    // A relative path would change meaning with the working directory.
    const std::string path = trim(t.substr(i + 1));
    if (path.empty() || path[0] != '/') return line;
    line.number = n;
    line.path = path;
    return line;
}

// The file's lines plus the unsaved mappings. A second mapping of a number is treated as
// malformed: the first one wins.
std::vector<MapLine> read_map() {
    std::vector<MapLine> lines;
    bool used[kMaxPort + 1] = {};
    std::ifstream in(kMapFile, std::ios::binary);
    std::string text;
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        MapLine line = parse_line(text);
        if (line.number && used[line.number]) line.number = 0;
        if (line.number) used[line.number] = true;
        lines.push_back(std::move(line));
    }
    for (const MapLine& extra : gvComMapUnsaved)
        if (!used[extra.number]) {
            used[extra.number] = true;
            lines.push_back(extra);
        }
    return lines;
}

bool write_map(const std::vector<MapLine>& lines) {
    QSaveFile file(QString::fromLatin1(kMapFile));
    std::string content;
    for (const MapLine& line : lines) content += line.text + "\n";
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(content.data(), static_cast<qint64>(content.size())) !=
            static_cast<qint64>(content.size()) ||
        !file.commit()) {
        gvComMapError = std::string("write ") + kMapFile + ": " + file.errorString().toStdString();
        return false;
    }
    gvComMapError.clear();
    gvComMapUnsaved.clear();
    return true;
}

int lowest_free(const std::vector<MapLine>& lines) {
    bool used[kMaxPort + 1] = {};
    for (const MapLine& line : lines) used[line.number] = true;
    for (int n = 1; n <= kMaxPort; n++)
        if (!used[n]) return n;
    return 0;
}

// The /dev/serial/by-id name of a device when udev made one: it carries the adapter's serial
// number, so it survives replugging into another socket, unlike /dev/ttyUSBn.
std::string stable_key(const std::string& device, const std::string& canonical) {
    const QDir dir(QStringLiteral("/dev/serial/by-id"));
    const QStringList names = dir.entryList(QDir::System | QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const std::string link = "/dev/serial/by-id/" + name.toStdString();
        if (SerialCanonicalPath(link) == canonical) return link;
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

std::string ComDevicePath(int port) {
    if (port < 1 || port > kMaxPort) return {};
    for (const MapLine& line : read_map())
        if (line.number == port) return line.path;
    return {};
}

std::vector<PresentPort> ComEnumeratePresent() {
    std::vector<MapLine> lines = read_map();
    // Canonical path of each mapping whose device exists.
    std::vector<std::string> canonical(lines.size());
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].number) canonical[i] = SerialCanonicalPath(lines[i].path);

    QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    std::sort(infos.begin(), infos.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return a.systemLocation() < b.systemLocation();
    });

    std::vector<PresentPort> present;
    std::vector<bool> taken(lines.size(), false);
    bool changed = false;
    for (const QSerialPortInfo& info : infos) {
        if (!real_port(info)) continue;
        const std::string device = info.systemLocation().toStdString();
        const std::string canon = SerialCanonicalPath(device);
        if (canon.empty()) continue;
        // The lowest number that maps to this device, if any.
        int at = -1;
        for (size_t i = 0; i < lines.size(); i++)
            if (lines[i].number && canonical[i] == canon &&
                (at < 0 || lines[i].number < lines[at].number))
                at = static_cast<int>(i);
        if (at < 0) {
            const int n = lowest_free(lines);
            if (n == 0) continue;  // all 256 numbers are in use
            MapLine line;
            line.number = n;
            line.path = stable_key(device, canon);
            line.text = "COM" + std::to_string(n) + "=" + line.path;
            lines.push_back(line);
            canonical.push_back(canon);
            taken.push_back(false);
            gvComMapUnsaved.push_back(line);
            at = static_cast<int>(lines.size() - 1);
            changed = true;
        }
        // Every mapping of this device is accounted for, not only the one listed.
        for (size_t i = 0; i < lines.size(); i++)
            if (lines[i].number && canonical[i] == canon) taken[i] = true;
        PresentPort port;
        port.number = lines[at].number;
        port.path = lines[at].path;
        port.friendlyName = ComFriendlyName(
            info.description().toStdString(), info.manufacturer().toStdString(),
            info.hasVendorIdentifier() ? info.vendorIdentifier() : -1, device, port.number);
        present.push_back(port);
    }

    // Pinned paths the system does not list: ptys, symlinks, devices of other drivers.
    std::vector<std::string> shown;
    for (size_t i = 0; i < lines.size(); i++) {
        if (!lines[i].number || taken[i] || canonical[i].empty()) continue;
        if (!SerialIsCharDevice(canonical[i])) continue;
        if (std::find(shown.begin(), shown.end(), canonical[i]) != shown.end()) continue;
        // Mark later mappings of the same device so it is listed once, under its lowest number.
        int at = static_cast<int>(i);
        for (size_t j = i + 1; j < lines.size(); j++)
            if (lines[j].number && canonical[j] == canonical[i] &&
                lines[j].number < lines[at].number)
                at = static_cast<int>(j);
        shown.push_back(canonical[i]);
        PresentPort port;
        port.number = lines[at].number;
        port.path = lines[at].path;
        port.friendlyName = ComPinnedName(port.path, SerialIsPty(port.path), port.number);
        present.push_back(port);
    }

    if (changed) write_map(lines);
    std::sort(present.begin(), present.end(),
              [](const PresentPort& a, const PresentPort& b) { return a.number < b.number; });
    return present;
}

std::vector<std::string> ListPresentDeviceNames() {
    std::vector<std::string> names;
    for (const PresentPort& port : ComEnumeratePresent()) names.push_back(port.friendlyName);
    return names;
}

std::string ComMapErrorText() {
    return gvComMapError;
}
