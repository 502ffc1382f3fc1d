// The swap lesson on the code-built battle whose first side has a team of two with pooled
// figures and roster cards, run through the real roster and the battle's own swap: the
// game's state at each step (time scale, app state, the opponent's act flag, the roster's
// input, the markers' taps), the prompts and where they stand, the cards shut for the
// active figure, the tap hint on the first fully shown card of the other figure, the
// meter's text after the swap's pause and the drop chances read again at the end. Also a
// roster already open, a swap by other means, the tap target as a table, and a stop
// through the tutorial manager that puts everything back.

#include "Game/Story/Tutorial/SwapLesson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Classes/InputTimeline.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Core/Ui/TapInput.h"
#include "Game/Figures/FigureRecords.h"
#include "Game/Story/Tutorial/BattleLessonTestFixture.h"

namespace
{
using namespace BattleLessonTestFixture;
using Game::Battle::DropSpawner;
using Game::Battle::RosterCard;
using Game::Figures::FigureStats;
using Game::Story::SwapLesson;

const Vector3 kRosterAt{-60, 40, 0};

class SwapLessonTest : public BattleLessonTest
{
protected:
    SwapLessonTest() : BattleLessonTest({SwapLesson::kSwapTextKey, SwapLesson::kMeterTextKey}, 2) {}
    void SetUp() override
    {
        BattleLessonTest::SetUp();
        DropSpawner::ResetStatics();
        for (int32_t i = 0; i < m_Battle->m_FirstTeam->Count(); ++i)
        {
            Ref<FigureStats> record = First(i);
            record->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
            const std::string prefab = "Figure" + std::to_string(record->Uid);
            record->Definition->BattlePrefabName = System::String::New("Battle/Figures/" + prefab + ".prefab");
            GameObjectRef made = Made(prefab.c_str());
            made->SetActive(false);
            made->AddComponent<Game::Battle::BattleFigure>();
            Game::Core::ObjectPool::Instance()->CreatePool(made, 1);
        }
        m_Roster = m_Battle->m_FirstRoster;
        m_Roster->transform()->set_position(kRosterAt);
        m_Roster->m_TouchItem = m_Roster->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Roster->m_Indicator = Made("indicator")->AddComponent<Game::Core::TapInput>();
        m_Roster->m_TweenBehaviour = Made("rosterTween")->AddComponent<Game::Core::TapInput>();
        m_Roster->m_Indicator->set_enabled(false);
        m_Roster->m_CardPool = ScriptRuntime::New<Game::Battle::TeamRoster::CardList>();
        m_Roster->m_ItemOffset = Vector3{0, 36, 0};
        for (int32_t i = 0; i < 2 * m_Battle->m_FirstTeam->Count(); ++i)
        {
            Ref<RosterCard> card = Made("card", m_Roster->gameObject())->AddComponent<RosterCard>();
            card->m_TouchItem = card->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
            card->m_TouchBehaviour = card->gameObject()->AddComponent<Game::Core::TapInput>();
            m_Roster->m_CardPool->Add(card);
        }
        m_Roster->SetTeam(m_Battle->m_FirstTeam);
        m_Manager->SetMeterFraction(0.0f);
    }
    void TearDown() override
    {
        if (m_Lesson != nullptr)
        {
            m_Lesson->OnCancelled();
            NuvroEngine::Object::DestroyImmediate(m_Lesson.Get(), true);
        }
        m_Lesson = nullptr;
        m_Run = nullptr;
        m_Roster = nullptr;
        if (Ref<DropSpawner> spawner = DropSpawner::Existing(); spawner != nullptr)
            m_Made.push_back(spawner->gameObject());
        BattleLessonTest::TearDown();
        DropSpawner::ResetStatics();
    }

