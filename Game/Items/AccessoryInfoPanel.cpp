/*
 * Show stores the accessory and calls Refresh, which turns its text keys into localised strings
 * and writes them to whichever labels the panel has. Refresh is virtual, so a derived panel can
 * fill more while Show stays the single entry point for scripts.
 */
#include "Game/Items/AccessoryInfoPanel.h"

#include <string>
#include <utility>

#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Items
{
namespace
{
// The null test has to come first, as Length is called through the reference.
bool HasText(const ScriptRuntime::Ref<System::String>& text)
{
    return text.Get() != nullptr && text->Length() > 0;
}

ScriptRuntime::Ref<System::String> Localised(const ScriptRuntime::Ref<System::String>& key)
{
    return System::String::New(Game::Core::LocalizationService::GetText(key->ToUtf8()));
}
} // namespace

void AccessoryInfoPanel::Show(ScriptRuntime::Ref<Game::Core::AccessoryItem> item)
{
    m_Item = std::move(item);
    Refresh();
}

void AccessoryInfoPanel::Refresh()
{
    if (m_Item.Get() == nullptr)
        return;
    // Text that is missing is written as an empty string rather than skipped; otherwise a reused
    // panel would still show the previous accessory's text.
    if (m_NameLabel != nullptr)
        m_NameLabel->set_text(HasText(m_Item->NameKey) ? Localised(m_Item->NameKey) : (HasText(m_Item->Name) ? m_Item->Name : System::String::Empty()));
    if (m_DescriptionLabel != nullptr)
        m_DescriptionLabel->set_text(HasText(m_Item->DescriptionKey) ? Localised(m_Item->DescriptionKey) : System::String::Empty());
}
} // namespace Game::Items

NUVRO_SCRIPT_CLASS(Game::Items::AccessoryInfoPanel, NuvroEngine::NovaBehaviour, "Game.Items.dll", "Game.Items", "AccessoryInfoPanel")
{
    using Game::Items::AccessoryInfoPanel;
    // Not serialised: the item is set at run time through Show.
    c.Field("item", &AccessoryInfoPanel::m_Item, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("nameLabel", &AccessoryInfoPanel::m_NameLabel);
    c.Field("descriptionLabel", &AccessoryInfoPanel::m_DescriptionLabel);
    c.Method("Show", &AccessoryInfoPanel::Show);
}
