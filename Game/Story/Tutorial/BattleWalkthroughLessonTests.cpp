// The walkthrough on the code-built battle whose first side uses its ability for real,
// driven through its whole part to the battle's end: the markers cut to the first usable
// one of kind 0, the arrow until its use, the panel's text with time stopped, the markers
// grown back, the held press taught until the ability information opens, the certain bonus
// drop tapped, and at each step the time scale, the app's state, the opponent's act flag,
// the action lock, the tap suppression and the drop chances; at the end every filter is
// off every figure. The two hit filters as tables, the choice of the marker, the id that
// counts as the chosen ability, the drag hint pressing in place, a stop that puts
// everything back, and the whole part run by the tutorial manager on a seeded timeline of
// the player's touches to the battle's end.

#include "Game/Story/Tutorial/BattleWalkthroughLesson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Classes/InputTimeline.h"
#include "Game/Battle/BattleButtonRow.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Core/Ui/TapInput.h"
#include "Game/Figures/FigureRecords.h"
#include "Game/Story/Tutorial/BattleLessonTestFixture.h"

namespace
{
using namespace BattleLessonTestFixture;
using Game::Abilities::AbilityDefinition;
using Game::Battle::BattleBonusDrop;
using Game::Battle::DamageInfo;
using Game::Battle::DropSpawner;
using Game::Figures::FigureStats;
using Game::Story::BattleWalkthroughLesson;

class BattleWalkthroughLessonTest : public BattleLessonTest
{
protected:
    BattleWalkthroughLessonTest()
        : BattleLessonTest({BattleWalkthroughLesson::kInfoTextKey, BattleWalkthroughLesson::kDragTextKey, BattleWalkthroughLesson::kBonusTextKey})
    {
    }
    void SetUp() override
    {
        BattleLessonTest::SetUp();
        DropSpawner::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
        // A second marker, of kind 1, that the walkthrough hides until the bars come back.
        m_OtherAbility = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
        m_OtherAbility->SetId(42);
        m_OtherAbility->m_Kind = 1;
        m_Other = Made("otherMarker")->AddComponent<Game::Abilities::RecordingAbilityBar>();
        m_Other->Setup(m_Battle->m_FirstFigure->Stats(), m_OtherAbility);
        m_Other->set_Position(80.0f);
        m_Manager->m_Markers->Insert(0, m_Other);
        m_Marker->transform()->set_position(Vector3{40, 8, 0});
        m_Other->transform()->set_position(Vector3{20, 8, 0});
        m_Battle->m_FirstRoster->m_InputBehaviour = Made("rosterInput")->AddComponent<Game::Core::TapInput>();
        m_Row = Made("buttonRow")->AddComponent<Game::Battle::BattleButtonRow>();
        m_Row->m_FirstButton = Made("firstButton");
        m_Battle->m_ButtonRow = m_Row;
        for (const Ref<FigureStats>& record : {Player(), Opponent()})
            (*record->Stats.Get())[Game::Figures::kStatHealth] = kFullHealth;
        // The battle's ability information dims the screen through a fader that has its
        // sprite and touch area.
        GameObjectRef fader = Made("pauseFader");
        fader->SetActive(false);
        fader->AddComponent<Sprite2DToolkit::SpriteComponent>();
        fader->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Battle->m_PauseFader = fader->AddComponent<Game::Battle::ScreenFader>();
        m_Battle->m_PauseFader->set_IgnoreTimeScale(true);
        fader->SetActive(true);
        DetachFieldViews();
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
        m_Row = nullptr;
        m_Other = nullptr;
        if (m_OtherAbility != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_OtherAbility.Get(), true);
        m_OtherAbility = nullptr;
        if (Ref<DropSpawner> spawner = DropSpawner::Existing(); spawner != nullptr)
            m_Made.push_back(spawner->gameObject());
        BattleLessonTest::TearDown();
        DropSpawner::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
    }
    // The field figures' hit reactions need the whole scene: the records take their hits
    // without them.
    void DetachFieldViews()
    {
        for (const Ref<Game::Battle::BattleFigure>& figure : {m_Battle->m_FirstFigure, m_Battle->m_SecondFigure})
            figure->Stats()->remove_DamageTaken(FigureStats::DamageHandler(figure, &Game::Battle::BattleFigure::OnDamaged));
    }
    Ref<FigureStats> Player() const { return m_Battle->FirstFigure()->Stats(); }
    Ref<FigureStats> Opponent() const { return m_Battle->SecondFigure()->Stats(); }
    static int32_t HitFor(const Ref<FigureStats>& target, int32_t health, int32_t amount)
    {
        target->CurrentHealth = health;
        target->TakeDamage(ScriptRuntime::New<DamageInfo>(amount, 0, DamageInfo::kNoType, Ref<FigureStats>(), target));
        return target->Health();
    }
    void StartLesson()
    {
        m_Lesson = NuvroEngine::ScriptableObject::CreateInstance<BattleWalkthroughLesson>();
        ASSERT_TRUE(m_Lesson->CanStart());
        m_Run = m_Battle->StartCoroutine(RunToEnd(m_Lesson->RunPart(0)));
        Frames(1);
    }
    void RefreshBars()
    {
        m_Manager->m_MarkersRefreshed.Invoke();
        Frames(1);
    }
    // A bonus drop of the first side listed by the spawner, lasting the test.
    Ref<BattleBonusDrop> DropBonus(const char* name, Vector3 at)
    {
        GameObjectRef host = Made(name);
        host->SetActive(false);
        host->transform()->set_position(at);
        Ref<BattleBonusDrop> bonus = host->AddComponent<BattleBonusDrop>();
        bonus->Tap = host->AddComponent<Game::Core::TapInput>();
        bonus->FirstSide = true;
        bonus->Lifetime = 1000.0f;
        host->SetActive(true);
        DropSpawner::Instance()->Register(host);
        return bonus;
    }
    bool RosterInputOn() const { return m_Battle->m_FirstRoster->m_InputBehaviour->enabled(); }
    bool TapsSuppressed() const { return m_Marker->IgnoreClicks() && m_Other->IgnoreClicks(); }
    bool TapsFree() const { return !m_Marker->IgnoreClicks() && !m_Other->IgnoreClicks(); }

