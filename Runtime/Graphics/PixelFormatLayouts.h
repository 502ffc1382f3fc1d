/*
 * Defines how one pixel of each format is read and written, and composes those rules at compile
 * time into a converter for any pair of them. A Layout specialization decodes to an intermediate
 * colour, either 8-bit or float, and encodes from the same type. ConvertPixel picks the bridge
 * between the two intermediates from the kinds of both sides, and the row function repeats it over
 * packed pixels. Encoding to luminance reads shared tables that must be filled beforehand; the
 * rest keeps no state.
 */
#pragma once
// Per-pixel rules of the convertible layouts, shared by the converter table, its fast
// paths and the image samplers. Integer layouts decode to and encode from 8-bit A, R, G,
// B; floating-point layouts to and from four floats R, G, B, A with 1.0 for missing
// channels. Internal to the image code.

#include <cstdint>
#include <cstring>

#include "Platform/Base/Half.h"
#include "Platform/Base/RGB9e5.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace pixel
{
// The layouts fill this by position, so the member order matters: alpha comes first here but last
// in Float4.
struct ARGB8
{
    uint8_t a, r, g, b;
};

struct Float4
{
    float r, g, b, a;
};

// Contribution of each channel value to the luminance. InitPixelConverterTables fills them, so it
// has to run before any encode to Luminance8.
extern uint8_t g_LumR[256], g_LumG[256], g_LumB[256];

// The loads and stores go through memcpy because pixel rows need not be aligned for the wider
// type. They use the machine's byte order.
inline uint16_t Load16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
inline uint32_t Load32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
inline float LoadFloat(const uint8_t* p) { float v; std::memcpy(&v, p, 4); return v; }
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void StoreFloat(uint8_t* p, float v) { std::memcpy(p, &v, 4); }

// Stretches 0-31 to the full 0-255 by repeating the top bits below: 31 gives 248 + 7 = 255 and 16
// gives 128 + 4 = 132. The argument must already be masked, since a larger one would wrap in the
// cast.
inline uint8_t Widen5(uint32_t v) { return uint8_t(v * 8 + v / 4); }
// The same for 0-63: 63 gives 252 + 3 = 255 and 32 gives 128 + 2 = 130.
inline uint8_t Widen6(uint32_t v) { return uint8_t(v * 4 + v / 16); }
// Repeats the nibble in both halves of the byte: 8 gives 136 (0x88) and 15 gives 255.
inline uint8_t Widen4(uint32_t v) { return uint8_t(v * 17); }

// The single-precision float nearest 1/255.
inline constexpr float kByteToFloat = 0.003921569f;
inline float ByteToFloat(uint8_t v) { return float(v) * kByteToFloat; }
inline uint8_t FloatToByte(float v)
{
    // Written as a negated comparison because every comparison with NaN is false, so NaN enters
    // this branch too.
    if (!(v >= 0.0f))
        return 0;  // negative or NaN
    // The clamp comes before the cast, since converting an out-of-range float to int is undefined.
    // Adding 0.5 rounds to nearest: 1.0 gives 255.5, cut to 255.
    return uint8_t(int((v < 1.0f ? v : 1.0f) * 255.0f + 0.5f));
}

// The sum is narrowed to 8 bits, so the three tables together must never exceed 255.
inline uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b) { return uint8_t(g_LumR[r] + g_LumG[g] + g_LumB[b]); }

// Tells which intermediate a layout uses: ARGB8 for kInteger, Float4 for kFloat.
enum Kind
{
    kInteger,
    kFloat,
};

// Left undefined on purpose of the language rule that an incomplete type cannot be used, so a
// format without a specialization fails to compile. A specialization supplies kKind, kBytes,
// Decode and Encode.
template<TextureFormat F>
struct Layout;

