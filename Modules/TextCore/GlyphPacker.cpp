#include "Modules/TextCore/GlyphPacker.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace TextCore
{
namespace
{
int32_t CommonLength(int32_t start1, int32_t end1, int32_t start2, int32_t end2)
{
    if (end1 < start2 || end2 < start1)
        return 0;
    return std::min(end1, end2) - std::max(start1, start2);
}

int32_t ContactScore(const GlyphRect& node, int32_t binWidth, int32_t binHeight, const std::vector<GlyphRect>& used)
{
    int32_t score = 0;
    if (node.x == 0 || node.x + node.width == binWidth)
        score += node.height;
    if (node.y == 0 || node.y + node.height == binHeight)
        score += node.width;
    for (const GlyphRect& u : used)
    {
        if (u.x == node.x + node.width || u.x + u.width == node.x)
            score += CommonLength(u.y, u.y + u.height, node.y, node.y + node.height);
        if (u.y == node.y + node.height || u.y + u.height == node.y)
            score += CommonLength(u.x, u.x + u.width, node.x, node.x + node.width);
    }
    return score;
}

bool Overlaps(const GlyphRect& n, const GlyphRect& f)
{
    return (n.x < f.x + f.width) & (n.x + n.width > f.x) & (n.y < f.y + f.height) & (n.y + n.height > f.y);
}

bool Contains(const GlyphRect& outer, const GlyphRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The free list this thread's last placement left. A caller packing glyph after glyph
// hands it straight back, and then it is known to hold no rectangle inside another, so
// only the pieces a split adds need checking. It only decides how much checking a
// placement does, never its result.
thread_local std::vector<GlyphRect> t_LastPrunedList;
thread_local bool t_HasLastPrunedList = false;

bool IsLastPrunedList(const std::vector<GlyphRect>& freeRects)
{
    return t_HasLastPrunedList && freeRects.size() == t_LastPrunedList.size() &&
           (freeRects.empty() || std::memcmp(freeRects.data(), t_LastPrunedList.data(), freeRects.size() * sizeof(GlyphRect)) == 0);
}

// Whether the rectangle has an edge on one of the node's edge lines: its top on the
// node's bottom, its bottom on the node's top, its right on the node's left or its left
// on the node's right.
bool TouchesEdgeLine(const GlyphRect& f, const GlyphRect& n)
{
    return (f.y + f.height == n.y) | (f.y == n.y + n.height) | (f.x + f.width == n.x) | (f.x == n.x + n.width);
}

// Removes every free rectangle the node overlaps, keeping the order of the others, and
// gives the parts each leaves free (below, above, left, right) in `pieces`, in the order
// of the rectangles they come from. `edgeNeighbours` gets the rectangles left in place
// that have an edge on one of the node's edge lines.
void SplitFreeRects(std::vector<GlyphRect>& freeRects, const GlyphRect& n, std::vector<GlyphRect>& pieces, std::vector<GlyphRect>& edgeNeighbours)
{
    pieces.clear();
    edgeNeighbours.clear();
    size_t kept = 0;
    for (size_t i = 0; i < freeRects.size(); ++i)
    {
        const GlyphRect f = freeRects[i];
        if (!Overlaps(n, f))
        {
            if (TouchesEdgeLine(f, n))
                edgeNeighbours.push_back(f);
            freeRects[kept++] = f;
            continue;
        }
        if (f.y < n.y)
            pieces.push_back(GlyphRect{f.x, f.y, f.width, n.y - f.y});
        if (n.y + n.height < f.y + f.height)
            pieces.push_back(GlyphRect{f.x, n.y + n.height, f.width, f.y + f.height - (n.y + n.height)});
        if (f.x < n.x && n.x < f.x + f.width)
            pieces.push_back(GlyphRect{f.x, f.y, n.x - f.x, f.height});
        if (n.x + n.width < f.x + f.width)
            pieces.push_back(GlyphRect{n.x + n.width, f.y, f.x + f.width - (n.x + n.width), f.height});
    }
    freeRects.resize(kept);
}

// Whether rectangle i of the list goes in a prune: when another lies around it, or a
// later one is equal to it.
bool IsPrunedAway(const std::vector<GlyphRect>& rects, size_t i)
{
    const GlyphRect e = rects[i];
    for (size_t j = 0; j < rects.size(); ++j)
        if (j != i && Contains(rects[j], e) && (j > i || !(rects[j] == e)))
            return true;
    return false;
}

// Removes every rectangle that lies inside another; of equal rectangles the last one
// stays. That is what taking each rectangle in turn and dropping whichever of it and a
// later one lies inside the other leaves, in the same order.
void PruneFreeRects(std::vector<GlyphRect>& freeRects)
{
    std::vector<bool> pruned(freeRects.size());
    for (size_t i = 0; i < freeRects.size(); ++i)
        pruned[i] = IsPrunedAway(freeRects, i);
    size_t kept = 0;
    for (size_t i = 0; i < freeRects.size(); ++i)
        if (!pruned[i])
            freeRects[kept++] = freeRects[i];
    freeRects.resize(kept);
}

// The same prune for a list known to hold no rectangle inside another, to which a split
// adds `pieces`. A piece lies inside the rectangle it was cut from, which held none of
// the list's others, so no piece holds one of them and the list's rectangles all stay;
// only the pieces need testing, first against each other (which leaves few) and then
// against the list. A rectangle of the list around a piece overlaps the node's span
// along the piece's side without overlapping the node, so its edge lies on the node's
// edge line there: only `edgeNeighbours` can hold a piece.
void AppendPrunedPieces(std::vector<GlyphRect>& freeRects, const std::vector<GlyphRect>& pieces, const std::vector<GlyphRect>& edgeNeighbours)
{
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        if (IsPrunedAway(pieces, i))
            continue;
        const GlyphRect e = pieces[i];
        bool inside = false;
        for (size_t j = 0; j < edgeNeighbours.size() && !inside; ++j)
            inside = Contains(edgeNeighbours[j], e);
        if (!inside)
            freeRects.push_back(e);
    }
}
} // namespace

bool PackGlyph(GlyphMarshallingStruct& glyph, int32_t padding, int32_t packingMode, int32_t renderMode, int32_t atlasWidth, int32_t atlasHeight,
               std::vector<GlyphRect>& freeRects, std::vector<GlyphRect>& usedRects)
{
    if (packingMode < kGlyphPackingBestShortSideFit || packingMode > kGlyphPackingContactPoint)
        return false;
    const int32_t extra = (renderMode & kRenderModePlain) == 0 ? 1 : 0;
    const int32_t binWidth = atlasWidth - extra, binHeight = atlasHeight - extra;
    const int64_t w64 = int64_t(glyph.glyphRect.width) + extra + 2 * int64_t(padding);
    const int64_t h64 = int64_t(glyph.glyphRect.height) + extra + 2 * int64_t(padding);
    if (w64 <= 0 || h64 <= 0 || w64 > INT_MAX || h64 > INT_MAX)
        return false;
    const int32_t w = int32_t(w64), h = int32_t(h64);

    GlyphRect best{0, 0, 0, 0};
    int64_t bestScore = packingMode == kGlyphPackingContactPoint ? -1 : INT64_MAX;
    int64_t bestTie = INT64_MAX;
    for (const GlyphRect& f : freeRects)
    {
        if ((f.width < w) | (f.height < h))
            continue;
        const int64_t leftoverX = int64_t(f.width) - w, leftoverY = int64_t(f.height) - h;
        const int64_t shortSide = std::min(leftoverX, leftoverY), longSide = std::max(leftoverX, leftoverY);
        int64_t score = 0, tie = 0;
        switch (packingMode)
        {
            case kGlyphPackingBestShortSideFit: score = shortSide, tie = longSide; break;
            case kGlyphPackingBestLongSideFit: score = longSide, tie = shortSide; break;
            case kGlyphPackingBestAreaFit: score = int64_t(f.width) * f.height - int64_t(w) * h, tie = shortSide; break;
            case kGlyphPackingBottomLeft: score = int64_t(f.y) + h, tie = f.x; break;
            default: score = ContactScore(GlyphRect{f.x, f.y, w, h}, binWidth, binHeight, usedRects); break;
        }
        const bool better = packingMode == kGlyphPackingContactPoint ? score > bestScore : (score < bestScore || (score == bestScore && tie < bestTie));
        if (better)
        {
            best = GlyphRect{f.x, f.y, w, h};
            bestScore = score;
            bestTie = tie;
        }
    }
    if (best.height == 0)
        return false;

    const bool pruned = IsLastPrunedList(freeRects);
    thread_local std::vector<GlyphRect> t_Pieces, t_EdgeNeighbours;
    SplitFreeRects(freeRects, best, t_Pieces, t_EdgeNeighbours);
    if (pruned)
        AppendPrunedPieces(freeRects, t_Pieces, t_EdgeNeighbours);
    else
    {
        freeRects.insert(freeRects.end(), t_Pieces.begin(), t_Pieces.end());
        PruneFreeRects(freeRects);
    }
    t_LastPrunedList = freeRects;
    t_HasLastPrunedList = true;
    usedRects.push_back(best);
    glyph.glyphRect.x = best.x + padding + extra;
    glyph.glyphRect.y = best.y + padding + extra;
    return true;
}
} // namespace TextCore