    Ref<BattleWalkthroughLesson> m_Lesson;
    Ref<NuvroEngine::Coroutine> m_Run;
    Ref<AbilityDefinition> m_OtherAbility;
    Ref<Game::Abilities::RecordingAbilityBar> m_Other;
    Ref<Game::Battle::BattleButtonRow> m_Row;
};

TEST_F(BattleWalkthroughLessonTest, TheShieldKeepsThePlayersFigureFromBeingKnockedOut)
{
    const struct
    {
        int32_t health, amount, after;
    } cases[] = {
        {25, 30, 25}, // lethal
        {15, 10, 15}, // at or below a fifth
        {20, 5, 20},  // exactly a fifth
        {50, 10, 40}, // applied
        {30, 30, 30}, // equal to the health
        {21, 20, 1},  // ends in danger, not out: applied
    };
    StartLesson();
    RefreshBars();
    ASSERT_TRUE(m_Lesson->IsFiltered(Player(), false));
    for (const auto& c : cases)
        EXPECT_EQ(c.after, HitFor(Player(), c.health, c.amount)) << c.health << " hit by " << c.amount;
    EXPECT_EQ(90, HitFor(Opponent(), 100, 10)) << "the opponent is not shielded";
}

TEST_F(BattleWalkthroughLessonTest, TheOpponentsFilterLeavesAPointOfHealthAfterALethalHit)
{
    const struct
    {
        int32_t health, amount, after;
    } cases[] = {
        {12, 50, 1}, // lethal: a point is left
        {1, 1, 0},   // the last point still goes
        {1, 50, 0},
        {40, 10, 27}, // not lethal: applied in full
        {10, 10, 1},  // equal to the health
    };
    for (const auto& c : cases)
    {
        Ref<DamageInfo> info = ScriptRuntime::New<DamageInfo>(c.amount, 0, DamageInfo::kNoType, Ref<FigureStats>(), Opponent());
        info->criticalBonus = 3;
        Opponent()->CurrentHealth = c.health;
        BattleWalkthroughLesson::SpareOpponentHit(*info, *Opponent());
        const int32_t total = info->Total();
        EXPECT_EQ(c.after, std::max(0, c.health - total)) << c.health << " hit by " << c.amount << "+3";
    }
}

TEST_F(BattleWalkthroughLessonTest, WithoutAUsableMarkerOfKindZeroEveryMarkerIsHiddenThenGivenBack)
{
    m_Ability->m_Kind = 2;
    EXPECT_EQ(nullptr, BattleWalkthroughLesson::ChooseBar(m_Manager));
    EXPECT_FALSE(m_Marker->gameObject()->activeSelf());
    EXPECT_FALSE(m_Other->gameObject()->activeSelf());
    EXPECT_FALSE(m_Marker->Usable());

    // A usable marker of kind 0 behind an unusable one is the one chosen.
    m_Marker->gameObject()->SetActive(true);
    m_Other->gameObject()->SetActive(true);
    m_Ability->m_Kind = 0;
    m_OtherAbility->m_Kind = 0;
    m_Marker->SetUsable(true);
    m_Other->SetUsable(false);
    EXPECT_EQ(m_Marker.Get(), BattleWalkthroughLesson::ChooseBar(m_Manager).Get());
    EXPECT_TRUE(m_Marker->gameObject()->activeSelf());
    EXPECT_FALSE(m_Other->gameObject()->activeSelf());

    // The lesson without a choice gives the markers back and ends.
    m_Marker->SetUsable(true);
    m_Ability->m_Kind = 3;
    m_OtherAbility->m_Kind = 3;
    m_Other->gameObject()->SetActive(true);
    m_Other->SetUsable(true);
    StartLesson();
    RefreshBars();
    EXPECT_TRUE(m_Ended);
    EXPECT_TRUE(m_Marker->gameObject()->activeSelf());
    EXPECT_TRUE(m_Other->gameObject()->activeSelf());
    EXPECT_TRUE(m_Marker->Usable());
    EXPECT_TRUE(OpponentActs());
}

TEST_F(BattleWalkthroughLessonTest, AnyAbilityOfTheChosenIdCountsAsTheChosenOne)
{
    StartLesson();
    RefreshBars();
    ASSERT_EQ(m_Marker.Get(), m_Lesson->Chosen.Get());
    Ref<AbilityDefinition> twin = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
    twin->SetId(41);
    twin->m_Kind = 5;
    const struct
    {
        const char* what;
        Ref<AbilityDefinition> ability;
        bool counts;
    } cases[] = {
        {"another id", m_OtherAbility, false},
        {"no ability", nullptr, false},
        {"another definition of the same id", twin, true},
    };
    for (const auto& c : cases)
    {
        m_Lesson->ChosenExecuted = false;
        m_Lesson->OnAbilityExecuting(m_Manager, Player(), c.ability);
        EXPECT_EQ(c.counts, m_Lesson->ChosenExecuted) << c.what;
    }
    NuvroEngine::Object::DestroyImmediate(twin.Get(), true);
}

TEST_F(BattleWalkthroughLessonTest, TheWalkthroughLeadsTheFirstBattleToItsEndAndTakesEveryFilterOff)
{
    DropSpawner::Instance()->set_CoinChance(0.5f);
    StartLesson();
    EXPECT_FALSE(m_Row->FirstShown()) << "the row's first button goes at once";
    EXPECT_EQ(0, m_Lesson->FilterCount()) << "nothing before the bars are laid out";

    RefreshBars();
    EXPECT_FALSE(m_Other->gameObject()->activeSelf()) << "cut to the one marker of kind 0";
    EXPECT_FALSE(m_Other->Usable());
    EXPECT_TRUE(m_Lesson->IsFiltered(Player(), false));
    EXPECT_FALSE(OpponentActs());
    EXPECT_FALSE(RosterInputOn());
    EXPECT_TRUE(m_Battle->ActionsLocked());
    m_Battle->OpenAbilityInfo(m_Marker);
    EXPECT_FALSE(m_Battle->IsInfoOpen()) << "the lock keeps a held press from opening the information";
    Ref<DropSpawner> spawner = DropSpawner::Instance();
    EXPECT_EQ(0.0f, spawner->CoinChance());
    EXPECT_EQ(0.0f, spawner->BonusChance());
    EXPECT_EQ(0.0f, spawner->ExtraChance());
    EXPECT_EQ(0.0f, Player()->GetModifierScale(Game::Figures::kStatCritical));
    EXPECT_EQ(0.0f, Opponent()->GetModifierScale(Game::Figures::kStatDodge));
    ASSERT_NE(nullptr, Hint()) << "the arrow at the chosen marker";
    EXPECT_FLOAT_EQ(28.0f, Hint()->transform()->position().y);
    EXPECT_FLOAT_EQ(40.0f, Hint()->transform()->position().x);

    m_Manager->UseAbility(m_Marker);
    Frames(1);
    EXPECT_EQ(nullptr, Hint());
    EXPECT_EQ(0.0f, TimeScale()) << "the panel is explained with time stopped";
    EXPECT_FALSE(AppActive());
    ASSERT_NE(nullptr, Label());
    EXPECT_EQ(std::string(BattleWalkthroughLesson::kInfoTextKey) + " text", TextOf(Label()->Text));
    EXPECT_FLOAT_EQ(47.0f, Label()->transform()->position().x);
    EXPECT_FLOAT_EQ(20.0f, Label()->transform()->position().y);

    Frames(2);
    Tap();
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(AppActive());
    EXPECT_TRUE(m_Lesson->IsFiltered(Opponent(), true));
    EXPECT_EQ(1, HitFor(Opponent(), 12, 50)) << "the opponent keeps a point";
    EXPECT_TRUE(m_Other->gameObject()->activeSelf()) << "the markers come back";
    EXPECT_TRUE(m_Other->Usable());
    EXPECT_EQ(0.0f, m_Other->transform()->localScale().x);
    StepFor(0.4);
    EXPECT_GT(m_Other->transform()->localScale().x, 0.9f) << "grown back over a third of a second";

    EXPECT_EQ(0.0f, TimeScale()) << "the held press is taught with time stopped";
    EXPECT_FALSE(AppActive());
    EXPECT_FALSE(m_Battle->ActionsLocked());
    EXPECT_TRUE(TapsSuppressed());
    ASSERT_NE(nullptr, Hint());
    ASSERT_NE(nullptr, Label());
    EXPECT_EQ(std::string(BattleWalkthroughLesson::kDragTextKey) + " text", TextOf(Label()->Text));
    EXPECT_FLOAT_EQ(28.0f, Label()->transform()->position().y) << "above the first marker";
    EXPECT_FLOAT_EQ(20.0f, Label()->transform()->position().x);
    // The hand presses and lets go in place.
    Frames(150);
    EXPECT_FLOAT_EQ(20.0f, Hint()->transform()->position().x);
    EXPECT_FLOAT_EQ(8.0f, Hint()->transform()->position().y);

    // The held press opens the battle's ability information, which stops time itself.
    m_Battle->OpenAbilityInfo(m_Other);
    ASSERT_TRUE(m_Battle->IsInfoOpen());
    Frames(1);
    EXPECT_TRUE(TapsFree());
    EXPECT_EQ(nullptr, Hint());
    EXPECT_EQ(nullptr, Label());
    Frames(3);
    EXPECT_FALSE(AppActive()) << "waits while the information holds time";
    m_Battle->CloseAbilityInfo();
    Frames(1);
    EXPECT_TRUE(AppActive());
    EXPECT_TRUE(OpponentActs());
    EXPECT_EQ(1.0f, spawner->BonusChance()) << "every bonus roll drops";

    Ref<BattleBonusDrop> first = DropBonus("first bonus", Vector3{30, 40, 5});
    Ref<BattleBonusDrop> second = DropBonus("second bonus", Vector3{60, 40, 5});
    spawner->m_BonusSpawned.Invoke();
    Frames(2);
    EXPECT_TRUE(RosterInputOn());
    EXPECT_EQ(0.0f, TimeScale());
    EXPECT_FALSE(AppActive());
    ASSERT_NE(nullptr, Hint());
    ASSERT_NE(nullptr, Pointer());
    EXPECT_FLOAT_EQ(30.0f, Hint()->transform()->position().x);
    EXPECT_FLOAT_EQ(5.0f - 30.0f, Pointer()->transform()->position().z);
    EXPECT_EQ(std::string(BattleWalkthroughLesson::kBonusTextKey) + " text", TextOf(Pointer()->Text));
    EXPECT_TRUE(m_Battle->ActionsLocked());
    EXPECT_TRUE(TapsSuppressed());
    EXPECT_TRUE(second->Tap->enabled());

    first->Tap->RaiseTapped();
    Frames(1);
    EXPECT_EQ(1, first->TapCount());
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(AppActive());
    EXPECT_FALSE(m_Battle->ActionsLocked());
    EXPECT_TRUE(TapsFree());
    EXPECT_FALSE(m_Lesson->IsFiltered(Opponent(), true));
    EXPECT_EQ(0, HitFor(Opponent(), 12, 50)) << "the opponent can be beaten again";
    EXPECT_EQ(0.0f, spawner->CoinChance()) << "read again from the settings, then no coins";
    EXPECT_FLOAT_EQ(m_Tuning->BonusDropChance(), spawner->BonusChance());
    EXPECT_FALSE(m_Ended);
    EXPECT_EQ(0.0f, Player()->GetModifierScale(Game::Figures::kStatCritical));

    m_Battle->m_IsOver = true;
    Frames(1);
    EXPECT_TRUE(m_Ended);
    EXPECT_EQ(0, m_Lesson->FilterCount());
    EXPECT_EQ(10, HitFor(Player(), 15, 5)) << "no shield outlives the battle";
    EXPECT_EQ(1.0f, Player()->GetModifierScale(Game::Figures::kStatCritical));
    EXPECT_EQ(1.0f, Opponent()->GetModifierScale(Game::Figures::kStatDodge));
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(AppActive());
    EXPECT_TRUE(OpponentActs());
}

TEST_F(BattleWalkthroughLessonTest, AStoppedWalkthroughPutsEverythingBack)
{
    m_Lesson = NuvroEngine::ScriptableObject::CreateInstance<BattleWalkthroughLesson>();
    StartThroughManager(m_Lesson);
    Frames(1);
    RefreshBars();
    m_Manager->UseAbility(m_Marker);
    Frames(1);
    ASSERT_EQ(0.0f, TimeScale());
    ASSERT_TRUE(m_Lesson->IsFiltered(Player(), false));

    StopThroughManager();
    EXPECT_EQ(0, PartSaved(BattleWalkthroughLesson::kPartKey));
    EXPECT_EQ(1.0f, TimeScale());
    EXPECT_TRUE(AppActive());
    EXPECT_TRUE(OpponentActs());
    EXPECT_TRUE(RosterInputOn());
    EXPECT_FALSE(m_Battle->ActionsLocked());
    EXPECT_TRUE(TapsFree());
    EXPECT_EQ(0, m_Lesson->FilterCount());
    EXPECT_EQ(5, HitFor(Player(), 15, 10));
    EXPECT_EQ(1.0f, Player()->GetModifierScale(Game::Figures::kStatCritical));
    EXPECT_TRUE(m_Other->gameObject()->activeSelf());
    Frames(1);
    EXPECT_EQ(nullptr, Label());
    EXPECT_FLOAT_EQ(m_Tuning->CoinDropChance(), DropSpawner::Instance()->CoinChance());
}
} // namespace

