// The counter: a basket without reveals paid a second after the checkout and put on the
// receipt (its dim, badge and the event raised), a reward box handed out free, payment in
// the run tally, the starter figure of a player without figures, the receipt's close, and
// the ways out of the shop that end the visit's run, and the new visit that keeps it; and the machine counter's two panels
// faded in and out with the result object shown with its collider on.

#include "Game/Figures/Shop/ShopSceneTestSupport.h"

#include <gtest/gtest.h>

#include "Game/Figures/Shop/BoxRevealPanel.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"

namespace
{
using namespace Game::Figures::Shop;
using ScriptRuntime::Ref;

// The listener's call count. It sits at namespace scope because the handler that raises it is a
// lambda without captures; SetUp puts it back to zero, so no test sees the calls of an earlier
// one.
int s_ReceiptsShownToListener = 0;

// Adds the counter and the receipt to the shop scene of the base fixture and listens to
// ReceiptShown, so that tests can count how often a receipt is put up.
class ShopScreenTest : public ShopSceneTest
{
protected:
    // The base set-up has to run first, since the screen the handler is added to belongs to the
    // scene. The single frame at the end lets the scene tick once before the test body begins.
    void SetUp() override
    {
        ShopSceneTest::SetUp();
        BuildCounter();
        BuildReceipt();
        s_ReceiptsShownToListener = 0;
        // The unary plus turns the lambda into a plain function pointer, which works only as long
        // as it captures nothing.
        m_Screen->ReceiptShown.Add(ScriptRuntime::Delegate<void()>(+[] { ++s_ReceiptsShownToListener; }));
        m_Loop.Frame(0.02);
    }
    // The event is cleared while the screen is still there, so before the base fixture takes the
    // scene down.
    void TearDown() override
    {
        m_Screen->ReceiptShown.Clear();
        ShopSceneTest::TearDown();
    }
};

TEST_F(ShopScreenTest, ABasketWithoutRevealsIsPaidASecondAfterCheckoutAndPutOnTheReceipt)
{
    OwnedInBasket(5, 120);
    OwnedInBasket(6, 80);
    // A figure already owned and marked as not seen: it gives the badge something to count, and it
    // keeps the starter figure out of the totals below.
    Player()->AddFigure(m_Figures.Definition(9));
    (*Player()->get_Figures().Get())[0]->Seen = false;
    m_Screen->Checkout();
    EXPECT_TRUE(m_Screen->payArea->activeSelf());
    // 0.9 s and then 0.15 s bracket kPayDelay: nothing may be charged at 0.9 s, and all of it must
    // be by 1.05 s.
    Seconds(0.9);
    EXPECT_EQ(500, Player()->get_Coins()) << "not before a second";
    EXPECT_FALSE(m_Screen->receiptPanel->gameObject()->activeSelf());
    Seconds(0.15);
    // 500 less the two prices, 120 + 80, leaves 300.
    EXPECT_EQ(300, Player()->get_Coins());
    EXPECT_TRUE(m_Screen->receiptPanel->gameObject()->activeSelf());
    EXPECT_TRUE(m_Screen->receiptCloseControl->activeSelf());
    EXPECT_FALSE(m_Screen->sideControlA->activeSelf());
    EXPECT_EQ(1, s_ReceiptsShownToListener);
    EXPECT_EQ(2, m_Screen->receiptPanel->rows->Count());
    // The one figure owned before plus the two bought.
    EXPECT_EQ(3, Player()->get_Figures()->Count()) << "both granted";
    // The expected label is taken from the player's own count. The assertion stops the test at
    // zero, where a visible badge would make no sense to check.
    const int32_t unseen = Player()->CountUnplacedFigures();
    ASSERT_GT(unseen, 0);
    // The badge is the parent of the label, so the parent's active flag is the one to look at.
    EXPECT_TRUE(m_Screen->newFiguresText->transform()->parent()->gameObject()->activeSelf()) << "figures not yet seen";
    EXPECT_EQ(std::to_string(unseen), Text(m_Screen->newFiguresText));
    // The dim comes to black at 0.45 in 0.3 s, overshooting on the way.
    EXPECT_TRUE(m_Screen->receiptDim->gameObject()->activeSelf());
    // 0.35 s outlasts both the 0.3 s fade of the dim and the 0.2 s slide of the receipt, so only
    // their end values are compared.
    Seconds(0.35);
    EXPECT_NEAR(0.45f, m_Screen->receiptDim->Sprite().Alpha(), 1e-4f);
    ExpectAt({0.0f, 0.0f, 10.0f}, m_Screen->receiptPanel->transform()->localPosition(), "receipt in place");

    m_Screen->CloseReceipt();
    // The basket count and the controls change in the call itself, while the receipt and its dim
    // stay active until their way out has run; they are checked after the wait.
    EXPECT_EQ(0, m_Shelves->basketCount);
    EXPECT_FALSE(m_Screen->receiptCloseControl->activeSelf());
    EXPECT_TRUE(m_Screen->sideControlA->activeSelf());
    Seconds(0.35);
    EXPECT_FALSE(m_Screen->receiptPanel->gameObject()->activeSelf());
    EXPECT_FALSE(m_Screen->receiptDim->gameObject()->activeSelf());
    EXPECT_EQ(0, m_Shelves->BasketBoxes()->Count());
}

// Pay is called directly, without Checkout, so there is no one-second delay to wait for.
TEST_F(ShopScreenTest, ARewardBoxIsFreeAndARunTallyShopChargesItsTally)
{
    OwnedInBasket(5, 120);
    m_Screen->freeCheckout = true;
    m_Screen->Pay();
    EXPECT_EQ(500, Player()->get_Coins());
    EXPECT_FALSE(m_Screen->freeCheckout) << "cleared by the payment";
    // The first receipt has to be gone before the next payment, because Pay does nothing while a
    // receipt is up.
    m_Screen->CloseReceipt();
    Seconds(0.35);

    BlindBoxShelves::Context()->UseRunTally = true;
    OwnedInBasket(6, 150);
    m_Screen->Pay();
    // The price of 150 comes off the run tally and leaves 25, and the coins stay at 500.
    EXPECT_EQ(25, Player()->get_RunTally());
    EXPECT_EQ(500, Player()->get_Coins());
}

TEST_F(ShopScreenTest, TheTutorialHearsOfThePaymentAndKeepsTheReceiptUpAtItsStep)
{
    TestShopTutorial tutorial;
    tutorial.step = ShopScreen::kReceiptTutorialStep;
    m_Services.tutorial = &tutorial;
    OwnedInBasket(5, 120);
    m_Screen->Pay();
    EXPECT_EQ(1, tutorial.payments);
    ASSERT_TRUE(m_Screen->receiptPanel->gameObject()->activeSelf());
    // The receipt is still up from the first payment, so this call must neither charge nor notify
    // the tutorial again.
    m_Screen->Pay();
    EXPECT_EQ(1, tutorial.payments) << "no second payment while the receipt is up";
    m_Screen->CloseReceiptPressed();
    Seconds(0.35);
    EXPECT_TRUE(m_Screen->receiptPanel->gameObject()->activeSelf()) << "held at the tutorial's step";
    // The same press closes the receipt once the step is no longer kReceiptTutorialStep, here 20
    // instead of 19.
    tutorial.step = 20;
    m_Screen->CloseReceiptPressed();
    Seconds(0.35);
    EXPECT_FALSE(m_Screen->receiptPanel->gameObject()->activeSelf());
    // The tutorial is a local object and the services hold a bare pointer to it, so the pointer is
    // removed before the object goes.
    m_Services.tutorial = nullptr;
}

TEST_F(ShopScreenTest, TheContinueAfterARevealGoesToTheTutorialAtItsRevealStepWithoutAPayment)
{
    TestShopTutorial tutorial;
    m_Services.tutorial = &tutorial;
    m_Screen->continueButton = Made("Continue");
    m_Shelves->cartFollower = Made("Reveal Panel")->AddComponent<BoxRevealPanel>();
    OwnedInBasket(5, 120);
    // At step 9 the tutorial takes the press and the coins stay at 500; at step 4 the counter goes
    // on and pays, 500 - 120 = 380. The paying case has to come last: it leaves the receipt up,
    // and the other one expects it hidden.
    const struct
    {
        int32_t step;
        bool taken;
        int32_t coins;
    } cases[] = {{9, true, 500}, {4, false, 380}};
    for (const auto& c : cases)
    {
        tutorial.step = c.step;
        // The press changes all three of these, so each case sets them back to how a finished
        // reveal leaves them.
        m_Screen->continueButton->SetActive(true);
        m_Shelves->cartFollower->gameObject()->SetActive(true);
        m_Screen->payArea->SetActive(false);
        m_Screen->ContinuePressed();
        EXPECT_FALSE(m_Screen->continueButton->activeSelf()) << c.step;
        EXPECT_TRUE(m_Screen->payArea->activeSelf()) << c.step;
        // A press that is taken over moves the tutorial on by one step, 9 to 10; otherwise the
        // step stays.
        EXPECT_EQ(c.taken ? c.step + 1 : c.step, tutorial.step);
        Seconds(1.05);
        EXPECT_FALSE(m_Shelves->cartFollower->gameObject()->activeSelf()) << "put away a second later";
        EXPECT_EQ(c.coins, Player()->get_Coins()) << "the tutorial takes over before any payment";
        EXPECT_EQ(!c.taken, m_Screen->receiptPanel->gameObject()->activeSelf()) << c.step;
    }
    m_Services.tutorial = nullptr;
}

TEST_F(ShopScreenTest, APlayerWithoutFiguresGetsTheStarterOfTheDistrict)
{
    // The first five pairs repeat kStarterDistricts. The others must give nothing: 3 has the bits
    // of both 1 and 2, which shows that a district is matched as a whole value and not bit by bit.
    const struct
    {
        int32_t district;
        int32_t figure;
    } cases[] = {{1, 93}, {2, 94}, {4, 98}, {8, 99}, {16, 97}, {3, 0}, {0, 0}, {32, 0}};
    // The starter is looked up by id, so the definitions have to be in the sources before the
    // first checkout.
    for (int32_t id : {93, 94, 97, 98, 99})
        m_Sources.figures.push_back(m_Figures.Definition(id));
    for (const auto& c : cases)
    {
        // Figures and team are both emptied, since the starter is granted only to a player without
        // figures and also joins the team.
        Player()->get_Figures()->Clear();
        Player()->get_Team()->Clear();
        m_Services.district = c.district;
        const int32_t saves = m_Store.saveCount;
        m_Screen->CheckoutFirstBox();
        EXPECT_EQ(c.figure == 0 ? 0 : 1, Player()->get_Figures()->Count()) << c.district;
        if (c.figure != 0)
        {
            EXPECT_EQ(c.figure, (*Player()->get_Figures().Get())[0]->Definition->Id);
            EXPECT_TRUE(Player()->IsDiscovered(c.figure));
            EXPECT_EQ(1, Player()->get_Team()->Count());
        }
        // Checked for every case: the checkout saves even when the district has no starter.
        EXPECT_GT(m_Store.saveCount, saves) << "saved in the same step";
    }
    // District 2 would give figure 94, but the player already owns 93, so the count stays at one.
    Player()->AddFigure(m_Figures.Definition(93));
    m_Services.district = 2;
    m_Screen->CheckoutFirstBox();
    EXPECT_EQ(1, Player()->get_Figures()->Count()) << "only for a player who owns none";
}

TEST_F(ShopScreenTest, LeavingTheShopEndsTheRunAndThePendingEvent)
{
    Game::FrontEnd::RecordingSceneLoader loader;
    m_Services.mapScene = "Harbour";
    // With no previous scene recorded, LeaveToPreviousScene falls back on the map scene of the
    // services, Harbour.
    Game::FrontEnd::SceneLoader::SetPreviousScene("");
    const struct
    {
        void (*leave)();
        std::string scene;
    } cases[] = {{&ShopScreen::LeaveToFixedScene, ShopScreen::kFixedSceneName}, {&ShopScreen::LeaveToPreviousScene, "Harbour"}};
    for (const auto& c : cases)
    {
        // Both values are set anew for each way out, so that a reset by the first cannot hide a
        // missing one in the second; -1 stands for no pending event.
        Player()->RunTally = 9;
        BlindBoxShelves::Context()->PendingEventId = 4;
        c.leave();
        EXPECT_EQ(0, Player()->get_RunTally());
        EXPECT_EQ(-1, BlindBoxShelves::Context()->PendingEventId);
        EXPECT_EQ(c.scene, loader.Last().sceneName);
        EXPECT_TRUE(loader.Last().showTransition);
    }
    // A recorded previous scene wins over the map scene.
    Game::FrontEnd::SceneLoader::SetPreviousScene("Mission Board");
    ShopScreen::LeaveToPreviousScene();
    EXPECT_EQ("Mission Board", loader.Last().sceneName);
}
TEST_F(ShopScreenTest, ShopAgainReloadsTheShopForANewVisitKeepingTheRunAndThePendingEvent)
{
    std::vector<std::string> loaded;
    // Held outside the fake because the fake returns a raw pointer; this reference keeps the
    // string alive after the call returns.
    Ref<System::String> activeName;
    ScriptRuntime::FakeInternalCalls scenes;
    // The name is given only for handle 6, so the load below can carry the shop's name only if the
    // active scene was the one asked.
    scenes.Add<void(int32_t*)>("NuvroEngine.SceneManagement.SceneManager::GetActiveScene_Injected", [](int32_t* handle) { *handle = 6; }).Static();
    scenes.Add<ScriptRuntime::Object*(int32_t)>("NuvroEngine.SceneManagement.Scene::GetNameInternal", [&activeName](int32_t handle) -> ScriptRuntime::Object* {
              activeName = System::String::New(handle == 6 ? "Blind Box Shop" : "");
              return activeName.Get();
          })
        .Static();
    scenes.Add<ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t, int32_t*, bool)>(
              "NuvroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected",
              [&loaded](ScriptRuntime::Object* name, int32_t, int32_t*, bool) -> ScriptRuntime::Object* {
                  loaded.push_back(System::String::Utf8Of(static_cast<System::String*>(name)));
                  return nullptr;
              })
        .Static();
    Player()->RunTally = 9;
    BlindBoxShelves::Context()->PendingEventId = 4;
    BlindBoxShelves::Context()->ReturningFromOpening = false;
    ShopScreen::ShopAgain();
    EXPECT_EQ((std::vector<std::string>{"Blind Box Shop"}), loaded) << "the active scene again, by name";
    EXPECT_TRUE(BlindBoxShelves::Context()->ReturningFromOpening) << "the new visit skips its arrival";
    // Unlike the two ways out of the shop, a new visit leaves the tally and the pending event as
    // they were.
    EXPECT_EQ(9, Player()->get_RunTally());
    EXPECT_EQ(4, BlindBoxShelves::Context()->PendingEventId);
}

