// ETC2 block decoding (which covers ETC1): individual, differential, T, H and planar
// modes, the punch-through alpha variant, and the 8-bit EAC alpha formula used for the
// one- and two-channel EAC formats as well.

#include "Runtime/Graphics/ETCDecompression.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/GraphicsFormatUtility.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Turns ETC and EAC blocks into pixels. Each Decompress function pairs a block decoder with a
// pixel encoder and hands both to DecodeBlockGrid, which decodes every block it needs into a 4 x 4
// RGBA array and lets WriteBlock store the part inside the destination. Colour blocks go through
// DecodeETCColorBlock, which picks the mode from the bits of the word; EAC blocks fill a single
// channel, so they run after whatever sets the rest of the pixel. ConvertImage stands apart and
// sends whole images to the texture decompressor or the blitter.
typedef uint8_t Block[16][4];  // pixel y * 4 + x: R, G, B, A

// The small and the large step of each intensity table. Only magnitudes are kept: the high bit of
// a pixel's index supplies the sign, the low bit chooses between the two.
constexpr int kIntensity[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
constexpr int kDistance[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// In each row the entry at i + 4 is -1 minus the entry at i, as with -3 and 2, which is a quick
// check after an edit.
constexpr int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12}, {-2, -4, -6, -13, 1, 3, 5, 12},
    {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10}, {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},
    {-2, -6, -8, -10, 1, 5, 7, 9},  {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},   {-3, -5, -7, -9, 2, 4, 6, 8},
};

// Both ends are inclusive and bit 63 is the top bit of the block's first byte, so Bits(w, 63, 60)
// is that byte's high nibble. The range must be narrower than 64 bits, because the mask is made by
// shifting by its width.
inline uint32_t Bits(uint64_t word, int high, int low) { return uint32_t((word >> low) & ((uint64_t(1) << (high - low + 1)) - 1)); }
// Written as a minimum of a maximum, which compiles to conditional moves: the decoded
// values of a texture are too irregular for branches to be predicted.
inline uint8_t Clamp255(int v) { return uint8_t(std::min(std::max(v, 0), 255)); }
// Repeats the four bits in both nibbles: 10 becomes 170, or 0xAA, and 15 becomes 255.
inline int Extend4(uint32_t v) { return int(v * 17); }
// The top bits are copied into the empty low ones, so that the full range is reached: 31 gives 248
// | 7 = 255, where a plain shift would stop at 248. The 6 and 7 bit versions work the same way.
inline int Extend5(uint32_t v) { return int((v << 3) | (v >> 2)); }
inline int Extend6(uint32_t v) { return int((v << 2) | (v >> 4)); }
inline int Extend7(uint32_t v) { return int((v << 1) | (v >> 6)); }
// Two's complement in three bits: 0 to 3 stay as they are, 4 to 7 become -4 to -1.
inline int SignExtend3(uint32_t v) { return (v & 4) ? int(v) - 8 : int(v); }

uint64_t ReadWord(const uint8_t* p)
{
    // Assembled byte by byte, so the result depends neither on the host's byte order nor on the
    // alignment of p.
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
        word = (word << 8) | p[i];
    return word;
}

inline int PixelIndex(uint64_t word, int x, int y)
{
    // Indices are stored column by column, unlike the row-major block array, and their two bits
    // lie 16 apart: pixel x = 1, y = 2 takes its low bit from bit 6 and its high bit from bit 22.
    const int bit = 4 * x + y;
    return int(((word >> (16 + bit)) & 1) << 1 | ((word >> bit) & 1));
}

void SetPixel(Block& block, int x, int y, int r, int g, int b, uint8_t a)
{
    uint8_t* p = block[y * 4 + x];
    p[0] = Clamp255(r);
    p[1] = Clamp255(g);
    p[2] = Clamp255(b);
    p[3] = a;
}

