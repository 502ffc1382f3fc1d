// The map's places as the game installs them: a place is the shop of the bundle's shop
// list whose code is the id, carrying the shop's lock, map tasks, default stock and stock
// overrides; handing a place over fills the shop context the shop scene opens with.

#include <vector>

#include <gtest/gtest.h>

#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/ShopStock.h"
#include "Game/Map/MapPlaceCatalog.h"
#include "Game/Map/MapRequests.h"

namespace
{
using Game::Figures::Shop::BlindBoxShelves;
using Game::Figures::Shop::ShelfStock;
using Game::Figures::Shop::ShopEntry;
using Game::Figures::Shop::StockOverride;
using Game::Map::MapPlaceCatalog;
using Game::Map::ShopSceneHandOver;
using ScriptRuntime::Ref;

// Builds shops in a resource table and reads them back through the installed catalogue and
// hand-over. The fixture installs neither, as the static installer in PlaceSources.cpp does that
// before the tests run.
class PlaceSourcesTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Shop.dll");
        m_MoreImages.push_back("Game.Map.dll");
        PlayerDataTestFixture::SetUp();
        Game::Core::TestResourceTable::Install();
        Game::Core::AssetRegistry::ResetStatics();
        // The shop context hangs on static state, so without this a test would begin with the
        // shop, stock and flags the previous one handed over.
        BlindBoxShelves::ResetStatics();
    }
    void TearDown() override
    {
        for (const Ref<NuvroEngine::Object>& asset : m_Assets)
            if (NuvroEngine::Object::op_Implicit(asset.Get()))
                NuvroEngine::Object::DestroyImmediate(asset.Get(), true);
        m_Assets.clear();
        // The shop is also in m_Assets and was destroyed by the loop above; only the reference is
        // dropped here.
        m_Shop = nullptr;
        BlindBoxShelves::ResetStatics();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        PlayerDataTestFixture::TearDown();
    }
    // The bundle's shop list with one shop of the code: locked behind task 4, map tasks 1
    // and 2, a default stock and three overrides (one of them missing).
    void AddShop(int32_t code)
    {
        Ref<Game::Figures::Shop::ShopList> shops = Game::Core::TestResourceTable::Add<Game::Figures::Shop::ShopList>("Config/Shops/ShopList");
        m_Shop = NewAsset<ShopEntry>();
        m_Shop->code = code;
        m_Shop->RequiresTask = true;
        m_Shop->UnlockTaskId = 4;
        m_Shop->TaskIds->Add(1);
        m_Shop->TaskIds->Add(2);
        m_Shop->defaultStock = NewAsset<ShelfStock>();
        // The two rows differ in every column, and within the first the event id 1 and the
        // priority 2 differ as well, so a variant with two fields swapped cannot pass.
        const struct
        {
            bool enabled;
            int32_t eventId;
            int32_t priority;
        } overrides[] = {{true, 1, 2}, {false, -1, 0}};
        for (const auto& o : overrides)
        {
            Ref<StockOverride> stockOverride = ScriptRuntime::New<StockOverride>();
            // Each override gets a stock of its own, so comparing pointers tells the overrides and
            // the default stock apart.
            stockOverride->stock = NewAsset<ShelfStock>();
            stockOverride->enabled = o.enabled;
            stockOverride->unlockEventId = o.eventId;
            stockOverride->priority = o.priority;
            m_Shop->stockOverrides->Add(stockOverride);
        }
        // The empty entry goes last on purpose. GetPlace skips it, so the real overrides keep the
        // same index, 0 and 1, in both lists, and the test may compare them pairwise.
        m_Shop->stockOverrides->Add(nullptr);
        shops->shops->Add(m_Shop);
    }

    // Creates the asset and records it in m_Assets, so that TearDown destroys it even when a test
    // ends early at a failed assertion.
    template<typename T>
    Ref<T> NewAsset()
    {
        Ref<T> asset = NuvroEngine::ScriptableObject::CreateInstance<T>();
        m_Assets.push_back(asset);
        return asset;
    }

    std::vector<Ref<NuvroEngine::Object>> m_Assets;
    Ref<ShopEntry> m_Shop;
};

