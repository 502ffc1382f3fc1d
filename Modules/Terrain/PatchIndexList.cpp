/*
 * Builds the triangle index lists for a terrain patch of 16 by 16 cells, one for each combination
 * of stitched and plain edges. A stitched edge uses every second of its points, so it runs in
 * eight segments of two cells. BuildPatchIndexList covers the patch in three parts that must meet
 * without gap or overlap: strips along stitched edges, pieces at the corners they touch, and plain
 * cells for the rest. GetPatchIndexList serves the sixteen finished lists from a cache built once.
 */
#include "Modules/Terrain/Public/PatchIndexList.h"

#include <array>

namespace
{
// A point of the patch grid; column and row both run from 0 to 16.
struct GridPoint
{
    int column;
    int row;
};

class PatchIndexListBuilder
{
public:
    explicit PatchIndexListBuilder(uint16_t* out) : m_Out(out) {}
    uint32_t Count() const { return m_Count; }

    void Triangle(GridPoint a, GridPoint b, GridPoint c)
    {
        m_Out[m_Count++] = Vertex(a);
        m_Out[m_Count++] = Vertex(b);
        m_Out[m_Count++] = Vertex(c);
    }
    // A triangle of a corner piece written for corner 2 (column 0, row 0), moved onto
    // another corner by mirroring; one mirror reverses the order so the winding stays.
    void CornerTriangle(int corner, GridPoint a, GridPoint b, GridPoint c)
    {
        // Corners 1 and 3 lie on column 16, corners 0 and 1 on row 16. Point (2, 0) becomes (14,
        // 0) for corner 3. Mirroring both ways amounts to a half turn, which keeps the winding, so
        // the order is reversed for a single mirror only.
        const bool mirrorColumn = corner == 1 || corner == 3;
        const bool mirrorRow = corner == 0 || corner == 1;
        auto place = [&](GridPoint p) { return GridPoint{mirrorColumn ? 16 - p.column : p.column, mirrorRow ? 16 - p.row : p.row}; };
        if (mirrorColumn != mirrorRow)
            Triangle(place(c), place(b), place(a));
        else
            Triangle(place(a), place(b), place(c));
    }

private:
    // Points are numbered row by row, so the patch's vertices must be stored in that order.
    static uint16_t Vertex(GridPoint p) { return uint16_t(p.row * kPatchGridSide + p.column); }

