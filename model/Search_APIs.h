// The 32-register parameter block of each channel: offsets, registry ids, control numbers,
// kinds and mnemonics.
#pragma once

#include <string>

// Registry id 28 + offset; *is_int = 1 for integer parameters, 0 for scaled ones.
int Search_Ctrl_idx_from_addr(int offset, int* is_int);
// Register address of a parameter control for channel 1..4.
int Search_address_from_Ctrl(int control, int channel);
// 1 when the control shows an integer parameter, else 0.
int Search_type_from_Ctrl(int control);
// Mnemonic of registry ids 28..59 into text; other ids leave it untouched.
int Ctrl_idx_search_Paras_name(int id, std::string* text);

// The block itself, for code that walks all parameters (precision updates, panel checks).
enum {
    PARAS_COUNT = 32,       // registers per channel, also the channel stride
    PARAS_FIRST_ID = 28,    // registry id of offset 0
    PARAS_DP_OFFSET = 18,   // offset of DP, the decimals of the DP-dependent parameters
    PARAS_DECIMALS_DP = -1  // decimals: follow the channel's DP
};

struct ParaInfo {
    const char* name;  // mnemonic
    int control;       // control number on the Parameters page
    int is_int;        // 1: integer kind, 0: scaled decimal
    int decimals;      // 0, 1 or 4, or PARAS_DECIMALS_DP; 0 for integers
};

// The parameter at a register offset 0..31; nullptr outside.
const ParaInfo* Paras_info(int offset);
