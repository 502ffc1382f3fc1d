// The advantage lock in a code-built battle: no element advantage locks nothing until a
// swap makes one, the lock's status goes to the advantaged figure, the countdown holds both
// rosters off (a resume cannot undo it, a pause stops the count), its texts, and a lock of
// no length.

#include <gtest/gtest.h>

#include <string>

#include "Game/Battle/Rules/RulesTestSupport.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Battle::BattleRuleDriver;
using ScriptRuntime::Ref;

class BattleRuleLockTest : public RulesTest
{
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        m_FirstText = Made("firstCountdown")->AddComponent<RichText::RecordingRichText>();
        m_SecondText = Made("secondCountdown")->AddComponent<RichText::RecordingRichText>();
        // Hidden from the outset, so a text found showing later was switched on by the lock.
        m_FirstText->gameObject()->SetActive(false);
        m_SecondText->gameObject()->SetActive(false);
        m_Battle->m_FirstCountdownText = m_FirstText;
        m_Battle->m_SecondCountdownText = m_SecondText;
    }
    void TearDown() override
    {
        // The test's own references are let go before the base class takes the battle down.
        m_FirstText = m_SecondText = nullptr;
        RulesTest::TearDown();
    }

    void SetElements(int32_t first, int32_t second)
    {
        // Index 0 is each side's active member, the one whose element the lock compares.
        Member(true, 0)->Definition->Element = first;
        Member(false, 0)->Definition->Element = second;
    }
    // A lock rule begun and its fight started.
    void StartLock(float statusSeconds, float lockSeconds)
    {
        Ref<Game::Battle::BattleRuleSettings> settings = UseRule(9);
        settings->ValueA = statusSeconds;
        settings->ValueB = lockSeconds;
        BeginRule();
        // Raised after BeginRule, because the lock does its work in a handler of this event that
        // has to be subscribed by then.
        m_Battle->RaiseBattleStarted();
    }
    // True when both texts show, so a false result says that at least one is hidden, not that both
    // are. InputOn works the same way, and where each roster matters the tests ask them one by
    // one.
    bool TextsShown() const { return m_FirstText->gameObject()->activeSelf() && m_SecondText->gameObject()->activeSelf(); }
    std::string FirstText() const { return System::String::Utf8Of(m_FirstText->text()); }
    bool InputOn() const { return m_FirstRoster->AcceptsInput() && m_SecondRoster->AcceptsInput(); }

    Ref<RichText::RecordingRichText> m_FirstText;
    Ref<RichText::RecordingRichText> m_SecondText;
};

TEST_F(BattleRuleLockTest, TheAdvantagedFigureIsTheOneWhoseElementBeatsTheOther)
{
    struct Case
    {
        int32_t first;
        int32_t second;
        int winner;    // 1 first, 2 second, 0 none
    };
    // The pairs 0 with 1 and 5 with 0 are tried both ways round, so the order of the arguments
    // cannot decide the winner. Equal elements, the unrelated pair 0 and 3, and the values 6, 7
    // and -1 must give none.
    const Case cases[] = {
        {0, 1, 1}, {1, 0, 2}, {5, 0, 1}, {0, 5, 2}, {2, 2, 0}, {0, 3, 0}, {6, 0, 0}, {0, 6, 0}, {-1, 0, 0}, {7, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " against " + std::to_string(c.second));
        SetElements(c.first, c.second);
        const auto winner = BattleRuleDriver::AdvantagedFigure(Member(true, 0), Member(false, 0));
        EXPECT_EQ(c.winner == 1 ? Member(true, 0).Get() : c.winner == 2 ? Member(false, 0).Get() : nullptr, winner.Get());
    }
}