void DecodePlanar(uint64_t w, Block& block)
{
    // Three colours are unpacked: one at the block's origin, one for the horizontal and one for
    // the vertical direction. Bits 63, 55, 47 to 45, 42 and 33 are skipped, since they serve to
    // select the mode and hold no colour; this is why some fields are split.
    const int ro = Extend6(Bits(w, 62, 57));
    const int go = Extend7((Bits(w, 56, 56) << 6) | Bits(w, 54, 49));
    const int bo = Extend6((Bits(w, 48, 48) << 5) | (Bits(w, 44, 43) << 3) | Bits(w, 41, 39));
    const int rh = Extend6((Bits(w, 38, 34) << 1) | Bits(w, 32, 32));
    const int gh = Extend7(Bits(w, 31, 25));
    const int bh = Extend6(Bits(w, 24, 19));
    const int rv = Extend6(Bits(w, 18, 13));
    const int gv = Extend7(Bits(w, 12, 6));
    const int bv = Extend6(Bits(w, 5, 0));
    // The horizontal and vertical colours belong to x = 4 and y = 4, just outside the block, and
    // the 2 rounds the division by four. With origin 0 and both others 255, pixel (3, 0) gets 767
    // >> 2 = 191, while (3, 3) gets 383 and depends on the clamp in SetPixel. Alpha is 255 in
    // punch-through blocks too.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(block, x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2, (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                     (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
}

// Writes the palette colour that each pixel's index picks; the palette entries are
// R, G, B, A bytes.
void DecodeIndexed(uint64_t w, Block& block, const uint8_t (&palette)[4][4])
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            std::memcpy(block[y * 4 + x], palette[PixelIndex(w, x, y)], 4);
}

void SetEntry(uint8_t (&entry)[4], int r, int g, int b, uint8_t a)
{
    entry[0] = Clamp255(r);
    entry[1] = Clamp255(g);
    entry[2] = Clamp255(b);
    entry[3] = a;
}

// T and H modes: four paint colours chosen directly by the pixel index.
void DecodePaint(uint64_t w, Block& block, const int (&paint)[4][3], bool punchThrough, bool opaque)
{
    uint8_t palette[4][4];
    for (int i = 0; i < 4; ++i)
        SetEntry(palette[i], paint[i][0], paint[i][1], paint[i][2], 255);
    // Index 2 is the transparent one here, as it is in DecodeSubBlocks; the other three paint
    // colours stay opaque.
    if (punchThrough && !opaque)
        SetEntry(palette[2], 0, 0, 0, 0);
    DecodeIndexed(w, block, palette);
}

void DecodeTMode(uint64_t w, Block& block, bool punchThrough, bool opaque)
{
    // The first red value is split around bit 58. Bits 63 to 61 and 58 are left out because they
    // only serve to push the red sum out of range, which is what selects this mode.
    const int r1 = Extend4((Bits(w, 60, 59) << 2) | Bits(w, 57, 56)), g1 = Extend4(Bits(w, 55, 52)), b1 = Extend4(Bits(w, 51, 48));
    const int r2 = Extend4(Bits(w, 47, 44)), g2 = Extend4(Bits(w, 43, 40)), b2 = Extend4(Bits(w, 39, 36));
    const int d = kDistance[(Bits(w, 35, 34) << 1) | Bits(w, 32, 32)];
    // The first colour is used as it is, the second in three shades: lighter, plain and darker.
    const int paint[4][3] = {{r1, g1, b1}, {r2 + d, g2 + d, b2 + d}, {r2, g2, b2}, {r2 - d, g2 - d, b2 - d}};
    int clamped[4][3];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            clamped[i][c] = std::clamp(paint[i][c], 0, 255);
    DecodePaint(w, block, clamped, punchThrough, opaque);
}

