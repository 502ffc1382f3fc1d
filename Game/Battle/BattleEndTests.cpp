// The end of a battle over the code-built scene: the wait for the knock-out's
// presentation, the result and its screen and sounds, the published message, the team
// records' tear-down and the quit from the pause menu.

#include "Game/Battle/BattleManager.h"

#include <memory>

#include <gtest/gtest.h>

#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/RecordingBattleComponents.h"
#include "Game/Battle/Records/FigureBattleRecords.h"
#include "Game/Core/Helpers/RandomSoundSet.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Online/TestOnlineSession.h"
#include "Game/Tower/TowerBattleContext.h"
#include "Game/Tower/TowerScreenEntry.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace BattleEndTests
{
// Lives outside the fixture because the listener is a plain function with no object to write to.
// The fixture empties it before and after each test.
std::vector<std::pair<bool, bool>> s_Messages;  // (has set-up, won)
void RecordEnded(ScriptRuntime::Ref<Game::Battle::BattleEndedMessage> message)
{
    // Copies two flags instead of keeping the message, so no runtime object is held beyond the
    // test. A missing result is recorded as not won.
    s_Messages.emplace_back(message->Setup() != nullptr, message->Result() != nullptr && message->Result()->Won());
}
} // namespace BattleEndTests

namespace
{
using Game::Battle::BattleManager;
using Game::Battle::BattleSetup;

// Each test builds a battle of the kind it needs, hands TeamDefeated the beaten figure, steps the
// time and looks at what the end left behind. Tests with several cases call TearDown and SetUp
// between them for a fresh battle.
class BattleEndTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        BattleEndTests::s_Messages.clear();
        // Despite its name, TryGet adds the listener here; TryRemove with the same function takes
        // it off in TearDown.
        Game::Core::TypeKeyedRegistry::Instance()->TryGet<Game::Battle::BattleEndedMessage>(
            Game::Core::GameAction<Game::Battle::BattleEndedMessage>(&BattleEndTests::RecordEnded));
    }
    void TearDown() override
    {
        Game::Core::TypeKeyedRegistry::Instance()->TryRemove<Game::Battle::BattleEndedMessage>(
            Game::Core::GameAction<Game::Battle::BattleEndedMessage>(&BattleEndTests::RecordEnded));
        BattleEndTests::s_Messages.clear();
        // The set-up is let go before the base tear-down, because the runtime ends there.
        m_Setup = nullptr;
        BattleVisualsTest::TearDown();
    }
    void Build(int32_t kind)
    {
        BuildVisualBattle(2, 1);
        // Gives every record the maximum that the health checks compare with.
        for (const auto& team : {m_Battle->m_FirstTeam, m_Battle->m_SecondTeam})
            for (const Ref<Game::Figures::FigureStats>& record : *team.Get())
                record->HealthExtra = kFullHealth;
        // The result shot needs a split view, a rig and an animator on each camera; the view
        // camera hangs under its rig.
        for (const Ref<Game::Battle::BattleCamera>& camera : {m_Battle->m_FirstCamera, m_Battle->m_SecondCamera})
        {
            camera->m_SplitView = m_Battle->m_SplitView;
            camera->m_Rig = Made(camera == m_Battle->m_FirstCamera ? "firstRig" : "secondRig")->transform();
            camera->m_ViewCamera->transform()->SetParent(camera->m_Rig, false);
            camera->m_Animator = camera->gameObject()->AddComponent<NuvroEngine::Animator>();
        }
        m_Setup = ScriptRuntime::New<BattleSetup>(kind);
        // The current set-up is static, so it has to be installed for each battle. The fixture
        // keeps its own reference to compare with after the end.
        BattleManager::SetCurrentSetup(m_Setup);
        m_Battle->m_IsStarted = true;
    }
    bool Active(const Ref<NuvroEngine::Component>& component) const { return component->gameObject()->activeSelf(); }
    // The delay is an output: it takes the value of the last request in the group and stays
    // untouched when there is none. Callers preset it to a value such as -1 to notice that.
    std::vector<std::string> SoundsOf(Game::Core::SoundGroup group, float& delay) const
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds->m_Requests)
            if (request.group == group)
            {
                names.push_back(request.name);
                delay = request.delay;
            }
        return names;
    }

    Ref<BattleSetup> m_Setup;
};