    Ref<FigureStats> First(int32_t index) const { return (*m_Battle->m_FirstTeam.Get())[index]; }
    Ref<FigureStats> Active() const { return m_Battle->FirstFigure() != nullptr ? m_Battle->FirstFigure()->Stats() : nullptr; }
    void StartLesson()
    {
        m_Lesson = NuvroEngine::ScriptableObject::CreateInstance<SwapLesson>();
        ASSERT_TRUE(m_Lesson->CanStart());
        m_Run = m_Battle->StartCoroutine(RunToEnd(m_Lesson->RunPart(0)));
        Frames(1);
    }
    // The game as the lesson leaves it at a moment, in one line.
    std::string State() const
    {
        std::string state = TimeScale() == 0.0f ? "stopped" : TimeScale() == 1.0f ? "running" : "time " + std::to_string(TimeScale());
        state += AppActive() ? ", app on" : ", app off";
        state += OpponentActs() ? ", opponent acts" : ", opponent held";
        state += m_Roster->AcceptsInput() ? ", roster on" : ", roster off";
        state += m_Marker->IgnoreClicks() ? ", markers shut" : ", markers open";
        return state;
    }
    // Which cards take touches: "+" on, "-" off, the active figure's in brackets.
    std::string Cards() const
    {
        std::string cards;
        for (int32_t i = 0; i < m_Roster->CardCount(); ++i)
        {
            const Ref<RosterCard> card = m_Roster->CardAt(i);
            const char* on = card->m_TouchBehaviour->enabled() ? "+" : "-";
            cards += card->Stats() == First(0) ? std::string("[") + on + "]" : on;
        }
        return cards;
    }
    void OpenRoster()
    {
        m_Roster->OnPressed(m_Roster->m_TouchItem);
        m_Roster->OnReleased();
    }
    // The other figure's card that shows in full.
    Ref<RosterCard> ShownCardOf(const Ref<FigureStats>& record) const
    {
        for (int32_t i = 0; i < m_Roster->CardCount(); ++i)
            if (m_Roster->CardAt(i)->Stats() == record && m_Roster->CardAt(i)->Alpha() > 0.5f)
                return m_Roster->CardAt(i);
        return nullptr;
    }
    // Frames until the battle runs again; false when it does not within the budget.
    bool FramesWhilePaused(int budget)
    {
        while (m_Battle->IsPaused() && budget-- > 0)
            Step(1.0 / 50.0);
        return !m_Battle->IsPaused();
    }
    // What a press at the timeline's screen point reaches: a card of the open roster, then
    // the roster's own touch area; a card that takes no touches gets no press. The screen
    // shows a point p of the battle's interface at (2 p.x + 400, 360 - 2 p.y), counted
    // from its top left.
    std::string Press(float x, float y)
    {
        const Vector3 at{(x - 400.0f) / 2.0f, (360.0f - y) / 2.0f, 0};
        auto near = [&at](Vector3 p) { return std::fabs(p.x - at.x) <= 6.0f && std::fabs(p.y - at.y) <= 6.0f; };
        for (int32_t i = 0; m_Roster->IsExpanded() && i < m_Roster->CardCount(); ++i)
        {
            const Ref<RosterCard> card = m_Roster->CardAt(i);
            if (!card->gameObject()->activeInHierarchy() || !near(card->transform()->position()))
                continue;
            const std::string name = card->Stats() == First(0) ? "active card" : "other card";
            if (!card->m_TouchBehaviour->enabled())
                return name + " (shut)";
            m_Roster->OnPressed(card->m_TouchItem);
            return name;
        }
        if (near(m_Roster->transform()->position()))
        {
            m_Roster->OnPressed(m_Roster->m_TouchItem);
            return "roster";
        }
        return "(nothing)";
    }
    static void ExpectAt(Vector3 expected, const Ref<NuvroEngine::Component>& shown, const char* what)
    {
        ASSERT_NE(nullptr, shown) << what;
        const Vector3 at = shown->transform()->position();
        EXPECT_FLOAT_EQ(expected.x, at.x) << what;
        EXPECT_FLOAT_EQ(expected.y, at.y) << what;
    }

