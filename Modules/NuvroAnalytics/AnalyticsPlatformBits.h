#pragma once
// The bit sets the device reports carry: "sensors", "flags", "gfx_tex" and "gfx_rt" (and
// the fixed part of "gfx_flags"), built from the facts the probes read, so that their
// layouts live in one place.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

namespace NuvroEngine::Analytics
{
// Bit 0 gyroscope, 1, 2 and 7 always, 3 never, 4 multiple touch, 5 a model whose
// identifier begins with "iPhone", 6 pressure-sensitive touch.
uint32_t MakeSensorBits(bool gyroscope, bool multipleTouch, core::string_ref deviceModel, bool pressureTouch);
// Bits 6, 11, 30 and 31 always; 24 and 25 from two graphics capabilities.
uint32_t MakePlatformFlagBits(bool capability24, bool capability25);

// Whether the graphics device supports a format number for a usage.
typedef bool (*FormatSupportQuery)(int32_t format, int32_t usage, const void* context);
// Texture formats (usage 0): bits 0 and 4 always, 1-3 and 5-9 for formats 101, 113, 118,
// 124, 136, 52, 48 and 49.
uint32_t MakeTextureFormatBits(FormatSupportQuery supported, const void* context);
// Render-target formats (usage 3): bit 0 always, 1-7 for formats 144, 145, 48, 52, 75, 49
// and 46, bit 8 from a render-target capability.
uint32_t MakeRenderTargetFormatBits(FormatSupportQuery supported, const void* context, bool renderTargetCapability);
// What "gfx_flags" tells of the graphics device, each fact at its bit.
struct GraphicsFeatureFacts
{
    // Bit 1 when it is 2 (full support of textures of any size).
    int32_t capabilityLevel = 0;
    // Bits 14 and 11 go to bits 2 and 3, bits 10 and 13 to bits 16 and 17.
    uint32_t capabilityWord = 0;
    // Bits 4 to 10.
    bool features[7] = {};
    bool feature12 = false;
    bool feature13 = false;
    // Bit 15 when it is 2 (a device driven from its own thread).
    int32_t threadingMode = 0;
    // Bit 18 when above 0.
    int32_t capabilityCount = 0;
    // Bit 19: motion vectors are on with a supported shader and a render target to write them.
    bool motionVectors = false;
    bool feature20 = false;
    bool feature21 = false;
    // Bit 22: shadows are built in and the device can render them deferred.
    bool shadows = false;
};
// Bits 0, 11 and 14 always, the others from the facts.
uint32_t MakeGraphicsFeatureBits(const GraphicsFeatureFacts& facts);
} // namespace NuvroEngine::Analytics
