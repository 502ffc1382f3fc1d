#pragma once
// The paged grid of accessory cards in the loadout hub's inventory. A tap on any card
// reports its accessory; only a free card (neither equipped nor unavailable) can be held
// or pulled out of the grid, and its copy, shown over the scene, is handed to the owner
// when the finger lifts. The owner fills each card through the callback given to Init.

#include <cstdint>

#include "Game/Figures/Hub/PagedCardGrid.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/AnimationModule/Animator.h"

namespace Game::Collection
{
class AccessoryCard : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kFree = 0;
    static constexpr int32_t kEquipped = 1;
    static constexpr int32_t kUnavailable = 2;

    // The same accessory again changes nothing, so a refill does not reload the icon.
    void SetItem(ScriptRuntime::Ref<Game::Core::AccessoryItem> accessory);
    void set_Item(ScriptRuntime::Ref<Game::Core::AccessoryItem> accessory) { SetItem(std::move(accessory)); }
    const ScriptRuntime::Ref<Game::Core::AccessoryItem>& get_Item() const { return Item; }
    void set_State(int32_t state);
    int32_t get_State() const { return State; }
    // The mark shows only while equipped; an unavailable card's icon is black.
    void UpdateState();

    ScriptRuntime::Ref<NuvroEngine::Animator> CardAnimator;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> CardButton;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Icon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> EquippedMark;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Unused;
    int32_t State;
    ScriptRuntime::Ref<Game::Core::AccessoryItem> Item;
};

// The grid's page: the grid gives it its cards.
class AccessoryCardPage : public CardPage
{
};

class AccessoryPageGrid : public PagedCardGrid
{
public:
    using AccessoryRef = ScriptRuntime::Ref<Game::Core::AccessoryItem>;
    using AccessoryList = System::Collections::Generic::List<AccessoryRef>;
    using AccessoryCardRef = ScriptRuntime::Ref<AccessoryCard>;
    using PopulateCardCallback = ScriptRuntime::Delegate<void(AccessoryCardRef, AccessoryRef)>;

    static constexpr const char* kDragEndedText = "AccessoryPageGrid: drag ended";
    static constexpr const char* kScrolledText = "AccessoryPageGrid: page ";

    void ctor();
    // The grid is made ready by its owner's Init, not by its awake.
    void Awake() {}
    // Keeps the callback and makes two new pages of cards, releasing those of an earlier
    // Init; the owner calls it once per binding.
    void Init(PopulateCardCallback populateCard);
    // Nothing before Init. The list object already held only refills the pages on screen
    // (the page stays); any other is held and shown from the first page.
    void SetItems(ScriptRuntime::Ref<AccessoryList> items);
    ScriptRuntime::Ref<AccessoryList> get_Items() const { return Items; }
    void Refresh() { PagedCardGrid::Refresh(false); }
    // Turns to the page of the accessory, when the list holds it.
    void ScrollToItem(AccessoryRef accessory);
    // The first page on screen with a card showing the accessory; null when none does.
    ScriptRuntime::Ref<CardPage> FindPageWithItem(AccessoryRef accessory) const;
    bool get_IsDragging() const { return IsDragging; }

    void add_ItemTapped(const ScriptRuntime::Event<AccessoryRef>::Handler& handler) { ItemTapped.Add(handler); }
    void remove_ItemTapped(const ScriptRuntime::Event<AccessoryRef>::Handler& handler) { ItemTapped.Remove(handler); }
    void add_DragEnded(const ScriptRuntime::Event<AccessoryCardRef>::Handler& handler) { DragEnded.Add(handler); }
    void remove_DragEnded(const ScriptRuntime::Event<AccessoryCardRef>::Handler& handler) { DragEnded.Remove(handler); }

    ScriptRuntime::Event<AccessoryRef> ItemTapped;
    // Raised with the dragged copy while it is still alive; the grid destroys it after.
    ScriptRuntime::Event<AccessoryCardRef> DragEnded;
    // Read by the inventory panel to place a dropped copy.
    ScriptRuntime::Ref<NuvroEngine::Camera> DropCamera;
    ScriptRuntime::Ref<System::String> DragLayerName;
    ScriptRuntime::Ref<AccessoryCard> CardPrefab;
    bool AllowDragOut;
    bool ScrollFollowsFinger;
    bool PageDotsAreSelectable;
    bool AllowTap;
    PopulateCardCallback PopulateCard;
    ScriptRuntime::Ref<AccessoryList> Items;

protected:
    int32_t EntryCount() const override { return Items->Count(); }
    void FillCard(const CardRef& card, int32_t index, bool animate) override;
    CardRef CreateCard() override;
    void CardPressed(const CardRef& card) override;
    bool CanHold(const CardRef& card) const override;
    bool AllowsDragOut() const override { return AllowDragOut; }
    CardRef MakeDragCopy(const CardRef& card) override;
    void DragBegan(const CardRef& copy) override;
    bool TurnsAfterScroll() const override { return ScrollFollowsFinger; }
    void DragFinished(const CardRef& copy) override;
    bool TapAllowed() const override { return AllowTap; }
    void TapOnCard(const CardRef& card) override;
    bool DotsSelectable() const override { return PageDotsAreSelectable; }

private:
    void ReleasePages();
};
} // namespace Game::Collection
