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
// The graphics feature bits this engine can tell: 0, 11 and 14 always, 15 when the device
// runs threaded (threading mode 2).
uint32_t MakeGraphicsFeatureBits(int32_t threadingMode);
} // namespace NuvroEngine::Analytics
