#pragma once
// Test support: a battle scene built in code on the real player loop. Every side
// component the battle manager drives is a recording one on its own active object (named
// after the manager's field, so the shared call log reads "firstActions.Disable(true)"),
// the panels the manager hides at start record when they go, and the manager's object is
// activated last, with every field wired, so that its Awake and OnEnable see the scene.
// Both sides get a team of 1 to 4 figure records (levels 1, 2, 3, 4 in team order, full
// health) with the first record of each on the field; a test that lets the manager's start
// build the battle gets them as the scene's default teams instead. Later battle tests build on it and
// add what they need before BuildBattleScene.

#include <string>
#include <vector>

#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/RecordingBattleComponents.h"
#include "Game/Battle/TestBattleManager.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/FrontEnd/PauseMenu/TestPauseMenu.h"
#include "Game/Tower/TowerBattleContext.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

class BattleSceneTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.FrontEnd.dll");
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Battle.dll");
        ScriptLoopTest::SetUp();
        ResetBattleStatics();
        Game::Battle::RecordedBattleCalls().clear();
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        if (Game::Core::PersistentAppManager::Instance() != nullptr)
            NuvroEngine::Object::DestroyImmediate(Game::Core::PersistentAppManager::Instance()->gameObject().Get());
        if (Game::Battle::TokenSpawner::Existing() != nullptr)
            NuvroEngine::Object::DestroyImmediate(Game::Battle::TokenSpawner::Existing()->gameObject().Get());
        // A sound player the battle made goes with this run of the runtime.
        Game::Core::SoundPlayer::ResetStatics();
        m_Battle = nullptr;
        m_FirstActions = m_SecondActions = nullptr;
        m_FirstRoster = m_SecondRoster = nullptr;
        m_HealItemButton = nullptr;
        m_FirstGauge = m_SecondGauge = nullptr;
        m_PauseMenu = nullptr;
        m_Stage = nullptr;
        m_BuildCalls.clear();
        ResetBattleStatics();
        Game::Battle::RecordedBattleCalls().clear();
        ScriptLoopTest::TearDown();
    }

    static void ResetBattleStatics()
    {
        Game::Battle::BattleManager::ResetStatics();
        Game::Battle::TokenSpawner::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Tower::TowerBattleContext::ResetStatics();
    }


    // The side components, the panels and the stage, then the manager; the manager is
    // awake and enabled when this returns, and the calls made so far are in m_BuildCalls.
    void BuildBattleScene(int32_t firstTeamSize = 1, int32_t secondTeamSize = 1)
    {
        using namespace Game::Battle;
        m_FirstActions = AddSceneScript<RecordingActionManager>("firstActions");
        m_SecondActions = AddSceneScript<RecordingActionManager>("secondActions");
        m_FirstRoster = AddSceneScript<RecordingTeamRoster>("firstRoster");
        m_SecondRoster = AddSceneScript<RecordingTeamRoster>("secondRoster");
        m_FirstGauge = AddSceneScript<RecordingAccessoryGauge>("firstGauge");
        m_SecondGauge = AddSceneScript<RecordingAccessoryGauge>("secondGauge");
        m_FirstGauge->set_IsFirstSide(true);
        m_HealItemButton = AddSceneScript<RecordingHealItemButton>("healItemButton");
        m_PauseMenu = AddSceneScript<Game::FrontEnd::TestPauseMenu>("pauseMenu");
        m_Stage = AddSceneScript<BattleStage>("stageRoot");

        GameObject* managerObject = MakeGameObject("battleManager");
        // By hand, the teams, figures and widgets are arranged here, not by the manager's
        // start; through the start, the scene's default teams hold the records.
        if (m_ArrangeByHand)
            m_Battle = AddScriptOn<HandArrangedBattleManager>(managerObject);
        else
            m_Battle = AddScriptOn<BattleManager>(managerObject);
        m_Battle->m_FirstActions = m_FirstActions;
        m_Battle->m_SecondActions = m_SecondActions;
        m_Battle->m_FirstRoster = m_FirstRoster;
        m_Battle->m_SecondRoster = m_SecondRoster;
        m_Battle->m_FirstGauge = m_FirstGauge;
        m_Battle->m_SecondGauge = m_SecondGauge;
        m_Battle->m_HealItemButton = m_HealItemButton;
        m_Battle->m_PauseMenu = m_PauseMenu;
        m_Battle->m_FirstCamera = AddSceneScript<RecordingBattleCamera>("firstCamera");
        m_Battle->m_SecondCamera = AddSceneScript<RecordingBattleCamera>("secondCamera");
        m_Battle->m_FirstCamera->set_IsFirstSide(true);
        m_Battle->m_SplitView = AddSceneScript<RecordingSplitScreenView>("splitView");
        m_Battle->m_PauseFader = AddSceneScript<RecordingScreenFader>("pauseFader");
        m_Battle->m_DefeatScreen = AddSceneScript<RecordingPanel>("defeatScreen");
        m_Battle->m_VictoryScreen = AddSceneScript<RecordingVictoryScreen>("victoryScreen");
        m_Battle->m_HiddenAtStartA = AddSceneScript<RecordingPanel>("hiddenAtStartA");
        m_Battle->m_HiddenAtStartB = AddSceneScript<RecordingPanel>("hiddenAtStartB");
        m_Battle->m_OpponentNameLabel = ScriptRuntime::New<RichText::RichTextBase>();
        if (m_ArrangeByHand)
        {
            m_Battle->m_FirstTeam = MakeTeam(firstTeamSize, 1);
            m_Battle->m_SecondTeam = MakeTeam(secondTeamSize, 101);
            m_Battle->m_FirstFigure = AddSceneScript<BattleFigure>("firstFigure");
            m_Battle->m_FirstFigure->set_Stats((*m_Battle->m_FirstTeam.Get())[0]);
            m_Battle->m_SecondFigure = AddSceneScript<BattleFigure>("secondFigure");
            m_Battle->m_SecondFigure->set_Stats((*m_Battle->m_SecondTeam.Get())[0]);
        }
        else
        {
            m_Battle->m_DefaultFirstTeam = MakeTeam(firstTeamSize, 1);
            m_Battle->m_DefaultSecondTeam = MakeTeam(secondTeamSize, 101);
        }
        if (m_KeepStageRootEmpty)
            m_Battle->m_StageRoot = nullptr;
        else
            m_Battle->m_StageRoot = m_Stage;
        managerObject->Activate();
        m_BuildCalls = TakeRecordedCalls();
    }

    // A team of records with serial numbers from firstUid, levels 1 up and full health.
    static Game::Battle::BattleSetup::TeamList MakeTeam(int32_t size, int32_t firstUid)
    {
        EXPECT_TRUE(size >= 1 && size <= 4) << "a battle team holds 1 to 4 figures";
        auto team = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::FigureStats>>>();
        for (int32_t i = 0; i < size; ++i)
        {
            ScriptRuntime::Ref<Game::Figures::FigureStats> record = ScriptRuntime::New<Game::Figures::FigureStats>(firstUid + i);
            record->Level = i + 1;
            record->CurrentHealth = kFullHealth;
            team->Add(record);
        }
        return team;
    }
    static constexpr int32_t kFullHealth = 100;

    // Calls of the recording components since the last clear.
    static std::vector<std::string> TakeRecordedCalls()
    {
        std::vector<std::string> calls = std::move(Game::Battle::RecordedBattleCalls());
        Game::Battle::RecordedBattleCalls().clear();
        return calls;
    }

    bool m_KeepStageRootEmpty = false;
    // Off: the real manager builds the battle through its start on the first frame, from
    // the scene's default teams (or the set-up the test puts in place).
    bool m_ArrangeByHand = true;
    std::vector<std::string> m_BuildCalls;
    ScriptRuntime::Ref<Game::Battle::BattleManager> m_Battle;
    ScriptRuntime::Ref<Game::Battle::RecordingActionManager> m_FirstActions;
    ScriptRuntime::Ref<Game::Battle::RecordingActionManager> m_SecondActions;
    ScriptRuntime::Ref<Game::Battle::RecordingTeamRoster> m_FirstRoster;
    ScriptRuntime::Ref<Game::Battle::RecordingTeamRoster> m_SecondRoster;
    ScriptRuntime::Ref<Game::Battle::RecordingAccessoryGauge> m_FirstGauge;
    ScriptRuntime::Ref<Game::Battle::RecordingAccessoryGauge> m_SecondGauge;
    ScriptRuntime::Ref<Game::Battle::RecordingHealItemButton> m_HealItemButton;
    ScriptRuntime::Ref<Game::FrontEnd::TestPauseMenu> m_PauseMenu;
    ScriptRuntime::Ref<Game::Battle::BattleStage> m_Stage;
};
