// The shelves' and the rig's scene singletons, the shop context's first values, and the
// figure box's prices (tables by level, the shop's currency, blind-box and alternative
// prices, the discount) and its test of contents new to the player.

#include "Game/Figures/Shop/BlindBoxShelves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/TestMissionServices.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using namespace Game::Figures::Shop;
using ScriptRuntime::Ref;

// Checks what the shelves, the rig, the shop context and a figure box report right after a field
// or the context changes, with no frame run in between. The fixture resets the static state of
// four classes before and after each test, so an instance or a player left by one test is not seen
// by the next. PricedBox builds a box whose price tells its level, and the price tests then flip
// UseRunTally or discountPercent, which GetPrice looks up on each call.
class BlindBoxShelvesTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        BlindBoxShelves::ResetStatics();
        ShopBasketRig::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
    }
    void TearDown() override
    {
        BlindBoxShelves::ResetStatics();
        ShopBasketRig::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }
    template<typename T>
    Ref<T> Component(const char* name)
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        return host->AddComponent<T>();
    }
    // Removes the whole host object and does so at once; the tests read get_Instance straight
    // afterwards without running a frame.
    static void Destroy(const Ref<NuvroEngine::NovaBehaviour>& component) { NuvroEngine::Object::DestroyImmediate(component->gameObject().Get()); }
    // A figure box of a definition whose coin prices are 10, 20, ... and run-tally prices
    // 1, 2, ... by level.
    Ref<FigureBox> PricedBox(int32_t level)
    {
        Ref<Game::Figures::FigureDefinition> definition = m_Figures.Definition(7);
        // Index i holds the price of level i + 1, so level 3 costs 30 coins or 3 of the run tally.
        // The loop is bounded by LevelValuesA alone, so LevelValuesB has to be at least as long.
        for (int32_t i = 0; i < definition->LevelValuesA->Length(); ++i)
        {
            (*definition->LevelValuesA)[i] = 10 * (i + 1);
            (*definition->LevelValuesB)[i] = i + 1;
        }
        Ref<FigureBox> box = Component<FigureBox>("box");
        box->entry = ScriptRuntime::New<BoxEntry>();
        // The level has to be in the entry before FillPrices runs, which picks the prices by it.
        box->entry->level = level;
        box->definition = definition;
        FigureBox::FillPrices(*box->entry.Get(), *definition.Get());
        return box;
    }

    FoundationTestFolders m_Folders;
    Game::Figures::TestSaveSystem m_Store;
    Game::Figures::TestPlayerDataSources m_Sources;
    Game::Missions::TestMissionServices m_Missions;
    Game::Figures::TestFigures m_Figures;
};

TEST_F(BlindBoxShelvesTest, TheShelvesPublishThemselvesAndKeepMultiTouchOffWhileTheyLive)
{
    ScriptRuntime::FakeInternalCalls fakes;
    std::vector<bool> multiTouch;
    // Takes the place of the engine's setter and records the values in call order, so a repeated
    // or missing call shows as well as a wrong value.
    fakes.Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)", [&](bool enabled) { multiTouch.push_back(enabled); }).Static();
    Ref<BlindBoxShelves> shelves = Component<BlindBoxShelves>("shelves");
    EXPECT_EQ(shelves.Get(), BlindBoxShelves::get_Instance().Get());
    EXPECT_EQ(std::vector<bool>{false}, multiTouch);
    EXPECT_TRUE(shelves->inputEnabled);
    EXPECT_FLOAT_EQ(129.0f, shelves->referenceDpi);
    EXPECT_EQ(BlindBoxShelves::kBasketSize, shelves->basketSlotUsed->Length());
    Destroy(shelves);
    EXPECT_EQ(nullptr, BlindBoxShelves::get_Instance().Get());
    EXPECT_EQ((std::vector<bool>{false, true}), multiTouch) << "back on when the shop is left";

    // Another shelves component destroyed while a newer one lives still clears the instance.
    Ref<BlindBoxShelves> older = Component<BlindBoxShelves>("shelves");
    Ref<BlindBoxShelves> newer = Component<BlindBoxShelves>("shelves 2");
    Destroy(older);
    EXPECT_EQ(nullptr, BlindBoxShelves::get_Instance().Get());
    Destroy(newer);
}

// The instance follows the newest rig, and destroying a rig clears it just when that rig is the
// current one. The first rig is destroyed while the second is published: a clear without that
// check would leave null here.
TEST_F(BlindBoxShelvesTest, ASecondRigDestroyedLeavesTheInstanceAlone)
{
    Ref<ShopBasketRig> first = Component<ShopBasketRig>("rig");
    Ref<ShopBasketRig> second = Component<ShopBasketRig>("rig 2");
    EXPECT_EQ(second.Get(), ShopBasketRig::get_Instance().Get());
    Destroy(first);
    EXPECT_EQ(second.Get(), ShopBasketRig::get_Instance().Get());
    Destroy(second);
    EXPECT_EQ(nullptr, ShopBasketRig::get_Instance().Get());
}

TEST_F(BlindBoxShelvesTest, TheShopContextStartsWithNoPendingEventAndSevenItemTypeKeys)
{
    Ref<ShopContext> context = BlindBoxShelves::Context();
    EXPECT_EQ(-1, context->PendingEventId);
    EXPECT_EQ(0, context->ShopCode);
    EXPECT_FALSE(context->UseRunTally);
    EXPECT_FALSE(context->ReturningFromOpening);
    EXPECT_EQ(nullptr, context->ShelfStock.Get());
    EXPECT_EQ(ShopContext::kItemTypeCount, context->ItemTypeTextKeys->Count());
    // Written through one reference and read back through a second Context() call, which shows
    // that both name the same object.
    context->PendingEventId = 4;
    EXPECT_EQ(4, BlindBoxShelves::Context()->PendingEventId) << "one context for the visit";
}

