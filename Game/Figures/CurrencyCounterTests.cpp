// The currency counter: the count towards the balance (speed by the gap's digits, the snap
// at the target), the balance changes it follows or ignores, the hide that shows the final
// amount, the instant add and the automatic show and hide.

#include "Game/Figures/CurrencyCounter.h"

#include <gtest/gtest.h>

#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Figures::CurrencyCounter;
using ScriptRuntime::Ref;

class CurrencyCounterTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        PlayerDataTestFixture::SetUp();
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("counter"));
        m_Counter = host->AddComponent<CurrencyCounter>();
        Ref<NuvroEngine::GameObject> text = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("label"));
        text->transform()->SetParent(host->transform(), false);
        m_Counter->label = text->AddComponent<RichText::RecordingRichText>();
        m_Data->AddCoinsQuietly(-m_Data->get_Coins());
        m_Counter->Bind(m_Data);
    }
    void TearDown() override
    {
        Tweening::TweenHost::Reset();
        m_Counter = nullptr;
        PlayerDataTestFixture::TearDown();
    }
    // Frames of 1/60 s until the shown amount reaches the target (at most the budget).
    int32_t FramesToTarget(int32_t budget)
    {
        for (int32_t frame = 1; frame <= budget; ++frame)
        {
            m_Loop.Frame(1.0 / 60.0);
            if (m_Counter->displayAmount == m_Counter->targetAmount)
                return frame;
        }
        return -1;
    }
    std::string Shown() { return m_Counter->label->text()->ToUtf8(); }

    Ref<CurrencyCounter> m_Counter;
};

TEST_F(CurrencyCounterTest, TheCountSpeedsUpWithTheDigitsOfTheGapAndSnapsAtTheTarget)
{
    const struct
    {
        int32_t from, to;
        int32_t frames;  // at 60 frames a second
    } cases[] = {
        {0, 1, 1},         // 100 a second: a step of 2 passes the target
        {0, 50, 25},       // 100 a second, steps of 2
        {0, 500, 30},      // 1,000 a second, steps of 17
        {0, 12345, 8},     // 100,000 a second: within about 0.12 s
        {12345, 0, 8},     // downwards alike
        {7, 7, 1},
    };
    for (const auto& c : cases)
    {
        m_Counter->displayAmount = c.from;
        m_Counter->targetAmount = c.to;
        EXPECT_EQ(c.frames, FramesToTarget(100)) << c.from << " to " << c.to;
        EXPECT_EQ(c.to, m_Counter->displayAmount);
    }
    EXPECT_EQ("0 " + CurrencyCounter::Symbol(0), Shown());
    m_Counter->displayAmount = m_Counter->targetAmount = 1234567;
    m_Counter->set_ShowCommas(true);
    EXPECT_EQ("1,234,567 " + CurrencyCounter::Symbol(0), Shown());
}

TEST_F(CurrencyCounterTest, BalanceChangesAreFollowedOnlyForItsCurrencyAndWhileAutoUpdating)
{
    m_Data->AddCurrency(40);
    EXPECT_EQ(40, m_Counter->targetAmount);
    EXPECT_EQ(0, m_Counter->displayAmount) << "counted, not jumped";
    m_Data->AddSecondCurrency(5);
    EXPECT_EQ(40, m_Counter->targetAmount) << "the other currency is ignored";

    m_Counter->autoUpdate = false;
    m_Data->AddCurrency(60);
    EXPECT_EQ(40, m_Counter->targetAmount);
    m_Counter->ResetToBalance();
    EXPECT_EQ(100, m_Counter->targetAmount);
    EXPECT_EQ(100, m_Counter->displayAmount);

    // A new record is bound once: its changes reach the counter, the old one's no longer.
    m_Counter->Bind(nullptr);
    m_Data->AddCurrency(1);
    EXPECT_EQ(100, m_Counter->targetAmount);
    m_Counter->autoUpdate = true;
    m_Counter->Bind(m_Data);
    m_Counter->Bind(m_Data);
    EXPECT_EQ(101, m_Counter->displayAmount);
    m_Data->AddCurrency(1);
    EXPECT_EQ(102, m_Counter->targetAmount);
}

TEST_F(CurrencyCounterTest, AHideMidCountShowsTheFinalAmountAndAnInstantAddTargetsTheShownAmount)
{
    m_Counter->Show();
    m_Counter->targetAmount = 5000;
    m_Loop.Frame(1.0 / 60.0);
    ASSERT_LT(m_Counter->displayAmount, 5000);
    m_Counter->Hide();
    EXPECT_FALSE(m_Counter->IsShown);
    EXPECT_EQ(5000, m_Counter->displayAmount);
    EXPECT_EQ("5000 " + CurrencyCounter::Symbol(0), Shown());

    m_Counter->targetAmount = 9000;
    m_Loop.Frame(1.0 / 60.0);
    const int32_t shown = m_Counter->displayAmount;
    m_Counter->AddInstant(25);
    EXPECT_EQ(shown + 25, m_Counter->targetAmount);
    EXPECT_EQ(shown + 25, m_Counter->displayAmount);
    EXPECT_TRUE(m_Counter->IsShown);
    EXPECT_FLOAT_EQ(CurrencyCounter::kPunchScale, m_Counter->transform()->localScale().x);
}

TEST_F(CurrencyCounterTest, AnAutomaticShowHidesOnceTheCountSettledAndThePausePassed)
{
    m_Counter->autoShow = true;
    m_Data->AddCurrency(50);
    EXPECT_TRUE(m_Counter->IsShown);
    EXPECT_TRUE(m_Counter->HidePending);
    ASSERT_EQ(25, FramesToTarget(100));
    EXPECT_TRUE(m_Counter->IsShown) << "the pause starts once the count settled";
    for (int32_t frame = 0; frame < 59; ++frame)
        m_Loop.Frame(1.0 / 60.0);
    EXPECT_TRUE(m_Counter->IsShown);
    m_Loop.Frame(1.0 / 60.0);
    m_Loop.Frame(1.0 / 60.0);
    EXPECT_FALSE(m_Counter->IsShown);

    // A show while shown cancels the pending hide; the next change keeps it up.
    m_Data->AddCurrency(1);
    m_Counter->Show();
    EXPECT_FALSE(m_Counter->HidePending);
    m_Data->AddCurrency(1);
    EXPECT_FALSE(m_Counter->HidePending);
}
} // namespace
