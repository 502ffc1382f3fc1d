#pragma once
// The pooled icon of one item: its button (press and release) and the input behaviour it
// keeps beside the button. SetItem binds an item and redraws when it differs.

#include "Game/Items/ItemDefinition.h"
#include "Platform/Sprite2D/UIItem.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Items
{
class ItemIcon : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~ItemIcon() = default;

    void SetItem(ScriptRuntime::Ref<ItemDefinition> item);
    ScriptRuntime::Ref<ItemDefinition> Item() const { return m_Item; }
    virtual void Redraw() {}
    // The icon's button; it belongs to the icon's game object and outlives the component.
    Sprite2D::UIItem* Button() const { return m_Button; }

    Sprite2D::UIItem* m_Button = nullptr;
    // The behaviour that takes the icon's own touches (drags); none when the icon has none.
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_Input;
    ScriptRuntime::Ref<ItemDefinition> m_Item;
};
} // namespace Game::Items