TEST_F(BlindBoxShelvesTest, TheBoxReadsItsPricesByLevelAndAsksTheShopsCurrency)
{
    const struct
    {
        // Levels count from 1: level 3 reads index 2. Levels 0 and -4 fall back to the first entry
        // rather than reading before the table.
        int32_t level;
        int32_t coins, tally;
    } cases[] = {{1, 10, 1}, {3, 30, 3}, {0, 10, 1}, {-4, 10, 1}};
    for (const auto& c : cases)
    {
        Ref<FigureBox> box = PricedBox(c.level);
        EXPECT_EQ(c.coins, box->GetPrice()) << c.level;
        // The currency is switched after the prices were filled, so it must be chosen when the
        // price is asked for.
        BlindBoxShelves::Context()->UseRunTally = true;
        EXPECT_EQ(c.tally, box->GetPrice()) << c.level;
        BlindBoxShelves::Context()->UseRunTally = false;
    }

    LogCapture log;
    // A level past the table takes the last price instead of failing. One FillPrices call goes
    // over two price tables, and the error is expected twice.
    Ref<FigureBox> past = PricedBox(99);
    EXPECT_EQ(10 * past->definition->LevelValuesA->Length(), past->entry->coinPrice) << "the last price";
    EXPECT_EQ(2, log.Count(FigureBox::kPastPriceTableError));
}

TEST_F(BlindBoxShelvesTest, BlindAlternativeAndDiscountedPrices)
{
    Ref<BlindBoxShelves> shelves = Component<BlindBoxShelves>("shelves");
    Ref<FigureBox> box = PricedBox(1);
    // Replaces the filled price of 10; 75 does not divide evenly, so the cases below show the
    // rounding.
    box->entry->coinPrice = 75;
    const struct
    {
        // Discounts from 1 to 99 apply and round down: at 1, 75 * 99 / 100 = 74.25 gives 74; at
        // 50, 37.5 gives 37; at 99, 0.75 gives 0. Values outside that range, 100 included, leave
        // the full price.
        int32_t discount;
        int32_t price;
    } discounts[] = {{0, 75}, {1, 74}, {50, 37}, {99, 0}, {100, 75}, {150, 75}, {-5, 75}};
    for (const auto& c : discounts)
    {
        shelves->discountPercent = c.discount;
        EXPECT_EQ(c.price, box->GetPrice()) << c.discount;
    }
    shelves->discountPercent = 0;

    box->entry->hasAlternative = true;
    EXPECT_EQ(75, box->GetPrice()) << "not switched";
    box->alternativeApplied = true;
    EXPECT_EQ(300, box->GetPrice());
    // The blind-box price goes before the applied alternative, whose flags are still set: 100, not
    // 300.
    box->isBlindBox = true;
    EXPECT_EQ(100, box->GetPrice());
    // The discount works on the chosen price of 100; taken from coinPrice it would give 37.
    shelves->discountPercent = 50;
    EXPECT_EQ(50, box->GetPrice());
    // The run tally outranks the flags above. Half of 1 would round down to 0, so a result of 1
    // shows that the discount is left out.
    BlindBoxShelves::Context()->UseRunTally = true;
    EXPECT_EQ(1, box->GetPrice()) << "the run tally price, no discount";
    BlindBoxShelves::Context()->UseRunTally = false;
    EXPECT_TRUE(box->CanBePicked());
}

TEST_F(BlindBoxShelvesTest, ContentsAreNewUntilThePlayerOwnsThem)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    Ref<FigureBox> figureBox = PricedBox(1);
    figureBox->entry->figureId = 7;
    EXPECT_TRUE(figureBox->IsNew());
    player->DiscoveredFigureIds->Add(7);
    EXPECT_FALSE(figureBox->IsNew());
    figureBox->forceNew = true;
    EXPECT_TRUE(figureBox->IsNew());

    // Made without PricedBox, so no entry is set: the kind sends IsNew and GetPrice to
    // displayedItem, with Price for coins and ValueD for the run tally.
    Ref<FigureBox> itemBox = Component<FigureBox>("item box");
    itemBox->kind = FigureBoxKind::Item;
    itemBox->displayedItem = m_Figures.Asset<Game::Items::TraitItem>();
    itemBox->displayedItem->Id = 40;
    itemBox->displayedItem->Price = 60;
    itemBox->displayedItem->ValueD = 6;
    EXPECT_TRUE(itemBox->IsNew());
    player->AddOneItem(itemBox->displayedItem);
    EXPECT_FALSE(itemBox->IsNew());
    EXPECT_EQ(60, itemBox->GetPrice());
    BlindBoxShelves::Context()->UseRunTally = true;
    EXPECT_EQ(6, itemBox->GetPrice());

    Ref<FigureBox> accessoryBox = Component<FigureBox>("accessory box");
    accessoryBox->kind = FigureBoxKind::Accessory;
    accessoryBox->accessoryItem = m_Figures.Asset<Game::Items::LoadoutItem>();
    accessoryBox->accessoryItem->Id = 41;
    EXPECT_TRUE(accessoryBox->IsNew());
    // Ownership goes by id: the player is given 41, not the accessory object.
    player->AddLoadoutItem(41);
    EXPECT_FALSE(accessoryBox->IsNew());
}
} // namespace
