// Shelf building: box places by column, slot and stack position, the sold boxes left out,
// the column ids of the shifted shops, the column counts, the layout each shop code takes,
// the contents drawn for blind boxes, owned accessories left out before counting, and the
// shelf units with their slots, floors, lids and empty-slot markers.

#include "Game/Figures/Shop/ShopSceneTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"

namespace
{
using namespace Game::Figures::Shop;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Each test fills a stock, sets what the player owns or has bought, runs BuildShelves and reads
// the boxes back by index. That index follows build order: column first, then slot, then position
// in the stack. The expected places come from the fixture's default layout, so a change to its
// numbers changes them too. Tests that build more than once empty both box lists in between,
// because the build only appends.
class ShelfBuildingTest : public ShopSceneTest
{
};

TEST_F(ShelfBuildingTest, BoxesStandByColumnSlotAndStackAndSoldBoxesLeaveGaps)
{
    // The braces nest as column, slot, box: column 0 has three boxes in slot 0, none in slots 1
    // and 2, and one in slot 3. The stock's name is also the name of the shop record looked up for
    // sales.
    Stock("Aisle", {{{FigureEntry(1), FigureEntry(2), FigureEntry(3)}, {}, {}, {FigureEntry(4)}}, {{FigureEntry(5)}}});
    // Marks the second box of column 0, slot 0 as sold, since stack positions in keys start at 1.
    Player()->AddShopRecordValue("Aisle", "0_0_2");
    m_Shelves->BuildShelves();

    // Five boxes are stocked and one is sold. Figure 3 must keep stack position 3 and its depth of
    // 0.4 - 1.9 = -1.5 and not move up into the gap.
    ASSERT_EQ(4, ShelfBoxCount());
    EXPECT_EQ(2, m_Shelves->columnCount);
    // Default layout: columns 4.8 apart, pairs at -1.2 and +1.2, levels 2.4 below 3.87,
    // the front box at depth 1 - 0.6 and each further one 0.95 behind.
    const struct
    {
        int32_t figure, column, slot, stack;
        Vector3 at;
    } expected[] = {
        {1, 0, 0, 1, {-1.2f, 3.87f, 0.4f}},
        {3, 0, 0, 3, {-1.2f, 3.87f, 0.4f - 1.9f}},
        {4, 0, 3, 1, {1.2f, 1.47f, 0.4f}},
        {5, 1, 0, 1, {-1.2f + 4.8f, 3.87f, 0.4f}},
    };
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<FigureBox> box = ShelfBox(i);
        const auto& c = expected[i];
        EXPECT_EQ(c.figure, box->entry->figureId) << i;
        EXPECT_EQ(c.column, box->columnId) << i;
        EXPECT_EQ(c.slot, box->slotIndex) << i;
        EXPECT_EQ(c.stack, box->stackPosition) << i;
        ExpectAt(c.at, box->transform()->position(), "box " + std::to_string(i));
        ExpectAt(c.at, box->hookPosition, "hook " + std::to_string(i));
        EXPECT_EQ(m_Shelves->shelfRoot->transform().Get(), box->transform()->parent().Get());
        EXPECT_EQ(box->gameObject().Get(), (*m_Shelves->shelfBoxes.Get())[i].Get());
        EXPECT_TRUE(box->hangsOnHook);
    }
    const Ref<ShelfRow>& firstRow = (*BlindBoxShelves::Context()->ShelfStock->rows.Get())[0];
    // Compares the objects and not their values: the box must hold a record of its own, so that
    // later writes to it stay out of the stock.
    EXPECT_NE((*(*firstRow->slots.Get())[0]->boxes.Get())[0].Get(), ShelfBox(0)->entry.Get()) << "a copy";
}

