/*
 * Fits accessory cards into the shared paged grid, whose base class drives the hooks overridden
 * here. The owner calls Init, which drops old pages and prepares new ones, and then SetItems,
 * which lays the list out; each card is filled through the owner's callback. A card's State
 * decides both its looks and whether a press may grow into a drag. Taps and finished drags leave
 * the grid as events carrying the accessory or the dragged copy.
 */
#include "Game/Collection/AccessoryPageGrid.h"

#include <string>

#include "Game/Collection/SpriteTint.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

namespace
{
// The base works with plain card references, so each hook narrows them here; a null card or one of
// another class comes out as null.
Ref<AccessoryCard> AsAccessoryCard(const PagedCardGrid::CardRef& card)
{
    return Ref<AccessoryCard>(dynamic_cast<AccessoryCard*>(card.Get()));
}
} // namespace

// Accessories are compared as objects, not by id. Item is stored before the null checks, so
// passing null clears the accessory while the icon keeps its last sprite.
void AccessoryCard::SetItem(Ref<Game::Core::AccessoryItem> accessory)
{
    if (accessory.Get() == Item.Get())
        return;
    Item = accessory;
    if (Item != nullptr && Icon != nullptr)
        Icon->Sprite().SetSprite(System::String::Utf8Of(Item->IconSpriteName()));
}

// The looks are worked out again even when the state is unchanged, so setting it once more
// restores a mark or tint altered elsewhere.
void AccessoryCard::set_State(int32_t state)
{
    State = state;
    UpdateState();
}

void AccessoryCard::UpdateState()
{
    // Every update starts from the free look, mark off and icon white, and then adds what the
    // state needs. Going from unavailable (2) to equipped (1) therefore turns the black icon white
    // again without knowing the earlier state. A value outside 0 to 2 looks free.
    if (EquippedMark != nullptr)
        EquippedMark->gameObject()->SetActive(false);
    TintSprite(Icon, NuvroEngine::Color::white());
    if (State == kUnavailable)
        TintSprite(Icon, NuvroEngine::Color::black());
    else if (State == kEquipped && EquippedMark != nullptr)
        EquippedMark->gameObject()->SetActive(true);
}

void AccessoryPageGrid::ctor()
{
    PagedCardGrid::ctor();
    AllowDragOut = true;
    ScrollFollowsFinger = true;
    PageDotsAreSelectable = true;
    AllowTap = true;
    // An empty list rather than null, because EntryCount reads Items without a check and may be
    // asked before any SetItems.
    Items = ScriptRuntime::New<AccessoryList>();
}

void AccessoryPageGrid::ReleasePages()
{
    // A page can sit in either list, so both are emptied; the lists themselves must exist, while
    // null entries in them are skipped.
    for (const Ref<PageList>& pages : {PagePool, ActivePages})
    {
        for (int32_t i = 0; i < pages->Count(); ++i)
            if ((*pages)[i] != nullptr)
                NuvroEngine::Object::Destroy((*pages)[i]->gameObject().Get());
        pages->Clear();
    }
    // No page has index -1, so neither the current nor the previous visible range of the destroyed
    // pages carries over to the next layout.
    FirstVisiblePage = LastVisiblePage = PreviousFirstVisiblePage = PreviousLastVisiblePage = -1;
}

void AccessoryPageGrid::Init(PopulateCardCallback populateCard)
{
    PopulateCard = std::move(populateCard);
    // The pages of an earlier binding would otherwise stay under the content for good.
    ReleasePages();
    // The pool is replaced after the release: the other way round, ReleasePages would find the new
    // empty list and the old pooled pages would stay.
    PagePool = ScriptRuntime::New<PageList>();
    Prepare();
}

