// The battle manager's swaps and knock-outs on the code-built battle: the figure forced in
// for a locked one, the knock-out's battery pickups and the next living figure, the
// knock-out held back while an ability runs, the swap played from the leaving figure to
// the entering one with its events, pause and online notices, and one side's two swaps
// requested at once running one after the other, the camera taken by an accessory's shot,
// the voice lines of the leaving and the entering figure, a lingering status finished before
// its figure leaves, the vanish of a knocked-out one,
// side two's special figure, and a timeline of the player's touches and of knock-outs for
// teams of one to four, also as the launcher's input file with the touches reaching the
// swipe detector.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Classes/InputTimeline.h"
#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/BatteryPickup.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/RecordingRosterEvents.h"
#include "Game/Battle/FigurePresentation.h"
#include "Game/Battle/SwapLock.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/FrontEnd/Input/GroundPlaneInput.h"
#include "Game/FrontEnd/Input/SwipeDetector.h"
#include "Game/Online/TestOnlineSession.h"

namespace
{
using Game::Battle::BattleManager;
using Game::Battle::RosterCard;
using Game::Figures::FigureStats;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Locked in these tests: the timed recording status, ranked by the time it has left.
bool SwapTestLocks(const Game::Abilities::StatusEffect& status)
{
    return dynamic_cast<const Game::Abilities::TimedTestStatusEffect*>(&status) != nullptr;
}
float SwapTestLockAmount(const Game::Abilities::StatusEffect& status)
{
    return static_cast<const Game::Abilities::TimedTestStatusEffect&>(status).Remaining;
}
// Lingering in these tests: the derived recording status, which notes its finish.
bool SwapTestLingers(const Game::Abilities::StatusEffect& status)
{
    return dynamic_cast<const Game::Abilities::DerivedTestStatusEffect*>(&status) != nullptr;
}
void SwapTestFinish(Game::Abilities::StatusEffect& status)
{
    static_cast<Game::Abilities::DerivedTestStatusEffect&>(status).m_Calls.push_back("Finish");
}

class BattleSwapsTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        Game::Battle::SwapLock::Install(&SwapTestLocks, &SwapTestLockAmount);
        Game::Battle::LingeringStatus::Install(&SwapTestLingers, &SwapTestFinish);
    }
    // Knock-outs hand out three batteries from a pool of three, with the first side's
    // accessory set up.
    void PoolKnockoutBatteries()
    {
        m_Tuning->m_KnockoutBatteryCount = 3;
        m_FirstGauge->set_IsSetUp(true);
        GameObjectRef battery = Made(Game::Battle::TokenSpawner::kBatteryPickupName);
        battery->SetActive(false);
        battery->AddComponent<Game::Battle::BatteryPickup>();
        Game::Core::ObjectPool::Instance()->CreatePool(battery, 3);
    }
    void TearDown() override
    {
        // The spawned batteries are pool copies outside the objects the test made.
        if (Ref<Game::Battle::TokenSpawner> spawner = Game::Battle::TokenSpawner::Existing(); spawner != nullptr)
            for (const GameObjectRef& spawned : spawner->m_Spawned)
                m_Made.push_back(spawned);
        Game::Battle::SwapLock::Install(nullptr, nullptr);
        Game::Battle::LingeringStatus::Install(nullptr, nullptr);
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        m_Events = nullptr;
        BattleVisualsTest::TearDown();
    }

    // The battle with teams of the sizes given, each record with a definition of its own
    // (type = team index) whose figure prefab is pooled, and both rosters holding cards.
    void Build(int32_t firstSize, int32_t secondSize)
    {
        BuildVisualBattle(firstSize, secondSize);
        for (const auto& team : {m_Battle->m_FirstTeam, m_Battle->m_SecondTeam})
            for (int32_t i = 0; i < team->Count(); ++i)
            {
                Ref<FigureStats> record = (*team.Get())[i];
                record->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
                record->Definition->Element = i;
                const std::string prefab = "Figure" + std::to_string(record->Uid);
                record->Definition->BattlePrefabName = Text("Battle/Figures/" + prefab + ".prefab");
                GameObjectRef made = Made(prefab.c_str());
                made->SetActive(false);
                made->AddComponent<Game::Battle::BattleFigure>();
                Game::Core::ObjectPool::Instance()->CreatePool(made, 1);
            }
        GiveCards(m_FirstRoster, m_Battle->m_FirstTeam);
        GiveCards(m_SecondRoster, m_Battle->m_SecondTeam);
        m_Events = ScriptRuntime::New<Game::Battle::RecordingRosterEvents>();
        m_Events->Attach(*m_FirstRoster.Get());
        TakeRecordedCalls();
    }
    void GiveCards(const Ref<Game::Battle::TeamRoster>& roster, const Game::Battle::BattleSetup::TeamList& team)
    {
        roster->m_CardPool = ScriptRuntime::New<Game::Battle::TeamRoster::CardList>();
        roster->m_ItemOffset = Vector3{0, 36, 0};
        for (int32_t i = 0; i < 2 * team->Count(); ++i)
        {
            Ref<RosterCard> card = Made("card", roster->gameObject())->AddComponent<RosterCard>();
            card->m_TouchItem = card->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
            roster->m_CardPool->Add(card);
        }
        roster->SetTeam(team);
    }
    static void ExpectScale(Vector3 expected, const Ref<Game::Battle::BattleFigure>& figure)
    {
        const Vector3 scale = figure->transform()->localScale();
        EXPECT_EQ(expected.x, scale.x);
        EXPECT_EQ(expected.y, scale.y);
        EXPECT_EQ(expected.z, scale.z);
    }
    Ref<FigureStats> First(int32_t index) { return (*m_Battle->m_FirstTeam.Get())[index]; }
    Ref<FigureStats> Second(int32_t index) { return (*m_Battle->m_SecondTeam.Get())[index]; }
    void LockFor(const Ref<FigureStats>& record, float amount)
    {
        Ref<Game::Abilities::TimedTestStatusEffect> lock = ScriptRuntime::New<Game::Abilities::TimedTestStatusEffect>();
        lock->Remaining = amount;
        record->AddStatusEffect(lock);
    }
    void AbilityEnded(bool firstSide)
    {
        m_Battle->Pause(true);
        m_Battle->OnAbilityExecuted(firstSide ? m_Battle->m_FirstActions : m_Battle->m_SecondActions,
                                    firstSide ? First(0) : Second(0), nullptr);
    }
    // The swap requests of the first roster since the last call.
    std::vector<std::string> Swaps()
    {
        std::vector<std::string> swaps;
        for (const std::string& line : m_Events->Take())
            if (line.rfind("swap ", 0) == 0)
                swaps.push_back(line);
        return swaps;
    }
    Ref<FigureStats> ActiveFirst() { return m_Battle->m_FirstFigure != nullptr ? m_Battle->m_FirstFigure->Stats() : nullptr; }
    // Gives the active figure of side one an animator that has the state, and the helper
    // whose cues the swap waits for.
    Ref<Game::Core::AnimatorHelper> AnimateFirstFigure(const char* state)
    {
        const Ref<Game::Battle::BattleFigure>& figure = m_Battle->m_FirstFigure;
        figure->m_Animator = figure->gameObject()->AddComponent<NuvroEngine::Animator>();
        m_Animators->AddKnownState(figure->m_Animator.Get(), 0, std::string(Game::Core::AnimatorHelper::kLayerPathPrefix) + state);
        figure->m_AnimatorHelper = figure->gameObject()->AddComponent<Game::Core::AnimatorHelper>();
        return figure->m_AnimatorHelper;
    }
    static void SendCue(const Ref<Game::Core::AnimatorHelper>& helper, const char* cue)
    {
        Ref<NuvroEngine::AnimationEvent> event = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        event->set_stringParameter(Text(cue));
        helper->m_SoundEvent.Invoke(event);
    }
    // Voice lines for a definition: one line each to leave and to enter with.
    static void GiveVoices(const Ref<FigureStats>& record, const char* leaving, const char* entering)
    {
        Ref<Game::Battle::FigureBattleData> data = ScriptRuntime::New<Game::Battle::FigureBattleData>();
        data->voices = ScriptRuntime::New<Game::Battle::FigureVoiceTable>();
        data->voices->m_LeavingVoices = ScriptRuntime::New<Game::Core::RandomSoundSet>();
        data->voices->m_LeavingVoices->m_SoundNames->Add(Text(leaving));
        data->voices->m_EnteringVoices = ScriptRuntime::New<Game::Core::RandomSoundSet>();
        data->voices->m_EnteringVoices->m_SoundNames->Add(Text(entering));
        record->Definition->BattleData = data;
    }
    // The voice-channel requests since the last call, each with its delay.
    std::vector<std::pair<std::string, float>> TakeVoices()
    {
        std::vector<std::pair<std::string, float>> voices;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds->m_Requests)
            if (request.group == Game::Core::SoundGroup::VoiceGroup)
                voices.emplace_back(request.name, request.delay);
        m_Sounds->m_Requests.clear();
        return voices;
    }

    Ref<Game::Battle::RecordingRosterEvents> m_Events;
};

