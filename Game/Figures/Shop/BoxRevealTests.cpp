// The reveal of the basket at checkout: a new figure shown, opened on a tap and paid with
// the basket after the continue; the shop tutorial's reveal step that neither registers
// the figure nor lets the counter go on; the hand-over pop-up declined (the box stays in
// the basket, paid and listed) or accepted (the figure flies to the mission, leaves the
// basket and is charged alone in the shop's currency); and an item a mission takes at once.

#include "Game/Figures/Shop/ShopSceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/Shop/BoxRevealPanel.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Items/TraitItemPanel.h"

namespace
{
using namespace Game::Figures::Shop;
using ScriptRuntime::Ref;

// Plays whole checkouts in simulated time, with a hidden panel, a pooled pop-up and a mission
// target added to the shop scene. Tests move time forward with Seconds or single frames, and act
// as the player through Tap and the pop-up.
class BoxRevealTest : public ShopSceneTest
{
protected:
    void SetUp() override
    {
        ShopSceneTest::SetUp();
        BuildCounter();
        BuildReceipt();
        m_Fakes.Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t button) { return button == 0 && m_Down; }).Static();
        m_Fakes.Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonUp(System.Int32)", [this](int32_t button) { return button == 0 && m_Up; }).Static();
        // One layer number for every name is enough, as these tests do not check layers.
        m_Fakes.Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object*) { return 5; }).Static();

        m_Panel = Made("Cart Follower")->AddComponent<BoxRevealPanel>();
        m_Panel->box = LooseBox(FigureEntry(0), "Panel Box");
        m_Panel->box->displayOnly = true;
        // The count text gets a parent of its own because the reveal hides and centres that
        // parent, not the text.
        m_Panel->countText = Made("Count", Made("Count Line", m_Panel->gameObject()))->AddComponent<RichText::RecordingRichText>();
        m_Panel->nameText = Made("Name", m_Panel->gameObject())->AddComponent<RichText::RecordingRichText>();
        // Starts hidden, so the first reveal takes the path for a panel that was not showing.
        m_Panel->gameObject()->SetActive(false);
        m_Shelves->cartFollower = m_Panel;
        m_Screen->continueButton = Made("Continue");
        m_Screen->handOverTarget = Made("Mission Badge")->transform();
        // Well away from the origin, so that a flight which did not happen shows up in the
        // position check.
        m_Screen->handOverTarget->set_position({40.0f, 0.0f, 0.0f});
        // The second number of the count line, as in "0/7".
        m_Services.collectibleFigures = 7;

        Ref<NuvroEngine::GameObject> popup = Made("HandOverPopup");
        popup->AddComponent<Game::FrontEnd::PopupWidget>();
        popup->SetActive(false);
        // The statics are reset before the pool is created, so a pool from an earlier test cannot
        // be picked up. The pool holds a single pop-up, which makes a missing release visible in
        // its free list.
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::ObjectPool::Instance()->CreatePool(popup, 1);
        m_Loop.Frame(0.02);
    }
    void TearDown() override
    {
        // The pool object is destroyed while Instance can still find it; resetting the statics
        // first would lose the reference.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        m_Panel = nullptr;
        ShopSceneTest::TearDown();
    }
    // A new figure box in the basket: the player has not discovered the figure.
    Ref<FigureBox> NewInBasket(int32_t figureId, int32_t price)
    {
        Ref<FigureBox> box = OwnedInBasket(figureId, price);
        // Undoes the discovery, so that the reveal treats the figure as new and shows the count
        // line.
        Player()->ForgetDiscovery(figureId);
        box->definition->Name = System::String::New("Pip " + std::to_string(figureId));
        box->definition->DisplayNameKey = System::String::New("");
        return box;
    }
    // A press in one frame and the release in the next.
    void Tap()
    {
        // Update sees the press and the release in separate frames, and the panel is disarmed by
        // the second.
        m_Down = true;
        m_Loop.Frame(0.02);
        m_Down = false;
        m_Up = true;
        m_Loop.Frame(0.02);
        m_Up = false;
    }
    // The reveal up to its pop-up: the presentation and the second before the question.
    Ref<Game::FrontEnd::PopupWidget> PopupAfterPresentation()
    {
        // Long enough for the opening wait, the presentation and the delay before the question.
        Seconds(1.5);
        Ref<Game::FrontEnd::PopupWidget> popup = m_Screen->GetComponentInChildren<Game::FrontEnd::PopupWidget>();
        // An inactive pop-up is reported as null, so a caller's assertion fails when the question
        // is not on screen.
        return popup != nullptr && popup->gameObject()->activeSelf() ? popup : nullptr;
    }

    Ref<BoxRevealPanel> m_Panel;
    bool m_Down = false;
    bool m_Up = false;
};

