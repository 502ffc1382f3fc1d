#pragma once
// A paged list of figures that the hub's panels show: pages of entries in the scene, each
// entry showing one figure of the item list in order (page p, entry e shows item
// p x ItemsPerPage + e), and four switches that each guard one interaction.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
using FigureRef = ScriptRuntime::Ref<Game::Figures::FigureInstance>;
using FigureList = System::Collections::Generic::List<FigureRef>;

// One shown figure with the behaviour that takes its input.
class SlotEntry : public NuvroEngine::NovaBehaviour
{
public:
    FigureRef Figure;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> Input;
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

    static constexpr const char* kScrolledText = "DragSlotController: page ";

    void ctor();

    // Nothing before the controller is set up; an equal list only refreshes; otherwise the
    // mode and the list are stored and the pages show the new list.
    virtual void SetItems(ScriptRuntime::Ref<FigureList> items, int32_t mode, int32_t start, bool keepSecond);
    // Moves to the page that holds the item, when the list holds it.
    virtual void ScrollToItem(FigureRef item);
    // The first page with an entry showing the item; null when none does.
    virtual ScriptRuntime::Ref<SlotPage> FindSlot(FigureRef item);
    // The pages' entries show the list from its start.
    void RebuildPages();

    ScriptRuntime::Ref<FigureList> Items;
    ScriptRuntime::Ref<PageList> Pages;
    int32_t ItemsPerPage;
    int32_t CurrentPage;
    int32_t Mode;
    bool IsSetUp;
    bool AllowDrag;
    bool AllowScroll;
    bool AllowPageJump;
    bool AllowTap;
};
} // namespace Game::Collection
