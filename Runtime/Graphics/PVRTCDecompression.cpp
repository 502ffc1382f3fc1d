// PVRTC version 1 decoding. Each 8-byte block holds a 32-bit modulation word and a word
// of two colours (A from the low half, B from the high half, bit 0 the mode bit). Blocks
// lie in twiddled order. Every pixel blends colours A and B, each interpolated bilinearly
// from the four blocks whose centres surround it, by its modulation weight out of 8.

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/TextureDecompression.h"

namespace
{
// Both colours of a block, brought to the same 5-5-5-4 precision whether they were stored opaque
// or with alpha, so that neighbouring blocks of either sort can be interpolated together.
struct BlockColors
{
    int a[4];  // R, G, B (5 bits), A (4 bits)
    int b[4];
};

// Copies the bytes because the source need not be aligned. The word is in the machine's byte
// order, so the bit positions used below assume a little-endian machine.
inline uint32_t LoadBlockWord(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Widens a value by repeating its top bits below it ((v << 1) | (v >> 3) for 4 to 5 bits).
inline int Widen(int value, int fromBits, int toBits)
{
    int result = 0;
    // Each round places another copy further down until the width is full. For 5 (101) from 3 to 4
    // bits, the first copy gives 1010 and the second, shifted right by 2, adds 1, which makes 1011
    // or 11. Zero stays zero and the largest value stays the largest.
    for (int filled = 0; filled < toBits; filled += fromBits)
    {
        const int shift = toBits - filled - fromBits;
        result |= shift >= 0 ? value << shift : value >> -shift;
    }
    return result & ((1 << toBits) - 1);
}

// Bit 15 of each half tells an opaque colour from one with 3 bits of alpha, independently for A
// and B. Bit 0 of the low half is the mode bit, so A's blue has one bit less than B's in both
// layouts.
BlockColors UnpackColors(uint32_t colors)
{
    BlockColors c{};
    const uint32_t low = colors & 0xFFFF, high = colors >> 16;
    if (low & 0x8000)
    {
        c.a[0] = int((low >> 10) & 31);
        c.a[1] = int((low >> 5) & 31);
        c.a[2] = Widen(int((low >> 1) & 15), 4, 5);
        c.a[3] = 15;
    }
    else
    {
        c.a[0] = Widen(int((low >> 8) & 15), 4, 5);
        c.a[1] = Widen(int((low >> 4) & 15), 4, 5);
        // The widening goes through 4 bits on purpose: 5 becomes 11 and then 23, while a direct
        // step from 3 to 5 bits would give 22.
        c.a[2] = Widen(Widen(int((low >> 1) & 7), 3, 4), 4, 5);
        // The largest stored alpha, 7, widens to 15 and so equals that of an opaque colour.
        c.a[3] = Widen(int((low >> 12) & 7), 3, 4);
    }
    if (high & 0x8000)
    {
        c.b[0] = int((high >> 10) & 31);
        c.b[1] = int((high >> 5) & 31);
        c.b[2] = int(high & 31);
        c.b[3] = 15;
    }
    else
    {
        c.b[0] = Widen(int((high >> 8) & 15), 4, 5);
        c.b[1] = Widen(int((high >> 4) & 15), 4, 5);
        c.b[2] = Widen(int(high & 15), 4, 5);
        c.b[3] = Widen(int((high >> 12) & 7), 3, 4);
    }
    return c;
}

// Interleaves the low bits of y (even positions) and x (odd positions) as far as the shorter side
// reaches, then puts the remaining bits of the longer side on top. With 4x2 blocks one bit of each
// is interleaved: block (3, 1) gives 3 from the low bits plus 1 << 2 from the rest, which is 7.
uint32_t TwiddledIndex(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY)
{
    const uint32_t shorter = std::min(blocksX, blocksY);
    int bits = 0;
    while ((1u << (bits + 1)) <= shorter)
        ++bits;
    uint32_t index = 0;
    for (int b = 0; b < bits; ++b)
        index |= (((y >> b) & 1u) << (2 * b)) | (((x >> b) & 1u) << (2 * b + 1));
    const uint32_t rest = blocksX > blocksY ? x >> bits : y >> bits;
    return index | (rest << (2 * bits));
}

// Shares of colour B in eighths, indexed by the 2-bit modulation value. In the punch-through table
// values 1 and 2 both blend half and half; value 2 also makes the pixel transparent.
constexpr int kWeights[4] = {0, 3, 5, 8};
constexpr int kPunchWeights[4] = {0, 4, 4, 8};
}

// Works in three passes: read the modulation of all blocks, fill in the 2-bit pixels that depend
// on neighbours, then blend colours. The source must hold 8 bytes for each block counted below,
// and the destination has rows of destinationWidth RGBA pixels. Pixels beyond the smaller of the
// two sizes are left untouched.
void DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel, int destinationWidth, int destinationHeight, uint8_t* destination)
{
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return;
    const int blockWidth = twoBitsPerPixel ? 8 : 4;
    // There are at least 2 blocks each way, so even a 4x4 image at 4 bits reads 2x2 blocks or 32
    // bytes. The division rounds down, which is why the output loops also stop at the area's edge.
    const int blocksX = std::max(width / blockWidth, 2), blocksY = std::max(height / 4, 2);
    // The decoded area covers whole blocks; the image is its top-left corner.
    const int areaWidth = blocksX * blockWidth, areaHeight = blocksY * 4;
    // Sizes that are not powers of two are outside the format; their indices are kept
    // inside the blocks that are there.
    const uint32_t blockCount = uint32_t(blocksX) * uint32_t(blocksY);
    // With 5x4 blocks, block (4, 3) would get index 21 although only 20 blocks exist, so it reads
    // the last one, 19.
    auto blockAt = [&](int bx, int by) {
        return source + size_t(std::min(TwiddledIndex(uint32_t(bx), uint32_t(by), uint32_t(blocksX), uint32_t(blocksY)), blockCount - 1)) * 8;
    };

    // Modulation weight (0 to 8) of every pixel and its punch-through flag; 2-bit images
    // first store -1 for the pixels interpolated from their neighbours.
    std::vector<int8_t> weight(size_t(areaWidth) * size_t(areaHeight));
    std::vector<uint8_t> punch(weight.size(), 0);
    std::vector<uint8_t> blockMode(size_t(blocksX) * size_t(blocksY), 0);  // 2-bit: 1 four, 2 horizontal, 3 vertical
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* block = blockAt(bx, by);
            uint32_t modulation = LoadBlockWord(block);
            const uint32_t colors = LoadBlockWord(block + 4);
            const bool modeBit = (colors & 1) != 0;
            for (int py = 0; py < 4; ++py)
                for (int px = 0; px < blockWidth; ++px)
                {
                    const size_t at = size_t(by * 4 + py) * size_t(areaWidth) + size_t(bx * blockWidth + px);
                    if (!twoBitsPerPixel)
                    {
                        // Values lie row by row from the lowest bits up: pixel (1, 2) is number 9
                        // and starts at bit 18.
                        const int value = int((modulation >> (2 * (py * 4 + px))) & 3);
                        weight[at] = int8_t(modeBit ? kPunchWeights[value] : kWeights[value]);
                        punch[at] = modeBit && value == 2;
                    }
                    else if (!modeBit)
                        weight[at] = int8_t(((modulation >> (py * 8 + px)) & 1) ? 8 : 0);
                }
            if (twoBitsPerPixel && modeBit)
            {
                uint8_t mode = 1;
                if (modulation & 1)
                {
                    mode = (modulation & (1u << 20)) ? 3 : 2;
                    // The mode flag occupies the first value's low bit: bit 21 stands in.
                    modulation = (modulation & ~1u) | ((modulation >> 21) & 1u);
                }
                // The mode is kept per block because the interpolation runs only after all blocks
                // have been read.
                blockMode[size_t(by) * size_t(blocksX) + size_t(bx)] = mode;
                uint32_t bits = modulation;
                for (int py = 0; py < 4; ++py)
                    for (int px = 0; px < 8; ++px)
                    {
                        const size_t at = size_t(by * 4 + py) * size_t(areaWidth) + size_t(bx * 8 + px);
                        // Values are stored for a checkerboard only: 0, 2, 4, 6 in even rows and
                        // 1, 3, 5, 7 in odd ones. That makes 16 values of 2 bits, the whole word,
                        // taken in this loop order.
                        if (((px ^ py) & 1) == 0)
                        {
                            weight[at] = int8_t(kWeights[bits & 3]);
                            bits >>= 2;
                        }
                        else
                            weight[at] = -1;
                    }
            }
        }
    // This has to follow the loop over all blocks, since a pixel at a block's edge takes weights
    // from the block next to it.
    if (twoBitsPerPixel)
    {
        // Coordinates one step outside wrap to the opposite edge, as in a repeating texture.
        auto stored = [&](int x, int y) {
            x = (x + areaWidth) % areaWidth;
            y = (y + areaHeight) % areaHeight;
            return int(weight[size_t(y) * size_t(areaWidth) + size_t(x)]);
        };
        std::vector<int8_t> resolved = weight;
        for (int y = 0; y < areaHeight; ++y)
            for (int x = 0; x < areaWidth; ++x)
            {
                const size_t at = size_t(y) * size_t(areaWidth) + size_t(x);
                if (weight[at] >= 0)
                    continue;
                const int mode = blockMode[size_t(y / 4) * size_t(blocksX) + size_t(x / 8)];
                // Block sides are even, so the four neighbours of an unstored pixel fall on the
                // other colour of the checkerboard, also across block borders and the wrap, and
                // hold real weights.
                const int left = std::max(stored(x - 1, y), 0), right = std::max(stored(x + 1, y), 0);
                const int up = std::max(stored(x, y - 1), 0), down = std::max(stored(x, y + 1), 0);
                // Adding half the divisor rounds to nearest: 3 and 8 give 12 / 2 = 6.
                if (mode == 2)
                    resolved[at] = int8_t((left + right + 1) / 2);
                else if (mode == 3)
                    resolved[at] = int8_t((up + down + 1) / 2);
                else
                    resolved[at] = int8_t((left + right + up + down + 2) / 4);
            }
        weight.swap(resolved);
    }

    // Colours: the four surrounding blocks, kept while consecutive pixels share them.
    const int total = blockWidth * 4;
    // No block has index -1, so the first pixel always loads its corners.
    int cachedX = -1, cachedY = -1;
    BlockColors corner[4];
    for (int y = 0; y < std::min(height, destinationHeight) && y < areaHeight; ++y)
    {
        // Moves the origin to the block centre, two rows down. With an area 8 high, row 0 becomes
        // v = 6, so by0 = 1 and fy = 2: an even mix of the bottom and top blocks. Row 2 gives fy =
        // 0 and takes block row 0 alone.
        const int v = (y - 2 + areaHeight) % areaHeight;
        const int by0 = v / 4, fy = v % 4;
        for (int x = 0; x < std::min(width, destinationWidth) && x < areaWidth; ++x)
        {
            const int u = (x - blockWidth / 2 + areaWidth) % areaWidth;
            const int bx0 = u / blockWidth, fx = u % blockWidth;
            if (bx0 != cachedX || by0 != cachedY)
            {
                const int bx1 = (bx0 + 1) % blocksX, by1 = (by0 + 1) % blocksY;
                corner[0] = UnpackColors(LoadBlockWord(blockAt(bx0, by0) + 4));
                corner[1] = UnpackColors(LoadBlockWord(blockAt(bx1, by0) + 4));
                corner[2] = UnpackColors(LoadBlockWord(blockAt(bx0, by1) + 4));
                corner[3] = UnpackColors(LoadBlockWord(blockAt(bx1, by1) + 4));
                cachedX = bx0;
                cachedY = by0;
            }
            // At 4 bits, fx = 1 and fy = 2 give 6, 2, 6 and 2, which add up to 16.
            const int w00 = (blockWidth - fx) * (4 - fy), w10 = fx * (4 - fy), w01 = (blockWidth - fx) * fy, w11 = fx * fy;
            int colorA[4], colorB[4];
            for (int c = 0; c < 4; ++c)
            {
                const int sumA = corner[0].a[c] * w00 + corner[1].a[c] * w10 + corner[2].a[c] * w01 + corner[3].a[c] * w11;
                const int sumB = corner[0].b[c] * w00 + corner[1].b[c] * w10 + corner[2].b[c] * w01 + corner[3].b[c] * w11;
                if (c < 3)
                {
                    // Scales 5 bits to 8 and adds the top bits back in below: 31 becomes 248, plus
                    // 7 gives 255, so full brightness is reached.
                    const int a8 = sumA * 8 / total, b8 = sumB * 8 / total;
                    colorA[c] = a8 + (a8 >> 5);
                    colorB[c] = b8 + (b8 >> 5);
                }
                else
                {
                    // The same from 4 bits: 15 becomes 240, plus 15 gives 255.
                    const int a8 = sumA * 16 / total, b8 = sumB * 16 / total;
                    colorA[c] = a8 + (a8 >> 4);
                    colorB[c] = b8 + (b8 >> 4);
                }
            }
            // Weights are laid out by the decoded area's width, while the output steps by the
            // destination's own width.
            const size_t at = size_t(y) * size_t(areaWidth) + size_t(x);
            const int w = weight[at];
            uint8_t* out = destination + (size_t(y) * size_t(destinationWidth) + size_t(x)) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t(std::clamp((colorA[c] * 8 + (colorB[c] - colorA[c]) * w) >> 3, 0, 255));
            // Only the alpha is cleared; the colour keeps its half-and-half blend.
            if (punch[at])
                out[3] = 0;
        }
    }
}