// Follows an ordinary purchase from checkout to receipt. The figure is registered at the start,
// while the count still leaves it out until the box has been opened.
TEST_F(BoxRevealTest, ANewFigureIsShownOpenedOnATapAndPaidWithTheBasketAfterTheContinue)
{
    Ref<FigureBox> box = NewInBasket(5, 120);
    m_Screen->Checkout();
    EXPECT_TRUE(m_Screen->IsRevealing());
    EXPECT_FALSE(m_Screen->payArea->activeSelf());
    EXPECT_FALSE(m_Screen->sideControlA->activeSelf());
    EXPECT_TRUE(Player()->IsDiscovered(5)) << "registered as the reveal opens";
    Seconds(0.25);
    EXPECT_TRUE(m_Panel->gameObject()->activeSelf());
    EXPECT_FALSE(box->gameObject()->activeSelf()) << "the bought box gives way to the panel";
    // One figure is registered and the offset takes it off again: 1 - 1 = 0.
    EXPECT_EQ("0/7", Text(m_Panel->countText)) << "the figure itself not yet counted";
    EXPECT_TRUE(m_Panel->countText->transform()->parent()->gameObject()->activeSelf()) << "a new figure shows its count";
    EXPECT_EQ("Pip 5", Text(m_Panel->nameText)) << "the plain name of a figure without a name key";
    EXPECT_EQ(box->entry.Get(), m_Panel->box->entry.Get());

    Seconds(0.5);
    EXPECT_TRUE(m_Panel->tapArmed) << "waiting for the tap";
    EXPECT_FALSE(m_Screen->continueButton->activeSelf());
    Tap();
    // The checks at 2.0 and then 2.3 seconds after the tap bracket the voice delay and the
    // continue delay together.
    Seconds(2.0);
    EXPECT_FALSE(m_Screen->continueButton->activeSelf()) << "not before the figure spoke";
    Seconds(0.3);
    EXPECT_TRUE(m_Screen->continueButton->activeSelf());
    EXPECT_EQ("1/7", Text(m_Panel->countText));
    EXPECT_FALSE(m_Screen->IsRevealing());
    const std::vector<std::string> sounds = SoundsPlayed();
    for (const char* sound : {ShopScreen::kRevealAfterHiddenSound, ShopScreen::kRevealOpenSound})
        EXPECT_NE(sounds.end(), std::find(sounds.begin(), sounds.end(), sound)) << sound;

    m_Screen->ContinuePressed();
    EXPECT_TRUE(m_Screen->payArea->activeSelf()) << "nothing more to reveal";
    Seconds(1.05);
    // 500 - 120 = 380: the price is taken by the basket payment after the continue, not during the
    // reveal.
    EXPECT_EQ(380, Player()->get_Coins());
    ASSERT_TRUE(m_Screen->receiptPanel->gameObject()->activeSelf());
    EXPECT_EQ(1, m_Screen->receiptPanel->rows->Count());
    EXPECT_FALSE(m_Panel->gameObject()->activeSelf());
}

