/*
 * Shows figures as pages of cards, either one card a figure or, in Grouped mode, one card a
 * definition with its copies as a stack. SetItems copies the caller's list, collects its
 * definitions and lays out the pages, and FillCard hands each entry to one of two populate
 * callbacks. A tap on a stack replaces the list with that stack's copies and hooks the hub's back
 * button. A click on that button unhooks it and asks the active panel for the full list. All of
 * this depends on Items, so copies are gathered before SetItems empties it.
 */
#include "Game/Figures/Hub/DragSlotController.h"

#include <string>
#include <unordered_set>

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

namespace
{
// A missing figure and a figure without a definition both give -1, so callers can compare ids
// without null checks.
int32_t DefinitionIdOf(const FigureRef& figure)
{
    return figure != nullptr && figure->Definition != nullptr ? figure->Definition->Id : -1;
}

// Compares the figure objects themselves, in order: the same two figures swapped count as a
// different list. A null list equals an empty one.
bool SameFigures(const Ref<FigureList>& a, const Ref<FigureList>& b)
{
    const int32_t count = a != nullptr ? a->Count() : 0;
    if (count != (b != nullptr ? b->Count() : 0))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if ((*a)[i].Get() != (*b)[i].Get())
            return false;
    return true;
}

// The target gets its own entries, so later changes to the caller's list do not reach the grid. A
// null source leaves it empty. The two must be different lists, because the target is cleared
// first.
void CopyInto(const Ref<FigureList>& from, const Ref<FigureList>& into)
{
    into->Clear();
    for (int32_t i = 0; from != nullptr && i < from->Count(); ++i)
        into->Add((*from)[i]);
}
} // namespace

// The three lists are made here and later only cleared and refilled, which is why the other
// methods use them without null checks.
void DragSlotController::ctor()
{
    PagedCardGrid::ctor();
    DragLayerName = System::String::New(kDragLayerName);
    AllowDragOut = true;
    ScrollFollowsFinger = true;
    PageDotsSelectable = true;
    AllowTap = true;
    GroupedDefinitions = ScriptRuntime::New<DefinitionList>();
    Items = ScriptRuntime::New<FigureList>();
    RememberedItems = ScriptRuntime::New<FigureList>();
}

// The hooked handler captures this object, so it must leave the hub's button before the grid is
// gone.
void DragSlotController::OnDestroy()
{
    UnhookBackButton();
    PagedCardGrid::OnDestroy();
}

// Gives null for an empty slot and for a card of another type.
DragSlotController::CollectionCardRef DragSlotController::AsCollectionCard(const CardRef& card)
{
    return CollectionCardRef(dynamic_cast<CollectionCard*>(card.Get()));
}

void DragSlotController::SetPopulateCallbacks(PopulateCardCallback populateCard, PopulateStackCardCallback populateStackCard)
{
    PopulateCard = std::move(populateCard);
    PopulateStackCard = std::move(populateStackCard);
}

// Does nothing until the grid is initialised. A list with the same figures as the current one only
// refills the cards, so the reader stays on the same page.
void DragSlotController::SetItems(Ref<FigureList> items, CardGridMode mode, bool animate, bool remember)
{
    if (!IsInitialised)
        return;
    Mode = mode;
    // The first list, even an empty one, is shown in full: the dots and label start
    // with no page count.
    if (m_ListShown && SameFigures(items, Items))
    {
        RefillPages();
        return;
    }
    m_ListShown = true;
    // OpenStack passes false, so that the copies of one stack do not replace the remembered list.
    if (remember)
        CopyInto(items, RememberedItems);
    CopyInto(items, Items);
    GroupedDefinitions->Clear();
    // The first figure of each definition decides the order: the ids 7, 3, 7 give the definitions
    // 7, 3. Figures without a definition get no entry.
    std::unordered_set<int32_t> grouped;
    for (int32_t i = 0; i < Items->Count(); ++i)
        if (const FigureRef& figure = (*Items)[i]; figure != nullptr && figure->Definition != nullptr && grouped.insert(figure->Definition->Id).second)
            GroupedDefinitions->Add(figure->Definition);
    // The entry count depends on Mode and on the groups, so both must be ready before the pages
    // are reset.
    ResetPages(EntryCount());
    ShowFirstPage();
    if (Mode == CardGridMode::Figures)
        UnhookBackButton();
    LayoutPages(animate);
}

int32_t DragSlotController::EntryCount() const
{
    return Mode == CardGridMode::Grouped ? GroupedDefinitions->Count() : Items->Count();
}

