/*
 * Hands the running battle's HUD camera to an object's UI item, after checks that leave the object
 * unchanged when one fails.
 */
#include "Game/Battle/HudTouch.h"

#include "Game/Battle/BattleManager.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"

namespace Game::Battle
{
void TakeHudCamera(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object)
{
    if (object == nullptr)
        return;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> item = object->GetComponent<Sprite2DToolkit::UIItemComponent>();
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    // The null tests come before the members they guard, so the order matters.
    if (item == nullptr || !item->HasStoredHitArea() || item->m_HitCamera != nullptr || battle == nullptr || battle->m_HudCamera == nullptr)
        return;
    item->SetHitCamera(battle->m_HudCamera);
}
} // namespace Game::Battle