// The same purchase with a tutorial waiting at its reveal step. The reveal runs to its end, but
// nothing is registered and nothing is paid.
TEST_F(BoxRevealTest, AtTheTutorialsRevealStepTheFigureIsNotRegisteredAndTheContinueGoesToTheTutorial)
{
    TestShopTutorial tutorial;
    tutorial.step = ShopScreen::kRevealTutorialStep;
    m_Services.tutorial = &tutorial;
    NewInBasket(5, 120);
    m_Screen->Checkout();
    Seconds(0.8);
    Tap();
    Seconds(2.4);
    EXPECT_FALSE(Player()->IsDiscovered(5));
    ASSERT_TRUE(m_Screen->continueButton->activeSelf());
    m_Screen->ContinuePressed();
    EXPECT_EQ(10, tutorial.step);
    // Longer than the wait for a payment in the other tests, so an unwanted charge would have come
    // through by now.
    Seconds(1.5);
    EXPECT_EQ(500, Player()->get_Coins()) << "the tutorial takes over before any payment";
    EXPECT_FALSE(m_Screen->receiptPanel->gameObject()->activeSelf());
    EXPECT_FALSE(m_Panel->gameObject()->activeSelf());
    // The tutorial is a local object, so the services must let go of it before the test returns.
    m_Services.tutorial = nullptr;
}

TEST_F(BoxRevealTest, ADeclinedHandOverStaysInTheBasketAndIsPaidAndListedWithIt)
{
    Ref<FigureBox> wanted = NewInBasket(5, 120);
    // Wishes are looked up by the box's name; the two flags stand for wanted and needing a
    // confirmation.
    m_Services.wishes["Owned 5"] = MissionWish{true, true};
    OwnedInBasket(6, 80);
    m_Screen->Checkout();
    Ref<Game::FrontEnd::PopupWidget> popup = PopupAfterPresentation();
    ASSERT_NE(nullptr, popup);
    ExpectAt({0.0f, 0.0f, -300.0f}, popup->transform()->localPosition(), "the pop-up in front of the screen");
    // The result is set before the pop-up is hidden, because the routine reads it as soon as it
    // finds the object inactive.
    popup->result = false;
    popup->gameObject()->SetActive(false);
    m_Loop.Frame(0.02);
    EXPECT_EQ(1u, Game::Core::ObjectPool::Instance()->FreeObjects("HandOverPopup").size()) << "given back to the pool";
    EXPECT_TRUE(m_Panel->tapArmed) << "the reveal goes on to its tap";
    Tap();
    Seconds(2.4);
    EXPECT_TRUE(wanted->inBasket);
    EXPECT_TRUE(m_Services.offeredFigures.empty());
    m_Screen->ContinuePressed();
    Seconds(1.05);
    // 500 - 120 - 80 = 300: the declined box costs the same as if no mission had asked.
    EXPECT_EQ(300, Player()->get_Coins()) << "both boxes paid with the basket";
    EXPECT_EQ(2, m_Screen->receiptPanel->rows->Count());
}

