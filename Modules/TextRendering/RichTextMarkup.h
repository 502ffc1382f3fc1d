#pragma once
// Rich-text markup of the text module's texts: bold "<b>", italic "<i>", "<color=...>",
// "<size=n>", "<material=n>" and inline quads "<quad .../>" placed in the text. The
// layout scans a text once into tag records and applies them as it reaches them. Markup
// is all or nothing: a text whose tags do not nest properly gets no records at all and is
// laid out with its tags visible.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace TextRendering
{
enum RichTextTagKind : int32_t
{
    kRichTextBold = 1 << 0,
    kRichTextItalic = 1 << 1,
    kRichTextColor = 1 << 2,
    kRichTextSize = 1 << 3,
    kRichTextMaterial = 1 << 4,
    kRichTextQuad = 1 << 5,
    kRichTextClosing = 0x8000,
};

struct RichTextTag
{
    int32_t start = 0;   // index of the tag's "<"
    int32_t length = 0;  // characters up to and including the ">"; 0 for an implicit close
    int32_t reserved = 0;
    ColorRGBA32 color = ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF);
    int32_t size = 0;
    int32_t materialIndex = 0;
    float quadX = 0.0f;
    float quadY = 0.0f;
    float quadWidth = 1.0f;
    float quadHeight = 1.0f;
    int32_t kind = 0;
};

// Fills tags with the text's tag records in text order; empty when the text has no tags
// or its tags do not nest. Returns whether any record is left.
bool ScanRichTextTags(const uint16_t* text, int32_t length, dynamic_array<RichTextTag>& tags);

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" (hexadecimal, either case) or a colour name,
// case-insensitive; false for anything else.
bool ParseRichTextColor(const char* text, int32_t length, ColorRGBA32& color);
} // namespace TextRendering
