// The encoder of scaled decimals: every register value survives the way through its field, and
// values off the grid truncate toward zero.
#include "model/scaling.h"

#include <gtest/gtest.h>

namespace {

TEST(Scaling, EveryRawValueRoundTripsThroughItsField) {
    for (int d = 0; d <= 4; ++d) {
        int failures = 0;
        for (int raw = -32768; raw <= 32767; ++raw) {
            // As a page does it: raw -> float -> field (double) -> float -> raw.
            const float shown = Raw_To_Scaled(raw & 0xFFFF, d);
            const double field = static_cast<double>(shown);
            const float read_back = static_cast<float>(field);
            const int as_float = Scaled_To_Raw(read_back, d);
            const int as_double = Scaled_To_Raw(field, d);
            if ((as_float != raw || as_double != raw) && ++failures <= 5)
                ADD_FAILURE() << "d " << d << " raw " << raw << " shown " << shown << " -> "
                              << as_float << " / " << as_double;
        }
        EXPECT_EQ(failures, 0) << "d " << d;
    }
}

TEST(Scaling, ValuesAsTypedAndOffTheGrid) {
    struct Case {
        double value;
        int decimals, raw;
    };
    for (const Case& c :
         {Case{12.3, 1, 123}, Case{-0.5, 1, -5}, Case{25.3, 1, 253}, Case{-10.0, 1, -100},
          Case{0.1234, 4, 1234}, Case{12.34, 2, 1234}, Case{50.0, 2, 5000}, Case{0.53, 2, 53},
          Case{2.09, 2, 209}, Case{0.0007, 4, 7}, Case{12.5, 1, 125}, Case{2.0, 1, 20},
          // between grid points: toward zero
          Case{-1.25, 1, -12}, Case{12.35, 1, 123}, Case{-12.35, 1, -123}, Case{0.999, 2, 99},
          Case{-0.999, 2, -99}, Case{7.9, 0, 7}, Case{0.04, 1, 0}, Case{-0.04, 1, 0}})
        EXPECT_EQ(Scaled_To_Raw(c.value, c.decimals), c.raw) << c.value << " at d " << c.decimals;
    // -5 leaves as 0xFFFB: the low 16 bits.
    EXPECT_EQ(Scaled_To_Raw(-0.5f, 1) & 0xFFFF, 0xFFFB);
}

TEST(Scaling, SignedRegisterValues) {
    EXPECT_EQ(To_Signed16(0xFF38), -200);
    EXPECT_EQ(To_Signed16(0x7FFF), 32767);
    EXPECT_EQ(To_Signed16(0x8000), -32768);
    EXPECT_EQ(To_Signed16(0x1FFFF), -1);  // only the low 16 bits count
    EXPECT_FLOAT_EQ(Raw_To_Scaled(0xFF38, 1), -20.0f);
    EXPECT_FLOAT_EQ(Raw_To_Scaled(10000, 4), 1.0f);
    EXPECT_FLOAT_EQ(Raw_To_Scaled(65535, 1), -0.1f);
    EXPECT_FLOAT_EQ(Raw_To_Scaled(0xFF9C, 2), -1.0f);
}

}  // namespace