void DecodeHMode(uint64_t w, Block& block, bool punchThrough, bool opaque)
{
    // Bits 63, 55 to 53 and 50 are skipped: they keep red in range and make green overflow, so the
    // first green and blue values are split around them.
    const int r1 = Extend4(Bits(w, 62, 59)), g1 = Extend4((Bits(w, 58, 56) << 1) | Bits(w, 52, 52));
    const int b1 = Extend4((Bits(w, 51, 51) << 3) | Bits(w, 49, 47));
    const int r2 = Extend4(Bits(w, 46, 43)), g2 = Extend4(Bits(w, 42, 39)), b2 = Extend4(Bits(w, 38, 35));
    const uint32_t first = uint32_t(r1 << 16 | g1 << 8 | b1), second = uint32_t(r2 << 16 | g2 << 8 | b2);
    // The lowest bit of the distance index is not stored but follows from the order of the two
    // colours. With bit 34 set and bit 32 clear, a smaller first colour gives index 4, distance
    // 23; a larger or equal one gives index 5, distance 32.
    const int d = kDistance[(Bits(w, 34, 34) << 2) | (Bits(w, 32, 32) << 1) | (first >= second ? 1 : 0)];
    const int paint[4][3] = {{r1 + d, g1 + d, b1 + d}, {r1 - d, g1 - d, b1 - d}, {r2 + d, g2 + d, b2 + d}, {r2 - d, g2 - d, b2 - d}};
    int clamped[4][3];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            clamped[i][c] = std::clamp(paint[i][c], 0, 255);
    DecodePaint(w, block, clamped, punchThrough, opaque);
}

// Individual and differential modes: each half of the block has its base colour moved by
// the four modifiers of its table, so both halves' four colours are made first and every
// pixel only picks one.
void DecodeSubBlocks(uint64_t w, Block& block, const int (&base)[2][3], bool punchThrough, bool opaque)
{
    // Unflipped halves lie side by side, flipped ones on top of each other.
    const bool flip = Bits(w, 32, 32) != 0;
    const uint32_t tables[2] = {Bits(w, 39, 37), Bits(w, 36, 34)};
    const bool transparent = punchThrough && !opaque;
    uint8_t palettes[2][4][4];
    for (int sub = 0; sub < 2; ++sub)
    {
        // For table 0 and a base channel of 102, indices 0 to 3 give 104, 110, 100 and 94.
        const int* entry = kIntensity[tables[sub]];
        // By index (msb * 2 + lsb): a punch-through block's index 0 keeps the base colour
        // and its index 2 is transparent black.
        const int modifiers[4] = {transparent ? 0 : entry[0], entry[1], -entry[0], -entry[1]};
        for (int index = 0; index < 4; ++index)
            SetEntry(palettes[sub][index], base[sub][0] + modifiers[index], base[sub][1] + modifiers[index], base[sub][2] + modifiers[index], 255);
        if (transparent)
            SetEntry(palettes[sub][2], 0, 0, 0, 0);
    }
    // The mask selects y when flipped and x otherwise without a branch per pixel; the shift then
    // maps coordinates 0 and 1 to the first half, 2 and 3 to the second.
    const int flipMask = flip ? -1 : 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int sub = ((y & flipMask) | (x & ~flipMask)) >> 1;
            std::memcpy(block[y * 4 + x], palettes[sub][PixelIndex(w, x, y)], 4);
        }
}

