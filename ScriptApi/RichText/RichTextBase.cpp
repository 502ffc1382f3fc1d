#include "ScriptApi/RichText/RichTextBase.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace RichText
{
namespace
{
// Stores a changed value and marks the text's properties changed.
template<typename T>
void SetChanged(T& field, const T& value, bool& changed)
{
    if (field == value)
        return;
    field = value;
    changed = true;
}
} // namespace

void RichTextBase::set_text(ScriptRuntime::Ref<System::String> value)
{
    const bool bothNull = value.Get() == nullptr && m_text.Get() == nullptr;
    const bool same = value.Get() != nullptr && m_text.Get() != nullptr && value->ToUtf8() == m_text->ToUtf8();
    if (bothNull || same)
        return;
    m_text = std::move(value);
    m_havePropertiesChanged = true;
}

void RichTextBase::set_color(NuvroEngine::Color value)
{
    if (value.r == m_fontColor.r && value.g == m_fontColor.g && value.b == m_fontColor.b && value.a == m_fontColor.a)
        return;
    m_fontColor = value;
    m_havePropertiesChanged = true;
}

void RichTextBase::set_font(ScriptRuntime::Ref<RichFontAsset> value)
{
    if (value.Get() == m_fontAsset.Get())
        return;
    m_fontAsset = std::move(value);
    m_havePropertiesChanged = true;
}

void RichTextBase::set_fontSharedMaterial(ScriptRuntime::Ref<NuvroEngine::Material> value)
{
    if (value.Get() == m_sharedMaterial.Get())
        return;
    m_sharedMaterial = std::move(value);
    m_havePropertiesChanged = true;
}

void RichTextBase::set_fontSize(float value) { SetChanged(m_fontSize, value, m_havePropertiesChanged); }
void RichTextBase::set_alignment(int32_t value) { SetChanged(m_textAlignment, value, m_havePropertiesChanged); }
void RichTextBase::set_enableAutoSizing(bool value) { SetChanged(m_enableAutoSizing, value, m_havePropertiesChanged); }
void RichTextBase::set_fontSizeMin(float value) { SetChanged(m_fontSizeMin, value, m_havePropertiesChanged); }
void RichTextBase::set_fontSizeMax(float value) { SetChanged(m_fontSizeMax, value, m_havePropertiesChanged); }
void RichTextBase::set_enableWordWrapping(bool value) { SetChanged(m_enableWordWrapping, value, m_havePropertiesChanged); }

void RichTextBase::set_fontStyle(int32_t value) { SetChanged(m_fontStyle, value, m_havePropertiesChanged); }
void RichTextBase::set_overflowMode(int32_t value) { SetChanged(m_overflowMode, value, m_havePropertiesChanged); }
void RichTextBase::set_richText(bool value) { SetChanged(m_isRichText, value, m_havePropertiesChanged); }
void RichTextBase::set_isOrthographic(bool value) { SetChanged(m_isOrthographic, value, m_havePropertiesChanged); }

ScriptRuntime::Ref<RichFontAsset> RichTextBase::SelectWeightTypeface(int32_t weight)
{
    const bool italic = ((activeStyle | m_fontStyle) & 2) != 0;
    const RichFontWeightPair& pair = (*currentFontAsset->m_WeightVariants)[weight / 100];
    return italic ? pair.italicTypeface : pair.regularTypeface;
}

ScriptRuntime::Ref<System::String> RichTextBase::GetLaidOutText() const
{
    if (m_textInfo.Get() == nullptr)
        return System::String::Empty();
    std::u16string laidOut;
    for (int32_t i = 0; i < m_textInfo->characterCount; ++i)
        laidOut += (*m_textInfo->characterInfo)[i].character;
    return System::String::NewUtf16(laidOut);
}

void RichTextBase::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    RichTextBase& text = *static_cast<RichTextBase*>(object);
    visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&text.currentFontAsset));
    text.colorStack.VisitReferences(visitor);
    text.underlineColorStack.VisitReferences(visitor);
    text.strikethroughColorStack.VisitReferences(visitor);
    text.highlightColorStack.VisitReferences(visitor);
    text.sizeStack.VisitReferences(visitor);
    text.baselineOffsetStack.VisitReferences(visitor);
    text.fontWeightStack.VisitReferences(visitor);
    text.alignmentStack.VisitReferences(visitor);
    text.indentStack.VisitReferences(visitor);
    text.actionStack.VisitReferences(visitor);
}

void RichTextBase::set_rectSize(NuvroEngine::Vector2 value)
{
    if (value.x == m_rectSize.x && value.y == m_rectSize.y)
        return;
    m_rectSize = value;
    m_havePropertiesChanged = true;
}
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::RichTextBase, NuvroEngine::NovaBehaviour, "Nuvro.RichText.dll", "RichText", "RichTextBase")
{
    c.Field("m_text", &RichText::RichTextBase::m_text);
    c.Field("m_havePropertiesChanged", &RichText::RichTextBase::m_havePropertiesChanged);
    c.Field("m_fontColor", &RichText::RichTextBase::m_fontColor);
    c.Field("m_textInfo", &RichText::RichTextBase::m_textInfo);
    c.Field("m_mesh", &RichText::RichTextBase::m_mesh);
    c.Field("m_fontAsset", &RichText::RichTextBase::m_fontAsset);
    c.Field("m_sharedMaterial", &RichText::RichTextBase::m_sharedMaterial);
    c.Field("m_fontSize", &RichText::RichTextBase::m_fontSize);
    c.Field("m_textAlignment", &RichText::RichTextBase::m_textAlignment);
    c.Field("m_enableAutoSizing", &RichText::RichTextBase::m_enableAutoSizing);
    c.Field("m_fontSizeMin", &RichText::RichTextBase::m_fontSizeMin);
    c.Field("m_fontSizeMax", &RichText::RichTextBase::m_fontSizeMax);
    c.Field("m_enableWordWrapping", &RichText::RichTextBase::m_enableWordWrapping);
    c.Field("m_rectSize", &RichText::RichTextBase::m_rectSize);
    c.Field("m_fontStyle", &RichText::RichTextBase::m_fontStyle);
    c.Field("m_overflowMode", &RichText::RichTextBase::m_overflowMode);
    c.Field("m_isRichText", &RichText::RichTextBase::m_isRichText);
    c.Field("m_isOrthographic", &RichText::RichTextBase::m_isOrthographic);
    c.Traverse(&RichText::RichTextBase::Traverse);
    c.Method("get_textInfo", &RichText::RichTextBase::textInfo);
    c.Method("get_mesh", &RichText::RichTextBase::mesh).Virtual();
}

NUVRO_SCRIPT_STRUCT(RichText::TextMargins, "Nuvro.RichText.dll", "RichText", "TextMargins")
{
    c.Field("left", &RichText::TextMargins::left);
    c.Field("top", &RichText::TextMargins::top);
    c.Field("right", &RichText::TextMargins::right);
    c.Field("bottom", &RichText::TextMargins::bottom);
}

NUVRO_SCRIPT_STRUCT(RichText::RichParsedChar, "Nuvro.RichText.dll", "RichText", "RichParsedChar")
{
    c.Field("unicode", &RichText::RichParsedChar::unicode);
    c.Field("stringIndex", &RichText::RichParsedChar::stringIndex);
    c.Field("length", &RichText::RichParsedChar::length);
}
