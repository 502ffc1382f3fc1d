// The charge lessons on the code-built battle whose first side charges its ability for
// real: the step holds the opponent from the ability's start, stops time after half the
// charge time of game time at the charge's growing end, shows its two texts each dismissed
// by a later tap (not by the press of the frame that shows it), runs time again and gives
// the opponent back once the ability executes; a stopped step puts back what it changed.
// The scene hint stops at half the share the charge reaches, shows its label above the
// charge's end, remembers its run through its key and goes at once when it holds the key
// or starts in the application's first frame.

#include "Game/Story/Tutorial/ChargeBarLessons.h"

#include <gtest/gtest.h>

#include "Game/Story/Tutorial/BattleLessonTestFixture.h"

namespace
{
using namespace BattleLessonTestFixture;
using Game::Story::ChargeBarHint;
using Game::Story::ChargeBarLesson;
using Game::Story::kChargeFirstTextKey;
using Game::Story::kChargeSecondTextKey;

const std::string kFirstText = std::string(kChargeFirstTextKey) + " text";
const std::string kSecondText = std::string(kChargeSecondTextKey) + " text";

class ChargeBarLessonTest : public BattleLessonTest
{
protected:
    ChargeBarLessonTest() : BattleLessonTest({kChargeFirstTextKey, kChargeSecondTextKey}) {}

    void TearDown() override
    {
        if (m_Lesson != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Lesson.Get(), true);
        m_Lesson = nullptr;
        m_Run = nullptr;
        m_Hint = nullptr;
        BattleLessonTest::TearDown();
    }
    // The lesson's part started on the battle manager.
    void StartLesson()
    {
        m_Lesson = NuvroEngine::ScriptableObject::CreateInstance<ChargeBarLesson>();
        ASSERT_TRUE(m_Lesson->CanStart());
        m_Run = m_Battle->StartCoroutine(RunToEnd(m_Lesson->RunPart(0)));
        Frames(1);
    }
    // The ability's charge of the given seconds begins: the marker's share of the meter
    // fills over that time.
    void UseAbility(float chargeSeconds)
    {
        m_Ability->m_CastTime = chargeSeconds;
        m_Manager->UseAbility(m_Marker);
    }
    // Frames with the button held, up to and through the frame that shows a pointer.
    void HoldUntilPointerShows()
    {
        for (int frame = 0; frame < 200 && Pointer() == nullptr; ++frame)
        {
            s_BattleLessonTapDown = true;
            m_Loop.Frame(0.02);
        }
        s_BattleLessonTapDown = false;
        ASSERT_NE(nullptr, Pointer());
    }
    bool Executed() const { return !m_Events->m_Log.empty() && m_Events->m_Log.back() == "ability 41"; }

