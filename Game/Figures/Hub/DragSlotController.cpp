#include "Game/Figures/Hub/DragSlotController.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

void DragSlotController::ctor()
{
    Items = ScriptRuntime::New<FigureList>();
    Pages = ScriptRuntime::New<PageList>();
    ItemsPerPage = 1;
    AllowDrag = true;
    AllowScroll = true;
    AllowPageJump = true;
    AllowTap = true;
}

void DragSlotController::SetItems(Ref<FigureList> items, int32_t mode, int32_t start, bool keepSecond)
{
    (void)start;
    (void)keepSecond;
    if (!IsSetUp)
        return;
    bool equal = items.Get() == Items.Get();
    if (!equal && items.Get() != nullptr && Items.Get() != nullptr && items->Count() == Items->Count())
    {
        equal = true;
        for (int32_t i = 0; equal && i < items->Count(); ++i)
            equal = (*items)[i].Get() == (*Items)[i].Get();
    }
    if (!equal)
    {
        Mode = mode;
        Items = items;
    }
    RebuildPages();
}

void DragSlotController::RebuildPages()
{
    const int32_t perPage = ItemsPerPage > 0 ? ItemsPerPage : 1;
    for (int32_t p = 0; Pages.Get() != nullptr && p < Pages->Count(); ++p)
    {
        Ref<SlotPage> page = (*Pages)[p];
        for (int32_t e = 0; page != nullptr && page->Entries.Get() != nullptr && e < page->Entries->Count(); ++e)
        {
            const int32_t at = p * perPage + e;
            (*page->Entries)[e]->Figure = Items.Get() != nullptr && at < Items->Count() ? (*Items)[at] : FigureRef();
        }
    }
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

NUVRO_SCRIPT_CLASS(Game::Collection::SlotEntry, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "SlotEntry")
{
    c.Field("Figure", &Game::Collection::SlotEntry::Figure);
    c.Field("Input", &Game::Collection::SlotEntry::Input);
}
NUVRO_SCRIPT_CLASS(Game::Collection::SlotPage, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "SlotPage")
{
    c.Field("Entries", &Game::Collection::SlotPage::Entries);
}
NUVRO_SCRIPT_CLASS(Game::Collection::DragSlotController, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "DragSlotController")
{
    using Game::Collection::DragSlotController;
    c.Field("Items", &DragSlotController::Items);
    c.Field("Pages", &DragSlotController::Pages);
    c.Field("ItemsPerPage", &DragSlotController::ItemsPerPage);
    c.Field("CurrentPage", &DragSlotController::CurrentPage);
    c.Field("Mode", &DragSlotController::Mode);
    c.Field("IsSetUp", &DragSlotController::IsSetUp);
    c.Field("AllowDrag", &DragSlotController::AllowDrag);
    c.Field("AllowScroll", &DragSlotController::AllowScroll);
    c.Field("AllowPageJump", &DragSlotController::AllowPageJump);
    c.Field("AllowTap", &DragSlotController::AllowTap);
    c.Method("SetItems", &DragSlotController::SetItems).Virtual();
    c.Method("ScrollToItem", &DragSlotController::ScrollToItem).Virtual();
    c.Method("FindSlot", &DragSlotController::FindSlot).Virtual();
}
