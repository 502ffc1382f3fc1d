#pragma once
// Test support of the glyph packer: the split and prune of one placement step by step as the
// method describes it. The split walks the free list and erases each rectangle the node cuts
// where it stands; the prune takes each rectangle in turn against every later one, dropping
// one that another contains (of equal ones the last stays). The packer must leave every list
// exactly as this does; the packing benchmark runs it as its second anchor.

#include <cstddef>
#include <vector>

#include "Modules/TextCore/GlyphPacker.h"

namespace TextCore
{
inline void StepByStepSplitAndPrune(std::vector<GlyphRect>& freeRects, const GlyphRect& n)
{
    auto overlaps = [](const GlyphRect& a, const GlyphRect& f) {
        return a.x < f.x + f.width && a.x + a.width > f.x && a.y < f.y + f.height && a.y + a.height > f.y;
    };
    auto contains = [](const GlyphRect& outer, const GlyphRect& inner) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    };
    for (size_t i = 0; i < freeRects.size();)
    {
        const GlyphRect f = freeRects[i];
        if (!overlaps(n, f))
        {
            ++i;
            continue;
        }
        if (f.y < n.y)
            freeRects.push_back(GlyphRect{f.x, f.y, f.width, n.y - f.y});
        if (n.y + n.height < f.y + f.height)
            freeRects.push_back(GlyphRect{f.x, n.y + n.height, f.width, f.y + f.height - (n.y + n.height)});
        if (f.x < n.x && n.x < f.x + f.width)
            freeRects.push_back(GlyphRect{f.x, f.y, n.x - f.x, f.height});
        if (n.x + n.width < f.x + f.width)
            freeRects.push_back(GlyphRect{n.x + n.width, f.y, f.x + f.width - (n.x + n.width), f.height});
        freeRects.erase(freeRects.begin() + std::ptrdiff_t(i));
    }
    for (size_t i = 0; i < freeRects.size(); ++i)
        for (size_t j = i + 1; j < freeRects.size(); ++j)
        {
            if (contains(freeRects[j], freeRects[i]))
            {
                freeRects.erase(freeRects.begin() + std::ptrdiff_t(i));
                --i;
                break;
            }
            if (contains(freeRects[i], freeRects[j]))
            {
                freeRects.erase(freeRects.begin() + std::ptrdiff_t(j));
                --j;
            }
        }
}
} // namespace TextCore
