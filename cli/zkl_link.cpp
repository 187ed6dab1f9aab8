// The port of a zkl run: by COM number through the COM map, or by its name (a device path, a
// network port) for this run only.
#include <cstdio>
#include <string>

#include "cli/zkl_cli.h"
#include "modbus/Modbus.h"
#include "model/snapshot.h"
#include "platform/com_map.h"
#include "platform/port_name.h"
#include "platform/rs232.h"

namespace {

constexpr int kRunPort = 256;  // the COM number a port given by name is opened under
constexpr double kTimeout = 1.0;

int gvCliPort = 0;      // COM number of the open port, 0 when none
std::string gvCliName;  // "COMn" it is opened by

}  // namespace

int Cli_reopen(int code) {
    int baud = 0, parity = 0, stop = 0;
    if (!Line_code_settings(code, &baud, &parity, &stop)) {
        std::fprintf(stderr, "zkl: line-setting code %d is not 0..15\n", code);
        return -1;
    }
    CloseCom(gvCliPort);
    if (OpenComConfig(gvCliPort, gvCliName.c_str(), baud, parity, 8, stop, 0, 0) < 0) {
        std::fprintf(stderr, "zkl: %s\n", ComLastErrorText(gvCliPort).c_str());
        return -1;
    }
    SetComTime(gvCliPort, kTimeout);
    gvCOM = gvCliPort;
    return 0;
}

int Cli_open(const CliOptions& o) {
    const PortName name = ParsePortName(o.port);
    if (name.kind == PortKind::kInvalid) {
        std::fprintf(stderr, "zkl: --port %s: %s\n", o.port.c_str(), name.error.c_str());
        return -1;
    }
    if (name.kind == PortKind::kComNumber) {
        gvCliPort = name.number;
    } else {
        gvCliPort = kRunPort;
        ComMapSetRunPath(kRunPort, o.port);
    }
    gvCliName = "COM" + std::to_string(gvCliPort);
    gvID = o.addr;
    return Cli_reopen(o.line);
}

void Cli_close(void) {
    if (gvCliPort) CloseCom(gvCliPort);
    gvCliPort = 0;
}
