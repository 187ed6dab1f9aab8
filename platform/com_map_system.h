// The serial ports the system lists, as the COM map numbers them. Split from the listing itself
// so that the numbering can be driven with any set of ports.
#pragma once

#include <string>
#include <vector>

#include "platform/com_map.h"

struct SystemSerialPort {
    std::string device;     // "/dev/ttyUSB0"
    std::string stableKey;  // /dev/serial/by-id/... when udev made one, else the device
    std::string description;
    std::string manufacturer;
    int vendorId = -1;  // USB vendor id, -1 when none
};

// The ports QSerialPortInfo lists that have hardware behind them, ordered by device path.
std::vector<SystemSerialPort> ComSystemPorts();
// Starts the system's listing on a thread of its own, to be taken by the next ComSystemPorts:
// the program's start lists the ports while the windowing system and the panels come up.
void ComPrefetchSystemPorts();
// Where ComSystemPorts gets its list from now on: a fixed list in place of the system's (the
// system's listing walks udev and /sys, milliseconds a call); nullptr restores the system's.
using SystemPortSource = std::vector<SystemSerialPort> (*)();
void ComSetSystemPortSource(SystemPortSource source);

// ComEnumeratePresent with the given ports in place of the system's.
std::vector<PresentPort> ComEnumerateFrom(const std::vector<SystemSerialPort>& ports);
