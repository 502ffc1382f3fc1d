#pragma once
// The paged grid of the player's figures, on the shared grid core. The owner gives the
// list and two populate callbacks and hears the grid's events. One card per figure, or,
// grouped, one card per definition in the order of each definition's first copy, with a
// definition owned more than once shown as a stack. A tap picks a figure; a tap on a
// stack lists that definition's copies one by one and holds the hub's back button until
// the owner's list is shown again. A card in another state than 0 is let go at once when
// pressed: it taps but never drags. Four switches guard the drag-out, the finger-following
// scroll, the page dots and the tap.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/Hub/CollectionCard.h"
#include "Game/Figures/Hub/PagedCardGrid.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace Game::Collection
{
using FigureRef = ScriptRuntime::Ref<Game::Figures::FigureInstance>;
using FigureList = System::Collections::Generic::List<FigureRef>;

enum class CardGridMode : int32_t
{
    Figures = 0,
    Grouped = 1,
};

class DragSlotController : public PagedCardGrid
{
public:
    using CollectionCardRef = ScriptRuntime::Ref<CollectionCard>;
    using DefinitionRef = ScriptRuntime::Ref<Game::Figures::FigureDefinition>;
    using DefinitionList = System::Collections::Generic::List<DefinitionRef>;
    using PopulateCardCallback = ScriptRuntime::Delegate<void(CollectionCardRef, FigureRef, bool)>;
    using PopulateStackCardCallback = ScriptRuntime::Delegate<void(CollectionCardRef, DefinitionRef, int32_t, bool)>;

    static constexpr const char* kDragLayerName = "DragCards";
    static constexpr const char* kStackOpenSound = "Sfx_StackOpen";
    static constexpr const char* kDragEndedText = "DragSlotController: drag ended";
    static constexpr const char* kScrolledText = "DragSlotController: page ";

    void ctor();
    void OnDestroy();

    void SetPopulateCallbacks(PopulateCardCallback populateCard, PopulateStackCardCallback populateStackCard);
    // Nothing before awake. A list equal to the one shown only refills the pages; any
    // other is shown from the first page (and, when asked, kept as the remembered list).
    void SetItems(ScriptRuntime::Ref<FigureList> items, CardGridMode mode, bool animate, bool remember);
    // Turns to the page of the item; nothing for an item outside the list.
    void ScrollToItem(FigureRef item);
    // The active page with a card showing that very figure; null when none does.
    ScriptRuntime::Ref<CardPage> FindPageWithItem(FigureRef item);
    // What a tap on a stack of that definition does: its copies one by one, the back button
    // held, StackOpened raised.
    void OpenStack(int32_t definitionId);
    void HookBackButton();
    void UnhookBackButton();
    void OnBack();

    const ScriptRuntime::Ref<FigureList>& get_Items() const { return Items; }
    const ScriptRuntime::Ref<FigureList>& get_RememberedItems() const { return RememberedItems; }
    CardGridMode get_Mode() const { return Mode; }
    void set_Mode(CardGridMode mode) { Mode = mode; }

    void add_FigureTapped(const ScriptRuntime::Event<FigureRef>::Handler& handler) { FigureTapped.Add(handler); }
    void remove_FigureTapped(const ScriptRuntime::Event<FigureRef>::Handler& handler) { FigureTapped.Remove(handler); }
    void add_DragEnded(const ScriptRuntime::Event<CollectionCardRef>::Handler& handler) { DragEnded.Add(handler); }
    void remove_DragEnded(const ScriptRuntime::Event<CollectionCardRef>::Handler& handler) { DragEnded.Remove(handler); }
    void add_DragStarted(const ScriptRuntime::Event<CollectionCardRef>::Handler& handler) { DragStarted.Add(handler); }
    void remove_DragStarted(const ScriptRuntime::Event<CollectionCardRef>::Handler& handler) { DragStarted.Remove(handler); }
    void add_StackOpened(const ScriptRuntime::Event<int32_t>::Handler& handler) { StackOpened.Add(handler); }
    void remove_StackOpened(const ScriptRuntime::Event<int32_t>::Handler& handler) { StackOpened.Remove(handler); }

    ScriptRuntime::Event<FigureRef> FigureTapped;
    // The dragged copy, still alive, when the finger is lifted.
    ScriptRuntime::Event<CollectionCardRef> DragEnded;
    ScriptRuntime::Event<CollectionCardRef> DragStarted;
    // The definition id of an opened stack.
    ScriptRuntime::Event<int32_t> StackOpened;
    ScriptRuntime::Ref<System::String> DragLayerName;
    CollectionCardRef CardPrefab;
    bool AllowDragOut;
    bool ScrollFollowsFinger;
    bool PageDotsSelectable;
    bool AllowTap;
    PopulateCardCallback PopulateCard;
    PopulateStackCardCallback PopulateStackCard;
    ScriptRuntime::Ref<DefinitionList> GroupedDefinitions;
    ScriptRuntime::Ref<FigureList> Items;
    ScriptRuntime::Ref<FigureList> RememberedItems;
    CardGridMode Mode;

protected:
    static CollectionCardRef AsCollectionCard(const CardRef& card);

    int32_t EntryCount() const override;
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
    bool DotsSelectable() const override { return PageDotsSelectable; }

private:
    int m_BackHook = 0;
    bool m_ListShown = false;
};
} // namespace Game::Collection
