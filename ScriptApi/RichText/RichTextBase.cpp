#include "ScriptApi/RichText/RichTextBase.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace RichText
{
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
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::RichTextBase, NuvroEngine::NovaBehaviour, "Nuvro.RichText.dll", "RichText", "RichTextBase")
{
    c.Field("m_text", &RichText::RichTextBase::m_text);
    c.Field("m_havePropertiesChanged", &RichText::RichTextBase::m_havePropertiesChanged);
    c.Field("m_fontColor", &RichText::RichTextBase::m_fontColor);
    c.Field("m_textInfo", &RichText::RichTextBase::m_textInfo);
    c.Field("m_mesh", &RichText::RichTextBase::m_mesh);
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
