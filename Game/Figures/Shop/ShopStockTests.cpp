// The shop data: look-ups in the shop list, copies of box records, the stock override a
// started timed event unlocks, and the defaults of new records.

#include "Game/Figures/Shop/ShopStock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/TestMissionServices.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using namespace Game::Figures::Shop;
using ScriptRuntime::Ref;

// Resets the player data and save statics on both sides of a test, so no test sees what another
// one left there. Scriptable objects are made through Asset, which keeps a reference to each until
// TearDown destroys it; a test has nothing to clean up itself.
class ShopStockTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        Game::Figures::PlayerData::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
    }
    void TearDown() override
    {
        Game::Figures::PlayerData::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
        // The assets are destroyed first and the references dropped after that, both ahead of the
        // base fixture's teardown.
        for (const Ref<NuvroEngine::ScriptableObject>& asset : m_Assets)
            NuvroEngine::Object::DestroyImmediate(asset.Get());
        m_Assets.clear();
        ScriptLoopTest::TearDown();
    }
    template<typename T>
    Ref<T> Asset()
    {
        Ref<T> asset = NuvroEngine::ScriptableObject::CreateInstance<T>();
        m_Assets.push_back(asset);
        return asset;
    }
    // Code and kind overwrite the constructor's defaults; the entry is not in any list until the
    // test adds it.
    Ref<ShopEntry> Shop(int32_t code, int32_t kind)
    {
        Ref<ShopEntry> shop = Asset<ShopEntry>();
        shop->code = code;
        shop->kind = kind;
        return shop;
    }

    FoundationTestFolders m_Folders;
    Game::Figures::TestSaveSystem m_Store;
    Game::Figures::TestPlayerDataSources m_Sources;
    Game::Missions::TestMissionServices m_Missions;
    std::vector<Ref<NuvroEngine::ScriptableObject>> m_Assets;
};

TEST_F(ShopStockTest, TheListFindsTheFirstShopOfACodeOrKindAndNoneWithoutAMatch)
{
    Ref<ShopList> list = Asset<ShopList>();
    // The first two shops share code 3 and kind 0, so only their order in the list decides between
    // them, and adding them in another order would change the expected result.
    Ref<ShopEntry> first = Shop(3, 0);
    Ref<ShopEntry> second = Shop(3, 0);
    Ref<ShopEntry> other = Shop(12, 5);
    for (const Ref<ShopEntry>& shop : {first, second, other})
        list->shops->Add(shop);
    EXPECT_EQ(first.Get(), list->FindByCode(3).Get());
    EXPECT_EQ(first.Get(), list->FindByKind(0).Get());
    EXPECT_EQ(other.Get(), list->FindByCode(12).Get());
    EXPECT_EQ(nullptr, list->FindByCode(8).Get());
    EXPECT_EQ(nullptr, list->FindByKind(1).Get());
    // A new entry has kind -1, so it is not taken for the default shop, which is kind 0.
    EXPECT_EQ(-1, Asset<ShopEntry>()->get_Kind());
}

TEST_F(ShopStockTest, ACloneCopiesEveryFieldAndGetsCandidatesOfItsOwn)
{
    Ref<BoxEntry> source = ScriptRuntime::New<BoxEntry>();
    EXPECT_EQ(1, source->level);
    EXPECT_EQ(100, source->specialPrice);
    EXPECT_EQ(300, source->alternativePrice);
    source->figureId = 7;
    source->kind = 2;
    source->randomContents = true;
    source->alternativeFigureId = 9;
    source->candidates->Add(ScriptRuntime::New<BoxCandidate>(4, 2));

    // The target starts with the constructor's defaults, such as figure 0, so the 7 expected below
    // can only have come from the source.
    Ref<BoxEntry> copy = ScriptRuntime::New<BoxEntry>();
    source->Clone(copy);
    EXPECT_EQ(7, copy->figureId);
    EXPECT_EQ(2, copy->kind);
    EXPECT_TRUE(copy->randomContents);
    EXPECT_EQ(9, copy->alternativeFigureId);
    ASSERT_EQ(1, copy->candidates->Count());
    // Different pointers show that the candidate itself was duplicated and not just the list
    // around it; the write that follows confirms it from the source's side.
    EXPECT_NE((*source->candidates)[0].Get(), (*copy->candidates)[0].Get());
    (*copy->candidates)[0]->figureId = 5;
    EXPECT_EQ(4, (*source->candidates)[0]->figureId) << "the source stays as it was";

    // Without candidates the target still ends up with a list, empty and apart from the source's,
    // so adding to one does not fill the other.
    Ref<BoxEntry> empty = ScriptRuntime::New<BoxEntry>();
    Ref<BoxEntry> emptyCopy = ScriptRuntime::New<BoxEntry>();
    empty->Clone(emptyCopy);
    ASSERT_NE(nullptr, emptyCopy->candidates.Get());
    EXPECT_EQ(0, emptyCopy->candidates->Count());
    EXPECT_NE(empty->candidates.Get(), emptyCopy->candidates.Get());
}

