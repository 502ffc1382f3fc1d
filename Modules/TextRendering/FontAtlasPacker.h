#pragma once
// The packing of a dynamic font's 8-bit glyph atlas. The atlas is cut into square tiles
// filled row by row; inside the current tile, cells are placed at free corners (each
// placed cell offers its right and its lower corner), pushed left and then up as far as
// they still fit. The atlas starts at 256 x 256 and grows by doubling its smaller side.
// A glyph wider than tall is stored rotated so that cells stay upright.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Rect.h"

namespace TextRendering
{
struct AtlasCell
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class FontAtlasPacker
{
public:
    static constexpr int32_t kInitialSize = 256;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetTileSide() const { return m_TileSide; }
    int32_t GetTileIndex() const { return m_TileIndex; }
    const std::vector<AtlasCell>& GetPlacedCells() const { return m_Placed; }

    // Doubles the width when it is below the height, else the height; the tile side
    // becomes min(width, max(side, the power of two at least 4 x pixelSize)).
    void Grow(int32_t pixelSize);
    // Clamps the atlas to the limit; false (nothing changed) when it already fits.
    bool ClampTo(int32_t limit);
    // After a rebuild: no cells, the one free corner (0, 0), the first tile, and a tile
    // side of min(width, max(side, the power of two at least 8 x fontSize)).
    void Reset(int32_t fontSize);
    // Places a cell of the size; its position in the whole atlas. False when no tile has
    // room left.
    bool Place(int32_t width, int32_t height, AtlasCell& placed);

private:
    bool Fits(int32_t x, int32_t y, int32_t width, int32_t height) const;
    void ResetTile();
    // The occupancy of the current tile, one bit per pixel, rebuilt from the placed cells
    // whenever the tile side changed since it was made.
    void UpdateOccupancy();
    void MarkOccupied(const AtlasCell& cell);
    int32_t NearestTakenColumnLeftOf(int32_t x, int32_t y, int32_t height) const;
    int32_t NearestTakenRowAbove(int32_t x, int32_t y, int32_t width) const;

    int32_t m_Width = kInitialSize;
    int32_t m_Height = kInitialSize;
    int32_t m_TileSide = 1;
    int32_t m_TileIndex = 0;
    std::vector<AtlasCell> m_Placed;
    std::vector<AtlasCell> m_FreeCorners{AtlasCell()};
    size_t m_Resume = 0;
    std::vector<uint64_t> m_Occupied;
    int32_t m_OccupiedSide = 0;
    size_t m_WordsPerRow = 0;
};

// A glyph bitmap as the atlas stores it: rows of `width` bytes, rotated when the glyph is
// wider than tall (source row j, column i goes to row w - 1 - i, column h - 1 - j).
struct StoredGlyphBitmap
{
    int32_t width = 0;
    int32_t height = 0;
    bool flipped = false;
    std::vector<uint8_t> pixels;
};
StoredGlyphBitmap StoreGlyphBitmap(const uint8_t* pixels, int32_t width, int32_t rows, int32_t pitch);
// Writes the glyph as the atlas stores it straight into a target of the given row pitch.
void WriteStoredGlyph(const uint8_t* pixels, int32_t width, int32_t rows, int32_t pitch, uint8_t* target, std::ptrdiff_t targetPitch);

// The cell a stored glyph takes: stored size plus the padding on every side plus the spacing.
inline AtlasCell GlyphCellSize(int32_t storedWidth, int32_t storedHeight, int32_t padding, int32_t spacing)
{
    AtlasCell cell;
    cell.width = spacing + storedWidth + 2 * padding;
    cell.height = spacing + storedHeight + 2 * padding;
    return cell;
}

// The glyph's texture rectangle in the atlas (its height negative); the spacing is not in it.
Rectf GlyphTextureRect(const AtlasCell& cell, int32_t storedWidth, int32_t storedHeight, int32_t padding, int32_t atlasWidth, int32_t atlasHeight);

// Logs the atlas-limit error of a dynamic font.
void LogAtlasTooLarge(const char* fontName, int32_t limit);
} // namespace TextRendering
