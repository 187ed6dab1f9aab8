/*
 * Connects panel fields to the range table. The work is done by the functions that take a panel
 * and a control; the id variants look that pair up in the control registry and forward to them.
 * Setting, reading and showing share one decimal count, taken from the range row or else from the
 * field's precision, so bounds, typed values and displayed values stay on one scale. Nothing is
 * cached: the control is asked again on each call.
 */
#include "model/field_check.h"

#include "model/field_ranges.h"
#include "model/model.h"
#include "model/scaling.h"
#include "platform/ui.h"

namespace {

// A control that is not numeric, or whose kind cannot be read, counts as not decimal, so callers
// take their integer path.
bool is_decimal_field(int panel, int control) {
    int kind = 0;
    if (GetCtrlKind(panel, control, &kind) < 0 || !(kind & CTRL_KIND_NUMERIC)) return false;
    double lo = 0;
    int ilo = 0;
    // A decimal field reports its bounds as doubles, an integer one as ints.
    return GetCtrlAttribute(panel, control, ATTR_MIN_VALUE, &ilo) == UIE_TYPE_MISMATCH &&
           GetCtrlAttribute(panel, control, ATTR_MIN_VALUE, &lo) >= 0;
}

int decimals_of(int panel, int control, int range_id) {
    int precision = 0;
    if (is_decimal_field(panel, control))
        GetCtrlAttribute(panel, control, ATTR_PRECISION, &precision);
    return Field_Range_Decimals(range_id, precision);
}

std::string label_of(int panel, int control) {
    std::string label;
    GetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, &label);
    while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
    return label;
}

// For an unknown id the registry has already shown its popup when this returns -1. Only a negative
// handle counts as unresolved; 0 passes.
int resolve(int id, int* panel, int* control) {
    int ctrl[2] = {-1, -1};
    search_Handle_Ctrl(id, ctrl);
    *panel = ctrl[0];
    *control = ctrl[1];
    return ctrl[0] < 0 ? -1 : 0;
}

}  // namespace

int Set_Field_Range(int panel, int control, int range_id) {
    const int d = decimals_of(panel, control, range_id);
    const double lo = Field_Range_Min(range_id, d), hi = Field_Range_Max(range_id, d);
    double old_hi = 0;
    GetCtrlAttribute(panel, control, ATTR_MAX_VALUE, &old_hi);
    // The bounds go in one at a time: the order keeps min <= max throughout.
    auto set = [&](int attribute, double v) {
        return is_decimal_field(panel, control)
                   ? SetCtrlAttribute(panel, control, attribute, v)
                   : SetCtrlAttribute(panel, control, attribute, static_cast<int>(v));
    };
    // Example for a decimal field going from 0..10 to 20..30: the new minimum 20 exceeds the old
    // maximum 10, so the maximum rises to 30 first. If the first step fails, the other bound is
    // not tried.
    if (lo > old_hi) {
        const int r = set(ATTR_MAX_VALUE, hi);
        return r < 0 ? r : set(ATTR_MIN_VALUE, lo);
    }
    const int r = set(ATTR_MIN_VALUE, lo);
    return r < 0 ? r : set(ATTR_MAX_VALUE, hi);
}

int Get_Field_Raw(int panel, int control, int range_id, int* raw, std::string* why,
                  const char* name) {
    const int d = decimals_of(panel, control, range_id);
    double value = 0;
    if (GetCtrlVal(panel, control, &value) >= 0 && Field_Encode(range_id, value, d, raw) > 0)
        return 1;
    if (why) {
        // An empty name, whether given or read from the label, falls back to the range row's name.
        std::string shown = name ? name : label_of(panel, control);
        if (shown.empty()) shown = Field_Range(range_id).name;
        *why = Field_Range_Text(shown, range_id, d);
    }
    return -1;
}

int Show_Field_Raw(int panel, int control, int range_id, int raw) {
    const int d = decimals_of(panel, control, range_id);
    if (!is_decimal_field(panel, control))
        return SetCtrlVal(panel, control, Field_Range(range_id).is_signed ? To_Signed16(raw) : raw);
    if (Field_Range(range_id).is_signed)
        return SetCtrlVal(panel, control, static_cast<double>(Raw_To_Scaled(raw, d)));
    // Unsigned values are scaled here so that the top bit still counts as magnitude: raw 40000 at
    // one decimal shows 4000.0.
    double scale = 1;
    for (int k = 0; k < d; ++k) scale *= 10;
    return SetCtrlVal(panel, control, (raw & 0xFFFF) / scale);
}

int Set_Field_Range_Id(int id, int range_id) {
    int panel = 0, control = 0;
    return resolve(id, &panel, &control) < 0 ? -1 : Set_Field_Range(panel, control, range_id);
}

int Get_Field_Raw_Id(int id, int range_id, int* raw, std::string* why, const char* name) {
    int panel = 0, control = 0;
    // An unresolved id leaves both *raw and *why unwritten.
    if (resolve(id, &panel, &control) < 0) return -1;
    return Get_Field_Raw(panel, control, range_id, raw, why, name);
}

int Show_Field_Raw_Id(int id, int range_id, int raw) {
    int panel = 0, control = 0;
    return resolve(id, &panel, &control) < 0 ? -1 : Show_Field_Raw(panel, control, range_id, raw);
}