// The index counts entries and not figures. In Grouped mode all items are scanned for the
// definition: with the ids 7, 3, 7, entry 0 finds two copies and becomes a stack, while entry 1
// finds one and is filled as a plain card with that figure.
void DragSlotController::FillCard(const CardRef& slot, int32_t index, bool animate)
{
    const CollectionCardRef card = AsCollectionCard(slot);
    if (Mode != CardGridMode::Grouped)
    {
        if (PopulateCard)
            PopulateCard(card, (*Items)[index], animate);
        return;
    }
    const DefinitionRef& definition = (*GroupedDefinitions)[index];
    int32_t count = 0;
    FigureRef first;
    for (int32_t f = 0; f < Items->Count(); ++f)
        if (DefinitionIdOf((*Items)[f]) == definition->Id)
        {
            if (count++ == 0)
                first = (*Items)[f];
        }
    if (count > 1)
    {
        if (PopulateStackCard)
            PopulateStackCard(card, definition, count, animate);
    }
    else if (PopulateCard)
        PopulateCard(card, first, animate);
}

PagedCardGrid::CardRef DragSlotController::CreateCard()
{
    return CardPrefab != nullptr ? CardRef(NuvroEngine::Object::Instantiate(CardPrefab)) : nullptr;
}

// Only a card in state 0 starts the hold timer. Any other state gives the press back to the card's
// own button.
void DragSlotController::CardPressed(const CardRef& card)
{
    PressedCard = card;
    const CollectionCardRef pressed = AsCollectionCard(card);
    if (pressed != nullptr && pressed->CardState() != 0)
        ReleaseCardButton(card);
    else
        HoldTime = 0.0f;
}

// A stack stands for several figures, so it cannot be dragged out; a tap opens it instead.
bool DragSlotController::CanHold(const CardRef& card) const
{
    const CollectionCardRef pressed = AsCollectionCard(card);
    return pressed != nullptr && pressed->CardState() == 0 && !pressed->IsStack();
}

// The figure is set on the copy explicitly after the instantiation. The card must be a
// CollectionCard, which CanHold also demands.
PagedCardGrid::CardRef DragSlotController::MakeDragCopy(const CardRef& card)
{
    const CollectionCardRef source = AsCollectionCard(card);
    CollectionCardRef copy = NuvroEngine::Object::Instantiate(source);
    if (copy != nullptr)
        copy->SetFigure(source->Figure());
    return copy;
}

// An unknown layer name gives a negative number, and the copy then keeps its layer. The layer is
// set before the event, so listeners get the copy as it will be drawn.
void DragSlotController::DragBegan(const CardRef& copy)
{
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(DragLayerName);
    if (layer >= 0)
        Game::Core::GameUtils::SetLayerRecursively(copy->gameObject(), layer);
    DragStarted.Invoke(AsCollectionCard(copy));
}

void DragSlotController::DragFinished(const CardRef& copy)
{
    NuvroEngine::Debug::Log(System::String::New(kDragEndedText));
    DragEnded.Invoke(AsCollectionCard(copy));
}

void DragSlotController::TapOnCard(const CardRef& slot)
{
    const CollectionCardRef card = AsCollectionCard(slot);
    if (card == nullptr)
        return;
    if (!card->IsStack())
    {
        UnhookBackButton();
        FigureTapped.Invoke(card->Figure());
        return;
    }
    // The copies are counted again in the current items: several open the stack, exactly one is
    // reported like a plain card, and none only unhooks the back button.
    const DefinitionRef definition = card->StackDefinition();
    const int32_t id = definition != nullptr ? definition->Id : -1;
    int32_t copies = 0;
    FigureRef only;
    // The counter goes up only on a matching id, because the second test is skipped otherwise, and
    // the first match is the one kept.
    for (int32_t i = 0; i < Items->Count(); ++i)
        if (DefinitionIdOf((*Items)[i]) == id && copies++ == 0)
            only = (*Items)[i];
    if (copies > 1)
    {
        OpenStack(id);
        return;
    }
    UnhookBackButton();
    if (copies == 1)
        FigureTapped.Invoke(only);
}

// The copies go into a new list first, since SetItems clears Items while it reads its argument.
void DragSlotController::OpenStack(int32_t definitionId)
{
    Ref<FigureList> copies = ScriptRuntime::New<FigureList>();
    for (int32_t i = 0; i < Items->Count(); ++i)
        if (DefinitionIdOf((*Items)[i]) == definitionId)
            copies->Add((*Items)[i]);
    SetItems(copies, CardGridMode::Figures, true, false);
    Game::Core::SoundPlayRequest request;
    request.name = kStackOpenSound;
    request.volume = 1.0f;
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance(); player != nullptr)
        player->Play(request);
    // Must come after SetItems, which unhooks the back button whenever it shows a new list in
    // Figures mode.
    HookBackButton();
    StackOpened.Invoke(DefinitionIdOf(copies->Count() > 0 ? (*copies)[0] : nullptr));
}

// With nine cards a page, index 13 is on page 13 / 9 = 1. The check of CardsPerPage also prevents
// a division by zero.
void DragSlotController::ScrollToItem(FigureRef item)
{
    const int32_t index = Items->IndexOf(item);
    if (index < 0 || CardsPerPage <= 0)
        return;
    GoToPage(index / CardsPerPage);
    NuvroEngine::Debug::Log(System::String::New(kScrolledText + std::to_string(index / CardsPerPage)));
}

