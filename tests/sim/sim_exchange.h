// One Modbus exchange with a module, stated as the frames on the wire.
#pragma once

#include <string>
#include <vector>

#include "sim/zkl_sim.h"
#include "tests/sim/sim_test_util.h"

// The whole answer to a request at time `now` on the module's own line, as hex ("" silence).
inline std::string Ask(zklsim::Module& m, const std::string& request, double now = 0.0) {
    std::vector<uint8_t> all;
    for (const zklsim::Chunk& c : m.receive(Hex(request), m.line(), now))
        all.insert(all.end(), c.bytes.begin(), c.bytes.end());
    return ToHex(all);
}

// Registers read through Modbus, or an empty list when the answer is not a good one.
inline std::vector<int> ReadRegs(zklsim::Module& m, int address, int count, double now = 0.0) {
    const std::vector<uint8_t> a = Hex(Ask(m, ReadRequest(address, count), now));
    const size_t n = 5 + 2 * static_cast<size_t>(count);
    if (a.size() != n || a[1] != 3 || WithCrc({a.begin(), a.end() - 2}) != a) return {};
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back((a[3 + 2 * i] << 8) | a[4 + 2 * i]);
    return values;
}

// One register through Modbus, taken as signed 16-bit; -99999 when the read failed.
inline int ReadSigned(zklsim::Module& m, int address, double now = 0.0) {
    const std::vector<int> v = ReadRegs(m, address, 1, now);
    return v.empty() ? -99999 : static_cast<int16_t>(v[0]);
}

// A write through Modbus: true when the module echoed it.
inline bool WriteReg(zklsim::Module& m, int address, int value, double now = 0.0) {
    const std::string request = WriteRequest(address, value);
    return Ask(m, request, now) == request;
}

inline zklsim::Config QuietConfig() {
    zklsim::Config config;
    config.thermal = false;
    return config;
}