namespace
{
// The walkthrough's whole part on one run of the player's touches (the launcher's -input
// file). The screen shows a point p of the battle's interface at (2 p.x + 400, 360 - 2 p.y),
// counted from its top left; a touch reaches, in order, a bonus drop, an active marker
// (pressed when the touch begins, released when it ends, so a touch held for half a second
// of real time is the marker's long press), the dimmer of open ability information, or
// nothing (a tap anywhere).
class WalkthroughTimelineTest : public BattleWalkthroughLessonTest
{
protected:
    void SetUp() override
    {
        BattleWalkthroughLessonTest::SetUp();
        // The taps and long presses of both markers reach the side and the battle as the
        // enabled side and the battle's start wire them.
        for (const Ref<Game::Abilities::AbilityBar>& marker : {Ref<Game::Abilities::AbilityBar>(m_Marker), Ref<Game::Abilities::AbilityBar>(m_Other)})
        {
            marker->add_Tapped(Game::Abilities::AbilityBar::TappedHandler(m_Manager, &Game::Battle::ActionManager::OnMarkerTapped));
            marker->add_LongPressed(Game::Abilities::AbilityBar::TappedHandler(m_Battle, &Game::Battle::BattleManager::OpenAbilityInfo));
        }
        // The battle's end turns the winner's camera through the split view.
        m_Battle->m_FirstCamera->m_SplitView = m_Battle->m_SplitView;
        m_Battle->m_SecondCamera->m_SplitView = m_Battle->m_SplitView;
    }

