#pragma once
// The pooled detail panel of an accessory, which the battle's accessory information pause
// shows beside the held gauge: the accessory's name and description.

#include "Game/Items/AccessoryItem.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace RichText
{
class RichTextBase;
}

namespace Game::Items
{
class AccessoryInfoPanel : public NuvroEngine::NovaBehaviour
{
public:
    void Show(ScriptRuntime::Ref<Game::Core::AccessoryItem> item);

    const ScriptRuntime::Ref<Game::Core::AccessoryItem>& ShownItem() const { return m_Item; }

    ScriptRuntime::Ref<Game::Core::AccessoryItem> m_Item;
    // The panel's two labels; a panel without one fills the other.
    ScriptRuntime::Ref<RichText::RichTextBase> m_NameLabel;
    ScriptRuntime::Ref<RichText::RichTextBase> m_DescriptionLabel;

protected:
    // Fills the panel's name and description labels from the item shown: the localised
    // name, or the plain one when the item has no name key, and the localised description.
    // Without an item the labels keep their texts.
    virtual void Refresh();
};
} // namespace Game::Items
