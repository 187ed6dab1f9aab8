#include "model/scaling.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

const float kScaleF[5] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
const double kScaleD[5] = {1.0, 10.0, 100.0, 1000.0, 10000.0};

// How far from a grid point a product may lie and still be taken for it: a float carries 24
// bits, so a value that left the grid point k as a float is within 2^-24 × |k| of it (relative);
// 2^-20 leaves room for a field that rounds or a double that went through a float again.
const double kGridTolerance = 1.0 / (1 << 20);

int clamp_to_int(double x) {
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

}  // namespace

int To_Signed16(int raw) {
    return static_cast<int16_t>(raw & 0xFFFF);
}

float Raw_To_Scaled(int raw, int decimals) {
    const float v = static_cast<float>(To_Signed16(raw));
    if (decimals < 0 || decimals > 4) return v;
    return v / kScaleF[decimals];
}

int Scaled_To_Raw(double value, int decimals) {
    const double x = (decimals < 0 || decimals > 4) ? value : value * kScaleD[decimals];
    const double nearest = std::nearbyint(x);
    if (std::fabs(x - nearest) <= kGridTolerance * std::fmax(std::fabs(nearest), 1.0))
        return clamp_to_int(nearest);
    return clamp_to_int(std::trunc(x));
}
