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

// Four 3-byte pixels arrive in three 32-bit words.
template<bool SwapRedBlue>
void Packed24ToARGB32Block(const PixelRowJob& job)
{
    for (uint64_t i = 0; i < job.count; i += 4)
    {
        const uint8_t* s = job.source + 3 * i;
        const uint32_t w0 = Load32(s), w1 = Load32(s + 4), w2 = Load32(s + 8);
        uint32_t p[4] = {w0 & 0xFFFFFFu, (w0 >> 24) | ((w1 & 0xFFFFu) << 8), (w1 >> 16) | ((w2 & 0xFFu) << 16), w2 >> 8};
        for (int k = 0; k < 4; ++k)
        {
            uint32_t rgb = p[k];  // bytes c0, c1, c2 in bits 0-23
            if constexpr (SwapRedBlue)
                rgb = ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
            Store32(job.destination + 4 * (i + k), 0xFFu | (rgb << 8));
        }
    }
}

template<bool SwapRedBlue>
void ARGB32ToPacked24Block(const PixelRowJob& job)
{
    for (uint64_t i = 0; i < job.count; i += 4)
    {
        uint32_t p[4];
        for (int k = 0; k < 4; ++k)
        {
            uint32_t rgb = Load32(job.source + 4 * (i + k)) >> 8;
            if constexpr (SwapRedBlue)
                rgb = ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
            p[k] = rgb;
        }
        uint8_t* d = job.destination + 3 * i;
        Store32(d, p[0] | (p[1] << 24));
        Store32(d + 4, (p[1] >> 8) | (p[2] << 16));
        Store32(d + 8, (p[2] >> 16) | (p[3] << 8));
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
