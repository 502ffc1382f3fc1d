// The money side of the aisle and the basket: the basket slots, the balance check with
// its refusals, the columns of the rig (the shifted shop's fixed places among them), the
// scroll between columns and the hand-in of a box into its basket slot.

#include "Game/Figures/Shop/ShopSceneTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game::Figures::Shop;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Every test here starts with a built counter. The helpers put boxes straight into the state a
// test needs, so a case can begin with a filled basket without playing the steps that fill it.
class AisleBasketTest : public ShopSceneTest
{
protected:
    void SetUp() override
    {
        ShopSceneTest::SetUp();
        BuildCounter();
    }
    // A box on the shelves of the price (a fixed coin and run-tally price).
    Ref<FigureBox> PricedBox(int32_t price, const std::string& name = "Priced Box")
    {
        // Both currencies get the same price, so a case can switch UseRunTally and keep its
        // numbers.
        Ref<FigureBox> box = LooseBox(FigureEntry(7), name);
        box->entry->coinPrice = price;
        box->entry->runTallyPrice = price;
        box->transform()->SetParent(m_Shelves->shelfRoot->transform(), true);
        // BasketBoxes and ClearBasket find boxes by walking shelfBoxes, so a box left out of this
        // list would not count as lying in the basket even with its flag set.
        m_Shelves->shelfBoxes->Add(box->gameObject());
        return box;
    }
    // Raises the flag and the count together, as the two must agree. It neither claims a slot nor
    // moves the box, so a test that needs a slot sets basketSlot itself.
    void InBasket(const Ref<FigureBox>& box)
    {
        box->inBasket = true;
        ++m_Shelves->basketCount;
    }
    bool SlotUsed(int32_t slot) { return (*m_Shelves->basketSlotUsed.Get())[slot]; }
};

TEST_F(AisleBasketTest, TheFiveSlotsAreClaimedInOrderAndSlotsOutsideThemAreIgnored)
{
    // One index below the range and one just past it: both calls must return without touching a
    // mark, which the loop below confirms for every real slot.
    m_Shelves->SetSlotUsed(-1, true);
    m_Shelves->SetSlotUsed(5, true);
    for (int32_t slot = 0; slot < BlindBoxShelves::kBasketSize; ++slot)
        EXPECT_FALSE(SlotUsed(slot)) << slot;
    // A claim also marks its slot. If it only returned the number, the second call would give 0
    // again.
    for (int32_t slot = 0; slot < BlindBoxShelves::kBasketSize; ++slot)
        EXPECT_EQ(slot, m_Shelves->ClaimBasketSlot());
    // Slot 0 is also a valid answer, so the return value alone cannot tell a full basket from an
    // empty one. The refusal has to come earlier, from the count that CanTake checks.
    EXPECT_EQ(0, m_Shelves->ClaimBasketSlot()) << "all used: slot 0, nothing marked";
    // With slot 3 freed between used ones, the claim must search the marks; a running counter
    // would not find it.
    m_Shelves->SetSlotUsed(3, false);
    EXPECT_EQ(3, m_Shelves->ClaimBasketSlot());
    EXPECT_TRUE(SlotUsed(3));
}

