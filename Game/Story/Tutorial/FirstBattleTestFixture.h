#pragma once
// Test support: the whole way of the first battle in one scene built in code, for the
// first-battle lessons under the tutorial manager: the district map and the loadout hub
// (the hub fixture's, the hub opened on demand with its home panel shown and its root
// off), the versus screen (built and destroyed as its scene comes and goes) and a battle
// of recording side components whose first gauge is the special-move panel at (8, 3) on
// the scaling camera's layer. Scene changes reach the manager as the engine's active-scene
// notice; the test's touches are the player's input timeline, played on the loop's clock:
// a touch that begins is the frame's tap, one that ends on a control of the scene is its
// click (none while the control's behaviour is off; the first item cell raises the item
// panel's choice). A point p on the scaling camera's layer shows at (10 p.x + 100,
// 10 p.y + 50) on the screen, 720 high, whose top left the timeline counts from.

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Classes/InputTimeline.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/RecordingBattleComponents.h"
#include "Game/Battle/TestBattleManager.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Story/Tutorial/FirstBattleLessons.h"
#include "Game/Story/Tutorial/TutorialHubTestFixture.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Game/Story/Tutorial/VersusLessonTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"

namespace TutorialOverlayTestFixture
{
inline constexpr float kFirstBattleScreenHeight = 720.0f;
inline std::map<int32_t, std::string> s_FirstBattleScenes;
inline ScriptRuntime::Object* FirstBattleSceneName(int32_t handle)
{
    return System::String::New(s_FirstBattleScenes[handle]).DetachFloating();
}
inline ScriptRuntime::Object* NoLoadedSteps(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    return ScriptRuntime::NewArray<Ref<NuvroEngine::Object>>(0).DetachFloating();
}
inline int32_t FirstBattleLayerOf(ScriptRuntime::Object* name)
{
    if (static_cast<System::String*>(name)->ToUtf8() == LessonSteps::kVersusLayer)
        return kLayerB;
    return HubLayerOf(name);
}

class FirstBattleTest : public VersusScreenOn<TutorialHubTest>
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Battle.dll");
        m_MoreImages.push_back("Game.FrontEnd.dll");
        VersusScreenOn<TutorialHubTest>::SetUp();
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", &FirstBattleLayerOf);
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::LoadAll", &NoLoadedSteps);
        ScriptRuntime::AddInternalCall("NuvroEngine.SceneManagement.Scene::GetNameInternal", &FirstBattleSceneName);
        s_FirstBattleScenes.clear();
        SetUpScreenSprites();
        Game::Online::PvpBattleScreen::ResetStatics();
        Game::Battle::BattleManager::ResetStatics();
        Game::Battle::RecordedBattleCalls().clear();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
        Game::Core::PersistentAppManager::Instance()->SetActiveState(true);
        TutorialManager::ResetStatics();
        m_Manager = Made("tutorial")->AddComponent<TutorialManager>();
        Frames(1);
    }
    void TearDown() override
    {
        m_Manager->Stop();
        m_Manager = nullptr;
        TutorialManager::ResetStatics();
        DestroyScreen();
        m_Battle = nullptr;
        m_Gauge = nullptr;
        Game::Battle::BattleManager::ResetStatics();
        Game::Battle::RecordedBattleCalls().clear();
        Game::Online::PvpBattleScreen::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        s_FirstBattleScenes.clear();
        VersusScreenOn<TutorialHubTest>::TearDown();
        m_Sprites.reset();
    }

    // The first-battle step as the bundle holds it, the manager's only one, started in the
    // map scene.
    Ref<FirstBattleLessons> StartLessons()
    {
        Ref<FirstBattleLessons> step = NuvroEngine::ScriptableObject::CreateInstance<FirstBattleLessons>();
        step->Id = System::String::New("FirstBattle");
        step->set_name(System::String::New("FirstBattle"));
        for (const char* scene : {"Map", "LoadoutHub", "VersusLobby", "Battle"})
            step->Scenes->Add(System::String::New(scene));
        step->HubButtonOffset = Vector3{0, 2, 0};
        step->GateOffset = Vector3{0, -1.5f, 0};
        m_Steps.push_back(step);
        Ref<TutorialManager::StepArray> steps = ScriptRuntime::NewArray<Ref<Game::Story::TutorialStep>>(1);
        (*steps)[0] = step;
        m_Manager->Steps = steps;
        m_Manager->set_CurrentScene(System::String::New("Map"));
        m_Manager->TryStartStep();
        return step;
    }

    // The active scene changes to the named one, as the engine announces it.
    void ChangeScene(const std::string& name)
    {
        const int32_t handle = static_cast<int32_t>(s_FirstBattleScenes.size()) + 1;
        s_FirstBattleScenes[handle] = name;
        NuvroEngine::SceneManagement::Scene next;
        next.m_Handle = handle;
        m_Manager->OnActiveSceneChanged(NuvroEngine::SceneManagement::Scene{}, next);
    }

    // The hub, opened on its home panel with the home root off.
    void OpenHub()
    {
        BuildHub();
        m_Hub->HomeRoot->SetActive(false);
        m_Hub->CurrentPanel = System::String::New(LoadoutHubScreen::kHomePanel);
    }
    // The versus screen anew, its slot button at (1, -3) and its items at (3, -3) and
    // (4, -3), apart from the hub's controls.
    void OpenVersusScreen()
    {
        DestroyScreen();
        BuildScreen();
        m_Screen->ItemPicker->SlotButton->transform()->set_position(Vector3{1, -3, 0});
        for (int64_t i = 0; i < m_Screen->ItemPicker->Items->Length(); ++i)
            (*m_Screen->ItemPicker->Items)[i]->Button->transform()->set_position(Vector3{3.0f + static_cast<float>(i), -3, 0});
    }
    // A started battle with the hand-arranged manager: the special-move panel holds a move
    // of 100 charge, empty and not yet shown.
    void StartBattle()
    {
        using namespace Game::Battle;
        GameObjectRef host = Made("battleManager");
        host->SetActive(false);
        m_Battle = host->AddComponent<HandArrangedBattleManager>();
        m_Battle->m_FirstActions = Made("firstActions")->AddComponent<RecordingActionManager>();
        m_Battle->m_SecondActions = Made("secondActions")->AddComponent<RecordingActionManager>();
        m_Battle->m_FirstRoster = Made("firstRoster")->AddComponent<RecordingTeamRoster>();
        m_Battle->m_SecondRoster = Made("secondRoster")->AddComponent<RecordingTeamRoster>();
        GameObjectRef gauge = HubObject("firstGauge", Vector3{8, 3, 0});
        m_Gauge = gauge->AddComponent<RecordingAccessoryGauge>();
        m_Gauge->set_IsFirstSide(true);
        m_Gauge->m_ItemId = 0;
        m_Gauge->m_Item = ScriptRuntime::New<Game::Core::AccessoryItem>();
        m_Gauge->m_Item->m_MaxCharge = 100;
        m_Gauge->m_IsSetUp = true;
        m_Gauge->m_IconBackground = gauge->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Gauge->m_Button = gauge->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Battle->m_FirstGauge = m_Gauge;
        m_Battle->m_SecondGauge = Made("secondGauge")->AddComponent<RecordingAccessoryGauge>();
        host->SetActive(true);
        m_Battle->m_IsStarted = true;
    }

    // What the scene reacts to at a time of the run, beside the player's touches.
    struct SceneMoment
    {
        double at;
        std::function<void()> action;
    };
    // Plays the timeline and the scene's moments frame by frame (0.02 s) up to the end time.
    void Play(const InputTimeline& timeline, std::vector<SceneMoment> moments, double end)
    {
        TimelineCursor cursor(timeline);
        size_t next = 0;
        int frame = 0;
        for (double now = 0.0; now < end; now = ++frame * 0.02)
        {
            while (next < moments.size() && moments[next].at <= now + 1e-9)
                moments[next++].action();
            bool began = false;
            while (const TimelineEvent* event = cursor.NextDue(now + 1e-9))
            {
                if (event->type != TimelineEventType::kTouch)
                    continue;
                if (event->phase == TimelineTouchPhase::kBegan)
                    began = true;
                else if (event->phase == TimelineTouchPhase::kEnded)
                    m_Clicks.push_back(Release(static_cast<float>(event->x), kFirstBattleScreenHeight - static_cast<float>(event->y)));
            }
            s_HubTapDown = began;
            m_Loop.Frame(0.02);
            s_HubTapDown = false;
        }
    }
    // The timeline's point of a point on the scaling camera's layer.
    static std::pair<int, int> TouchPoint(Vector3 world)
    {
        return {static_cast<int>(std::lround(world.x * 10 + 100)), static_cast<int>(std::lround(kFirstBattleScreenHeight - (world.y * 10 + 50)))};
    }

    Ref<TutorialManager> m_Manager;
    Ref<Game::Battle::HandArrangedBattleManager> m_Battle;
    Ref<Game::Battle::RecordingAccessoryGauge> m_Gauge;
    // What each ended touch reached: the control's name, "(nothing)" or "(off) <name>".
    std::vector<std::string> m_Clicks;