// Searches only the pages now on screen, so null means that the item is not shown and not that it
// is missing from the list.
Ref<CardPage> DragSlotController::FindPageWithItem(FigureRef item)
{
    for (int32_t p = 0; p < ActivePages->Count(); ++p)
    {
        const Ref<CardPage>& page = (*ActivePages)[p];
        for (int32_t c = 0; page->Cards != nullptr && c < page->Cards->Count(); ++c)
            if (const CollectionCardRef card = AsCollectionCard((*page->Cards)[c]); card != nullptr && card->Figure().Get() == item.Get())
                return page;
    }
    return nullptr;
}

// A hook id of 0 means not hooked. The check keeps a second stack from adding a second handler,
// which would run OnBack twice for one click.
void DragSlotController::HookBackButton()
{
    Ref<LoadoutHubScreen> hub = LoadoutHubScreen::get_Instance();
    if (hub == nullptr)
        return;
    if (hub->BackButton != nullptr && m_BackHook == 0)
        m_BackHook = hub->BackButton->Item().OnClick.Add([this] { OnBack(); });
    hub->StackOpen = true;
}

// May be called with nothing hooked, as after a tap on a plain figure. Without a hub there is no
// button left to remove from, so the id is just forgotten.
void DragSlotController::UnhookBackButton()
{
    Ref<LoadoutHubScreen> hub = LoadoutHubScreen::get_Instance();
    if (hub == nullptr)
    {
        m_BackHook = 0;
        return;
    }
    if (hub->BackButton != nullptr && m_BackHook != 0)
        hub->BackButton->Item().OnClick.Remove(m_BackHook);
    m_BackHook = 0;
    hub->StackOpen = false;
}

void DragSlotController::OnBack()
{
    UnhookBackButton();
    Ref<LoadoutHubScreen> hub = LoadoutHubScreen::get_Instance();
    if (hub == nullptr)
        return;
    // The collection panel goes first if both are active. A panel under a hidden parent does not
    // count as active, and with neither active only the unhooking happens.
    if (hub->CollectionPanel != nullptr && hub->CollectionPanel->gameObject()->activeInHierarchy())
        hub->CollectionPanel->ShowFullList();
    else if (hub->TrainingPanel != nullptr && hub->TrainingPanel->gameObject()->activeInHierarchy())
        hub->TrainingPanel->ShowFullList();
}
} // namespace Game::Collection

namespace
{
// The events and callbacks can hold script objects but are not registered as fields below, so
// their references are reported here. A new event or callback member needs its own line.
void TraverseDragSlotController(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* grid = static_cast<Game::Collection::DragSlotController*>(object);
    grid->FigureTapped.VisitReferences(visitor);
    grid->DragEnded.VisitReferences(visitor);
    grid->DragStarted.VisitReferences(visitor);
    grid->StackOpened.VisitReferences(visitor);
    grid->PopulateCard.VisitReferences(visitor);
    grid->PopulateStackCard.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Collection::CollectionCard, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "CollectionCard")
{
    using Game::Collection::CollectionCard;
    c.Method("get_Figure", &CollectionCard::Figure);
    c.Method("get_StackDefinition", &CollectionCard::StackDefinition);
    c.Method("get_IsStack", &CollectionCard::IsStack);
    c.Method("get_CardState", &CollectionCard::CardState);
    c.Method("SetFigure", &CollectionCard::SetFigure);
}

NUVRO_SCRIPT_CLASS(Game::Collection::FigureListPanel, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "FigureListPanel")
{
    c.Method("ShowFullList", &Game::Collection::FigureListPanel::ShowFullList).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Collection::DragSlotController, Game::Collection::PagedCardGrid, "Game.Collection.dll", "Game.Collection", "DragSlotController")
{
    using Game::Collection::DragSlotController;
    c.Field("DragLayerName", &DragSlotController::DragLayerName);
    c.Field("CardPrefab", &DragSlotController::CardPrefab);
    c.Field("AllowDragOut", &DragSlotController::AllowDragOut);
    c.Field("ScrollFollowsFinger", &DragSlotController::ScrollFollowsFinger);
    c.Field("PageDotsSelectable", &DragSlotController::PageDotsSelectable);
    c.Field("AllowTap", &DragSlotController::AllowTap);
    c.Field("GroupedDefinitions", &DragSlotController::GroupedDefinitions);
    c.Field("Items", &DragSlotController::Items);
    c.Field("RememberedItems", &DragSlotController::RememberedItems);
    c.Traverse(&TraverseDragSlotController);
    c.Method("ctor", &DragSlotController::ctor);
    c.Method("OnDestroy", &DragSlotController::OnDestroy);
    c.Method("ScrollToItem", &DragSlotController::ScrollToItem);
    c.Method("FindPageWithItem", &DragSlotController::FindPageWithItem);
    c.Method("OpenStack", &DragSlotController::OpenStack);
    c.Method("OnBack", &DragSlotController::OnBack);
    c.Method("get_Items", &DragSlotController::get_Items);
    c.Method("get_RememberedItems", &DragSlotController::get_RememberedItems);
}
