// The receipt of a paid basket: its rows by the number of boxes, the sold-box keys it
// records, and what it grants: figures exactly as the boxes showed them (joining the team
// while it has room), items and accessories, with one save per box.

#include "Game/Figures/Shop/ShopSceneTestSupport.h"

#include <gtest/gtest.h>

#include "Game/Figures/FigureFactory.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"

namespace
{
using namespace Game::Figures::Shop;
using ScriptRuntime::Ref;

// The fixture builds a receipt and a row prefab by hand on top of the shop scene. BoughtFigure
// puts finished boxes in the basket, the test calls Show, and the results are read from the rows
// and from the player.
class PurchaseReceiptTest : public ShopSceneTest
{
protected:
    void SetUp() override
    {
        ShopSceneTest::SetUp();
        BuildCounter();
        // This name is the key under which the sold places are recorded, and the shelf-place test
        // looks for it.
        Stock("Receipt Stock", {});
        GameObjectRef receiptObject = Made("Receipt");
        m_Receipt = receiptObject->AddComponent<PurchaseReceipt>();
        m_Receipt->rowAnchor = Made("Row Anchor", receiptObject)->transform();
        // The first row is expected at this height; the spacing test counts down from 50.
        m_Receipt->rowAnchor->set_localPosition({0.0f, 50.0f, 0.0f});
        GameObjectRef row = Made("Row", m_Prefabs);
        Ref<PurchaseReceiptRow> parts = row->AddComponent<PurchaseReceiptRow>();
        parts->figureSprite = Made("Figure Sprite", row)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        parts->nameText = Made("Name", row)->AddComponent<RichText::RecordingRichText>();
        parts->subtitleText = Made("Subtitle", row)->AddComponent<RichText::RecordingRichText>();
        parts->itemDisplay = Made("Item Display", row);
        // The item display and the item sprite start switched off, so finding them active later
        // shows that Show turned them on.
        parts->itemDisplay->SetActive(false);
        parts->itemSprite = Made("Item Sprite", row)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // The position in this list is the sprite id: the accessory's display value of 3 selects
        // "Bell".
        m_Sprites.Add("items", {"None", "Hat", "Scarf", "Bell"});
        parts->itemSprite->m_CollectionPath = System::String::New("items");
        parts->itemSprite->gameObject()->SetActive(false);
        m_Receipt->rowPrefab = row;
    }
    void TearDown() override
    {
        // The receipt is let go before the base fixture takes the scene down.
        m_Receipt = nullptr;
        ShopSceneTest::TearDown();
    }
    // A bought figure box at the shelf place, showing the figure at the level with its
    // rolled stats.
    Ref<FigureBox> BoughtFigure(int32_t figureId, int32_t level, int32_t column = 0, int32_t slot = 0, int32_t stack = 1)
    {
        // A definition is made only for an id the sources lack. The spacing test asks for figure
        // 30 in each of its four cases and gets the same definition each time.
        Ref<Game::Figures::FigureDefinition> definition = m_Sources.GetFigure(figureId);
        if (definition.Get() == nullptr)
        {
            definition = m_Figures.RollingDefinition(figureId, 5);
            m_Sources.figures.push_back(definition);
        }
        Ref<FigureBox> box = LooseBox(FigureEntry(figureId, level), "Bought " + std::to_string(figureId));
        box->definition = definition;
        // The displayed figure is set directly, without ShowFigure. It is the one the receipt
        // copies, so a test can compare it with what the player receives.
        box->displayFigure = ScriptRuntime::New<Game::Figures::FigureInstance>(Game::Figures::FigureFactory::CreateFigure(definition, -1, figureId, level));
        box->columnId = column;
        box->slotIndex = slot;
        box->stackPosition = stack;
        box->inBasket = true;
        // The box needs its basket flag and a place in the shelves' list to be counted as bought.
        m_Shelves->shelfBoxes->Add(box->gameObject());
        return box;
    }
    Ref<NuvroEngine::GameObject> Row(int32_t index) { return (*m_Receipt->rows.Get())[index]; }

