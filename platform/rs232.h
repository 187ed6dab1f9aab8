// Serial port operations, addressed by COM number (1..256) as the rest of the tool expects.
// The number is mapped to a device through "COM_Map.txt" (see com_map.h). All calls block;
// none of them runs the event loop. Results: non-negative for success, negative for failure.
// A port whose device goes away (an adapter unplugged) is let go on the failing call and opened
// again, with the same settings, by the next call once the device is back; until then calls
// fail with kComErrNoDevice and ComLastErrorText says "device gone". A COM number mapped to
// tcp://HOST:PORT is a serial device server on the network: the same calls, its connection
// made again the same way ("COM12: connection to 10.0.0.5:4001 refused" meanwhile).
#pragma once

#include <string>

// Negative statuses. The transaction code only tests for < 0, but the values are stable so a
// record file can tell one failure from another.
enum Rs232Status {
    kComOk = 0,
    kComErrSystem = -1,      // an unexpected error from the operating system
    kComErrBadPort = -2,     // port number outside 1..256
    kComErrNotOpen = -3,     // the port is not open
    kComErrNoDevice = -4,    // no device behind this number, or the device has gone
    kComErrBusy = -5,        // held by another program
    kComErrPermission = -6,  // not allowed to open the device
    kComErrSettings = -7,    // the line settings were refused
    kComErrIo = -8,          // read or write failed on an open port
    kComErrTimeout = -9,     // write did not complete within the time-out
};

// Opens with the library defaults (9600 bit/s, no parity, 8 data bits, 1 stop bit).
int OpenCom(int port, const char* deviceName);
// parity: 0 none, 1 odd, 2 even. Queue sizes are accepted for compatibility; 0 means default.
int OpenComConfig(int port, const char* deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize);
int SetComTime(int port, double seconds);
int CloseCom(int port);  // harmless when not open
int FlushOutQ(int port);
int FlushInQ(int port);
// Returns the number of bytes handed to the port, or a negative status.
int ComWrt(int port, const char* buffer, int count);
// Returns when count bytes have arrived or the port's time-out has run out: the number of
// bytes read (0 after a time-out), or a negative status.
int ComRd(int port, char* buffer, int count);

// An answer that did not come in time, or came wrong, may still be on its way. ComMarkUnsettled
// notes that on an open port; the next ComSettle then reads and drops whatever arrives until the
// line has been silent for quietSeconds, counted from the mark, or maxSeconds have passed, and
// returns the bytes dropped (or a negative status). Without a mark ComSettle returns 0 at once.
// Opening the port again clears the mark: what was on its way belongs to the old line.
void ComMarkUnsettled(int port);
int ComSettle(int port, double quietSeconds, double maxSeconds);

// Why the last failing call on this port failed, for the user ("open /dev/ttyUSB0: Permission
// denied (add your user to the dialout group)"). Empty when the last call succeeded. While the
// port is not open because its last open failed, the calls' reason starts with that open's.
std::string ComLastErrorText(int port);

// For an open port whose line settings are not the tool's to set (a serial device server in raw
// TCP mode): "COM12 is tcp://10.0.0.5:4001: the line settings are the server's own (9600 N81
// not applied)". Empty for every other port.
std::string ComLineNote(int port);
