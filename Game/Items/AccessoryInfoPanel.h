#pragma once
// The pooled detail panel of an accessory, which the battle's accessory information pause
// shows beside the held gauge: the accessory's name and description.

#include "Game/Items/AccessoryItem.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Items
{
class AccessoryInfoPanel : public NuvroEngine::NovaBehaviour
{
public:
    void Show(ScriptRuntime::Ref<Game::Core::AccessoryItem> item);

    const ScriptRuntime::Ref<Game::Core::AccessoryItem>& ShownItem() const { return m_Item; }

    ScriptRuntime::Ref<Game::Core::AccessoryItem> m_Item;

protected:
    // Fills the panel's name and description labels from the item shown.
    virtual void Refresh() {}
};
} // namespace Game::Items
