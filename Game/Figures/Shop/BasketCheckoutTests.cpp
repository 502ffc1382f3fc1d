// The checkout's questions of the basket: which boxes lie in it, which ask for the reveal
// (new contents, blind boxes, boxes a mission wants confirmed) with the boxes a mission
// takes at once offered on the way, the basket emptied after the purchase, and the reward
// box a timed event puts straight in.

#include "Game/Figures/Shop/ShopSceneTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"

namespace
{
using namespace Game::Figures::Shop;
using ScriptRuntime::Ref;

// Fixture that puts boxes straight into the shelves' list and sets their basket flag by hand.
// MoveToBasket is not run, so basketCount and the slot flags stay untouched unless a test sets
// them itself.
class BasketCheckoutTest : public ShopSceneTest
{
protected:
    // A box of the figure on the shelves, in the basket when asked.
    Ref<FigureBox> ShelfFigureBox(const std::string& name, int32_t figureId, bool inBasket)
    {
        // The name matters beyond messages: the tests file a mission's wish under the box's name,
        // so a wish reaches the box only when the two strings are equal.
        Ref<FigureBox> box = LooseBox(FigureEntry(figureId), name);
        box->inBasket = inBasket;
        m_Shelves->shelfBoxes->Add(box->gameObject());
        return box;
    }
    Ref<Game::Missions::TimedEventDefinition> RewardEvent(int32_t id, Ref<BoxEntry> reward)
    {
        Ref<Game::Missions::TimedEventDefinition> event = ScriptRuntime::New<Game::Missions::TimedEventDefinition>();
        event->Id = id;
        // The event shares this record with the test, so whatever a placement writes into it can
        // be read back through the test's own reference.
        event->RewardBoxes = reward;
        m_Missions.timedEvents.push_back(event);
        return event;
    }
};

TEST_F(BasketCheckoutTest, AnEmptyBasketHasNothingToReveal)
{
    // One box on the shelf but not in the basket: the zero below comes from the basket flag and
    // not from an empty list.
    ShelfFigureBox("On The Shelf", 5, false);
    EXPECT_EQ(0, m_Shelves->BasketBoxes()->Count());
    EXPECT_FALSE(m_Shelves->BasketHasReveal());
    EXPECT_EQ(nullptr, m_Shelves->FirstBoxToReveal().Get());
}

TEST_F(BasketCheckoutTest, NewBlindAndConfirmedBoxesAreRevealedAndOwnedOnesPassOver)
{
    // Only figure 5 is registered as discovered. Figures 6 and 8, used below, therefore count as
    // new.
    Player()->RegisterDiscovery(5);
    m_Sources.figures.push_back(m_Figures.Definition(5));
    const struct
    {
        const char* what;
        int32_t figure;
        bool blind;
        MissionWish wish;
        bool active;
        bool revealed;
        // Offers counted over both questions together. The expected 1, and not 2, shows that only
        // one of them makes offers; the two FirstBoxToReveal calls further down, which expect 2,
        // show which one.
        size_t offers;
    } cases[] = {
        {"owned, unwanted", 5, false, {}, true, false, 0},
        {"new", 6, false, {}, true, true, 0},
        {"owned blind", 5, true, {}, true, true, 0},
        {"wanted with confirmation", 5, false, {true, true}, true, true, 0},
        {"wanted without confirmation", 5, false, {true, false}, true, false, 1},
        {"new but inactive", 6, false, {}, false, false, 0},
        {"inactive, wanted without confirmation", 5, false, {true, false}, false, false, 1},
    };
    for (const auto& c : cases)
    {
        // All rows share one scene, so the last row's box, offers and wish have to go first; a box
        // left over would be found ahead of the row's own.
        m_Shelves->shelfBoxes->Clear();
        m_Services.offeredFigures.clear();
        m_Services.wishes.clear();
        Ref<FigureBox> box = ShelfFigureBox(c.what, c.figure, true);
        box->isBlindBox = c.blind;
        box->gameObject()->SetActive(c.active);
        m_Services.wishes[c.what] = c.wish;
        // Made anew for each row, so the count of 2 below covers this row alone: one message from
        // BasketHasReveal and one from FirstBoxToReveal.
        LogCapture log;
        EXPECT_EQ(c.revealed, m_Shelves->BasketHasReveal()) << c.what;
        EXPECT_EQ(c.revealed ? box.Get() : nullptr, m_Shelves->FirstBoxToReveal().Get()) << c.what;
        EXPECT_EQ(c.offers, m_Services.offeredFigures.size()) << c.what;
        if (!c.active)
        {
            EXPECT_EQ(2, log.Count(BlindBoxShelves::kInactiveBoxMessage)) << "named by both questions";
        }
    }

    // Each call that passes a box a mission takes at once offers it again, before the
    // box it stops at.
    m_Shelves->shelfBoxes->Clear();
    m_Services.offeredFigures.clear();
    // Only the first box has a wish. The second holds the undiscovered figure 8, so the search
    // passes "taken", offers it, and stops at "fresh".
    m_Services.wishes = {{"taken", {true, false}}};
    Ref<FigureBox> taken = ShelfFigureBox("taken", 5, true);
    // Set on the box's record, to be found again as the Level of the offered figure.
    taken->entry->level = 3;
    Ref<FigureBox> fresh = ShelfFigureBox("fresh", 8, true);
    EXPECT_EQ(fresh.Get(), m_Shelves->FirstBoxToReveal().Get());
    EXPECT_EQ(fresh.Get(), m_Shelves->FirstBoxToReveal().Get());
    ASSERT_EQ(2u, m_Services.offeredFigures.size());
    EXPECT_EQ(5, m_Services.offeredFigures[0]->Definition->Id);
    EXPECT_EQ(3, m_Services.offeredFigures[0]->Level);

    // An item box a mission takes at once is offered its item.
    m_Shelves->shelfBoxes->Clear();
    Ref<Game::Items::TraitItem> item = m_Figures.Asset<Game::Items::TraitItem>();
    item->Id = 40;
    // The player already owns the item, so the box holds nothing new and the search can pass it
    // and return none.
    Player()->AddOneItem(item);
    Ref<FigureBox> itemBox = ShelfFigureBox("item", 5, true);
    itemBox->kind = FigureBoxKind::Item;
    itemBox->displayedItem = item;
    m_Services.wishes = {{"item", {true, false}}};
    EXPECT_EQ(nullptr, m_Shelves->FirstBoxToReveal().Get());
    // The list of offered items was not emptied before, so the count of 1 also shows that the
    // figure boxes above offered no item.
    ASSERT_EQ(1u, m_Services.offeredItems.size());
    EXPECT_EQ(item.Get(), m_Services.offeredItems[0].Get());
}

TEST_F(BasketCheckoutTest, ClearingTheBasketTakesTheBoughtBoxesOffTheAisle)
{
    Ref<FigureBox> bought = ShelfFigureBox("bought", 5, true);
    Ref<FigureBox> left = ShelfFigureBox("left", 6, false);
    Ref<FigureBox> alsoBought = ShelfFigureBox("also bought", 7, true);
    // Brings count and slots into line with the two flagged boxes, since the helper leaves them
    // alone. Slots 0 and 1 are taken now; had ClearBasket kept their flags, the next claim would
    // give 2 and not 0.
    m_Shelves->basketCount = 2;
    m_Shelves->ClaimBasketSlot();
    m_Shelves->ClaimBasketSlot();
    m_Shelves->ClearBasket();
    // Bought boxes are switched off but stay in the list, so code that walks shelfBoxes must
    // expect inactive entries.
    EXPECT_EQ(3, m_Shelves->shelfBoxes->Count());
    EXPECT_FALSE(bought->gameObject()->activeSelf());
    EXPECT_FALSE(alsoBought->gameObject()->activeSelf());
    EXPECT_TRUE(left->gameObject()->activeSelf());
    EXPECT_FALSE(bought->inBasket);
    EXPECT_EQ(0, m_Shelves->basketCount);
    EXPECT_EQ(0, m_Shelves->ClaimBasketSlot()) << "every slot free";
    EXPECT_EQ(1, m_Shelves->ClaimBasketSlot());
}

TEST_F(BasketCheckoutTest, ARandomRewardBoxPicksEachCandidateAlikeAndWritesThePickIntoTheEvent)
{
    m_Sources.figures = {m_Figures.Definition(20), m_Figures.Definition(21), m_Figures.Definition(22)};
    // Each level is the figure's id less 18 (20 has 2, 21 has 3, 22 has 4), so one subtraction in
    // the loop proves that figure and level were taken from the same candidate.
    Ref<BoxEntry> reward = BlindEntry(9, {{20, 2}, {21, 3}, {22, 4}});
    reward->displayFlag = true;
    RewardEvent(14, reward);
    // A fixed seed makes the 300 draws the same on each run, so the bounds below cannot fail by
    // chance.
    NuvroEngine::Random::InitState(99);
    std::map<int32_t, int32_t> picks;
    constexpr int32_t kPlacements = 300;
    for (int32_t i = 0; i < kPlacements; ++i)
    {
        // A placement uses up both the event id and the pending flag, so each round sets them
        // again.
        BlindBoxShelves::Context()->PendingEventId = 14;
        m_Shelves->rewardBoxPending = true;
        Ref<FigureBox> box = m_Shelves->PlaceRewardBox();
        ASSERT_NE(nullptr, box.Get());
        EXPECT_EQ(reward.Get(), box->entry.Get()) << "the event's own record";
        EXPECT_EQ(reward->figureId - 18, reward->level);
        EXPECT_EQ(reward->figureId, box->definition->Id);
        ++picks[reward->figureId];
        // The box is destroyed and the list emptied so that rounds do not pile up. The reward
        // record is kept, which also shows that an earlier pick does not narrow the later ones.
        NuvroEngine::Object::DestroyImmediate(box->gameObject().Get());
        m_Shelves->shelfBoxes->Clear();
    }
    // An even pick gives about 300 / 3 = 100 each; 71 to 129 passes.
    for (int32_t figure : {20, 21, 22})
    {
        EXPECT_GT(picks[figure], kPlacements / 3 - 30) << figure;
        EXPECT_LT(picks[figure], kPlacements / 3 + 30) << figure;
    }

    BlindBoxShelves::Context()->PendingEventId = 14;
    m_Shelves->rewardBoxPending = true;
    Ref<FigureBox> box = m_Shelves->PlaceRewardBox();
    EXPECT_EQ(-1, BlindBoxShelves::Context()->PendingEventId);
    EXPECT_FALSE(m_Shelves->rewardBoxPending);
    EXPECT_TRUE(box->inBasket);
    EXPECT_TRUE(box->isBlindBox);
    EXPECT_TRUE(box->artFlag);
    EXPECT_TRUE(box->body->isKinematic());
    EXPECT_EQ(1, m_Shelves->shelfBoxes->Count());
    EXPECT_EQ(0, m_Shelves->basketCount) << "the basket's count and slots are the screen's";

    // Without an event definition a box of the shelves is handed out.
    Ref<FigureBox> shelved = ShelfFigureBox("shelved", 5, false);
    // Leaves the shelved box as the only entry, so the box to be handed out is certain. No event
    // was filed under 77.
    m_Shelves->shelfBoxes->Clear();
    m_Shelves->shelfBoxes->Add(shelved->gameObject());
    BlindBoxShelves::Context()->PendingEventId = 77;
    EXPECT_EQ(shelved.Get(), m_Shelves->PlaceRewardBox().Get());
    EXPECT_TRUE(shelved->inBasket);
}
} // namespace