void AccessoryPageGrid::SetItems(Ref<AccessoryList> items)
{
    if (!IsInitialised)
        return;
    if (items != nullptr && items.Get() == Items.Get())
    {
        RefillPages();
        return;
    }
    // Null becomes an empty list, which keeps EntryCount and FillCard free of null checks. Items
    // is set before the pages are reset because both hooks read it.
    Items = items != nullptr ? items : ScriptRuntime::New<AccessoryList>();
    ResetPages(Items->Count());
    ShowFirstPage();
    LayoutPages(false);
}

// The index counts through the whole list, not within a page: with nine cards a page, the first
// card of the second page gets index 9. Without a callback the card is left as it is, and the
// animate flag is ignored.
void AccessoryPageGrid::FillCard(const CardRef& card, int32_t index, bool)
{
    if (PopulateCard)
        PopulateCard(AsAccessoryCard(card), (*Items)[index]);
}

PagedCardGrid::CardRef AccessoryPageGrid::CreateCard()
{
    if (CardPrefab == nullptr)
        return nullptr;
    return NuvroEngine::Object::Instantiate(CardPrefab);
}

// The card is remembered in any state, since a lift may still tap it. An equipped or unavailable
// card has its own button released at once; otherwise the hold time starts from zero. A card of
// another class takes that second branch too, but CanHold then refuses it.
void AccessoryPageGrid::CardPressed(const CardRef& card)
{
    PressedCard = card;
    Ref<AccessoryCard> pressed = AsAccessoryCard(card);
    if (pressed != nullptr && pressed->State != AccessoryCard::kFree)
        ReleaseCardButton(card);
    else
        HoldTime = 0.0f;
}

bool AccessoryPageGrid::CanHold(const CardRef& card) const
{
    Ref<AccessoryCard> pressed = AsAccessoryCard(card);
    return pressed != nullptr && pressed->State == AccessoryCard::kFree;
}

PagedCardGrid::CardRef AccessoryPageGrid::MakeDragCopy(const CardRef& card)
{
    Ref<AccessoryCard> source = AsAccessoryCard(card);
    Ref<AccessoryCard> copy = NuvroEngine::Object::Instantiate(source);
    if (copy == nullptr)
        return nullptr;
    // Hands the accessory over explicitly; if the clone already holds the same object, SetItem
    // returns early and the icon is not set again.
    copy->set_Item(source->get_Item());
    return copy;
}

void AccessoryPageGrid::DragBegan(const CardRef& copy)
{
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(DragLayerName);
    // A negative number means there is no layer of that name, and the copy then stays on the
    // layers it was cloned with. Children are moved as well, so the whole copy is drawn by the
    // same cameras.
    if (layer >= 0)
        Game::Core::GameUtils::SetLayerRecursively(copy->gameObject(), layer);
}

void AccessoryPageGrid::DragFinished(const CardRef& copy)
{
    NuvroEngine::Debug::Log(System::String::New(kDragEndedText));
    DragEnded.Invoke(AsAccessoryCard(copy));
}

void AccessoryPageGrid::TapOnCard(const CardRef& card)
{
    Ref<AccessoryCard> tapped = AsAccessoryCard(card);
    // The event is raised even for a card without an accessory or of another class, so handlers
    // must accept null.
    ItemTapped.Invoke(tapped != nullptr ? tapped->get_Item() : nullptr);
}

void AccessoryPageGrid::ScrollToItem(AccessoryRef accessory)
{
    const int32_t index = Items->IndexOf(accessory);
    // Covers an accessory not in the list and a grid without a page size, which would divide by
    // zero below. With nine cards a page, index 8 gives page 0 and index 10 gives page 1.
    if (index < 0 || CardsPerPage <= 0)
        return;
    GoToPage(index / CardsPerPage);
    NuvroEngine::Debug::Log(System::String::New(kScrolledText + std::to_string(CurrentPage)));
}

