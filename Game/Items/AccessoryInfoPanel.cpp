#include "Game/Items/AccessoryInfoPanel.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Items
{
void AccessoryInfoPanel::Show(ScriptRuntime::Ref<Game::Core::AccessoryItem> item)
{
    m_Item = std::move(item);
    Refresh();
}
} // namespace Game::Items

NUVRO_SCRIPT_CLASS(Game::Items::AccessoryInfoPanel, NuvroEngine::NovaBehaviour, "Game.Items.dll", "Game.Items", "AccessoryInfoPanel")
{
    c.Field("item", &Game::Items::AccessoryInfoPanel::m_Item, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Show", &Game::Items::AccessoryInfoPanel::Show);
}
