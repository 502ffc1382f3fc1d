#pragma once
// The loadout hub's panel on which the player gives one figure a held item: the owned
// figure items in the item grid, the tapped card's item beside the grid and the figure's
// own held item beside the figure. A card dropped on the figure equips its item when the
// item's rules allow it for the figure (a message pop-up says why not), after asking when
// the figure holds an item already; the figure then shakes and two effects appear. The
// first tap on a card shows the drag hint until the first item is equipped.

#include <cstdint>
#include <map>

#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/Hub/DragItem.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Items/ItemInfoDisplay.h"
#include "Game/Items/TraitItem.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace Game::FrontEnd
{
class PopupWidget;
}

namespace Game::Collection
{
class FigureHeldItemPanel : public NuvroEngine::NovaBehaviour
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;

    // The ability kind that stands for no required ability.
    static constexpr int32_t kNoAbilityKind = 7;
    static constexpr const char* kSelectState = "ItemCardSelect";
    static constexpr const char* kDeselectState = "ItemCardDeselect";
    static constexpr const char* kEquipState = "HeldItemEquip";
    static constexpr const char* kSelectSound = "UI_HeldItemSelect";
    static constexpr const char* kEquipSound = "UI_HeldItemEquip";
    static constexpr const char* kPopupOpenSound = "UI_PopupOpen";
    static constexpr const char* kPopupCloseSound = "UI_PopupClose";
    static constexpr const char* kPopupPath = "UI/Popups/HeldItemPopup";
    static constexpr const char* kPopupLayer = "UI";
    static constexpr const char* kDropLayer = "HeldItemDrop";
    static constexpr const char* kFirstEffectPath = "Effects/HeldItemEquipGlow";
    static constexpr const char* kSecondEffectPath = "Effects/HeldItemEquipBurst";
    static constexpr const char* kDragHintKey = "HeldItemDragHintSeen";
    static constexpr const char* kReplaceKey = "HeldItem_Replace";
    static constexpr const char* kNeedsAmountKey = "HeldItem_NeedsAmount";
    static constexpr const char* kSlotLockedKey = "HeldItem_SlotLocked";
    // The refusal shown for a required ability kind without a text of its own.
    static constexpr const char* kGeneralRefusalKey = "HeldItem_NotAllowed";
    static constexpr const char* kNoCameraText = "FigureHeldItemPanel: no toolkit camera draws layer ";
    static constexpr NuvroEngine::Vector3 kPopupPosition{0.0f, 0.0f, -300.0f};
    static constexpr NuvroEngine::Vector3 kFirstEffectPosition{0.0f, -0.01f, 0.0f};
    static constexpr float kSecondEffectReach = 27.0f;
    static constexpr NuvroEngine::Vector3 kSelectedInfoOffset{26.0f, -15.0f, 0.0f};
    static constexpr NuvroEngine::Vector3 kEquippedInfoOffset{-130.0f, 126.0f, 0.0f};

    // The message keys of the rules: by the first allowed element, and by the required
    // ability kind.
    static const std::map<int32_t, const char*>& ElementMessageKeys();
    static const std::map<int32_t, const char*>& AbilityMessageKeys();

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    void SetSource(Ref<Game::Figures::PlayerData> owner, Ref<Game::Figures::FigureInstance> figure);
    void SetOwner(Ref<Game::Figures::PlayerData> owner) { SetSource(std::move(owner), nullptr); }
    void SetFigure(Ref<Game::Figures::FigureInstance> figure) { SetSource(Owner, std::move(figure)); }
    const Ref<Game::Figures::PlayerData>& get_Owner() const { return Owner; }
    const Ref<Game::Figures::FigureInstance>& get_Figure() const { return Figure; }

    void ReloadItems();
    void Deselect();
    bool IsItemAllowed(Ref<Game::Items::TraitItem> item) const;
    // The message key of the first rule the item fails for the figure; null when none fails.
    const char* RefusalKey(const Ref<Game::Items::TraitItem>& item) const;

    void OnCardTapped(Ref<ItemCard> card);
    void OnItemDropped(Ref<ItemCard> copy);
    void OnInventoryChanged();
    ScriptRuntime::IEnumerator EquipRoutine(Ref<Game::Items::TraitItem> item);
    ScriptRuntime::IEnumerator RejectRoutine(Ref<Game::Items::TraitItem> item);

    Ref<DragItem> ItemGrid;
    Ref<Game::Items::ItemInfoDisplay> SelectedInfo;
    Ref<Game::Items::ItemInfoDisplay> EquippedInfo;
    Ref<NuvroEngine::Collider2D> DropTarget;
    Ref<Sprite2DToolkit::UIItemComponent> ReloadButton;
    Ref<NuvroEngine::Transform> SelectedInfoAnchor;
    Ref<NuvroEngine::Transform> EquippedInfoAnchor;
    Ref<NuvroEngine::Transform> FigureModel;
    // The camera of the figure view, which renders the figure.
    Ref<NuvroEngine::Camera> FigureView;
    float ShakeDuration;
    NuvroEngine::Vector3 ShakeStrength;
    int32_t ShakeVibrato;
    float ShakeRandomness;
    Ref<ItemCard> SelectedCard;
    Ref<Game::Figures::PlayerData> Owner;
    Ref<Game::Figures::FigureInstance> Figure;

private:
    void PopulateCard(Ref<ItemCard> card, Ref<Game::Items::ItemDefinition> item);
    void OnDragStarted(Ref<ItemCard> copy);
    Ref<Game::FrontEnd::PopupWidget> SpawnPopup(const std::string& message);
    void PlaceInfo(const Ref<Game::Items::ItemInfoDisplay>& info, const Ref<NuvroEngine::Transform>& anchor, NuvroEngine::Vector3 offset);
    static void PlayCardState(const Ref<ItemCard>& card, const char* state);
    static void ShowInfo(const Ref<Game::Items::ItemInfoDisplay>& info, Ref<Game::Items::ItemDefinition> item);
    static void HideInfo(const Ref<Game::Items::ItemInfoDisplay>& info);

    int m_ReloadHook = 0;
};
} // namespace Game::Collection
