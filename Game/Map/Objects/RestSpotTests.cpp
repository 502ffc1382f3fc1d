// A rest bought on the map: the clock moved to the next half of the day, the coins spent
// once, the busy time after it, the dialog's confirm button against the coins, and a
// cancel that only shows the HUD's hint.

#include "Game/Map/Objects/RestSpot.h"

#include <gtest/gtest.h>

#include "Game/Map/MapControllerTestSupport.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::RestSpot;
using ScriptRuntime::Ref;

// Builds a HUD with a hint and a confirm dialog, and a bench that can be tapped. The clock is left
// to each test, which chooses the half of the day through MakeClock.
class RestSpotTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        Wake();
        Ref<NuvroEngine::GameObject> hudObject = Make("Hud");
        // The HUD stays inactive until its hint and dialog are wired, so it does not wake with
        // empty fields.
        hudObject->SetActive(false);
        m_Hud = hudObject->AddComponent<Game::Map::GameHud>();
        m_Hud->hintObject = Make("Hint", hudObject);
        m_Hud->hintObject->SetActive(false);
        Ref<NuvroEngine::GameObject> dialogObject = Make("Dialog", hudObject);
        dialogObject->SetActive(false);
        m_Dialog = dialogObject->AddComponent<Game::FrontEnd::PopupWidget>();
        m_Dialog->confirmButton = Make("Confirm", dialogObject)->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Hud->confirmDialog = m_Dialog;
        hudObject->SetActive(true);
        Ref<NuvroEngine::GameObject> spotObject = Make("Bench");
        // Added before the spot: the bench is already active, so RestSpot's OnEnable runs as it is
        // added and looks for this item. In the other order no tap handler would be set.
        m_TapItem = spotObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Spot = spotObject->AddComponent<RestSpot>();
    }
    void TearDown() override
    {
        m_Spot = nullptr;
        m_TapItem = nullptr;
        m_Dialog = nullptr;
        m_Hud = nullptr;
        m_Clock = nullptr;
        MapControllerTest::TearDown();
    }
    // Replaces m_Clock with a running clock in the asked half. With a half of 240, the time 300
    // lies in the second, and the flag is set along with it so that the two agree.
    void MakeClock(bool firstHalf)
    {
        m_Clock = MakeInactiveHub();
        m_Clock->ClockDial = Make("Dial", m_Clock->gameObject())->transform();
        m_Clock->gameObject()->SetActive(true);
        m_Loop.Frame(0.01);
        // Set after the start, which reads the clock back.
        if (!firstHalf)
        {
            m_Clock->TimeOfDay = 300;
            m_Clock->IsFirstHalf = false;
        }
    }
    // Writes the balance directly, so a test can also change it while the dialog is open.
    static void SetCoins(int32_t coins) { Game::Figures::PlayerData::Instance()->Coins = coins; }
    static int32_t Coins() { return Game::Figures::PlayerData::Instance()->get_Coins(); }
    void Tap() { m_TapItem->Item().SimulateClick(); }
    bool ConfirmEnabled() { return m_Dialog->confirmButton->Item().Enabled(); }
    void RunFor(double seconds)
    {
        // The margin absorbs rounding in the summed steps, so 0.4 seconds are 8 frames and not 9.
        for (double t = 0.0; t < seconds - 1e-9; t += 0.05)
            m_Loop.Frame(0.05);
    }

    Ref<Game::Map::GameHud> m_Hud;
    Ref<Game::FrontEnd::PopupWidget> m_Dialog;
    Ref<Sprite2DToolkit::UIItemComponent> m_TapItem;
    Ref<RestSpot> m_Spot;
    Ref<Game::Map::TestGameEvents> m_Clock;
};

