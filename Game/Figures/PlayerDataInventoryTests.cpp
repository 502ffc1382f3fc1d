// The player data's items: how stacks fill and empty, the refusals that leave the
// inventory alone, the keys the kinds of item unlock, the credits, the items of single
// figures and the six equipped loadout items.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Items/TraitItem.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Items::ItemDefinition;
using ScriptRuntime::Ref;

// The handlers are free functions that cannot reach the fixture, so events are gathered in this
// shared list. SetUp empties it, which keeps one test's events out of the next.
std::vector<std::string> s_InventoryEvents;
void NoteInventoryChanged()
{
    s_InventoryEvents.push_back("inventory");
}
void NoteInventoryEquipped()
{
    s_InventoryEvents.push_back("equipped");
}
// The text carries the number the event passes, which the credit test expects to be a position in
// the credit list and not an item id.
void NoteInventoryCreditUsed(int32_t at)
{
    s_InventoryEvents.push_back("credit used " + std::to_string(at));
}

// Connects recording handlers to the player data's events and builds items that the data can also
// find by id.
class PlayerDataInventoryTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the handlers below are attached to the m_Data it provides.
        PlayerDataTestFixture::SetUp();
        s_InventoryEvents.clear();
        m_Data->add_InventoryChanged(PlayerData::InventoryChangedHandler(&NoteInventoryChanged));
        m_Data->add_EquippedItemsChanged(PlayerData::EquippedItemsChangedHandler(&NoteInventoryEquipped));
        m_Data->add_ItemCreditUsed(PlayerData::ItemCreditUsedHandler(&NoteInventoryCreditUsed));
    }
    void TearDown() override
    {
        // The map holds references to assets made by m_Figures, so it is emptied before they are
        // cleared.
        m_Sources.items.clear();
        m_Figures.Clear();
        PlayerDataTestFixture::TearDown();
    }
    // Registering the item under its id is what lets AddItemById and RemoveItemById find it. A
    // second call with the same id replaces the entry, which the looping tests use to change the
    // stack mode.
    template<typename T = ItemDefinition>
    Ref<T> MakeItem(int32_t id, int32_t stackMode)
    {
        Ref<T> item = m_Figures.Asset<T>();
        item->Id = id;
        item->StackMode = stackMode;
        m_Sources.items[id] = item;
        return item;
    }
    // The counts come in inventory order, so a comparison checks the position of the stacks as
    // well as their size. Each stack is dereferenced, so the inventory must hold no null here.
    std::vector<int32_t> StackCounts() const
    {
        std::vector<int32_t> counts;
        for (const Ref<Game::Figures::ItemStack>& stack : *m_Data->get_Inventory().Get())
            counts.push_back(stack->Count);
        return counts;
    }

    Game::Figures::TestFigures m_Figures;
};

TEST_F(PlayerDataInventoryTest, AddingFillsTheHeldStacksFirstThenAppendsFullStacksAndTheRest)
{
    struct Case
    {
        int32_t stackMode;
        std::vector<int32_t> before;
        int32_t added;
        std::vector<int32_t> after;
    };
    // Row one: 2 of the 9 fill the stack of 3, and the other 7 become 5 and 2. Row four: 3 go into
    // the stack of 2 and 1 into the stack of 4, so nothing is appended.
    const Case cases[] = {
        {5, {3}, 9, {5, 5, 2}},
        {5, {}, 10, {5, 5}},
        {1, {}, 3, {1, 1, 1}},
        {5, {2, 4}, 4, {5, 5}},
        // An overfull stack (altered data) has no room and is left as it is.
        {5, {7}, 2, {7, 2}},
        {5, {}, 0, {}},
        {5, {}, -3, {}},
    };
    for (const Case& c : cases)
    {
        // All rows share one fixture, so the stacks of the row before must go first.
        m_Data->get_Inventory()->Clear();
        Ref<ItemDefinition> item = MakeItem(3, c.stackMode);
        for (int32_t count : c.before)
            m_Data->get_Inventory()->Add(ScriptRuntime::New<Game::Figures::ItemStack>(item, count));
        // Drops the event of the row before, so that the count below belongs to this AddItem
        // alone.
        s_InventoryEvents.clear();
        m_Data->AddItem(item, c.added);
        EXPECT_EQ(c.after, StackCounts()) << c.stackMode << " + " << c.added;
        // An add raises one event even when it touches several stacks; a count of 0 or less raises
        // none.
        EXPECT_EQ(c.added > 0 ? 1u : 0u, s_InventoryEvents.size()) << c.stackMode << " + " << c.added;
    }
}

TEST_F(PlayerDataInventoryTest, StacksOfOtherItemsAreNeitherFilledNorEmptied)
{
    Ref<ItemDefinition> first = MakeItem(3, 5);
    Ref<ItemDefinition> second = MakeItem(4, 5);
    m_Data->AddItem(first, 2);
    m_Data->AddItemById(4, 4);
    m_Data->AddItem(first, 4);
    // The second add of 4 puts 3 into the first item's stack of 2. The last 1 passes over the
    // other item's stack of 4, though that has room, and goes to the end.
    EXPECT_EQ((std::vector<int32_t>{5, 4, 1}), StackCounts());
    EXPECT_EQ(6, m_Data->CountItem(3));
    m_Data->RemoveItemById(4, 4);
    EXPECT_EQ((std::vector<int32_t>{5, 1}), StackCounts());
    EXPECT_EQ(0, m_Data->CountItem(4));
}

