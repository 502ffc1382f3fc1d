/*
 * Creates a text's default settings, brings stored sizes back into range and registers the record
 * with the script runtime. Loaded data reaches the fields first, and OnAfterDeserialize then
 * corrects the three sizes that depend on each other.
 */
#include "ScriptApi/UI/FontData.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"

namespace NuvroEngine::UI
{
// Makes a new record on each call, so changing one result leaves the others alone. The font, the
// font style and m_AlignByGeometry are not set here and stay as New leaves them.
Ref<FontData> FontData::defaultFontData()
{
    Ref<FontData> data = ScriptRuntime::New<FontData>();
    data->m_FontSize = 14;
    data->m_MinSize = 10;
    data->m_MaxSize = 40;
    data->m_Alignment = NuvroEngine::TextAnchor::UpperLeft;
    data->m_HorizontalOverflow = 0;
    data->m_VerticalOverflow = 0;
    data->m_BestFit = false;
    data->m_RichText = true;
    data->m_LineSpacing = 1.0f;
    return data;
}

void FontData::OnAfterDeserialize()
{
    // The size goes first because it bounds the other two, and a size within 0..300 keeps both
    // later ranges valid for std::clamp. A stored size of 14 with minimum 20 and maximum 10
    // becomes 14, 14, 14.
    m_FontSize = std::clamp(m_FontSize, 0, 300);
    m_MinSize = std::clamp(m_MinSize, 0, m_FontSize);
    m_MaxSize = std::clamp(m_MaxSize, m_FontSize, 300);
}
} // namespace NuvroEngine::UI

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::FontData, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "FontData")
{
    using NuvroEngine::Serialization::FormerlySerializedAs;
    using NuvroEngine::UI::FontData;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Implements<NuvroEngine::ISerializationCallbackReceiverTag>();
    // The second name lets data stored under "font" still reach m_Font; the fields wrapped this
    // way below work alike.
    FormerlySerializedAs(c.Field("m_Font", &FontData::m_Font, ScriptRuntime::kFieldPrivate), "font");
    FormerlySerializedAs(c.Field("m_FontSize", &FontData::m_FontSize, ScriptRuntime::kFieldPrivate), "fontSize");
    FormerlySerializedAs(c.Field("m_FontStyle", &FontData::m_FontStyle, ScriptRuntime::kFieldPrivate), "fontStyle");
    c.Field("m_BestFit", &FontData::m_BestFit, ScriptRuntime::kFieldPrivate);
    c.Field("m_MinSize", &FontData::m_MinSize, ScriptRuntime::kFieldPrivate);
    c.Field("m_MaxSize", &FontData::m_MaxSize, ScriptRuntime::kFieldPrivate);
    FormerlySerializedAs(c.Field("m_Alignment", &FontData::m_Alignment, ScriptRuntime::kFieldPrivate), "alignment");
    c.Field("m_AlignByGeometry", &FontData::m_AlignByGeometry, ScriptRuntime::kFieldPrivate);
    FormerlySerializedAs(c.Field("m_RichText", &FontData::m_RichText, ScriptRuntime::kFieldPrivate), "richText");
    c.Field("m_HorizontalOverflow", &FontData::m_HorizontalOverflow, ScriptRuntime::kFieldPrivate);
    c.Field("m_VerticalOverflow", &FontData::m_VerticalOverflow, ScriptRuntime::kFieldPrivate);
    c.Field("m_LineSpacing", &FontData::m_LineSpacing, ScriptRuntime::kFieldPrivate);
    c.Method("get_defaultFontData", &FontData::defaultFontData);
    c.Method("OnBeforeSerialize", &FontData::OnBeforeSerialize).Virtual();
    c.Method("OnAfterDeserialize", &FontData::OnAfterDeserialize).Virtual();
}
