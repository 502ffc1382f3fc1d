// Point samplers copy whole pixels; integer bilinear kernels filter each channel in its
// own bit field with weights matched to the field's width (8-bit channels 8-bit weights,
// RGB565 5-bit, the 4444 layouts 4-bit, RG16 and R16 16-bit), truncating every division.

#include "Runtime/Graphics/ImageRowSamplers.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/PixelFormatLayouts.h"
#include "Runtime/Graphics/TextureFormat.h"

using pixel::Float4;
using pixel::Layout;
using pixel::Load16;
using pixel::LoadFloat;
using pixel::Store16;
using pixel::StoreFloat;

namespace
{
// Steps a 16.16 fixed-point position along the source row and copies the pixel at its integer
// part. With x = 0 and xStep = 0x8000 the source pixels are 0, 0, 1, 1. Nothing is clamped, so the
// job must keep x >> 16 inside the row for all of its count pixels.
template<int Bytes>
void PointSampler(const PixelRowJob& job)
{
    uint32_t x = job.x;
    for (uint64_t i = 0; i < job.count; ++i, x += job.xStep)
        std::memcpy(job.destination + i * Bytes, job.source + size_t(x >> 16) * Bytes, Bytes);
}

struct Taps
{
    uint32_t j, j1, fx;
};

// Splits a 16.16 position into the left pixel, its right neighbour and the fraction. At width 4, x
// = 0x28000 gives 2, 3, 0x8000, and x = 0x38000 gives 3, 3, 0x8000, so the last pixel blends with
// itself. Only the neighbour is clamped; x must lie inside the row and width must be at least 1.
inline Taps TapsAt(uint32_t x, uint32_t width)
{
    const uint32_t j = x >> 16;
    return {j, std::min(j + 1, width - 1), x & 0xFFFF};
}

// The two weights add up to 1 << shift, so equal inputs come back unchanged. The shift drops the
// fraction: Lerp(10, 21, 128, 8) = 3968 >> 8 = 15.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w, uint32_t shift) { return (a * ((1u << shift) - w) + b * w) >> shift; }

// Truncates after the horizontal blends and again after the vertical one, so the order is part of
// the result: 1, 2 over 2, 3 at half weights gives 1 and 2, then 1, while the exact mean is 2.
inline uint32_t Bilerp(uint32_t p0, uint32_t p1, uint32_t q0, uint32_t q1, uint32_t wx, uint32_t wy, uint32_t shift)
{
    return Lerp(Lerp(p0, p1, wx, shift), Lerp(q0, q1, wx, shift), wy, shift);
}

// Pixels of Bytes 8-bit channels. The job's fields are read once into locals: the byte
// stores could alias them and would reload them every pixel.
template<int Bytes>
void BilinearBytes(const PixelRowJob& job)
{
    const uint8_t* const upper = job.source;
    const uint8_t* const lower = job.secondSource;
    uint8_t* const destination = job.destination;
    const uint64_t count = job.count;
    const uint32_t width = job.sourceWidth, step = job.xStep;
    const uint32_t wy = job.weight >> 8;
    uint32_t x = job.x;
    // A start at 0 and a step of one pixel make every fraction zero, and count <= width keeps the
    // straight run inside the source row. The result equals the general loop's, because Lerp with
    // weight 0 returns its first input.
    if (x == 0 && step == 65536 && count <= width)
    {
        // Rows of the same width: every horizontal weight is zero, so each byte is its two
        // rows blended, Lerp(upper, lower, wy), over the whole row at once.
        const size_t bytes = size_t(count) * Bytes;
        if (wy == 0)
        {
            std::memcpy(destination, upper, bytes);
            return;
        }
        // keep + take is 256, so the sum is at most 255 x 256 = 65280 and the 16-bit cast loses
        // nothing.
        const uint16_t keep = uint16_t(256 - wy), take = uint16_t(wy);
        for (size_t k = 0; k < bytes; ++k)
            destination[k] = uint8_t(uint16_t(upper[k] * keep + lower[k] * take) >> 8);
        return;
    }
    for (uint64_t i = 0; i < count; ++i, x += step)
    {
        const Taps t = TapsAt(x, width);
        const uint32_t wx = t.fx >> 8;
        const uint8_t* p0 = upper + t.j * Bytes;
        const uint8_t* p1 = upper + t.j1 * Bytes;
        const uint8_t* q0 = lower + t.j * Bytes;
        const uint8_t* q1 = lower + t.j1 * Bytes;
        for (int c = 0; c < Bytes; ++c)
            destination[i * Bytes + c] = uint8_t(Bilerp(p0[c], p1[c], q0[c], q1[c], wx, wy, 8));
    }
}

// 16-bit pixels of bit fields (shift, width) filtered with Shift-bit weights.
template<int Shift, int FieldCount>
void BilinearFields16(const PixelRowJob& job, const int (&fieldShift)[FieldCount], const uint32_t (&fieldMask)[FieldCount])
{
    // The job's 16-bit weight is cut to Shift bits: with Shift 5, 0x8000 >> 11 = 16, half of 32.
    const uint32_t wy = job.weight >> (16 - Shift);
    uint32_t x = job.x;
    for (uint64_t i = 0; i < job.count; ++i, x += job.xStep)
    {
        const Taps t = TapsAt(x, job.sourceWidth);
        const uint32_t wx = t.fx >> (16 - Shift);
        const uint32_t p0 = Load16(job.source + t.j * 2), p1 = Load16(job.source + t.j1 * 2);
        const uint32_t q0 = Load16(job.secondSource + t.j * 2), q1 = Load16(job.secondSource + t.j1 * 2);
        uint32_t out = 0;
        for (int f = 0; f < FieldCount; ++f)
        {
            const int s = fieldShift[f];
            const uint32_t m = fieldMask[f];
            // Each field is moved down to bit 0 before blending, so products cannot carry into a
            // neighbour. An average never exceeds its largest input, so the mask removes nothing
            // from it.
            out |= (Bilerp((p0 >> s) & m, (p1 >> s) & m, (q0 >> s) & m, (q1 >> s) & m, wx, wy, Shift) & m) << s;
        }
        Store16(job.destination + i * 2, uint16_t(out));
    }
}

// Green has six bits but shares the 5-bit weights: 0 and 63 at half weight give 63 x 16 >> 5 = 31.
void BilinearRGB565(const PixelRowJob& job)
{
    static constexpr int kShift[3] = {11, 5, 0};
    static constexpr uint32_t kMask[3] = {31, 63, 31};
    BilinearFields16<5>(job, kShift, kMask);
}

// All four fields have the same width, so one function serves both 4444 channel orders.
void Bilinear4444(const PixelRowJob& job)
{
    static constexpr int kShift[4] = {12, 8, 4, 0};
    static constexpr uint32_t kMask[4] = {15, 15, 15, 15};
    BilinearFields16<4>(job, kShift, kMask);
}

// BilinearBytes<2> would read the same bytes but cut the weights to 8 bits. Between 0 and 255 at
// fraction 0x01FF, 16 bits give 255 x 511 >> 16 = 1, where 8 bits give 255 x 1 >> 8 = 0.
void BilinearRG16(const PixelRowJob& job)
{
    static constexpr int kShift[2] = {8, 0};
    static constexpr uint32_t kMask[2] = {255, 255};
    // 16-bit weights on 8-bit fields: the products stay below 2^24.
    BilinearFields16<16>(job, kShift, kMask);
}

// The whole pixel is one field and the weights keep all their bits. The sum is at most 65535 x
// 65536, so it fits 16 bits again after the shift; a weight above 65536 would make 65536 - w wrap.
void BilinearR16(const PixelRowJob& job)
{
    const uint64_t wy = job.weight;
    uint32_t x = job.x;
    auto lerp = [](uint64_t a, uint64_t b, uint64_t w) { return (a * (65536 - w) + b * w) >> 16; };
    for (uint64_t i = 0; i < job.count; ++i, x += job.xStep)
    {
        const Taps t = TapsAt(x, job.sourceWidth);
        const uint64_t top = lerp(Load16(job.source + t.j * 2), Load16(job.source + t.j1 * 2), t.fx);
        const uint64_t bottom = lerp(Load16(job.secondSource + t.j * 2), Load16(job.secondSource + t.j1 * 2), t.fx);
        Store16(job.destination + i * 2, uint16_t(lerp(top, bottom, wy)));
    }
}

// cx blends along the row and a between the rows. Nothing is clamped, so values outside 0..1 pass
// through.
inline float FilterFloat(float p0, float p1, float q0, float q1, float cx, float a)
{
    return (1.0f - a) * ((1.0f - cx) * p0 + cx * p1) + a * ((1.0f - cx) * q0 + cx * q1);
}

// Pixels of Elements floats or halves.
template<int Elements, bool Half>
void BilinearFloat(const PixelRowJob& job)
{
    constexpr int kElementBytes = Half ? 2 : 4;
    constexpr int kBytes = Elements * kElementBytes;
    auto load = [](const uint8_t* p) { return Half ? HalfToFloat(Load16(p)) : LoadFloat(p); };
    // Float kernels read weightFloat where the integer kernels read weight, so a job must carry
    // the one its kernel uses.
    const float a = job.weightFloat;
    uint32_t x = job.x;
    for (uint64_t i = 0; i < job.count; ++i, x += job.xStep)
    {
        const Taps t = TapsAt(x, job.sourceWidth);
        // Scaling by 1/65536 is exact for a 16-bit fraction, so cx starts at 0 and stays below 1.
        const float cx = float(t.fx) * (1.0f / 65536.0f);
        for (int e = 0; e < Elements; ++e)
        {
            const int offset = e * kElementBytes;
            const float v = FilterFloat(load(job.source + t.j * kBytes + offset), load(job.source + t.j1 * kBytes + offset),
                                        load(job.secondSource + t.j * kBytes + offset), load(job.secondSource + t.j1 * kBytes + offset), cx, a);
            uint8_t* out = job.destination + i * kBytes + offset;
            if constexpr (Half)
                Store16(out, FloatToHalf(v));
            else
                StoreFloat(out, v);
        }
    }
}

// The three colours share one exponent, so their bit fields cannot be blended directly. The four
// pixels are decoded to floats, filtered per channel and encoded again; the format has no bits for
// the alpha of 1.
void BilinearRGB9e5(const PixelRowJob& job)
{
    using L = Layout<kTexFormatRGB9e5Float>;
    const float a = job.weightFloat;
    uint32_t x = job.x;
    for (uint64_t i = 0; i < job.count; ++i, x += job.xStep)
    {
        const Taps t = TapsAt(x, job.sourceWidth);
        const float cx = float(t.fx) * (1.0f / 65536.0f);
        const Float4 p0 = L::Decode(job.source + t.j * 4), p1 = L::Decode(job.source + t.j1 * 4);
        const Float4 q0 = L::Decode(job.secondSource + t.j * 4), q1 = L::Decode(job.secondSource + t.j1 * 4);
        const Float4 c{FilterFloat(p0.r, p1.r, q0.r, q1.r, cx, a), FilterFloat(p0.g, p1.g, q0.g, q1.g, cx, a),
                       FilterFloat(p0.b, p1.b, q0.b, q1.b, cx, a), 1.0f};
        L::Encode(job.destination + i * 4, c);
    }
}
}