TEST_F(PlayerDataInventoryTest, AnItemMatchesWhenAHeldStacksItemAcceptsIt)
{
    Ref<ItemDefinition> held = MakeItem(3, 5);
    Ref<ItemDefinition> other = MakeItem(4, 5);
    EXPECT_FALSE(m_Data->HasItemMatching(held)) << "an empty inventory matches nothing";
    m_Data->AddItem(held, 1);
    EXPECT_TRUE(m_Data->HasItemMatching(held));
    EXPECT_FALSE(m_Data->HasItemMatching(other));
    // This runs while a stack is held, so it is the held item that turns the null down, not an
    // empty list.
    EXPECT_FALSE(m_Data->HasItemMatching(nullptr));
}

TEST_F(PlayerDataInventoryTest, RemovingEmptiesStacksInOrderAndRemovesTheEmptiedOnes)
{
    Ref<ItemDefinition> item = MakeItem(3, 5);
    m_Data->AddItem(item, 7);
    ASSERT_EQ((std::vector<int32_t>{5, 2}), StackCounts());
    s_InventoryEvents.clear();
    m_Data->RemoveItem(item, 6);
    // The stack of 5 goes whole and the sixth unit comes out of the stack of 2.
    EXPECT_EQ((std::vector<int32_t>{1}), StackCounts());
    m_Data->RemoveOneItem(item);
    EXPECT_TRUE(StackCounts().empty());
    // One event for each of the two removals, although the first changed two stacks.
    EXPECT_EQ(2u, s_InventoryEvents.size());

    // With a limit of 1 removal drops whole stacks: two of the three go.
    Ref<ItemDefinition> single = MakeItem(8, 1);
    m_Data->AddItem(single, 3);
    m_Data->RemoveItem(single, 2);
    EXPECT_EQ((std::vector<int32_t>{1}), StackCounts());
}

TEST_F(PlayerDataInventoryTest, RemovingMoreThanIsHeldLogsAnErrorAndChangesNothing)
{
    Ref<ItemDefinition> item = MakeItem(3, 5);
    Ref<ItemDefinition> single = MakeItem(8, 1);
    Ref<ItemDefinition> absent = MakeItem(9, 5);
    m_Data->AddItem(item, 7);
    m_Data->AddItem(single, 2);
    s_InventoryEvents.clear();
    LogCapture log;
    // One more than is held in both ways of counting: 8 against 5 + 2 units, and 3 against two
    // single stacks.
    m_Data->RemoveItem(item, 8);
    m_Data->RemoveItem(single, 3);
    EXPECT_EQ(2, log.Count(PlayerData::kTooFewItemsError));
    // This item was never added, so the missing stack is reported and not a shortage.
    m_Data->RemoveItem(absent, 1);
    EXPECT_EQ(1, log.Count(PlayerData::kNoStackOfItemError));
    EXPECT_EQ((std::vector<int32_t>{5, 2, 1, 1}), StackCounts());
    EXPECT_TRUE(s_InventoryEvents.empty());
}

TEST_F(PlayerDataInventoryTest, AStackModeBelowOneIsReadAsOneWithAnError)
{
    for (int32_t stackMode : {0, -4})
    {
        m_Data->get_Inventory()->Clear();
        Ref<ItemDefinition> item = MakeItem(3, stackMode);
        LogCapture log;
        m_Data->AddItem(item, 2);
        EXPECT_EQ((std::vector<int32_t>{1, 1}), StackCounts()) << stackMode;
        // AddItem reads the limit once per call, so two added units still log a single error.
        EXPECT_EQ(1, log.Count(PlayerData::kBadStackModeError)) << stackMode;
    }
}

TEST_F(PlayerDataInventoryTest, FigureAndLoadoutItemsUnlockTheirKeysAndTheKindListsSortThem)
{
    Ref<Game::Items::TraitItem> worn = MakeItem<Game::Items::TraitItem>(1, 1);
    Ref<Game::Items::LoadoutItem> loadout = MakeItem<Game::Items::LoadoutItem>(2, 1);
    Ref<ItemDefinition> plain = MakeItem(3, 1);
    // The plain item goes first to show that neither key is set by just any item; the next two
    // then set one key each.
    m_Data->AddOneItem(plain);
    EXPECT_FALSE(m_Data->IsUnlocked(PlayerData::kFirstKindItemKey));
    EXPECT_FALSE(m_Data->IsUnlocked(PlayerData::kLoadoutKey));
    m_Data->AddOneItem(worn);
    EXPECT_TRUE(m_Data->IsUnlocked(PlayerData::kFirstKindItemKey));
    EXPECT_FALSE(m_Data->IsUnlocked(PlayerData::kLoadoutKey));
    m_Data->AddOneItem(loadout);
    EXPECT_TRUE(m_Data->IsUnlocked(PlayerData::kLoadoutKey));

    ASSERT_EQ(1, m_Data->GetItemStacksOfKindA()->Count());
    EXPECT_EQ(1, (*m_Data->GetItemStacksOfKindA())[0]->Item->Id);
    ASSERT_EQ(1, m_Data->GetItemStacksOfKindB()->Count());
    EXPECT_EQ(2, (*m_Data->GetItemStacksOfKindB())[0]->Item->Id);
    // None of the three items is a BatteryItem, so the list is empty rather than null.
    EXPECT_EQ(0, m_Data->GetItemStacksOfKindC()->Count());
    EXPECT_TRUE(m_Data->HasItemOfType<Game::Items::LoadoutItem>());
}

