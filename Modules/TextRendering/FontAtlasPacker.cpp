/*
 * Packs glyph cells into the square tiles of a growing atlas and produces the bytes and texture
 * rectangles that belong to those cells. Place does the main work: it tries the free corners
 * against a one-bit-per-pixel map of the current tile, pushes the cell left and up, marks it in
 * the map and offers its new corners. Grow, ClampTo and Reset can change the tile side without
 * resizing the map; the next Place brings it up to date. Tiles are used in order and not revisited
 * until Reset.
 */
#include "Modules/TextRendering/FontAtlasPacker.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace TextRendering
{
namespace
{
int32_t PowerOfTwoAtLeast(int64_t value)
{
    // Values of 1 or less give 1, and 160 gives 256. Doubling stops at 2^30, the largest power of
    // two an int32_t can hold.
    int64_t result = 1;
    while (result < value && result < (int64_t(1) << 30))
        result <<= 1;
    return static_cast<int32_t>(result);
}

} // namespace

void FontAtlasPacker::Grow(int32_t pixelSize)
{
    // Equal sides double the height, so 256 x 256 becomes 256 x 512 and then 512 x 512. Doubling
    // from the initial size never makes the width exceed the height, so the width alone bounds the
    // tile below.
    if (m_Width < m_Height)
        m_Width *= 2;
    else
        m_Height *= 2;
    m_TileSide = std::min(m_Width, std::max(m_TileSide, PowerOfTwoAtLeast(int64_t(4) * std::max(pixelSize, 0))));
}

bool FontAtlasPacker::ClampTo(int32_t limit)
{
    if (m_Width <= limit && m_Height <= limit)
        return false;
    m_Width = std::min(m_Width, limit);
    m_Height = std::min(m_Height, limit);
    // The tile shrinks with the atlas; a side larger than the atlas would make Place count 0
    // tiles.
    m_TileSide = std::min(m_TileSide, std::min(m_Width, m_Height));
    return true;
}

void FontAtlasPacker::ResetTile()
{
    m_Placed.clear();
    // The corner at the origin lets the first cell in. With no corner at all, Place would find
    // room in no tile.
    m_FreeCorners.assign(1, AtlasCell());
    m_Resume = 0;
    std::fill(m_Occupied.begin(), m_Occupied.end(), uint64_t(0));
}

void FontAtlasPacker::UpdateOccupancy()
{
    if (m_OccupiedSide == m_TileSide)
        return;
    // The side and the row length must be set before the cells are marked, because MarkOccupied
    // clips and indexes with them.
    m_OccupiedSide = m_TileSide;
    m_WordsPerRow = (size_t(m_TileSide) + 63) / 64;
    m_Occupied.assign(m_WordsPerRow * size_t(m_TileSide), 0);
    for (const AtlasCell& cell : m_Placed)
        MarkOccupied(cell);
}

void FontAtlasPacker::MarkOccupied(const AtlasCell& cell)
{
    // A cell reaching past a tile that was clamped smaller marks only its part inside.
    const int32_t x0 = std::max(cell.x, 0);
    const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(int64_t(cell.x) + cell.width, m_OccupiedSide));
    const int32_t y0 = std::max(cell.y, 0);
    const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(int64_t(cell.y) + cell.height, m_OccupiedSide));
    if (x0 >= x1)
        return;
    const size_t firstWord = size_t(x0) >> 6;
    const size_t lastWord = size_t(x1 - 1) >> 6;
    const uint64_t firstMask = ~uint64_t(0) << (x0 & 63);
    // The mask is built from the last column inside, x1 - 1. At x1 = 64 that is word 0 with a
    // shift of 0, while x1 itself would name the next word. For columns 8 to 15 the two masks
    // share exactly bits 8 to 15.
    const uint64_t lastMask = ~uint64_t(0) >> (63 - ((x1 - 1) & 63));
    for (int32_t y = y0; y < y1; ++y)
    {
        uint64_t* row = m_Occupied.data() + size_t(y) * m_WordsPerRow;
        if (firstWord == lastWord)
        {
            row[firstWord] |= firstMask & lastMask;
            continue;
        }
        row[firstWord] |= firstMask;
        for (size_t w = firstWord + 1; w < lastWord; ++w)
            row[w] = ~uint64_t(0);
        row[lastWord] |= lastMask;
    }
}

void FontAtlasPacker::Reset(int32_t fontSize)
{
    ResetTile();
    m_TileIndex = 0;
    m_TileSide = std::min(m_Width, std::max(m_TileSide, PowerOfTwoAtLeast(int64_t(8) * std::max(fontSize, 0))));
}

