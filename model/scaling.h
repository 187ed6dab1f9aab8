// Scaled decimals: a register holds a signed 16-bit integer, the field shows it divided by
// 10^d (d = 0..4, the field's display precision).
#pragma once

// The low 16 bits of a register value as signed: 0x8000..0xFFFF become -32768..-1.
int To_Signed16(int raw);
// raw taken as signed 16-bit, divided by 10^d in single precision. d outside 0..4 divides by 1.
float Raw_To_Scaled(int raw, int decimals);
// The register value of a field's value: value × 10^d truncated toward zero, except that a
// value within single-precision rounding of a grid point (k / 10^d) gives k, so every value
// Raw_To_Scaled shows, read back from its field as float or double, is written back unchanged
// (in plain single precision 0.53 × 100 would go out as 52). The result is not limited to
// 16 bits; the link sends its low 16 bits. d outside 0..4 multiplies by 1.
int Scaled_To_Raw(double value, int decimals);
