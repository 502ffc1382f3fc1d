// The player data's items: the inventory's stacks, the items single figures own and show,
// and the loadout items with the six equipped ones.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Items/BatteryItem.h"
#include "Game/Items/TraitItem.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;
using StackList = System::Collections::Generic::List<Ref<ItemStack>>;

namespace
{
// Returns nothing, which lets RemoveItem report and leave in a single return statement.
void LogInventoryError(const char* text, int32_t itemId)
{
    NuvroEngine::Debug::LogError(System::String::New(std::string(text) + std::to_string(itemId)));
}

// The most one stack of the item holds. Altered data may carry 0 or less, which would
// divide by zero and create no items; it is read as 1.
int32_t StackLimitOf(const Game::Items::ItemDefinition& item)
{
    if (item.StackMode >= 1)
        return item.StackMode;
    LogInventoryError(PlayerData::kBadStackModeError, item.Id);
    return 1;
}

// Items are compared by Id, not by reference, so two definition objects with the same Id share
// their stacks. A null stack, or a stack without an item, holds nothing.
bool StackHoldsItem(const Ref<ItemStack>& stack, const Game::Items::ItemDefinition& item)
{
    return stack.Get() != nullptr && stack->Item.Get() != nullptr && stack->Item->Id == item.Id;
}

// The runtime type of a stack's item decides, and inventory order is kept. The result is a new
// list of the same stack objects: changing a Count through it changes the inventory, while adding
// to or removing from the list does not.
template<typename Kind>
Ref<StackList> StacksOfKind(StackList& inventory)
{
    Ref<StackList> found = ScriptRuntime::New<StackList>();
    for (const Ref<ItemStack>& stack : inventory)
    {
        if (stack.Get() != nullptr && NuvroEngine::AsCast<Kind>(stack->Item.Get()) != nullptr)
            found->Add(stack);
    }
    return found;
}
} // namespace

// Tops up the stacks already held in list order, then appends new ones. With a limit of 5 and one
// stack of 3, adding 9 puts 2 into that stack, then appends 5 and 2. A null item or a count below
// 1 changes nothing and raises no event.
void PlayerData::AddItem(const Ref<Game::Items::ItemDefinition>& item, int32_t count)
{
    if (item.Get() == nullptr || count <= 0)
        return;
    const int32_t limit = StackLimitOf(*item.Get());
    if (limit == 1)
    {
        // With a limit of 1 no held stack can have room, so the search is skipped and each unit
        // becomes its own stack.
        for (int32_t i = 0; i < count; ++i)
            Inventory->Add(ScriptRuntime::New<ItemStack>(item, 1));
    }
    else
    {
        int32_t remaining = count;
        for (int32_t i = 0; i < Inventory->Count() && remaining > 0; ++i)
        {
            const Ref<ItemStack>& stack = (*Inventory.Get())[i];
            if (!StackHoldsItem(stack, *item.Get()))
                continue;
            // An overfull stack (altered data) has no room; it is left as it is.
            const int32_t room = std::max(limit - stack->Count, 0);
            const int32_t taken = std::min(room, remaining);
            stack->Count += taken;
            remaining -= taken;
        }
        // The limit is at least 2 here, so each pass takes at least 1 and the loop ends.
        while (remaining > 0)
        {
            const int32_t taken = std::min(limit, remaining);
            Inventory->Add(ScriptRuntime::New<ItemStack>(item, taken));
            remaining -= taken;
        }
    }
    // Adding the same kind again is harmless, since AddUnlock keeps a key once. The key is set
    // before the event below, so inventory handlers already see it.
    if (NuvroEngine::AsCast<Game::Items::TraitItem>(item.Get()) != nullptr)
        AddUnlock(kFirstKindItemKey);
    else if (NuvroEngine::AsCast<Game::Items::LoadoutItem>(item.Get()) != nullptr)
        AddUnlock(kLoadoutKey);
    // Raised once per call, however many stacks were touched.
    m_InventoryChanged.Invoke();
}

void PlayerData::AddItemById(int32_t itemId, int32_t count)
{
    AddItem(PlayerDataSources::Current().GetItem(itemId), count);
}

