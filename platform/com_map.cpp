// "COM_Map.txt": COM numbers for Linux serial devices, kept in the working directory so that a
// device keeps its number across runs and replugging. Lines that are not mappings are carried
// through every rewrite untouched.
#include "platform/com_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/com_map_names.h"
#include "platform/com_map_system.h"
#include "platform/port_name.h"
#include "platform/serial_path.h"
#include "platform/work_dirs.h"

namespace {

constexpr const char* kMapName = "COM_Map.txt";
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
// The working directory gvComMapUnsaved belongs to.
static std::string gvComMapUnsavedDir;
// Why the last rewrite of the map failed; empty after a success.
static std::string gvComMapError;
// Why the map could not be read the last time it was looked at; empty when it was read or is
// absent. While it is set the file is never rewritten: it may hold the user's pinned lines.
static std::string gvComMapReadError;

namespace {

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) b++;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) e--;
    return s.substr(b, e - b);
}

// "COM<n>=<absolute path>" or "COM<n>=tcp://HOST:PORT", blanks allowed around both parts.
// Anything else yields number 0.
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
    const PortKind kind = ParsePortName(path).kind;
    if (kind != PortKind::kDevice && kind != PortKind::kTcp && kind != PortKind::kRfc2217)
        return line;
    line.number = n;
    line.path = path;
    return line;
}

