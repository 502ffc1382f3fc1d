// Fast paths move whole 32-bit pixels with rotates, pack 3-byte pixels through words in
// four, or run fixed-size blocks the compiler can keep in vector registers. None reads or
// writes outside the pixels it is given.

#include "Runtime/Graphics/PixelConverterFastPaths.h"

#include <bit>

#include "Runtime/Graphics/PixelFormatLayouts.h"

using pixel::ConvertPixel;
using pixel::Layout;
using pixel::Load32;
using pixel::Store32;

namespace
{
// Every block reads the job's pointers and count into locals first: its byte stores may
// alias the job itself, so a loop that read them through the job would reload them after
// every store and could not be vectorised.

// A 32-bit pixel word (little-endian) rewritten by Op.
template<uint32_t (*Op)(uint32_t)>
void WordBlock(const PixelRowJob& job)
{
    const uint8_t* source = job.source;
    uint8_t* destination = job.destination;
    const uint64_t count = job.count;
    for (uint64_t i = 0; i < count; ++i)
        Store32(destination + 4 * i, Op(Load32(source + 4 * i)));
}

uint32_t ARGBToRGBA(uint32_t w) { return std::rotr(w, 8); }
uint32_t RGBAToARGB(uint32_t w) { return std::rotl(w, 8); }
uint32_t BGRAToABGR(uint32_t w) { return std::rotl(w, 8); }

// 3-byte pixels to and from 32-bit words, four pixels (three words) at a time with word
// loads, shifts and stores. With SwapRedBlue the 3-byte pixels are stored blue first.
template<bool SwapRedBlue>
void Packed24ToARGB32Block(const PixelRowJob& job)
{
    const uint8_t* s = job.source;
    uint8_t* d = job.destination;
    const uint64_t count = job.count;
    for (uint64_t i = 0; i < count; i += 4)
    {
        const uint8_t* p = s + 3 * i;
        uint8_t* q = d + 4 * i;
        const uint32_t w0 = Load32(p), w1 = Load32(p + 4), w2 = Load32(p + 8);
        // Each pixel's three bytes at the bottom of a word; the top byte is the next pixel's.
        const uint32_t pixels[4] = {w0, (w0 >> 24) | (w1 << 8), (w1 >> 16) | (w2 << 16), w2 >> 8};
        for (int k = 0; k < 4; ++k)
            Store32(q + 4 * k, 0xFFu | (SwapRedBlue ? __builtin_bswap32(pixels[k]) : pixels[k] << 8));
    }
}

template<bool SwapRedBlue>
void ARGB32ToPacked24Block(const PixelRowJob& job)
{
    const uint8_t* s = job.source;
    uint8_t* d = job.destination;
    const uint64_t count = job.count;
    for (uint64_t i = 0; i < count; i += 4)
    {
        const uint8_t* p = s + 4 * i;
        uint8_t* q = d + 3 * i;
        // Each pixel's three stored bytes at the bottom of a word.
        uint32_t pixels[4];
        for (int k = 0; k < 4; ++k)
        {
            const uint32_t argb = Load32(p + 4 * k);
            pixels[k] = SwapRedBlue ? __builtin_bswap32(argb) & 0xFFFFFFu : argb >> 8;
        }
        Store32(q, pixels[0] | (pixels[1] << 24));
        Store32(q + 4, (pixels[1] >> 8) | (pixels[2] << 16));
        Store32(q + 8, (pixels[2] >> 16) | (pixels[3] << 8));
    }
}

// Fixed blocks of N pixels through the per-pixel rule.
template<TextureFormat S, TextureFormat D, int N>
void FixedBlock(const PixelRowJob& job)
{
    const uint8_t* source = job.source;
    uint8_t* destination = job.destination;
    const uint64_t count = job.count;
    for (uint64_t i = 0; i < count; i += N)
        for (int k = 0; k < N; ++k)
            ConvertPixel<S, D>(source + (i + k) * Layout<S>::kBytes, destination + (i + k) * Layout<D>::kBytes);
}

constexpr TextureFormat A = kTexFormatARGB32;

// Only pairs whose blocks measured faster than their per-pixel converters are listed
// (Tools/Benchmarks/Images: Block/<source>To<destination>); the per-pixel converters of
// byte swaps, byte extractions, widenings and float conversions already vectorise as well.
const PixelConverterFastPath kFastPaths[] = {
    {A, kTexFormatRGBA32, &WordBlock<ARGBToRGBA>, 4, 0},
    {A, kTexFormatRGB24, &ARGB32ToPacked24Block<false>, 4, 4},
    {A, kTexFormatBGR24, &ARGB32ToPacked24Block<true>, 4, 4},
    {kTexFormatRGB24, A, &Packed24ToARGB32Block<false>, 4, 4},
    {kTexFormatBGR24, A, &Packed24ToARGB32Block<true>, 4, 4},
    {kTexFormatRGBA32, A, &WordBlock<RGBAToARGB>, 4, 0},
    {kTexFormatBGRA32, kTexFormatABGR32, &WordBlock<BGRAToABGR>, 4, 0},
    {kTexFormatRFloat, kTexFormatR8, &FixedBlock<kTexFormatRFloat, kTexFormatR8, 16>, 16, 0},
    {kTexFormatRFloat, A, &FixedBlock<kTexFormatRFloat, A, 4>, 4, 0},
    {kTexFormatRGFloat, A, &FixedBlock<kTexFormatRGFloat, A, 4>, 4, 8},
};
}

const PixelConverterFastPath* GetPixelConverterFastPaths(int& count)
{
    count = int(sizeof(kFastPaths) / sizeof(kFastPaths[0]));
    return kFastPaths;
}
