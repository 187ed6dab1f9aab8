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