TEST_F(AisleBasketTest, ABoxIsTakenWhileItsPriceFitsTheBalanceLeftAfterTheBasket)
{
    // This box reserves 30 in either currency for all the cases below.
    Ref<FigureBox> inBasket = PricedBox(30, "In Basket");
    InBasket(inBasket);
    // With 30 reserved, a balance of 100 leaves 70: a price of 70 fits exactly and 71 is refused.
    // A balance of 20 is already 10 short, so even a price of 1 is refused, yet a free box is
    // still taken. In tickets, 31 leaves 1.
    const struct
    {
        bool runTally;
        int32_t balance;
        int32_t price;
        bool taken;
        const char* message;
    } cases[] = {
        {false, 100, 70, true, nullptr},
        {false, 100, 71, false, BlindBoxShelves::kNotEnoughCoinsKey},
        {false, 20, 1, false, BlindBoxShelves::kNotEnoughCoinsKey},
        {false, 20, 0, true, nullptr},
        {true, 31, 1, true, nullptr},
        {true, 31, 2, false, BlindBoxShelves::kNotEnoughTicketsKey},
    };
    for (const auto& c : cases)
    {
        BlindBoxShelves::Context()->UseRunTally = c.runTally;
        // The currency not in use is set to zero, so a check that read the wrong one would refuse
        // the boxes that should be taken.
        Player()->Coins = c.runTally ? 0 : c.balance;
        Player()->RunTally = c.runTally ? c.balance : 0;
        // Message and sounds are cleared for each case, or a refusal left from the case before
        // could pass for this one. Earlier candidates stay on the shelves but are not flagged as
        // in the basket, so they reserve nothing.
        m_Screen->messageText->set_text(System::String::New(""));
        m_Sounds.m_Requests.clear();
        Ref<FigureBox> candidate = PricedBox(c.price, "Candidate");
        EXPECT_EQ(c.taken, m_Shelves->CanTake(candidate->gameObject())) << c.balance << " " << c.price;
        if (c.message == nullptr)
            EXPECT_TRUE(m_Sounds.m_Requests.empty());
        else
        {
            EXPECT_EQ(c.message, Text(m_Screen->messageText)) << c.price;
            const NuvroEngine::Color red = m_Screen->messageText->color();
            EXPECT_FLOAT_EQ(1.0f, red.r);
            EXPECT_FLOAT_EQ(0.16f, red.g);
            EXPECT_FLOAT_EQ(0.16f, red.b);
            EXPECT_EQ(std::vector<std::string>{BlindBoxShelves::kRefusalSound}, SoundsPlayed());
        }
    }

    // A full basket refuses in white even with money to spare.
    BlindBoxShelves::Context()->UseRunTally = false;
    Player()->Coins = 1000;
    // Only the count is raised, with no further boxes or slot marks. The balance leaves 970 for a
    // box of price 1, so the count alone causes this refusal.
    m_Shelves->basketCount = BlindBoxShelves::kBasketSize;
    EXPECT_FALSE(m_Shelves->CanTake(PricedBox(1)->gameObject()));
    EXPECT_EQ(BlindBoxShelves::kBasketFullKey, Text(m_Screen->messageText));
    // Green is what separates the two colours: 1 in white, 0.16 in the red of a money refusal.
    EXPECT_FLOAT_EQ(1.0f, m_Screen->messageText->color().g);
    Seconds(1.1);
    EXPECT_FALSE(m_Screen->messageText->gameObject()->activeSelf()) << "a message shows for a second";
}

TEST_F(AisleBasketTest, ARefusedStandingBoxIsPutBackAtOnce)
{
    Player()->Coins = 5;
    Ref<FigureBox> standing = PricedBox(10);
    // The state of a box that has been taken out of its unit slot and is on its way to the hand.
    // The refusal has to undo the transit, the turning and the parent.
    standing->inUnitSlot = true;
    standing->inTransit = true;
    standing->turnable = true;
    standing->transform()->SetParent(m_Rig->holdParent, true);
    // The basket is moved off its rest position first; otherwise the last check would pass even if
    // nothing moved it back.
    m_Rig->basket->transform()->set_localPosition({0.0f, 0.5f, 0.0f});
    EXPECT_FALSE(m_Shelves->CanTake(standing->gameObject()));
    // No frame runs between the call and these checks, so the box is reset inside CanTake itself.
    // Only the basket needs time to travel back.
    EXPECT_FALSE(standing->inTransit);
    EXPECT_FALSE(standing->turnable);
    EXPECT_EQ(m_Shelves->shelfRoot->transform().Get(), standing->transform()->parent().Get());
    EXPECT_EQ("5", Text(m_Screen->balanceLabel)) << "the balance label refreshed";
    Seconds(0.25);
    EXPECT_NEAR(0.0f, m_Rig->basket->transform()->localPosition().y, kNear) << "the basket back at rest";
}

