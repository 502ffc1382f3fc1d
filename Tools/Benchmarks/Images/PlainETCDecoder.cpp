// A block is a 64-bit big-endian word. Bits 31..0 hold the pixel indices, column-major
// (pixel x, y at bit 4x + y): the high index bits in 31..16, the low ones in 15..0. Bit 33
// chooses individual (0) or differential (1) base colours; a differential colour that
// leaves 0..31 selects the T (red), H (green) or planar (blue) mode instead.
//   individual:   R1 63..60  R2 59..56  G1 55..52  G2 51..48  B1 47..44  B2 43..40
//   differential: R 63..59  dR 58..56  G 55..51  dG 50..48  B 47..43  dB 42..40
//   both:         table 1 39..37, table 2 36..34, flip 32 (0: two 2x4 halves side by side)

#include "Tools/Benchmarks/Images/PlainETCDecoder.h"

#include <cstddef>

namespace
{
const int kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
const int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};

int Field(uint64_t block, int high, int low) { return int((block >> low) & ((uint64_t(1) << (high - low + 1)) - 1)); }
int Clamp(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }
int From4(int value) { return value << 4 | value; }
int From5(int value) { return value << 3 | value >> 2; }
int From6(int value) { return value << 2 | value >> 4; }
int From7(int value) { return value << 1 | value >> 6; }

void Put(uint8_t* pixel, int r, int g, int b)
{
    pixel[0] = uint8_t(Clamp(r));
    pixel[1] = uint8_t(Clamp(g));
    pixel[2] = uint8_t(Clamp(b));
    pixel[3] = 255;
}

int IndexOf(uint64_t block, int x, int y)
{
    const int bit = 4 * x + y;
    return Field(block, bit + 16, bit + 16) << 1 | Field(block, bit, bit);
}

// Individual and differential modes: two halves, each a base colour moved by one of
// four modifiers of its table.
void DecodeHalves(uint64_t block, const int (&base)[2][3], uint8_t* out, int stride)
{
    const bool flip = Field(block, 32, 32) != 0;
    const int tables[2] = {Field(block, 39, 37), Field(block, 36, 34)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int half = flip ? y / 2 : x / 2;
            const int index = IndexOf(block, x, y);
            const int magnitude = kModifiers[tables[half]][index & 1];
            const int modifier = index & 2 ? -magnitude : magnitude;
            Put(out + y * stride + 4 * x, base[half][0] + modifier, base[half][1] + modifier, base[half][2] + modifier);
        }
}

// T and H modes: the index picks one of four colours.
void DecodePaint(uint64_t block, const int (&paint)[4][3], uint8_t* out, int stride)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int* colour = paint[IndexOf(block, x, y)];
            Put(out + y * stride + 4 * x, colour[0], colour[1], colour[2]);
        }
}

// T mode: one colour alone, and a second one spread by a distance.
void DecodeT(uint64_t block, uint8_t* out, int stride)
{
    const int c1[3] = {From4(Field(block, 60, 59) << 2 | Field(block, 57, 56)), From4(Field(block, 55, 52)), From4(Field(block, 51, 48))};
    const int c2[3] = {From4(Field(block, 47, 44)), From4(Field(block, 43, 40)), From4(Field(block, 39, 36))};
    const int d = kDistances[Field(block, 35, 34) << 1 | Field(block, 32, 32)];
    int paint[4][3];
    for (int c = 0; c < 3; ++c)
    {
        paint[0][c] = c1[c];
        paint[1][c] = c2[c] + d;
        paint[2][c] = c2[c];
        paint[3][c] = c2[c] - d;
    }
    DecodePaint(block, paint, out, stride);
}

// H mode: two colours, each spread by the same distance; the distance's last bit is
// whether the first colour is the larger as a 12-bit number.
void DecodeH(uint64_t block, uint8_t* out, int stride)
{
    const int r1 = Field(block, 62, 59), g1 = Field(block, 58, 56) << 1 | Field(block, 52, 52);
    const int b1 = Field(block, 51, 51) << 3 | Field(block, 49, 47);
    const int r2 = Field(block, 46, 43), g2 = Field(block, 42, 39), b2 = Field(block, 38, 35);
    const int larger = (r1 << 8 | g1 << 4 | b1) >= (r2 << 8 | g2 << 4 | b2) ? 1 : 0;
    const int d = kDistances[Field(block, 34, 34) << 2 | Field(block, 32, 32) << 1 | larger];
    const int c1[3] = {From4(r1), From4(g1), From4(b1)}, c2[3] = {From4(r2), From4(g2), From4(b2)};
    int paint[4][3];
    for (int c = 0; c < 3; ++c)
    {
        paint[0][c] = c1[c] + d;
        paint[1][c] = c1[c] - d;
        paint[2][c] = c2[c] + d;
        paint[3][c] = c2[c] - d;
    }
    DecodePaint(block, paint, out, stride);
}

// Planar: colours at the origin, the right (H) and the bottom (V) corner, interpolated
// across the block.
void DecodePlanar(uint64_t block, uint8_t* out, int stride)
{
    const int o[3] = {From6(Field(block, 62, 57)), From7(Field(block, 56, 56) << 6 | Field(block, 54, 49)),
                      From6(Field(block, 48, 48) << 5 | Field(block, 44, 43) << 3 | Field(block, 41, 39))};
    const int h[3] = {From6(Field(block, 38, 34) << 1 | Field(block, 32, 32)), From7(Field(block, 31, 25)), From6(Field(block, 24, 19))};
    const int v[3] = {From6(Field(block, 18, 13)), From7(Field(block, 12, 6)), From6(Field(block, 5, 0))};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            int rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = (x * (h[c] - o[c]) + y * (v[c] - o[c]) + 4 * o[c] + 2) >> 2;
            Put(out + y * stride + 4 * x, rgb[0], rgb[1], rgb[2]);
        }
}

void DecodeBlock(uint64_t block, uint8_t* out, int stride)
{
    int base[2][3];
    if (Field(block, 33, 33) == 0)
    {
        for (int half = 0; half < 2; ++half)
            for (int c = 0; c < 3; ++c)
                base[half][c] = From4(Field(block, 63 - 8 * c - 4 * half, 60 - 8 * c - 4 * half));
        return DecodeHalves(block, base, out, stride);
    }
    for (int c = 0; c < 3; ++c)
    {
        const int value = Field(block, 63 - 8 * c, 59 - 8 * c);
        int delta = Field(block, 58 - 8 * c, 56 - 8 * c);
        if (delta >= 4)
            delta -= 8;
        if (value + delta < 0 || value + delta > 31)
            return c == 0 ? DecodeT(block, out, stride) : c == 1 ? DecodeH(block, out, stride) : DecodePlanar(block, out, stride);
        base[0][c] = From5(value);
        base[1][c] = From5(value + delta);
    }
    DecodeHalves(block, base, out, stride);
}
}

void PlainDecodeETC2RGB(const uint8_t* blocks, int blocksX, int blocksY, uint8_t* rgba)
{
    const int stride = 16 * blocksX;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            uint64_t block = 0;
            for (int i = 0; i < 8; ++i)
                block = block << 8 | *blocks++;
            DecodeBlock(block, rgba + size_t(4 * by) * size_t(stride) + size_t(16 * bx), stride);
        }
}
