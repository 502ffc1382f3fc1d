#pragma once
// The pooled icon of one item: its button (press and release) and the input behaviour it
// keeps beside the button. SetItem binds an item and redraws when it differs: the icon
// shows the item by the texture offsets of two renderers, a band for the item's kind and
// a cell of a 6 x 6 atlas for the item itself.

#include "Game/Items/ItemDefinition.h"
#include "Platform/Sprite2D/UIItem.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Items
{
class ItemIcon : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kOffsetProperty = "_MainTex";
    static constexpr const char* kIconLayer = "ItemIcons";
    static constexpr int32_t kAtlasCells = 6;

    virtual ~ItemIcon() = default;

    // Moves the icon's objects to the icon layer and switches its highlight (when it has
    // one) on.
    void Start();
    void SetItem(ScriptRuntime::Ref<ItemDefinition> item);
    void set_Item(ScriptRuntime::Ref<ItemDefinition> item) { SetItem(std::move(item)); }
    ScriptRuntime::Ref<ItemDefinition> Item() const { return m_Item; }
    // The kind band at y 0 (kind 0), 0.33 (kind 2) or 0.66 (any other kind), and the cell
    // at (column / 6, 1 - row / 6), each on its renderer's own material; nothing without
    // an item.
    virtual void Redraw();
    // The icon's button; it belongs to the icon's game object and outlives the component.
    Sprite2D::UIItem* Button() const { return m_Button; }

    Sprite2D::UIItem* m_Button = nullptr;
    // The behaviour that takes the icon's own touches (drags); none when the icon has none.
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_Input;
    ScriptRuntime::Ref<ItemDefinition> m_Item;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_Highlight;
    ScriptRuntime::Ref<NuvroEngine::Renderer> m_KindRenderer;
    ScriptRuntime::Ref<NuvroEngine::Renderer> m_CellRenderer;
};
} // namespace Game::Items
