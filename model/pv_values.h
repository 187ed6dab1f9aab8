// The PV of a channel as the module reports it: signed 16-bit, the channel's DP decimals,
// 32767 for an open input.
#pragma once

#include <string>

constexpr int PV_OPEN_INPUT = 32767;  // PV register value of an open input

// PV text of a raw PV register value (signed 16-bit) and the channel's DP; false when DP is
// outside 0..3 (the text is then left as it was).
bool Make_PV_text(int raw, int dp, std::string* text);
// The PV as a number from its raw register and DP: NaN for an open input or a DP outside 0..3.
double PV_value(int raw, int dp);