// Integer layouts.
template<> struct Layout<kTexFormatARGB32>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 4;
    static ARGB8 Decode(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }
    static void Encode(uint8_t* p, ARGB8 c) { p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; }
};
template<> struct Layout<kTexFormatLuminance8>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 1;
    static ARGB8 Decode(const uint8_t* p) { return {255, p[0], p[0], p[0]}; }
    // Alpha is dropped, and grey does not survive a round trip exactly: 255 decodes to white,
    // which encodes to 254.
    static void Encode(uint8_t* p, ARGB8 c) { p[0] = Luminance(c.r, c.g, c.b); }
};
template<> struct Layout<kTexFormatAlpha8>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 1;
    // Colour decodes to 0 here, unlike the missing channels of R8 and RG16, which decode to 255.
    static ARGB8 Decode(const uint8_t* p) { return {p[0], 0, 0, 0}; }
    static void Encode(uint8_t* p, ARGB8 c) { p[0] = c.a; }
};
template<> struct Layout<kTexFormatRGB565>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 2;
    static ARGB8 Decode(const uint8_t* p)
    {
        const uint32_t v = Load16(p);
        // The top field needs no mask because Load16 yields only 16 bits.
        return {255, Widen5(v >> 11), Widen6((v >> 5) & 63), Widen5(v & 31)};
    }
    // Low bits are cut, not rounded, so red 7 becomes 0. Widened values return to the same field
    // value, so decoding and encoding again loses nothing.
    static void Encode(uint8_t* p, ARGB8 c) { Store16(p, uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3))); }
};
template<> struct Layout<kTexFormatRGB24>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 3;
    static ARGB8 Decode(const uint8_t* p) { return {255, p[0], p[1], p[2]}; }
    static void Encode(uint8_t* p, ARGB8 c) { p[0] = c.r; p[1] = c.g; p[2] = c.b; }
};
template<> struct Layout<kTexFormatARGB1555>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 2;
    static ARGB8 Decode(const uint8_t* p)
    {
        const uint32_t v = Load16(p);
        // The single alpha bit becomes 0 or 255, with nothing between.
        return {uint8_t((v & 0x8000) ? 255 : 0), Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31)};
    }
    // Alpha keeps only its top bit, so 128 and above count as opaque and 127 as transparent.
    static void Encode(uint8_t* p, ARGB8 c) { Store16(p, uint16_t(((c.a >> 7) << 15) | ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3))); }
};
template<> struct Layout<kTexFormatARGB4444>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 2;
    static ARGB8 Decode(const uint8_t* p)
    {
        const uint32_t v = Load16(p);
        return {Widen4(v >> 12), Widen4((v >> 8) & 15), Widen4((v >> 4) & 15), Widen4(v & 15)};
    }
    // Keeps the high nibble of each channel: 200 >> 4 = 12, which decodes to 204.
    static void Encode(uint8_t* p, ARGB8 c) { Store16(p, uint16_t(((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4))); }
};
template<> struct Layout<kTexFormatBGR24>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 3;
    static ARGB8 Decode(const uint8_t* p) { return {255, p[2], p[1], p[0]}; }
    static void Encode(uint8_t* p, ARGB8 c) { p[0] = c.b; p[1] = c.g; p[2] = c.r; }
};
template<> struct Layout<kTexFormatABGR32>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 4;
    // Alpha stays in byte 0 and only the colours are reversed, unlike BGRA32, where alpha is the
    // last byte.
    static ARGB8 Decode(const uint8_t* p) { return {p[0], p[3], p[2], p[1]}; }
    static void Encode(uint8_t* p, ARGB8 c) { p[0] = c.a; p[1] = c.b; p[2] = c.g; p[3] = c.r; }
};
template<> struct Layout<kTexFormatRGBA4444>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 2;
    static ARGB8 Decode(const uint8_t* p)
    {
        const uint32_t v = Load16(p);
        // Alpha sits in the lowest nibble and red in the highest, so the shifts differ from
        // ARGB4444.
        return {Widen4(v & 15), Widen4(v >> 12), Widen4((v >> 8) & 15), Widen4((v >> 4) & 15)};
    }
    static void Encode(uint8_t* p, ARGB8 c) { Store16(p, uint16_t(((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4))); }
};
template<> struct Layout<kTexFormatBGRA32>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 4;
    static ARGB8 Decode(const uint8_t* p) { return {p[3], p[2], p[1], p[0]}; }
    static void Encode(uint8_t* p, ARGB8 c) { p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = c.a; }
};
template<> struct Layout<kTexFormatRGBA32>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 4;
    static ARGB8 Decode(const uint8_t* p) { return {p[3], p[0], p[1], p[2]}; }
    static void Encode(uint8_t* p, ARGB8 c) { p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; }
};
template<> struct Layout<kTexFormatR8>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 1;
    // The missing channels read as full, so 100 becomes A 255, R 100, G 255, B 255.
    static ARGB8 Decode(const uint8_t* p) { return {255, p[0], 255, 255}; }
    static void Encode(uint8_t* p, ARGB8 c) { p[0] = c.r; }
};
template<> struct Layout<kTexFormatRG16>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 2;
    static ARGB8 Decode(const uint8_t* p) { return {255, p[0], p[1], 255}; }
    static void Encode(uint8_t* p, ARGB8 c) { p[0] = c.r; p[1] = c.g; }
};
template<> struct Layout<kTexFormatR16>
{
    static constexpr Kind kKind = kInteger; static constexpr int kBytes = 2;
    // Only the high byte fits the 8-bit intermediate: 0x1234 becomes 0x12.
    static ARGB8 Decode(const uint8_t* p) { return {255, uint8_t(Load16(p) >> 8), 255, 255}; }
    // Multiplying by 257 repeats the byte in both halves, so 0x12 becomes 0x1212 and 255 reaches
    // the full 65535.
    static void Encode(uint8_t* p, ARGB8 c) { Store16(p, uint16_t(c.r * 257)); }
};

