/*
 * Turns 4:2:0 planes into RGBA with integer sums scaled by 64. The entry point settles one alpha
 * source for the whole frame, then walks the picture two rows at a time, because two luma rows
 * share one chroma row. Each pair goes through a row converter that takes blocks of sixteen pixels
 * with SSE2 where available and does the remaining columns in scalar code. Both routes must keep
 * the same coefficients, offsets and clamping, so a change to one has to be made in the other.
 */
#include "Modules/Video/VideoFrameConversion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The shift rounds down, negatives included: -64 becomes -1 and then 0, while 17686 becomes 276
// and then 255.
inline uint8_t ClampShifted(int32_t value)
{
    value >>= 6;
    value = value < 0 ? 0 : value;
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

// The constants fold in the biases of 16 for luma and 128 for chroma: 14240 is 74 * 16 + 102 *
// 128. Luma 16 with neutral chroma therefore gives exactly 0 in all three colours.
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
// The chroma terms of sixteen pixels, formed once per chroma sample, doubled for its two
// pixels, and shared by the two luma rows of the chroma row.
struct ChromaTerms
{
    // Indexed by channel: red, green, blue. `low` serves pixels 0 to 7 of the block and `high`
    // pixels 8 to 15.
    __m128i low[3];
    __m128i high[3];
};

// Reads eight bytes from each chroma plane. The products fit signed 16 bits, the largest being 127
// * 255 = 32385, so a bigger coefficient could wrap here.
inline ChromaTerms LoadChromaTerms(const uint8_t* cb, const uint8_t* cr)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i u = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)), zero);
    const __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)), zero);
    const __m128i terms[3] = {
        _mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(102)), _mm_set1_epi16(-14240)),
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(-52)), _mm_mullo_epi16(u, _mm_set1_epi16(-25))), _mm_set1_epi16(8672)),
        _mm_add_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(127)), _mm_set1_epi16(-17440)),
    };
    ChromaTerms result;
    for (int i = 0; i < 3; ++i)
    {
        // Interleaving a vector with itself repeats each term: c0, c1 become c0, c0, c1, c1, one
        // per luma column.
        result.low[i] = _mm_unpacklo_epi16(terms[i], terms[i]);
        result.high[i] = _mm_unpackhi_epi16(terms[i], terms[i]);
    }
    return result;
}

// Sixteen pixels of one row. Every sum is formed with saturating 16-bit additions: in range
// the results equal the 32-bit ones, a sum that saturates lies far above 255 << 6 and clamps
// to 255 either way, and the pack clamps below 0 and above 255 as the scalar code does.
inline void ConvertSixteen(const ChromaTerms& chroma, const uint8_t* luma, const uint8_t* alpha, uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma));
    const __m128i scaledLow = _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), _mm_set1_epi16(74));
    const __m128i scaledHigh = _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), _mm_set1_epi16(74));
    __m128i channels[3];
    for (int i = 0; i < 3; ++i)
    {
        // Only blue can saturate: 18870 + 14945 = 33815 is held at 32767, which shifts to 511 and
        // packs to 255.
        const __m128i low = _mm_srai_epi16(_mm_adds_epi16(scaledLow, chroma.low[i]), 6);
        const __m128i high = _mm_srai_epi16(_mm_adds_epi16(scaledHigh, chroma.high[i]), 6);
        channels[i] = _mm_packus_epi16(low, high);
    }
    const __m128i a = alpha != nullptr ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha)) : _mm_set1_epi8(static_cast<char>(0xFF));
    // Bytes are paired into RG and BA, then the pairs are interleaved as 16-bit units, so each
    // store writes four pixels in R, G, B, A order.
    const __m128i rgLow = _mm_unpacklo_epi8(channels[0], channels[1]);
    const __m128i rgHigh = _mm_unpackhi_epi8(channels[0], channels[1]);
    const __m128i baLow = _mm_unpacklo_epi8(channels[2], a);
    const __m128i baHigh = _mm_unpackhi_epi8(channels[2], a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(rgLow, baLow));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(rgLow, baLow));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_unpacklo_epi16(rgHigh, baHigh));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), _mm_unpackhi_epi16(rgHigh, baHigh));
}
#endif