TEST_F(PlayerDataInventoryTest, CreditsCountUpAndDownAndTheUseCarriesThePosition)
{
    m_Data->AddItemCredit(9);
    m_Data->AddItemCredit(4);
    m_Data->AddItemCredit(4);
    // Item 9 has one credit at position 0 and item 4 has two at position 1. Using one leaves item
    // 4 with a count of 1, and the event carries position 1.
    m_Data->UseItemCredit(4);
    ASSERT_EQ(2, m_Data->get_ItemCredits()->Count());
    EXPECT_EQ(4, (*m_Data->get_ItemCredits())[1]->Id);
    EXPECT_EQ(1, (*m_Data->get_ItemCredits())[1]->Count);
    EXPECT_EQ((std::vector<std::string>{"credit used 1"}), s_InventoryEvents);
    EXPECT_TRUE(m_Data->HasAcquiredItem(4));
    EXPECT_FALSE(m_Data->HasAcquiredItem(5));
}

TEST_F(PlayerDataInventoryTest, AGrantedItemIsTheFiguresOwnOnceAndCountsAsAcquired)
{
    Ref<Game::Figures::FigureInstance> figure = m_Figures.Owned(m_Figures.Definition(7), 1);
    m_Data->GrantItemToFigure(figure, 12);
    m_Data->GrantItemToFigure(figure, 12);
    // The second grant finds the id in the figure's list and adds nothing.
    EXPECT_EQ(1, figure->get_OwnItemIds()->Count());
    EXPECT_TRUE(m_Data->FigureHasItem(figure, 12));
    EXPECT_FALSE(m_Data->FigureHasItem(figure, 13));
    EXPECT_TRUE(m_Data->HasAcquiredItem(12));

    // Granting needed only the id; the definition is registered here, before the item is applied.
    MakeItem<Game::Items::TraitItem>(12, 1);
    m_Data->ApplyItemToFigure(figure, 12);
    EXPECT_EQ(12, figure->get_EquippedItem());
}

TEST_F(PlayerDataInventoryTest, SixItemsAreEquippedAndASeventhOnlyUnlocksTheLoadoutKey)
{
    for (int32_t id = 1; id <= 7; ++id)
        m_Data->AddLoadoutItem(id);
    // A repeated id is not added again, so the count stays at 7.
    m_Data->AddLoadoutItem(1);
    EXPECT_EQ(7, m_Data->get_LoadoutItemIds()->Count());
    // Id 20 was never made available, so EquipItem returns before it reaches the unlock.
    m_Data->EquipItem(20);
    EXPECT_FALSE(m_Data->IsUnlocked(PlayerData::kLoadoutKey)) << "not available, no attempt";
    for (int32_t id = 1; id <= 6; ++id)
        m_Data->EquipItem(id);
    // Equipping 6 again returns early, so the count below stays at one event per equipped item.
    m_Data->EquipItem(6);
    EXPECT_EQ(6u, s_InventoryEvents.size());
    // The first six set the key, so it is taken away to show that the refused seventh attempt sets
    // it again.
    m_Data->RemoveUnlock(PlayerData::kLoadoutKey);
    m_Data->EquipItem(7);
    EXPECT_TRUE(m_Data->IsUnlocked(PlayerData::kLoadoutKey));
    EXPECT_FALSE(m_Data->IsItemEquipped(7));
    EXPECT_EQ(6, m_Data->get_EquippedItemIds()->Count());

    m_Data->RemoveLoadoutItem(3);
    EXPECT_FALSE(m_Data->HasLoadoutItem(3));
    EXPECT_TRUE(m_Data->IsItemEquipped(3)) << "an equipped id stays equipped";

    s_InventoryEvents.clear();
    // Nothing is removed for an id that is not equipped, so no event is raised.
    m_Data->UnequipItem(40);
    EXPECT_TRUE(s_InventoryEvents.empty());
    m_Data->UnequipAllItems();
    EXPECT_EQ(0, m_Data->get_EquippedItemIds()->Count());
    // UnequipAllItems goes through UnequipItem, which gives one event for each of the six.
    EXPECT_EQ(6u, s_InventoryEvents.size());
}
} // namespace