TEST_F(ShelfBuildingTest, ShiftedShopsWriteTheirColumnIdsAndCountTheirColumns)
{
    // Codes 3 and 12 have no holder in the scene and would stop with an error, so the shop gets a
    // layout prefab, which then serves every code in the table.
    Ref<ShelfLayoutHolder> prefabLayout = LayoutHolder("Layout Prefab");
    prefabLayout->gameObject()->SetActive(true);
    prefabLayout->gameObject()->transform()->SetParent(m_Prefabs->transform(), false);
    Game::Core::TestResourceTable::AddObject("Layouts/Own", prefabLayout->gameObject());
    m_Shop->layoutPrefabPath = System::String::New("Layouts/Own");
    const Column oneBox{{FigureEntry(1)}};
    const Column sixSlots{{FigureEntry(1)}, {}, {}, {}, {FigureEntry(2)}, {FigureEntry(3)}};
    // Under code 12 the six-slot column has boxes in slots 0, 4 and 5, giving ids 0, 2, 2. The row
    // with five columns shows that the reported count of 3 does not limit what is built.
    const struct
    {
        int32_t code;
        std::vector<Column> stock;
        int32_t columns;
        std::vector<int32_t> columnIds;
    } cases[] = {
        {3, {oneBox, oneBox, oneBox, oneBox}, 5, {0, 1, 3, 4}},
        {12, {sixSlots}, 3, {0, 2, 2}},
        {12, {oneBox, oneBox, oneBox, oneBox, oneBox}, 3, {0, 1, 2, 3, 4}},
        {20, {oneBox}, 3, {0}},
        {0, {oneBox, oneBox, oneBox}, 3, {0, 1, 2}},
    };
    for (const auto& c : cases)
    {
        m_Shelves->shelfBoxes->Clear();
        m_Shelves->shelfBoxComponents->Clear();
        // Setting the context's code is enough, because a current shop is already present and the
        // build then leaves the code alone.
        BlindBoxShelves::Context()->ShopCode = c.code;
        Stock("Stock" + std::to_string(c.code), c.stock);
        m_Shelves->BuildShelves();
        EXPECT_EQ(c.columns, m_Shelves->columnCount) << c.code;
        ASSERT_EQ(static_cast<int32_t>(c.columnIds.size()), ShelfBoxCount()) << c.code;
        for (int32_t i = 0; i < ShelfBoxCount(); ++i)
            EXPECT_EQ(c.columnIds[i], ShelfBox(i)->columnId) << c.code << " box " << i;
    }

    // Code 3 moves its third and fourth columns 10.2 to the right, and its keys leave
    // the box sold at the shop screen's key for column id 3 off the shelves.
    m_Shelves->shelfBoxes->Clear();
    m_Shelves->shelfBoxComponents->Clear();
    BlindBoxShelves::Context()->ShopCode = 3;
    Stock("Shifted", {oneBox, oneBox, oneBox, oneBox});
    // Id 3 belongs to the third column under code 3, so that is the box that goes missing and ids
    // 0, 1 and 4 remain.
    Player()->AddShopRecordValue("Shifted", BlindBoxShelves::SoldBoxKey(3, 0, 1));
    m_Shelves->BuildShelves();
    ASSERT_EQ(3, ShelfBoxCount());
    EXPECT_EQ(4, ShelfBox(2)->columnId);
    // The fourth column's left slot: -1.2 + 14.4 + 10.2 = 23.4.
    EXPECT_NEAR(-1.2f + 4.8f * 3 + 10.2f, ShelfBox(2)->transform()->position().x, kNear);
}

