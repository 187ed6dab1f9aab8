#pragma once

#include <string>

// The module keeps its baud rate and framing in one line-setting code 0..15:
// code = 4 x framing group + baud index, baud index 0..3 = 9600, 19200, 38400, 115200 bit/s,
// framing groups 8N2, 8N1, 8O1, 8E1. The communication panel's framing ring lists N81, N82,
// O81, E81: only the first two are swapped against the module's groups.

// The baud rate, parity (0 none, 1 odd, 2 even) and stop bits of a code; false outside 0..15.
bool Line_code_settings(int code, int* baud, int* parity, int* stop_bits);

// The communication panel's baud-rate and framing ring indices of a code; -1 (and nothing
// stored) outside 0..15.
int Line_code_rings(int code, int* baud_index, int* framing_index);

// The code of the two ring indices; -1 when either is outside 0..3.
int Line_code_of_rings(int baud_index, int framing_index);

// "19200 8N1"; "" outside 0..15.
std::string Line_code_text(int code);