// Counts first and takes afterwards, so a refused removal leaves the stacks untouched and raises
// no event.
void PlayerData::RemoveItem(const Ref<Game::Items::ItemDefinition>& item, int32_t count)
{
    if (item.Get() == nullptr || count <= 0)
        return;
    // The stacks are collected apart from Inventory, so removing from it later does not shift the
    // walk over them.
    std::vector<Ref<ItemStack>> held;
    // Summed in 64 bits, as several large counts together could exceed an int32_t.
    int64_t total = 0;
    for (int32_t i = 0; i < Inventory->Count(); ++i)
        if (StackHoldsItem((*Inventory.Get())[i], *item.Get()))
        {
            held.push_back((*Inventory.Get())[i]);
            total += (*Inventory.Get())[i]->Count;
        }
    if (held.empty())
        return LogInventoryError(kNoStackOfItemError, item->Id);
    if (StackLimitOf(*item.Get()) == 1)
    {
        // Here a stack stands for one unit, so the number of stacks is compared and not the sum of
        // their counts.
        if (static_cast<int32_t>(held.size()) < count)
            return LogInventoryError(kTooFewItemsError, item->Id);
        for (int32_t i = 0; i < count; ++i)
            Inventory->Remove(held[static_cast<size_t>(i)]);
    }
    else
    {
        if (total < count)
            return LogInventoryError(kTooFewItemsError, item->Id);
        int32_t remaining = count;
        for (const Ref<ItemStack>& stack : held)
        {
            // Removing 6 from stacks of 5 and 2: the first is smaller than 6 and goes whole,
            // leaving 1 to take; the second drops to 1 and the walk ends.
            if (stack->Count < remaining)
            {
                remaining -= stack->Count;
                Inventory->Remove(stack);
                continue;
            }
            stack->Count -= remaining;
            // A stack that matches the remainder exactly lands here rather than in the branch
            // above, so it has to be dropped at 0.
            if (stack->Count == 0)
                Inventory->Remove(stack);
            break;
        }
    }
    m_InventoryChanged.Invoke();
}

void PlayerData::RemoveItemById(int32_t itemId, int32_t count)
{
    RemoveItem(PlayerDataSources::Current().GetItem(itemId), count);
}

Ref<StackList> PlayerData::GetItemStacksOfKindA() const
{
    return StacksOfKind<Game::Items::TraitItem>(*Inventory.Get());
}

Ref<StackList> PlayerData::GetItemStacksOfKindB() const
{
    return StacksOfKind<Game::Items::LoadoutItem>(*Inventory.Get());
}

Ref<StackList> PlayerData::GetItemStacksOfKindC() const
{
    return StacksOfKind<Game::Items::BatteryItem>(*Inventory.Get());
}

// The figure's list keeps an id once, but the acquisition is registered on each call, also when
// the figure already had the item.
void PlayerData::GrantItemToFigure(const Ref<FigureInstance>& figure, int32_t itemId)
{
    if (figure.Get() == nullptr)
        return;
    if (!figure->get_OwnItemIds()->Contains(itemId))
        figure->get_OwnItemIds()->Add(itemId);
    RegisterAcquiredItem(itemId);
}

bool PlayerData::FigureHasItem(const Ref<FigureInstance>& figure, int32_t itemId) const
{
    return figure.Get() != nullptr && figure->get_OwnItemIds()->Contains(itemId);
}

void PlayerData::ApplyItemToFigure(const Ref<FigureInstance>& figure, int32_t itemId)
{
    if (figure.Get() != nullptr)
        figure->ApplyItem(itemId);
}

void PlayerData::AddLoadoutItem(int32_t itemId)
{
    if (!LoadoutItemIds->Contains(itemId))
        LoadoutItemIds->Add(itemId);
}

// Only availability ends; an id that is already equipped stays in EquippedItemIds.
void PlayerData::RemoveLoadoutItem(int32_t itemId)
{
    LoadoutItemIds->Remove(itemId);
}

bool PlayerData::HasLoadoutItem(int32_t itemId) const
{
    return LoadoutItemIds->Contains(itemId);
}

// An id must be available through AddLoadoutItem first. An unavailable or already equipped id
// returns before the unlock and raises no event.
void PlayerData::EquipItem(int32_t itemId)
{
    if (!LoadoutItemIds->Contains(itemId) || EquippedItemIds->Contains(itemId))
        return;
    // Unlocked on every attempt at an available item, also when the loadout is full.
    AddUnlock(kLoadoutKey);
    if (EquippedItemIds->Count() >= kEquippedLimit)
        return;
    EquippedItemIds->Add(itemId);
    m_EquippedItemsChanged.Invoke();
}

void PlayerData::UnequipItem(int32_t itemId)
{
    if (EquippedItemIds->Remove(itemId))
        m_EquippedItemsChanged.Invoke();
}

void PlayerData::UnequipAllItems()
{
    // Each pass removes the first id, so the list shrinks under a fixed index, and UnequipItem
    // raises one event per item.
    while (EquippedItemIds->Count() > 0)
        UnequipItem((*EquippedItemIds.Get())[0]);
}

bool PlayerData::IsItemEquipped(int32_t itemId) const
{
    return EquippedItemIds->Contains(itemId);
}
// The held item decides through its own Accepts, so this is not a comparison of ids. A null
// inventory matches nothing.
bool PlayerData::HasItemMatching(const Ref<Game::Items::ItemDefinition>& item) const
{
    for (int32_t i = 0; Inventory.Get() != nullptr && i < Inventory->Count(); ++i)
    {
        const ItemStack* stack = (*Inventory)[i].Get();
        if (stack != nullptr && stack->Item.Get() != nullptr && stack->Item->Accepts(item.Get()))
            return true;
    }
    return false;
}
} // namespace Game::Figures
