/*
 * Turns a raw PV register value and a DP into display text or a number; both paths sign-extend
 * with To_Signed16 and test for the open-input code before any scaling.
 */
#include "model/pv_values.h"

#include <cmath>
#include <cstdio>

#include "model/scaling.h"

bool Make_PV_text(int raw, int dp, std::string* text) {
    const int v = To_Signed16(raw);
    // Tested before dp is looked at, so an open input gives "OPEN" and true even with a dp outside
    // 0..3.
    if (v == PV_OPEN_INPUT) {
        *text = "OPEN";
        return true;
    }
    char buf[32];
    // Single-precision quotient formatted as a double: the record files depend on these exact
    // texts.
    switch (dp) {
        case 0:
            std::snprintf(buf, sizeof buf, "%4.0f", static_cast<double>(v));
            break;
        case 1:
            std::snprintf(buf, sizeof buf, "%3.1f", static_cast<double>(v / 10.0f));
            break;
        case 2:
            std::snprintf(buf, sizeof buf, "%2.2f", static_cast<double>(v / 100.0f));
            break;
        case 3:
            std::snprintf(buf, sizeof buf, "%1.3f", static_cast<double>(v / 1000.0f));
            break;
        default:
            return false;
    }
    *text = buf;
    return true;
}

double PV_value(int raw, int dp) {
    const int v = To_Signed16(raw);
    if (v == PV_OPEN_INPUT || dp < 0 || dp > 3) return NAN;
    static const float kScale[] = {1.0f, 10.0f, 100.0f, 1000.0f};
    // A float quotient widened on return: raw 253 with dp 1 gives about 25.2999992, not the double
    // 25.3.
    return v / kScale[dp];
}
