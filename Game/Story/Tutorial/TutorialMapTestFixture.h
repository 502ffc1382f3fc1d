#pragma once
// Test support: the district map scene built in code over the tutorial overlay fixture,
// for lessons that lock and unlock the map: a scene context with a recording path finder
// and a camera rig that keep their switches without running, the map hub, the head-up
// display with its hub button on the scaling camera's layer at (4, 6), a pop-up, a panel
// group, a bottom bar and a primary button; the scene flow and saves of the test's own,
// and the switches the map lock turns, one line each.

#include <string>
#include <vector>

#include "Game/Core/SceneState/TestSceneFlowState.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Story/Tutorial/TutorialOverlayTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace TutorialOverlayTestFixture
{
class TutorialMapTest : public TutorialOverlayTest
{
protected:
    void SetUp() override
    {
        TutorialOverlayTest::SetUp();
        Game::Figures::PlayerData::ResetStatics();
        BuildMap();
    }
    void TearDown() override
    {
        Game::Map::GameContext::ResetStatics();
        Game::Map::GameHud::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        m_Context = nullptr;
        m_PathFinder = nullptr;
        m_Camera = nullptr;
        m_Events = nullptr;
        m_Hud = nullptr;
        Game::Figures::PlayerData::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        TutorialOverlayTest::TearDown();
    }

    void BuildMap()
    {
        m_Context = Made("context")->AddComponent<Game::Map::TestGameContext>();
        Game::Map::GameContext::SetInstance(m_Context);
        // The avatar and the camera rig keep their switches without running.
        GameObjectRef avatar = Made("avatar");
        avatar->SetActive(false);
        m_PathFinder = avatar->AddComponent<Game::Map::TestMapPathfinderBase>();
        m_Context->PathFinder = m_PathFinder;
        GameObjectRef rig = Made("rig");
        rig->SetActive(false);
        m_Camera = rig->AddComponent<Game::Map::TouchCameraController>();
        m_Camera->set_PanEnabled(true);
        m_Camera->set_PinchEnabled(true);
        m_Context->TouchCamera = m_Camera;

        GameObjectRef hub = Made("hub");
        hub->SetActive(false);
        m_Events = hub->AddComponent<Game::Map::GameEvents>();
        m_Events->BadgeText = Made("badge")->AddComponent<RichText::RecordingRichText>();
        m_Events->BadgeLabel = Made("badgeLabel")->AddComponent<RichText::RecordingRichText>();
        m_Events->PanelAnimator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Animators.SetCurrent(m_Events->PanelAnimator.Get(), Game::Map::GameEvents::kPanelClosedState, 1.0f);
        hub->SetActive(true);

        GameObjectRef hudObject = Made("hud");
        hudObject->SetActive(false);
        m_Hud = hudObject->AddComponent<Game::Map::GameHud>();
        m_Hud->secondaryButton = Target("hubButton", kScalingLayer, Vector3{4, 6, 0});
        m_Hud->popup = Made("popup");
        m_Hud->popup->SetActive(false);
        m_Hud->panelGroup = Made("panels");
        m_Hud->bottomBar = Made("bar")->transform();
        hudObject->SetActive(true);
        m_Loop.Frame(0.02);
        m_Hud->PrimaryButtonComponent = Made("primary")->AddComponent<Sprite2DToolkit::UIItemComponent>();
    }
    bool MapLocked() { return m_Context->get_MapPaused(); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(0.02);
    }

    // The switches the lock turns, each as a line "name on|off".
    std::vector<std::string> Switches()
    {
        auto line = [](const char* name, bool on) { return std::string(name) + (on ? " on" : " off"); };
        return {line("map input", m_PathFinder->inputEnabled),
                line("map running", !m_Context->get_MapPaused()),
                line("hub running", !m_Events->get_Paused()),
                line("pan", m_Camera->get_PanEnabled()),
                line("zoom", m_Camera->get_PinchEnabled()),
                line("primary button", m_Hud->PrimaryButtonComponent->enabled()),
                line("bar in", m_Hud->bottomBar->transform()->localPosition().y == Game::Map::GameHud::kBarInY),
                line("hub object", m_Events->gameObject()->activeSelf()),
                line("panel group", m_Hud->panelGroup->activeSelf()),
                line("app active", Game::Core::PersistentAppManager::Instance()->ActiveState())};
    }
    static std::vector<std::string> AllSwitches(bool on)
    {
        std::vector<std::string> lines;
        for (const char* name : {"map input", "map running", "hub running", "pan", "zoom", "primary button", "bar in", "hub object", "panel group", "app active"})
            lines.push_back(std::string(name) + (on ? " on" : " off"));
        return lines;
    }
    // The switches as the hub-bound unlock leaves them: all on but the zoom and the
    // primary button.
    static std::vector<std::string> HubBoundSwitches()
    {
        std::vector<std::string> lines = AllSwitches(true);
        lines[4] = "zoom off";
        lines[5] = "primary button off";
        return lines;
    }

    NuvroEngine::TestAnimatorCalls m_Animators;
    Game::Core::TestSceneFlowState m_Flow;
    Game::Figures::TestSaveSystem m_Saves;
    Ref<Game::Map::TestGameContext> m_Context;
    Ref<Game::Map::TestMapPathfinderBase> m_PathFinder;
    Ref<Game::Map::TouchCameraController> m_Camera;
    Ref<Game::Map::GameEvents> m_Events;
    Ref<Game::Map::GameHud> m_Hud;
};
} // namespace TutorialOverlayTestFixture
