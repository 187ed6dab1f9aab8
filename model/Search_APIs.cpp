// The register map: one table from which every lookup is answered.
#include "model/Search_APIs.h"

#include <cstring>

#include "model/registers.h"

namespace {

// Both markers are negative, so they can never be mistaken for a real decimal count of 0 to 4.
// Whoever reads a row must turn them into an actual number before scaling.
constexpr int DP = PARAS_DECIMALS_DP;
constexpr int FIELD = REG_DECIMALS_FIELD;
enum { I = 1, S = 0 };

// Ranges by signedness: a signed register holds -32768..32767, an unsigned one 0..65535.
constexpr int kLo[2] = {0, -32768};
// Both arrays are indexed by signedness, 0 for unsigned and 1 for signed, so a row's two limits
// must be picked with the same index.
constexpr int kHi[2] = {65535, 32767};

// A parameter of the block: scaled ones are signed, integer ones unsigned; all read and written.
constexpr RegInfo para(int offset, const char* name, int control, int kind, int decimals) {
    const int sign = kind == S ? 1 : 0;
    // The initialiser is positional and nearly every member is an int, so inserting or reordering
    // RegInfo fields would shift values silently. Keep para, reg and the CALI row in step with the
    // struct.
    return {name,        control, kind,
            decimals,    sign,    kLo[sign],
            kHi[sign],   REG_RW,  REG_PARAS(1) + offset,
            PARAS_COUNT, 4,       1,
            nullptr};
}

// A register outside the block, repeated per item with a stride, or a single one.
constexpr RegInfo reg(const char* name, int kind, int decimals, int sign, int lo, int hi,
                      int access, int base, int stride = 0, int items = 1, int width = 1) {
    // Control 0 marks a row with no parameter control. The defaults describe one single register,
    // whose stride is never multiplied by anything but zero.
    return {name, 0, kind, decimals, sign, lo, hi, access, base, stride, items, width, nullptr};
}

// Register indexes count from 0 in the map, but REG_CALI takes its second argument from 1, so k
// 0..7 becomes 1..8.
constexpr int cali_address(int n, int k) {
    return REG_CALI(n, k + 1);
}

// clang-format off
constexpr RegInfo kMap[REG_ROWS] = {
    para(0, "SV", 38, S, DP),    para(1, "RAMP", 39, S, DP),  para(2, "SSV", 43, S, DP),
    para(3, "SOP", 40, S, 1),    para(4, "SOFT", 41, S, 0),   para(5, "HOP", 42, S, 1),
    para(6, "RUN", 44, I, 0),    para(7, "PB", 32, S, 1),     para(8, "TI", 33, S, 0),
    para(9, "TD", 34, S, 0),     para(10, "MR", 35, S, 1),    para(11, "AR", 37, S, 1),
    para(12, "HYS", 36, S, DP),  para(13, "TYPE", 14, I, 0),  para(14, "SCAL", 23, S, DP),
    para(15, "SCAH", 24, S, DP), para(16, "CUT", 28, I, 0),   para(17, "UNIT", 16, I, 0),
    para(18, "DP", 17, I, 0),    para(19, "LOLT", 25, S, DP), para(20, "HILT", 26, S, DP),
    para(21, "FILT", 22, S, 1),  para(22, "EROP", 31, I, 0),  para(23, "SPOF", 27, S, DP),
    para(24, "PVOF", 29, S, DP), para(25, "PVSE", 30, S, 4),  para(26, "CTRL", 15, I, 0),
    para(27, "OPCT", 2, S, 0),   para(28, "OPCH", 3, S, 0),   para(29, "OPCL", 4, S, 0),
    para(30, "OPHL", 5, S, 1),   para(31, "OPLL", 13, S, 1),
    //  name          kind dec  sign lo      hi     access  base             stride                           items width
    reg("RANGE",      S,   2,   1,   -32768, 32767, REG_RW, REG_RANGE(1, 0), REG_RANGE(2, 0) - REG_RANGE(1, 0), 4, 6),
    reg("DO",         I,   0,   0,   0,      15,    REG_RW, REG_DO),
    reg("TR_OFFSET",  S,   1,   1,   -32768, 32767, REG_RW, REG_TR_OFFSET),
    reg("LINE",       I,   0,   0,   0,      15,    REG_RW, REG_LINE),
    reg("ADDR",       I,   0,   0,   1,      247,   REG_RW, REG_ADDR),
    reg("PV",         S,   DP,  1,   -32768, 32767, REG_R,  REG_PV(1),  REG_PV(2) - REG_PV(1), 4),
    reg("AUX",        S,   1,   0,   0,      65535, REG_R,  REG_AUX(1), REG_AUX(2) - REG_AUX(1), 4),
    reg("AD",         I,   0,   1,   -32768, 32767, REG_R,  REG_AD(1),  REG_AD(2) - REG_AD(1), 4),
    reg("STATUS",     I,   0,   0,   0,      15,    REG_R,  REG_STATUS),
    reg("SN_SHOWN",   I,   0,   0,   0,      65535, REG_R,  REG_SN_SHOWN(1), REG_SN_SHOWN(2) - REG_SN_SHOWN(1), 3, 2),
    reg("VER1",       I,   0,   0,   0,      65535, REG_R,  REG_VER1),
    reg("VER2",       I,   0,   0,   0,      65535, REG_R,  REG_VER2),
    reg("TR",         S,   1,   0,   0,      65535, REG_R,  REG_TR),
    reg("AL_CHANNEL", I,   0,   0,   0,      3,     REG_RW, REG_ALARM(1) + 0, REG_ALARM(2) - REG_ALARM(1), 4),
    reg("AL_VALUE1",  S,   DP,  1,   -32768, 32767, REG_RW, REG_ALARM(1) + 1, REG_ALARM(2) - REG_ALARM(1), 4),
    reg("AL_VALUE2",  S,   DP,  1,   -32768, 32767, REG_RW, REG_ALARM(1) + 2, REG_ALARM(2) - REG_ALARM(1), 4),
    reg("AL_CODE1",   I,   0,   0,   0,      65535, REG_RW, REG_ALARM(1) + 3, REG_ALARM(2) - REG_ALARM(1), 4),
    reg("AL_CODE2",   I,   0,   0,   0,      65535, REG_RW, REG_ALARM(1) + 4, REG_ALARM(2) - REG_ALARM(1), 4),
    reg("AL_VALUE3",  S,   DP,  1,   -32768, 32767, REG_RW, REG_ALARM(1) + 5, REG_ALARM(2) - REG_ALARM(1), 4),
    reg("AL_SHARED",  I,   0,   0,   0,      65535, REG_RW, REG_ALARM_SHARED, 0, 1, REG_ALARM_SHARED_COUNT),
    reg("MOPTI",      I,   0,   0,   0,      65535, REG_RW, REG_MOPTI),
    reg("VERSION",    I,   0,   0,   0,      65535, REG_R,  REG_VERSION),
    reg("INIT",       I,   0,   0,   0,      0,     REG_W,  REG_INIT),
    reg("SN1",        I,   0,   0,   0,      65535, REG_W,  REG_SN1),
    reg("SN2",        I,   0,   0,   0,      65535, REG_W,  REG_SN2),
    {"CALI", 0, S, FIELD, 1, -32768, 32767, REG_W, 0, 0, 4, 8, cali_address},
};
// clang-format on

const double kScale[5] = {1.0, 10.0, 100.0, 1000.0, 10000.0};

}  // namespace