TEST_F(ShelfBuildingTest, EachShopCodeTakesItsLayoutAndACodeOutOfRangeBuildsNothing)
{
    // Each code gets a separate holder, so comparing layout pointers tells which one was chosen.
    m_Shelves->layoutCode1 = LayoutHolder("Layout 1");
    m_Shelves->layoutCode6 = LayoutHolder("Layout 6");
    m_Shelves->layoutCode8 = LayoutHolder("Layout 8");
    // Covers both ends of the range: 0 and 25 build, -1 and 26 are refused. Codes listed with
    // kNoLayoutError fail here because the shop names no layout prefab in this test.
    const struct
    {
        int32_t code;
        Ref<ShelfLayoutHolder> holder;
        const char* error;
    } cases[] = {
        {0, m_Shelves->defaultLayout, nullptr},         {1, m_Shelves->layoutCode1, nullptr},
        {6, m_Shelves->layoutCode6, nullptr},           {8, m_Shelves->layoutCode8, nullptr},
        {25, m_Shelves->defaultLayout, nullptr},        {3, nullptr, BlindBoxShelves::kNoLayoutError},
        {5, nullptr, BlindBoxShelves::kNoLayoutError},  {7, nullptr, BlindBoxShelves::kNoLayoutError},
        {10, nullptr, BlindBoxShelves::kNoLayoutError}, {12, nullptr, BlindBoxShelves::kNoLayoutError},
        {14, nullptr, BlindBoxShelves::kNoLayoutError}, {15, nullptr, BlindBoxShelves::kNoLayoutError},
        {26, nullptr, BlindBoxShelves::kShopCodeError}, {-1, nullptr, BlindBoxShelves::kShopCodeError},
    };
    for (const auto& c : cases)
    {
        // A fresh capture for each case, so an error from an earlier code isn't counted again.
        LogCapture log;
        // Cleared so that a layout left by the previous case can't satisfy the pointer check.
        m_Shelves->layout = nullptr;
        m_Shelves->shelfBoxes->Clear();
        m_Shelves->shelfBoxComponents->Clear();
        BlindBoxShelves::Context()->ShopCode = c.code;
        Stock("Stock", {{{FigureEntry(1)}}});
        m_Shelves->BuildShelves();
        if (c.error == nullptr)
        {
            EXPECT_EQ(c.holder->layout.Get(), m_Shelves->layout.Get()) << c.code;
            EXPECT_TRUE(c.holder->gameObject()->activeSelf()) << c.code;
            EXPECT_EQ(1, ShelfBoxCount()) << c.code;
        }
        else
        {
            EXPECT_EQ(1, log.Count(c.error)) << c.code;
            EXPECT_EQ(0, ShelfBoxCount()) << c.code << ": nothing built";
        }
    }

    // Without a current shop the shop of kind 0 is looked up, or by the shelves' shop id.
    Ref<ShopList> shops = m_Figures.Asset<ShopList>();
    Ref<ShopEntry> other = m_Figures.Asset<ShopEntry>();
    other->code = 8;
    other->kind = 0;
    shops->shops->Add(other);
    m_Services.shops = shops;
    // With no current shop the lookup must also replace the context's code, which the last case
    // left at -1, by the found shop's 8.
    BlindBoxShelves::Context()->CurrentShop = nullptr;
    m_Shelves->BuildShelves();
    EXPECT_EQ(other.Get(), BlindBoxShelves::Context()->CurrentShop.Get());
    EXPECT_EQ(8, BlindBoxShelves::Context()->ShopCode);
    EXPECT_EQ(m_Shelves->layoutCode8->layout.Get(), m_Shelves->layout.Get());

    LogCapture log;
    BlindBoxShelves::Context()->CurrentShop = nullptr;
    m_Shelves->useShopIdLayout = true;
    // The list holds only the shop with code 8, so searching by code 4 finds nothing and the build
    // stops with the error.
    m_Shelves->shopId = 4;
    m_Shelves->BuildShelves();
    EXPECT_EQ(1, log.Count(BlindBoxShelves::kNoShopError));
}

