#include "Modules/NuvroAnalytics/AnalyticsPlatformBits.h"

namespace NuvroEngine::Analytics
{
uint32_t MakeSensorBits(bool gyroscope, bool multipleTouch, core::string_ref deviceModel, bool pressureTouch)
{
    uint32_t bits = (1u << 1) | (1u << 2) | (1u << 7);
    if (gyroscope)
        bits |= 1u << 0;
    if (multipleTouch)
        bits |= 1u << 4;
    if (deviceModel.substr(0, 6) == "iPhone")
        bits |= 1u << 5;
    if (pressureTouch)
        bits |= 1u << 6;
    return bits;
}

uint32_t MakePlatformFlagBits(bool capability24, bool capability25)
{
    uint32_t bits = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
    if (capability24)
        bits |= 1u << 24;
    if (capability25)
        bits |= 1u << 25;
    return bits;
}

uint32_t MakeTextureFormatBits(FormatSupportQuery supported, const void* context)
{
    static const struct
    {
        int bit;
        int32_t format;
    } kFormats[] = {{1, 101}, {2, 113}, {3, 118}, {5, 124}, {6, 136}, {7, 52}, {8, 48}, {9, 49}};
    uint32_t bits = (1u << 0) | (1u << 4);
    for (const auto& entry : kFormats)
        if (supported(entry.format, 0, context))
            bits |= 1u << entry.bit;
    return bits;
}

uint32_t MakeRenderTargetFormatBits(FormatSupportQuery supported, const void* context, bool renderTargetCapability)
{
    static const struct
    {
        int bit;
        int32_t format;
    } kFormats[] = {{1, 144}, {2, 145}, {3, 48}, {4, 52}, {5, 75}, {6, 49}, {7, 46}};
    uint32_t bits = 1u << 0;
    for (const auto& entry : kFormats)
        if (supported(entry.format, 3, context))
            bits |= 1u << entry.bit;
    if (renderTargetCapability)
        bits |= 1u << 8;
    return bits;
}

uint32_t MakeGraphicsFeatureBits(const GraphicsFeatureFacts& facts)
{
    uint32_t bits = (1u << 0) | (1u << 11) | (1u << 14);
    const auto set = [&bits](int bit, bool on) {
        if (on)
            bits |= 1u << bit;
    };
    const auto word = [&facts](int bit) { return (facts.capabilityWord & (1u << bit)) != 0; };
    set(1, facts.capabilityLevel == 2);
    set(2, word(14));
    set(3, word(11));
    for (int i = 0; i < 7; ++i)
        set(4 + i, facts.features[i]);
    set(12, facts.feature12);
    set(13, facts.feature13);
    set(15, facts.threadingMode == 2);
    set(16, word(10));
    set(17, word(13));
    set(18, facts.capabilityCount > 0);
    set(19, facts.motionVectors);
    set(20, facts.feature20);
    set(21, facts.feature21);
    set(22, facts.shadows);
    return bits;
}
} // namespace NuvroEngine::Analytics
