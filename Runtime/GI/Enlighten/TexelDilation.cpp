/*
 * Writes dilation and halving once, as templates over a traits type that supplies the channel
 * type, the coverage test, the weighted sum and the write-back; most public functions just pick
 * the traits. PostProcess copies the image into one of two scratch buffers, lets the dilation
 * passes swap them, halves the result in place and copies it out, so the input is not changed.
 * Dilation has to come first, so that the plain averages of the halving take in fewer empty
 * texels.
 */
#include "Runtime/GI/Enlighten/TexelDilation.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// 8-bit texels: alpha-weighted in 0..1, the means truncated to bytes.
struct Texel8
{
    typedef uint8_t Channel;
    // Two divisors are kept: colour is divided by the summed alpha, alpha by the number of covered
    // texels.
    struct Sum
    {
        float r = 0, g = 0, b = 0, a = 0;
        int count = 0;
    };
    static bool Covered(const uint8_t* texel) { return texel[3] != 0; }
    static void Add(Sum& sum, const uint8_t* texel)
    {
        // An empty texel must not raise count, or it would pull the mean alpha down: one neighbour
        // of alpha 180 among eight empty ones should give about 180, not 20.
        if (texel[3] == 0)
            return;
        float a = texel[3] / 255.0f;
        sum.a += a;
        sum.r += a * (texel[0] / 255.0f);
        sum.g += a * (texel[1] / 255.0f);
        sum.b += a * (texel[2] / 255.0f);
        ++sum.count;
    }
    static void Write(const Sum& sum, uint8_t* texel)
    {
        // Needs at least one added texel, which FillTexel checks; otherwise this divides by zero.
        // Red 255 at alpha 255 with red 0 at alpha 51 gives 1 / 1.2 * 255, so 212, where an
        // unweighted mean would give 127.
        texel[0] = uint8_t(sum.r / sum.a * 255.0f);
        texel[1] = uint8_t(sum.g / sum.a * 255.0f);
        texel[2] = uint8_t(sum.b / sum.a * 255.0f);
        texel[3] = uint8_t(sum.a / float(sum.count) * 255.0f);
    }
};

// Half texels: the means are kept in full (a mean below 1 stays a fraction) and then
// converted to half precision.
struct TexelHalf
{
    typedef uint16_t Channel;
    struct Sum
    {
        float r = 0, g = 0, b = 0, a = 0;
        int count = 0;
    };
    // Compares the decoded value and not the bits, so a negative zero alpha is empty as well.
    static bool Covered(const uint16_t* texel) { return Geo::GeoHalfToFloat(texel[3]) != 0.0f; }
    static void Add(Sum& sum, const uint16_t* texel)
    {
        float a = Geo::GeoHalfToFloat(texel[3]);
        if (a == 0.0f)
            return;
        sum.a += a;
        sum.r += Geo::GeoHalfToFloat(texel[0]) * a;
        sum.g += Geo::GeoHalfToFloat(texel[1]) * a;
        sum.b += Geo::GeoHalfToFloat(texel[2]) * a;
        ++sum.count;
    }
    static void Write(const Sum& sum, uint16_t* texel)
    {
        // No scaling to a byte range here, so emission above 1 is not cut to 1 by the mean.
        texel[0] = Geo::GeoFloatToHalf(sum.r / sum.a);
        texel[1] = Geo::GeoFloatToHalf(sum.g / sum.a);
        texel[2] = Geo::GeoFloatToHalf(sum.b / sum.a);
        texel[3] = Geo::GeoFloatToHalf(sum.a / float(sum.count));
    }
};

// Fills one empty texel from the neighbours in [x0, x1] x [y0, y1] (the image-clipped
// 3x3 block around it); with a chart map only from those of its own chart.
template<typename Traits>
void FillTexel(const typename Traits::Channel* source, typename Traits::Channel* target, int32_t x, int32_t y, int32_t x0, int32_t x1, int32_t y0,
               int32_t y1, int32_t stride, const int32_t* chartMap)
{
    typename Traits::Sum sum;
    const size_t centre = size_t(y) * size_t(stride) + size_t(x);
    for (int32_t ny = y0; ny <= y1; ++ny)
    {
        for (int32_t nx = x0; nx <= x1; ++nx)
        {
            size_t index = size_t(ny) * size_t(stride) + size_t(nx);
            // The centre lies in the block too, but it is empty and so adds nothing.
            if (chartMap != nullptr && chartMap[index] != chartMap[centre])
                continue;
            Traits::Add(sum, source + index * 4);
        }
    }
    if (sum.count > 0)
        Traits::Write(sum, target + centre * 4);
}

// Reads from source and writes to target only, so a texel filled in this pass cannot feed its
// neighbour. Done in one buffer, colour would run along the scan direction instead of growing by
// one ring a pass.
template<typename Traits>
void Dilate(typename Traits::Channel*& source, typename Traits::Channel*& target, int32_t width, int32_t height, int32_t stride, const int32_t* chartMap)
{
    for (int32_t y = 0; y < height; ++y)
    {
        const int32_t y0 = std::max(y - 1, 0);
        const int32_t y1 = std::min(y + 1, height - 1);
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t index = (size_t(y) * size_t(stride) + size_t(x)) * 4;
            // Covered texels are copied as well, because after the swap target has to hold the
            // whole image.
            if (Traits::Covered(source + index))
                std::memcpy(target + index, source + index, 4 * sizeof(typename Traits::Channel));
            else
                FillTexel<Traits>(source, target, x, y, std::max(x - 1, 0), std::min(x + 1, width - 1), y0, y1, stride, chartMap);
        }
    }
    std::swap(source, target);
}