TEST_F(BattleEndTest, ALossShowsTheDefeatScreenAndKeepsTheSetUp)
{
    Build(0);
    // Naming side one's figure as the beaten one makes this a loss.
    m_Battle->TeamDefeated(m_Battle->m_FirstFigure);
    StepFor(1.0);
    ASSERT_NE(nullptr, BattleManager::LastResult().Get());
    EXPECT_FALSE(BattleManager::LastResult()->Won());
    EXPECT_TRUE(Active(m_Battle->m_DefeatScreen));
    EXPECT_FALSE(Active(m_Battle->m_VictoryScreen));
    EXPECT_EQ(m_Setup.Get(), BattleManager::CurrentSetup().Get()) << "the screens after a loss read it";
    EXPECT_TRUE(m_Battle->IsOver());
    EXPECT_TRUE(m_Battle->IsPaused());
    // Comparing the whole list also proves that the message went out exactly once.
    EXPECT_EQ((std::vector<std::pair<bool, bool>>{{true, false}}), BattleEndTests::s_Messages);
    // One second is enough for the camera's move to have reached its final local height.
    EXPECT_FLOAT_EQ(0.48f, m_Battle->m_SecondCamera->transform()->localPosition().y);
    // The end must leave the game at normal speed.
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());
}

TEST_F(BattleEndTest, ALossReturnsToTheTowerOrTheLobbyAfterItsWaitAndAPlainLossStays)
{
    struct Case
    {
        int32_t kind;
        bool towerBattle;
        const char* scene;  // none: the defeat screen
        bool context = false;  // the tower context runs without its director
        bool director = false;
    };
    // The two last rows tell the context's cases apart: with the director off, kind 2 goes to the
    // context's own scene; with it on, kind 3 passes that branch and goes to the lobby like any
    // session loss.
    const Case cases[] = {{0, false, nullptr},
                          {2, false, nullptr},
                          {0, true, Game::Tower::TowerScreen::kSceneName},
                          {3, false, BattleManager::kLobbyScene},
                          {4, false, BattleManager::kLobbyScene},
                          {5, false, BattleManager::kLobbyScene},
                          {2, false, "Harbour", true},
                          {3, false, BattleManager::kLobbyScene, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + (c.context ? " in the tower context" : ""));
        // Made anew in each round, so the load count and the saved keys start empty for every
        // case.
        Game::FrontEnd::RecordingSceneLoader loads;
        Game::Figures::TestSaveSystem saves;
        Game::Tower::TowerScreen::SetTowerBattle(c.towerBattle);
        Game::Tower::TowerBattleContext::SetRunning(c.context);
        Game::Tower::TowerBattleContext::SetDirectorEnabled(c.director);
        Game::Tower::TowerBattleContext::SetReturnScene("Harbour");
        Build(c.kind);
        m_Battle->TeamDefeated(m_Battle->m_FirstFigure);
        // The two steps bracket the wait: nothing has loaded at 1.9 seconds, and the scene has
        // been asked for by 2.1.
        StepFor(1.9);
        EXPECT_EQ(0u, loads.Count()) << "the wait";
        StepFor(0.2);
        ASSERT_EQ(c.scene != nullptr ? 1u : 0u, loads.Count());
        if (c.scene != nullptr)
        {
            EXPECT_EQ(c.scene, loads.Last().sceneName);
        }
        EXPECT_EQ(c.scene == nullptr, Active(m_Battle->m_DefeatScreen));
        // The mark is saved on the context's own way back only, so the tower, session and plain
        // losses must read the default 0.
        EXPECT_EQ(c.context && !c.director ? 1 : 0, Game::Figures::SaveSystem::GetIntOrDefault(BattleManager::kContextLossKey, 0));
        // The tower's flags are static and would otherwise decide the next round's branch.
        Game::Tower::TowerScreen::ResetStatics();
        // The fixture is renewed by hand between cases. The last SetUp leaves it ready for the
        // framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(BattleEndTest, FollowingAnInviteFromATowerBattleForgetsTheTowerStateKeepsTheInviteAndLoadsTheLobby)
{
    Game::FrontEnd::RecordingSceneLoader loads;
    Game::Online::TestMatchSession session;
    // Any object can stand for the invitation, as the test compares identity and nothing else.
    session.SelectedInvite = ScriptRuntime::New<Game::Battle::BattleResult>(false);
    Game::Tower::TowerScreen::SetTowerBattle(true);
    // Kind 1 is the kind for which the quit also resets the tower's state.
    Build(1);
    m_Battle->QuitForInvite();
    EXPECT_EQ(session.SelectedInvite.Get(), Game::Online::PendingInvite::Value().Get()) << "the invitation is kept for the online layer";
    // The pending invitation is static, so it is emptied here before it can reach another test.
    Game::Online::PendingInvite::Set(nullptr);
    session.SelectedInvite = nullptr;
    EXPECT_FALSE(Game::Tower::TowerScreen::IsTowerBattle());
    EXPECT_TRUE(m_Battle->IsOver());
    EXPECT_EQ(nullptr, BattleManager::CurrentSetup().Get());
    ASSERT_EQ(1u, loads.Count());
    EXPECT_EQ(BattleManager::kLobbyScene, loads.Last().sceneName);
    EXPECT_TRUE(loads.Last().showTransition);
    Game::Tower::TowerScreen::ResetStatics();
}

TEST_F(BattleEndTest, AWonSessionStepsTheOnlineWinAndTheTeamTypeAchievements)
{
    struct Case
    {
        int32_t kind;
        int32_t type;
        std::vector<std::string> steps;
    };
    // Kind 3 with type 2 steps both achievements. Kind 4 steps the team's type without the online
    // win, type 4 has no achievement of its own, and kind 0 is no session battle, so even a
    // matching team steps nothing.
    const Case cases[] = {
        {3, 2, {"achievement OnlineWin 1", "achievement TeamOfTypeTwo 1"}},
        {5, 1, {"achievement OnlineWin 1", "achievement TeamOfTypeOne 1"}},
        {4, 5, {"achievement TeamOfTypeFive 1"}},
        {3, 4, {"achievement OnlineWin 1"}},
        {0, 2, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The victory screen is handed the player's data: made here, its first load's
        // daily set-up is not counted as the battle's.
        Game::Figures::PlayerData::Instance();
        Game::Missions::TestMissionServices missions;
        Build(c.kind);
        // One definition serves the whole first team, which makes every record the same type.
        Ref<Game::Figures::FigureDefinition> definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        definition->Element = c.type;
        for (const Ref<Game::Figures::FigureStats>& record : *m_Battle->m_FirstTeam.Get())
            record->Definition = definition;
        m_Battle->TeamDefeated(m_Battle->m_SecondFigure);
        StepFor(0.1);
        EXPECT_EQ(c.steps, missions.calls);
        // The records let go of the definition before it is destroyed, so none is left pointing at
        // a dead object.
        for (const Ref<Game::Figures::FigureStats>& record : *m_Battle->m_FirstTeam.Get())
            record->Definition = nullptr;
        NuvroEngine::Object::DestroyImmediate(definition.Get(), true);
        // The runtime ends with the tear-down: nothing of this round may outlive it.
        definition = nullptr;
        TearDown();
        SetUp();
    }
}

TEST_F(BattleEndTest, AWinShowsTheVictoryScreenPlaysItsSoundsAndClearsTheSetUp)
{
    Build(0);
    m_Battle->TeamDefeated(m_Battle->m_SecondFigure);
    StepFor(1.0);
    EXPECT_TRUE(BattleManager::LastResult()->Won());
    EXPECT_TRUE(Active(m_Battle->m_VictoryScreen));
    EXPECT_FALSE(Active(m_Battle->m_DefeatScreen));
    float delay = -1.0f;
    // The sting and the music go out on different groups, each with its own delay, so they are
    // looked up one group at a time.
    EXPECT_EQ(std::vector<std::string>{BattleManager::kVictorySting}, SoundsOf(Game::Core::SoundGroup::EffectsGroup, delay));
    EXPECT_FLOAT_EQ(0.15f, delay);
    EXPECT_EQ(std::vector<std::string>{BattleManager::kVictoryMusic}, SoundsOf(Game::Core::SoundGroup::MusicGroup, delay));
    EXPECT_FLOAT_EQ(3.0f, delay);
    EXPECT_EQ(nullptr, BattleManager::CurrentSetup().Get());
    // The message was recorded with a set-up although the current one is null by now, which pins
    // the order of the two steps.
    EXPECT_EQ((std::vector<std::pair<bool, bool>>{{true, true}}), BattleEndTests::s_Messages) << "published before the set-up goes";
}

TEST_F(BattleEndTest, AnArenaThatKeepsItsSoundPlaysNoVictorySounds)
{
    Build(0);
    m_Battle->m_Arena = ScriptRuntime::New<Game::Battle::ArenaEntry>();
    // The name is needed as well as the flag: without it the arena would not count as keeping its
    // sound.
    m_Battle->m_Arena->m_SoundName = Text("Music/Arena");
    m_Battle->m_Arena->m_KeepSound = true;
    m_Battle->TeamDefeated(m_Battle->m_SecondFigure);
    StepFor(0.5);
    float delay = 0.0f;
    EXPECT_TRUE(SoundsOf(Game::Core::SoundGroup::EffectsGroup, delay).empty());
    EXPECT_TRUE(SoundsOf(Game::Core::SoundGroup::MusicGroup, delay).empty());
}

TEST_F(BattleEndTest, TheEndWaitsForTheSlowMotionButNotForATimeScaleLeftLow)
{
    Build(0);
    // A time scale another path left below 1, without the knock-out's slow motion.
    NuvroEngine::Time::set_timeScale(0.5f);
    m_Battle->TeamDefeated(m_Battle->m_FirstFigure);
    // A single frame has to be enough, as no slow motion tween is there to wait for.
    Step(1.0 / 60.0);
    EXPECT_NE(nullptr, BattleManager::LastResult().Get()) << "the end does not hang";

    // Cleared so that a result seen below can only come from the second call.
    BattleManager::SetLastResult(nullptr);
    NuvroEngine::Time::set_timeScale(0.25f);
    // Stands in for the knock-out's slow motion by its id. It waits 1 second and then takes 0.5 to
    // bring the scale back to 1, in unscaled time, so it is over at 1.5.
    Tweening::TweenHost::Manager()
        .To<float>([] { return NuvroEngine::Time::timeScale(); }, [](float scale) { NuvroEngine::Time::set_timeScale(scale); }, 1.0f, 0.5f)
        ->SetDelay(1.0f)
        .SetUnscaled(true)
        .SetId(Game::Battle::VisualTexts::kSlowMotionTweenId);
    m_Battle->TeamDefeated(m_Battle->m_SecondFigure);
    // At 1.0 second the tween is still alive, so there is no result yet; 0.6 more passes its end
    // at 1.5.
    StepFor(1.0);
    EXPECT_EQ(nullptr, BattleManager::LastResult().Get()) << "the slow motion still runs";
    StepFor(0.6);
    ASSERT_NE(nullptr, BattleManager::LastResult().Get());
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());
}

TEST_F(BattleEndTest, TheTearDownSetsTheFirstTeamsHealthByTheBattlesKind)
{
    struct Case
    {
        int32_t kind;
        int32_t health;
        int32_t after;
    };
    // Kinds 0, 3 and 5 end at full health from either side of it. Kind 1 brings 150 down to full
    // but leaves 60, and kind 2 leaves 60 too.
    const Case cases[] = {{0, 60, kFullHealth}, {1, 150, kFullHealth}, {1, 60, 60}, {2, 60, 60}, {3, 60, kFullHealth}, {5, 150, kFullHealth}};
    Build(0);
    Ref<Game::Figures::FigureStats> record = (*m_Battle->m_FirstTeam.Get())[1];
    for (const Case& c : cases)
    {
        // The kind is changed on the installed set-up and the tear-down called directly. It does
        // not drop the set-up, so one battle serves all the cases.
        m_Setup->m_Kind = c.kind;
        record->CurrentHealth = c.health;
        m_Battle->TearDown();
        EXPECT_EQ(c.after, record->Health()) << "kind " << c.kind << ", health " << c.health;
    }
}

TEST_F(BattleEndTest, TheTearDownTakesTheFormSideOnesFiguresChangedIntoOff)
{
    Build(0);
    std::vector<Ref<Game::Figures::FigureStats>> changed;
    // Both sides change form in the same way, so a difference after the tear-down comes from the
    // tear-down alone. Index 0 of the list is side one, index 1 side two.
    for (const auto& team : {m_Battle->m_FirstTeam, m_Battle->m_SecondTeam})
    {
        Ref<Game::Figures::FigureStats> record = (*team.Get())[0];
        record->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        record->Definition->BattlePrefabName = Text("Battle/Figures/Own.prefab");
        record->Definition->Variants = ScriptRuntime::New<Game::Figures::FigureDefinition::VariantList>();
        Ref<Game::Figures::FigureVariant> costume = ScriptRuntime::New<Game::Figures::FigureVariant>(Text("Costume"));
        costume->m_BattleModelPath = Text("Battle/Figures/Costume.prefab");
        record->Definition->Variants->Add(costume);
        record->SetVariant(Text("Costume"));
        // Makes sure the change took hold; otherwise the null check below would pass without
        // proving anything.
        ASSERT_NE(nullptr, record->Variant().Get());
        changed.push_back(record);
    }
    m_Battle->TearDown();
    EXPECT_EQ(nullptr, changed[0]->Variant().Get());
    // The prefab name follows the form, so the figure's own path is back once the costume is off.
    EXPECT_EQ("Battle/Figures/Own.prefab", changed[0]->BattlePrefabName()->ToUtf8());
    EXPECT_NE(nullptr, changed[1]->Variant().Get()) << "side two's figures are the opponent's";
}

TEST_F(BattleEndTest, TheTearDownOfASessionBattleSetsTheFriendsPresence)
{
    Game::Online::TestFriendsChat friends;
    Build(0);
    for (int32_t kind : {0, 1, 2, 3, 4, 5})
    {
        // Emptied in each round, so a presence set for an earlier kind cannot pass for this one's.
        friends.presences.clear();
        m_Setup->m_Kind = kind;
        m_Battle->TearDown();
        // Kinds 3, 4 and 5 are the session battles; the lower kinds must not touch the presence at
        // all.
        EXPECT_EQ(kind >= 3 ? std::vector<int32_t>{2} : std::vector<int32_t>{}, friends.presences) << "kind " << kind;
    }
}

TEST_F(BattleEndTest, AQuitFromThePauseMenuPublishesTheBattleAndDropsTheSetUp)
{
    Build(0);
    m_Battle->OnQuitRequested();
    EXPECT_TRUE(m_Battle->IsOver());
    EXPECT_EQ(nullptr, BattleManager::CurrentSetup().Get());
    // The message still carries the set-up, which the quit drops only after publishing.
    EXPECT_EQ((std::vector<std::pair<bool, bool>>{{true, false}}), BattleEndTests::s_Messages) << "no result yet";
}

TEST_F(BattleEndTest, TheHudSlidesOutAndHides)
{
    Build(0);
    // The start positions are read before the end begins, as the slide is relative to them.
    const float firstX = m_FirstActions->transform()->localPosition().x;
    const float secondX = m_SecondActions->transform()->localPosition().x;
    m_Battle->TeamDefeated(m_Battle->m_FirstFigure);
    // At 0.2 seconds the widgets must still be visible: hiding waits for the slide to complete,
    // which it has done by 0.5.
    StepFor(0.2);
    EXPECT_TRUE(m_FirstActions->gameObject()->activeSelf());
    StepFor(0.3);
    // The sides part in opposite directions, 350 to the left and 350 to the right.
    EXPECT_FLOAT_EQ(firstX - 350.0f, m_FirstActions->transform()->localPosition().x);
    EXPECT_FLOAT_EQ(secondX + 350.0f, m_SecondActions->transform()->localPosition().x);
    for (const Ref<NuvroEngine::Component>& widget : {Ref<NuvroEngine::Component>(m_FirstActions), Ref<NuvroEngine::Component>(m_FirstRoster),
                                                      Ref<NuvroEngine::Component>(m_SecondActions), Ref<NuvroEngine::Component>(m_SecondRoster),
                                                      Ref<NuvroEngine::Component>(m_HealItemButton)})
        EXPECT_FALSE(widget->gameObject()->activeSelf());
}
// The game may leave the battle's scene before the end's moves are over: the moves of the
// objects gone stop, and every other tween steps on.
TEST_F(BattleEndTest, TheEndsMovesStopWhenTheirObjectsGoBeforeThem)
{
    Build(0);
    m_Battle->TeamDefeated(m_Battle->m_FirstFigure);
    // Long enough for the moves to have started, too short for them to finish.
    StepFor(0.1);
    // One object of each kind of move goes: the camera with its change of height and a widget from
    // the slide-out.
    NuvroEngine::Object::DestroyImmediate(m_Battle->m_SecondCamera->gameObject().Get());
    NuvroEngine::Object::DestroyImmediate(m_SecondActions->gameObject().Get());
    float other = 0.0f;
    // Needs 0.5 of the 0.6 seconds stepped below. It reaches 1 only if the moves of the destroyed
    // objects do not stop the host from stepping the others.
    Tweening::TweenHost::Manager().To<float>([&] { return other; }, [&](float value) { other = value; }, 1.0f, 0.5f);
    EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { StepFor(0.6); }));
    EXPECT_FLOAT_EQ(1.0f, other);
    EXPECT_FALSE(m_FirstActions->gameObject()->activeSelf()) << "the slide-out still ends by hiding what is left";
}

