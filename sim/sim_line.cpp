// The module's line-setting code: 4 x framing group + baud index, where the groups are N82,
// N81, O81, E81 (not the tool's own framing order).
#include "sim/zkl_sim.h"

namespace zklsim {

namespace {

constexpr long kBauds[4] = {9600, 19200, 38400, 115200};
struct Framing {
    int parity;
    int stopBits;
};
constexpr Framing kFramings[4] = {{0, 2}, {0, 1}, {1, 1}, {2, 1}};

}  // namespace

bool LineFromCode(int code, LineSettings* line) {
    if (code < 0 || code > 15) return false;
    line->baudRate = kBauds[code % 4];
    line->parity = kFramings[code / 4].parity;
    line->stopBits = kFramings[code / 4].stopBits;
    line->dataBits = 8;
    return true;
}

int CodeFromLine(const LineSettings& line) {
    for (int code = 0; code < 16; ++code) {
        LineSettings candidate;
        LineFromCode(code, &candidate);
        if (SameLine(candidate, line)) return code;
    }
    return -1;
}

double CharSeconds(const LineSettings& line) {
    const int bits = 1 + line.dataBits + (line.parity != 0 ? 1 : 0) + line.stopBits;
    return line.baudRate > 0 ? static_cast<double>(bits) / line.baudRate : 0.0;
}

bool SameLine(const LineSettings& a, const LineSettings& b) {
    return a.baudRate == b.baudRate && a.parity == b.parity && a.dataBits == b.dataBits &&
           a.stopBits == b.stopBits;
}

}  // namespace zklsim
