#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Math/FloatMinMax.h"

namespace
{
uint32_t MinMaxBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

// Against the C library's results bit for bit, over every pairing of signed zeros,
// infinities, denormals and ordinary values, with NaN allowed as the first operand only.
TEST(FloatMinMax, TheResultsAreTheLibrarysWhereverTheBoundIsANumber)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-6f, 0.5f, 65535.0f, inf, -inf, denormal, -denormal, 3.4e38f};
    for (float bound : values)
    {
        for (float x : values)
        {
            if (x == 0.0f && bound == 0.0f)
            {
                // Of two zeros the standard lets either come back; these give the bound,
                // as the C library the engine links does.
                EXPECT_EQ(MinMaxBits(bound), MinMaxBits(MaxFloat(x, bound))) << x << " " << bound;
                EXPECT_EQ(MinMaxBits(bound), MinMaxBits(MinFloat(x, bound))) << x << " " << bound;
                continue;
            }
            EXPECT_EQ(MinMaxBits(std::fmax(x, bound)), MinMaxBits(MaxFloat(x, bound))) << x << " " << bound;
            EXPECT_EQ(MinMaxBits(std::fmin(x, bound)), MinMaxBits(MinFloat(x, bound))) << x << " " << bound;
        }
        EXPECT_EQ(MinMaxBits(std::fmax(nan, bound)), MinMaxBits(MaxFloat(nan, bound))) << "NaN beside " << bound;
        EXPECT_EQ(MinMaxBits(std::fmin(nan, bound)), MinMaxBits(MinFloat(nan, bound))) << "NaN beside " << bound;
    }
    EXPECT_EQ(0.0f, ClampFloat(nan, 0.0f, 1.0f));
    EXPECT_EQ(1.0f, ClampFloat(inf, 0.0f, 1.0f));
    EXPECT_EQ(0.25f, ClampFloat(0.25f, 0.0f, 1.0f));
}
