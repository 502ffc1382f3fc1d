// The currency display: spends and adds of its currency (shown amount never below 0), the
// same during a map run (coins, no show), the fixed add, tickets, the icons of a run and
// the timed hide.

#include "Game/Figures/CurrencyDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/TestMapRunState.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Figures::CurrencyDisplay;
using ScriptRuntime::Ref;

// Gives each test a display with a fake animator, a recording label, both icons and a player who
// owns 20 coins, so that state changes and text can be checked without real animation.
class CurrencyDisplayTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        PlayerDataTestFixture::SetUp();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        // Adds the difference to 20, so the balance is 20 whatever the base fixture left in it.
        m_Data->AddCoinsQuietly(20 - m_Data->get_Coins());
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("display"));
        m_Display = host->AddComponent<CurrencyDisplay>();
        m_Display->animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Display->label = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("label"))->AddComponent<RichText::RecordingRichText>();
        m_Display->coinIcon = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("coin"));
        m_Display->ticketIcon = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("ticket"));
    }
    void TearDown() override
    {
        // The display goes before the animator recorder and the base fixture, the reverse of the
        // order in which they were set up.
        m_Display = nullptr;
        m_Animators.reset();
        PlayerDataTestFixture::TearDown();
    }
    // Returns every state played since SetUp, in order. A test interested in one call notes the
    // size beforehand and looks only at what was added.
    std::vector<std::string> Played()
    {
        std::vector<std::string> states;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& play : m_Animators->Of(m_Display->animator.Get()).plays)
            states.push_back(play.stateName);
        return states;
    }
    std::string Text() { return m_Display->label->text()->ToUtf8(); }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    Ref<CurrencyDisplay> m_Display;
};

TEST_F(CurrencyDisplayTest, ASpendBeyondTheBalanceLeavesNothingAndAShownAmountNotBelowZero)
{
    // The player has 20 coins and spends 30 in each case, so the balance ends at 0. The shown
    // amount starts at a different value on purpose: 50 - 30 leaves 20, while 10 - 30 is held at
    // 0, which proves it is tracked apart from the balance.
    const struct
    {
        bool duringRun;
        int32_t shownBefore;
        int32_t shownAfter;
    } cases[] = {
        {false, 50, 20},
        {false, 10, 0},
        {true, 50, 20},
        {true, 10, 0},
    };
    for (const auto& c : cases)
    {
        Game::Figures::TestMapRunState run;
        run.active = c.duringRun;
        // The previous case spent everything, so the 20 coins are restored before each one.
        m_Data->AddCoinsQuietly(20 - m_Data->get_Coins());
        m_Display->shownAmount = c.shownBefore;
        // Starting at 0 makes a restart visible: the timer must read 3 after an ordinary change
        // and still 0 after one during a run.
        m_Display->hideTimer = 0.0f;
        const size_t playsBefore = Played().size();
        m_Display->AddAmount(-30);
        EXPECT_EQ(0, m_Data->get_Coins()) << c.duringRun;
        EXPECT_EQ(c.shownAfter, m_Display->shownAmount) << c.duringRun << " " << c.shownBefore;
        const std::vector<std::string> all = Played();
        const std::vector<std::string> played(all.begin() + static_cast<std::ptrdiff_t>(playsBefore), all.end());
        if (c.duringRun)
        {
            EXPECT_EQ(std::vector<std::string>{CurrencyDisplay::kBumpState}, played) << "no show during a run";
            EXPECT_FLOAT_EQ(0.0f, m_Display->hideTimer);
        }
        else
        {
            EXPECT_EQ((std::vector<std::string>{CurrencyDisplay::kShowState, CurrencyDisplay::kBumpState}), played);
            EXPECT_FLOAT_EQ(3.0f, m_Display->hideTimer);
            // Checked outside a run only, since AddAmount leaves the label alone while a run is
            // active.
            EXPECT_EQ(std::to_string(c.shownAfter), Text());
        }
    }
}

TEST_F(CurrencyDisplayTest, TheFixedAddAddsExactly200AndTheSecondCurrencyCarriesItsSuffix)
{
    m_Display->AddFixedAmount();
    EXPECT_EQ(220, m_Data->get_Coins());

    m_Display->currencyType = 1;
    const int32_t before = m_Data->get_SecondCurrency();
    // Switching currencyType does not reload the shown amount, so the test lines it up with the
    // new currency's balance by hand.
    m_Display->shownAmount = before;
    m_Display->AddAmount(7);
    EXPECT_EQ(before + 7, m_Data->get_SecondCurrency());
    EXPECT_EQ(std::to_string(before + 7) + CurrencyDisplay::kSecondCurrencySuffix, Text());
}

TEST_F(CurrencyDisplayTest, ARunShowsTheTicketsWithTheTicketIcon)
{
    Game::Figures::TestMapRunState run;
    m_Display->shownAmount = 20;
    m_Display->AddTickets(3, true);
    EXPECT_EQ(3, m_Display->shownTickets);
    EXPECT_EQ(1, m_Display->AddAnimationsPlayed());
    EXPECT_TRUE(m_Display->coinIcon->activeSelf()) << "no run yet";
    // No run is on, yet the label shows tickets: Show first writes the 20 coins and ApplyTickets
    // then overwrites them.
    EXPECT_EQ("3", Text());

    run.starting = true;
    m_Display->Show(false, true);
    EXPECT_FALSE(m_Display->coinIcon->activeSelf());
    EXPECT_TRUE(m_Display->ticketIcon->activeSelf());
    EXPECT_EQ("3", Text());
    // Taking 10 from 3 stops at 0, and because no show is requested the counter checked below
    // stays at 1.
    m_Display->AddTickets(-10, false);
    EXPECT_EQ(0, m_Display->shownTickets) << "never below 0";
    EXPECT_EQ(1, m_Display->AddAnimationsPlayed());

    run.starting = false;
    m_Display->Show(false, false);
    EXPECT_TRUE(m_Display->coinIcon->activeSelf());
    // The ticket changes never touched shownAmount, so the 20 comes back as soon as the icons are
    // refreshed without a run.
    EXPECT_EQ("20", Text());
}

TEST_F(CurrencyDisplayTest, TheDisplayHidesWhenItsTimeIsUpAndOnlyWhenNotHidden)
{
    m_Display->AddAmount(5);
    // The timer starts at 3 s, and 29 frames of 0.1 s use up 2.9 s of it, so the bump must still
    // be the last state played.
    for (int32_t frame = 0; frame < 29; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(CurrencyDisplay::kBumpState, Played().back()) << "still up after 2.9 s";
    m_Loop.Frame(0.1);
    // Float rounding can leave a tiny remainder after thirty steps of 0.1 s, so one more frame
    // makes sure the time is up.
    m_Loop.Frame(0.1);
    EXPECT_EQ(CurrencyDisplay::kHideState, Played().back());
    EXPECT_FLOAT_EQ(0.0f, m_Display->hideTimer);

    // The hidden state is set by hand, because IsShown reads the animator's current state and not
    // the list of recorded plays.
    m_Animators->SetCurrent(m_Display->animator.Get(), CurrencyDisplay::kHiddenState, 0.0f);
    const size_t plays = Played().size();
    m_Display->Hide();
    // A quiet add changes the amount and restarts the timer without a show, so the display stays
    // hidden and its bump is left out.
    m_Display->AddAmountQuiet(1);
    EXPECT_EQ(plays, Played().size()) << "hidden: no hide and no bump";
    EXPECT_TRUE(m_Display->IsHidden());
}
} // namespace