struct EncodeRGBA32
{
    void operator()(uint8_t* p, const uint8_t* c) const { std::memcpy(p, c, 4); }
};
struct EncodeRGB565
{
    void operator()(uint8_t* p, const uint8_t* c) const
    {
        // Low bits are cut off, not rounded, and alpha is dropped: (255, 128, 0) becomes 0xFC00.
        // The value is stored in host byte order, through memcpy because p need not be aligned for
        // 16 bits.
        const uint16_t v = uint16_t(((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3));
        std::memcpy(p, &v, 2);
    }
};
struct EncodeRGBA4444
{
    void operator()(uint8_t* p, const uint8_t* c) const
    {
        // Red lands in the top nibble and alpha in the lowest: (255, 128, 0, 255) becomes 0xF80F.
        const uint16_t v = uint16_t(((c[0] >> 4) << 12) | ((c[1] >> 4) << 8) | ((c[2] >> 4) << 4) | (c[3] >> 4));
        std::memcpy(p, &v, 2);
    }
};
struct EncodeR8
{
    void operator()(uint8_t* p, const uint8_t* c) const { p[0] = c[0]; }
};
struct EncodeRG16
{
    void operator()(uint8_t* p, const uint8_t* c) const
    {
        p[0] = c[0];
        p[1] = c[1];
    }
};

template<typename Encode>
void WriteBlock(const Block& block, uint8_t* destination, int bytesPerPixel, int destinationWidth, int columns, int rows, Encode encode)
{
    const size_t rowBytes = size_t(destinationWidth) * size_t(bytesPerPixel);
    // Decided at compile time by the encoder's type. A full-width block gets copies of a constant
    // 16 bytes; an edge block copies just its visible columns, since a full row would run into the
    // next row of the destination or past its end.
    if constexpr (std::is_same_v<Encode, EncodeRGBA32>)
    {
        // The block array already holds RGBA32 rows.
        if (columns == 4)
            for (int y = 0; y < rows; ++y)
                std::memcpy(destination + size_t(y) * rowBytes, block[y * 4], 16);
        else
            for (int y = 0; y < rows; ++y)
                std::memcpy(destination + size_t(y) * rowBytes, block[y * 4], size_t(columns) * 4);
    }
    else
    {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                encode(destination + size_t(y) * rowBytes + size_t(x) * size_t(bytesPerPixel), block[y * 4 + x]);
    }
}

// Walks the blocks of a width x height source, decodes each into a block array and
// writes the part inside the destination size.
template<typename Decode, typename Encode>
void DecodeBlockGrid(const uint8_t* source, int blockBytes, uint8_t* destination, int bytesPerPixel, int width, int height, int destinationWidth,
                     int destinationHeight, Decode decode, Encode encode)
{
    // An empty or negative size on either side writes nothing.
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return;
    // Partly covered blocks are stored whole, so the counts round up: a width of 5 takes 2 blocks.
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            // The source position follows from the source width alone, so blocks cut off by a
            // smaller destination are still stepped over correctly.
            const uint8_t* blockData = source + (size_t(by) * size_t(blocksX) + size_t(bx)) * size_t(blockBytes);
            // Clipping uses the destination size: at width 6, block column 1 keeps 2 pixels and
            // column 2 comes out as -2 and is skipped before decoding. A destination wider or
            // higher than the source's blocks keeps its old contents beyond them.
            const int columns = std::min(4, destinationWidth - 4 * bx), rows = std::min(4, destinationHeight - 4 * by);
            if (columns <= 0 || rows <= 0)
                continue;
            Block block;
            decode(blockData, block);
            WriteBlock(block, destination + (size_t(4 * by) * size_t(destinationWidth) + size_t(4 * bx)) * size_t(bytesPerPixel), bytesPerPixel,
                       destinationWidth, columns, rows, encode);
        }
}

void DecodeColor(const uint8_t* data, Block& block) { DecodeETCColorBlock(ReadWord(data), block, false); }
void DecodePunchThrough(const uint8_t* data, Block& block) { DecodeETCColorBlock(ReadWord(data), block, true); }
void DecodeColorWithAlpha(const uint8_t* data, Block& block)
{
    // The colour word is the second half of the 16 bytes but has to be decoded first: it writes
    // all four channels, with its own alpha, which the EAC word then replaces.
    DecodeETCColorBlock(ReadWord(data + 8), block, false);
    DecodeEACBlock(ReadWord(data), block, 3);
}
void DecodeRed(const uint8_t* data, Block& block)
{
    // DecodeEACBlock touches one channel only, so the others need values here: green and blue 0,
    // alpha opaque.
    for (auto& p : block)
        p[0] = 0, p[1] = 0, p[2] = 0, p[3] = 255;
    DecodeEACBlock(ReadWord(data), block, 0);
}
void DecodeRedGreen(const uint8_t* data, Block& block)
{
    // Must come before the green word, because DecodeRed resets every channel of the block.
    DecodeRed(data, block);
    DecodeEACBlock(ReadWord(data + 8), block, 1);
}
}