TEST_F(BattleRuleLockTest, NoAdvantageLocksNothingUntilASwapMakesOne)
{
    // One pair of equal elements and one of different elements where neither beats the other: both
    // must leave the input and the texts alone.
    for (const auto& [first, second] : {std::pair{2, 2}, std::pair{0, 3}})
    {
        SCOPED_TRACE(first);
        SetElements(first, second);
        StartLock(4.0f, 1.0f);
        Frames(5);
        EXPECT_TRUE(m_Effects->Made("lock").empty());
        EXPECT_EQ(0.0f, m_Driver->LockCountdown);
        EXPECT_FALSE(TextsShown());
        EXPECT_TRUE(InputOn());
        NuvroEngine::Object::DestroyImmediate(m_Driver->gameObject().Get());
    }

    // The second side swaps in a figure the first one beats.
    SetElements(0, 3);
    StartLock(4.0f, 1.0f);
    // Set on the mate before it comes in. Element 0 beats 1, so the swap below turns a pair
    // without an advantage into one where the first side has it.
    Member(false, 1)->Definition->Element = 1;
    Ref<Game::Battle::BattleFigure> swapped = AddSceneScript<Game::Battle::BattleFigure>("swappedFigure");
    swapped->set_Stats(Member(false, 1));
    // The figure change runs RestartLock within this call. No frame passes before the checks,
    // which is why the countdown still reads exactly 1.0 and the text shows the plain length.
    m_SecondActions->SetFigure(swapped);
    const auto locks = m_Effects->Made("lock");
    ASSERT_EQ(1u, locks.size());
    EXPECT_EQ(Member(true, 0).Get(), locks[0]->stats.Get());
    EXPECT_EQ(m_FirstActions.Get(), locks[0]->side.Get());
    EXPECT_EQ(4.0f, locks[0]->duration);
    EXPECT_EQ(1, Member(true, 0)->Statuses->Count());
    EXPECT_EQ(1.0f, m_Driver->LockCountdown);
    EXPECT_TRUE(TextsShown());
    EXPECT_EQ("1", FirstText());
    EXPECT_FALSE(m_FirstRoster->AcceptsInput());
    EXPECT_FALSE(m_SecondRoster->AcceptsInput());
}

TEST_F(BattleRuleLockTest, APauseStopsTheCountdownAndAResumeCannotGiveTheInputBack)
{
    SetElements(1, 2);
    StartLock(10.0f, 2.0f);
    Frames(30);
    const float left = m_Driver->LockCountdown;
    // Thirty frames are about half a second, so 2.0 falls to about 1.5, which rounds up to the
    // text 2. The tolerance of 0.04 allows for about two frames.
    EXPECT_NEAR(1.5f, left, 0.04f);
    EXPECT_EQ("2", FirstText());

    m_Battle->Pause(false);
    // Two seconds of pause, more than the 1.5 s left, so a countdown that ignored the pause would
    // have run out. As no step at all is taken, the values can be compared exactly.
    Frames(120);
    EXPECT_EQ(left, m_Driver->LockCountdown);
    // Resume turns the rosters' input on, and the lock's blockers turn it off again before the
    // call returns.
    m_Battle->Resume();
    EXPECT_FALSE(m_FirstRoster->AcceptsInput());
    EXPECT_FALSE(m_SecondRoster->AcceptsInput());

    // Eighty frames take about 1.33 s off the 1.5, leaving about 0.17, which still shows as 1 with
    // the input held. The ten frames after that carry the count past zero.
    Frames(80);
    EXPECT_EQ("1", FirstText());
    EXPECT_FALSE(InputOn());
    Frames(10);
    EXPECT_FALSE(TextsShown());
    EXPECT_TRUE(InputOn());
    // The status outlasts the lock.
    EXPECT_FALSE(m_Effects->Made("lock")[0]->IsEnded);
}