TEST_F(BattleSwapsTest, ALockedActiveFigureMakesWayForTheNextFreeOneOrTheLeastLockedOne)
{
    // Team members by letter; '*' the active one, 'x' defeated, a digit a lock of that
    // amount. The chosen one loses its lock.
    const struct
    {
        std::vector<std::string> team;
        int32_t chosen;
    } cases[] = {
        {{"*1", "x", "2", "-"}, 3},
        {{"*1", "2", "1"}, 2},
        {{"*1", "1", "1"}, 1},
        {{"*1"}, 0},
        {{"*1", "x"}, 0},
        {{"-", "*1", "2", "x"}, 0},
    };
    for (const auto& c : cases)
    {
        Game::Battle::BattleSetup::TeamList team = MakeTeam(static_cast<int32_t>(c.team.size()), 1);
        Ref<FigureStats> active;
        for (size_t i = 0; i < c.team.size(); ++i)
        {
            Ref<FigureStats> record = (*team.Get())[static_cast<int32_t>(i)];
            std::string mark = c.team[i];
            if (mark[0] == '*')
            {
                active = record;
                mark = mark.substr(1);
            }
            if (mark == "x")
                record->CurrentHealth = 0;
            else if (mark != "-")
                LockFor(record, std::stof(mark));
        }
        Ref<FigureStats> chosen = BattleManager::ChooseForcedRecord(team, active);
        const Ref<FigureStats> expected = (*team.Get())[c.chosen];
        EXPECT_EQ(expected.Get(), chosen.Get()) << c.team.size() << " members, expected " << c.chosen;
        EXPECT_FALSE(Game::Battle::SwapLock::IsLocked(chosen)) << c.chosen;
    }
}

