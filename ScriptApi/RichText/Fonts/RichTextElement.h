#pragma once
// The records the rich-text layout places: the base text element (a font character or a
// sprite character, its code point, glyph and scale) and the font's character entry.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/TextCoreModule/Glyph.h"

namespace RichText
{
enum class RichTextElementType : uint8_t
{
    None = 0,
    Character = 1,
    Sprite = 2,
};

class RichTextElement : public ScriptRuntime::Object
{
public:
    RichTextElementType elementType() const { return m_ElementType; }
    uint32_t unicode() const { return m_Unicode; }
    void set_unicode(uint32_t value) { m_Unicode = value; }
    const ScriptRuntime::Ref<NuvroEngine::TextCore::Glyph>& glyph() const { return m_Glyph; }
    void set_glyph(ScriptRuntime::Ref<NuvroEngine::TextCore::Glyph> value) { m_Glyph = std::move(value); }
    uint32_t glyphIndex() const { return m_GlyphIndex; }
    void set_glyphIndex(uint32_t value) { m_GlyphIndex = value; }
    float scale() const { return m_Scale; }
    void set_scale(float value) { m_Scale = value; }

    RichTextElementType m_ElementType;
    uint32_t m_Unicode;
    ScriptRuntime::Ref<NuvroEngine::TextCore::Glyph> m_Glyph;
    uint32_t m_GlyphIndex;
    float m_Scale;
};

// One character of a font asset: a font element with scale 1.
class RichCharacterEntry : public RichTextElement
{
public:
    void ctor()
    {
        m_ElementType = RichTextElementType::Character;
        m_Scale = 1.0f;
    }
    // The glyph index is the glyph's own; a null glyph raises the null-reference error.
    void ctor(uint32_t unicode, ScriptRuntime::Ref<NuvroEngine::TextCore::Glyph> glyph)
    {
        ctor();
        m_Unicode = unicode;
        m_GlyphIndex = glyph->index();
        m_Glyph = std::move(glyph);
    }
    // No glyph until the font asset looks the index up.
    void ctor(uint32_t unicode, uint32_t glyphIndex)
    {
        ctor();
        m_Unicode = unicode;
        m_GlyphIndex = glyphIndex;
    }
};
} // namespace RichText
