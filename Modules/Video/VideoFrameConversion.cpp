#include "Modules/Video/VideoFrameConversion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
inline uint8_t ClampShifted(int32_t value)
{
    value >>= 6;
    value = value < 0 ? 0 : value;
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

inline void WritePixel(uint8_t* out, int32_t luma, int32_t u, int32_t v, uint8_t alpha)
{
    const int32_t scaled = 74 * luma;
    out[0] = ClampShifted(scaled + 102 * v - 14240);
    out[1] = ClampShifted(scaled - 52 * v - 25 * u + 8672);
    out[2] = ClampShifted(scaled + 127 * u - 17440);
    out[3] = alpha;
}

enum AlphaSource
{
    kAlphaOpaque,
    kAlphaPlane,
    kAlphaBeside,
};

#if defined(__SSE2__)
// Sixteen pixels. The chroma terms are formed once per chroma sample and doubled for its two
// pixels. Every sum is formed with saturating 16-bit additions: in range the results equal
// the 32-bit ones, a sum that saturates lies far above 255 << 6 and clamps to 255 either way,
// and the pack clamps below 0 and above 255 as the scalar code does.
inline void ConvertSixteen(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, const uint8_t* alpha, uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i u = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)), zero);
    const __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)), zero);
    const __m128i redChroma = _mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(102)), _mm_set1_epi16(-14240));
    const __m128i greenChroma =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(-52)), _mm_mullo_epi16(u, _mm_set1_epi16(-25))), _mm_set1_epi16(8672));
    const __m128i blueChroma = _mm_add_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(127)), _mm_set1_epi16(-17440));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma));
    const __m128i scaledLow = _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), _mm_set1_epi16(74));
    const __m128i scaledHigh = _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), _mm_set1_epi16(74));
    auto channel = [&](__m128i chroma) {
        const __m128i low = _mm_srai_epi16(_mm_adds_epi16(scaledLow, _mm_unpacklo_epi16(chroma, chroma)), 6);
        const __m128i high = _mm_srai_epi16(_mm_adds_epi16(scaledHigh, _mm_unpackhi_epi16(chroma, chroma)), 6);
        return _mm_packus_epi16(low, high);
    };
    const __m128i r = channel(redChroma);
    const __m128i g = channel(greenChroma);
    const __m128i b = channel(blueChroma);
    const __m128i a = alpha != nullptr ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha)) : _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i rgLow = _mm_unpacklo_epi8(r, g);
    const __m128i rgHigh = _mm_unpackhi_epi8(r, g);
    const __m128i baLow = _mm_unpacklo_epi8(b, a);
    const __m128i baHigh = _mm_unpackhi_epi8(b, a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(rgLow, baLow));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(rgLow, baLow));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_unpacklo_epi16(rgHigh, baHigh));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), _mm_unpackhi_epi16(rgHigh, baHigh));
}
#endif

template<AlphaSource kAlpha>
void ConvertRow(const uint8_t* __restrict luma, const uint8_t* __restrict cb, const uint8_t* __restrict cr, const uint8_t* __restrict alphaPlane,
                uint8_t* __restrict out, int32_t width)
{
    const uint8_t* alpha = kAlpha == kAlphaPlane ? alphaPlane : kAlpha == kAlphaBeside ? luma + width : nullptr;
    int32_t x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16)
        ConvertSixteen(luma + x, cb + x / 2, cr + x / 2, alpha != nullptr ? alpha + x : nullptr, out + 4 * x);
#endif
    for (; x < width; ++x)
        WritePixel(out + 4 * x, luma[x], cb[x / 2], cr[x / 2], alpha != nullptr ? alpha[x] : 255);
}
} // namespace

void ConvertYCbCrToRGBA(YCbCrFrameSource& source, const RGBAFrameTarget& target)
{
    source.outPixels = target.pixels;
    source.outStride = target.stride;
    source.outWidth = target.width;
    source.outHeight = target.height;
    for (int32_t row = 0; row < target.height; ++row)
    {
        const uint8_t* luma = source.y + static_cast<intptr_t>(row) * source.strideY;
        const uint8_t* cb = source.u + static_cast<intptr_t>(row / 2) * source.strideU;
        const uint8_t* cr = source.v + static_cast<intptr_t>(row / 2) * source.strideV;
        uint8_t* out = target.pixels + static_cast<intptr_t>(row) * target.stride;
        // Alpha meant to come from a plane that is missing (a frame without its alpha
        // picture) is opaque rather than read from beside the colour picture.
        if (!source.hasAlpha || (source.alphaFromPlane && source.a == nullptr))
            ConvertRow<kAlphaOpaque>(luma, cb, cr, nullptr, out, target.width);
        else if (source.alphaFromPlane)
            ConvertRow<kAlphaPlane>(luma, cb, cr, source.a + static_cast<intptr_t>(row) * source.strideA, out, target.width);
        else
            ConvertRow<kAlphaBeside>(luma, cb, cr, nullptr, out, target.width);
    }
}