TEST_F(ShopStockTest, AnOverrideNeedsAStartedEventAndTheStrictlyHighestPriority)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    // A record in TimedEvents is what makes an event count as started: events 1 and 2 have one,
    // event 3 used below does not.
    for (int32_t id : {1, 2})
    {
        Ref<Game::Missions::TimedEventRecord> record = ScriptRuntime::New<Game::Missions::TimedEventRecord>();
        record->Id = id;
        player->TimedEvents->Add(record);
    }
    Ref<ShopEntry> shop = Shop(0, 0);
    // Appends to the shop's list at once, so each ChooseOverride below judges all overrides added
    // up to that point, in this order.
    auto add = [&](bool enabled, int32_t eventId, int32_t priority, bool withStock = true) {
        Ref<StockOverride> stock = ScriptRuntime::New<StockOverride>();
        stock->enabled = enabled;
        stock->unlockEventId = eventId;
        stock->priority = priority;
        if (withStock)
            stock->stock = Asset<ShelfStock>();
        shop->stockOverrides->Add(stock);
        return stock;
    };
    // Priority 50 stays the highest in the list to the end, so the later checks would fail too if
    // a negative event id counted as started.
    add(true, -1, 50);
    EXPECT_EQ(nullptr, shop->ChooseOverride(*player.Get()).Get()) << "a negative event id never unlocks";
    // Each of these four misses one condition and meets the others. Three have priority 40, so
    // they would also beat the 5 and 6 added later if their condition were ignored.
    add(false, 1, 40);
    add(true, 3, 40);
    add(true, 1, 40, false);
    add(true, 2, -2);
    EXPECT_EQ(nullptr, shop->ChooseOverride(*player.Get()).Get()) << "disabled, not started, without stock, negative priority";
    Ref<StockOverride> first = add(true, 1, 5);
    // Event 2 is started as well, so only the priority decides: 5 is not greater than 5, and the
    // earlier override stays.
    add(true, 2, 5);
    EXPECT_EQ(first.Get(), shop->ChooseOverride(*player.Get()).Get()) << "a tie keeps the earlier";
    // 6 is greater than 5, so the last entry wins in spite of its place in the list.
    Ref<StockOverride> higher = add(true, 2, 6);
    EXPECT_EQ(higher.Get(), shop->ChooseOverride(*player.Get()).Get());
}

TEST_F(ShopStockTest, ANewLayoutHasTheStandardSpacing)
{
    Ref<ShelfLayout> layout = ScriptRuntime::New<ShelfLayout>();
    EXPECT_FLOAT_EQ(4.8f, layout->columnSpacing);
    EXPECT_FLOAT_EQ(1.0f, layout->depth);
    EXPECT_FLOAT_EQ(2.4f, layout->pairSpacing);
    EXPECT_FLOAT_EQ(2.4f, layout->levelHeight);
    EXPECT_FLOAT_EQ(3.87f, layout->topHeight);
    EXPECT_FLOAT_EQ(-0.6f, layout->frontOffset);
    // The step is negative because boxes run back from the front one at -0.6: the second stands at
    // -1.55, the third at -2.5.
    EXPECT_FLOAT_EQ(-0.95f, layout->stackStep);
    EXPECT_TRUE(layout->hingedBoxes);
    EXPECT_EQ(6, layout->slotsPerColumn);
    // Both collections exist from the start and are empty, so they can be read without a null
    // check.
    EXPECT_EQ(0, layout->slotAnchors->Length());
    EXPECT_EQ(0, layout->unhingedSlots->Count());
}
} // namespace