TEST_F(BattleSwapsTest, AfterAnAbilityALockedFigureIsForcedOffOtherwiseTheBattleResumes)
{
    Build(3, 1);
    AbilityEnded(true);
    EXPECT_FALSE(m_Battle->IsPaused()) << "nothing to do: the battle goes on";

    LockFor(First(0), 1.0f);
    Swaps();
    AbilityEnded(true);
    EXPECT_EQ((std::vector<std::string>{"swap 2"}), Swaps());
    StepFor(1.0);
    EXPECT_EQ(First(1).Get(), ActiveFirst().Get());
    EXPECT_FALSE(m_Battle->IsPaused());
}

TEST_F(BattleSwapsTest, AKnockOutSpawnsTheBatteriesAroundTheFigureAndSelectsTheNextLivingOne)
{
    Build(3, 1);
    PoolKnockoutBatteries();
    m_Battle->m_FirstFigure->transform()->set_position({200, 100, 0});
    First(1)->CurrentHealth = 0;
    First(0)->CurrentHealth = 0;

    m_Battle->HandleDefeat(First(0), false);
    Ref<Game::Battle::TokenSpawner> spawner = Game::Battle::TokenSpawner::Existing();
    ASSERT_NE(nullptr, spawner.Get());
    ASSERT_EQ(3u, spawner->SpawnedCount());
    for (size_t l = 0; l < 3; ++l)
    {
        const Vector3 at = spawner->m_Spawned[l]->transform()->position();
        EXPECT_NEAR(200.0f - 60.0f + 60.0f * static_cast<float>(l), at.x, 1e-3f) << l;
        EXPECT_GE(at.y, 50.0f) << l;
        EXPECT_LT(at.y, 150.0f) << l;
        EXPECT_EQ(-600.0f, at.z) << l;
        EXPECT_TRUE(spawner->m_Spawned[l]->GetComponent<Game::Battle::BatteryPickup>()->IsFirstSide());
    }
    EXPECT_EQ((std::vector<std::string>{"swap 3"}), Swaps()) << "the defeated second record is skipped";
}

TEST_F(BattleSwapsTest, TheLastLivingFigureKnockedOutSpawnsNothingAndSwapsNothing)
{
    Build(1, 2);
    m_Tuning->m_KnockoutBatteryCount = 3;
    m_SecondGauge->set_IsSetUp(true);
    Second(1)->CurrentHealth = 0;
    Second(0)->CurrentHealth = 0;
    m_Battle->HandleDefeat(Second(0), false);
    EXPECT_EQ(nullptr, Game::Battle::TokenSpawner::Existing().Get());
    EXPECT_EQ(Second(0).Get(), m_SecondRoster->SelectedFigure().Get());
}

TEST_F(BattleSwapsTest, AKnockOutDuringAnAbilityWaitsForTheAbilitysEnd)
{
    Build(2, 1);
    m_Battle->Pause(true);
    m_FirstActions->Disable(true);
    First(0)->CurrentHealth = 0;
    m_Battle->HandleDefeat(First(0), true);
    EXPECT_TRUE(Swaps().empty()) << "held back";
    m_Battle->OnAbilityExecuted(m_Battle->m_FirstActions, First(0), nullptr);
    EXPECT_EQ((std::vector<std::string>{"swap 2"}), Swaps());
}

