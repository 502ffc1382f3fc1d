#pragma once
// Test support: the battle lessons on the code-built battle whose first side stands ready
// to act (a ready marker at 50 on a meter 300 wide, its start at (10, 5)), begun, with the
// opponent's participant on the second hub, pools of the pointer, the label and the
// gesture hint (the pointer's and the label's texts record what they were set to), the
// tutorial sheet's texts of the lessons ("<key> text") and a tap that the test presses
// for one frame; a lesson can also run as the tutorial manager's one step in the battle
// scene. The engine's time scale and the app's state are put back after each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/ActionMarkerTestSupport.h"
#include "Game/Battle/Players/BattlePlayer.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "PlatformBindings/Core/LayerBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace BattleLessonTestFixture
{
using Game::Story::TutorialGestureHint;
using Game::Story::TutorialLabel;
using Game::Story::TutorialPointer;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

inline bool s_BattleLessonTapDown = false;
inline bool BattleLessonTapDown(int32_t)
{
    return s_BattleLessonTapDown;
}
inline ScriptRuntime::Object* NoBattleLessonSteps(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    return ScriptRuntime::NewArray<Ref<NuvroEngine::Object>>(0).DetachFloating();
}

// The layer the lessons' widgets are drawn on.
inline constexpr int32_t kLessonLayer = 9;
inline constexpr float kMeterWidth = 300.0f;
inline const Vector3 kMeterStart{10, 5, 0};

class BattleLessonTest : public ActionMarkerTest
{
protected:
    explicit BattleLessonTest(std::vector<const char*> textKeys, int32_t firstTeamSize = 1)
        : m_TextKeys(std::move(textKeys)), m_FirstTeamSize(firstTeamSize)
    {
    }

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        ActionMarkerTest::SetUp();
        RegisterLayerInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", &BattleLessonTapDown);
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object* name) {
            return static_cast<System::String*>(name)->ToUtf8() == Game::Story::kTutorialLayer ? kLessonLayer : -1;
        });
        s_BattleLessonTapDown = false;
        std::string entries;
        for (const char* key : m_TextKeys)
            entries += std::string("<entry key='") + key + "'>" + key + " text</entry>";
        m_Texts.m_Settings.tables = {"Common", "Battle", Game::Story::kTutorialSheet};
        m_Texts.AddTable("EN", Game::Story::kTutorialSheet, "<texts>" + entries + "</texts>");
        m_Texts.Install();
        Game::Figures::PlayerData::ResetStatics();
        Game::Core::PersistentAppManager::Instance()->SetActiveState(true);

        SetUpFirstSideMarker(41, m_FirstTeamSize);
        m_Battle->m_IsStarted = true;
        m_Opponent = m_SecondActions->gameObject()->AddComponent<Game::Battle::BattlePlayer>();
        m_Manager->m_MeterBar->transform()->set_position(kMeterStart);
        m_Manager->m_MaxMeter = kMeterWidth;
        m_Manager->SetMeterFraction(1.0f);
        // The side's own fill would refill the meter between the lesson's steps.
        m_Manager->set_enabled(false);

        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        GameObjectRef pointer = Template<TutorialPointer>("TutorialPointer");
        pointer->GetComponent<TutorialPointer>()->Text = pointer->AddComponent<RichText::RecordingRichText>();
        pool->CreatePool(pointer, 0);
        GameObjectRef label = Template<TutorialLabel>("TutorialLabel");
        label->GetComponent<TutorialLabel>()->Text = label->AddComponent<RichText::RecordingRichText>();
        pool->CreatePool(label, 0);
        pool->CreatePool(Template<TutorialGestureHint>("TutorialGestureHint"), 0);
    }
    void TearDown() override
    {
        if (m_TutorialManager != nullptr)
        {
            m_TutorialManager->Stop();
            m_TutorialManager = nullptr;
            Game::Story::TutorialManager::ResetStatics();
            Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        }
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        for (const char* name : {"TutorialPointer", "TutorialLabel", "TutorialGestureHint"})
            for (const GameObjectRef& copy : pool->FreeObjects(name))
                m_Made.push_back(copy);
        for (const Ref<NuvroEngine::Component>& shown : {Ref<NuvroEngine::Component>(Pointer()), Ref<NuvroEngine::Component>(Label()), Ref<NuvroEngine::Component>(Hint())})
            if (shown != nullptr)
                m_Made.push_back(shown->gameObject());
        m_Opponent = nullptr;
        Game::Figures::PlayerData::ResetStatics();
        ActionMarkerTest::TearDown();
        m_Fakes.reset();
    }

    template<typename T>
    GameObjectRef Template(const char* name)
    {
        GameObjectRef made = Made(name);
        made->SetActive(false);
        made->AddComponent<T>();
        return made;
    }
    // The widgets a lesson shows (the pools' templates are inactive).
    static Ref<TutorialPointer> Pointer() { return NuvroEngine::Object::FindObjectOfType<TutorialPointer>(); }
    static Ref<TutorialLabel> Label() { return NuvroEngine::Object::FindObjectOfType<TutorialLabel>(); }
    static Ref<TutorialGestureHint> Hint() { return NuvroEngine::Object::FindObjectOfType<TutorialGestureHint>(); }
    static std::string TextOf(const Ref<RichText::RichTextBase>& text) { return static_cast<RichText::RecordingRichText*>(text.Get())->Recorded().text; }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(0.02);
    }
    // A press that lasts one frame, then a frame without.
    void Tap()
    {
        s_BattleLessonTapDown = true;
        m_Loop.Frame(0.02);
        s_BattleLessonTapDown = false;
        m_Loop.Frame(0.02);
    }
    static bool AppActive() { return Game::Core::PersistentAppManager::Instance()->ActiveState(); }
    static float TimeScale() { return NuvroEngine::Time::timeScale(); }
    bool OpponentActs() const { return m_Opponent->DecisionsEnabled(); }

    // The step as the tutorial manager's only one in the battle scene, started by it.
    void StartThroughManager(const Ref<Game::Story::TutorialStep>& step)
    {
        if (m_TutorialManager == nullptr)
        {
            RegisterScriptableObjectInternalCalls();
            ScriptRuntime::AddInternalCall("NuvroEngine.Resources::LoadAll", &NoBattleLessonSteps);
            Game::Story::TutorialManager::ResetStatics();
            Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
            m_TutorialManager = Made("tutorial")->AddComponent<Game::Story::TutorialManager>();
        }
        if (step->Id == nullptr)
        {
            step->Id = System::String::New("BattleLesson");
            step->set_name(step->Id);
        }
        step->Scenes->Add(System::String::New("Battle"));
        Ref<Game::Story::TutorialManager::StepArray> steps = ScriptRuntime::NewArray<Ref<Game::Story::TutorialStep>>(1);
        (*steps)[0] = step;
        m_TutorialManager->Steps = steps;
        m_TutorialManager->set_CurrentScene(System::String::New("Battle"));
        m_TutorialManager->TryStartStep();
        ASSERT_EQ(step.Get(), m_TutorialManager->get_CurrentStep().Get()) << "the manager started the step";
    }
    // The manager cancels its step, as a scene change or its stop does.
    void StopThroughManager() { m_TutorialManager->Stop(); }
    static int32_t PartSaved(const char* key) { return Game::Figures::SaveSystem::GetInt(std::string(key) + Game::Story::kTutorialCompletionSuffix); }

    // Runs the routine and notes its end.
    ScriptRuntime::IEnumerator RunToEnd(ScriptRuntime::IEnumerator routine)
    {
        co_yield routine;
        m_Ended = true;
    }

    std::vector<const char*> m_TextKeys;
    int32_t m_FirstTeamSize;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Game::Figures::TestSaveSystem m_Saves;
    Ref<Game::Battle::BattlePlayer> m_Opponent;
    Ref<Game::Story::TutorialManager> m_TutorialManager;
    bool m_Ended = false;
};
} // namespace BattleLessonTestFixture