struct RowPair
{
    const uint8_t* luma[2];
    const uint8_t* alpha[2];
    uint8_t* out[2];
    // Either 1 or 2. With 1, the second entry of each array stays unset and must not be read.
    int rows;
};

// One or two rows that share a chroma row.
template<AlphaSource kAlpha>
void ConvertRows(const RowPair& pair, const uint8_t* __restrict cb, const uint8_t* __restrict cr, int32_t width)
{
    int32_t x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16)
    {
        const ChromaTerms chroma = LoadChromaTerms(cb + x / 2, cr + x / 2);
        for (int row = 0; row < pair.rows; ++row)
            ConvertSixteen(chroma, pair.luma[row] + x, kAlpha == kAlphaOpaque ? nullptr : pair.alpha[row] + x, pair.out[row] + 4 * x);
    }
#endif
    // Starts where the blocks ended: at column 32 for a width of 37, or at 0 for rows under
    // sixteen pixels. An odd width needs (width + 1) / 2 chroma samples in each row.
    for (int row = 0; row < pair.rows; ++row)
    {
        const uint8_t* __restrict luma = pair.luma[row];
        const uint8_t* __restrict alpha = pair.alpha[row];
        uint8_t* __restrict out = pair.out[row];
        for (int32_t column = x; column < width; ++column)
            WritePixel(out + 4 * column, luma[column], cb[column / 2], cr[column / 2], kAlpha == kAlphaOpaque ? 255 : alpha[column]);
    }
}
} // namespace

void ConvertYCbCrToRGBA(YCbCrFrameSource& source, const RGBAFrameTarget& target)
{
    source.outPixels = target.pixels;
    source.outStride = target.stride;
    source.outWidth = target.width;
    source.outHeight = target.height;
    // Alpha meant to come from a plane that is missing (a frame without its alpha picture)
    // is opaque rather than read from beside the colour picture.
    const AlphaSource alphaSource = !source.hasAlpha || (source.alphaFromPlane && source.a == nullptr) ? kAlphaOpaque
                                    : source.alphaFromPlane                                          ? kAlphaPlane
                                                                                                     : kAlphaBeside;
    for (int32_t row = 0; row < target.height; row += 2)
    {
        RowPair pair;
        // An odd height leaves the last row alone with its chroma row.
        pair.rows = row + 1 < target.height ? 2 : 1;
        for (int i = 0; i < pair.rows; ++i)
        {
            // The row is widened before the multiplication, so the offset into a large frame is
            // not limited to 32 bits.
            pair.luma[i] = source.y + static_cast<intptr_t>(row + i) * source.strideY;
            pair.out[i] = target.pixels + static_cast<intptr_t>(row + i) * target.stride;
            // Beside the picture, alpha starts at column `target.width`, so each luma row must
            // hold twice the picture's width. Its bytes are used as they are, without the luma
            // scaling.
            pair.alpha[i] = alphaSource == kAlphaPlane  ? source.a + static_cast<intptr_t>(row + i) * source.strideA
                            : alphaSource == kAlphaBeside ? pair.luma[i] + target.width
                                                          : nullptr;
        }
        const uint8_t* cb = source.u + static_cast<intptr_t>(row / 2) * source.strideU;
        const uint8_t* cr = source.v + static_cast<intptr_t>(row / 2) * source.strideV;
        if (alphaSource == kAlphaOpaque)
            ConvertRows<kAlphaOpaque>(pair, cb, cr, target.width);
        else if (alphaSource == kAlphaPlane)
            ConvertRows<kAlphaPlane>(pair, cb, cr, target.width);
        else
            ConvertRows<kAlphaBeside>(pair, cb, cr, target.width);
    }
}
