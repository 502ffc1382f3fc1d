#pragma once
// Places glyph rectangles into an atlas by maximal free rectangles: the atlas's free
// space is a list of possibly overlapping maximal rectangles, a new node goes into one
// chosen by the packing mode's score (ties to the earlier rectangle), every free
// rectangle the node overlaps is split into what it leaves free, and rectangles inside
// others are pruned. The caller owns both lists and hands them in on every call; an empty
// atlas is one free rectangle over it and no used rectangle.

#include <cstdint>
#include <vector>

#include "Modules/TextCore/GlyphTypes.h"

namespace TextCore
{
// Places the glyph (its glyphRect width and height are its pixel size) with `padding`
// pixels on each side, and one more pixel for the distance-field render modes. On
// success the glyph's x and y are set and the node is added to the used list; on failure
// (no free rectangle large enough, an unknown mode) nothing changes.
bool PackGlyph(GlyphMarshallingStruct& glyph, int32_t padding, int32_t packingMode, int32_t renderMode, int32_t atlasWidth, int32_t atlasHeight,
               std::vector<GlyphRect>& freeRects, std::vector<GlyphRect>& usedRects);
} // namespace TextCore
