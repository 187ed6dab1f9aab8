// The module's own CRC-16/MODBUS, table driven, kept apart from the tool's bitwise one so that a
// fault in either shows up as a failed exchange.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zklsim {

uint16_t Crc16(const uint8_t* data, size_t length);
// Appends the CRC of the bytes so far, low byte first as on the wire.
void AppendCrc(std::vector<uint8_t>* frame);
// True when the last two bytes are the CRC of the ones before.
bool CrcMatches(const std::vector<uint8_t>& frame);

}  // namespace zklsim