Ref<CardPage> AccessoryPageGrid::FindPageWithItem(AccessoryRef accessory) const
{
    // A card cleared with SetItem(nullptr) holds null too and would otherwise match.
    if (accessory == nullptr)
        return nullptr;
    for (int32_t p = 0; p < ActivePages->Count(); ++p)
    {
        const Ref<CardPage::CardList>& cards = (*ActivePages)[p]->Cards;
        // A hidden card may still hold the accessory of an earlier list.
        for (int32_t c = 0; cards != nullptr && c < cards->Count(); ++c)
            if (Ref<AccessoryCard> card = AsAccessoryCard((*cards)[c]);
                card != nullptr && card->gameObject()->activeSelf() && card->Item.Get() == accessory.Get())
                return (*ActivePages)[p];
    }
    return nullptr;
}
} // namespace Game::Collection

namespace
{
// These three members are not registered as fields below, so the references held by their handlers
// are reported here; another event or delegate member needs its own line.
void TraverseAccessoryPageGrid(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* grid = static_cast<Game::Collection::AccessoryPageGrid*>(object);
    grid->ItemTapped.VisitReferences(visitor);
    grid->DragEnded.VisitReferences(visitor);
    grid->PopulateCard.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Collection::AccessoryCard, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "AccessoryCard")
{
    using Game::Collection::AccessoryCard;
    c.Field("CardAnimator", &AccessoryCard::CardAnimator);
    c.Field("CardButton", &AccessoryCard::CardButton);
    c.Field("Icon", &AccessoryCard::Icon);
    c.Field("EquippedMark", &AccessoryCard::EquippedMark);
    c.Field("Unused", &AccessoryCard::Unused);
    c.Field("State", &AccessoryCard::State);
    c.Field("Item", &AccessoryCard::Item);
    c.Method("SetItem", &AccessoryCard::SetItem);
    c.Method("get_Item", &AccessoryCard::get_Item);
    c.Method("set_Item", &AccessoryCard::set_Item);
    c.Method("get_State", &AccessoryCard::get_State);
    c.Method("set_State", &AccessoryCard::set_State);
    c.Method("UpdateState", &AccessoryCard::UpdateState);
}

NUVRO_SCRIPT_CLASS(Game::Collection::AccessoryCardPage, Game::Collection::CardPage, "Game.Collection.dll", "Game.Collection", "AccessoryCardPage")
{
}

NUVRO_SCRIPT_CLASS(Game::Collection::AccessoryPageGrid, Game::Collection::PagedCardGrid, "Game.Collection.dll", "Game.Collection", "AccessoryPageGrid")
{
    using Game::Collection::AccessoryPageGrid;
    c.Field("DropCamera", &AccessoryPageGrid::DropCamera);
    c.Field("DragLayerName", &AccessoryPageGrid::DragLayerName);
    c.Field("CardPrefab", &AccessoryPageGrid::CardPrefab);
    c.Field("AllowDragOut", &AccessoryPageGrid::AllowDragOut);
    c.Field("ScrollFollowsFinger", &AccessoryPageGrid::ScrollFollowsFinger);
    // The registered name differs from the member's: a lookup by name has to use
    // PageDotsSelectable.
    c.Field("PageDotsSelectable", &AccessoryPageGrid::PageDotsAreSelectable);
    c.Field("AllowTap", &AccessoryPageGrid::AllowTap);
    c.Field("Items", &AccessoryPageGrid::Items);
    c.Traverse(&TraverseAccessoryPageGrid);
    c.Method("ctor", &AccessoryPageGrid::ctor);
    c.Method("Awake", &AccessoryPageGrid::Awake);
    c.Method("SetItems", &AccessoryPageGrid::SetItems);
    c.Method("get_Items", &AccessoryPageGrid::get_Items);
    // The cast fixes the signature to the version without parameters, which refreshes the base
    // grid without animation.
    c.Method("Refresh", static_cast<void (AccessoryPageGrid::*)()>(&AccessoryPageGrid::Refresh));
    c.Method("ScrollToItem", &AccessoryPageGrid::ScrollToItem);
    c.Method("FindPageWithItem", &AccessoryPageGrid::FindPageWithItem);
    c.Method("get_IsDragging", &AccessoryPageGrid::get_IsDragging);
}
