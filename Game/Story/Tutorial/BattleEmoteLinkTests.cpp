// The battle emotes' link over the real managers, as the emote panel reads it: the panel
// is taken away in the scripted opening battle and while the tutorial shows a step, shows
// otherwise, and follows the tutorial's step changes and the battle's pause through it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/Abilities/Emotes/EmoteBattleLink.h"
#include "Game/Abilities/Emotes/EmoteWidgets.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Story/Tutorial/TestTutorialStep.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Abilities::EmotePanel;
using Game::Battle::BattleManager;
using Game::Story::TestTutorialStep;
using Game::Story::TutorialManager;
using ScriptRuntime::Ref;
using GameObjectRef = Ref<NuvroEngine::GameObject>;

// Answers the resource lookup with an empty array and not null, so a caller that walks the result
// simply finds nothing.
ScriptRuntime::Object* NoLinkSteps(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    return ScriptRuntime::NewArray<Ref<NuvroEngine::Object>>(0).DetachFloating();
}

// File-wide because the handler is a plain function with no target to count on; the case that
// reads it sets it to zero first.
int s_LinkPauses = 0;
void CountLinkPause()
{
    ++s_LinkPauses;
}

class BattleEmoteLinkTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // Listed ahead of the base SetUp, so the images are known by the time it runs.
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Abilities.dll");
        m_MoreImages.push_back("Game.Story.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::LoadAll", &NoLinkSteps);
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_height()", [] { return 1334; });
        // The managers are found through statics, so one left by an earlier case would make the
        // link report a battle or a tutorial that this case never made.
        BattleManager::ResetStatics();
        TutorialManager::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
    }
    // Clear destroys engine objects and so runs before the base TearDown; the fakes are released
    // last, once nothing is left to call them.
    void TearDown() override
    {
        Clear();
        Game::Figures::PlayerData::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        ScriptLoopTest::TearDown();
        m_Fakes.reset();
    }
    // Everything a case made, and the managers it installed.
    void Clear()
    {
        m_Battle = nullptr;
        m_Tutorial = nullptr;
        // A case may have destroyed an object itself, as the step-change case does with its first
        // panel, while this list still holds the reference; the check skips those.
        for (const GameObjectRef& made : m_Made)
            if (NuvroEngine::Object::op_Implicit(made.Get()))
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        // The step is not a game object and is not in the list of made ones, so it is destroyed on
        // its own.
        if (m_Step != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Step.Get(), true);
        m_Step = nullptr;
        BattleManager::ResetStatics();
        TutorialManager::ResetStatics();
    }
    GameObjectRef Made(const char* name)
    {
        GameObjectRef made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        m_Made.push_back(made);
        return made;
    }
    // A battle manager on an inactive object, the scene's one, marked scripted or not.
    void MakeBattle(bool scripted)
    {
        // The host is switched off before the component is added, and the manager is then made the
        // current one by hand.
        GameObjectRef host = Made("battle");
        host->SetActive(false);
        m_Battle = host->AddComponent<BattleManager>();
        m_Battle->SetScriptedBattle(scripted);
        BattleManager::SetInstance(m_Battle);
    }
    // Unlike the battle manager, this one sits on an active object and is not installed by hand;
    // the frame lets it start up.
    void MakeTutorial()
    {
        m_Tutorial = Made("tutorial")->AddComponent<TutorialManager>();
        m_Loop.Frame(0.02);
    }
    // Needs MakeTutorial first. The step is made once and reused until Clear, so showing it again
    // passes the same object.
    void ShowStep()
    {
        if (m_Step == nullptr)
            m_Step = TestTutorialStep::Make("Lesson", {"Battle"}, {"P1"});
        m_Tutorial->SetCurrentStep(m_Step);
    }
    // A bare panel, woken and started up to its tutorial check after the frame's end.
    Ref<EmotePanel> MakePanel()
    {
        // Whatever the panel should find while starting up, such as a scripted battle or a shown
        // step, has to exist before this call.
        Ref<EmotePanel> panel = Made("emotePanel")->AddComponent<EmotePanel>();
        m_Loop.Frame(0.02);
        m_Loop.Frame(0.02);
        return panel;
    }
    bool Shown(const Ref<EmotePanel>& panel) { return panel->gameObject()->activeSelf(); }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Game::Figures::TestSaveSystem m_Saves;
    Ref<BattleManager> m_Battle;
    Ref<TutorialManager> m_Tutorial;
    Ref<TestTutorialStep> m_Step;
    std::vector<GameObjectRef> m_Made;
};