void DecodeETCColorBlock(uint64_t w, uint8_t (&pixels)[16][4], bool punchThrough)
{
    const bool differential = Bits(w, 33, 33) != 0;
    // Bit 33 has two meanings. In a plain block it separates differential from individual mode; in
    // a punch-through block it says whether the block is opaque, and individual mode does not
    // exist.
    const bool opaque = differential;
    if (!punchThrough && !differential)
    {
        const int base[2][3] = {{Extend4(Bits(w, 63, 60)), Extend4(Bits(w, 55, 52)), Extend4(Bits(w, 47, 44))},
                                {Extend4(Bits(w, 59, 56)), Extend4(Bits(w, 51, 48)), Extend4(Bits(w, 43, 40))}};
        return DecodeSubBlocks(w, pixels, base, false, true);
    }
    const int r = int(Bits(w, 63, 59)), g = int(Bits(w, 55, 51)), b = int(Bits(w, 47, 43));
    // The second colour is a signed offset from the first, and a sum outside 0 to 31 signals one
    // of the extra modes: red 30 with offset 3 makes 33, hence T mode. The tests must stay in the
    // order red, green, blue, since a block of an earlier mode may hold colour bits that make a
    // later sum overflow as well.
    const int r2 = r + SignExtend3(Bits(w, 58, 56)), g2 = g + SignExtend3(Bits(w, 50, 48)), b2 = b + SignExtend3(Bits(w, 42, 40));
    if (r2 < 0 || r2 > 31)
        return DecodeTMode(w, pixels, punchThrough, opaque);
    if (g2 < 0 || g2 > 31)
        return DecodeHMode(w, pixels, punchThrough, opaque);
    if (b2 < 0 || b2 > 31)
        return DecodePlanar(w, pixels);
    // Widening comes after the addition, as the offsets count in 5-bit steps.
    const int base[2][3] = {{Extend5(uint32_t(r)), Extend5(uint32_t(g)), Extend5(uint32_t(b))},
                            {Extend5(uint32_t(r2)), Extend5(uint32_t(g2)), Extend5(uint32_t(b2))}};
    DecodeSubBlocks(w, pixels, base, punchThrough, opaque);
}

void DecodeEACBlock(uint64_t w, uint8_t (&pixels)[16][4], int channel)
{
    const int base = int(Bits(w, 63, 56)), multiplier = int(Bits(w, 55, 52));
    const int* modifiers = kEACModifiers[Bits(w, 51, 48)];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Three-bit indices run column by column from the top: pixel (0, 0) uses bits 47 to 45
            // and pixel (3, 3) bits 2 to 0.
            const int index = int((w >> (45 - 12 * x - 3 * y)) & 7);
            // With base 128, multiplier 2 and the first table row, index 3 gives 128 - 15 * 2 =
            // 98. A multiplier of 0 makes every pixel equal to the base.
            pixels[y * 4 + x][channel] = Clamp255(base + modifiers[index] * multiplier);
        }
}