    Ref<SwapLesson> m_Lesson;
    Ref<NuvroEngine::Coroutine> m_Run;
    Ref<Game::Battle::TeamRoster> m_Roster;
};

TEST_F(SwapLessonTest, TheLessonRunsFromTheMetersShareThroughTheRostersSwapToTheMetersText)
{
    Ref<DropSpawner> spawner = DropSpawner::Instance();
    const float settingsChance = spawner->BonusChance();
    spawner->set_BonusChance(settingsChance + 0.25f);
    m_Battle->m_IsStarted = false;
    std::vector<std::string> states;
    StartLesson();
    states.push_back(State());

    m_Battle->m_IsStarted = true;
    m_Manager->SetMeterFraction(0.149f);
    Frames(2);
    states.push_back(State());
    EXPECT_EQ(nullptr, Hint()) << "below the share nothing shows";

    m_Manager->SetMeterFraction(0.15f);
    Frames(1);
    states.push_back(State());
    ExpectAt(Vector3{-60, 60, 0}, Hint(), "the arrow above the roster");
    ExpectAt(Vector3{-40, 60, 0}, Label(), "the swap prompt beside it");
    EXPECT_EQ(std::string(SwapLesson::kSwapTextKey) + " text", TextOf(Label()->Text));
    EXPECT_EQ(kLessonLayer, Label()->gameObject()->layer());
    EXPECT_TRUE(m_Roster->m_Indicator->enabled());
    EXPECT_EQ(m_Lesson->Compared, First(0));

    OpenRoster();
    Frames(1);
    states.push_back(State());
    EXPECT_EQ(nullptr, Hint());
    EXPECT_EQ(nullptr, Label());
    EXPECT_EQ("[-]+[-]+", Cards()) << "the active figure's cards are shut";
    EXPECT_FALSE(m_Roster->m_TweenBehaviour->enabled());
    EXPECT_FALSE(m_Roster->m_Indicator->enabled());

    // A quarter of a second of real time, with the game's time stopped.
    Frames(11);
    EXPECT_EQ(nullptr, Hint());
    Frames(2);
    const Ref<RosterCard> target = ShownCardOf(First(1));
    ASSERT_NE(nullptr, target);
    ExpectAt(target->transform()->position(), Hint(), "the tap hint on the other figure's shown card");

    m_Roster->OnPressed(target->m_TouchItem);
    m_Roster->OnReleased();
    Frames(1);
    EXPECT_EQ(nullptr, Hint());
    EXPECT_EQ("[-]-[-]-", Cards());
    EXPECT_TRUE(m_Roster->m_TweenBehaviour->enabled());
    EXPECT_TRUE(m_Battle->IsPaused()) << "the battle's swap is under way";
    EXPECT_EQ(nullptr, Label()) << "the meter's text waits for the swap's end";

    ASSERT_TRUE(FramesWhilePaused(400));
    Frames(1);
    states.push_back(State());
    EXPECT_EQ(First(1), Active());
    const float meterX = kMeterStart.x + m_Manager->m_MeterBar->Value();
    ExpectAt(Vector3{meterX, kMeterStart.y + 10, 0}, Label(), "the meter's text at its end");
    EXPECT_EQ(std::string(SwapLesson::kMeterTextKey) + " text", TextOf(Label()->Text));
    EXPECT_EQ(settingsChance + 0.25f, spawner->BonusChance());

    Tap();
    states.push_back(State());
    EXPECT_TRUE(m_Ended);
    EXPECT_EQ(nullptr, Label());
    EXPECT_TRUE(m_Roster->m_Indicator->enabled());
    EXPECT_EQ(settingsChance, spawner->BonusChance()) << "the chances read again from the settings";

    EXPECT_EQ((std::vector<std::string>{
                  "running, app on, opponent acts, roster off, markers open", // before the battle runs
                  "running, app off, opponent held, roster off, markers open", // below the meter's share
                  "stopped, app off, opponent acts, roster on, markers shut",  // the swap prompt
                  "stopped, app off, opponent acts, roster on, markers shut",  // the roster open
                  "stopped, app off, opponent acts, roster on, markers open",  // the meter's text
                  "running, app on, opponent acts, roster on, markers open",   // the end
              }),
              states);
}

TEST_F(SwapLessonTest, ARosterAlreadyOpenSkipsThePromptAndAnySwapOfTheActiveFigureLeadsOn)
{
    m_Manager->SetMeterFraction(0.5f);
    m_Roster->m_IsExpanded = true;
    StartLesson();
    EXPECT_EQ(nullptr, Label()) << "no swap prompt";
    EXPECT_FALSE(m_Roster->m_Indicator->enabled());
    EXPECT_EQ("[-]+[-]+", Cards());
    EXPECT_FALSE(m_Roster->m_TweenBehaviour->enabled());

    Frames(15);
    ASSERT_NE(nullptr, Hint()) << "the tap hint after the real quarter second";
    // The battle swaps the figure in without the roster's pick, its time running as the
    // roster's close leaves it.
    NuvroEngine::Time::set_timeScale(1.0f);
    m_Battle->SwapFirst(First(1));
    ASSERT_TRUE(FramesWhilePaused(400));
    EXPECT_EQ(First(1), Active());
    EXPECT_EQ(nullptr, Hint());
    EXPECT_FALSE(m_Marker->IgnoreClicks());
    Frames(1);
    ASSERT_NE(nullptr, Label());
    EXPECT_EQ(std::string(SwapLesson::kMeterTextKey) + " text", TextOf(Label()->Text));
    EXPECT_EQ(0.0f, TimeScale());
}

TEST_F(SwapLessonTest, TheTapHintGoesToTheFirstCardOfAnotherFigureWhoseOpacityRoundsToFull)
{
    const struct
    {
        std::vector<std::pair<int32_t, float>> cards; // team index and opacity
        int32_t expected;                             // card index, -1 for none
    } cases[] = {
        {{{0, 1.0f}, {1, 1.0f}}, 1},
        {{{1, 1.0f}, {0, 1.0f}}, 0},
        {{{0, 1.0f}, {1, 0.5f}}, -1},             // a half rounds to even, to nothing
        {{{0, 1.0f}, {1, 0.5f}, {1, 0.51f}}, 2},  // just above a half counts
        {{{0, 1.0f}, {1, 0.0f}, {1, 0.75f}}, 2},
        {{{0, 1.0f}, {0, 1.0f}}, -1},             // only the shown figure
    };
    for (const auto& c : cases)
    {
        Ref<Game::Battle::TeamRoster> roster = Made("tableRoster")->AddComponent<Game::Battle::TeamRoster>();
        std::vector<Ref<RosterCard>> made;
        for (const auto& [member, alpha] : c.cards)
        {
            Ref<RosterCard> card = Made("tableCard", roster->gameObject())->AddComponent<RosterCard>();
            card->set_Stats(First(member));
            card->m_Alpha = alpha;
            roster->m_Cards->Add(card);
            made.push_back(card);
        }
        const Ref<RosterCard> chosen = SwapLesson::TapTarget(roster, First(0));
        EXPECT_EQ(c.expected < 0 ? nullptr : made[c.expected].Get(), chosen.Get()) << "case with " << c.cards.size() << " cards, expected " << c.expected;
    }
}

TEST_F(SwapLessonTest, AStopThroughTheTutorialManagerPutsBackWhatTheLessonChanged)
{
    const struct
    {
        const char* when;
        float meter;
        bool open;
    } cases[] = {
        {"while waiting for the meter", 0.1f, false},
        {"at the swap prompt", 0.2f, false},
        {"with the roster open", 0.2f, true},
    };
    for (const auto& c : cases)
    {
        m_Manager->SetMeterFraction(c.meter);
        m_Lesson = NuvroEngine::ScriptableObject::CreateInstance<SwapLesson>();
        StartThroughManager(m_Lesson);
        Frames(1);
        if (c.open)
        {
            OpenRoster();
            Frames(20);
            ASSERT_NE(nullptr, Hint()) << c.when;
        }
        EXPECT_NE("running, app on, opponent acts, roster on, markers open", State()) << c.when;

        StopThroughManager();
        Frames(1);
        EXPECT_EQ("running, app on, opponent acts, roster on, markers open", State()) << c.when;
        EXPECT_EQ(nullptr, Hint()) << c.when;
        EXPECT_EQ(nullptr, Label()) << c.when;
        EXPECT_EQ(0, PartSaved(SwapLesson::kPartKey)) << c.when;
        EXPECT_FALSE(m_Lesson->IsCompleted()) << c.when;

        if (m_Roster->IsExpanded())
            m_Roster->Collapse();
        Frames(1);
        NuvroEngine::Object::DestroyImmediate(m_Lesson.Get(), true);
        m_Lesson = nullptr;
    }
}
} // namespace

