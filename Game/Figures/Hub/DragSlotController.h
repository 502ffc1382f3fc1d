#pragma once
// A paged list of figures that the hub's panels show: pages of entries in the scene, each
// entry showing one card of the list in order (page p, entry e shows card
// p x ItemsPerPage + e), and four switches that each guard one interaction. Grouped, the
// list shows one card per definition, in the order of each definition's first copy; a
// definition with several copies is a stack card with the number of copies. The cards are
// drawn by the two binders its owner hands it.

#include <cstdint>
#include <vector>

#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
using FigureRef = ScriptRuntime::Ref<Game::Figures::FigureInstance>;
using FigureList = System::Collections::Generic::List<FigureRef>;
// The card behaviour of an entry, as the list's owner knows it.
using CardRef = ScriptRuntime::Ref<NuvroEngine::NovaBehaviour>;

// One shown card with the behaviour that takes its input. Figure is the figure shown, for
// a stack the first listed copy.
class SlotEntry : public NuvroEngine::NovaBehaviour
{
public:
    FigureRef Figure;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> Input;
    CardRef Card;
};

class SlotPage : public NuvroEngine::NovaBehaviour
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<SlotEntry>>;

    ScriptRuntime::Ref<EntryList> Entries;
};

class DragSlotController : public NuvroEngine::NovaBehaviour
{
public:
    using PageList = System::Collections::Generic::List<ScriptRuntime::Ref<SlotPage>>;
    // (card, figure, animate) and (card, definition, copies, animate).
    using InstanceBinder = ScriptRuntime::Delegate<void(CardRef, FigureRef, bool)>;
    using StackBinder = ScriptRuntime::Delegate<void(CardRef, ScriptRuntime::Ref<Game::Figures::FigureDefinition>, int32_t, bool)>;

    static constexpr const char* kScrolledText = "DragSlotController: page ";

    void ctor();

    void SetBinders(InstanceBinder instanceBinder, StackBinder stackBinder);
    // Nothing before the controller is set up. A list of the same figures in the same order
    // shown the same way only re-binds the cards; any other is stored with its grouping and
    // the pages show it from the first one. With `remember` it is also the list to return
    // to when a stack is left.
    virtual void SetItems(ScriptRuntime::Ref<FigureList> items, bool grouped, bool animate, bool remember);
    // Re-binds the cards of every page.
    virtual void Redraw(bool animate);
    virtual void RefreshVisible() { Redraw(false); }
    bool get_Grouped() const { return Grouped; }
    // What a tap on a stack card does: lists that definition's copies of the list one by one
    // and raises StackOpened with the definition's id.
    void OpenStack(int32_t definitionId);
    virtual void EnterStackView() { InStackView = true; }
    virtual void LeaveStackView() { InStackView = false; }
    // Moves to the page that holds the item, when the list holds it.
    virtual void ScrollToItem(FigureRef item);
    // The first page with an entry showing the item; null when none does.
    virtual ScriptRuntime::Ref<SlotPage> FindSlot(FigureRef item);
    // The pages' entries show the list from its start.
    void RebuildPages();

    void add_FigurePicked(const ScriptRuntime::Event<FigureRef>::Handler& handler) { FigurePicked.Add(handler); }
    void remove_FigurePicked(const ScriptRuntime::Event<FigureRef>::Handler& handler) { FigurePicked.Remove(handler); }
    void add_CardDropped(const ScriptRuntime::Event<CardRef>::Handler& handler) { CardDropped.Add(handler); }
    void remove_CardDropped(const ScriptRuntime::Event<CardRef>::Handler& handler) { CardDropped.Remove(handler); }
    void add_DragStarted(const ScriptRuntime::Event<CardRef>::Handler& handler) { DragStarted.Add(handler); }
    void remove_DragStarted(const ScriptRuntime::Event<CardRef>::Handler& handler) { DragStarted.Remove(handler); }
    void add_StackOpened(const ScriptRuntime::Event<int32_t>::Handler& handler) { StackOpened.Add(handler); }
    void remove_StackOpened(const ScriptRuntime::Event<int32_t>::Handler& handler) { StackOpened.Remove(handler); }

    ScriptRuntime::Ref<FigureList> Items;
    // The list a left stack returns to.
    ScriptRuntime::Ref<FigureList> ReturnItems;
    ScriptRuntime::Ref<PageList> Pages;
    // The cameras that draw the cards and the team area.
    ScriptRuntime::Ref<NuvroEngine::Camera> CardCamera;
    ScriptRuntime::Ref<NuvroEngine::Camera> TeamCamera;
    int32_t ItemsPerPage;
    int32_t CurrentPage;
    bool Grouped;
    bool InStackView;
    bool IsSetUp;
    bool AllowDrag;
    bool AllowScroll;
    bool AllowPageJump;
    bool AllowTap;

    InstanceBinder m_InstanceBinder;
    StackBinder m_StackBinder;
    ScriptRuntime::Event<FigureRef> FigurePicked;
    // A dragged card's copy released, and a drag begun.
    ScriptRuntime::Event<CardRef> CardDropped;
    ScriptRuntime::Event<CardRef> DragStarted;
    ScriptRuntime::Event<int32_t> StackOpened;

private:
    // The cards of the list: each figure, or grouped each definition's first copy with the
    // number of copies.
    struct Card
    {
        FigureRef figure;
        int32_t copies;
    };
    std::vector<Card> Cards() const;
    void Show(bool animate);
};
} // namespace Game::Collection