void DecompressETCToRGB565(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight)
{
    // In this and the following functions the block size must match what the decoder reads, and
    // the pixel size what the encoder writes; nothing checks either.
    DecodeBlockGrid(source, 8, destination, 2, width, height, destinationWidth, destinationHeight, DecodeColor, EncodeRGB565{});
}
void DecompressETCToRGBA32(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight)
{
    DecodeBlockGrid(source, 8, destination, 4, width, height, destinationWidth, destinationHeight, DecodeColor, EncodeRGBA32{});
}
void DecompressETC2A1ToRGBA4444(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight)
{
    // Alpha is 0 or 255 before encoding, so four bits hold it without loss.
    DecodeBlockGrid(source, 8, destination, 2, width, height, destinationWidth, destinationHeight, DecodePunchThrough, EncodeRGBA4444{});
}
void DecompressETC2A1ToRGBA32(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight)
{
    DecodeBlockGrid(source, 8, destination, 4, width, height, destinationWidth, destinationHeight, DecodePunchThrough, EncodeRGBA32{});
}
void DecompressETC2A8ToRGBA4444(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight)
{
    DecodeBlockGrid(source, 16, destination, 2, width, height, destinationWidth, destinationHeight, DecodeColorWithAlpha, EncodeRGBA4444{});
}
void DecompressETC2A8ToRGBA32(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight)
{
    DecodeBlockGrid(source, 16, destination, 4, width, height, destinationWidth, destinationHeight, DecodeColorWithAlpha, EncodeRGBA32{});
}
void DecompressEACRToR8(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight)
{
    DecodeBlockGrid(source, 8, destination, 1, width, height, destinationWidth, destinationHeight, DecodeRed, EncodeR8{});
}
void DecompressEACRToRGBA32(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight)
{
    DecodeBlockGrid(source, 8, destination, 4, width, height, destinationWidth, destinationHeight, DecodeRed, EncodeRGBA32{});
}
void DecompressEACRGToRG16(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight)
{
    DecodeBlockGrid(source, 16, destination, 2, width, height, destinationWidth, destinationHeight, DecodeRedGreen, EncodeRG16{});
}
void DecompressEACRGToRGBA32(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight)
{
    DecodeBlockGrid(source, 16, destination, 4, width, height, destinationWidth, destinationHeight, DecodeRedGreen, EncodeRGBA32{});
}

void ConvertImage(GraphicsFormat sourceFormat, const uint8_t* source, GraphicsFormat destinationFormat, uint8_t* destination, int destinationRowBytes,
                  int width, int height, int imageCount)
{
    if (IsCompressedFormat(sourceFormat))
    {
        // The same size is passed for source and destination, so no cropping is requested.
        DecompressNativeTextureFormat(GetTextureFormatFromGraphicsFormat(sourceFormat), GetTextureFormatFromGraphicsFormat(destinationFormat), width,
                                      height, source, width, height, destination);
        return;
    }
    const int sourceRowBytes = ComputeRowBytes(width, sourceFormat);
    const uint64_t sourceImage = ComputeImageSize(width, height, sourceFormat);
    const uint64_t destinationImage = ComputeImageSize(width, height, destinationFormat);
    for (int i = 0; i < imageCount; ++i)
    {
        // Source images follow each other without gaps, and the 64-bit product keeps the offset of
        // a late image from overflowing an int. The const_cast only serves to build the reference,
        // which is then used as the blit's source.
        const ImageReference from(width, height, sourceRowBytes, GetTextureFormatFromGraphicsFormat(sourceFormat),
                                  const_cast<uint8_t*>(source + uint64_t(i) * sourceImage));
        const ImageReference to(width, height, destinationRowBytes, GetTextureFormatFromGraphicsFormat(destinationFormat),
                                destination + uint64_t(i) * destinationImage);
        BlitImage(to, from, kImageBlitCopy);
    }
}

void ConvertImage(GraphicsFormat sourceFormat, const uint8_t* source, GraphicsFormat destinationFormat, uint8_t* destination, int width, int height,
                  int imageCount)
{
    // Takes the row size the destination format gives for this width, so callers with no row size
    // of their own can use this overload.
    ConvertImage(sourceFormat, source, destinationFormat, destination, ComputeRowBytes(width, destinationFormat), width, height, imageCount);
}
