// COM numbers on Linux. "COM_Map.txt" in the working directory holds one line per port,
// "COM<n>=<device path>"; lines starting with '#' and malformed lines are kept as they are and
// otherwise ignored. Ports the system lists that the file lacks get the lowest free number and
// are appended, keyed by their stable name (/dev/serial/by-id/... where it exists).
#pragma once

#include <string>
#include <vector>

struct PresentPort {
    int number = 0;            // COM number
    std::string path;          // device path as mapped
    std::string friendlyName;  // "Prolific Technology Inc. USB-Serial Controller (COM3)"
};

// Device path of a COM number from "COM_Map.txt", or empty when the number is not mapped.
std::string ComDevicePath(int port);
// A device for a COM number for this run only, ahead of "COM_Map.txt", which stays as it is (a
// command line's port given by its path); an empty path takes it back.
void ComMapSetRunPath(int port, const std::string& path);

// True when the number is mapped to a serial device server on the network ("tcp://...").
bool ComIsNetworkPort(int port);

// Lists the system's serial ports and the pinned paths that exist, numbering new ones in
// "COM_Map.txt" (rewritten whole through a temporary file, never truncated by a failed write).
// Returns the present ports in a stable order: by COM number.
std::vector<PresentPort> ComEnumeratePresent();

// Names of all present devices as the device inventory writes them to its file: one friendly
// name per present serial port carrying "(COMn)".
std::vector<std::string> ListPresentDeviceNames();

// Why "COM_Map.txt" could not be read when last looked at ("read COM_Map.txt: Permission
// denied ..."; such a file is never rewritten), else why its last rewrite failed ("write
// COM_Map.txt: ..."); empty when all went well. Numbers given meanwhile still hold for this run
// and are saved by the next rewrite of a readable map.
std::string ComMapErrorText();