// Working in place holds because output texel (x, y) never lies past the start of its own block,
// and the blocks still to come lie further on. In a 4x4 image block (1, 1) reads texels 10, 11, 14
// and 15 and writes texel 3.
template<typename Channel, typename Average>
void DownsampleBlocks(Channel* pixels, int32_t width, int32_t height, int32_t stride, Average average)
{
    const int32_t outStride = stride / 2;
    for (int32_t y = 0; y < height / 2; ++y)
    {
        for (int32_t x = 0; x < width / 2; ++x)
        {
            const Channel* a = pixels + (size_t(2 * y) * size_t(stride) + size_t(2 * x)) * 4;
            const Channel* b = a + 4;
            const Channel* c = a + size_t(stride) * 4;
            const Channel* d = c + 4;
            Channel result[4];
            for (int channel = 0; channel < 4; ++channel)
                result[channel] = average(a[channel], b[channel], c[channel], d[channel]);
            std::memcpy(pixels + (size_t(y) * size_t(outStride) + size_t(x)) * 4, result, sizeof(result));
        }
    }
}

template<typename Traits, typename Downsample>
void PostProcess(const typename Traits::Channel* image, int32_t width, int32_t height, int32_t downsampleCount, int32_t dilateCount,
                 typename Traits::Channel* destination, const int32_t* chartMap, Downsample downsample)
{
    typedef typename Traits::Channel Channel;
    const size_t bytes = size_t(width) * size_t(height) * 4 * sizeof(Channel);
    Channel* first = static_cast<Channel*>(AllocateLabeledZeroed(1, bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    // Zeroed because dilation skips texels that no covered neighbour reaches; without it, they
    // would carry stray memory into the result.
    Channel* second = static_cast<Channel*>(AllocateLabeledZeroed(1, bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    std::memcpy(first, image, bytes);
    for (int32_t i = 0; i < dilateCount; ++i)
        Dilate<Traits>(first, second, width, height, width, chartMap);
    int32_t stride = width;
    for (int32_t i = 0; i < downsampleCount; ++i)
    {
        // Stride shrinks together with width, so rows stay packed and the final copy can be one
        // block: 8x4 becomes 4x2, then 2x1.
        downsample(first, width, height, stride);
        width /= 2;
        height /= 2;
        stride /= 2;
    }
    std::memcpy(destination, first, size_t(width) * size_t(height) * 4 * sizeof(Channel));
    // An odd number of passes leaves the two pointers swapped; as both are freed, it does not
    // matter which is which.
    FreeLabeled(first, kMemTempAlloc);
    FreeLabeled(second, kMemTempAlloc);
}
}

void DilateTexels8(uint8_t*& source, uint8_t*& target, int32_t width, int32_t height, int32_t stride, const int32_t* chartMap)
{
    Dilate<Texel8>(source, target, width, height, stride, chartMap);
}

void DilateTexelsHalf(uint16_t*& source, uint16_t*& target, int32_t width, int32_t height, int32_t stride, const int32_t* chartMap)
{
    Dilate<TexelHalf>(source, target, width, height, stride, chartMap);
}

void Downsample8(uint8_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    // The bytes are added as int, so a sum of up to 1020 does not wrap, and the shift rounds down.
    // Alpha is averaged like a colour: one texel of 255 among three empty ones gives 63.
    DownsampleBlocks(pixels, width, height, stride, [](uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return uint8_t((a + b + c + d) >> 2); });
}

void DownsampleHalf(uint16_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    DownsampleBlocks(pixels, width, height, stride, [](uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        float sum = Geo::GeoHalfToFloat(a) + Geo::GeoHalfToFloat(b) + Geo::GeoHalfToFloat(c) + Geo::GeoHalfToFloat(d);
        return Geo::GeoFloatToHalf(sum * 0.25f);
    });
}

void PostProcessAlbedo(const uint8_t* image, int32_t width, int32_t height, int32_t downsampleCount, int32_t dilateCount, uint8_t* destination,
                       const int32_t* chartMap)
{
    PostProcess<Texel8>(image, width, height, downsampleCount, dilateCount, destination, chartMap, &Downsample8);
}

void PostProcessEmission(const uint16_t* image, int32_t width, int32_t height, int32_t downsampleCount, int32_t dilateCount, uint16_t* destination,
                         const int32_t* chartMap)
{
    PostProcess<TexelHalf>(image, width, height, downsampleCount, dilateCount, destination, chartMap, &DownsampleHalf);
}

void SwizzleARGBToRGBA(uint8_t* pixels, int32_t width, int32_t height)
{
    const size_t texels = size_t(width) * size_t(height);
    for (size_t i = 0; i < texels; ++i)
    {
        uint8_t* texel = pixels + i * 4;
        // Saved first, since the next line overwrites it and it is needed again for the last byte.
        const uint8_t first = texel[0];
        texel[0] = texel[1];
        texel[1] = texel[2];
        texel[2] = texel[3];
        texel[3] = first;
    }
}
