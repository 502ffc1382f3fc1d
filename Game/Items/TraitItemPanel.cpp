/*
 * Shows a trait item's title and description and passes the item on to an optional display.
 * SetItem ignores the item already bound and otherwise calls Refresh, which handles both an item
 * and none. The description comes from a builder shared by all panels, set through
 * SetDescriptionBuilder, or from the item's own key while no builder is set.
 */
#include "Game/Items/TraitItemPanel.h"

#include <utility>

#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Items
{
namespace
{
TraitItemPanel::DescriptionBuilder s_TraitDescriptionBuilder;

std::string LocalizedOrEmpty(const ScriptRuntime::Ref<System::String>& key)
{
    // A null or empty key gives an empty text without asking the localization service.
    return key.Get() != nullptr && key->Length() > 0 ? Game::Core::LocalizationService::GetText(key->ToUtf8()) : std::string();
}
} // namespace

void TraitItemPanel::SetItem(ScriptRuntime::Ref<TraitItem> item)
{
    if (item.Get() == m_Item.Get())
        return;
    m_Item = std::move(item);
    Refresh();
}

void TraitItemPanel::Refresh()
{
    // Counts every pass, also those without an item or labels; a SetItem call with the same item
    // adds nothing.
    ++m_Refreshes;
    if (m_Item.Get() == nullptr)
    {
        if (m_Title != nullptr)
            m_Title->SetText(kPlaceholderText);
        if (m_Description != nullptr)
            m_Description->SetText(kPlaceholderText);
    }
    else
    {
        if (m_Title != nullptr)
            m_Title->SetText(LocalizedOrEmpty(m_Item->TitleKey));
        if (m_Description != nullptr)
        {
            const ScriptRuntime::Ref<ItemDefinition> item(m_Item.Get());
            // The builder receives the whole item, not just its key, so it can work from the
            // traits as well.
            m_Description->SetText(s_TraitDescriptionBuilder ? s_TraitDescriptionBuilder(item) : LocalizedOrEmpty(m_Item->DescriptionKey));
        }
    }
    // Also done without an item, so the display is told to drop the old one.
    if (m_Display != nullptr)
        m_Display->SetItem(ScriptRuntime::Ref<ItemDefinition>(m_Item.Get()));
}

void TraitItemPanel::SetDescriptionBuilder(DescriptionBuilder builder)
{
    // Panels already showing an item keep their text until their next Refresh.
    s_TraitDescriptionBuilder = std::move(builder);
}
} // namespace Game::Items

NUVRO_SCRIPT_CLASS(Game::Items::TraitItemPanel, NuvroEngine::NovaBehaviour, "Game.Items.dll", "Game.Items", "TraitItemPanel")
{
    using Game::Items::TraitItemPanel;
    c.Field("display", &TraitItemPanel::m_Display);
    c.Field("item", &TraitItemPanel::m_Item);
    c.Field("refreshes", &TraitItemPanel::m_Refreshes);
    c.Method("SetItem", &TraitItemPanel::SetItem);
    c.Method("Refresh", &TraitItemPanel::Refresh);
}

NUVRO_SCRIPT_CLASS(Game::Items::ItemReference, NuvroEngine::NovaBehaviour, "Game.Items.dll", "Game.Items", "ItemReference")
{
    c.Field("target", &Game::Items::ItemReference::m_Target);
    c.Method("get_Target", &Game::Items::ItemReference::get_Target);
    c.Method("set_Target", &Game::Items::ItemReference::set_Target);
}