// Row numbers are plain indexes into kMap, so the table must keep the order of RegRow after the 32
// parameter rows. The pointer refers to static data and stays valid.
const RegInfo* Reg_info(int row) {
    if (row < 0 || row >= REG_ROWS) return nullptr;
    return &kMap[row];
}

// The match is exact and case-sensitive, and name must not be null because it goes straight to
// strcmp.
const RegInfo* Reg_find(const char* name) {
    for (const RegInfo& r : kMap)
        if (std::strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

// Items count from 1 and k from 0. For SOP (offset 3) on channel 3 the result is REG_PARAS(1) + 3
// + 32 * 2, that is REG_PARAS(1) + 67. A null row gives -1, so lookups can be chained without a
// check between them.
int Reg_address(const RegInfo* r, int item, int k) {
    if (!r || item < 1 || item > r->items || k < 0 || k >= r->width) return -1;
    // This must come before the linear sum: a formula row has base and stride 0, which would yield
    // just k.
    if (r->formula) return r->formula(item, k);
    return r->base + r->stride * (item - 1) + k;
}

int Paras_offset_of_control(int control) {
    // Only the parameter rows are scanned, where the row index is also the register offset;
    // control 0 therefore finds nothing.
    for (int k = 0; k < PARAS_COUNT; ++k)
        if (kMap[k].control == control) return k;
    return -1;
}

const ParaInfo* Paras_info(int offset) {
    // The bound is tighter than in Reg_info, so an offset of 32 is refused instead of returning
    // the RANGE row.
    if (offset < 0 || offset >= PARAS_COUNT) return nullptr;
    return &kMap[offset];
}

int DP_decimals(int dp) {
    return dp >= 1 && dp <= 3 ? dp : 0;
}

void Reg_value_range(const RegInfo* r, int decimals, double* lo, double* hi) {
    // With 2 decimals a signed row gives -327.68..327.67. Integer rows ignore decimals, and a
    // count outside 0..4, including an unresolved marker, leaves the raw limits and keeps the
    // index inside kScale.
    const double scale = (r->is_int || decimals < 0 || decimals > 4) ? 1.0 : kScale[decimals];
    *lo = r->lo / scale;
    *hi = r->hi / scale;
}

// Offsets outside the block have no registry id: -1, flag 0, rather than a neighbour's id.
int Search_Ctrl_idx_from_addr(int offset, int* is_int) {
    const ParaInfo* p = Paras_info(offset);
    *is_int = p ? p->is_int : 0;
    // Offset 18 (DP) becomes id 46; Ctrl_idx_search_Paras_name reverses this mapping.
    return p ? PARAS_FIRST_ID + offset : -1;
}

// A control that is not a parameter field has no register: -1.
int Search_address_from_Ctrl(int control, int channel) {
    // An unknown control passes through as offset -1, then a null row, then -1; a channel outside
    // 1..4 ends the same way. Control 33 (TI, offset 8) on channel 2 gives REG_PARAS(1) + 40.
    return Reg_address(Paras_info(Paras_offset_of_control(control)), channel, 0);
}

int Search_type_from_Ctrl(int control) {
    const int k = Paras_offset_of_control(control);
    // An unknown control also gives 0, the same as a scaled one; Paras_offset_of_control tells the
    // two apart.
    return k < 0 ? 0 : kMap[k].is_int;
}

int Ctrl_idx_search_Paras_name(int id, std::string* text) {
    // Success is 0 and failure -1, so the result must not be tested as a truth value. Id 28 gives
    // SV and id 59 gives OPLL.
    if (id < PARAS_FIRST_ID || id >= PARAS_FIRST_ID + PARAS_COUNT) return -1;
    *text = kMap[id - PARAS_FIRST_ID].name;
    return 0;
}
