/*
 * Checksums Modbus frames one byte per step from a 256-entry table that is computed at compile
 * time. AppendCrc and CrcMatches share Crc16, and both must keep the same byte order, low byte
 * first.
 */
#include "sim/sim_crc.h"

#include <array>

namespace zklsim {

namespace {

// One entry per byte value: the register after shifting that byte through the reflected
// polynomial 0xA001 from zero.
constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint16_t r = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? static_cast<uint16_t>((r >> 1) ^ 0xA001) : r >> 1;
        table[i] = r;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

}  // namespace

uint16_t Crc16(const uint8_t* data, size_t length) {
    // The register starts at all ones, so an empty input returns 0xFFFF.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFF]);
    return crc;
}

void AppendCrc(std::vector<uint8_t>* frame) {
    const uint16_t crc = Crc16(frame->data(), frame->size());
    frame->push_back(static_cast<uint8_t>(crc & 0xFF));
    frame->push_back(static_cast<uint8_t>(crc >> 8));
}

bool CrcMatches(const std::vector<uint8_t>& frame) {
    // A shorter frame would make size() - 2 wrap around to a huge length and read past the end.
    if (frame.size() < 2) return false;
    const uint16_t crc = Crc16(frame.data(), frame.size() - 2);
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

}  // namespace zklsim
