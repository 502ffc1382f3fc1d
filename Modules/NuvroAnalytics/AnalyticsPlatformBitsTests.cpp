#include "Modules/NuvroAnalytics/AnalyticsPlatformBits.h"

#include <gtest/gtest.h>

#include <set>

using namespace NuvroEngine::Analytics;

namespace
{
// Supports exactly the (format, usage) pairs of the set.
bool SupportedBySet(int32_t format, int32_t usage, const void* context)
{
    const auto* supported = static_cast<const std::set<std::pair<int32_t, int32_t>>*>(context);
    return supported->count({format, usage}) != 0;
}
} // namespace

TEST(AnalyticsPlatformBits, SensorBitsFollowTheDevicesFacts)
{
    const struct
    {
        bool gyroscope;
        bool multipleTouch;
        const char* model;
        bool pressure;
        uint32_t bits;
    } cases[] = {
        {false, false, "iPad8,1", false, 0x86},
        {true, false, "iPad8,1", false, 0x87},
        {false, true, "iPad8,1", false, 0x96},
        {false, false, "iPhone14,2", false, 0xa6},
        {false, false, "iphone14,2", false, 0x86},
        {false, false, "iPhon", false, 0x86},
        {true, true, "iPhone9,1", true, 0xf7},
    };
    for (const auto& row : cases)
        EXPECT_EQ(MakeSensorBits(row.gyroscope, row.multipleTouch, row.model, row.pressure), row.bits) << row.model;
}

TEST(AnalyticsPlatformBits, PlatformFlagsHaveTheirFixedBitsAndTwoCapabilities)
{
    EXPECT_EQ(MakePlatformFlagBits(false, false), 0xc0000840u);
    EXPECT_EQ(MakePlatformFlagBits(true, false), 0xc1000840u);
    EXPECT_EQ(MakePlatformFlagBits(false, true), 0xc2000840u);
}

TEST(AnalyticsPlatformBits, FormatBitsAskForEachFormatWithItsUsage)
{
    const std::set<std::pair<int32_t, int32_t>> none;
    EXPECT_EQ(MakeTextureFormatBits(&SupportedBySet, &none), 0x11u);
    EXPECT_EQ(MakeRenderTargetFormatBits(&SupportedBySet, &none, false), 0x1u);

    // Texture formats count only with usage 0, render targets only with usage 3.
    const std::set<std::pair<int32_t, int32_t>> some = {{101, 0}, {49, 0}, {48, 3}, {46, 3}, {144, 0}};
    EXPECT_EQ(MakeTextureFormatBits(&SupportedBySet, &some), 0x11u | (1u << 1) | (1u << 9));
    EXPECT_EQ(MakeRenderTargetFormatBits(&SupportedBySet, &some, true), 0x1u | (1u << 3) | (1u << 7) | (1u << 8));
}

TEST(AnalyticsPlatformBits, GraphicsFeatureBitsTellAThreadedDevice)
{
    EXPECT_EQ(MakeGraphicsFeatureBits(0), 0x4801u);
    EXPECT_EQ(MakeGraphicsFeatureBits(2), 0xc801u);
}