TEST_F(BattleSwapsTest, ASwapPlaysFromTheLeavingFigureToTheEnteringOne)
{
    Build(2, 2);
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
    setup->m_Mode = 2;
    BattleManager::SetCurrentSetup(setup);
    Game::Online::TestOnlineConnectionManager connection;
    First(0)->CurrentHealth = 0;
    m_FirstActions->SetMeterFraction(0.5f);

    m_Battle->SwapFirst(First(1));
    EXPECT_TRUE(m_Battle->IsPaused());
    StepFor(0.3);
    ASSERT_NE(nullptr, m_Battle->m_FirstFigure.Get());
    EXPECT_EQ(First(1).Get(), ActiveFirst().Get());
    EXPECT_EQ("Figure2", m_Battle->m_FirstFigure->gameObject()->name()->ToUtf8());
    ExpectScale({1, 1, 1}, m_Battle->m_FirstFigure);
    EXPECT_EQ(0.0f, m_FirstActions->MeterFraction()) << "a knock-out empties the meter";
    EXPECT_EQ(m_Battle->m_FirstFigure.Get(), m_FirstActions->Figure().Get());
    EXPECT_EQ(0, m_Battle->GetAppearanceCount(First(1))) << "the entrance has not ended";
    StepFor(0.4);
    EXPECT_FALSE(m_Battle->IsPaused());
    EXPECT_EQ(1, m_Battle->GetAppearanceCount(First(1)));
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 5}}), connection.notifiedStates);

    m_Battle->SwapSecond(Second(1));
    StepFor(1.0);
    EXPECT_EQ(Second(1).Get(), m_Battle->m_SecondFigure->Stats().Get());
    ExpectScale({1, 1, -1}, m_Battle->m_SecondFigure);
}

TEST_F(BattleSwapsTest, ASidesSecondSwapWaitsForItsFirst)
{
    Build(3, 1);
    // A knocked-out figure leaves a frame later, so the two swaps would overlap.
    First(0)->CurrentHealth = 0;
    using Handler = BattleManager::RecordEvent::Handler;
    m_Battle->add_FigureLeft(Handler(m_Events, &Game::Battle::RecordingRosterEvents::OnFigureLeft));
    m_Battle->add_FigureEntered(Handler(m_Events, &Game::Battle::RecordingRosterEvents::OnFigureEntered));
    m_Battle->SwapFirst(First(1));
    m_Battle->SwapFirst(First(2));
    StepFor(1.5);
    std::vector<std::string> flow;
    for (const std::string& line : m_Events->Take())
        if (line.rfind("left", 0) == 0 || line.rfind("entered", 0) == 0)
            flow.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"left 1", "entered 2", "left 2", "entered 3"}), flow);
    EXPECT_EQ(First(2).Get(), ActiveFirst().Get());
    EXPECT_EQ(1, m_Battle->GetAppearanceCount(First(1)));
    EXPECT_EQ(1, m_Battle->GetAppearanceCount(First(2)));
    EXPECT_FALSE(m_Battle->IsPaused());
}

TEST_F(BattleSwapsTest, TheOutgoingFigureHearsOfItsSwapOnceBeforeItLeaves)
{
    Build(2, 1);
    Game::Battle::RecordingRosterEvents& events = *m_Events.Get();
    First(0)->add_SwappingOut(Game::Figures::FigureStats::ChangedHandler(m_Events, &Game::Battle::RecordingRosterEvents::OnSwappingOut));
    m_Battle->add_FigureLeft(BattleManager::RecordEvent::Handler(m_Events, &Game::Battle::RecordingRosterEvents::OnFigureLeft));
    const auto flow = [&events] {
        std::vector<std::string> lines;
        for (const std::string& line : events.Take())
            if (line.rfind("left", 0) == 0 || line.rfind("swapping", 0) == 0)
                lines.push_back(line);
        return lines;
    };
    m_Battle->SwapFirst(First(1));
    EXPECT_EQ((std::vector<std::string>{"swapping out", "left 1"}), flow());
    StepFor(1.0);
    EXPECT_TRUE(flow().empty()) << "once per swap";
    First(0)->remove_SwappingOut(Game::Figures::FigureStats::ChangedHandler(m_Events, &Game::Battle::RecordingRosterEvents::OnSwappingOut));
}

TEST_F(BattleSwapsTest, AnAccessoryShotHoldsTheBattleFromItsStartToTheCamerasReturn)
{
    Build(1, 1);
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
    setup->m_Mode = 2;
    BattleManager::SetCurrentSetup(setup);
    Game::Online::TestOnlineConnectionManager connection;
    connection.playerWaiting = true;
    m_Battle->OnAccessoryStarted(false);
    EXPECT_TRUE(m_Battle->IsPaused());
    m_Battle->OnAccessoryCue(false);
    StepFor(0.1);
    EXPECT_TRUE(m_Battle->IsPaused()) << "the peer is still waiting";
    connection.playerWaiting = false;
    Step(1.0 / 60.0);
    EXPECT_FALSE(m_Battle->IsPaused());
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 5}}), connection.notifiedStates);
}
TEST_F(BattleSwapsTest, TheLeavingFigureSpeaksAsItLeavesAndTheEnteringOneThreeQuartersOfASecondAfterItComes)
{
    Build(2, 1);
    GiveVoices(First(0), "Voices/Bye", "Voices/HelloAgain");
    GiveVoices(First(1), "Voices/SeeYou", "Voices/Hello");
    Ref<Game::Core::AnimatorHelper> helper = AnimateFirstFigure(BattleManager::kLeavingState);
    m_Sounds->m_Requests.clear();

    m_Battle->SwapFirst(First(1));
    EXPECT_EQ((std::vector<std::pair<std::string, float>>{{"Voices/Bye", 0.0f}}), TakeVoices()) << "the leaving state plays";
    StepFor(0.2);
    EXPECT_EQ(First(0).Get(), ActiveFirst().Get()) << "the leaving move has not ended";
    SendCue(helper, BattleManager::kEndOfMoveCue);
    Step(1.0 / 60.0);
    EXPECT_EQ(First(1).Get(), ActiveFirst().Get());
    EXPECT_EQ((std::vector<std::pair<std::string, float>>{{"Voices/Hello", BattleManager::kEnteringVoiceDelay}}), TakeVoices());

    // A figure without the leaving state goes without a word.
    m_Battle->SwapFirst(First(0));
    StepFor(1.0);
    EXPECT_EQ((std::vector<std::pair<std::string, float>>{{"Voices/HelloAgain", BattleManager::kEnteringVoiceDelay}}), TakeVoices());
}