bool FontAtlasPacker::Fits(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    // This test comes first because the map has no bits outside the tile. The sums are 64-bit so
    // that a huge size cannot wrap round and seem to fit.
    if (x < 0 || y < 0 || int64_t(x) + width > m_TileSide || int64_t(y) + height > m_TileSide)
        return false;
    DebugAssert(m_OccupiedSide == m_TileSide);
    // Inside the tile, a cell overlaps a placed one exactly where one of its pixels is taken.
    const size_t firstWord = size_t(x) >> 6;
    const size_t lastWord = size_t(x + width - 1) >> 6;
    const uint64_t firstMask = ~uint64_t(0) << (x & 63);
    const uint64_t lastMask = ~uint64_t(0) >> (63 - ((x + width - 1) & 63));
    for (int32_t row = y; row < y + height; ++row)
    {
        const uint64_t* words = m_Occupied.data() + size_t(row) * m_WordsPerRow;
        if (firstWord == lastWord)
        {
            if ((words[firstWord] & firstMask & lastMask) != 0)
                return false;
            continue;
        }
        if ((words[firstWord] & firstMask) != 0 || (words[lastWord] & lastMask) != 0)
            return false;
        for (size_t w = firstWord + 1; w < lastWord; ++w)
            if (words[w] != 0)
                return false;
    }
    return true;
}

int32_t FontAtlasPacker::NearestTakenColumnLeftOf(int32_t x, int32_t y, int32_t height) const
{
    // One past the rightmost taken pixel left of x in the rows [y, y + height), or 0.
    int32_t left = 0;
    if (x <= 0)
        return 0;
    const size_t lastWord = size_t(x - 1) >> 6;
    const uint64_t lastMask = ~uint64_t(0) >> (63 - ((x - 1) & 63));
    for (int32_t row = y; row < y + height; ++row)
    {
        const uint64_t* words = m_Occupied.data() + size_t(row) * m_WordsPerRow;
        uint64_t bits = words[lastWord] & lastMask;
        size_t word = lastWord;
        // A word further left is read only while it could still hold a pixel beyond the best edge
        // found so far.
        while (bits == 0 && word > 0 && int64_t(word) * 64 > left)
            bits = words[--word];
        // The highest set bit is the rightmost taken column. With columns 0 to 7 taken in word 0
        // there are 56 leading zeros, so 0 + 64 - 56 gives 8, the first free column.
        if (bits != 0)
            left = std::max(left, static_cast<int32_t>(word * 64 + 64 - size_t(std::countl_zero(bits))));
        if (left >= x)
            break;
    }
    return left;
}

int32_t FontAtlasPacker::NearestTakenRowAbove(int32_t x, int32_t y, int32_t width) const
{
    // One past the lowest taken row above y in the columns [x, x + width), or 0.
    const size_t firstWord = size_t(x) >> 6;
    const size_t lastWord = size_t(x + width - 1) >> 6;
    const uint64_t firstMask = ~uint64_t(0) << (x & 63);
    const uint64_t lastMask = ~uint64_t(0) >> (63 - ((x + width - 1) & 63));
    // Rows are walked upwards from y - 1, so the first one with a taken pixel is the nearest.
    for (int32_t row = y - 1; row >= 0; --row)
    {
        const uint64_t* words = m_Occupied.data() + size_t(row) * m_WordsPerRow;
        if (firstWord == lastWord)
        {
            if ((words[firstWord] & firstMask & lastMask) != 0)
                return row + 1;
            continue;
        }
        if ((words[firstWord] & firstMask) != 0 || (words[lastWord] & lastMask) != 0)
            return row + 1;
        for (size_t w = firstWord + 1; w < lastWord; ++w)
            if (words[w] != 0)
                return row + 1;
    }
    return 0;
}