TEST_F(RestSpotTest, ARestMovesTheClockToTheNextHalfAndSpendsTheCostOnce)
{
    // The expected times follow from a day length of 480: 240 + 1 and 480 + 1.
    const struct
    {
        bool firstHalf;
        int32_t setTime;
    } cases[] = {{true, 241}, {false, 481}};
    // Both cases tap the same spot, so the second one passes only if the first left it no longer
    // busy.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.firstHalf ? "first half" : "second half");
        MakeClock(c.firstHalf);
        SetCoins(120);
        const int32_t day = m_Clock->get_Day();
        Tap();
        ASSERT_TRUE(m_Dialog->gameObject()->activeSelf());
        EXPECT_TRUE(ConfirmEnabled());
        ASSERT_FALSE(m_Avatar->stops.empty());
        EXPECT_EQ(m_Avatar->stops.back(), std::make_pair(true, true));
        m_Dialog->RaiseConfirmed();
        // Stops short of the 0.5 second rest delay, where nothing may have changed yet; the next
        // 0.15 seconds bring the total to 0.55 and pass it.
        RunFor(0.4);
        EXPECT_FALSE(m_Spot->Busy);
        EXPECT_EQ(Coins(), 120);
        RunFor(0.15);
        EXPECT_TRUE(m_Spot->Busy);
        EXPECT_EQ(m_Clock->get_TimeOfDay(), c.setTime);
        EXPECT_EQ(Coins(), 120 - RestSpot::kDefaultRestCost);
        // The clock's own tick turns the half or the day.
        RunFor(1.1);
        if (c.firstHalf)
            EXPECT_FALSE(m_Clock->IsDay());
        else
            EXPECT_EQ(m_Clock->get_Day(), day + 1);
        // Busy: a tap opens no dialog until 3 s after the rest.
        m_Dialog->gameObject()->SetActive(false);
        // The dialog was just hidden by hand, so only this tap could make it active again.
        Tap();
        EXPECT_FALSE(m_Dialog->gameObject()->activeSelf());
        // Now about 3.25 seconds after the confirmation, with the busy time running from about 0.5
        // to 3.5; the 0.4 seconds that follow end it.
        RunFor(1.6);
        EXPECT_TRUE(m_Spot->Busy);
        RunFor(0.4);
        EXPECT_FALSE(m_Spot->Busy);
        EXPECT_EQ(Coins(), 120 - RestSpot::kDefaultRestCost);
        // Destroyed at once, so that the next case's clock is the only one the spot can find.
        NuvroEngine::Object::DestroyImmediate(m_Clock->gameObject().Get());
        m_Clock = nullptr;
    }
}

TEST_F(RestSpotTest, TheCostComesFromTheConfigurationAndTooFewCoinsDisableOrStopTheRest)
{
    MakeClock(true);
    m_Tuning->hasRestCost = true;
    m_Tuning->restCost = 100;
    // 99 would cover the default of 50, so a disabled button shows that the configured 100 was
    // used.
    SetCoins(99);
    Tap();
    EXPECT_FALSE(ConfirmEnabled());
    m_Dialog->gameObject()->SetActive(false);

    // The coins sufficed when the dialog opened and are gone at the confirm: nothing changes.
    SetCoins(100);
    Tap();
    EXPECT_TRUE(ConfirmEnabled());
    // Again between the default and the configured cost, so the second count must use the
    // configured one as well.
    SetCoins(60);
    m_Dialog->RaiseConfirmed();
    // Well past the 0.5 second delay, so the routine has reached its check of the coins and ended
    // there.
    RunFor(1.0);
    EXPECT_FALSE(m_Spot->Busy);
    EXPECT_EQ(Coins(), 60);
    EXPECT_TRUE(m_Clock->IsDay());
    // A rest would have set 241; a value below 5 leaves room only for the clock's own ticks.
    EXPECT_LT(m_Clock->get_TimeOfDay(), 5);
}

TEST_F(RestSpotTest, ACancelOnlyShowsTheHudHintForAWhile)
{
    MakeClock(true);
    SetCoins(80);
    Tap();
    m_Dialog->RaiseCancelled();
    // The hint is due from 0.5 to 2.0 seconds after the cancel. The three looks fall at 0.45, 0.55
    // and 2.05, just before it, just inside it and just after it.
    RunFor(0.45);
    EXPECT_FALSE(m_Hud->hintObject->activeSelf());
    RunFor(0.1);
    EXPECT_TRUE(m_Hud->hintObject->activeSelf());
    RunFor(1.5);
    EXPECT_FALSE(m_Hud->hintObject->activeSelf());
    EXPECT_EQ(Coins(), 80);
    EXPECT_FALSE(m_Spot->Busy);
    EXPECT_TRUE(m_Clock->IsDay());
}
} // namespace
