/*
 * Turns one Modbus exchange into a line of readable text for a traffic list. Traffic_Line puts
 * together the time, the bytes sent and received, the meaning of the request and its result. The
 * meaning is decoded from the raw frame, and the register map turns addresses into names and words
 * into scaled values. The functions keep no state, and a missing buffer gives a shorter text.
 */
#include "model/traffic_text.h"

#include <cmath>
#include <cstdio>

#include "model/Search_APIs.h"

namespace {

// Searches the whole map for the row that covers the address. item becomes the 1-based item
// number, or 0 when the row has just one; it is left alone when nothing is found, so callers start
// it at 0.
const RegInfo* row_of(int address, int* item) {
    for (int row = 0; row < REG_ROWS; ++row) {
        const RegInfo* r = Reg_info(row);
        for (int i = 1; r && i <= r->items; ++i)
            for (int k = 0; k < r->width; ++k)
                if (Reg_address(r, i, k) == address) {
                    *item = r->items > 1 ? i : 0;
                    return r;
                }
    }
    return nullptr;
}

// A value as the map scales it: fixed decimals shown; the DP-dependent and the integers raw.
std::string value_text(int address, int raw) {
    // For a signed register with one decimal, raw 0xFF9C becomes -100 and is shown as -10.0.
    int item = 0;
    const RegInfo* r = row_of(address, &item);
    const int v = r && r->is_signed ? static_cast<short>(raw) : raw;
    char text[32];
    if (r && !r->is_int && r->decimals > 0)
        std::snprintf(text, sizeof text, "%.*f", r->decimals, v / std::pow(10.0, r->decimals));
    else
        std::snprintf(text, sizeof text, "%d", v);
    return text;
}

}  // namespace

std::string Traffic_Register_Name(int address) {
    int item = 0;
    const RegInfo* r = row_of(address, &item);
    if (!r) return "reg " + std::to_string(address);
    std::string name = r->name;
    // Rows with exactly four items are numbered as channels: item 2 gives " CH2" there and " #2"
    // in other rows.
    if (item > 0) name += (r->items == 4 ? " CH" : " #") + std::to_string(item);
    return name;
}

std::string Traffic_Hex(const unsigned char* bytes, int count) {
    std::string text;
    // Room for a space, two digits and the closing zero.
    char cell[4];
    for (int i = 0; bytes && i < count; ++i) {
        std::snprintf(cell, sizeof cell, i ? " %02X" : "%02X", bytes[i]);
        text += cell;
    }
    return text;
}

std::string Traffic_Meaning(const Mobus_Exchange& e) {
    // Bytes 0 to 5 are read below, so a shorter frame cannot be decoded.
    if (e.tx_length < 6 || !e.tx) return "not sent";
    const int slave = e.tx[0], fc = e.tx[1];
    const int reg = (e.tx[2] << 8) | e.tx[3];
    // The number of registers in a read, the value itself in a single write.
    const int word = (e.tx[4] << 8) | e.tx[5];
    std::string text = "slave " + std::to_string(slave);
    if (fc == MB_READ_HOLDING) {
        text += " read " + std::to_string(word) + " from " + std::to_string(reg) + " (" +
                Traffic_Register_Name(reg) + ")";
        // Data starts at byte 3 of the reply, two bytes per register with the high byte first: 2
        // registers need at least 7 bytes. At most eight values are shown.
        if (e.result >= 0 && e.rx && e.rx_length >= 3 + 2 * word) {
            text += " =";
            for (int i = 0; i < word && i < 8; ++i)
                text += " " + value_text(reg + i, (e.rx[3 + 2 * i] << 8) | e.rx[4 + 2 * i]);
            if (word > 8) text += " ...";
        }
    } else if (fc == MB_WRITE_SINGLE) {
        text += " write " + std::to_string(reg) + " (" + Traffic_Register_Name(reg) +
                ") = " + value_text(reg, word);
    } else {
        text += " function " + std::to_string(fc);
    }
    return text;
}

std::string Traffic_Result(const Mobus_Exchange& e) {
    if (e.result >= 0) return "OK";
    if (e.result == -1 && e.tx_length > 0 && e.rx_length == 0) return "time-out";
    // An exception reply has five bytes: slave, function with its top bit set, code and two of
    // CRC. So 01 83 02 and a CRC gives "exception 2".
    if (e.result == -1 && e.rx_length == 5 && e.rx && (e.rx[1] & 0x80))
        return "exception " + std::to_string(e.rx[2]);
    if (e.result == -2) return "wrong CRC";
    if (e.result == -4) return "wrong echo";
    return e.why && !e.why->empty() ? *e.why : "failed (" + std::to_string(e.result) + ")";
}

// The bytes padded to the width of an 8-byte frame (a request, a write's echo), so that the
// list's tab stops keep the meaning in one column after a short answer or none at all.
static std::string padded_hex(const unsigned char* bytes, int count) {
    std::string hex = Traffic_Hex(bytes, count);
    // Two digits for each of 8 bytes and 7 spaces between them make 23 characters. A 5-byte reply
    // takes 14 and gets 9 spaces; longer frames are not cut.
    constexpr std::size_t kFrameWidth = 8 * 3 - 1;
    if (hex.size() < kFrameWidth) hex.append(kFrameWidth - hex.size(), ' ');
    return hex;
}

std::string Traffic_Line(const Mobus_Exchange& e) {
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", e.at);
    return std::string(at) + "\tTX " + padded_hex(e.tx, e.tx_length) + "\tRX " +
           padded_hex(e.rx, e.rx_length) + "\t" + Traffic_Meaning(e) + "\t" + Traffic_Result(e);
}
