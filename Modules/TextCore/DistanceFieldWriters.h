#pragma once
// The two writers of 8-bit signed distance fields into a glyph atlas (one byte per
// pixel, rows of the atlas width, row numbers growing upward). Both write the glyph's
// rectangle plus a border of `padding` pixels on every side, encode inside points above
// 127.5 and outside points below, and spread the range over padding + 1 pixels on either
// side of the outline. Pixels that would fall outside the atlas are not written.

#include <cstdint>

#include "Modules/TextCore/GlyphTypes.h"

namespace TextCore
{
struct AtlasImage
{
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// From an on/off bitmap (0 off, anything else on; srcWidth x srcRows, rows top to bottom)
// rendered at `sampling` times the glyph's size: each output pixel takes the nearest on
// and off source pixels within padding + 1 output pixels by brute force.
void WriteUpsampledDistanceField(AtlasImage& atlas, const GlyphRect& rect, int32_t padding, const uint8_t* source, int32_t srcWidth, int32_t srcRows,
                                 int32_t sampling);

// From an 8-bit coverage bitmap of the glyph's size: two anti-aliased Euclidean distance
// transforms (of the coverage and of its inverse, built as two jobs when the job system
// runs and `buildInJobs` is set; a caller that is itself a job builds them in place)
// merged into the field.
void WriteAntialiasedDistanceField(AtlasImage& atlas, const GlyphRect& rect, int32_t padding, const uint8_t* source, int32_t srcWidth, int32_t srcRows,
                                   bool buildInJobs = true);
} // namespace TextCore
