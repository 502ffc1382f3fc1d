/*
 * Declares views that are wired through public fields and driven by calls: they refer to the
 * sprites, texts and accessories they show and hold no item data of their own. The bar sits above
 * its icons, reading ids from the player data and pushing accessories down to them. Its Init has
 * to run before Refresh, because Init supplies the player data.
 */
#pragma once
// The smaller accessory views: the loadout hub's bar of equipped accessories in equip
// order (its icons raise the tapped accessory), the name and description pair of an item,
// and the preview of one accessory with its texts and its model frozen in the first frame
// of its preview state.

#include <cstdint>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Collection
{
class EquippedAccessoryIcon : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kMissingIconText = "EquippedAccessoryIcon: no icon sprite on ";

    void SetItem(ScriptRuntime::Ref<Game::Core::AccessoryItem> accessory);
    // Null for an empty icon; still set when the icon has no sprite to draw.
    const ScriptRuntime::Ref<Game::Core::AccessoryItem>& Item() const { return m_Item; }
    void SetDimmed(bool dimmed);

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Icon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Frame;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_TouchItem;
    ScriptRuntime::Ref<Game::Core::AccessoryItem> m_Item;
};

class EquippedAccessoryBar : public NuvroEngine::NovaBehaviour
{
public:
    using AccessoryHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<Game::Core::AccessoryItem>)>;
    using IconList = System::Collections::Generic::List<ScriptRuntime::Ref<EquippedAccessoryIcon>>;

    void ctor();
    void Init(ScriptRuntime::Ref<Game::Figures::PlayerData> playerData);
    void Refresh();
    void SetDimmed(bool dimmed);
    void OnDestroy();

    void add_IconTapped(const AccessoryHandler& handler) { m_IconTapped.Add(handler); }
    void remove_IconTapped(const AccessoryHandler& handler) { m_IconTapped.Remove(handler); }

    // OnIconClicked invokes it only with an accessory, never with null, so handlers can use the
    // argument directly.
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Core::AccessoryItem>> m_IconTapped;
    // In display order: the first icon takes the first equipped id. Null entries are skipped.
    ScriptRuntime::Ref<IconList> m_Icons;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Background;
    ScriptRuntime::Ref<Game::Figures::PlayerData> m_PlayerData;

private:
    // One click handler to take off again: the item it was added to and the id that Add returned
    // for it.
    struct IconClick
    {
        // Not owned; it points into an icon's touch item.
        Sprite2D::UIItem* item;
        int id;
    };
    void OnIconClicked(Sprite2D::UIItem& item);
    void ReleaseIcons();
    std::vector<IconClick> m_IconClicks;
};

class ItemInfoText : public NuvroEngine::NovaBehaviour
{
public:
    void SetItem(ScriptRuntime::Ref<Game::Items::ItemDefinition> item);

    ScriptRuntime::Ref<RichText::RichTextBase> m_NameText;
    ScriptRuntime::Ref<RichText::RichTextBase> m_DescriptionText;
};

class AccessoryPreview : public NuvroEngine::NovaBehaviour
{
public:
    // Shown in both texts when there is no accessory.
    static constexpr const char* kPlaceholderText = "-";
    static constexpr const char* kLayerName = "AccessoryPreview";
    static constexpr const char* kMissingModelText = "AccessoryPreview: no model for the accessory on ";

    void SetItem(ScriptRuntime::Ref<Game::Core::AccessoryItem> accessory);
    void Refresh();
    const ScriptRuntime::Ref<Game::Core::AccessoryItem>& Item() const { return m_Item; }
    // Stores the accessory without drawing it, for the script setter; call Refresh afterwards to
    // show it.
    void SetItemOnly(ScriptRuntime::Ref<Game::Core::AccessoryItem> value) { m_Item = std::move(value); }

    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Unused;
    ScriptRuntime::Ref<RichText::RichTextBase> m_NameText;
    ScriptRuntime::Ref<RichText::RichTextBase> m_DescriptionText;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_ModelParent;
    // The instance made by Refresh, which DestroyModel destroys and resets; null when there is no
    // accessory or its model didn't load.
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Model;
    ScriptRuntime::Ref<Game::Core::AccessoryItem> m_Item;

private:
    void DestroyModel();
};
} // namespace Game::Collection