TEST_F(BattleEndTest, AQuitChargesAHostBattlesPenaltyAndEndsTheSessionsBattleAndRun)
{
    struct Case
    {
        const char* name;
        int32_t kind;
        bool inBattle;
        int32_t rating;  // from 2500, a penalty of 30
        bool runEnded;
    };
    // Only kind 3 with a battle under way pays: 2500 - 30 = 2470. Without a battle under way it
    // keeps its 2500 but still loses the run, as does kind 4. Kind 5 keeps both.
    const Case cases[] = {
        {"a host battle under way: the penalty, kept", 3, true, 2470, true},
        {"a guest battle: nothing charged", 5, true, 2500, false},
        {"a local lobby battle without a result ends the run", 4, true, 2500, true},
        {"a host battle no longer under way: no penalty", 3, false, 2500, true},
        {"a plain battle leaves the session alone", 0, true, 2500, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            // The inner block ends the test session before TearDown ends the runtime.
            Build(c.kind);
            // The player's own session stands beside the installed test one, which gives the penalty.
            Game::Figures::PlayerData::SetInstance(ScriptRuntime::New<Game::Figures::PlayerData>());
            Game::Online::TestMatchSession session;
            session.OnlineBattleInProgress = c.inBattle;
            session.InProgressBattleKind = c.kind;
            session.lossPenalty = 30;
            // Values other than zero, so that a run that was ended can be told from one left
            // alone.
            session.RunCount = 4;
            session.WinStreak = 3;
            // The rating is changed on the player's own session, while the run's fields are
            // changed on the installed one, so the two are checked apart.
            const Game::Online::MatchSession* versus = Game::Figures::PlayerData::Instance()->get_Session();
            m_Battle->OnQuitRequested();

            EXPECT_EQ(c.rating, versus->Rating);
            EXPECT_EQ(c.rating, versus->PresentedRating);
            EXPECT_EQ(c.runEnded, session.RunEnded);
            EXPECT_EQ(c.runEnded ? 0 : 4, session.RunCount);
            EXPECT_EQ(c.runEnded ? 0 : 3, session.WinStreak) << "an ended run breaks the streak";
            EXPECT_EQ(c.runEnded, session.LastBattleLost);
            // The flag is cleared for session battles; the plain battle must leave it as it was
            // set.
            EXPECT_EQ(c.kind == 0 && c.inBattle, session.OnlineBattleInProgress);
            // The player data is static, so this case's instance is taken out before the next one.
            Game::Figures::PlayerData::SetInstance(nullptr);
        }
        TearDown();
        SetUp();
    }
}
TEST_F(BattleEndTest, TheWinnersFigureCheers)
{
    for (bool won : {true, false})
    {
        SCOPED_TRACE(won ? "won" : "lost");
        {
            Build(0);
            const Ref<Game::Battle::BattleFigure>& winner = won ? m_Battle->m_FirstFigure : m_Battle->m_SecondFigure;
            winner->m_Animator = winner->gameObject()->AddComponent<NuvroEngine::Animator>();
            // The animator double has to know the second layer and the cheer's state before the
            // end asks for them.
            m_Animators->SetLayers(winner->m_Animator.Get(), {"Base", Game::Battle::VisualTexts::kLayerB});
            m_Animators->AddKnownState(winner->m_Animator.Get(), 0, std::string("Base Layer.") + BattleManager::kCheerState);
            Ref<NuvroEngine::Animator> animator = winner->m_Animator;
            m_Battle->TeamDefeated(won ? m_Battle->m_SecondFigure : m_Battle->m_FirstFigure);
            StepFor(0.1);

            const std::vector<NuvroEngine::TestAnimatorCalls::PlayCall>& plays = m_Animators->Of(animator.Get()).plays;
            ASSERT_FALSE(plays.empty());
            // Looks at the last play, as other states may have been played on this animator before
            // the cheer.
            EXPECT_EQ(BattleManager::kCheerState, plays.back().stateName);
            // Side two's cheer does not touch the weight, so it stays at 0.
            EXPECT_EQ(won ? 1.0f : 0.0f, winner->LayerWeightB()) << "side one cheers with its second layer";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(BattleEndTest, TheVictoryScreenIsShownOnceWithThePlayersDataTheSetUpAndTheBattlesMode)
{
    for (bool scripted : {false, true})
    {
        SCOPED_TRACE(scripted ? "scripted" : "not scripted");
        Build(3);
        m_Battle->SetScriptedBattle(scripted);
        // The scene's victory screen is a recording one; the cast reaches what it was shown.
        Ref<Game::Battle::RecordingVictoryScreen> screen = NuvroEngine::CastTo<Game::Battle::RecordingVictoryScreen>(m_Battle->m_VictoryScreen.Get());
        m_Battle->TeamDefeated(m_Battle->m_SecondFigure);
        StepFor(0.5);
        EXPECT_EQ(1, screen->m_ShowCount);
        EXPECT_EQ(static_cast<ScriptRuntime::Object*>(Game::Figures::PlayerData::Instance().Get()), screen->ShownPlayerData().Get());
        // The current set-up is already null by now, so this identity can only come from a Show
        // made before it was cleared.
        EXPECT_EQ(static_cast<ScriptRuntime::Object*>(m_Setup.Get()), screen->ShownSetup().Get()) << "shown before the set-up goes";
        EXPECT_EQ(scripted ? 1 : 0, screen->Mode());
        EXPECT_TRUE(Active(m_Battle->m_VictoryScreen));
        // Released before TearDown, as the reference must not outlive the runtime.
        screen = nullptr;
        TearDown();
        SetUp();
    }
    // The loss goes outside the loop: the same screen must not have been shown at all.
    Build(0);
    m_Battle->TeamDefeated(m_Battle->m_FirstFigure);
    StepFor(0.5);
    EXPECT_EQ(0, NuvroEngine::CastTo<Game::Battle::RecordingVictoryScreen>(m_Battle->m_VictoryScreen.Get())->m_ShowCount) << "a loss";
}

TEST_F(BattleEndTest, OnlyTheWinnersVictoryLinePlaysOnTheVoiceChannelAtOnce)
{
    for (bool won : {true, false})
    {
        SCOPED_TRACE(won ? "won" : "lost");
        {
            Build(0);
            Ref<Game::Core::RandomSoundSet> lines = ScriptRuntime::New<Game::Core::RandomSoundSet>();
            // With a single name in the set, the random choice has one possible outcome.
            lines->m_SoundNames->Add(Text("Voices/Win"));
            Ref<Game::Battle::FigureBattleData> data = ScriptRuntime::New<Game::Battle::FigureBattleData>();
            data->voices = ScriptRuntime::New<Game::Battle::FigureVoiceTable>();
            data->voices->m_VictoryVoices = lines;
            Ref<Game::Figures::FigureDefinition> definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
            definition->BattleData = data;
            // Both sides get the same line, so a loser's voice, or side two's after a loss, would
            // show up in the requests.
            for (const auto& team : {m_Battle->m_FirstTeam, m_Battle->m_SecondTeam})
                for (const Ref<Game::Figures::FigureStats>& record : *team.Get())
                    record->Definition = definition;
            m_Battle->TeamDefeated(won ? m_Battle->m_SecondFigure : m_Battle->m_FirstFigure);
            StepFor(0.5);
            float delay = -1.0f;
            EXPECT_EQ(won ? std::vector<std::string>{"Voices/Win"} : std::vector<std::string>{}, SoundsOf(Game::Core::SoundGroup::VoiceGroup, delay));
            if (won)
            {
                // Checked for the win only: after a loss there is no request, and the delay would
                // still be the preset -1.
                EXPECT_FLOAT_EQ(0.0f, delay);
            }
            // The shared definition is taken off both teams before it is destroyed.
            for (const auto& team : {m_Battle->m_FirstTeam, m_Battle->m_SecondTeam})
                for (const Ref<Game::Figures::FigureStats>& record : *team.Get())
                    record->Definition = nullptr;
            NuvroEngine::Object::DestroyImmediate(definition.Get(), true);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(BattleEndTest, ASessionBattlesEndLeavesTheRoomResetsTheMatchSearchAndStopsListeningToTheConnection)
{
    struct Case
    {
        int32_t kind;
        bool won;
        int32_t left;  // rooms left and match searches reset
    };
    // Kinds 3 to 5 leave the room and reset the search once, won or lost; kinds 0 and 2 do
    // neither.
    const Case cases[] = {{3, true, 1}, {4, false, 1}, {5, true, 1}, {0, true, 0}, {2, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + (c.won ? " won" : " lost"));
        {
            // Both doubles live inside the inner block, so they go before the fixture is torn down
            // and each case counts from zero.
            Game::Online::TestOnlineConnectionManager connection;
            Game::Online::TestOnlineMatchState matchState;
            Build(c.kind);
            // The test adds the handler itself, so that the end has one to take off.
            connection.ConnectionLost.Add(Game::Battle::BattleEvent<>::Handler(m_Battle.Get(), &BattleManager::OnConnectionLost));
            m_Battle->TeamDefeated(c.won ? m_Battle->m_SecondFigure : m_Battle->m_FirstFigure);
            StepFor(0.5);
            EXPECT_EQ(c.left, connection.roomsLeft);
            EXPECT_EQ(c.left, matchState.resets);
            // Painted white first, so any change of colour by the handler can be seen in the check
            // that follows.
            m_Battle->m_OpponentNameLabel->set_color(NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
            connection.ConnectionLost.Invoke();
            EXPECT_EQ(1.0f, m_Battle->m_OpponentNameLabel->color().g) << "a connection lost after the end leaves the label alone";
        }
        TearDown();
        SetUp();
    }
}
} // namespace