TEST_F(BattleEmoteLinkTest, ThePanelHidesInTheOpeningBattleAndDuringAStepAndShowsOtherwise)
{
    // No test code installs the link: a static object in BattleEmoteLink.cpp does so when the
    // library loads, and this fails if that did not happen.
    ASSERT_NE(nullptr, Game::Abilities::EmoteBattleLink::Installed());
    // The last row is an ordinary battle with a step showing: the panel is hidden yet stays
    // enabled, since only the scripted battle clears m_Enabled. That is why the loop checks the
    // two separately.
    const struct
    {
        bool scripted;
        bool tutorial;
        bool step;
        bool shown;
    } cases[] = {
        {false, false, false, true},
        {false, true, false, true},
        {true, false, false, false},
        {true, true, false, false},
        {false, true, true, false},
    };
    for (const auto& c : cases)
    {
        MakeBattle(c.scripted);
        if (c.tutorial)
            MakeTutorial();
        if (c.step)
            ShowStep();
        Ref<EmotePanel> panel = MakePanel();
        EXPECT_EQ(c.shown, Shown(panel)) << "scripted " << c.scripted << ", tutorial " << c.tutorial << ", step " << c.step;
        EXPECT_EQ(!c.scripted, panel->m_Enabled) << "scripted " << c.scripted;
        // Without this the next row would inherit the managers: a row with no tutorial would still
        // find the last one and its step.
        Clear();
    }
}

TEST_F(BattleEmoteLinkTest, TheTutorialsStepChangesReachThePanel)
{
    MakeBattle(false);
    MakeTutorial();
    Ref<EmotePanel> panel = MakePanel();
    ASSERT_TRUE(Shown(panel));
    // The panel is already up, so it can only learn of the step through the relay: the manager's
    // StepChanged reaches the link, which passes on true for a live step.
    ShowStep();
    EXPECT_FALSE(Shown(panel)) << "a step starts";
    // A null step converts to false on its way through the link, which brings the panel back.
    m_Tutorial->SetCurrentStep(nullptr);
    EXPECT_TRUE(Shown(panel)) << "the step ends";

    // A second panel (the next battle) asks again; the relay stays single.
    NuvroEngine::Object::DestroyImmediate(panel->gameObject().Get());
    // Starting up, this panel makes the link take its relay off and put it back, so the count is 1
    // and not 2.
    Ref<EmotePanel> next = MakePanel();
    EXPECT_EQ(1u, m_Tutorial->StepChanged.Count());
    ShowStep();
    EXPECT_FALSE(Shown(next));
}

TEST_F(BattleEmoteLinkTest, TheBattlesNotificationsAreRelayedOncePerManager)
{
    Game::Abilities::EmoteBattleLink* link = Game::Abilities::EmoteBattleLink::Installed();
    ASSERT_NE(nullptr, link);
    // With no manager installed the link answers false before it binds anything.
    EXPECT_FALSE(link->HasBattle());
    // The handler sits on the link and not on a manager, so it keeps counting when the battle
    // manager is replaced below.
    link->Paused.Add(ScriptRuntime::InterlockedEvent<>::Handler(&CountLinkPause));
    s_LinkPauses = 0;
    MakeBattle(false);
    // The first ask binds the relays; the next two find the same address and generation and return
    // early. Bound on each ask, one pause would count as 3.
    for (int ask = 0; ask < 3; ++ask)
        EXPECT_TRUE(link->HasBattle()) << "asked every frame";
    EXPECT_FALSE(link->IsOpeningBattle());
    m_Battle->m_Paused.Invoke();
    EXPECT_EQ(1, s_LinkPauses);
    for (const Game::Battle::BattleEvent<>* event : {&m_Battle->m_BattleStarted, &m_Battle->m_ResultPublished, &m_Battle->m_Paused, &m_Battle->m_Resumed})
        EXPECT_EQ(1u, event->Count());

    // The next battle's manager gets its own relays (the first one is kept alive, so the
    // two are told apart by address).
    Ref<BattleManager> first = m_Battle;
    // This replaces the installed manager, so the link sees a new address on the next ask and
    // binds again.
    MakeBattle(true);
    EXPECT_TRUE(link->HasBattle());
    EXPECT_TRUE(link->IsOpeningBattle());
    m_Battle->m_Paused.Invoke();
    // The counter was not reset: one pause came from each manager, 1 + 1 = 2.
    EXPECT_EQ(2, s_LinkPauses);
    // The link outlives the case, so a handler left on it would go on counting pauses in later
    // ones.
    link->Paused.Remove(ScriptRuntime::InterlockedEvent<>::Handler(&CountLinkPause));
}
} // namespace