TEST_F(BattleRuleLockTest, TheCountdownTextsStartWithTheLengthAndThenShowWholeSecondsUp)
{
    struct Case
    {
        const char* culture;
        float length;
        const char* first;
        const char* afterAFrame;
    };
    // The first text is the length in the culture's general form, the later ones whole seconds.
    Game::Core::TestLocalizationHost culture;
    culture.Install();
    for (const Case& c : {Case{"en_GB", 1.0f, "1", "1"}, Case{"en_GB", 2.5f, "2.5", "3"}, Case{"en_GB", 0.25f, "0.25", "1"},
                          Case{"de_DE", 2.5f, "2,5", "3"}, Case{"fr_FR", 12.75f, "12,75", "13"}})
    {
        SCOPED_TRACE(std::string(c.culture) + " " + c.first);
        // Changed before the lock begins, as the first text is formatted at that moment.
        culture.m_CultureLocale = c.culture;
        // The lock starts with a swap while the countdown already runs.
        SetElements(3, 3);
        // With equal elements the fight starts unlocked. The countdown routine is then already
        // running when the swap makes the lock, and the first text can be read before a frame
        // replaces it.
        StartLock(10.0f, c.length);
        Frames(1);
        // Element 3 beats 4, so the first side gets the advantage from this swap.
        Member(false, 1)->Definition->Element = 4;
        Ref<Game::Battle::BattleFigure> swapped = AddSceneScript<Game::Battle::BattleFigure>("swappedFigure");
        swapped->set_Stats(Member(false, 1));
        m_SecondActions->SetFigure(swapped);
        EXPECT_EQ(c.first, FirstText());
        EXPECT_EQ(c.first, System::String::Utf8Of(m_SecondText->text()));
        // One frame's step takes 2.5 to about 2.48, shown as 3, and 0.25 to about 0.23, shown as
        // 1. Whole numbers have no decimal sign, so the later texts are the same in each culture.
        Frames(1);
        EXPECT_EQ(c.afterAFrame, FirstText());
        NuvroEngine::Object::DestroyImmediate(m_Driver->gameObject().Get());
        // The next pass sets the element of the first member, so the figure that shows that member
        // has to be active again.
        m_SecondActions->SetFigure(m_Battle->m_SecondFigure);
        Member(true, 0)->EndAllStatusEffects();
    }
}

TEST_F(BattleRuleLockTest, TheStatusEndLooksAgainAfterTheReloadDelay)
{
    SetElements(4, 3);
    StartLock(10.0f, 0.5f);
    auto locks = m_Effects->Made("lock");
    ASSERT_EQ(1u, locks.size());
    EXPECT_EQ(Member(false, 0).Get(), locks[0]->stats.Get());
    // A second is enough for the lock of 0.5 s to run out, while the status of 10 s is still on.
    // Texts that show at the end can therefore come just from a second lock.
    Frames(60);
    // Ended by hand well before its time; the ended event is what starts the reload wait of 1 s.
    locks[0]->End();
    EXPECT_EQ(1.0f, m_Driver->LockReloadTimer);
    // After 58 frames, about 0.97 s, the wait is still on. The four more make about 1.03 s, so the
    // restart falls between the two checks without hanging on one exact frame.
    Frames(58);
    EXPECT_EQ(1u, m_Effects->Made("lock").size());
    Frames(4);
    ASSERT_EQ(2u, m_Effects->Made("lock").size());
    EXPECT_TRUE(TextsShown());
    EXPECT_FALSE(InputOn());
}

TEST_F(BattleRuleLockTest, ALockOfNoLengthIsAnErrorAndHoldsNoInput)
{
    for (const float length : {0.0f, -1.0f})
    {
        SCOPED_TRACE(length);
        LogCapture logs;
        SetElements(0, 1);
        StartLock(3.0f, length);
        Frames(3);
        // Exactly one: the error belongs to the single restart at the fight's start and is not
        // repeated on each frame.
        EXPECT_EQ(1, logs.Count(BattleRuleDriver::kNoLockLengthError));
        EXPECT_FALSE(TextsShown());
        EXPECT_TRUE(InputOn());
        EXPECT_EQ(0.0f, m_Driver->LockCountdown);
        NuvroEngine::Object::DestroyImmediate(m_Driver->gameObject().Get());
        // The lock status is given even when the length is refused, so it is cleared from the
        // figure before the next length.
        Member(true, 0)->EndAllStatusEffects();
    }
}

TEST_F(BattleRuleLockTest, TheBattlesEndStopsTheCountdownAndLeavesTheInputOff)
{
    SetElements(0, 1);
    StartLock(10.0f, 3.0f);
    Frames(10);
    // Invoked directly, which reaches the lock's handler without the battle having to be played to
    // a result.
    m_Battle->m_ResultPublished.Invoke();
    EXPECT_FALSE(TextsShown());
    const float left = m_Driver->LockCountdown;
    // Four seconds, more than the whole lock of 3 s: had the routine gone on, the countdown would
    // have run out and given the input back.
    Frames(240);
    EXPECT_EQ(left, m_Driver->LockCountdown);
    EXPECT_FALSE(InputOn());
    // A swap no longer restarts the lock.
    m_SecondActions->SetFigure(m_Battle->m_SecondFigure);
    // Elements 0 and 1 still form an advantage, so a restart would have made a second status. The
    // count of one shows that the figure handlers are gone.
    EXPECT_EQ(1u, m_Effects->Made("lock").size());
}
} // namespace