TEST_F(PlaceSourcesTest, APlaceIsTheShopOfItsCodeWithItsLockTasksStockAndOverrides)
{
    MapPlaceCatalog* catalog = MapPlaceCatalog::Installed();
    ASSERT_NE(nullptr, catalog) << "the game installs its catalogue when its library loads";
    // Has to come before AddShop, as this is the case where there is no list to search; the lookup
    // of 22 below covers a list without a match.
    EXPECT_EQ(nullptr, catalog->GetPlace(21)) << "no shop list in the bundle";

    AddShop(21);
    EXPECT_EQ(nullptr, catalog->GetPlace(22)) << "no shop of the code";
    Ref<Game::Map::MapPlace> place = catalog->GetPlace(21);
    ASSERT_NE(nullptr, place);
    EXPECT_EQ(21, place->Id);
    EXPECT_TRUE(place->RequiresTask);
    EXPECT_EQ(4, place->UnlockTaskId);
    ASSERT_EQ(2, place->TaskIds->Count());
    EXPECT_EQ(1, (*place->TaskIds.Get())[0]);
    EXPECT_EQ(2, (*place->TaskIds.Get())[1]);
    // Compares identity: the place carries the shop's own stock object.
    EXPECT_EQ(m_Shop->defaultStock.Get(), place->PlaceContent.Get());
    ASSERT_EQ(2, place->Variants->Count()) << "the missing override is left out";
    for (int32_t i = 0; i < 2; ++i)
    {
        // Adds the index to any failure message inside the loop.
        SCOPED_TRACE(i);
        const Ref<StockOverride>& stockOverride = (*m_Shop->stockOverrides.Get())[i];
        const Ref<Game::Map::MapPlaceVariant>& variant = (*place->Variants.Get())[i];
        EXPECT_EQ(stockOverride->stock.Get(), variant->Content.Get());
        EXPECT_EQ(stockOverride->enabled, variant->Enabled);
        EXPECT_EQ(stockOverride->unlockEventId, variant->TaskId);
        EXPECT_EQ(stockOverride->priority, variant->Priority);
    }

    // Only the code is set, so the expectations below show what a shop's defaults become in a
    // place: no lock, unlock task -1, no map tasks and no content.
    Ref<ShopEntry> open = NewAsset<ShopEntry>();
    open->code = 3;
    Game::Core::TestResourceTable::Add<Game::Figures::Shop::ShopList>("Config/Shops/ShopList")->shops->Add(open);
    Ref<Game::Map::MapPlace> plain = catalog->GetPlace(3);
    ASSERT_NE(nullptr, plain);
    EXPECT_FALSE(plain->RequiresTask);
    EXPECT_EQ(-1, plain->UnlockTaskId) << "a new shop has no unlock task";
    EXPECT_EQ(0, plain->TaskIds->Count());
    EXPECT_EQ(nullptr, plain->PlaceContent);
}

TEST_F(PlaceSourcesTest, HandingAPlaceOverFillsTheShopContextTheShopSceneOpensWith)
{
    ShopSceneHandOver* handOver = ShopSceneHandOver::Installed();
    ASSERT_NE(nullptr, handOver) << "the game installs its hand-over when its library loads";
    EXPECT_EQ("Shop", handOver->SceneName());
    AddShop(21);
    Ref<Game::Map::MapPlace> place = MapPlaceCatalog::Installed()->GetPlace(21);
    ASSERT_NE(nullptr, place);
    Ref<Game::Figures::Shop::ShopContext> context = BlindBoxShelves::Context();
    // Starts as true so that the false expected later can only come from SetPlace.
    context->UseRunTally = true;

    // Hands over the first variant's stock, which is not the shop's default. Finding it in the
    // context afterwards shows that SetPlace, called second, leaves the stock alone.
    handOver->SetContent((*place->Variants.Get())[0]->Content);
    handOver->SetPlace(place);
    handOver->SetRunningTask(2);
    EXPECT_EQ((*m_Shop->stockOverrides.Get())[0]->stock.Get(), context->ShelfStock.Get());
    // SetPlace searches the shop list again by the place's id, 21, and so arrives at the list's
    // own entry.
    EXPECT_EQ(m_Shop.Get(), context->CurrentShop.Get()) << "the shop of the place, not a copy";
    EXPECT_FALSE(context->UseRunTally) << "a place of the map is paid in coins";
    EXPECT_EQ(2, context->PendingEventId);

    // A ShopEntry is an engine object but no ShelfStock, so the cast yields null, and that null
    // replaces the stock handed over before.
    handOver->SetContent(m_Shop);
    EXPECT_EQ(nullptr, context->ShelfStock) << "content that is no stock hands over none";
    // A null place clears the current shop without a lookup, and the task id -1 is stored just as
    // it is given.
    handOver->SetPlace(nullptr);
    handOver->SetRunningTask(-1);
    EXPECT_EQ(nullptr, context->CurrentShop);
    EXPECT_EQ(-1, context->PendingEventId);
}
} // namespace
