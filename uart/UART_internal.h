// Helpers shared by the files of the port and connection subsystem; not used outside uart/.
#pragma once

#include <string>

// Line settings of the baud-rate and framing rings, by index 0..3.
struct FramingEntry {
    const char* text;
    int parity;  // serial library code: 0 none, 1 odd, 2 even
    int stopBits;
};
inline constexpr long kBaudRates[4] = {9600, 19200, 38400, 115200};
inline constexpr FramingEntry kFramings[4] = {
    {"N81", 0, 1}, {"N82", 0, 2}, {"O81", 1, 1}, {"E81", 2, 1}};
inline constexpr int kDataBits = 8;

// Highest slave address a scan tries; the next one marks an exhausted search.
inline constexpr int kScanLastAddress = 254;
inline constexpr int kScanSteps = kScanLastAddress * 16;

// The port list's last handled release (see ListClick); defined with the module's globals.
extern bool gvPickReleased;
extern double gvPickReleasedAt;
// Whether the port gvCOM is open, and whether an inventory probe has closed it since.
extern bool gvPortOpen;
extern bool gvPortProbed;

// Status text of the communication panel: text and colour always set together.
void uart_status(const char* text, int colour);
// Text only; the colour stays as it is.
void uart_status_text(const char* text);
// The note beside the status text: why an open, a request or a file write failed, or that a
// refresh closed the port; empty clears it. A cause of the last inventory, while there is one,
// stays in front of it.
void uart_note(const std::string& text);
// The note for a failed request: the link's reason (modbus/Modbus.h), or `otherwise` when every
// transaction went through and the answer itself was refused.
void uart_note_request_failure(const std::string& otherwise);
// The first thing that went wrong in an inventory run (empty: a new run begins), kept until
// the next run: the port list it left shows what that run could see.
void uart_inventory_note(const std::string& text);
extern std::string gvInventoryNote;

// Write_Work_File (model/work_files.h) for this panel: 0, or -1 with the reason in *why, or in
// the note when why is null.
int uart_write_file(const char* name, const std::string& content, std::string* why = nullptr);
// The settings of a found or connected module: "ZKL_ID_BAUD_RTU.txt" and the saved address.
void uart_save_module_settings(void);

// Opens port n with the library defaults and closes it again; true when the open succeeded.
bool uart_probe_port(int n);

// Scan indicator: the step of the combination under test, or hidden.
void uart_show_scan_step(void);
void uart_hide_scan_indicator(void);
// Back to idle after a scan: timer off, scan-type ring and connect button usable again.
void uart_end_scan(void);