TEST_F(AisleBasketTest, ColumnsSitBySpacingAndTheShiftedShopKeepsItsOwnPlaces)
{
    // In an ordinary shop the next column begins half a spacing on: 2.39 is still column 0 and 2.4
    // is column 1. Shop code 3 has fixed limits at 16.4 and 22.4 that ignore the spacing: with a
    // spacing of 10, x = 22.4 is still column 4, and 40 stays there too.
    const struct
    {
        int32_t code;
        float spacing;
        float x;
        int32_t column;
    } cases[] = {
        {0, 4.8f, 0.0f, 0},   {0, 4.8f, 2.39f, 0},  {0, 4.8f, 2.4f, 1},   {0, 4.8f, -2.3f, 0},  {0, 4.8f, 9.7f, 2},
        {3, 4.8f, 10.5f, 2},  {3, 4.8f, 16.39f, 2}, {3, 4.8f, 16.4f, 3},  {3, 4.8f, 22.39f, 3}, {3, 4.8f, 22.4f, 4},
        {3, 10.0f, 16.4f, 3}, {3, 10.0f, 22.4f, 4}, {3, 10.0f, 40.0f, 4}, {3, 4.8f, 4.8f, 1},
    };
    for (const auto& c : cases)
    {
        BlindBoxShelves::Context()->ShopCode = c.code;
        m_Shelves->layout->columnSpacing = c.spacing;
        m_Rig->transform()->set_position({c.x, 0.0f, 0.0f});
        EXPECT_EQ(c.column, m_Shelves->CurrentColumn()) << c.code << " " << c.spacing << " " << c.x;
    }
    m_Shelves->layout->columnSpacing = 4.8f;
    BlindBoxShelves::Context()->ShopCode = 3;
    // The places are 0, 4.8, 12.4, 20.4 and 25.2. The limit 16.4 lies midway between the third and
    // fourth, but 22.4 is not the midpoint of the last two (22.8), so the limits cannot be worked
    // out from ColumnX.
    const float shifted[] = {0.0f, 4.8f, 12.4f, 4.8f * 3 + 6.0f, 4.8f * 4 + 6.0f};
    for (int32_t column = 0; column < 5; ++column)
        EXPECT_FLOAT_EQ(shifted[column], m_Shelves->ColumnX(column)) << column;
    BlindBoxShelves::Context()->ShopCode = 0;
    EXPECT_FLOAT_EQ(4.8f * 3, m_Shelves->ColumnX(3));
}

TEST_F(AisleBasketTest, AScrollMovesTheRigToItsColumnWithInputOffUntilItArrives)
{
    // Height and depth are not zero, so the final checks can show that the scroll changes x alone.
    m_Rig->transform()->set_position({0.0f, 1.0f, -5.0f});
    m_Shelves->ScrollToColumn(2);
    EXPECT_FALSE(m_Shelves->inputEnabled);
    // An assert, because the next line reads the first sound and must not run on an empty list.
    ASSERT_EQ(1u, SoundsPlayed().size());
    // A find result of 0 means the name starts with the prefix; the rest of the name is left open.
    EXPECT_EQ(0u, SoundsPlayed()[0].find(BlindBoxShelves::kScrollSoundPrefix));
    // Input is still off at 0.25 seconds and back at 0.35, so the scroll must end between the two.
    Seconds(0.25);
    EXPECT_FALSE(m_Shelves->inputEnabled);
    Seconds(0.1);
    EXPECT_TRUE(m_Shelves->inputEnabled);
    const Vector3 at = m_Rig->transform()->position();
    EXPECT_NEAR(9.6f, at.x, kNear);
    EXPECT_NEAR(1.0f, at.y, kNear);
    EXPECT_NEAR(-5.0f, at.z, kNear);
}