TEST_F(BattleSwapsTest, ALeavingFiguresLingeringStatusFinishesBeforeItGoes)
{
    Build(2, 1);
    Ref<Game::Abilities::DerivedTestStatusEffect> lingering = ScriptRuntime::New<Game::Abilities::DerivedTestStatusEffect>();
    First(0)->AddStatusEffect(lingering);
    lingering->m_Calls.clear();

    m_Battle->SwapFirst(First(1));
    StepFor(1.0);
    EXPECT_EQ(std::vector<std::string>{"Finish"}, lingering->m_Calls) << "asked once to finish";
    EXPECT_EQ(First(0).Get(), ActiveFirst().Get()) << "the swap waits while the status lasts";
    lingering->End();
    StepFor(1.0);
    EXPECT_EQ(First(1).Get(), ActiveFirst().Get());
    EXPECT_FALSE(m_Battle->IsPaused());
}

TEST_F(BattleSwapsTest, AKnockedOutFigureVanishesAtItsCueBeforeTheNextComes)
{
    Build(2, 1);
    Ref<Game::Core::AnimatorHelper> helper = AnimateFirstFigure(Game::Battle::VisualTexts::kKnockoutState);
    m_Animators->SetCurrent(m_Battle->m_FirstFigure->m_Animator.Get(), Game::Battle::VisualTexts::kKnockoutState, 0.5f);
    Ref<Game::Battle::RecordingRosterEvents> vanished = ScriptRuntime::New<Game::Battle::RecordingRosterEvents>();
    First(0)->add_Vanished(FigureStats::ChangedHandler(vanished, &Game::Battle::RecordingRosterEvents::OnSwappingOut));
    First(0)->CurrentHealth = 0;

    m_Battle->SwapFirst(First(1));
    StepFor(0.2);
    EXPECT_TRUE(vanished->Take().empty()) << "no cue yet";
    EXPECT_EQ(First(0).Get(), ActiveFirst().Get());
    SendCue(helper, Game::Battle::VisualTexts::kVanishCue);
    Step(1.0 / 60.0);
    // The recorder writes any event without arguments as "swapping out".
    EXPECT_EQ(std::vector<std::string>{"swapping out"}, vanished->Take()) << "the record hears it vanished, once";
    StepFor(1.0);
    EXPECT_EQ(First(1).Get(), m_Battle->m_FirstFigure->Stats().Get());
    First(0)->remove_Vanished(FigureStats::ChangedHandler(vanished, &Game::Battle::RecordingRosterEvents::OnSwappingOut));
}

TEST_F(BattleSwapsTest, SideTwosSpecialFigureEntersInOneOfItsSkinsAndLeavesWhole)
{
    Build(2, 2);
    Ref<FigureStats> special = Second(1);
    special->Definition->Name = Text(BattleManager::kSpecialFigureKey);
    special->Definition->Variants = ScriptRuntime::New<Game::Figures::FigureDefinition::VariantList>();
    for (const char* skin : BattleManager::kSpecialFigureSkins)
    {
        Ref<Game::Figures::FigureVariant> variant = ScriptRuntime::New<Game::Figures::FigureVariant>(Text(skin));
        variant->m_BattleModelPath = special->Definition->BattlePrefabName;
        special->Definition->Variants->Add(variant);
    }
    m_Battle->SwapSecond(special);
    StepFor(1.0);
    ASSERT_EQ(special.Get(), m_Battle->m_SecondFigure->Stats().Get());
    ASSERT_NE(nullptr, special->Variant().Get()) << "it wears one of the four skins";
    const std::string worn = special->Variant()->m_Key->ToUtf8();
    EXPECT_NE(std::end(BattleManager::kSpecialFigureSkins),
              std::find_if(std::begin(BattleManager::kSpecialFigureSkins), std::end(BattleManager::kSpecialFigureSkins), [&](const char* skin) { return worn == skin; }));

    special->HealthExtra = 40;
    ASSERT_EQ(40, special->MaxHealth());
    special->CurrentHealth = 1;
    LockFor(special, 5.0f);
    m_Battle->SwapSecond(Second(0));
    StepFor(1.0);
    EXPECT_EQ(40, special->Health()) << "healed as it left";
    EXPECT_EQ(0, special->StatusEffects()->Count()) << "and clear of statuses";

    // Side one's figures of that key are not special.
    First(1)->Definition->Name = Text(BattleManager::kSpecialFigureKey);
    m_Battle->SwapFirst(First(1));
    First(1)->CurrentHealth = 1;
    StepFor(1.0);
    m_Battle->SwapFirst(First(0));
    StepFor(1.0);
    EXPECT_EQ(1, First(1)->Health());
}

