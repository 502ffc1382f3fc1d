#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>

#include "Runtime/Math/FloatMinMax.h"
#include "Runtime/Math/FourLanes.h"

// Each lane of Max4, Min4 and Clamp4 gives the bits of MaxFloat, MinFloat and ClampFloat:
// NaN in x gives the bound, zeros of either sign keep the bound's sign unless x is strictly
// beyond it. The pairs are spread over the lanes so that every lane is checked.
TEST(FourLanes, MaximumMinimumAndClampTakeTheScalarBitsInEveryLane)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, inf, -inf, denormal, -denormal, nan};
    for (float bound : values)
    {
        if (bound != bound)
            continue; // the bound is never NaN
        for (int first = 0; first < int(std::size(values)); first += 4)
        {
            FourLanes::Lanes4 x = {};
            for (int lane = 0; lane < 4; ++lane)
                x[lane] = values[(first + lane) % std::size(values)];
            const FourLanes::Lanes4 bounds = {bound, bound, bound, bound};
            const FourLanes::Lanes4 highest = FourLanes::Max4(x, bounds);
            const FourLanes::Lanes4 lowest = FourLanes::Min4(x, bounds);
            const FourLanes::Lanes4 clamped = FourLanes::Clamp4(x, -0.0f, bound < 0.0f ? 0.0f : bound);
            for (int lane = 0; lane < 4; ++lane)
            {
                const float v = x[lane];
                EXPECT_EQ(std::bit_cast<uint32_t>(MaxFloat(v, bound)), std::bit_cast<uint32_t>(highest[lane])) << v << " and " << bound;
                EXPECT_EQ(std::bit_cast<uint32_t>(MinFloat(v, bound)), std::bit_cast<uint32_t>(lowest[lane])) << v << " and " << bound;
                EXPECT_EQ(std::bit_cast<uint32_t>(ClampFloat(v, -0.0f, bound < 0.0f ? 0.0f : bound)), std::bit_cast<uint32_t>(clamped[lane])) << v << " in -0 .. " << bound;
            }
        }
    }
}
