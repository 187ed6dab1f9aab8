/*
 * Each check asks the filesystem afresh and keeps no state; a path that cannot be resolved gives
 * an empty string or false.
 */
#include "platform/serial_path.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdlib>

namespace {

// Unix98 pty slaves use majors 136..143 wherever devpts is mounted.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

}  // namespace

std::string SerialCanonicalPath(const std::string& path) {
    char resolved[PATH_MAX];
    // A dangling link also fails here, so two empty results do not mean the same device.
    if (path.empty() || !realpath(path.c_str(), resolved)) return {};
    return resolved;
}

bool SerialIsPty(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // st_rdev is the device the node stands for, st_dev the filesystem holding it; /dev/pts/3
    // gives 136, /dev/ttyUSB0 188.
    const unsigned m = major(st.st_rdev);
    return m >= kPtySlaveMajorFirst && m <= kPtySlaveMajorLast;
}

bool SerialIsCharDevice(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}
