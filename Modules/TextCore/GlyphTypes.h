#pragma once
// The records the glyph atlas tools share with script code, laid out the same on both
// sides: pixel rectangles (x right, y up from the atlas's bottom-left corner), glyph
// records, kerning pair records and face metrics, and the packing and render modes.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

namespace TextCore
{
struct GlyphRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const GlyphRect& other) const = default;
};
static_assert(sizeof(GlyphRect) == 16);

struct GlyphMetrics
{
    float width = 0.0f;
    float height = 0.0f;
    float horizontalBearingX = 0.0f;
    float horizontalBearingY = 0.0f;
    float horizontalAdvance = 0.0f;
};

struct GlyphMarshallingStruct
{
    uint32_t index = 0;
    GlyphMetrics metrics;
    GlyphRect glyphRect;
    float scale = 1.0f;
    int32_t atlasIndex = 0;
};
static_assert(sizeof(GlyphMarshallingStruct) == 48);

struct GlyphValueRecord
{
    float xPlacement = 0.0f;
    float yPlacement = 0.0f;
    float xAdvance = 0.0f;
    float yAdvance = 0.0f;
};

struct GlyphAdjustmentRecord
{
    uint32_t glyphIndex = 0;
    GlyphValueRecord glyphValueRecord;
};

struct GlyphPairAdjustmentRecord
{
    GlyphAdjustmentRecord firstAdjustmentRecord;
    GlyphAdjustmentRecord secondAdjustmentRecord;
};
static_assert(sizeof(GlyphPairAdjustmentRecord) == 40);

struct FaceInfo
{
    core::string familyName;
    core::string styleName;
    int32_t pointSize = 0;
    float scale = 0.0f;
    float lineHeight = 0.0f;
    float ascentLine = 0.0f;
    float capLine = 0.0f;
    float meanLine = 0.0f;
    float baseline = 0.0f;
    float descentLine = 0.0f;
    float superscriptOffset = 0.0f;
    float superscriptSize = 0.0f;
    float subscriptOffset = 0.0f;
    float subscriptSize = 0.0f;
    float underlineOffset = 0.0f;
    float underlineThickness = 0.0f;
    float strikethroughOffset = 0.0f;
    float strikethroughThickness = 0.0f;
    float tabWidth = 0.0f;
};

enum GlyphPackingMode : int32_t
{
    kGlyphPackingBestShortSideFit = 0,
    kGlyphPackingBestLongSideFit = 1,
    kGlyphPackingBestAreaFit = 2,
    kGlyphPackingBottomLeft = 3,
    kGlyphPackingContactPoint = 4,
};

// Bits of a render mode: 0x10 plain coverage, 0x20 upsampled distance field (0x1000 ..
// 0x8000 give its sampling factor 1 .. 32), 0x40 anti-aliased distance transform; 0x2 a
// bitmap converted to one byte per pixel.
enum GlyphRenderMode : int32_t
{
    kGlyphRenderAntialiasedUnhinted = 4117,
    kGlyphRenderMonochromeUnhinted = 4118,
    kGlyphRenderAntialiasedHinted = 4121,
    kGlyphRenderMonochromeHinted = 4122,
    kGlyphRenderDistanceField = 4138,
    kGlyphRenderDistanceFieldX8 = 8234,
    kGlyphRenderDistanceFieldX16 = 16426,
    kGlyphRenderDistanceFieldX32 = 32810,
    kGlyphRenderAntialiasedDistanceFieldUnhinted = 4165,
    kGlyphRenderAntialiasedDistanceFieldHinted = 4169,
};

constexpr int32_t kRenderModePlain = 0x10;
constexpr int32_t kRenderModeUpsampledField = 0x20;
constexpr int32_t kRenderModeAntialiasedField = 0x40;
constexpr int32_t kRenderModeConverted = 0x2;
} // namespace TextCore
