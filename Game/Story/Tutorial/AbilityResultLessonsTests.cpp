// The result lesson on the code-built battle whose first side uses its ability for real:
// the app's state is off from the lesson's start, the opponent is held from the use, time
// stops a second later and the pointer shows its two texts at the end of the meter of the
// side whose active figure acted (the second side's when the record is no first-side
// active figure's). The pickup lesson: when it may start, its wait while the battle is
// paused, the hand and pointer in front of the first pickup of the spawner's list, every
// pickup tappable once they show but only the first ending the lesson; and what either
// puts back when it is stopped, by its own cancel and through the tutorial manager.

#include "Game/Story/Tutorial/AbilityResultLessons.h"

#include <gtest/gtest.h>

#include "Game/Battle/DropSpawner.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Core/Ui/TapInput.h"
#include "Game/Story/Tutorial/BattleLessonTestFixture.h"

namespace
{
using namespace BattleLessonTestFixture;
using Game::Battle::BattlePickup;
using Game::Battle::DropSpawner;
using Game::Story::AbilityResultLesson;
using Game::Story::PickupTapLesson;

class AbilityResultLessonTest : public BattleLessonTest
{
protected:
    AbilityResultLessonTest()
        : BattleLessonTest({AbilityResultLesson::kFirstTextKey, AbilityResultLesson::kSecondTextKey, PickupTapLesson::kTextKey})
    {
    }
    void SetUp() override
    {
        BattleLessonTest::SetUp();
        DropSpawner::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
    }
    void TearDown() override
    {
        for (const Ref<Game::Story::TutorialStep>& step : m_Steps)
            NuvroEngine::Object::DestroyImmediate(step.Get(), true);
        m_Steps.clear();
        m_Run = nullptr;
        m_Pickups.clear();
        if (Ref<DropSpawner> spawner = DropSpawner::Existing(); spawner != nullptr)
            m_Made.push_back(spawner->gameObject());
        BattleLessonTest::TearDown();
        DropSpawner::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
    }
    template<typename T>
    Ref<T> Start()
    {
        Ref<T> lesson = NuvroEngine::ScriptableObject::CreateInstance<T>();
        m_Steps.push_back(lesson);
        m_Run = m_Battle->StartCoroutine(RunToEnd(lesson->RunPart(0)));
        return lesson;
    }
    // A pickup of the first side listed by the spawner at the point, lasting the test.
    Ref<BattlePickup> AddPickup(const char* name, Vector3 at)
    {
        GameObjectRef host = Made(name);
        host->SetActive(false);
        host->transform()->set_position(at);
        Ref<BattlePickup> pickup = host->AddComponent<BattlePickup>();
        pickup->Tap = host->AddComponent<Game::Core::TapInput>();
        pickup->FirstSide = true;
        pickup->Lifetime = 1000.0f;
        host->SetActive(true);
        DropSpawner::Instance()->Register(host);
        m_Pickups.push_back(pickup);
        return pickup;
    }
    static bool Tappable(const Ref<BattlePickup>& pickup) { return pickup->Tap->enabled(); }