    uint16_t* m_Out;
    uint32_t m_Count = 0;
};

// The cells between a stitched edge and the first inner line, at edge positions 2..14.
void AppendStitchedStrip(PatchIndexListBuilder& out, int edge)
{
    for (int k = 1; k <= 6; ++k)
    {
        // Each step covers two cells with three triangles and leaves out the edge point at mid.
        // For k = 1 the edge goes straight from 2 to 4 and both ends join the inner point at 3.
        // The four cases order their points differently to keep one winding.
        const int e0 = 2 * k, mid = 2 * k + 1, e2 = 2 * k + 2;
        switch (edge)
        {
        case 0: {
            auto E = [](int t) { return GridPoint{0, t}; };
            auto I = [](int t) { return GridPoint{1, t}; };
            out.Triangle(I(e0), E(e0), I(mid));
            out.Triangle(E(e0), E(e2), I(mid));
            out.Triangle(E(e2), I(e2), I(mid));
            break;
        }
        case 1: {
            auto E = [](int t) { return GridPoint{16, t}; };
            auto I = [](int t) { return GridPoint{15, t}; };
            out.Triangle(I(e0), I(mid), E(e0));
            out.Triangle(E(e0), I(mid), E(e2));
            out.Triangle(E(e2), I(mid), I(e2));
            break;
        }
        case 2: {
            auto E = [](int t) { return GridPoint{t, 16}; };
            auto I = [](int t) { return GridPoint{t, 15}; };
            out.Triangle(E(e0), I(mid), I(e0));
            out.Triangle(I(mid), E(e0), E(e2));
            out.Triangle(E(e2), I(e2), I(mid));
            break;
        }
        default: {
            auto E = [](int t) { return GridPoint{t, 0}; };
            auto I = [](int t) { return GridPoint{t, 1}; };
            out.Triangle(E(e0), I(e0), I(mid));
            out.Triangle(I(mid), E(e2), E(e0));
            out.Triangle(E(e2), I(mid), I(e2));
            break;
        }
        }
    }
}

// The fan around the corner's diagonal inner vertex over the cells that neither the
// strips nor the interior cover. `columnEdgeStitched` is the edge along the corner's
// column (0 or 1), `rowEdgeStitched` the edge along its row (3 or 2).
void AppendCornerPiece(PatchIndexListBuilder& out, int corner, bool columnEdgeStitched, bool rowEdgeStitched)
{
    const GridPoint C{0, 0}, D{1, 1};
    if (columnEdgeStitched && rowEdgeStitched)
    {
        out.CornerTriangle(corner, D, {0, 2}, {1, 2});
        out.CornerTriangle(corner, {2, 0}, D, {2, 1});
        out.CornerTriangle(corner, D, C, {0, 2});
        out.CornerTriangle(corner, D, {2, 0}, C);
    }
    else if (columnEdgeStitched)
    {
        // With one edge stitched, the piece fills the two cells beside that edge, rows 0 to 2 of
        // column 0; the interior loop covers the rest of the corner. With both stitched it fills
        // three cells.
        out.CornerTriangle(corner, {1, 2}, D, {0, 2});
        out.CornerTriangle(corner, D, C, {0, 2});
        out.CornerTriangle(corner, C, D, {1, 0});
    }
    else
    {
        out.CornerTriangle(corner, D, C, {0, 1});
        out.CornerTriangle(corner, {2, 0}, D, {2, 1});
        out.CornerTriangle(corner, D, {2, 0}, C);
    }
}

// The buffer must hold the longest list, that of mask 15 with no stitched edge: 16 · 16 cells of
// two triangles, or 1536 indices. Mask 0 gives 392 interior, 72 strip and 16 corner triangles, or
// 1440 indices.
uint32_t BuildPatchIndexList(uint32_t mask, uint16_t* indices)
{
    PatchIndexListBuilder out(indices);
    // A set bit means the edge is plain; a clear bit means it is stitched.
    auto stitched = [mask](int edge) { return (mask & (1u << edge)) == 0; };
    for (int edge = 0; edge < 4; ++edge)
        if (stitched(edge))
            AppendStitchedStrip(out, edge);
    // Corners: 0 (edges 0, 2), 1 (edges 1, 2), 2 (edges 0, 3), 3 (edges 1, 3).
    static constexpr int kCornerColumnEdge[4] = {0, 1, 0, 1};
    // Both tables must agree with the mirroring in CornerTriangle, which decides where a corner's
    // piece lands.
    static constexpr int kCornerRowEdge[4] = {2, 2, 3, 3};
    for (int corner = 0; corner < 4; ++corner)
    {
        const bool columnEdge = stitched(kCornerColumnEdge[corner]);
        const bool rowEdge = stitched(kCornerRowEdge[corner]);
        if (columnEdge || rowEdge)
            AppendCornerPiece(out, corner, columnEdge, rowEdge);
    }
    // A stitched edge takes its outermost line of cells out of the interior, because the strip and
    // corner pieces cover it.
    const int firstRow = stitched(3) ? 1 : 0, lastRow = stitched(2) ? 14 : 15;
    const int firstColumn = stitched(0) ? 1 : 0, lastColumn = stitched(1) ? 14 : 15;
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c)
        {
            const GridPoint v{c, r};
            out.Triangle(v, {c, r + 1}, {c + 1, r + 1});
            out.Triangle(v, {c + 1, r + 1}, {c + 1, r});
        }
    return out.Count();
}

struct PatchIndexListCache
{
    PatchIndexListCache()
    {
        for (uint32_t mask = 0; mask < 16; ++mask)
            counts[mask] = BuildPatchIndexList(mask, lists[mask].data());
    }
    // Lists differ in length and the entries past a list's count stay 0, so a reader has to go by
    // the count.
    std::array<std::array<uint16_t, kPatchMaxIndexCount>, 16> lists{};
    std::array<uint32_t, 16> counts{};
};
} // namespace

const uint16_t* GetPatchIndexList(uint32_t mask, uint32_t& outCount)
{
    // Built on the first request from any thread; read-only afterwards.
    static const PatchIndexListCache cache;
    // Only the low four bits select a list, so other bits in the mask have no effect. The returned
    // pointer stays valid, as the cache is static.
    outCount = cache.counts[mask & 15];
    return cache.lists[mask & 15].data();
}
