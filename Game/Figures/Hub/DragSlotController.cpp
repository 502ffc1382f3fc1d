#include "Game/Figures/Hub/DragSlotController.h"

#include <string>
#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

void DragSlotController::ctor()
{
    Items = ScriptRuntime::New<FigureList>();
    Pages = ScriptRuntime::New<PageList>();
    ReturnItems = Items;
    ItemsPerPage = 1;
    AllowDrag = true;
    AllowScroll = true;
    AllowPageJump = true;
    AllowTap = true;
}

void DragSlotController::SetBinders(InstanceBinder instanceBinder, StackBinder stackBinder)
{
    m_InstanceBinder = std::move(instanceBinder);
    m_StackBinder = std::move(stackBinder);
}

void DragSlotController::SetItems(Ref<FigureList> items, bool grouped, bool animate, bool remember)
{
    if (!IsSetUp)
        return;
    bool equal = items.Get() == Items.Get();
    if (!equal && items.Get() != nullptr && Items.Get() != nullptr && items->Count() == Items->Count())
    {
        equal = true;
        for (int32_t i = 0; equal && i < items->Count(); ++i)
            equal = (*items)[i].Get() == (*Items)[i].Get();
    }
    if (remember)
        ReturnItems = items;
    // The same figures shown another way are another list of cards.
    if (equal && grouped == Grouped)
    {
        Redraw(animate);
        return;
    }
    Grouped = grouped;
    Items = items;
    CurrentPage = 0;
    Show(animate);
}

std::vector<DragSlotController::Card> DragSlotController::Cards() const
{
    std::vector<Card> cards;
    // The card of each definition met so far.
    std::unordered_map<const Game::Figures::FigureDefinition*, size_t> cardOf;
    for (int32_t i = 0; Items.Get() != nullptr && i < Items->Count(); ++i)
    {
        const FigureRef& figure = (*Items)[i];
        const Game::Figures::FigureDefinition* definition = figure != nullptr ? figure->Definition.Get() : nullptr;
        if (Grouped && definition != nullptr)
        {
            const auto [at, added] = cardOf.try_emplace(definition, cards.size());
            if (!added)
            {
                ++cards[at->second].copies;
                continue;
            }
        }
        cards.push_back(Card{figure, 1});
    }
    return cards;
}

void DragSlotController::RebuildPages() { Show(false); }

void DragSlotController::Redraw(bool animate) { Show(animate); }

void DragSlotController::Show(bool animate)
{
    const std::vector<Card> cards = Cards();
    const int32_t perPage = ItemsPerPage > 0 ? ItemsPerPage : 1;
    for (int32_t p = 0; Pages.Get() != nullptr && p < Pages->Count(); ++p)
    {
        Ref<SlotPage> page = (*Pages)[p];
        for (int32_t e = 0; page != nullptr && page->Entries.Get() != nullptr && e < page->Entries->Count(); ++e)
        {
            const size_t at = static_cast<size_t>(p * perPage + e);
            Ref<SlotEntry> entry = (*page->Entries)[e];
            entry->Figure = at < cards.size() ? cards[at].figure : FigureRef();
            if (at >= cards.size() || entry->Card == nullptr || cards[at].figure == nullptr)
                continue;
            if (cards[at].copies > 1)
            {
                if (m_StackBinder)
                    m_StackBinder(entry->Card, cards[at].figure->Definition, cards[at].copies, animate);
            }
            else if (m_InstanceBinder)
                m_InstanceBinder(entry->Card, cards[at].figure, animate);
        }
    }
}

void DragSlotController::OpenStack(int32_t definitionId)
{
    Ref<FigureList> copies = ScriptRuntime::New<FigureList>();
    for (int32_t i = 0; Items.Get() != nullptr && i < Items->Count(); ++i)
        if (const FigureRef& figure = (*Items)[i]; figure != nullptr && figure->Definition != nullptr && figure->Definition->Id == definitionId)
            copies->Add(figure);
    SetItems(copies, false, true, false);
    StackOpened.Invoke(definitionId);
}

void DragSlotController::ScrollToItem(FigureRef item)
{
    const int32_t at = Items.Get() != nullptr ? Items->IndexOf(item) : -1;
    if (at < 0)
        return;
    CurrentPage = at / (ItemsPerPage > 0 ? ItemsPerPage : 1);
    NuvroEngine::Debug::Log(System::String::New(kScrolledText + std::to_string(CurrentPage)));
}

Ref<SlotPage> DragSlotController::FindSlot(FigureRef item)
{
    for (int32_t p = 0; Pages.Get() != nullptr && p < Pages->Count(); ++p)
    {
        Ref<SlotPage> page = (*Pages)[p];
        for (int32_t e = 0; page != nullptr && page->Entries.Get() != nullptr && e < page->Entries->Count(); ++e)
            if ((*page->Entries)[e]->Figure.Get() == item.Get())
                return page;
    }
    return nullptr;
}
} // namespace Game::Collection

namespace
{
void TraverseDragSlotController(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* slots = static_cast<Game::Collection::DragSlotController*>(object);
    slots->m_InstanceBinder.VisitReferences(visitor);
    slots->m_StackBinder.VisitReferences(visitor);
    slots->FigurePicked.VisitReferences(visitor);
    slots->CardDropped.VisitReferences(visitor);
    slots->DragStarted.VisitReferences(visitor);
    slots->StackOpened.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Collection::SlotEntry, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "SlotEntry")
{
    c.Field("Figure", &Game::Collection::SlotEntry::Figure);
    c.Field("Input", &Game::Collection::SlotEntry::Input);
    c.Field("Card", &Game::Collection::SlotEntry::Card);
}
NUVRO_SCRIPT_CLASS(Game::Collection::SlotPage, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "SlotPage")
{
    c.Field("Entries", &Game::Collection::SlotPage::Entries);
}
NUVRO_SCRIPT_CLASS(Game::Collection::DragSlotController, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "DragSlotController")
{
    using Game::Collection::DragSlotController;
    c.Field("Items", &DragSlotController::Items);
    c.Field("ReturnItems", &DragSlotController::ReturnItems);
    c.Field("Pages", &DragSlotController::Pages);
    c.Field("CardCamera", &DragSlotController::CardCamera);
    c.Field("TeamCamera", &DragSlotController::TeamCamera);
    c.Field("ItemsPerPage", &DragSlotController::ItemsPerPage);
    c.Field("CurrentPage", &DragSlotController::CurrentPage);
    c.Field("Grouped", &DragSlotController::Grouped);
    c.Field("InStackView", &DragSlotController::InStackView);
    c.Field("IsSetUp", &DragSlotController::IsSetUp);
    c.Field("AllowDrag", &DragSlotController::AllowDrag);
    c.Field("AllowScroll", &DragSlotController::AllowScroll);
    c.Field("AllowPageJump", &DragSlotController::AllowPageJump);
    c.Field("AllowTap", &DragSlotController::AllowTap);
    c.Method("SetItems", &DragSlotController::SetItems).Virtual();
    c.Method("ScrollToItem", &DragSlotController::ScrollToItem).Virtual();
    c.Method("FindSlot", &DragSlotController::FindSlot).Virtual();
    c.Method("Redraw", &DragSlotController::Redraw).Virtual();
    c.Method("RefreshVisible", &DragSlotController::RefreshVisible).Virtual();
    c.Method("EnterStackView", &DragSlotController::EnterStackView).Virtual();
    c.Method("LeaveStackView", &DragSlotController::LeaveStackView).Virtual();
    c.Method("OpenStack", &DragSlotController::OpenStack);
    c.Traverse(&TraverseDragSlotController);
}