// Floating-point layouts.
template<> struct Layout<kTexFormatRFloat>
{
    static constexpr Kind kKind = kFloat; static constexpr int kBytes = 4;
    static Float4 Decode(const uint8_t* p) { return {LoadFloat(p), 1.0f, 1.0f, 1.0f}; }
    // Values are stored as they come, without clamping; the other three channels are dropped.
    static void Encode(uint8_t* p, Float4 c) { StoreFloat(p, c.r); }
};
template<> struct Layout<kTexFormatRGFloat>
{
    static constexpr Kind kKind = kFloat; static constexpr int kBytes = 8;
    static Float4 Decode(const uint8_t* p) { return {LoadFloat(p), LoadFloat(p + 4), 1.0f, 1.0f}; }
    static void Encode(uint8_t* p, Float4 c) { StoreFloat(p, c.r); StoreFloat(p + 4, c.g); }
};
template<> struct Layout<kTexFormatRGBFloat>
{
    static constexpr Kind kKind = kFloat; static constexpr int kBytes = 12;
    static Float4 Decode(const uint8_t* p) { return {LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8), 1.0f}; }
    static void Encode(uint8_t* p, Float4 c) { StoreFloat(p, c.r); StoreFloat(p + 4, c.g); StoreFloat(p + 8, c.b); }
};
template<> struct Layout<kTexFormatRGBAFloat>
{
    static constexpr Kind kKind = kFloat; static constexpr int kBytes = 16;
    static Float4 Decode(const uint8_t* p) { return {LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8), LoadFloat(p + 12)}; }
    static void Encode(uint8_t* p, Float4 c) { StoreFloat(p, c.r); StoreFloat(p + 4, c.g); StoreFloat(p + 8, c.b); StoreFloat(p + 12, c.a); }
};
template<> struct Layout<kTexFormatARGBFloat>
{
    static constexpr Kind kKind = kFloat; static constexpr int kBytes = 16;
    // Alpha is the first float in memory but the last member of Float4, so the offsets are
    // rotated.
    static Float4 Decode(const uint8_t* p) { return {LoadFloat(p + 4), LoadFloat(p + 8), LoadFloat(p + 12), LoadFloat(p)}; }
    static void Encode(uint8_t* p, Float4 c) { StoreFloat(p, c.a); StoreFloat(p + 4, c.r); StoreFloat(p + 8, c.g); StoreFloat(p + 12, c.b); }
};
template<> struct Layout<kTexFormatRHalf>
{
    static constexpr Kind kKind = kFloat; static constexpr int kBytes = 2;
    static Float4 Decode(const uint8_t* p) { return {HalfToFloat(Load16(p)), 1.0f, 1.0f, 1.0f}; }
    // Narrowing can change the value: 65520 and above become infinity, and very small values
    // become 0.
    static void Encode(uint8_t* p, Float4 c) { Store16(p, FloatToHalf(c.r)); }
};
template<> struct Layout<kTexFormatRGHalf>
{
    static constexpr Kind kKind = kFloat; static constexpr int kBytes = 4;
    static Float4 Decode(const uint8_t* p) { return {HalfToFloat(Load16(p)), HalfToFloat(Load16(p + 2)), 1.0f, 1.0f}; }
    static void Encode(uint8_t* p, Float4 c) { Store16(p, FloatToHalf(c.r)); Store16(p + 2, FloatToHalf(c.g)); }
};
template<> struct Layout<kTexFormatRGBAHalf>
{
    static constexpr Kind kKind = kFloat; static constexpr int kBytes = 8;
    static Float4 Decode(const uint8_t* p)
    {
        return {HalfToFloat(Load16(p)), HalfToFloat(Load16(p + 2)), HalfToFloat(Load16(p + 4)), HalfToFloat(Load16(p + 6))};
    }
    static void Encode(uint8_t* p, Float4 c)
    {
        Store16(p, FloatToHalf(c.r)); Store16(p + 2, FloatToHalf(c.g)); Store16(p + 4, FloatToHalf(c.b)); Store16(p + 6, FloatToHalf(c.a));
    }
};
template<> struct Layout<kTexFormatRGB9e5Float>
{
    static constexpr Kind kKind = kFloat; static constexpr int kBytes = 4;
    static Float4 Decode(const uint8_t* p)
    {
        // The format has no alpha and DecodeRGB9e5 fills only the three colours, so alpha is set
        // to 1 here.
        Float4 c{0, 0, 0, 1.0f};
        DecodeRGB9e5(Load32(p), c.r, c.g, c.b);
        return c;
    }
    static void Encode(uint8_t* p, Float4 c) { Store32(p, EncodeRGB9e5(c.r, c.g, c.b)); }
};