TEST_F(ShelfBuildingTest, BlindBoxesDrawTheirContentsAvoidingOpenMissionsForEightDraws)
{
    // All of these candidates are wanted by a mission, so no draw passes and the limit decides.
    // Their levels are the figure number less 18, which lets the test check that figure and level
    // come from the same candidate without knowing which was drawn.
    Ref<BoxEntry> wanted = BlindEntry(9, {{20, 2}, {21, 3}, {22, 4}});
    // An empty candidate list asks no mission questions, so the questions of the third box follow
    // directly after those of the first.
    Ref<BoxEntry> noCandidates = BlindEntry(9, {});
    noCandidates->level = 5;
    Ref<BoxEntry> onePasses = BlindEntry(9, {{30, 1}, {31, 1}});
    m_Services.wantedFigures = {{20, 2}, {21, 3}, {22, 4}, {30, 1}};
    Stock("Blind", {{{wanted, noCandidates}, {onePasses}}});
    // Set after stocking and still expected on the box: the stock holds this same record, and it
    // is copied only when the shelves are built.
    wanted->specialPrice = 140;
    m_Shelves->BuildShelves();

    ASSERT_EQ(3, ShelfBoxCount());
    Ref<FigureBox> first = ShelfBox(0);
    EXPECT_TRUE(first->isBlindBox);
    EXPECT_EQ(140, first->specialPrice);
    EXPECT_NE(9, first->entry->figureId) << "the eighth draw stands";
    EXPECT_EQ(first->entry->figureId - 18, first->entry->level);
    EXPECT_EQ(9, wanted->figureId) << "the stock is not written";
    EXPECT_EQ(9, ShelfBox(1)->entry->figureId);
    EXPECT_EQ(5, ShelfBox(1)->entry->level);
    EXPECT_EQ(31, ShelfBox(2)->entry->figureId) << "drawn until it passes";
    // Eight questions for the first box and at least one for the third.
    ASSERT_GE(m_Services.missionQuestions.size(), 9u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_GE(m_Services.missionQuestions[i].first, 20) << "eight draws for the first box";
    // The ninth question is already about figure 30 or 31, so the first box stopped at eight
    // draws.
    EXPECT_GE(m_Services.missionQuestions[8].first, 30);
}

TEST_F(ShelfBuildingTest, OwnedAccessoriesAreLeftOutBeforeStackPositionsAreCounted)
{
    // Accessory 41 is owned, so the stack of four counts as figure 1, figure 2, accessory 42 at
    // positions 1, 2 and 3. The sold key for position 3 therefore removes accessory 42. Had the
    // owned one been counted, the key would have removed figure 2.
    Player()->AddLoadoutItem(41);
    Stock("Accessories", {{{FigureEntry(1), AccessoryEntry(41), FigureEntry(2), AccessoryEntry(42)}}});
    Player()->AddShopRecordValue("Accessories", "0_0_3");
    m_Shelves->BuildShelves();

    ASSERT_EQ(2, ShelfBoxCount()) << "the unowned accessory takes position 3, which is sold";
    EXPECT_EQ(2, ShelfBox(1)->entry->figureId);
    EXPECT_EQ(2, ShelfBox(1)->stackPosition);
    // One step behind the front box: 0.4 - 0.95 = -0.55, with no gap left for the owned accessory.
    EXPECT_NEAR(0.4f - 0.95f, ShelfBox(1)->transform()->position().z, kNear);
}

TEST_F(ShelfBuildingTest, ItemsAccessoriesAndAlternativesTakeTheirPrefabsAndContents)
{
    Ref<Game::Items::TraitItem> item = m_Figures.Asset<Game::Items::TraitItem>();
    item->Id = 40;
    m_Sources.items[40] = item;
    // A record made as a figure whose isItem flag alone must turn it into an item box.
    Ref<BoxEntry> flaggedItem = FigureEntry(3);
    flaggedItem->isItem = true;
    flaggedItem->itemId = 40;
    Ref<BoxEntry> alternative = FigureEntry(3, 1);
    alternative->hasAlternative = true;
    alternative->triggerFigureId = 60;
    alternative->alternativeFigureId = 61;
    alternative->alternativeLevel = 4;
    Ref<BoxEntry> notTriggered = FigureEntry(3, 1);
    notTriggered->hasAlternative = true;
    // Figure 62 is never discovered, so this record must keep its own contents, while the one
    // triggered by 60 changes to figure 61, level 4.
    notTriggered->triggerFigureId = 62;
    Player()->RegisterDiscovery(60);
    m_Shelves->layout = nullptr;
    // Slot 1 holds an accessory and two figures, so one listed slot tests both sides of the rule.
    m_Shelves->defaultLayout->layout->unhingedSlots->Add(1);
    Stock("Kinds", {{{ItemEntry(40), flaggedItem}, {AccessoryEntry(42), alternative, notTriggered}}});
    m_Shelves->BuildShelves();

    ASSERT_EQ(5, ShelfBoxCount());
    for (int32_t i : {0, 1})
    {
        EXPECT_EQ(FigureBoxKind::Item, ShelfBox(i)->kind) << i;
        EXPECT_EQ(item.Get(), ShelfBox(i)->displayedItem.Get()) << i;
        EXPECT_TRUE(ShelfBox(i)->hangsOnHook) << "only figure boxes are unhinged by slot";
    }
    EXPECT_EQ(FigureBoxKind::Accessory, ShelfBox(2)->kind);
    EXPECT_EQ(42, ShelfBox(2)->entry->accessoryId);
    // This accessory stands in the unhinged slot and still hangs; the figure behind it, checked
    // below, does not.
    EXPECT_TRUE(ShelfBox(2)->hangsOnHook);
    EXPECT_EQ(61, ShelfBox(3)->entry->figureId);
    EXPECT_EQ(4, ShelfBox(3)->entry->level);
    EXPECT_TRUE(ShelfBox(3)->alternativeApplied);
    EXPECT_FALSE(ShelfBox(3)->hangsOnHook);
    EXPECT_EQ(3, ShelfBox(4)->entry->figureId);
    EXPECT_FALSE(ShelfBox(4)->alternativeApplied);
}

TEST_F(ShelfBuildingTest, UnitColumnsGiveTheirBoxesSlotsFloorsAndLidsAndMarkEmptySlots)
{
    GameObjectRef unit = Made("Unit", m_Prefabs);
    // Both pieces and the slot container start hidden and the panel starts visible, so each state
    // checked later can only come from the build.
    Made(BlindBoxShelves::kUnitStartPiece, unit)->SetActive(false);
    Made(BlindBoxShelves::kUnitEndPiece, unit)->SetActive(false);
    GameObjectRef slots = Made(BlindBoxShelves::kSlotContainerName, unit);
    slots->SetActive(false);
    // Two lids, to pin down which one is taken: the search runs from the last child back and must
    // return Lid B.
    Made("Lid A", slots);
    Made("Lid B", slots);
    Made(BlindBoxShelves::kPanelName, unit);
    Game::Core::TestResourceTable::AddObject("Units/Shelf", unit);
    m_Shop->unitPrefabPath = System::String::New("Units/Shelf");
    GameObjectRef marker = Made("Marker", m_Prefabs);
    // Code 8 looks for a holder of its own; sharing the default one keeps the expected positions
    // equal for both codes.
    m_Shelves->layoutCode8 = m_Shelves->defaultLayout;
    Game::Core::TestResourceTable::AddObject(BlindBoxShelves::kEmptySlotMarkerPath, marker);

    for (int32_t code : {0, 8})
    {
        m_Shelves->shelfBoxes->Clear();
        m_Shelves->shelfBoxComponents->Clear();
        BlindBoxShelves::Context()->ShopCode = code;
        // The last argument gives column 1 its boxes in the unit's slots, while column 0 stays a
        // hanging column. Column 1 has two boxes in its first slot and an empty second slot, which
        // calls for the marker.
        Stock("Units", {{{FigureEntry(1)}}, {{FigureEntry(2), FigureEntry(3)}, {}}}, {1});
        m_Shelves->BuildShelves();

        ASSERT_EQ(3, ShelfBoxCount());
        Ref<FigureBox> standing = ShelfBox(2);
        EXPECT_TRUE(standing->inUnitSlot);
        EXPECT_FALSE(ShelfBox(0)->inUnitSlot);
        // Standing boxes ignore pair offset and level: x is the column's 4.8, y is 0, and the
        // second box is one step behind the front one.
        ExpectAt({4.8f, 0.0f, 0.4f - 0.95f}, standing->transform()->position(), "standing box");
        ASSERT_NE(nullptr, standing->lid.Get());
        EXPECT_EQ("Lid B", System::String::Utf8Of(standing->lid->name()));
        Ref<NuvroEngine::Transform> slotParent = standing->lid->transform()->parent();
        EXPECT_TRUE(slotParent->gameObject()->activeSelf());
        Ref<NuvroEngine::Transform> madeUnit = slotParent->parent();
        EXPECT_FALSE(madeUnit->Find(System::String::New(BlindBoxShelves::kPanelName))->gameObject()->activeSelf());
        ExpectAt({4.8f, 0.0f, 1.0f}, madeUnit->position(), "unit");
        // The empty second slot gets the marker under the slot container.
        Ref<NuvroEngine::Transform> placedMarker = slotParent->Find(System::String::New("Marker(Clone)"));
        ASSERT_NE(nullptr, placedMarker.Get()) << code;
        // The same marker is placed for both codes and only its height differs.
        ExpectAt({-0.053f, code == 8 ? 0.1148f : 0.109f, -0.045f}, placedMarker->localPosition(), "marker");
        // The first column's hanging unit shows its start piece and hangs under the shelf root.
        Ref<NuvroEngine::Transform> hangingUnit = ShelfBox(0)->transform()->parent()->Find(System::String::New("Unit(Clone)"));
        ASSERT_NE(nullptr, hangingUnit.Get());
        EXPECT_TRUE(hangingUnit->Find(System::String::New(BlindBoxShelves::kUnitStartPiece))->gameObject()->activeSelf());
        // Column 0 is the first column and also borders a child-slot column, so it would qualify
        // for either piece; the start piece must win and the end piece stay hidden.
        EXPECT_FALSE(hangingUnit->Find(System::String::New(BlindBoxShelves::kUnitEndPiece))->gameObject()->activeSelf());
    }
    GameObjectRef floor = NuvroEngine::GameObject::Find(System::String::New(BlindBoxShelves::kBoxFloorName));
    ASSERT_NE(nullptr, floor.Get());
    EXPECT_NE(nullptr, floor->GetComponent<NuvroEngine::BoxCollider>().Get());

    // A unit path that does not load stops the build with an error.
    LogCapture log;
    m_Shelves->shelfBoxComponents->Clear();
    // The path fails at the first column, before any box is placed, so exactly one error is logged
    // and no boxes are counted.
    m_Shop->unitPrefabPath = System::String::New("Units/Missing");
    m_Shelves->BuildShelves();
    EXPECT_EQ(1, log.Count(BlindBoxShelves::kMissingPrefabError));
    EXPECT_EQ(0, ShelfBoxCount());
}
} // namespace