TEST_F(ShopScreenTest, ThePanelsFadeInAndOutOverTheirSecondsAndTheResultShowsWithItsColliderOn)
{
    Ref<Sprite2DToolkit::SpriteComponent> panels[] = {Made("Panel A")->AddComponent<Sprite2DToolkit::SpriteComponent>(),
                                                      Made("Panel B")->AddComponent<Sprite2DToolkit::SpriteComponent>()};
    m_Screen->PanelA = panels[0];
    m_Screen->PanelB = panels[1];
    // The panels start hidden and transparent, so both the switch to active and the rise in alpha
    // must come from ShowPanels.
    for (const Ref<Sprite2DToolkit::SpriteComponent>& panel : panels)
    {
        panel->Sprite().SetAlpha(0.0f);
        panel->gameObject()->SetActive(false);
    }
    m_Screen->ShowPanels(1.0f);
    for (const Ref<Sprite2DToolkit::SpriteComponent>& panel : panels)
        EXPECT_TRUE(panel->gameObject()->activeSelf()) << "shown before the fade in";
    Seconds(0.5);
    // The bounds at half time are wide on purpose: they prove that a fade is under way without
    // fixing its easing curve.
    EXPECT_GT(panels[0]->Sprite().Alpha(), 0.2f);
    EXPECT_LT(panels[0]->Sprite().Alpha(), 0.8f);
    Seconds(0.6);
    for (const Ref<Sprite2DToolkit::SpriteComponent>& panel : panels)
        EXPECT_FLOAT_EQ(1.0f, panel->Sprite().Alpha());
    m_Screen->HidePanels(1.0f);
    Seconds(0.5);
    EXPECT_TRUE(panels[1]->gameObject()->activeSelf()) << "still fading out";
    Seconds(0.6);
    for (const Ref<Sprite2DToolkit::SpriteComponent>& panel : panels)
    {
        EXPECT_FLOAT_EQ(0.0f, panel->Sprite().Alpha());
        EXPECT_FALSE(panel->gameObject()->activeSelf()) << "hidden after the fade out";
    }

    // Called once before this test assigns its result object; the call has to get by without it.
    m_Screen->ShowResult();
    m_Screen->ResultObject = Made("Result");
    Ref<NuvroEngine::BoxCollider> collider = m_Screen->ResultObject->AddComponent<NuvroEngine::BoxCollider>();
    // Collider and object are both switched off first, so that ShowResult has to turn on each of
    // them. No animator is added here.
    collider->set_enabled(false);
    m_Screen->ResultObject->SetActive(false);
    m_Screen->ShowResult();
    EXPECT_TRUE(m_Screen->ResultObject->activeSelf());
    EXPECT_TRUE(collider->enabled());
}
} // namespace