// One pixel from format S to format D by the per-pixel rules.
template<TextureFormat S, TextureFormat D>
inline void ConvertPixel(const uint8_t* source, uint8_t* destination)
{
    using Src = Layout<S>;
    using Dst = Layout<D>;
    // The two R16 pairs must be tested before the general branches. R16 counts as an integer
    // layout, so it would otherwise pass through 8 bits and lose its low byte: 32768 has to give
    // 32768 / 65535, not a multiple of 1/255.
    if constexpr (S == kTexFormatR16 && D == kTexFormatARGBFloat)
    {
        // R16 has only red: the other channels take 1.0 like every missing channel.
        Dst::Encode(destination, Float4{float(Load16(source)) / 65535.0f, 1.0f, 1.0f, 1.0f});
    }
    else if constexpr (S == kTexFormatARGBFloat && D == kTexFormatR16)
    {
        // Red, clamped to [0, 1]: out-of-range floats must not wrap around.
        const float red = Src::Decode(source).r;
        // NaN fails the first comparison and becomes 0. The product is then truncated, so 0.5
        // gives 32767 and 1.5 gives 65535.
        const float clamped = red > 0.0f ? (red < 1.0f ? red : 1.0f) : 0.0f;
        Store16(destination, uint16_t(int32_t(clamped * 65535.0f)));
    }
    else if constexpr (Src::kKind == kInteger && Dst::kKind == kInteger)
    {
        Dst::Encode(destination, Src::Decode(source));
    }
    else if constexpr (Src::kKind == kInteger)
    {
        const ARGB8 c = Src::Decode(source);
        // RGB9e5 divides by 255 instead of multiplying by the rounded constant, so a change to
        // ByteToFloat does not affect this pair. The alpha passed here is discarded by the
        // encoder.
        if constexpr (D == kTexFormatRGB9e5Float)
            Dst::Encode(destination, Float4{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f});
        else
            Dst::Encode(destination, Float4{ByteToFloat(c.r), ByteToFloat(c.g), ByteToFloat(c.b), ByteToFloat(c.a)});
    }
    else if constexpr (Dst::kKind == kInteger)
    {
        const Float4 c = Src::Decode(source);
        // Alpha moves from last to first between the two structs. Channels the source lacks are
        // 1.0 and so become 255.
        Dst::Encode(destination, ARGB8{FloatToByte(c.a), FloatToByte(c.r), FloatToByte(c.g), FloatToByte(c.b)});
    }
    else
    {
        // Float to float skips clamping, so negative values and values above 1 reach the encoder.
        Dst::Encode(destination, Src::Decode(source));
    }
}

// Both rows are tightly packed and must hold count pixels of their own format; a count of 0
// touches nothing. Pixels run forward, so sharing one buffer fails when the destination pixel is
// larger, because it overwrites source pixels not yet read.
template<TextureFormat S, TextureFormat D>
void ConvertRowPerPixel(const uint8_t* source, uint8_t* destination, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i)
        ConvertPixel<S, D>(source + i * Layout<S>::kBytes, destination + i * Layout<D>::kBytes);
}
}