private:
    // The control of the scene under a released touch: the one whose position shows within
    // 3 points of it, on an active object.
    std::string Release(float x, float y)
    {
        struct Control
        {
            const char* name;
            Ref<Sprite2DToolkit::UIItemComponent> item;
        };
        std::vector<Control> controls;
        auto add = [&controls](const char* name, const Ref<Sprite2DToolkit::UIItemComponent>& item) {
            if (item != nullptr && NuvroEngine::Object::op_Implicit(item.Get()))
                controls.push_back({name, item});
        };
        add("hub button", m_Hud->secondaryButton->GetComponent<Sprite2DToolkit::UIItemComponent>());
        if (m_Hub != nullptr)
        {
            add("gate holder", m_Hub->GateHolder);
            add("equip button", m_Hub->EquipButton);
            Ref<Game::Collection::ItemCell> cell = (*(*m_Hub->ItemPanel->get_Pages())[0]->Cells)[0];
            if (Near(cell->transform()->position(), x, y) && cell->gameObject()->activeInHierarchy())
            {
                m_Hub->ItemPanel->RaiseItemChosen(cell);
                return "item cell";
            }
        }
        if (NuvroEngine::Object::op_Implicit(m_Screen.Get()))
        {
            add("slot button", m_Screen->ItemPicker->SlotButton);
            add("first item", (*m_Screen->ItemPicker->Items)[0]->Button);
            add("action button", m_Screen->TeamPanel->ActionButton);
        }
        if (NuvroEngine::Object::op_Implicit(m_Gauge.Get()))
            add("special move", m_Gauge->m_Button);
        for (const Control& control : controls)
        {
            if (!control.item->gameObject()->activeInHierarchy() || !Near(control.item->transform()->position(), x, y))
                continue;
            if (!control.item->enabled())
                return std::string("(off) ") + control.name;
            control.item->Item().SimulateClick();
            return control.name;
        }
        return "(nothing)";
    }
    static bool Near(Vector3 world, float x, float y)
    {
        return std::fabs(world.x * 10 + 100 - x) <= 3.0f && std::fabs(world.y * 10 + 50 - y) <= 3.0f;
    }
};
} // namespace TutorialOverlayTestFixture