bool FontAtlasPacker::Place(int32_t width, int32_t height, AtlasCell& placed)
{
    // Fits and both edge searches rely on a positive size, since their last column is x + width -
    // 1.
    if (width <= 0 || height <= 0 || m_TileSide <= 0)
        return false;
    UpdateOccupancy();
    for (;;)
    {
        const size_t begin = std::min(m_Resume, m_FreeCorners.size());
        size_t found = m_FreeCorners.size();
        for (size_t c = begin; c < m_FreeCorners.size() && found == m_FreeCorners.size(); ++c)
            if (Fits(m_FreeCorners[c].x, m_FreeCorners[c].y, width, height))
                found = c;
        if (found == m_FreeCorners.size())
        {
            // The scan began partway through the list, so the corners before m_Resume are still
            // untried. Only a fruitless scan from 0 shows that the tile is full.
            if (begin != 0)
            {
                m_Resume = 0;
                continue;
            }
            const int64_t tiles = int64_t(m_Height / m_TileSide) * (m_Width / m_TileSide);
            if (m_TileIndex + 1 >= tiles)
                return false;
            ++m_TileIndex;
            ResetTile();
            continue;
        }
        int32_t x = m_FreeCorners[found].x;
        int32_t y = m_FreeCorners[found].y;
        // The cell fits where it is; pushed left it stops at the nearest right edge of a
        // cell beside it (rows overlapping) or at the tile's edge, then pushed up likewise.
        // A fitting cell overlaps no placed one, so those edges are the nearest taken pixels
        // of the occupancy rows: no placed cell needs to be walked.
        x = NearestTakenColumnLeftOf(x, y, height);
        // The search uses the x left by the first push, because the cell now covers those columns.
        y = NearestTakenRowAbove(x, y, width);
        m_Placed.push_back(AtlasCell{x, y, width, height});
        MarkOccupied(m_Placed.back());
        m_FreeCorners.erase(m_FreeCorners.begin() + static_cast<std::ptrdiff_t>(found));
        // After the erase this index names the corner that followed the used one, so the next call
        // carries on from there.
        m_Resume = found;
        // A corner on the tile's edge could hold no cell, so it is not offered.
        if (x + width < m_TileSide)
            m_FreeCorners.push_back(AtlasCell{x + width, y, 0, 0});
        if (y + height < m_TileSide)
            m_FreeCorners.push_back(AtlasCell{x, y + height, 0, 0});
        // Tiles are numbered across the atlas and then down. With side 128 and width 256, tile 3
        // has offset 384: 384 % 256 puts it 128 across, and 384 / 256 puts it one tile row down.
        const int64_t offset = int64_t(m_TileSide) * m_TileIndex;
        placed = AtlasCell{x + static_cast<int32_t>(offset % m_Width), y + m_TileSide * static_cast<int32_t>(offset / m_Width), width, height};
        return true;
    }
}

void WriteStoredGlyph(const uint8_t* pixels, int32_t width, int32_t rows, int32_t pitch, uint8_t* target, std::ptrdiff_t targetPitch)
{
    if (width <= 0 || rows <= 0 || pixels == nullptr)
        return;
    if (width <= rows)
    {
        for (int32_t j = 0; j < rows; ++j)
            std::memcpy(target + j * targetPitch, pixels + std::ptrdiff_t(j) * pitch, size_t(width));
        return;
    }
    // Stored turned: source column i becomes target row width - 1 - i, source row j
    // target column rows - 1 - j.
    for (int32_t j = 0; j < rows; ++j)
    {
        // For a b c / d e f, a (i 0, j 0) lands in row 2, column 1, and f (i 2, j 1) in row 0,
        // column 0.
        const uint8_t* source = pixels + std::ptrdiff_t(j) * pitch;
        uint8_t* column = target + (rows - 1 - j);
        for (int32_t i = 0; i < width; ++i)
            column[(width - 1 - i) * targetPitch] = source[i];
    }
}

StoredGlyphBitmap StoreGlyphBitmap(const uint8_t* pixels, int32_t width, int32_t rows, int32_t pitch)
{
    StoredGlyphBitmap stored;
    if (width <= 0 || rows <= 0 || pixels == nullptr)
        return stored;
    stored.flipped = width > rows;
    stored.width = stored.flipped ? rows : width;
    stored.height = stored.flipped ? width : rows;
    // Turning swaps the sides but keeps the byte count. Passing stored.width as the target pitch
    // packs the rows without gaps.
    stored.pixels.resize(size_t(width) * rows);
    WriteStoredGlyph(pixels, width, rows, pitch, stored.pixels.data(), stored.width);
    return stored;
}

Rectf GlyphTextureRect(const AtlasCell& cell, int32_t storedWidth, int32_t storedHeight, int32_t padding, int32_t atlasWidth, int32_t atlasHeight)
{
    const float width = float(atlasWidth);
    const float height = float(atlasHeight);
    // The rectangle starts at the lower edge and its negative height leads back to the top: a cell
    // at y 32 with stored height 12 and padding 1 gives 46 and -14, each over the atlas height.
    return Rectf(float(cell.x) / width, float(cell.y + storedHeight + 2 * padding) / height, float(storedWidth + 2 * padding) / width,
                 -float(storedHeight + 2 * padding) / height);
}

void LogAtlasTooLarge(const char* fontName, int32_t limit)
{
    ErrorString(FormatString("Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a single texture (max size %i). Try "
                             "using less text or a smaller font size.",
                             fontName, limit)
                    .c_str());
}
} // namespace TextRendering
