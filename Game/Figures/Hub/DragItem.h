#pragma once
// The paged grid of item cards from which the player drags an item onto a figure. Card
// slots come from the object pool; the owner fills them through its callback. A tap
// reports the item and the card; a hold or a vertical pull drags a copy of the card out
// (the source card hidden meanwhile when asked). Tutorial steps lock the sideways scroll
// (a swipe then neither scrolls nor cancels the card's press) and the drag (cards can
// still be tapped).

#include <cstdint>

#include "Game/Figures/Hub/ItemCard.h"
#include "Game/Figures/Hub/PagedCardGrid.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace Game::Collection
{
class DragItem : public PagedCardGrid
{
public:
    using ItemRef = ScriptRuntime::Ref<Game::Items::ItemDefinition>;
    using ItemList = System::Collections::Generic::List<ItemRef>;
    using ItemCardRef = ScriptRuntime::Ref<ItemCard>;
    using PopulateItemCardCallback = ScriptRuntime::Delegate<void(ItemCardRef, ItemRef)>;

    static constexpr const char* kItemCardPath = "Prefabs/UI/ItemCard";
    static constexpr const char* kDragLayerName = "DragCards";
    static constexpr const char* kDragEndedText = "DragItem: drag ended";

    void ctor();

    void SetPopulateItemCard(PopulateItemCardCallback callback) { PopulateItemCard = std::move(callback); }
    // Nothing before awake. The list object already shown again only refills the pages;
    // any other is copied and shown from the first page.
    void SetItems(ScriptRuntime::Ref<ItemList> items);
    ScriptRuntime::Ref<ItemList> get_Items() const { return Items; }
    void Refresh() { PagedCardGrid::Refresh(false); }
    bool get_ScrollLocked() const { return ScrollLocked; }
    void set_ScrollLocked(bool locked) { ScrollLocked = locked; }
    bool get_DragLocked() const { return DragLocked; }
    void set_DragLocked(bool locked) { DragLocked = locked; }

    void add_ItemTapped(const ScriptRuntime::Event<ItemRef>::Handler& handler) { ItemTapped.Add(handler); }
    void remove_ItemTapped(const ScriptRuntime::Event<ItemRef>::Handler& handler) { ItemTapped.Remove(handler); }
    void add_CardTapped(const ScriptRuntime::Event<ItemCardRef>::Handler& handler) { CardTapped.Add(handler); }
    void remove_CardTapped(const ScriptRuntime::Event<ItemCardRef>::Handler& handler) { CardTapped.Remove(handler); }
    void add_ScrollStarted(const ScriptRuntime::Event<>::Handler& handler) { ScrollStarted.Add(handler); }
    void remove_ScrollStarted(const ScriptRuntime::Event<>::Handler& handler) { ScrollStarted.Remove(handler); }
    void add_ScrollEnded(const ScriptRuntime::Event<>::Handler& handler) { ScrollEnded.Add(handler); }
    void remove_ScrollEnded(const ScriptRuntime::Event<>::Handler& handler) { ScrollEnded.Remove(handler); }
    void add_DragStarted(const ScriptRuntime::Event<ItemCardRef>::Handler& handler) { DragStarted.Add(handler); }
    void remove_DragStarted(const ScriptRuntime::Event<ItemCardRef>::Handler& handler) { DragStarted.Remove(handler); }
    void add_DragEnded(const ScriptRuntime::Event<ItemCardRef>::Handler& handler) { DragEnded.Add(handler); }
    void remove_DragEnded(const ScriptRuntime::Event<ItemCardRef>::Handler& handler) { DragEnded.Remove(handler); }
    void add_DragStarting(const ScriptRuntime::Event<ItemCardRef>::Handler& handler) { DragStarting.Add(handler); }
    void remove_DragStarting(const ScriptRuntime::Event<ItemCardRef>::Handler& handler) { DragStarting.Remove(handler); }
    void RaiseItemTapped(ItemRef item) { ItemTapped.Invoke(std::move(item)); }
    void RaiseCardTapped(ItemCardRef card) { CardTapped.Invoke(std::move(card)); }
    void RaiseScrollStarted() { ScrollStarted.Invoke(); }
    void RaiseScrollEnded() { ScrollEnded.Invoke(); }
    void RaiseDragStarted(ItemCardRef copy) { DragStarted.Invoke(std::move(copy)); }
    void RaiseDragEnded(ItemCardRef copy) { DragEnded.Invoke(std::move(copy)); }
    void RaiseDragStarting(ItemCardRef copy) { DragStarting.Invoke(std::move(copy)); }

    ScriptRuntime::Event<ItemRef> ItemTapped;
    ScriptRuntime::Event<ItemCardRef> CardTapped;
    ScriptRuntime::Event<> ScrollStarted;
    ScriptRuntime::Event<> ScrollEnded;
    ScriptRuntime::Event<ItemCardRef> DragStarted;
    ScriptRuntime::Event<ItemCardRef> DragEnded;
    ScriptRuntime::Event<ItemCardRef> DragStarting;
    bool HideSourceWhileDragging;
    // The camera that draws the grid, for the owner's projection of the dragged copy.
    ScriptRuntime::Ref<NuvroEngine::Camera> GridCamera;
    PopulateItemCardCallback PopulateItemCard;
    ScriptRuntime::Ref<ItemList> Items;
    bool ScrollLocked;
    bool DragLocked;
    // The list object last given, so that the same one again only refills.
    ScriptRuntime::Ref<ItemList> m_GivenItems;

protected:
    int32_t EntryCount() const override { return Items->Count(); }
    void FillCard(const CardRef& card, int32_t index, bool animate) override;
    CardRef CreateCard() override;
    bool CanStartScroll() const override { return !ScrollLocked; }
    void ScrollBegan() override { RaiseScrollStarted(); }
    bool CanHold(const CardRef&) const override { return !DragLocked; }
    CardRef MakeDragCopy(const CardRef& card) override;
    void DragBegan(const CardRef& copy) override;
    void ScrollFinished() override { RaiseScrollEnded(); }
    void DragFinished(const CardRef& copy) override;
    void TapOnCard(const CardRef& card) override;
};
} // namespace Game::Collection