// The player's swaps over a seeded timeline of touches on the first side's roster and of
// knock-outs, for teams of one to four: after each path the first side's active figure,
// the batteries handed out and the engine's time scale.
TEST_F(BattleSwapsTest, ATimelineOfPressesSwipesReleasesAndKnockOutsDrivesTheFirstSidesSwaps)
{
    enum class Act
    {
        kPress,
        kSwipeUp,
        kRelease,
        kTapCard1,
        kKnockOut,
    };
    struct Moment
    {
        int frame;
        Act act;
    };
    struct Path
    {
        std::vector<Moment> moments;
        // For a team of n: the team index active afterwards, the batteries handed out.
        int32_t (*active)(int32_t n);
        size_t (*batteries)(int32_t n);
    };
    const Path paths[] = {
        // A swipe up on a strip that grows upwards picks the previous card: the last member.
        {{{10, Act::kPress}, {14, Act::kSwipeUp}, {18, Act::kRelease}}, [](int32_t n) { return n - 1; }, [](int32_t) { return size_t{0}; }},
        // A release without a swipe expands the roster; a tap on the second card picks it.
        {{{10, Act::kPress}, {16, Act::kRelease}, {40, Act::kTapCard1}}, [](int32_t n) { return n > 1 ? 1 : 0; }, [](int32_t) { return size_t{0}; }},
        // A knock-out brings the next member in with three batteries, or ends a team of one.
        {{{10, Act::kKnockOut}}, [](int32_t n) { return n > 1 ? 1 : 0; }, [](int32_t n) { return n > 1 ? size_t{3} : size_t{0}; }},
    };
    for (int32_t size = 1; size <= 4; ++size)
        for (size_t p = 0; p < std::size(paths); ++p)
        {
            const std::string what = "team of " + std::to_string(size) + ", path " + std::to_string(p);
            Build(size, 1);
            NuvroEngine::Random::InitState(static_cast<uint32_t>(100 + p));
            PoolKnockoutBatteries();
            m_FirstRoster->m_TouchItem = m_FirstRoster->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
            for (int32_t frame = 0; frame < 150; ++frame)
            {
                for (const Moment& moment : paths[p].moments)
                {
                    if (moment.frame != frame)
                        continue;
                    switch (moment.act)
                    {
                    case Act::kPress:
                        m_FirstRoster->OnPressed(m_FirstRoster->m_TouchItem);
                        break;
                    case Act::kSwipeUp:
                    {
                        Game::FrontEnd::SwipeData swipe{};
                        swipe.direction = Vector3{0, 1, 0};
                        m_FirstRoster->OnSwiped(swipe);
                        break;
                    }
                    case Act::kRelease:
                        m_FirstRoster->OnReleased();
                        break;
                    case Act::kTapCard1:
                        m_FirstRoster->OnPressed(m_FirstRoster->CardAt(1)->m_TouchItem);
                        m_FirstRoster->OnReleased();
                        break;
                    case Act::kKnockOut:
                        ActiveFirst()->CurrentHealth = 0;
                        m_Battle->CheckDefeat();
                        break;
                    }
                }
                Step(1.0 / 60.0);
            }
            // The knock-out of a team of one ends the battle: its figure leaves and the
            // battle stays paused.
            const bool ended = paths[p].moments[0].act == Act::kKnockOut && size == 1;
            EXPECT_EQ(ended ? nullptr : First(paths[p].active(size)).Get(), ActiveFirst().Get()) << what;
            Ref<Game::Battle::TokenSpawner> spawner = Game::Battle::TokenSpawner::Existing();
            EXPECT_EQ(paths[p].batteries(size), spawner != nullptr ? spawner->SpawnedCount() : size_t{0}) << what;
            EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale()) << what;
            EXPECT_EQ(ended, m_Battle->IsPaused()) << what;
            // The runtime ends with the tear-down: nothing of this round may still be held.
            spawner = nullptr;
            TearDown();
            SetUp();
        }
}
// The player's touches as the launcher's -input file holds them, on a screen 720 points
// high whose bottom left shows the roster's origin at (60, 80): a touch that begins within
// 24 points of the roster's point presses its touch item, or, while the roster is
// expanded, the card shown nearest; the touch's frames reach the scene's swipe detector,
// whose swipes the roster hears; a touch that ends releases the roster after its frame.
class RosterTouchTimeline : public Game::FrontEnd::GroundPlaneInput
{
public:
    static constexpr float kScreenHeight = 720.0f;
    static constexpr float kRosterX = 60.0f;
    static constexpr float kRosterY = 640.0f;

