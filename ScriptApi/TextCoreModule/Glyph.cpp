/*
 * Describes the glyph types to the script runtime: two plain structs, and a class that holds one
 * of each by value. Member pointers pair every script-side name with its C++ member, so a renamed
 * or added member has to be carried over here by hand. The structs expose fields alone, while the
 * class adds a constructor and accessors.
 */
#include "ScriptApi/TextCoreModule/Glyph.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

using NuvroEngine::TextCore::Glyph;
using NuvroEngine::TextCore::GlyphMetrics;
using NuvroEngine::TextCore::GlyphRect;

NUVRO_SCRIPT_STRUCT(NuvroEngine::TextCore::GlyphMetrics, "NuvroEngine.TextCoreModule.dll", "NuvroEngine.TextCore", "GlyphMetrics")
{
    c.Field("m_Width", &GlyphMetrics::m_Width);
    c.Field("m_Height", &GlyphMetrics::m_Height);
    c.Field("m_HorizontalBearingX", &GlyphMetrics::m_HorizontalBearingX);
    c.Field("m_HorizontalBearingY", &GlyphMetrics::m_HorizontalBearingY);
    c.Field("m_HorizontalAdvance", &GlyphMetrics::m_HorizontalAdvance);
}

// Stored in a font asset's lists of its atlas's free and used rectangles.
NUVRO_SCRIPT_STRUCT(NuvroEngine::TextCore::GlyphRect, "NuvroEngine.TextCoreModule.dll", "NuvroEngine.TextCore", "GlyphRect")
{
    // Of the three types here, only this one carries the serializable flag.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_X", &GlyphRect::m_X);
    c.Field("m_Y", &GlyphRect::m_Y);
    c.Field("m_Width", &GlyphRect::m_Width);
    c.Field("m_Height", &GlyphRect::m_Height);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::TextCore::Glyph, ScriptRuntime::Object, "NuvroEngine.TextCoreModule.dll", "NuvroEngine.TextCore", "Glyph")
{
    c.Field("m_Index", &Glyph::m_Index);
    c.Field("m_Metrics", &Glyph::m_Metrics);
    c.Field("m_GlyphRect", &Glyph::m_GlyphRect);
    c.Field("m_Scale", &Glyph::m_Scale);
    c.Field("m_AtlasIndex", &Glyph::m_AtlasIndex);
    // The cast spells out the full constructor signature, so changing the parameters in the header
    // without changing them here stops the build.
    c.Method(".ctor", static_cast<void (Glyph::*)(uint32_t, GlyphMetrics, GlyphRect, float, int32_t)>(&Glyph::ctor));
    // Struct values go through these accessors as copies: editing what get_metrics returned
    // changes nothing in the glyph until set_metrics writes it back.
    c.Method("get_index", &Glyph::index);
    c.Method("set_index", &Glyph::set_index);
    c.Method("get_metrics", &Glyph::metrics);
    c.Method("set_metrics", &Glyph::set_metrics);
    c.Method("get_glyphRect", &Glyph::glyphRect);
    c.Method("set_glyphRect", &Glyph::set_glyphRect);
    c.Method("get_scale", &Glyph::scale);
    c.Method("set_scale", &Glyph::set_scale);
    c.Method("get_atlasIndex", &Glyph::atlasIndex);
    c.Method("set_atlasIndex", &Glyph::set_atlasIndex);
}