    std::string Press(float x, float y)
    {
        const Vector3 at{(x - 400.0f) / 2.0f, (360.0f - y) / 2.0f, 0};
        auto near = [&at](Vector3 p) { return std::fabs(p.x - at.x) <= 6.0f && std::fabs(p.y - at.y) <= 6.0f; };
        for (const auto& [name, bonus] : m_Bonuses)
            if (NuvroEngine::Object::op_Implicit(bonus.Get()) && near(bonus->transform()->position()))
            {
                if (!bonus->Tap->enabled())
                    return name + " (shut)";
                bonus->Tap->RaiseTapped();
                return name;
            }
        const struct
        {
            const char* name;
            Ref<Game::Abilities::RecordingAbilityBar> marker;
        } markers[] = {{"chosen marker", m_Marker}, {"other marker", m_Other}};
        for (const auto& m : markers)
            if (m.marker->gameObject()->activeInHierarchy() && near(m.marker->transform()->position()))
            {
                m.marker->OnPress();
                m_Held = m.marker;
                return m.name;
            }
        if (m_Battle->IsInfoOpen())
        {
            m_Battle->m_PauseFader->TouchArea()->Item().SimulateClick();
            return "dimmer";
        }
        return "(nothing)";
    }
    void Release()
    {
        if (m_Held != nullptr)
            m_Held->OnRelease();
        m_Held = nullptr;
    }
    // The game as the lesson leaves it at a moment, in one line.
    std::string State() const
    {
        std::string state = TimeScale() == 0.0f ? "stopped" : TimeScale() == 1.0f ? "running" : "time " + std::to_string(TimeScale());
        state += AppActive() ? ", app on" : ", app off";
        state += OpponentActs() ? ", opponent acts" : ", opponent held";
        state += m_Battle->ActionsLocked() ? ", actions locked" : ", actions free";
        state += m_Marker->IgnoreClicks() ? ", taps shut" : ", taps open";
        return state;
    }

