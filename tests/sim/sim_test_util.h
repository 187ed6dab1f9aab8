// Hex text to bytes and back, so that tests can state frames as they appear on the wire.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) bytes.push_back(static_cast<uint8_t>(std::stoi(byte, nullptr, 16)));
    return bytes;
}

inline std::string ToHex(const std::vector<uint8_t>& bytes) {
    std::string text;
    const char* digits = "0123456789ABCDEF";
    for (uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

// CRC-16/MODBUS computed bit by bit, apart from the module's table, appended low byte first.
inline std::vector<uint8_t> WithCrc(std::vector<uint8_t> frame) {
    uint16_t crc = 0xFFFF;
    for (uint8_t b : frame) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

// A request of function code 3 or 6 as hex text, CRC included.
inline std::string RequestFrame(int function, int word1, int word2, int slave = 1) {
    return ToHex(WithCrc({static_cast<uint8_t>(slave), static_cast<uint8_t>(function),
                          static_cast<uint8_t>(word1 >> 8), static_cast<uint8_t>(word1 & 0xFF),
                          static_cast<uint8_t>(word2 >> 8), static_cast<uint8_t>(word2 & 0xFF)}));
}
inline std::string ReadRequest(int address, int count = 1, int slave = 1) {
    return RequestFrame(3, address, count, slave);
}
inline std::string WriteRequest(int address, int value, int slave = 1) {
    return RequestFrame(6, address, value & 0xFFFF, slave);
}
// The answers a module gives: registers read, an exception.
inline std::string ReadAnswer(const std::vector<int>& values, int slave = 1) {
    std::vector<uint8_t> f = {static_cast<uint8_t>(slave), 3,
                              static_cast<uint8_t>(2 * values.size())};
    for (int v : values) {
        f.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        f.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    return ToHex(WithCrc(f));
}
inline std::string ExceptionAnswer(int function, int code, int slave = 1) {
    return ToHex(WithCrc({static_cast<uint8_t>(slave), static_cast<uint8_t>(function | 0x80),
                          static_cast<uint8_t>(code)}));
}