// Point sampling depends only on pixel size, so mode 1 selects by byte count and stops at 4. Mode
// 2 selects by format; float formats get nullptr here and have their kernels in
// FindFloatBilinearKernel. Callers have to test for nullptr before calling the result.
PixelRowFunction FindRowSampler(TextureFormat format, uint32_t mode)
{
    if (mode == 1)
    {
        switch (GetBytesFromTextureFormat(format))
        {
            case 1: return &PointSampler<1>;
            case 2: return &PointSampler<2>;
            case 3: return &PointSampler<3>;
            case 4: return &PointSampler<4>;
            default: return nullptr;
        }
    }
    if (mode != 2)
        return nullptr;
    switch (format)
    {
        // Bytes are blended independently, so channel orders of the same size share a kernel.
        case kTexFormatARGB32: case kTexFormatABGR32: case kTexFormatBGRA32: case kTexFormatRGBA32:
            return &BilinearBytes<4>;
        case kTexFormatRGB24: case kTexFormatBGR24:
            return &BilinearBytes<3>;
        case kTexFormatAlpha8: case kTexFormatLuminance8: case kTexFormatR8:
            return &BilinearBytes<1>;
        case kTexFormatRGB565:
            return &BilinearRGB565;
        case kTexFormatARGB4444: case kTexFormatRGBA4444:
            return &Bilinear4444;
        case kTexFormatRG16:
            return &BilinearRG16;
        case kTexFormatR16:
            return &BilinearR16;
        default:
            return nullptr;
    }
}

// The float and half kernels differ only in element count and width, so RGBA and ARGB floats share
// one. Formats not listed, the 8-bit ones included, return nullptr.
PixelRowFunction FindFloatBilinearKernel(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatRFloat: return &BilinearFloat<1, false>;
        case kTexFormatRGFloat: return &BilinearFloat<2, false>;
        case kTexFormatRGBFloat: return &BilinearFloat<3, false>;
        case kTexFormatRGBAFloat: case kTexFormatARGBFloat: return &BilinearFloat<4, false>;
        case kTexFormatRHalf: return &BilinearFloat<1, true>;
        case kTexFormatRGHalf: return &BilinearFloat<2, true>;
        case kTexFormatRGBAHalf: return &BilinearFloat<4, true>;
        case kTexFormatRGB9e5Float: return &BilinearRGB9e5;
        default: return nullptr;
    }
}
