#include "Modules/Video/VideoFrameConversion.h"

namespace
{
inline uint8_t ClampShifted(int32_t value)
{
    value >>= 6;
    value = value < 0 ? 0 : value;
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

inline void WritePixel(uint8_t* out, int32_t luma, int32_t redChroma, int32_t greenChroma, int32_t blueChroma, uint8_t alpha)
{
    const int32_t scaled = 74 * luma;
    out[0] = ClampShifted(scaled + redChroma);
    out[1] = ClampShifted(scaled + greenChroma);
    out[2] = ClampShifted(scaled + blueChroma);
    out[3] = alpha;
}
} // namespace

void ConvertYCbCrToRGBA(YCbCrFrameSource& source, const RGBAFrameTarget& target)
{
    source.outPixels = target.pixels;
    source.outStride = target.stride;
    source.outWidth = target.width;
    source.outHeight = target.height;
    const int32_t width = target.width;
    for (int32_t row = 0; row < target.height; ++row)
    {
        const uint8_t* luma = source.y + static_cast<intptr_t>(row) * source.strideY;
        const uint8_t* cb = source.u + static_cast<intptr_t>(row / 2) * source.strideU;
        const uint8_t* cr = source.v + static_cast<intptr_t>(row / 2) * source.strideV;
        const uint8_t* alphaPlane = source.alphaFromPlane && source.a != nullptr ? source.a + static_cast<intptr_t>(row) * source.strideA : nullptr;
        // Alpha meant to come from a plane that is missing (a frame without its alpha
        // picture) is opaque rather than read from beside the colour picture.
        const bool opaque = !source.hasAlpha || (source.alphaFromPlane && alphaPlane == nullptr);
        uint8_t* out = target.pixels + static_cast<intptr_t>(row) * target.stride;
        for (int32_t x = 0; x < width; ++x)
        {
            const int32_t u = cb[x / 2];
            const int32_t v = cr[x / 2];
            const uint8_t alpha = opaque ? 255 : alphaPlane != nullptr ? alphaPlane[x] : luma[x + width];
            WritePixel(out + 4 * x, luma[x], 102 * v - 14240, -52 * v - 25 * u + 8672, 127 * u - 17440, alpha);
        }
    }
}