    std::vector<Ref<Game::Story::TutorialStep>> m_Steps;
    std::vector<Ref<BattlePickup>> m_Pickups;
    Ref<NuvroEngine::Coroutine> m_Run;
};

TEST_F(AbilityResultLessonTest, TheResultLessonPointsTwiceAtTheActingSidesMeterASecondAfterTheUse)
{
    Ref<AbilityResultLesson> lesson = Start<AbilityResultLesson>();
    Frames(1);
    EXPECT_FALSE(AppActive()) << "held from the lesson's start";
    EXPECT_TRUE(OpponentActs());
    EXPECT_EQ(1.0f, TimeScale());

    // The use took effect with 120 of the meter left.
    m_Manager->m_MeterBar->SetValue(120.0f);
    m_Manager->m_AbilityExecuted.Invoke(m_Manager, m_Battle->FirstFigure()->Stats(), m_Ability);
    Frames(1);
    EXPECT_FALSE(OpponentActs());
    Frames(45);
    EXPECT_EQ(1.0f, TimeScale()) << "a second of game time first";
    EXPECT_EQ(nullptr, Pointer());
    Frames(10);
    EXPECT_EQ(0.0f, TimeScale());
    ASSERT_NE(nullptr, Pointer());
    const Vector3 at = Pointer()->transform()->position();
    EXPECT_FLOAT_EQ(kMeterStart.x + 120.0f, at.x) << "the first side's active figure acted";
    EXPECT_FLOAT_EQ(kMeterStart.y, at.y);
    EXPECT_EQ(kLessonLayer, Pointer()->gameObject()->layer());
    EXPECT_EQ(std::string(AbilityResultLesson::kFirstTextKey) + " text", TextOf(Pointer()->Text));

    Tap();
    EXPECT_EQ(std::string(AbilityResultLesson::kSecondTextKey) + " text", TextOf(Pointer()->Text));
    EXPECT_FLOAT_EQ(at.x, Pointer()->transform()->position().x);
    EXPECT_EQ(0.0f, TimeScale());
    Tap();
    EXPECT_TRUE(m_Ended);
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(AppActive());
    EXPECT_TRUE(OpponentActs());
    EXPECT_NE(nullptr, Pointer()) << "hidden, left out of the pool";
}

TEST_F(AbilityResultLessonTest, ARecordOfNoFirstSideActiveFigureSendsThePointerToTheSecondHub)
{
    Ref<Game::Figures::FigureStats> bench = ScriptRuntime::New<Game::Figures::FigureStats>(7);
    const struct
    {
        const char* what;
        Ref<Game::Figures::FigureStats> record;
        bool firstHub;
    } cases[] = {
        {"the first side's active figure", m_Battle->FirstFigure()->Stats(), true},
        {"the second side's active figure", m_Battle->SecondFigure()->Stats(), false},
        {"a figure no longer on the field", bench, false},
        {"no record", nullptr, false},
    };
    for (const auto& c : cases)
    {
        const Ref<Game::Battle::ActionManager> expected = c.firstHub ? m_Battle->FirstSideActions() : m_Battle->SecondSideActions();
        EXPECT_EQ(expected.Get(), AbilityResultLesson::HubOf(m_Battle, c.record).Get()) << c.what;
    }
}

TEST_F(AbilityResultLessonTest, AStoppedResultLessonPutsBackTheAppTimeAndTheOpponent)
{
    Ref<AbilityResultLesson> lesson = Start<AbilityResultLesson>();
    m_Manager->UseAbility(m_Marker);
    Frames(60);
    ASSERT_EQ(0.0f, TimeScale());
    lesson->OnCancelled();
    m_Battle->StopCoroutine(m_Run);
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(AppActive());
    EXPECT_TRUE(OpponentActs());
    EXPECT_TRUE(Pointer()->IsHiding);

    // Stopped before the use, it no longer hears of one.
    Ref<AbilityResultLesson> early = Start<AbilityResultLesson>();
    Frames(1);
    early->OnCancelled();
    m_Battle->StopCoroutine(m_Run);
    EXPECT_TRUE(AppActive());
    m_Manager->SetMeterFraction(1.0f);
    m_Manager->UseAbility(m_Marker);
    Frames(5);
    EXPECT_TRUE(OpponentActs());
    EXPECT_FALSE(early->Performed);
}

// The tutorial manager's stop before the use and once time has stopped: the same as the
// lesson's own cancel, and a later use reaches no stopped lesson.
TEST_F(AbilityResultLessonTest, AResultLessonTheManagerStopsPutsBackTheAppTimeAndTheOpponent)
{
    for (const bool used : {false, true})
    {
        SCOPED_TRACE(used ? "after the use" : "before the use");
        Ref<AbilityResultLesson> lesson = NuvroEngine::ScriptableObject::CreateInstance<AbilityResultLesson>();
        m_Steps.push_back(lesson);
        StartThroughManager(lesson);
        Frames(1);
        if (used)
        {
            m_Manager->SetMeterFraction(1.0f);
            m_Manager->UseAbility(m_Marker);
            Frames(60);
            ASSERT_EQ(0.0f, TimeScale());
            ASSERT_FALSE(OpponentActs());
        }
        ASSERT_FALSE(AppActive());
        StopThroughManager();
        EXPECT_EQ(1.0f, TimeScale());
        EXPECT_TRUE(AppActive());
        EXPECT_TRUE(OpponentActs());
        EXPECT_EQ(used, Pointer() != nullptr && Pointer()->IsHiding);

        const bool performed = lesson->Performed;
        m_Manager->SetMeterFraction(1.0f);
        m_Manager->UseAbility(m_Marker);
        Frames(80);
        EXPECT_EQ(performed, lesson->Performed) << "no longer hears of a use";
        EXPECT_EQ(1.0f, TimeScale());
        EXPECT_TRUE(OpponentActs());
        EXPECT_EQ(0, PartSaved(AbilityResultLesson::kPartKey));
    }
}

TEST_F(AbilityResultLessonTest, ThePickupLessonStartsOnlyWithAPickupListedInABattleUnderWay)
{
    Ref<PickupTapLesson> lesson = NuvroEngine::ScriptableObject::CreateInstance<PickupTapLesson>();
    m_Steps.push_back(lesson);
    EXPECT_FALSE(lesson->CanStart()) << "no spawner";
    DropSpawner::Instance()->Register(Made("not a pickup"));
    EXPECT_FALSE(lesson->CanStart()) << "a listed object without a pickup";
    AddPickup("pickup", Vector3{1, 2, 0});
    EXPECT_TRUE(lesson->CanStart());
    m_Battle->m_IsOver = true;
    EXPECT_FALSE(lesson->CanStart()) << "the battle is over";
    m_Battle->m_IsOver = false;
    m_Battle->m_IsStarted = false;
    EXPECT_FALSE(lesson->CanStart()) << "the battle has not begun";
}

TEST_F(AbilityResultLessonTest, OnlyTheFirstPickupOfTheListEndsThePickupLesson)
{
    Ref<BattlePickup> first = AddPickup("first pickup", Vector3{30, 40, 5});
    Ref<BattlePickup> second = AddPickup("second pickup", Vector3{60, 40, 5});
    DropSpawner::Instance()->set_CoinChance(0.25f);
    m_Battle->m_IsPaused = true;
    Start<PickupTapLesson>();
    Frames(3);
    EXPECT_FLOAT_EQ(m_Tuning->CoinDropChance(), DropSpawner::Instance()->CoinChance()) << "the chances read again from the settings";
    EXPECT_FALSE(AppActive());
    EXPECT_EQ(1.0f, TimeScale()) << "waits while the battle is paused";
    EXPECT_EQ(nullptr, Hint());
    EXPECT_FALSE(Tappable(first));
    EXPECT_FALSE(Tappable(second));

    m_Battle->m_IsPaused = false;
    Frames(1);
    EXPECT_EQ(0.0f, TimeScale());
    ASSERT_NE(nullptr, Hint());
    ASSERT_NE(nullptr, Pointer());
    const Vector3 pickupAt = first->transform()->position();
    const Vector3 hintAt = Hint()->transform()->position();
    EXPECT_FLOAT_EQ(pickupAt.x, hintAt.x);
    EXPECT_FLOAT_EQ(pickupAt.y, hintAt.y);
    EXPECT_FLOAT_EQ(pickupAt.z + PickupTapLesson::kFrontOffset, hintAt.z);
    EXPECT_EQ(kLessonLayer, Hint()->gameObject()->layer());
    // Without cameras of their own the point stands as it is.
    EXPECT_FLOAT_EQ(hintAt.x, Pointer()->transform()->position().x);
    EXPECT_TRUE(Pointer()->FlipX);
    EXPECT_EQ(2, Pointer()->VerticalMode);
    EXPECT_EQ(std::string(PickupTapLesson::kTextKey) + " text", TextOf(Pointer()->Text));
    EXPECT_TRUE(Tappable(first));
    EXPECT_TRUE(Tappable(second));

    second->Tap->RaiseTapped();
    Frames(3);
    EXPECT_TRUE(second->Collected);
    EXPECT_FALSE(m_Ended) << "another pickup than the first";
    EXPECT_EQ(0.0f, TimeScale());

    first->Tap->RaiseTapped();
    Frames(1);
    EXPECT_TRUE(m_Ended);
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(AppActive());
    Frames(3);
    EXPECT_EQ(nullptr, Hint()) << "back in the pool";
    EXPECT_EQ(nullptr, Pointer()) << "back in the pool after its hide";
}

TEST_F(AbilityResultLessonTest, AStoppedPickupLessonGivesBackTimeTheAppAndThePickupsTaps)
{
    Ref<BattlePickup> first = AddPickup("first pickup", Vector3{30, 40, 5});
    m_Battle->m_IsPaused = true;
    Ref<PickupTapLesson> lesson = Start<PickupTapLesson>();
    Frames(2);
    ASSERT_FALSE(Tappable(first));
    lesson->OnCancelled();
    m_Battle->StopCoroutine(m_Run);
    EXPECT_TRUE(Tappable(first));
    EXPECT_TRUE(AppActive());

    m_Battle->m_IsPaused = false;
    lesson = Start<PickupTapLesson>();
    Frames(2);
    ASSERT_EQ(0.0f, TimeScale());
    lesson->OnCancelled();
    m_Battle->StopCoroutine(m_Run);
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(AppActive());
    Frames(1);
    EXPECT_EQ(nullptr, Hint());
}
// The tutorial manager's stop, as a scene change makes it: while the lesson waits out the
// pause and once the hand shows, the lesson gives back what it changed and its routine ends.
TEST_F(AbilityResultLessonTest, APickupLessonTheManagerStopsGivesBackTimeTheAppAndTheTapsAndRunsNoMore)
{
    Ref<BattlePickup> first = AddPickup("first pickup", Vector3{30, 40, 5});
    for (const bool paused : {true, false})
    {
        SCOPED_TRACE(paused ? "waiting out the pause" : "showing the hand");
        m_Battle->m_IsPaused = paused;
        Ref<PickupTapLesson> lesson = NuvroEngine::ScriptableObject::CreateInstance<PickupTapLesson>();
        m_Steps.push_back(lesson);
        StartThroughManager(lesson);
        Frames(2);
        ASSERT_EQ(!paused, Tappable(first)) << "taps come back with the hand";
        ASSERT_EQ(paused ? 1.0f : 0.0f, TimeScale());
        ASSERT_EQ(!paused, Hint() != nullptr);
        StopThroughManager();
        EXPECT_EQ(nullptr, m_TutorialManager->get_CurrentStep().Get());
        EXPECT_EQ(1.0f, TimeScale());
        EXPECT_TRUE(AppActive());
        EXPECT_TRUE(Tappable(first));
        Frames(2);
        EXPECT_EQ(nullptr, Hint());
        // A paused battle again: a routine still running would stop time and take the
        // taps away once the pause ends.
        m_Battle->m_IsPaused = false;
        Frames(3);
        EXPECT_EQ(1.0f, TimeScale());
        EXPECT_TRUE(Tappable(first));
        EXPECT_EQ(nullptr, Hint());
        EXPECT_EQ(0, PartSaved(PickupTapLesson::kPartKey));
    }
}
} // namespace