    Sprite2DToolkit::TestSpriteCollectionSource m_Sprites;
    Ref<PurchaseReceipt> m_Receipt;
};

TEST_F(PurchaseReceiptTest, RowsComeCloserAndSmallerFromTheFourthBox)
{
    // The counts lie on both sides of each change of layout: 3 is the last at full size, 4 has a
    // layout of its own and 5 is the first of the smallest.
    const struct
    {
        int32_t boxes;
        float spacing;
        float scale;
    } cases[] = {{1, 100.0f, 1.0f}, {3, 100.0f, 1.0f}, {4, 75.0f, 0.8f}, {5, 58.0f, 0.65f}};
    for (const auto& c : cases)
    {
        // Show leaves the basket as it was, so the boxes of the previous case are removed here;
        // otherwise the second case would count 1 + 3 boxes.
        m_Shelves->shelfBoxes->Clear();
        for (int32_t i = 0; i < c.boxes; ++i)
            BoughtFigure(30 + i, 1);
        m_Receipt->Show();
        ASSERT_EQ(c.boxes, m_Receipt->rows->Count());
        for (int32_t i = 0; i < c.boxes; ++i)
        {
            Ref<NuvroEngine::Transform> row = Row(i)->transform();
            EXPECT_EQ(m_Receipt->rowAnchor->parent().Get(), row->parent().Get());
            EXPECT_TRUE(Row(i)->activeSelf());
            // With five boxes, for example, the last row is index 4 and stands at 50 - 58 * 4 =
            // -182.
            EXPECT_NEAR(50.0f - c.spacing * static_cast<float>(i), row->localPosition().y, kNear) << c.boxes << " row " << i;
            const NuvroEngine::Vector3 icon = Row(i)->GetComponent<PurchaseReceiptRow>()->figureSprite->transform()->localScale();
            EXPECT_NEAR(c.scale, icon.x, kNear) << c.boxes;
            // The scale applies to width and height; depth stays at 1.
            EXPECT_NEAR(1.0f, icon.z, kNear);
        }
    }
    // Some time passes so that the destruction of the earlier rows can run its course; the list
    // must still hold just the five of the last case.
    Seconds(0.05);
    EXPECT_EQ(5, m_Receipt->rows->Count()) << "the earlier rows are gone";
}

TEST_F(PurchaseReceiptTest, EachBoxsShelfPlaceIsRecordedAsSoldUnderTheStock)
{
    // The last three numbers are column, slot and stack position, which the key joins with
    // underscores in that order: 2_1_1.
    BoughtFigure(31, 1, 2, 1, 1);
    BoughtFigure(32, 1, 0, 3, 2);
    m_Receipt->Show();
    EXPECT_TRUE(Player()->HasShopRecordValue("Receipt Stock", "2_1_1"));
    EXPECT_TRUE(Player()->HasShopRecordValue("Receipt Stock", "0_3_2"));
    // A place nobody bought must not be recorded; this rules out a record that answers yes to
    // everything.
    EXPECT_FALSE(Player()->HasShopRecordValue("Receipt Stock", "1_2_2"));
    EXPECT_EQ("2_1_1", BlindBoxShelves::SoldBoxKey(2, 1, 1));
}

TEST_F(PurchaseReceiptTest, ABoughtFigureIsTheOneTheBoxShowedAndJoinsTheTeamWhileItHasRoom)
{
    // Five figures already own indices 0 to 4 and are in the team. The two bought ones therefore
    // land at 5 and 6, and only the first of them finds a free place.
    for (int32_t i = 0; i < 5; ++i)
        Player()->AddFigure(m_Figures.Definition(60 + i));
    for (int32_t i = 0; i < 5; ++i)
        Player()->AddToTeam((*Player()->get_Figures().Get())[i]);
    // The tally and the number of saves are read just before the purchase, so that only the
    // receipt's own changes are measured.
    const int32_t tally = Player()->get_Tallies()->Counter1;
    const int32_t saves = m_Store.saveCount;
    Ref<FigureBox> first = BoughtFigure(31, 3);
    Ref<FigureBox> second = BoughtFigure(32, 2);
    m_Receipt->Show();

    auto& figures = *Player()->get_Figures().Get();
    ASSERT_EQ(7, figures.Count());
    for (const auto& [index, box] : {std::pair{5, first}, std::pair{6, second}})
    {
        const Ref<Game::Figures::FigureInstance>& figure = figures[index];
        EXPECT_EQ(box->entry->figureId, figure->Definition->Id);
        EXPECT_EQ(box->entry->level, figure->Level);
        // Both figures are compared through their save data, the same form in which the receipt
        // hands the figure over.
        Ref<Game::Figures::FigureSaveData> shown = box->displayFigure->ToSaveData();
        Ref<Game::Figures::FigureSaveData> granted = figure->ToSaveData();
        EXPECT_EQ(shown->Level, granted->Level);
        ASSERT_EQ(shown->StatUpgradeCounts->Length(), granted->StatUpgradeCounts->Length());
        for (int32_t stat = 0; stat < shown->StatUpgradeCounts->Length(); ++stat)
            EXPECT_EQ((*shown->StatUpgradeCounts.Get())[stat], (*granted->StatUpgradeCounts.Get())[stat]) << stat;
        ASSERT_EQ(shown->UnlockedUpgradeIds->Count(), granted->UnlockedUpgradeIds->Count());
        // Two empty lists would also be equal, so this makes sure there are upgrades to compare.
        EXPECT_GT(granted->UnlockedUpgradeIds->Count(), 0) << "rolled on the way to its level";
        for (int32_t i = 0; i < shown->UnlockedUpgradeIds->Count(); ++i)
            EXPECT_EQ((*shown->UnlockedUpgradeIds.Get())[i], (*granted->UnlockedUpgradeIds.Get())[i]) << i;
        EXPECT_TRUE(Player()->IsDiscovered(box->entry->figureId));
    }
    EXPECT_TRUE(Player()->IsInTeam(figures[5])) << "the sixth member";
    EXPECT_FALSE(Player()->IsInTeam(figures[6])) << "the team is full";
    EXPECT_EQ(tally + 2, Player()->get_Tallies()->Counter1);
    EXPECT_EQ(saves + 2, m_Store.saveCount) << "a save per box";

    ASSERT_EQ(2, m_Receipt->rows->Count());
    Ref<PurchaseReceiptRow> row = Row(0)->GetComponent<PurchaseReceiptRow>();
    // The caption appears as its own key here, followed by the separator and the level of the
    // first box.
    EXPECT_EQ(std::string(PurchaseReceipt::kSubtitlePrefix) + PurchaseReceipt::kLevelCaptionKey + PurchaseReceipt::kLevelSeparator + "3", Text(row->subtitleText));
    EXPECT_EQ(System::String::Utf8Of(first->entry->LabelName()), Text(row->nameText)) << "a figure without a name key";

    // The caller shows the receipt once: a second showing grants the basket again.
    m_Receipt->Show();
    // Seven figures plus the same two again make nine: nothing in Show guards against being called
    // twice for one payment.
    EXPECT_EQ(9, Player()->get_Figures()->Count());
}

TEST_F(PurchaseReceiptTest, ItemsAndAccessoriesGoToTheInventoryAndTheLoadout)
{
    Ref<Game::Items::TraitItem> item = m_Figures.Asset<Game::Items::TraitItem>();
    item->Id = 40;
    item->NameKey = System::String::New("item_key");
    Ref<FigureBox> itemBox = LooseBox(ItemEntry(40), "Item Box");
    // The kind decides which fields the receipt reads: displayedItem for an item, accessoryItem
    // for an accessory. Each box sets the matching one.
    itemBox->kind = FigureBoxKind::Item;
    itemBox->displayedItem = item;
    itemBox->inBasket = true;
    Ref<Game::Items::LoadoutItem> accessory = m_Figures.Asset<Game::Items::LoadoutItem>();
    accessory->Id = 41;
    accessory->DisplayValue = 3;
    Ref<FigureBox> accessoryBox = LooseBox(AccessoryEntry(41), "Accessory Box");
    accessoryBox->kind = FigureBoxKind::Accessory;
    accessoryBox->accessoryItem = accessory;
    accessoryBox->inBasket = true;
    // The order of this list is the order of the rows: the item is row 0 and the accessory row 1.
    for (const Ref<FigureBox>& box : {itemBox, accessoryBox})
        m_Shelves->shelfBoxes->Add(box->gameObject());
    m_Receipt->Show();

    EXPECT_EQ(1, Player()->CountItem(40));
    EXPECT_TRUE(Player()->HasLoadoutItem(41));
    // An accessory is both owned and put on at once, so it is looked for in the loadout and among
    // the equipped ids.
    EXPECT_TRUE(Player()->EquippedItemIds->Contains(41));
    Ref<PurchaseReceiptRow> itemRow = Row(0)->GetComponent<PurchaseReceiptRow>();
    // The figure sprite is part of every row made from the prefab, so a row for an item has to
    // hide it.
    EXPECT_FALSE(itemRow->figureSprite->gameObject()->activeSelf());
    EXPECT_TRUE(itemRow->itemDisplay->activeSelf());
    EXPECT_EQ("", Text(itemRow->subtitleText));
    Ref<PurchaseReceiptRow> accessoryRow = Row(1)->GetComponent<PurchaseReceiptRow>();
    EXPECT_TRUE(accessoryRow->itemSprite->gameObject()->activeSelf());
    EXPECT_EQ(3, accessoryRow->itemSprite->Sprite().SpriteId());
}
} // namespace