// Runs the same hand-over twice, once per currency. With coins, 500 - 120 leaves 380 and the tally
// stays at 40; with the run tally, 40 drops to 28 and the coins stay at 500.
TEST_F(BoxRevealTest, AnAcceptedHandOverFliesToTheMissionAndIsChargedAloneInTheShopsCurrency)
{
    const struct
    {
        bool runTally;
        int32_t coins;
        int32_t tally;
    } cases[] = {{false, 380, 40}, {true, 500, 28}};
    for (const auto& c : cases)
    {
        BlindBoxShelves::Context()->UseRunTally = c.runTally;
        Player()->Coins = 500;
        Player()->RunTally = 40;
        Ref<FigureBox> wanted = NewInBasket(5, 120);
        m_Services.wishes["Owned 5"] = MissionWish{true, true};
        // Emptied for each case, since exactly one offered figure is expected in both.
        m_Services.offeredFigures.clear();
        // Each case needs a fresh model, because the flight leaves the last one hidden, shrunk and
        // at the target.
        Ref<NuvroEngine::GameObject> model = Made("Model", m_Panel->box->gameObject());
        m_Panel->box->model = model;

        m_Screen->Checkout();
        Ref<Game::FrontEnd::PopupWidget> popup = PopupAfterPresentation();
        ASSERT_NE(nullptr, popup);
        popup->Confirm();
        // Far enough for the offer, which is made when the flight starts, but before the box is
        // charged.
        Seconds(0.2);
        ASSERT_EQ(1u, m_Services.offeredFigures.size()) << c.runTally;
        EXPECT_EQ(5, m_Services.offeredFigures[0]->Definition->Id);
        EXPECT_FALSE(m_Screen->continueButton->activeSelf());
        Seconds(0.4);
        EXPECT_FALSE(model->activeSelf()) << "gone at the mission";
        ExpectAt({40.0f, 0.0f, 0.0f}, model->transform()->position(), "flown to the mission's badge");
        EXPECT_FALSE(m_Panel->box->gameObject()->activeSelf());
        // Covers the settling time, after which the panel closes and the box is recorded and
        // charged.
        Seconds(2.1);
        EXPECT_FALSE(wanted->inBasket) << c.runTally;
        EXPECT_FALSE(m_Panel->gameObject()->activeSelf());
        EXPECT_EQ(c.coins, Player()->get_Coins()) << c.runTally;
        EXPECT_EQ(c.tally, Player()->get_RunTally()) << c.runTally;
        EXPECT_TRUE(Player()->HasShopRecordValue("Counter Stock", BlindBoxShelves::SoldBoxKey(wanted->columnId, wanted->slotIndex, wanted->stackPosition)))
            << "recorded as sold";
        EXPECT_FALSE(m_Screen->IsRevealing()) << "the aisle is free again after the last reveal";
        // Waits past the usual payment time, so a second charge with the basket would show in the
        // coins checked below.
        Seconds(1.1);
        EXPECT_FALSE(m_Screen->receiptPanel->gameObject()->activeSelf()) << "nothing left to list";
        EXPECT_EQ(c.coins, Player()->get_Coins()) << "charged once";
        // Keeps the sold record of the first case from satisfying the check in the second.
        Player()->ClearShopRecords();
    }
}

// Covers an item that is wanted without a question: no pop-up and no tap, but the price is still
// paid with the basket.
TEST_F(BoxRevealTest, AnItemAMissionTakesAtOnceIsOfferedOnItsCardAndTheCheckoutGoesOn)
{
    Ref<FigureBox> item = LooseBox(ItemEntry(3), "Wanted Item");
    item->kind = FigureBoxKind::Item;
    item->displayedItem = m_Figures.Asset<Game::Items::TraitItem>();
    item->displayedItem->Price = 60;
    item->inBasket = true;
    // The box is made outside the shelves, so it is entered in their list and basket count by
    // hand.
    m_Shelves->shelfBoxes->Add(item->gameObject());
    ++m_Shelves->basketCount;
    m_Services.wishes["Wanted Item"] = MissionWish{true, false};
    m_Screen->itemRevealPanel = Made("Item Card")->AddComponent<Game::Items::TraitItemPanel>();
    m_Screen->itemRevealPanel->gameObject()->SetActive(false);

    m_Screen->Checkout();
    EXPECT_TRUE(m_Screen->itemRevealPanel->gameObject()->activeSelf());
    EXPECT_EQ(item->displayedItem.Get(), m_Screen->itemRevealPanel->Item().Get());
    // The card has no animator, so nothing holds it back after its first frame and two frames are
    // enough to close it.
    m_Loop.Frame(0.02);
    m_Loop.Frame(0.02);
    EXPECT_FALSE(m_Screen->itemRevealPanel->gameObject()->activeSelf()) << "closed without a tap";
    EXPECT_FALSE(m_Screen->IsRevealing());
    EXPECT_LE(1u, m_Services.offeredItems.size());
    EXPECT_EQ(item->displayedItem.Get(), m_Services.offeredItems[0].Get());
    Seconds(1.05);
    // 500 - 60 = 440: offering the item to the mission did not take it out of the basket.
    EXPECT_EQ(440, Player()->get_Coins());
}
} // namespace
