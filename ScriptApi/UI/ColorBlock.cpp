/*
 * Supplies the default values, equality and hash of the colour block and describes the block to
 * the script runtime. Equality has a typed form that does the comparing and a boxed form that
 * checks the class and then hands over to it; the operators in the header use the typed form too.
 * The registration at the end lists the private fields, with the earlier names some of them were
 * saved under, and the accessors scripts call.
 */
#include "ScriptApi/UI/ColorBlock.h"

#include <bit>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"

namespace NuvroEngine::UI
{
namespace
{
// Maps 0..255 to 0..1, so 245 becomes about 0.961 and 128 about 0.502. The casts come before the
// division, which would otherwise need integer operands to be converted later.
NuvroEngine::Color ColorFromBytes(int r, int g, int b, int a)
{
    return NuvroEngine::Color{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
}
} // namespace

ColorBlock ColorBlock::defaultColorBlock()
{
    ColorBlock block{};
    block.m_NormalColor = ColorFromBytes(255, 255, 255, 255);
    block.m_HighlightedColor = ColorFromBytes(245, 245, 245, 255);
    block.m_PressedColor = ColorFromBytes(200, 200, 200, 255);
    // The same grey as the pressed colour; only the alpha, about one half, tells the two apart.
    block.m_DisabledColor = ColorFromBytes(200, 200, 200, 128);
    block.m_ColorMultiplier = 1.0f;
    block.m_FadeDuration = 0.1f;
    return block;
}

bool ColorBlock::Equals(const ColorBlock& other) const
{
    using NuvroEngine::Color;
    // All six members must match. The two floats are compared exactly, so a block whose multiplier
    // or duration is NaN does not equal even itself.
    return Color::op_Equality(m_NormalColor, other.m_NormalColor) && Color::op_Equality(m_HighlightedColor, other.m_HighlightedColor) &&
           Color::op_Equality(m_PressedColor, other.m_PressedColor) && Color::op_Equality(m_DisabledColor, other.m_DisabledColor) &&
           m_ColorMultiplier == other.m_ColorMultiplier && m_FadeDuration == other.m_FadeDuration;
}

bool ColorBlock::Equals(ScriptRuntime::Object* other) const
{
    // The null test has to come first, and the class must match exactly before the unboxed memory
    // may be read as a ColorBlock.
    if (other == nullptr || ScriptRuntime::GetObjectClass(other) != ScriptRuntime::ClassOf<ColorBlock>())
        return false;
    return Equals(*static_cast<const ColorBlock*>(ScriptRuntime::Unbox(other)));
}

int32_t ColorBlock::GetHashCode() const
{
    // Unsigned arithmetic makes the overflow wrap, which is well defined; the signed type is
    // applied only to the final result.
    uint32_t hash = 17;
    const float fields[] = {m_NormalColor.r,      m_NormalColor.g,      m_NormalColor.b,      m_NormalColor.a,      m_HighlightedColor.r, m_HighlightedColor.g,
                            m_HighlightedColor.b, m_HighlightedColor.a, m_PressedColor.r,     m_PressedColor.g,     m_PressedColor.b,     m_PressedColor.a,
                            m_DisabledColor.r,    m_DisabledColor.g,    m_DisabledColor.b,    m_DisabledColor.a,    m_ColorMultiplier,    m_FadeDuration};
    // Each step multiplies by 31 and adds the field's raw bits, so position counts: the first step
    // gives 17 * 31 = 527 plus the bits of the normal colour's red. Reordering the array changes
    // every hash that depends on it.
    for (float field : fields)
        hash = hash * 31u + std::bit_cast<uint32_t>(field);
    return static_cast<int32_t>(hash);
}
} // namespace NuvroEngine::UI

using NuvroEngine::Serialization::FormerlySerializedAs;
using NuvroEngine::UI::ColorBlock;

NUVRO_SCRIPT_STRUCT(ColorBlock, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ColorBlock")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    FormerlySerializedAs(c.Field("m_NormalColor", &ColorBlock::m_NormalColor, ScriptRuntime::kFieldPrivate), "normalColor");
    // The calls are nested because each returns the field it was given, which lets this one field
    // carry two former names.
    FormerlySerializedAs(FormerlySerializedAs(c.Field("m_HighlightedColor", &ColorBlock::m_HighlightedColor, ScriptRuntime::kFieldPrivate), "highlightedColor"),
                         "m_SelectedColor");
    FormerlySerializedAs(c.Field("m_PressedColor", &ColorBlock::m_PressedColor, ScriptRuntime::kFieldPrivate), "pressedColor");
    FormerlySerializedAs(c.Field("m_DisabledColor", &ColorBlock::m_DisabledColor, ScriptRuntime::kFieldPrivate), "disabledColor");
    c.Field("m_ColorMultiplier", &ColorBlock::m_ColorMultiplier, ScriptRuntime::kFieldPrivate);
    FormerlySerializedAs(c.Field("m_FadeDuration", &ColorBlock::m_FadeDuration, ScriptRuntime::kFieldPrivate), "fadeDuration");
    c.Method("get_normalColor", &ColorBlock::normalColor);
    c.Method("set_normalColor", &ColorBlock::set_normalColor);
    c.Method("get_highlightedColor", &ColorBlock::highlightedColor);
    c.Method("set_highlightedColor", &ColorBlock::set_highlightedColor);
    c.Method("get_pressedColor", &ColorBlock::pressedColor);
    c.Method("set_pressedColor", &ColorBlock::set_pressedColor);
    c.Method("get_disabledColor", &ColorBlock::disabledColor);
    c.Method("set_disabledColor", &ColorBlock::set_disabledColor);
    c.Method("get_colorMultiplier", &ColorBlock::colorMultiplier);
    c.Method("set_colorMultiplier", &ColorBlock::set_colorMultiplier);
    c.Method("get_fadeDuration", &ColorBlock::fadeDuration);
    c.Method("set_fadeDuration", &ColorBlock::set_fadeDuration);
    c.Method("get_defaultColorBlock", &ColorBlock::defaultColorBlock);
    // Equals has two overloads, so the cast is needed to say which member pointer is meant; the
    // next line picks the boxed one.
    c.Method("Equals", static_cast<bool (ColorBlock::*)(const ColorBlock&) const>(&ColorBlock::Equals));
    c.Method("Equals", static_cast<bool (ColorBlock::*)(ScriptRuntime::Object*) const>(&ColorBlock::Equals));
    c.Method("GetHashCode", &ColorBlock::GetHashCode);
    c.Method("op_Equality", &ColorBlock::op_Equality);
    c.Method("op_Inequality", &ColorBlock::op_Inequality);
}
