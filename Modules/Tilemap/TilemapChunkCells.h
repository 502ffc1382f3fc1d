#pragma once
// The cells of one chunk in drawing order, and where each painted cell's sprite is placed:
// shared by the chunk builds and the individual tile nodes, so that both draw a tile at
// the same spot with the same colour.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapChunks.h"

// Visits (cell, tile) of the chunk: rows in build order, and in each row the cells (any z)
// by lowest or highest x first as the sort order says.
template<typename Visit>
void ForEachTilemapChunkCell(const Tilemap::TileMap& tiles, const TilemapChunkLayout& layout, TilemapChunkCoord chunk, Visit&& visit)
{
    for (int32_t row = 0; row < layout.height; ++row)
    {
        const int32_t y = layout.RowY(chunk.y, row);
        const int64_t xMin = int64_t(chunk.x) * layout.width + layout.RowShift(row);
        const int64_t xMax = xMin + layout.width - 1;
        if (xMax < std::numeric_limits<int32_t>::min() || xMin > std::numeric_limits<int32_t>::max())
            continue;
        const int32_t low = int32_t(std::max<int64_t>(xMin, std::numeric_limits<int32_t>::min()));
        const int32_t high = int32_t(std::min<int64_t>(xMax, std::numeric_limits<int32_t>::max()));
        // One search per row: the row's cells follow each other in the map's order.
        if (layout.CellsLeftward())
        {
            auto cell = tiles.upper_bound(Vector3Int(high, y, std::numeric_limits<int32_t>::max()));
            while (cell != tiles.begin())
            {
                --cell;
                if (cell->first.y != y || cell->first.x < low)
                    break;
                visit(cell->first, cell->second);
            }
        }
        else
        {
            for (auto cell = tiles.lower_bound(Vector3Int(low, y, std::numeric_limits<int32_t>::min())); cell != tiles.end() && cell->first.y == y && cell->first.x <= high;
                 ++cell)
                visit(cell->first, cell->second);
        }
    }
}

// The matrix that places a tile's sprite in the tilemap's local space (orientation x the
// tile's matrix, moved to the cell plus the anchor offset) and the tile's colour; an index
// outside its array gives the identity or white.
class TilemapTilePlacement
{
public:
    TilemapTilePlacement(const TilemapChunkBuildSettings& settings, const Tilemap& tilemap);
    Matrix4x4f MatrixOf(const Vector3Int& cell, const Tile& tile);
    // The same in two parts: orientation x the tile's matrix (valid until the next call),
    // and the translation that replaces its own (its own plus the cell's position).
    const Matrix4x4f& OrientedMatrixOf(const Tile& tile);
    Vector3f TranslationOf(const Vector3Int& cell, const Matrix4x4f& oriented) const
    {
        Vector3f offset = m_Settings.anchorOffset;
        if (m_Layout != nullptr)
        {
            const Vector3f lattice(static_cast<float>(cell.x), static_cast<float>(cell.y), static_cast<float>(cell.z));
            const Vector3f local = m_Layout->CellToLocal(m_Settings.grid, lattice);
            offset += m_Settings.grid.swizzle == kXYZ ? local : ApplyCellSwizzle(m_Settings.grid.swizzle, local);
        }
        return Vector3f(oriented.m_Data[12] + offset.x, oriented.m_Data[13] + offset.y, oriented.m_Data[14] + offset.z);
    }
    ColorRGBAf ColorOf(const Tile& tile) const
    {
        return tile.m_TileColorIndex < m_Colors.size() ? m_Colors[tile.m_TileColorIndex].m_Data : ColorRGBAf(1, 1, 1, 1);
    }

private:
    const TilemapChunkBuildSettings& m_Settings;
    const Tilemap::MatrixArray& m_Matrices;
    const Tilemap::ColorArray& m_Colors;
    // Null without a grid: every cell lies at the origin.
    const ICellLayout* m_Layout;
    bool m_OrientationIsIdentity;
    // Neighbouring tiles mostly share their matrix: orientation x tile matrix is kept for
    // the last matrix index.
    uint32_t m_LastMatrixIndex = 0xFFFFFFFEu;
    Matrix4x4f m_Oriented;
};
