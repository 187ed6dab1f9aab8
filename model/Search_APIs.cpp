// The register map of the parameter block: one table, offset order, from which every lookup
// is answered.
#include "model/Search_APIs.h"

namespace {

constexpr int DP = PARAS_DECIMALS_DP;

constexpr ParaInfo kParas[PARAS_COUNT] = {
    {"SV", 38, 0, DP},   {"RAMP", 39, 0, DP}, {"SSV", 43, 0, DP},  {"SOP", 40, 0, 1},
    {"SOFT", 41, 0, 0},  {"HOP", 42, 0, 1},   {"RUN", 44, 1, 0},   {"PB", 32, 0, 1},
    {"TI", 33, 0, 0},    {"TD", 34, 0, 0},    {"MR", 35, 0, 1},    {"AR", 37, 0, 1},
    {"HYS", 36, 0, DP},  {"TYPE", 14, 1, 0},  {"SCAL", 23, 0, DP}, {"SCAH", 24, 0, DP},
    {"CUT", 28, 1, 0},   {"UNIT", 16, 1, 0},  {"DP", 17, 1, 0},    {"LOLT", 25, 0, DP},
    {"HILT", 26, 0, DP}, {"FILT", 22, 0, 1},  {"EROP", 31, 1, 0},  {"SPOF", 27, 0, DP},
    {"PVOF", 29, 0, DP}, {"PVSE", 30, 0, 4},  {"CTRL", 15, 1, 0},  {"OPCT", 2, 0, 0},
    {"OPCH", 3, 0, 0},   {"OPCL", 4, 0, 0},   {"OPHL", 5, 0, 1},   {"OPLL", 13, 0, 1},
};

int offset_of_control(int control) {
    for (int k = 0; k < PARAS_COUNT; ++k)
        if (kParas[k].control == control) return k;
    return -1;
}

}  // namespace

const ParaInfo* Paras_info(int offset) {
    if (offset < 0 || offset >= PARAS_COUNT) return nullptr;
    return &kParas[offset];
}

// Offsets outside the block have no registry id: -1, flag 0, rather than a neighbour's id.
int Search_Ctrl_idx_from_addr(int offset, int* is_int) {
    const ParaInfo* p = Paras_info(offset);
    *is_int = p ? p->is_int : 0;
    return p ? PARAS_FIRST_ID + offset : -1;
}

// A control that is not a parameter field has no register: -1.
int Search_address_from_Ctrl(int control, int channel) {
    const int k = offset_of_control(control);
    if (k < 0) return -1;
    return k + PARAS_COUNT * (channel - 1);
}

int Search_type_from_Ctrl(int control) {
    const int k = offset_of_control(control);
    return k < 0 ? 0 : kParas[k].is_int;
}

int Ctrl_idx_search_Paras_name(int id, std::string* text) {
    if (id < PARAS_FIRST_ID || id >= PARAS_FIRST_ID + PARAS_COUNT) return -1;
    *text = kParas[id - PARAS_FIRST_ID].name;
    return 0;
}
