/*
 * Registers the text element, its kind enum and the character entry with the script runtime; the
 * behaviour itself is inline in the header. The character entry names the text element as its
 * base, so the shared fields and accessors are registered once, on the base.
 */
#include "ScriptApi/RichText/Fonts/RichTextElement.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

using RichText::RichCharacterEntry;
using RichText::RichTextElement;
using RichText::RichTextElementType;

// An enum is registered with the struct macro, its values added by name. Character is 1 and Sprite
// is 2; the zero value None has no script name here.
NUVRO_SCRIPT_STRUCT(RichText::RichTextElementType, "Nuvro.RichText.dll", "RichText", "TextElementType")
{
    c.EnumValue("Character", RichTextElementType::Character);
    c.EnumValue("Sprite", RichTextElementType::Sprite);
}

NUVRO_SCRIPT_CLASS(RichText::RichTextElement, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichTextElement")
{
    c.Field("m_ElementType", &RichTextElement::m_ElementType);
    c.Field("m_Unicode", &RichTextElement::m_Unicode);
    c.Field("m_Glyph", &RichTextElement::m_Glyph);
    c.Field("m_GlyphIndex", &RichTextElement::m_GlyphIndex);
    c.Field("m_Scale", &RichTextElement::m_Scale);
    // The kind has a getter but no setter: a constructor decides it, as RichCharacterEntry's does.
    c.Method("get_elementType", &RichTextElement::elementType);
    c.Method("get_unicode", &RichTextElement::unicode);
    c.Method("set_unicode", &RichTextElement::set_unicode);
    c.Method("get_glyph", &RichTextElement::glyph);
    c.Method("set_glyph", &RichTextElement::set_glyph);
    c.Method("get_glyphIndex", &RichTextElement::glyphIndex);
    c.Method("set_glyphIndex", &RichTextElement::set_glyphIndex);
    c.Method("get_scale", &RichTextElement::scale);
    c.Method("set_scale", &RichTextElement::set_scale);
}

NUVRO_SCRIPT_CLASS(RichText::RichCharacterEntry, RichText::RichTextElement, "Nuvro.RichText.dll", "RichText", "RichCharacterEntry")
{
    // The casts pick one overload each, since the address of ctor alone would be ambiguous. Both
    // overloads share the name ".ctor" and differ only in the second parameter, a glyph or a glyph
    // index.
    c.Method(".ctor", static_cast<void (RichCharacterEntry::*)(uint32_t, ScriptRuntime::Ref<NuvroEngine::TextCore::Glyph>)>(&RichCharacterEntry::ctor));
    c.Method(".ctor", static_cast<void (RichCharacterEntry::*)(uint32_t, uint32_t)>(&RichCharacterEntry::ctor));
}
