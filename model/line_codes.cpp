/*
 * Translates the line-setting code into port settings, ring indices or text, and ring indices back
 * into the code. The remainder by 4 picks the baud rate and the quotient the framing; the range
 * check comes first because both index four-entry tables.
 */
#include "model/line_codes.h"

namespace {

constexpr int kBaud[4] = {9600, 19200, 38400, 115200};
constexpr const char* kGroupText[4] = {"8N2", "8N1", "8O1", "8E1"};
constexpr int kGroupParity[4] = {0, 0, 1, 2};
constexpr int kGroupStop[4] = {2, 1, 1, 1};
// Framing ring index of a framing group, and back (the swap is its own inverse).
constexpr int kRingOfGroup[4] = {1, 0, 2, 3};

bool valid(int code) {
    return code >= 0 && code <= 15;
}

}  // namespace

bool Line_code_settings(int code, int* baud, int* parity, int* stop_bits) {
    if (!valid(code)) return false;
    *baud = kBaud[code % 4];
    *parity = kGroupParity[code / 4];
    *stop_bits = kGroupStop[code / 4];
    return true;
}

int Line_code_rings(int code, int* baud_index, int* framing_index) {
    if (!valid(code)) return -1;
    *baud_index = code % 4;
    *framing_index = kRingOfGroup[code / 4];
    return 0;
}

int Line_code_of_rings(int baud_index, int framing_index) {
    if (baud_index < 0 || baud_index > 3 || framing_index < 0 || framing_index > 3) return -1;
    // Baud index 1 with framing ring 0 gives 4 * 1 + 1 = 5; code 5 splits back into baud index 1
    // and group 1, which is ring 0 again.
    return 4 * kRingOfGroup[framing_index] + baud_index;
}

std::string Line_code_text(int code) {
    if (!valid(code)) return "";
    return std::to_string(kBaud[code % 4]) + " " + kGroupText[code / 4];
}
