/*
 * Finds styles by name hash in one active style sheet that is looked up on first use and then
 * kept. A request goes through instance(), which takes the sheet from the settings or the
 * resources and builds its lookup, and then to the dictionary. The lookup is a snapshot of the
 * style list: edits to names, definitions or the list show only after BuildStyleLookup runs, and a
 * change of sheet only after the active one is cleared. The registrations at the end expose the
 * fields and some methods to scripts by name.
 */
#include "ScriptApi/RichText/Sprites/RichStyleSheet.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"

namespace RichText
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;

namespace
{
// Kept for one run of the runtime: a stopped run frees the sheet with every other object.
ScriptRuntime::RunObject<RichStyleSheet> s_ActiveStyleSheet;

// Works on UTF-16 units, not code points, so a character outside the basic plane takes two
// elements.
Ref<ScriptRuntime::Array<int32_t>> CodeUnits(const Ref<System::String>& text)
{
    const int32_t length = text.Get() != nullptr ? text->Length() : 0;
    Ref<ScriptRuntime::Array<int32_t>> units = ScriptRuntime::NewArray<int32_t>(length);
    for (int32_t i = 0; i < length; ++i)
        (*units)[i] = int32_t(text->Chars()[i]);
    return units;
}
} // namespace

void RichStyle::set_name(Ref<System::String> value)
{
    // Equal means the same object, both null, or the same text; null against a real name counts as
    // a change.
    if (value.Get() == m_Name.Get() || (value.Get() != nullptr && m_Name.Get() != nullptr && value->View() == m_Name->View()))
        return;
    m_Name = std::move(value);
}

void RichStyle::RefreshStyle()
{
    m_HashCode = RichTextParsingUtilities::ComputeNameHash(m_Name);
    m_OpeningTagArray = CodeUnits(m_OpeningDefinition);
    m_ClosingTagArray = CodeUnits(m_ClosingDefinition);
}

void RichStyleSheet::ctor()
{
    NuvroEngine::ScriptableObject::ctor();
    m_StyleList = New<StyleList>();
    m_StyleList->set_Capacity(1);
    m_StyleLookup = New<StyleLookup>();
}

Ref<RichStyleSheet> RichStyleSheet::instance()
{
    // An active sheet is returned as it is, without consulting the settings or rebuilding its
    // lookup.
    if (Ref<RichStyleSheet> active{s_ActiveStyleSheet.Get()})
        return active;
    Ref<RichStyleSheet> sheet = RichTextSettings::GetPrimaryStyleSheet();
    if (!sheet)
        sheet = NuvroEngine::Resources::Load<RichStyleSheet>(System::String::New(kResourcePath));
    // When nothing was found, null is stored, so the next call searches again.
    s_ActiveStyleSheet.Set(sheet);
    if (!sheet)
        return nullptr;
    sheet->BuildStyleLookup();
    return sheet;
}

Ref<RichStyle> RichStyleSheet::GetStyle(int32_t hashCode)
{
    Ref<RichStyleSheet> sheet = instance();
    if (!sheet)
        return nullptr;
    Ref<RichStyle> style;
    return sheet->m_StyleLookup->TryGetValue(hashCode, &style) ? style : nullptr;
}

// Moves only the dictionary entry. The style keeps its own hash, so the next BuildStyleLookup
// files it under its name's hash again.
void RichStyleSheet::RekeyStyle(int32_t oldKey, int32_t newKey)
{
    Ref<RichStyle> style;
    if (!m_StyleLookup->TryGetValue(oldKey, &style))
        return;
    m_StyleLookup->Add(newKey, style);
    m_StyleLookup->Remove(oldKey);
}

void RichStyleSheet::RebuildStyles()
{
    // Must come before the load, or instance() would hand back the old sheet.
    s_ActiveStyleSheet.Clear();
    LoadStyleDictionary();
}

void RichStyleSheet::LoadStyleDictionary()
{
    // instance() builds the lookup just for a sheet it has newly found; this call picks up edits
    // to one that was already active.
    if (Ref<RichStyleSheet> sheet = instance())
        sheet->BuildStyleLookup();
}

void RichStyleSheet::BuildStyleLookup()
{
    if (m_StyleLookup.Get() == nullptr)
        m_StyleLookup = New<StyleLookup>();
    // Also drops keys set by RekeyStyle and styles since removed from the list.
    m_StyleLookup->Clear();
    if (m_StyleList.Get() == nullptr)
        return;
    for (int32_t i = 0; i < m_StyleList->Count(); ++i)
    {
        const Ref<RichStyle>& style = (*m_StyleList)[i];
        if (style.Get() == nullptr)
            continue;
        // Has to run before the hash is read, since set_name leaves the old hash in place.
        style->RefreshStyle();
        // The earliest style in the list keeps a shared hash.
        if (!m_StyleLookup->ContainsKey(style->m_HashCode))
            m_StyleLookup->Add(style->m_HashCode, style);
    }
}

void RichStyleSheet::ResetStatics()
{
    s_ActiveStyleSheet.Clear();
}
} // namespace RichText

using RichText::RichStyle;
using RichText::RichStyleSheet;

NUVRO_SCRIPT_CLASS(RichText::RichStyle, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichStyle")
{
    // Scripts know the fields by these names, not by the C++ member names.
    c.Field("name", &RichStyle::m_Name);
    c.Field("hashCode", &RichStyle::m_HashCode);
    c.Field("openingDefinition", &RichStyle::m_OpeningDefinition);
    c.Field("closingDefinition", &RichStyle::m_ClosingDefinition);
    c.Field("openingTagArray", &RichStyle::m_OpeningTagArray);
    c.Field("closingTagArray", &RichStyle::m_ClosingTagArray);
    c.Method("RefreshStyle", &RichStyle::RefreshStyle);
}

NUVRO_SCRIPT_CLASS(RichText::RichStyleSheet, NuvroEngine::ScriptableObject, "Nuvro.RichText.dll", "RichText", "RichStyleSheet")
{
    c.Field("styleList", &RichStyleSheet::m_StyleList);
    c.Field("styleLookup", &RichStyleSheet::m_StyleLookup);
    c.Method("RebuildStyles", &RichStyleSheet::RebuildStyles);
}