    RosterTouchTimeline() { GroundPlaneInput::Install(this); }
    ~RosterTouchTimeline() override { GroundPlaneInput::Install(nullptr); }

    int32_t TouchCount() const override { return m_Down || m_Lifted ? 1 : 0; }
    NuvroEngine::Touch GetTouch(int32_t) const override
    {
        NuvroEngine::Touch touch{};
        touch.m_FingerId = 0;
        touch.m_Phase = m_Phase;
        touch.m_Position = {m_X, kScreenHeight - m_Y};
        touch.m_RawPosition = touch.m_Position;
        return touch;
    }

    // The screen point of a point in the roster's space.
    static std::pair<int, int> PointOf(Vector3 local)
    {
        return {static_cast<int>(std::lround(kRosterX + local.x)), static_cast<int>(std::lround(kRosterY - local.y))};
    }

    NuvroEngine::TouchPhase m_Phase = NuvroEngine::TouchPhase::Stationary;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    bool m_Down = false;
    bool m_Lifted = false;
};

float TimelineDpi()
{
    return 100.0f;
}

// A touch of finger 0 as the -input file's entries: it begins at the first point, moves
// through the others a frame apart and ends at the last one.
struct TimelineStroke
{
    double time;
    std::vector<std::pair<int, int>> points;
};
std::string RosterTimelineOf(const std::vector<TimelineStroke>& strokes)
{
    std::string text = "{\"events\": [\n";
    bool first = true;
    auto entry = [&](double time, const char* phase, std::pair<int, int> at) {
        text += first ? "  " : ",\n  ";
        first = false;
        text += "{\"time\": " + std::to_string(time) + ", \"type\": \"touch\", \"phase\": \"" + phase + "\", \"finger\": 0, \"x\": " +
                std::to_string(at.first) + ", \"y\": " + std::to_string(at.second) + "}";
    };
    for (const TimelineStroke& stroke : strokes)
    {
        double time = stroke.time;
        entry(time, "began", stroke.points.front());
        for (size_t i = 1; i < stroke.points.size(); ++i)
            entry(time += 1.0 / 60.0, "moved", stroke.points[i]);
        entry(time + 1.0 / 60.0, "ended", stroke.points.back());
    }
    return text + "\n]}";
}

