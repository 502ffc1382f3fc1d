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

namespace
{
GraphicsFeatureFacts ThreadedDevice(int32_t threadingMode)
{
    GraphicsFeatureFacts facts;
    facts.threadingMode = threadingMode;
    return facts;
}
} // namespace

TEST(AnalyticsPlatformBits, GraphicsFeatureBitsTellAThreadedDevice)
{
    EXPECT_EQ(MakeGraphicsFeatureBits(ThreadedDevice(0)), 0x4801u);
    EXPECT_EQ(MakeGraphicsFeatureBits(ThreadedDevice(2)), 0xc801u);
    EXPECT_EQ(MakeGraphicsFeatureBits(ThreadedDevice(1)), 0x4801u);
}

// Each fact lands on its own bit, beside the fixed bits 0, 11 and 14.
TEST(AnalyticsPlatformBits, GraphicsFeatureBitsPlaceEveryFact)
{
    const uint32_t fixed = 0x4801u;
    const struct
    {
        const char* fact;
        void (*apply)(GraphicsFeatureFacts&);
        uint32_t bits;
    } cases[] = {
        {"level 2", [](GraphicsFeatureFacts& f) { f.capabilityLevel = 2; }, 1u << 1},
        {"level 1", [](GraphicsFeatureFacts& f) { f.capabilityLevel = 1; }, 0},
        {"word bit 14", [](GraphicsFeatureFacts& f) { f.capabilityWord = 1u << 14; }, 1u << 2},
        {"word bit 11", [](GraphicsFeatureFacts& f) { f.capabilityWord = 1u << 11; }, 1u << 3},
        {"word bit 10", [](GraphicsFeatureFacts& f) { f.capabilityWord = 1u << 10; }, 1u << 16},
        {"word bit 13", [](GraphicsFeatureFacts& f) { f.capabilityWord = 1u << 13; }, 1u << 17},
        {"other word bits", [](GraphicsFeatureFacts& f) { f.capabilityWord = ~((1u << 10) | (1u << 11) | (1u << 13) | (1u << 14)); }, 0},
        {"first feature", [](GraphicsFeatureFacts& f) { f.features[0] = true; }, 1u << 4},
        {"seventh feature", [](GraphicsFeatureFacts& f) { f.features[6] = true; }, 1u << 10},
        {"feature 12", [](GraphicsFeatureFacts& f) { f.feature12 = true; }, 1u << 12},
        {"feature 13", [](GraphicsFeatureFacts& f) { f.feature13 = true; }, 1u << 13},
        {"a count", [](GraphicsFeatureFacts& f) { f.capabilityCount = 1; }, 1u << 18},
        {"a negative count", [](GraphicsFeatureFacts& f) { f.capabilityCount = -1; }, 0},
        {"motion vectors", [](GraphicsFeatureFacts& f) { f.motionVectors = true; }, 1u << 19},
        {"feature 20", [](GraphicsFeatureFacts& f) { f.feature20 = true; }, 1u << 20},
        {"feature 21", [](GraphicsFeatureFacts& f) { f.feature21 = true; }, 1u << 21},
        {"shadows", [](GraphicsFeatureFacts& f) { f.shadows = true; }, 1u << 22},
    };
    for (const auto& row : cases)
    {
        GraphicsFeatureFacts facts;
        row.apply(facts);
        EXPECT_EQ(MakeGraphicsFeatureBits(facts), fixed | row.bits) << row.fact;
    }
    GraphicsFeatureFacts all;
    all.capabilityLevel = 2;
    all.capabilityWord = ~0u;
    for (bool& feature : all.features)
        feature = true;
    all.feature12 = all.feature13 = all.feature20 = all.feature21 = all.motionVectors = all.shadows = true;
    all.threadingMode = 2;
    all.capabilityCount = 4;
    EXPECT_EQ(MakeGraphicsFeatureBits(all), 0x7fffffu) << "bits 0 to 22, nothing above";
}
