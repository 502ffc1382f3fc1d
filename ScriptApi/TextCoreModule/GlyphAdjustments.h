#pragma once
// The engine's pair positioning records as scripts see them: how a glyph's placement and
// advance change, for one glyph and for an ordered pair, in the font engine's layout.

#include <cstdint>

namespace NuvroEngine::TextCore::LowLevel
{
struct GlyphValueRecord
{
    float m_XPlacement;
    float m_YPlacement;
    float m_XAdvance;
    float m_YAdvance;

    float xPlacement() const { return m_XPlacement; }
    float yPlacement() const { return m_YPlacement; }
    float xAdvance() const { return m_XAdvance; }
    float yAdvance() const { return m_YAdvance; }
};

struct GlyphAdjustmentRecord
{
    uint32_t m_GlyphIndex;
    GlyphValueRecord m_GlyphValueRecord;

    uint32_t glyphIndex() const { return m_GlyphIndex; }
    GlyphValueRecord glyphValueRecord() const { return m_GlyphValueRecord; }
};

struct GlyphPairAdjustmentRecord
{
    GlyphAdjustmentRecord m_FirstAdjustmentRecord;
    GlyphAdjustmentRecord m_SecondAdjustmentRecord;

    GlyphAdjustmentRecord firstAdjustmentRecord() const { return m_FirstAdjustmentRecord; }
    GlyphAdjustmentRecord secondAdjustmentRecord() const { return m_SecondAdjustmentRecord; }
};
static_assert(sizeof(GlyphPairAdjustmentRecord) == 40, "pair records cross to the font engine in its layout");
} // namespace NuvroEngine::TextCore::LowLevel
