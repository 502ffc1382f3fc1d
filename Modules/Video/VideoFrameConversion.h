#pragma once
// The software conversion of a 4:2:0 frame (luma, Cb and Cr planes, optional alpha) into
// RGBA bytes, for producers that need the pixels in memory.

#include <cstdint>

struct RGBAFrameTarget
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint8_t* pixels = nullptr;
};

struct YCbCrFrameSource
{
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    const uint8_t* a = nullptr;
    int32_t strideY = 0;
    int32_t strideU = 0;
    int32_t strideV = 0;
    int32_t strideA = 0;
    bool hasAlpha = false;
    // Alpha from the alpha plane; otherwise from the luma columns right of the picture.
    bool alphaFromPlane = false;
    // The last target converted into.
    uint8_t* outPixels = nullptr;
    int32_t outStride = 0;
    int32_t outWidth = 0;
    int32_t outHeight = 0;
};

// Studio-range BT.601 in integer arithmetic: 74 y + 102 v - 14240 and so on, shifted
// right by 6 and clamped to 0..255. Sixteen pixels at a time with SSE2 where the target has
// it, with the same results to the bit.
void ConvertYCbCrToRGBA(YCbCrFrameSource& source, const RGBAFrameTarget& target);