TEST_F(AisleBasketTest, AHandInLandsInTheBoxsSlotAndASlotPastTheAnchorsUsesTheLast)
{
    Player()->Coins = 100;
    // Out-of-range slots are clamped to the five anchors: 7 lands on anchor 4 and -3 on anchor 0.
    // The last case takes the path of a standing box.
    const struct
    {
        int32_t slot;
        bool standing;
        int32_t anchor;
    } cases[] = {{1, false, 1}, {7, false, 4}, {-3, false, 0}, {2, true, 2}};
    for (const auto& c : cases)
    {
        m_Sounds.m_Requests.clear();
        Ref<FigureBox> box = PricedBox(40);
        m_Loop.Frame(0.01);
        box->transform()->set_position({0.0f, 1.0f, -2.0f});
        box->inUnitSlot = c.standing;
        // A loose box starts out turnable, so the check after the call proves that the hand-in
        // switches turning off.
        box->turnable = true;
        if (c.standing)
            box->turnable = false;
        InBasket(box);
        box->body->set_isKinematic(true);
        // The slot is written directly instead of claimed, which is how the out-of-range values
        // get in.
        box->basketSlot = c.slot;
        m_Shelves->MoveToBasket(box->gameObject(), false);
        EXPECT_FALSE(m_Shelves->inputEnabled);
        EXPECT_FALSE(box->turnable);
        EXPECT_EQ(m_Rig->basketContents->transform().Get(), box->transform()->parent().Get());
        if (c.standing)
        {
            // A standing box moves in two legs: after a quarter second its depth has changed while
            // its height is still the starting 1.
            Seconds(0.25);
            EXPECT_NEAR(1.0f, box->transform()->position().y, kNear) << "first level to the anchor's depth";
            EXPECT_GT(box->transform()->position().z, -2.0f + kNear);
        }
        Seconds(0.9);
        const Vector3 anchor = (*m_Rig->slotAnchors.Get())[c.anchor]->position();
        // A box that settles while the basket's contents still shake keeps the shake's
        // offset at that moment, within the shake's strength of 0.1.
        const float near = c.standing ? 0.1f : kNear;
        EXPECT_NEAR(anchor.x, box->transform()->position().x, near) << c.slot;
        EXPECT_NEAR(anchor.y, box->transform()->position().y, near) << c.slot;
        EXPECT_TRUE(m_Shelves->inputEnabled) << c.slot;
        // Boxes from earlier rounds stay in the basket, so the label keeps falling and has no
        // floor at zero: three boxes of 40 against 100 coins show -20.
        EXPECT_EQ(std::to_string(100 - 40 * m_Shelves->basketCount), Text(m_Screen->balanceLabel));
        const std::vector<std::string> sounds = SoundsPlayed();
        EXPECT_NE(sounds.end(), std::find(sounds.begin(), sounds.end(), BlindBoxShelves::kBasketSound));
        EXPECT_NEAR(30.0f, m_Screen->checkoutButton->transform()->localPosition().y, kNear) << "the checkout button slid in";
    }
}

TEST_F(AisleBasketTest, TheHeldBoxGoesIntoTheBasketOnlyWhileHeldAndAffordable)
{
    // Balance and price are equal, the highest price that can still be paid.
    Player()->Coins = 50;
    Ref<FigureBox> box = PricedBox(50);
    box->turnable = true;
    m_Shelves->heldBox = box->gameObject();
    // A held box is set but the holding flag is not, and the flag decides: the call must change
    // nothing.
    m_Shelves->AddHeldToBasket();
    EXPECT_FALSE(box->inBasket) << "not holding";

    m_Shelves->holding = true;
    m_Shelves->AddHeldToBasket();
    EXPECT_TRUE(box->inBasket);
    EXPECT_TRUE(box->body->isKinematic());
    EXPECT_EQ(1, m_Shelves->basketCount);
    EXPECT_EQ(0, box->basketSlot);
    EXPECT_TRUE(SlotUsed(0));
    EXPECT_FALSE(m_Shelves->holding);

    // The first box has used up all 50 coins, so even a price of 1 is too much.
    Ref<FigureBox> second = PricedBox(1);
    m_Shelves->heldBox = second->gameObject();
    m_Shelves->holding = true;
    m_Shelves->AddHeldToBasket();
    EXPECT_FALSE(second->inBasket) << "nothing left to spend";
    // After a refusal the box stays in the hand, unlike the successful call above, which ends the
    // hold.
    EXPECT_TRUE(m_Shelves->holding);
}
} // namespace
