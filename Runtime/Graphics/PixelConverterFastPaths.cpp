// Fast paths move whole 32-bit pixels with rotates and byte swaps, or run fixed-size
// blocks the compiler can keep in vector registers. None reads or writes outside the
// pixels it is given.

#include "Runtime/Graphics/PixelConverterFastPaths.h"

#include <bit>

#include "Runtime/Graphics/PixelFormatLayouts.h"

using namespace pixel;

namespace
{
inline uint32_t ByteSwap(uint32_t v) { return __builtin_bswap32(v); }

// A 32-bit pixel word (little-endian) rewritten by Op, four pixels per step.
template<uint32_t (*Op)(uint32_t)>
void WordBlock(const PixelRowJob& job)
{
    const uint8_t* source = job.source;
    uint8_t* destination = job.destination;
    for (uint64_t i = 0; i < job.count; ++i)
        Store32(destination + 4 * i, Op(Load32(source + 4 * i)));
}

uint32_t ARGBToRGBA(uint32_t w) { return std::rotr(w, 8); }
uint32_t ARGBToBGRA(uint32_t w) { return ByteSwap(w); }
uint32_t ARGBToABGR(uint32_t w) { return std::rotl(ByteSwap(w), 8); }
uint32_t RGBAToARGB(uint32_t w) { return std::rotl(w, 8); }
uint32_t BGRAToARGB(uint32_t w) { return ByteSwap(w); }
uint32_t ABGRToARGB(uint32_t w) { return ByteSwap(std::rotr(w, 8)); }
uint32_t BGRAToABGR(uint32_t w) { return std::rotl(w, 8); }
uint32_t BGRAToRGBA(uint32_t w) { return (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16); }
uint32_t RGBAToABGR(uint32_t w) { return ByteSwap(w); }

// One byte of every 32-bit source pixel.
template<int ByteIndex>
void ExtractByteBlock(const PixelRowJob& job)
{
    for (uint64_t i = 0; i < job.count; ++i)
        job.destination[i] = job.source[4 * i + ByteIndex];
}

void R8ToARGB32Block(const PixelRowJob& job)
{
    for (uint64_t i = 0; i < job.count; ++i)
        Store32(job.destination + 4 * i, 0xFFFF00FFu | (uint32_t(job.source[i]) << 8));
}

void Luminance8ToARGB32Block(const PixelRowJob& job)
{
    for (uint64_t i = 0; i < job.count; ++i)
        Store32(job.destination + 4 * i, 0xFFu | uint32_t(job.source[i]) * 0x01010100u);
}

void Luminance8ToRGB24Block(const PixelRowJob& job)
{
    for (uint64_t i = 0; i < job.count; ++i)
    {
        const uint8_t l = job.source[i];
        job.destination[3 * i] = l;
        job.destination[3 * i + 1] = l;
        job.destination[3 * i + 2] = l;
    }
}

// 3-byte pixels to and from 32-bit words. Written as plain byte moves in blocks of four
// so that the compiler turns them into vector shuffles; packing through 32-bit words by
// hand measured slower.
template<bool SwapRedBlue>
void Packed24ToARGB32Block(const PixelRowJob& job)
{
    const uint8_t* s = job.source;
    uint8_t* d = job.destination;
    constexpr int r = SwapRedBlue ? 2 : 0, b = SwapRedBlue ? 0 : 2;
    for (uint64_t i = 0; i < job.count; i += 4)
        for (int k = 0; k < 4; ++k)
        {
            const uint8_t* p = s + 3 * (i + k);
            uint8_t* q = d + 4 * (i + k);
            q[0] = 255;
            q[1] = p[r];
            q[2] = p[1];
            q[3] = p[b];
        }
}

template<bool SwapRedBlue>
void ARGB32ToPacked24Block(const PixelRowJob& job)
{
    const uint8_t* s = job.source;
    uint8_t* d = job.destination;
    constexpr int r = SwapRedBlue ? 2 : 0, b = SwapRedBlue ? 0 : 2;
    for (uint64_t i = 0; i < job.count; i += 4)
        for (int k = 0; k < 4; ++k)
        {
            const uint8_t* p = s + 4 * (i + k);
            uint8_t* q = d + 3 * (i + k);
            q[r] = p[1];
            q[1] = p[2];
            q[b] = p[3];
        }
}

// Fixed blocks of N pixels through the per-pixel rule.
template<TextureFormat S, TextureFormat D, int N>
void FixedBlock(const PixelRowJob& job)
{
    for (uint64_t i = 0; i < job.count; i += N)
        for (int k = 0; k < N; ++k)
            ConvertPixel<S, D>(job.source + (i + k) * Layout<S>::kBytes, job.destination + (i + k) * Layout<D>::kBytes);
}

constexpr TextureFormat A = kTexFormatARGB32;

const PixelConverterFastPath kFastPaths[] = {
    {A, kTexFormatAlpha8, &ExtractByteBlock<0>, 4, 0},
    {A, kTexFormatABGR32, &WordBlock<ARGBToABGR>, 4, 0},
    {A, kTexFormatBGRA32, &WordBlock<ARGBToBGRA>, 4, 0},
    {A, kTexFormatRGBA32, &WordBlock<ARGBToRGBA>, 4, 0},
    {A, kTexFormatR8, &ExtractByteBlock<1>, 4, 0},
    {A, kTexFormatRGBAFloat, &FixedBlock<A, kTexFormatRGBAFloat, 4>, 4, 0},
    {A, kTexFormatARGBFloat, &FixedBlock<A, kTexFormatARGBFloat, 4>, 4, 0},
    {A, kTexFormatRGB24, &ARGB32ToPacked24Block<false>, 4, 4},
    {A, kTexFormatBGR24, &ARGB32ToPacked24Block<true>, 4, 4},
    {kTexFormatLuminance8, A, &Luminance8ToARGB32Block, 4, 0},
    {kTexFormatLuminance8, kTexFormatRGB24, &Luminance8ToRGB24Block, 4, 4},
    {kTexFormatRGB24, A, &Packed24ToARGB32Block<false>, 4, 4},
    {kTexFormatBGR24, A, &Packed24ToARGB32Block<true>, 4, 4},
    {kTexFormatABGR32, A, &WordBlock<ABGRToARGB>, 4, 0},
    {kTexFormatRGBA32, A, &WordBlock<RGBAToARGB>, 4, 0},
    {kTexFormatR8, A, &R8ToARGB32Block, 4, 0},
    {kTexFormatBGRA32, A, &WordBlock<BGRAToARGB>, 4, 0},
    {kTexFormatBGRA32, kTexFormatABGR32, &WordBlock<BGRAToABGR>, 4, 0},
    {kTexFormatBGRA32, kTexFormatRGBA32, &WordBlock<BGRAToRGBA>, 4, 0},
    {kTexFormatRGBA32, kTexFormatABGR32, &WordBlock<RGBAToABGR>, 4, 0},
    {kTexFormatR8, kTexFormatRFloat, &FixedBlock<kTexFormatR8, kTexFormatRFloat, 16>, 16, 0},
    {kTexFormatRFloat, kTexFormatR8, &FixedBlock<kTexFormatRFloat, kTexFormatR8, 16>, 16, 0},
    {kTexFormatRG16, kTexFormatRGFloat, &FixedBlock<kTexFormatRG16, kTexFormatRGFloat, 8>, 8, 0},
    {kTexFormatRFloat, A, &FixedBlock<kTexFormatRFloat, A, 4>, 4, 0},
    {kTexFormatRGBAFloat, A, &FixedBlock<kTexFormatRGBAFloat, A, 4>, 4, 0},
    {kTexFormatRGFloat, A, &FixedBlock<kTexFormatRGFloat, A, 4>, 4, 8},
    {kTexFormatRGBFloat, A, &FixedBlock<kTexFormatRGBFloat, A, 4>, 4, 4},
};
}

const PixelConverterFastPath* GetPixelConverterFastPaths(int& count)
{
    count = int(sizeof(kFastPaths) / sizeof(kFastPaths[0]));
    return kFastPaths;
}
