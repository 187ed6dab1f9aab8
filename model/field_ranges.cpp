/*
 * Finds the range row of an id and converts between raw limits and display values. Typed values
 * have their rows in the table here, registers take theirs from the register map, and both go
 * through Field_Range, so bounds, encoding and status text agree. No state is kept between calls.
 */
#include "model/field_ranges.h"

#include <cstdio>

#include "model/scaling.h"

namespace {

constexpr int kField = FR_DECIMALS_OF_FIELD;

// The typed values that are no register, in FieldRangeId order from FR_AMBIENT.
constexpr FieldRange kTyped[static_cast<int>(FR_END) - static_cast<int>(REG_ROWS)] = {
    {"Ambient", true, -1000, 10000, 1}, {"Address", false, 1, 255, 0},
    {"COM port", false, 1, 256, 0},     {"Year", false, 0, 99, 0},
    {"Month", false, 0, 15, 0},         {"Day", false, 0, 255, 0},
    {"Number", false, 0, 4095, 0},      {"DO step", false, 1, 600, 1},
    {"Interval", false, 1, 6000, 1},
};

constexpr FieldRange kUnknown = {"Value", false, 0, 65535, 0};

// Counts above 4 scale as 4, negative ones as 0.
double scale(int decimals) {
    double s = 1;
    for (int k = 0; k < decimals && k < 4; ++k) s *= 10;
    return s;
}

std::string number(double v, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 || decimals > 4 ? 0 : decimals,
                  v < 0 ? -v : v);
    // A real minus sign: a hyphen before the number reads as a dash in a range.
    return (v < 0 ? std::string("\u2212") : std::string()) + text;
}

}  // namespace

FieldRange Field_Range(int id) {
    if (id >= REG_ROWS && id < FR_END) return kTyped[id - static_cast<int>(REG_ROWS)];
    const RegInfo* r = Reg_info(id);
    if (!r) return kUnknown;
    // An integer register has no decimals; a negative count in the map leaves the choice to the
    // field's precision.
    const int decimals = r->is_int ? 0 : r->decimals >= 0 ? r->decimals : kField;
    return {r->name, r->is_signed != 0, r->lo, r->hi, decimals};
}

int Field_Range_Decimals(int id, int field_decimals) {
    const int d = Field_Range(id).decimals;
    if (d != kField) return d;
    return field_decimals >= 0 && field_decimals <= 4 ? field_decimals : 0;
}

double Field_Range_Min(int id, int decimals) {
    return Field_Range(id).raw_min / scale(decimals);
}

double Field_Range_Max(int id, int decimals) {
    return Field_Range(id).raw_max / scale(decimals);
}

int Field_Encode(int id, double value, int decimals, int* raw) {
    const FieldRange r = Field_Range(id);
    const int v = Scaled_To_Raw(value, decimals >= 0 && decimals <= 4 ? decimals : 0);
    // The check runs on the scaled integer, not on the typed value: Ambient 25.0 at one decimal
    // becomes 250, inside -1000..10000, while Address 0 lies below 1 and gives -1.
    if (v < r.raw_min || v > r.raw_max) return -1;
    *raw = v;
    return 1;
}

std::string Field_Range_Text(const std::string& name, int id, int decimals) {
    return name + ": " + number(Field_Range_Min(id, decimals), decimals) + " \u2026 " +
           number(Field_Range_Max(id, decimals), decimals);
}