// The swap lesson run by the tutorial manager on one run of the player's input timeline (the
// launcher's -input file): a press on the roster before the battle runs does nothing, the
// roster opened at the prompt, a press on the active figure's shut card does nothing, the
// other figure's card picked, the meter's text tapped away, and the battle then played to its
// end by the opponent's knock-out. The game's state is noted after each of the player's
// touches; at the end the battle is won, the part saved and nothing of the lesson in force.
TEST_F(SwapLessonTest, ASeededTimelineOfThePlayersTouchesRunsTheLessonToTheBattlesEnd)
{
    NuvroEngine::Random::InitState(7);
    const std::string text = R"({"events": [
  {"time": 0.10, "type": "touch", "phase": "began", "finger": 0, "x": 280, "y": 280},
  {"time": 0.14, "type": "touch", "phase": "ended", "finger": 0, "x": 280, "y": 280},
  {"time": 0.60, "type": "touch", "phase": "began", "finger": 0, "x": 280, "y": 280},
  {"time": 0.64, "type": "touch", "phase": "ended", "finger": 0, "x": 280, "y": 280},
  {"time": 1.40, "type": "touch", "phase": "began", "finger": 0, "x": 280, "y": 280},
  {"time": 1.44, "type": "touch", "phase": "ended", "finger": 0, "x": 280, "y": 280},
  {"time": 1.60, "type": "touch", "phase": "began", "finger": 0, "x": 272, "y": 148},
  {"time": 1.64, "type": "touch", "phase": "ended", "finger": 0, "x": 272, "y": 148},
  {"time": 4.00, "type": "touch", "phase": "began", "finger": 0, "x": 600, "y": 100},
  {"time": 4.04, "type": "touch", "phase": "ended", "finger": 0, "x": 600, "y": 100}
]})";
    InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(ParseInputTimeline(text.data(), text.size(), timeline, error)) << error;

    m_Battle->m_IsStarted = false;
    m_Lesson = NuvroEngine::ScriptableObject::CreateInstance<SwapLesson>();
    StartThroughManager(m_Lesson);
    const struct
    {
        double at;
        std::function<void()> action;
    } moments[] = {
        {0.30, [this] { m_Battle->m_IsStarted = true; }},
        {0.50, [this] { m_Manager->SetMeterFraction(0.2f); }},
        {4.50,
         [this] {
             m_Battle->SecondFigure()->Stats()->CurrentHealth = 0;
             m_Battle->CheckDefeat();
         }},
    };
    TimelineCursor cursor(timeline);
    size_t next = 0;
    std::vector<std::string> states;
    std::vector<std::string> pressed;
    for (int frame = 0; frame * 0.02 < 5.5; ++frame)
    {
        const double now = frame * 0.02;
        while (next < std::size(moments) && moments[next].at <= now + 1e-9)
            moments[next++].action();
        bool ended = false;
        while (const TimelineEvent* event = cursor.NextDue(now + 1e-9))
        {
            if (event->type != TimelineEventType::kTouch)
                continue;
            if (event->phase == TimelineTouchPhase::kBegan)
            {
                s_BattleLessonTapDown = true;
                pressed.push_back(Press(static_cast<float>(event->x), static_cast<float>(event->y)));
            }
            else if (event->phase == TimelineTouchPhase::kEnded)
            {
                if (m_Roster->IsPressed())
                    m_Roster->OnReleased();
                ended = true;
            }
        }
        Step(0.02);
        s_BattleLessonTapDown = false;
        if (ended)
            states.push_back(State());
    }

    EXPECT_EQ((std::vector<std::string>{"roster", "roster", "active card (shut)", "other card", "(nothing)"}), pressed);
    EXPECT_EQ((std::vector<std::string>{
                  "running, app on, opponent acts, roster off, markers open", // before the battle runs
                  "stopped, app off, opponent acts, roster on, markers shut", // the roster opened at the prompt
                  "stopped, app off, opponent acts, roster on, markers shut", // the shut card
                  "running, app off, opponent acts, roster off, markers open", // the pick: the battle's swap runs
                  "running, app on, opponent acts, roster on, markers open",  // the meter's text tapped away
              }),
              states);
    EXPECT_EQ(First(1), Active());
    ASSERT_NE(nullptr, Game::Battle::BattleManager::LastResult()) << "the knock-out ended the battle";
    EXPECT_TRUE(Game::Battle::BattleManager::LastResult()->Won());
    EXPECT_EQ(1, PartSaved(SwapLesson::kPartKey));
    EXPECT_EQ(nullptr, m_TutorialManager->get_CurrentStep().Get());
    EXPECT_EQ(nullptr, Hint());
    EXPECT_EQ(nullptr, Label());
    EXPECT_EQ(1.0f, TimeScale());
}
