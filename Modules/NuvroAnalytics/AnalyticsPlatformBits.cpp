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

uint32_t MakeGraphicsFeatureBits(int32_t threadingMode)
{
    uint32_t bits = (1u << 0) | (1u << 11) | (1u << 14);
    if (threadingMode == 2)
        bits |= 1u << 15;
    return bits;
}
} // namespace NuvroEngine::Analytics