// The player's swaps over a seeded input timeline in the -input format, its touches on the
// first side's roster reaching the real swipe detector, and knock-outs at moments of the
// run, for teams of one to four: after each path the first side's active figure, the
// batteries handed out and the engine's time scale.
TEST_F(BattleSwapsTest, AnInputTimelineOfTouchesOnTheRosterAndKnockOutsDrivesTheFirstSidesSwaps)
{
    const std::pair<int, int> roster = RosterTouchTimeline::PointOf({0, 0, 0});
    // The second card of the expanded column, one expanded step up from the first.
    const std::pair<int, int> secondCard = RosterTouchTimeline::PointOf({-4, 66, 0});
    struct Path
    {
        const char* name;
        std::vector<TimelineStroke> strokes;
        std::vector<double> knockOuts;
        // For a team of n: the team index active afterwards, the batteries handed out.
        int32_t (*active)(int32_t n);
        size_t (*batteries)(int32_t n);
    };
    const Path paths[] = {
        // Pressed, the finger flicks up 150 points: a swipe up on a strip that grows upwards
        // picks the previous card, the last member.
        {"a swipe up",
         {{0.5, {roster, {roster.first, roster.second - 10}, {roster.first, roster.second - 50}, {roster.first, roster.second - 90}, {roster.first, roster.second - 150}}}},
         {},
         [](int32_t n) { return n - 1; },
         [](int32_t) { return size_t{0}; }},
        // A finger that lifts where it pressed expands the roster; a tap on the second card
        // picks it.
        {"a tap that expands, then a card",
         {{0.5, {roster}}, {1.2, {secondCard}}},
         {},
         [](int32_t n) { return n > 1 ? 1 : 0; },
         [](int32_t) { return size_t{0}; }},
        // A flick too short for a swipe (0.1 inch) expands the roster like a tap, and the
        // card tapped then comes in.
        {"a short flick, then a card",
         {{0.5, {roster, {roster.first, roster.second - 5}, {roster.first, roster.second - 10}}}, {1.2, {secondCard}}},
         {},
         [](int32_t n) { return n > 1 ? 1 : 0; },
         [](int32_t) { return size_t{0}; }},
        // A knock-out brings the next member in with three batteries, or ends a team of one.
        {"a knock-out", {}, {0.5}, [](int32_t n) { return n > 1 ? 1 : 0; }, [](int32_t n) { return n > 1 ? size_t{3} : size_t{0}; }},
        // A knock-out, then a swipe up from the member that came in: back past the knocked
        // out first member, the strip snaps back and no one else comes.
        {"a knock-out, then a swipe toward the fallen",
         {{1.5, {roster, {roster.first, roster.second - 50}, {roster.first, roster.second - 100}, {roster.first, roster.second - 150}}}},
         {0.5},
         [](int32_t n) { return n > 1 ? 1 : 0; },
         [](int32_t n) { return n > 1 ? size_t{3} : size_t{0}; }},
    };
    for (int32_t size = 1; size <= 4; ++size)
        for (size_t p = 0; p < std::size(paths); ++p)
        {
            const std::string what = "team of " + std::to_string(size) + ", " + paths[p].name;
            InputTimeline timeline;
            std::string error;
            const std::string text = RosterTimelineOf(paths[p].strokes);
            ASSERT_TRUE(ParseInputTimeline(text.data(), text.size(), timeline, error)) << error;

            Build(size, 1);
            RosterTouchTimeline touches;
            ScriptRuntime::AddInternalCall("NuvroEngine.Screen::get_dpi()", &TimelineDpi);
            NuvroEngine::Random::InitState(static_cast<uint32_t>(200 + p));
            PoolKnockoutBatteries();
            m_FirstRoster->m_TouchItem = m_FirstRoster->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
            // The scene's detector, which the roster listens to from its first press on.
            Ref<Game::FrontEnd::SwipeDetector> detector = AddSceneScript<Game::FrontEnd::SwipeDetector>("swipes");

            // A touch that begins on the roster presses it, or, while it is expanded, the
            // card shown nearest to the touch within 24 points.
            auto pressAt = [this](float x, float y) {
                auto near = [x, y](std::pair<int, int> point) { return std::hypot(x - static_cast<float>(point.first), y - static_cast<float>(point.second)) <= 24.0f; };
                if (m_FirstRoster->IsExpanded())
                {
                    Ref<RosterCard> nearest;
                    float best = 24.0f;
                    for (int32_t i = 0; i < m_FirstRoster->CardCount(); ++i)
                    {
                        const Ref<RosterCard> card = m_FirstRoster->CardAt(i);
                        const std::pair<int, int> point = RosterTouchTimeline::PointOf(card->transform()->localPosition());
                        const float distance = std::hypot(x - static_cast<float>(point.first), y - static_cast<float>(point.second));
                        if (card->gameObject()->activeSelf() && distance <= best)
                            nearest = card, best = distance;
                    }
                    if (nearest != nullptr)
                        m_FirstRoster->OnPressed(nearest->m_TouchItem);
                }
                else if (near(RosterTouchTimeline::PointOf({0, 0, 0})))
                {
                    m_FirstRoster->OnPressed(m_FirstRoster->m_TouchItem);
                }
            };
            TimelineCursor cursor(timeline);
            size_t nextKnockOut = 0;
            for (int frame = 0; frame < 180; ++frame)
            {
                const double now = frame / 60.0;
                while (nextKnockOut < paths[p].knockOuts.size() && paths[p].knockOuts[nextKnockOut] <= now + 1e-9)
                {
                    ++nextKnockOut;
                    ActiveFirst()->CurrentHealth = 0;
                    m_Battle->CheckDefeat();
                }
                bool began = false;
                bool ended = false;
                touches.m_Phase = NuvroEngine::TouchPhase::Stationary;
                while (const TimelineEvent* event = cursor.NextDue(now + 1e-9))
                {
                    touches.m_X = static_cast<float>(event->x);
                    touches.m_Y = static_cast<float>(event->y);
                    if (event->phase == TimelineTouchPhase::kBegan)
                        began = true, touches.m_Phase = NuvroEngine::TouchPhase::Began;
                    else if (event->phase == TimelineTouchPhase::kMoved && !began)
                        touches.m_Phase = NuvroEngine::TouchPhase::Moved;
                    else if (event->phase == TimelineTouchPhase::kEnded)
                        ended = true, touches.m_Phase = NuvroEngine::TouchPhase::Ended;
                }
                if (began)
                {
                    touches.m_Down = true;
                    pressAt(touches.m_X, touches.m_Y);
                }
                touches.m_Lifted = ended;
                if (ended)
                    touches.m_Down = false;
                Step(1.0 / 60.0);
                touches.m_Lifted = false;
                if (ended)
                    m_FirstRoster->OnReleased();
            }
            EXPECT_TRUE(cursor.Finished()) << what;
            // The knock-out of a team of one ends the battle: its figure leaves and the
            // battle stays paused.
            const bool over = !paths[p].knockOuts.empty() && size == 1;
            EXPECT_EQ(over ? nullptr : First(paths[p].active(size)).Get(), ActiveFirst().Get()) << what;
            Ref<Game::Battle::TokenSpawner> spawner = Game::Battle::TokenSpawner::Existing();
            EXPECT_EQ(paths[p].batteries(size), spawner != nullptr ? spawner->SpawnedCount() : size_t{0}) << what;
            EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale()) << what;
            EXPECT_EQ(over, m_Battle->IsPaused()) << what;
            // The runtime ends with the tear-down: nothing of this round may still be held.
            detector = nullptr;
            spawner = nullptr;
            TearDown();
            SetUp();
        }
}

} // namespace