    Ref<ChargeBarLesson> m_Lesson;
    Ref<NuvroEngine::Coroutine> m_Run;
    Ref<ChargeBarHint> m_Hint;
};

TEST_F(ChargeBarLessonTest, TheStepStopsTimeHalfWayThroughTheChargeAndExplainsItsGrowingEnd)
{
    StartLesson();
    EXPECT_TRUE(OpponentActs()) << "nothing before the first ability starts";
    UseAbility(1.0f);
    Frames(1);
    EXPECT_FALSE(OpponentActs()) << "the opponent is held from the ability's start";
    EXPECT_EQ(1.0f, TimeScale());

    HoldUntilPointerShows();
    EXPECT_EQ(0.0f, TimeScale());
    EXPECT_FALSE(AppActive());
    const float charged = m_Manager->ChargeWidth();
    // Half a second of the 150-unit share filling in one second, and the steps of the
    // frames in which the charge and the wait began.
    EXPECT_GE(charged, 75.0f);
    EXPECT_LT(charged, 75.0f + 3 * 3.0f);
    const Vector3 at = Pointer()->transform()->position();
    EXPECT_FLOAT_EQ(kMeterStart.x + charged, at.x);
    EXPECT_FLOAT_EQ(kMeterStart.y, at.y);
    EXPECT_EQ(kFirstText, TextOf(Pointer()->Text));
    Frames(10);
    EXPECT_EQ(kFirstText, TextOf(Pointer()->Text)) << "the press of the frame that showed it does not count";
    EXPECT_EQ(charged, m_Manager->ChargeWidth()) << "the charge waits while time stands";

    Tap();
    EXPECT_EQ(kSecondText, TextOf(Pointer()->Text));
    EXPECT_FLOAT_EQ(kMeterStart.x + charged, Pointer()->transform()->position().x);
    Frames(5);
    EXPECT_EQ(kSecondText, TextOf(Pointer()->Text)) << "the tap that dismissed the first text leaves the second";
    EXPECT_EQ(0.0f, TimeScale());

    Tap();
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(AppActive());
    ASSERT_NE(nullptr, Pointer()) << "hidden, kept out of the pool";
    EXPECT_FALSE(Pointer()->IsHiding);
    EXPECT_FALSE(OpponentActs()) << "still held until the ability takes effect";
    for (int frame = 0; frame < 100 && !Executed(); ++frame)
        Frames(1);
    ASSERT_TRUE(Executed());
    Frames(1);
    EXPECT_TRUE(m_Ended);
    EXPECT_TRUE(OpponentActs());
}

TEST_F(ChargeBarLessonTest, AStoppedStepPutsBackTimeTheAppsStateAndTheOpponent)
{
    m_Lesson = NuvroEngine::ScriptableObject::CreateInstance<ChargeBarLesson>();
    StartThroughManager(m_Lesson);
    Frames(1);
    UseAbility(1.0f);
    HoldUntilPointerShows();
    ASSERT_EQ(0.0f, TimeScale());

    StopThroughManager();
    EXPECT_EQ(0, PartSaved(ChargeBarLesson::kPartKey));
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(AppActive());
    EXPECT_TRUE(OpponentActs());
    EXPECT_TRUE(Pointer()->IsHiding);
    Frames(2);
    EXPECT_NE(nullptr, Pointer()) << "hidden, left out of the pool";

    // Its handlers went with it: a later execution changes nothing.
    m_Opponent->set_DecisionsEnabled(false);
    for (int frame = 0; frame < 100 && !Executed(); ++frame)
        Frames(1);
    ASSERT_TRUE(Executed());
    EXPECT_FALSE(OpponentActs());
    EXPECT_FALSE(m_Ended);
}

TEST_F(ChargeBarLessonTest, TheHintStopsAtHalfTheShareItsAbilityCharges)
{
    const struct
    {
        float fullWidth, costPercent, threshold;
    } cases[] = {
        {300, 40, 60},
        {300, 100, 150},
        {204, 50, 51},
        {300, 0, 0},
    };
    for (const auto& c : cases)
    {
        m_Manager->m_MaxMeter = c.fullWidth;
        m_Marker->set_Position(c.costPercent);
        EXPECT_FLOAT_EQ(c.threshold, ChargeBarHint::ThresholdOf(*m_Manager, *m_Marker)) << c.fullWidth << " at " << c.costPercent << " %";
    }
}

TEST_F(ChargeBarLessonTest, TheHintExplainsWithALabelOnceAndRemembersItsRun)
{
    Frames(2);
    m_Marker->set_Position(40.0f);
    m_Hint = Made("hint")->AddComponent<ChargeBarHint>();
    m_Hint->Battle = m_Battle;
    Frames(1);
    UseAbility(1.0f);
    Frames(1);
    EXPECT_FALSE(OpponentActs());
    while (TimeScale() != 0.0f && m_Manager->ChargeWidth() < 120.0f)
        Frames(1);
    ASSERT_EQ(0.0f, TimeScale()) << "stopped before the charge is complete";
    EXPECT_FALSE(AppActive());
    ASSERT_NE(nullptr, Label());
    const Vector3 at = Label()->transform()->position();
    const float shown = at.x - kMeterStart.x;
    EXPECT_GE(shown, 60.0f);
    EXPECT_LT(shown, 60.0f + 120.0f * 0.02f + 0.01f) << "in the frame the charge reached 60 of its 120";
    EXPECT_FLOAT_EQ(kMeterStart.y + ChargeBarHint::kLabelRise, at.y);
    EXPECT_EQ(kLessonLayer, Label()->gameObject()->layer());
    EXPECT_EQ(kFirstText, TextOf(Label()->Text));
    Frames(3);
    Tap();
    EXPECT_EQ(kSecondText, TextOf(Label()->Text));
    Tap();
    EXPECT_EQ(nullptr, Label()) << "back in the pool";
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(AppActive());
    EXPECT_FALSE(OpponentActs());
    EXPECT_FALSE(Game::Figures::PlayerData::Instance()->IsUnlocked(ChargeBarHint::kUnlockKey));

    for (int frame = 0; frame < 100 && !Executed(); ++frame)
        Frames(1);
    ASSERT_TRUE(Executed());
    Frames(1);
    EXPECT_TRUE(OpponentActs());
    EXPECT_TRUE(Game::Figures::PlayerData::Instance()->IsUnlocked(ChargeBarHint::kUnlockKey));

    // Once per battle: the next charge is not explained.
    m_Manager->SetMeterFraction(1.0f);
    UseAbility(1.0f);
    Frames(30);
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(OpponentActs());
}

TEST_F(ChargeBarLessonTest, TheHintGoesWithoutRunningWithItsKeyOrInTheFirstFrame)
{
    ASSERT_EQ(1, NuvroEngine::Time::frameCount());
    m_Hint = Made("first frame hint")->AddComponent<ChargeBarHint>();
    m_Hint->Battle = m_Battle;
    m_Hint->Start();
    Frames(1);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(m_Hint.Get())) << "the application's first frame";

    Game::Figures::PlayerData::Instance()->AddUnlock(ChargeBarHint::kUnlockKey);
    m_Hint = Made("seen hint")->AddComponent<ChargeBarHint>();
    m_Hint->Battle = m_Battle;
    Frames(2);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(m_Hint.Get())) << "the key held";
    UseAbility(1.0f);
    Frames(40);
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(OpponentActs());
}
} // namespace
