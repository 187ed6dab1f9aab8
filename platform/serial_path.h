// Facts about a device path that the serial backend and the COM map both need.
#pragma once

#include <string>

// The path with every symlink resolved, or empty when it does not exist.
std::string SerialCanonicalPath(const std::string& path);
// True when the path (after symlinks) is a pseudo-terminal slave: such a line carries no parity
// and rejects modem-line calls.
bool SerialIsPty(const std::string& path);
// True when the path (after symlinks) is a character device.
bool SerialIsCharDevice(const std::string& path);
