#pragma once
// The item a figure wears: a description and a pooled item icon under a parent
// transform. The icon lives while an item is bound and goes back to the pool when the item
// becomes none; binding another item reuses it.

#include <cstdint>

#include "Game/Items/ItemIcon.h"
#include "Platform/Sprite2D/TextMesh.h"
#include "Platform/Sprite2D/UIItem.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
class EquippedItemPanel : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kNoItemKey = "Item_None";
    static constexpr const char* kIconPath = "UI/ItemIcon";
    static constexpr const char* kPoolLayer = "Pool";
    static constexpr const char* kIconLayer = "PanelIcons";
    static constexpr const char* kIconPressedText = "EquippedItemPanel: icon pressed";
    static constexpr const char* kIconReleasedText = "EquippedItemPanel: icon released";

    // Binds the item and redraws when it differs from the bound one (a destroyed item
    // counts as none).
    void SetItem(ScriptRuntime::Ref<Game::Items::ItemDefinition> item);
    ScriptRuntime::Ref<Game::Items::ItemDefinition> Item() const { return m_Item; }
    void Refresh();
    void OnIconPressed();
    void OnIconReleased();
    ScriptRuntime::Ref<Game::Items::ItemIcon> Icon() const { return m_Icon; }

    void OnEnable();
    void OnDisable();
    void OnDestroy();

    // Toolkit parts; they belong to the panel's game objects and outlive the component.
    Sprite2D::UIItem* m_Button = nullptr;
    Sprite2D::TextMesh* m_Description = nullptr;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_IconParent;
    ScriptRuntime::Ref<Game::Items::ItemIcon> m_Icon;
    ScriptRuntime::Ref<Game::Items::ItemDefinition> m_Item;

private:
    void HookIcon();
    void UnhookIcon();

    Sprite2D::UIItem* m_HookedButton = nullptr;
    int m_PressHandler = 0;
    int m_ReleaseHandler = 0;
};
} // namespace Game::Collection
