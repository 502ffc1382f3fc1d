#pragma once
// Crunched texture data (formats 28, 29, 64, 65) unpacked through the crunch kit into
// plain blocks of the base format.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Memory/MemoryLabels.h"

// Unpacks the levels from firstMip to mipCount - 1 of every image into a new buffer
// (16-byte aligned, under label; image i's chain at i times the chain size). size and
// format become those of the unpacked data. Null, with the error logged, on failure.
uint8_t* DecompressCrunchedTexture(const uint8_t* data, uint32_t& size, TextureFormat& format, int mipCount, int width, int height, int imageCount,
                                   MemLabelId label, int firstMip);
