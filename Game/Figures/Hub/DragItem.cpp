/*
 * Pages through a private copy of the owner's items and turns the base grid's hooks into item
 * events. The base decides when a press becomes a tap, a scroll or a drag; this code supplies
 * pooled cards, makes the copy that is dragged and raises the matching events. DragBegan and
 * DragFinished form a pair: what the first hides, the second shows again.
 */
#include "Game/Figures/Hub/DragItem.h"

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

namespace
{
// Gives null for a card of another type, so callers that can meet one must check.
Ref<ItemCard> AsItemCard(const PagedCardGrid::CardRef& card)
{
    return ScriptRuntime::Ref<ItemCard>(dynamic_cast<ItemCard*>(card.Get()));
}
} // namespace

void DragItem::ctor()
{
    PagedCardGrid::ctor();
    Items = ScriptRuntime::New<ItemList>();
}

void DragItem::SetItems(Ref<ItemList> items)
{
    if (!IsInitialised)
        return;
    if (items.Get() == m_GivenItems.Get())
    {
        RefillPages();
        return;
    }
    // The given object is kept only for the comparison above; the cards read the copy. Null after
    // an earlier list empties the grid.
    m_GivenItems = items;
    Items->Clear();
    for (int32_t i = 0; items != nullptr && i < items->Count(); ++i)
        Items->Add((*items)[i]);
    ResetPages(Items->Count());
    ShowFirstPage();
    LayoutPages(false);
}

void DragItem::FillCard(const CardRef& card, int32_t index, bool)
{
    if (PopulateItemCard)
        PopulateItemCard(AsItemCard(card), (*Items)[index]);
}

PagedCardGrid::CardRef DragItem::CreateCard()
{
    return Game::Core::ObjectPool::Spawn<ItemCard>(System::String::New(kItemCardPath), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
}

PagedCardGrid::CardRef DragItem::MakeDragCopy(const CardRef& card)
{
    Ref<ItemCard> copy = NuvroEngine::Object::Instantiate(AsItemCard(card));
    if (copy == nullptr)
        return nullptr;
    // The copy is given the source card's item, so that drag listeners can ask the copy itself
    // what is being dragged.
    copy->SetItem(AsItemCard(card)->get_Item());
    return copy;
}

void DragItem::DragBegan(const CardRef& copy)
{
    // NameToLayer answers -1 for a layer the project does not define; the copy then stays on the
    // layer it has.
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kDragLayerName));
    if (layer >= 0)
        Game::Core::GameUtils::SetLayerRecursively(copy->gameObject(), layer);
    // The source is only deactivated, not returned to the pool, because DragFinished activates the
    // same PressedCard again. That field must therefore keep its value for the whole drag.
    if (HideSourceWhileDragging && PressedCard != nullptr)
        PressedCard->gameObject()->SetActive(false);
    // Both events come after the layer change and the hiding, so listeners find the copy ready;
    // DragStarting is always raised before DragStarted.
    RaiseDragStarting(AsItemCard(copy));
    RaiseDragStarted(AsItemCard(copy));
}

void DragItem::DragFinished(const CardRef& copy)
{
    NuvroEngine::Debug::Log(System::String::New(kDragEndedText));
    // The source card is visible again before listeners hear that the drag ended.
    if (HideSourceWhileDragging && PressedCard != nullptr)
        PressedCard->gameObject()->SetActive(true);
    RaiseDragEnded(AsItemCard(copy));
}

void DragItem::TapOnCard(const CardRef& card)
{
    Ref<ItemCard> tapped = AsItemCard(card);
    // One tap raises two events, the item's first and then the card's. A card of another type
    // raises both with null.
    RaiseItemTapped(tapped != nullptr ? tapped->get_Item() : nullptr);
    RaiseCardTapped(tapped);
}
} // namespace Game::Collection

namespace
{
// The events and the fill callback are not among the registered fields below, so the references
// their handlers hold are reported here. A new event on the grid needs its own line.
void TraverseDragItem(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* grid = static_cast<Game::Collection::DragItem*>(object);
    grid->ItemTapped.VisitReferences(visitor);
    grid->CardTapped.VisitReferences(visitor);
    grid->ScrollStarted.VisitReferences(visitor);
    grid->ScrollEnded.VisitReferences(visitor);
    grid->DragStarted.VisitReferences(visitor);
    grid->DragEnded.VisitReferences(visitor);
    grid->DragStarting.VisitReferences(visitor);
    grid->PopulateItemCard.VisitReferences(visitor);
}
} // namespace

// The card type is registered here, beside the grid that spawns it.
NUVRO_SCRIPT_CLASS(Game::Collection::ItemCard, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "ItemCard")
{
    using Game::Collection::ItemCard;
    c.Field("Item", &ItemCard::Item);
    c.Method("get_Item", &ItemCard::get_Item);
    c.Method("SetItem", &ItemCard::SetItem);
}

NUVRO_SCRIPT_CLASS(Game::Collection::DragItem, Game::Collection::PagedCardGrid, "Game.Collection.dll", "Game.Collection", "DragItem")
{
    using Game::Collection::DragItem;
    c.Field("HideSourceWhileDragging", &DragItem::HideSourceWhileDragging);
    c.Field("GridCamera", &DragItem::GridCamera);
    c.Field("Items", &DragItem::Items);
    c.Field("ScrollLocked", &DragItem::ScrollLocked);
    c.Field("DragLocked", &DragItem::DragLocked);
    c.Field("m_GivenItems", &DragItem::m_GivenItems);
    c.Traverse(&TraverseDragItem);
    c.Method("ctor", &DragItem::ctor);
    c.Method("SetItems", &DragItem::SetItems);
    c.Method("get_Items", &DragItem::get_Items);
    c.Method("Refresh", static_cast<void (DragItem::*)()>(&DragItem::Refresh));
    c.Method("get_ScrollLocked", &DragItem::get_ScrollLocked);
    c.Method("set_ScrollLocked", &DragItem::set_ScrollLocked);
    c.Method("get_DragLocked", &DragItem::get_DragLocked);
    c.Method("set_DragLocked", &DragItem::set_DragLocked);
}