    std::vector<std::pair<std::string, Ref<BattleBonusDrop>>> m_Bonuses;
    Ref<Game::Abilities::RecordingAbilityBar> m_Held;
};

// The run: a touch on the hidden marker does nothing, the chosen marker used, the panel's
// text tapped away, the first marker held until the ability information opens, the dimmer
// tapped to close it, the second bonus tapped before the first (only the first leads on),
// and the battle then won by the opponent's knock-out. The game's state is noted after each
// of the player's touches and at each of the lesson's steps; at the end the battle is won,
// the part saved, nothing of the lesson is in force and no filter is left on any figure.
TEST_F(WalkthroughTimelineTest, ASeededTimelineOfThePlayersTouchesRunsTheWalkthroughToTheBattlesEnd)
{
    NuvroEngine::Random::InitState(11);
    // The chosen marker at (40, 8) shows at (480, 344), the other marker at (20, 8) at
    // (440, 344), the bonuses at (30, 40) and (60, 40) at (460, 280) and (520, 280).
    const std::string text = R"({"events": [
  {"time": 0.50, "type": "touch", "phase": "began", "finger": 0, "x": 440, "y": 344},
  {"time": 0.54, "type": "touch", "phase": "ended", "finger": 0, "x": 440, "y": 344},
  {"time": 0.70, "type": "touch", "phase": "began", "finger": 0, "x": 480, "y": 344},
  {"time": 0.74, "type": "touch", "phase": "ended", "finger": 0, "x": 480, "y": 344},
  {"time": 1.20, "type": "touch", "phase": "began", "finger": 0, "x": 600, "y": 100},
  {"time": 1.24, "type": "touch", "phase": "ended", "finger": 0, "x": 600, "y": 100},
  {"time": 2.00, "type": "touch", "phase": "began", "finger": 0, "x": 440, "y": 344},
  {"time": 2.70, "type": "touch", "phase": "ended", "finger": 0, "x": 440, "y": 344},
  {"time": 3.00, "type": "touch", "phase": "began", "finger": 0, "x": 600, "y": 100},
  {"time": 3.04, "type": "touch", "phase": "ended", "finger": 0, "x": 600, "y": 100},
  {"time": 4.00, "type": "touch", "phase": "began", "finger": 0, "x": 520, "y": 280},
  {"time": 4.04, "type": "touch", "phase": "ended", "finger": 0, "x": 520, "y": 280},
  {"time": 4.30, "type": "touch", "phase": "began", "finger": 0, "x": 460, "y": 280},
  {"time": 4.34, "type": "touch", "phase": "ended", "finger": 0, "x": 460, "y": 280}
]})";
    InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(ParseInputTimeline(text.data(), text.size(), timeline, error)) << error;

    m_Battle->m_IsStarted = false;
    // The opponent's record outlives its figure, which the knock-out takes off the field.
    const Ref<FigureStats> opponent = Opponent();
    m_Lesson = NuvroEngine::ScriptableObject::CreateInstance<BattleWalkthroughLesson>();
    StartThroughManager(m_Lesson);
    std::vector<std::string> states;
    const struct
    {
        double at;
        std::function<void()> action;
    } moments[] = {
        {0.20, [this] { m_Manager->m_MarkersRefreshed.Invoke(); }},
        {0.30, [this] { m_Battle->m_IsStarted = true; }},
        {0.40, [&] { states.push_back("steps: " + State()); }},
        {3.50,
         [&] {
             states.push_back("steps: " + State());
             m_Bonuses = {{"first bonus", DropBonus("first bonus", Vector3{30, 40, 5})}, {"second bonus", DropBonus("second bonus", Vector3{60, 40, 5})}};
             DropSpawner::Instance()->m_BonusSpawned.Invoke();
         }},
        {3.80, [&] { states.push_back("steps: " + State()); }},
        {5.00,
         [&] {
             states.push_back("steps: " + State());
             opponent->CurrentHealth = 0;
             m_Battle->CheckDefeat();
         }},
    };
    TimelineCursor cursor(timeline);
    size_t next = 0;
    std::vector<std::string> pressed;
    for (int frame = 0; frame * 0.02 < 6.0; ++frame)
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
                Release();
                ended = true;
            }
        }
        Step(0.02);
        s_BattleLessonTapDown = false;
        if (ended)
            states.push_back(State());
    }

    EXPECT_EQ((std::vector<std::string>{"(nothing)", "chosen marker", "(nothing)", "other marker", "dimmer", "second bonus", "first bonus"}), pressed);
    EXPECT_EQ((std::vector<std::string>{
                  "steps: running, app on, opponent held, actions locked, taps open",   // the arrow at the chosen marker
                  "running, app on, opponent held, actions locked, taps open",          // the hidden marker
                  "stopped, app off, opponent held, actions locked, taps open",         // the use: the panel's text
                  "running, app on, opponent held, actions locked, taps open",          // the text tapped away
                  "stopped, app off, opponent held, actions free, taps open",           // the long press: the information open
                  "running, app on, opponent acts, actions free, taps open",            // the dimmer closes it
                  "steps: running, app on, opponent acts, actions free, taps open",     // waiting for a bonus
                  "steps: stopped, app off, opponent acts, actions locked, taps shut",  // the hand at the first bonus
                  "stopped, app off, opponent acts, actions locked, taps shut",         // the second bonus leads nowhere
                  "running, app on, opponent acts, actions free, taps open",            // the first bonus tapped
                  "steps: running, app on, opponent acts, actions free, taps open",     // the battle runs to its end
              }),
              states);
    EXPECT_EQ(1, m_Bonuses[1].second->TapCount());
    EXPECT_EQ(1, m_Bonuses[0].second->TapCount());
    ASSERT_NE(nullptr, Game::Battle::BattleManager::LastResult()) << "the knock-out ended the battle";
    EXPECT_TRUE(Game::Battle::BattleManager::LastResult()->Won());
    EXPECT_EQ(1, PartSaved(BattleWalkthroughLesson::kPartKey));
    EXPECT_EQ(nullptr, m_TutorialManager->get_CurrentStep().Get());
    EXPECT_EQ(0, m_Lesson->FilterCount());
    EXPECT_EQ(10, HitFor(Player(), 15, 5)) << "no shield outlives the battle";
    EXPECT_EQ(1.0f, Player()->GetModifierScale(Game::Figures::kStatCritical));
    EXPECT_EQ(1.0f, opponent->GetModifierScale(Game::Figures::kStatDodge));
    EXPECT_EQ(0, HitFor(opponent, 12, 50)) << "nor the opponent's spare";
    EXPECT_EQ("running, app off, opponent acts, actions free, taps open", State()) << "the battle's end holds the app for its result";
    EXPECT_FALSE(m_Battle->ActionsLocked());
    EXPECT_TRUE(TapsFree());
    EXPECT_EQ(nullptr, Hint());
    EXPECT_EQ(nullptr, Label());
}
} // namespace
