#include "Game/Items/ItemIcon.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Items
{
void ItemIcon::SetItem(ScriptRuntime::Ref<ItemDefinition> item)
{
    if (item.Get() == m_Item.Get())
        return;
    m_Item = std::move(item);
    Redraw();
}
} // namespace Game::Items

NUVRO_SCRIPT_CLASS(Game::Items::ItemIcon, NuvroEngine::NovaBehaviour, "Game.Items.dll", "Game.Items", "ItemIcon")
{
    using Game::Items::ItemIcon;
    c.Field("input", &ItemIcon::m_Input);
    c.Field("item", &ItemIcon::m_Item);
    c.Method("SetItem", &ItemIcon::SetItem);
    c.Method("get_Item", &ItemIcon::Item);
    c.Method("Redraw", &ItemIcon::Redraw).Virtual();
}