std::string working_dir() {
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

std::string map_path() {
    return Work_File_Path(kMapName);
}

// Whole content of the map in *content. False, with the reason in gvComMapReadError, when the
// file exists but cannot be read (no permission, a folder, a link to nothing); an absent file
// reads as empty.
bool read_map_file(std::string* content) {
    gvComMapReadError.clear();
    struct stat st {};
    if (lstat(map_path().c_str(), &st) != 0 && errno == ENOENT) return true;
    int err = 0;
    const int fd = open(map_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) err = errno;
    while (fd >= 0) {
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        content->append(buf, static_cast<size_t>(n));
    }
    if (fd >= 0) close(fd);
    if (!err) return true;
    content->clear();
    gvComMapReadError = std::string("read ") + kMapName + ": " + std::strerror(err) +
                        " (left as it is; ports found are numbered for this run only)";
    return false;
}

// The file's lines plus the unsaved mappings. A second mapping of a number is treated as
// malformed: the first one wins. *readable is false when the file could not be read.
std::vector<MapLine> read_map(bool* readable = nullptr) {
    if (gvComMapUnsavedDir != working_dir()) gvComMapUnsaved.clear();
    std::vector<MapLine> lines;
    bool used[kMaxPort + 1] = {};
    std::string content;
    const bool ok = read_map_file(&content);
    if (readable) *readable = ok;
    size_t at = 0;
    // Text after the last "\n" is a line too.
    while (at < content.size()) {
        size_t end = content.find('\n', at);
        if (end == std::string::npos) end = content.size();
        const std::string text = content.substr(at, end - at);
        at = end + 1;
        // A line from a Windows editor keeps its "\r" through rewrites but parses without it.
        const bool cr = !text.empty() && text.back() == '\r';
        MapLine line = parse_line(cr ? text.substr(0, text.size() - 1) : text);
        line.text = text;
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

// The whole file goes to a temporary in the same folder, then replaces the map in one rename,
// so a full disk or an unwritable folder leaves the old map as it was. (QSaveFile cannot serve:
// in Qt 6.4 its commit() reports success after a failed flush and leaves a truncated file.)
bool write_map(const std::vector<MapLine>& lines) {
    std::string content;
    for (const MapLine& line : lines) content += line.text + "\n";
    std::string temp = map_path() + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        gvComMapError = std::string("write ") + kMapName + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; the map keeps the mode it had.
    struct stat old {};
    fchmod(fd, stat(map_path().c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    size_t done = 0;
    int err = 0;
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (!err && std::rename(temp.c_str(), map_path().c_str()) != 0) err = errno;
    if (err) {
        unlink(temp.c_str());
        gvComMapError = std::string("write ") + kMapName + ": " + std::strerror(err);
        return false;
    }
    gvComMapError.clear();
    gvComMapUnsaved.clear();
    return true;
}

// One server under two numbers is listed once: the scheme's case aside, the same text is the
// same server. (Whether a name and an address are one host is the resolver's business.)
std::string net_key(const std::string& path) {
    const PortName name = ParsePortName(path);
    if (name.kind == PortKind::kInvalid) return {};
    return (name.kind == PortKind::kTcp ? "tcp://" : "rfc2217://") + NetPortAddress(name);
}

int lowest_free(const std::vector<MapLine>& lines) {
    bool used[kMaxPort + 1] = {};
    for (const MapLine& line : lines) used[line.number] = true;
    for (int n = 1; n <= kMaxPort; n++)
        if (!used[n]) return n;
    return 0;
}

}  // namespace

namespace {
std::map<int, std::string> gvComRunPaths;  // ComMapSetRunPath's devices, by COM number
}  // namespace

void ComMapSetRunPath(int port, const std::string& path) {
    if (path.empty())
        gvComRunPaths.erase(port);
    else
        gvComRunPaths[port] = path;
}

std::string ComDevicePath(int port) {
    if (port < 1 || port > kMaxPort) return {};
    if (auto it = gvComRunPaths.find(port); it != gvComRunPaths.end()) return it->second;
    for (const MapLine& line : read_map())
        if (line.number == port) return line.path;
    return {};
}

bool ComIsNetworkPort(int port) {
    return IsNetPortName(ComDevicePath(port));
}

std::vector<PresentPort> ComEnumeratePresent() {
    return ComEnumerateFrom(ComSystemPorts());
}

std::vector<PresentPort> ComEnumerateFrom(const std::vector<SystemSerialPort>& ports) {
    bool readable = true;
    std::vector<MapLine> lines = read_map(&readable);
    // Canonical path of each mapping whose device exists; a network port's address.
    std::vector<std::string> canonical(lines.size());
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].number)
            canonical[i] = IsNetPortName(lines[i].path) ? net_key(lines[i].path)
                                                        : SerialCanonicalPath(lines[i].path);

    std::vector<PresentPort> present;
    std::vector<bool> taken(lines.size(), false);
    bool changed = false;
    for (const SystemSerialPort& system : ports) {
        const std::string canon = SerialCanonicalPath(system.device);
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
            line.path = system.stableKey.empty() ? system.device : system.stableKey;
            line.text = "COM" + std::to_string(n) + "=" + line.path;
            lines.push_back(line);
            canonical.push_back(canon);
            taken.push_back(false);
            gvComMapUnsaved.push_back(line);
            gvComMapUnsavedDir = working_dir();
            at = static_cast<int>(lines.size() - 1);
            changed = true;
        }
        // Every mapping of this device is accounted for, not only the one listed.
        for (size_t i = 0; i < lines.size(); i++)
            if (lines[i].number && canonical[i] == canon) taken[i] = true;
        PresentPort port;
        port.number = lines[at].number;
        port.path = lines[at].path;
        port.friendlyName = ComFriendlyName(system.description, system.manufacturer,
                                            system.vendorId, system.device, port.number);
        present.push_back(port);
    }

    // Pinned paths the system does not list: ptys, symlinks, devices of other drivers.
    std::vector<std::string> shown;
    for (size_t i = 0; i < lines.size(); i++) {
        if (!lines[i].number || taken[i] || canonical[i].empty()) continue;
        const bool net = IsNetPortName(lines[i].path);
        if (!net && !SerialIsCharDevice(canonical[i])) continue;
        if (std::find(shown.begin(), shown.end(), canonical[i]) != shown.end()) continue;
        // Listed once, under its lowest number.
        int at = static_cast<int>(i);
        for (size_t j = i + 1; j < lines.size(); j++)
            if (lines[j].number && canonical[j] == canonical[i] &&
                lines[j].number < lines[at].number)
                at = static_cast<int>(j);
        shown.push_back(canonical[i]);
        PresentPort port;
        port.number = lines[at].number;
        port.path = lines[at].path;
        port.friendlyName = net ? ComNetName(port.path, port.number)
                                : ComPinnedName(port.path, SerialIsPty(port.path), port.number);
        present.push_back(port);
    }

    if (readable && (changed || !gvComMapUnsaved.empty())) write_map(lines);
    // Servers on the network come after the ports of this machine.
    std::sort(present.begin(), present.end(), [](const PresentPort& a, const PresentPort& b) {
        const bool net_a = IsNetPortName(a.path), net_b = IsNetPortName(b.path);
        if (net_a != net_b) return net_b;
        return a.number < b.number;
    });
    return present;
}

std::vector<std::string> ListPresentDeviceNames() {
    std::vector<std::string> names;
    for (const PresentPort& port : ComEnumeratePresent()) names.push_back(port.friendlyName);
    return names;
}

std::string ComMapErrorText() {
    return gvComMapReadError.empty() ? gvComMapError : gvComMapReadError;
}
