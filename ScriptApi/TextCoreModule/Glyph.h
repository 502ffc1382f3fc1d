#pragma once
// The engine's glyph record as scripts see it: the glyph's index in its face, its metrics,
// its rectangle in the atlas (pixels), its scale and the index of its atlas texture.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace NuvroEngine::TextCore
{
struct GlyphMetrics
{
    float m_Width;
    float m_Height;
    float m_HorizontalBearingX;
    float m_HorizontalBearingY;
    float m_HorizontalAdvance;
};

struct GlyphRect
{
    int32_t m_X;
    int32_t m_Y;
    int32_t m_Width;
    int32_t m_Height;
};

class Glyph : public ScriptRuntime::Object
{
public:
    void ctor(uint32_t index, GlyphMetrics metrics, GlyphRect glyphRect, float scale, int32_t atlasIndex)
    {
        m_Index = index;
        m_Metrics = metrics;
        m_GlyphRect = glyphRect;
        m_Scale = scale;
        m_AtlasIndex = atlasIndex;
    }

    uint32_t index() const { return m_Index; }
    void set_index(uint32_t value) { m_Index = value; }
    GlyphMetrics metrics() const { return m_Metrics; }
    void set_metrics(GlyphMetrics value) { m_Metrics = value; }
    GlyphRect glyphRect() const { return m_GlyphRect; }
    void set_glyphRect(GlyphRect value) { m_GlyphRect = value; }
    float scale() const { return m_Scale; }
    void set_scale(float value) { m_Scale = value; }
    int32_t atlasIndex() const { return m_AtlasIndex; }
    void set_atlasIndex(int32_t value) { m_AtlasIndex = value; }

    uint32_t m_Index;
    GlyphMetrics m_Metrics;
    GlyphRect m_GlyphRect;
    float m_Scale;
    int32_t m_AtlasIndex;
};
} // namespace NuvroEngine::TextCore
