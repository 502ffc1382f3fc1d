#pragma once
// Test support: the code-built battle scene with what the battle's visuals need of the
// engine. Cameras, animators and renderers are real components (the cameras' screen
// mapping, the animators' states and layers, and the renderers' materials are the fakes'
// tables); tweens are stepped on the engine's clock after every frame; a recording sound
// player, a battle tuning and a localization host with a battle table are installed.
// Objects the script side makes are destroyed when the test ends.

#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/BattleSceneTestSupport.h"
#include "Game/Battle/CutInOverlay.h"
#include "Game/Battle/DamagePopup.h"
#include "Game/Battle/FakeBattleGraphics.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/RichText/RecordingRichText.h"

class BattleVisualsTest : public BattleSceneTest
{
protected:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using GameObjectRef = ScriptRuntime::Ref<NuvroEngine::GameObject>;

    void RegisterMoreTestClasses() override
    {
        BattleSceneTest::RegisterMoreTestClasses();
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
        RegisterRendererClass();
        RegisterMeshRendererClass();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        BattleSceneTest::SetUp();
        SetCameraScreenSizeFunction([] { return Vector2f(1280, 720); });
        RegisterCameraInternalCalls();
        RegisterMathBindingsInternalCalls();
        RegisterQuaternionInternalCalls();
        RegisterRandomInternalCalls();
        RegisterScriptableObjectInternalCalls();
        m_Graphics = std::make_unique<Game::Battle::FakeBattleGraphics>();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Tuning = std::make_unique<Game::Battle::TestBattleTuning>();
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();
        m_Texts.AddTable("EN", "Common", "<texts/>");
        m_Texts.AddTable("EN", "Battle", m_BattleTable);
        m_Texts.Install();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::GameCamera::ResetStatics();
        Game::Battle::BattleHitPresenter::ResetStatics();
        Game::Battle::CutInOverlay::ResetStatics();
        Game::Battle::DamagePopup::ResetStatics();
        Tweening::TweenHost::Reset();
        NuvroEngine::Random::InitState(1234);
    }
    void TearDown() override
    {
        Tweening::TweenHost::Reset();
        NuvroEngine::Time::set_timeScale(1.0f);
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            m_Made.push_back(pool->gameObject());
        if (Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance(); presenter != nullptr)
            m_Made.push_back(presenter->gameObject());
        for (const GameObjectRef& made : m_Made)
            if (NuvroEngine::Object::op_Implicit(made.Get()))
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::GameCamera::ResetStatics();
        Game::Battle::BattleHitPresenter::ResetStatics();
        Game::Battle::CutInOverlay::ResetStatics();
        Game::Battle::DamagePopup::ResetStatics();
        DestroyCreatedGameObjects();
        m_Sounds.reset();
        m_Tuning.reset();
        m_Animators.reset();
        m_Graphics.reset();
        SetCameraScreenSizeFunction(nullptr);
        BattleSceneTest::TearDown();
    }

    // A game object made the way script code makes one, destroyed when the test ends.
    GameObjectRef Made(const char* name, const GameObjectRef& parent = nullptr)
    {
        GameObjectRef made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->transform()->SetParent(parent->transform(), false);
        if (parent == nullptr)
            m_Made.push_back(made);
        return made;
    }
    // A camera on its own object, mapping world points to the screen by the scale and
    // offset given.
    ScriptRuntime::Ref<NuvroEngine::Camera> MakeCamera(const char* name, float scale = 1.0f, NuvroEngine::Vector3 offset = {0, 0, 0})
    {
        ScriptRuntime::Ref<NuvroEngine::Camera> camera = Made(name)->AddComponent<NuvroEngine::Camera>();
        m_Graphics->MapCamera(camera.Get(), {scale, offset});
        return camera;
    }
    // The battle scene with a HUD camera and the split view's two cameras (the first maps
    // world points to the screen one to one, the second shifts them by 1000 in x).
    void BuildVisualBattle(int32_t firstTeamSize = 1, int32_t secondTeamSize = 1)
    {
        BuildBattleScene(firstTeamSize, secondTeamSize);
        m_Battle->m_HudCamera = MakeCamera("hudCamera");
        m_Battle->m_SplitView->m_CameraA = MakeCamera("cameraA");
        m_Battle->m_SplitView->m_CameraB = MakeCamera("cameraB", 1.0f, {1000, 0, 0});
        m_Battle->m_FirstCamera->m_ViewCamera = m_Battle->m_SplitView->m_CameraA;
        m_Battle->m_SecondCamera->m_ViewCamera = m_Battle->m_SplitView->m_CameraB;
    }
    // Pools of the damage popup and of the battle's effects, each with one free copy.
    void AddBattlePools()
    {
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        pool->CreatePool(MakePopupTemplate(), 1);
        for (const char* effect : {"HitMinor", "HitMajor", "Vanish", "Damage", "Avoid"})
        {
            GameObjectRef made = Made(effect);
            made->SetActive(false);
            pool->CreatePool(made, 1);
        }
    }
    // The damage popup: three groups with an animator each, the mark, four texts.
    GameObjectRef MakePopupTemplate()
    {
        GameObjectRef root = Made("DamagePopup");
        root->SetActive(false);
        Ref<Game::Battle::DamagePopup> popup = root->AddComponent<Game::Battle::DamagePopup>();
        popup->m_BaseGroup = Made("baseGroup", root);
        popup->m_TotalGroup = Made("totalGroup", root);
        popup->m_ExtraGroup = Made("extraGroup", root);
        popup->m_ExtraMark = Made("extraMark", root)->transform();
        popup->m_BaseAnimator = popup->m_BaseGroup->AddComponent<NuvroEngine::Animator>();
        popup->m_TotalAnimator = popup->m_TotalGroup->AddComponent<NuvroEngine::Animator>();
        popup->m_ExtraAnimator = popup->m_ExtraGroup->AddComponent<NuvroEngine::Animator>();
        popup->m_MainText = popup->m_BaseGroup->AddComponent<RichText::RecordingRichText>();
        popup->m_TotalText = popup->m_TotalGroup->AddComponent<RichText::RecordingRichText>();
        popup->m_ExtraText = popup->m_ExtraGroup->AddComponent<RichText::RecordingRichText>();
        popup->m_PhraseText = Made("phrase", popup->m_ExtraGroup)->AddComponent<RichText::RecordingRichText>();
        return root;
    }
    // The popups out of the pool: active ones, in the order of the scene's objects.
    std::vector<Ref<Game::Battle::DamagePopup>> ShownPopups()
    {
        std::vector<Ref<Game::Battle::DamagePopup>> shown;
        Ref<ScriptRuntime::Array<Ref<Game::Battle::DamagePopup>>> popups = NuvroEngine::Object::FindObjectsOfType<Game::Battle::DamagePopup>();
        for (const Ref<Game::Battle::DamagePopup>& popup : *popups.Get())
            shown.push_back(popup);
        return shown;
    }

    // Advances the player loop by a frame of the given length, then the tweens of the
    // update and of the late update.
    void Step(double seconds)
    {
        m_Loop.Frame(seconds);
        Tweening::TweenHost::Step();
        Tweening::TweenHost::LateStep();
    }
    void StepFor(double seconds, double frame = 1.0 / 60.0)
    {
        for (double left = seconds; left > 1e-9; left -= frame)
            Step(frame);
    }
    static ScriptRuntime::Ref<System::String> Text(const std::string& text) { return System::String::New(text); }
    std::vector<std::string> PlayedSounds() const
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds->m_Requests)
            names.push_back(request.name);
        return names;
    }

    std::string m_BattleTable =
        "<texts><entry key='battle_avoided'>Missed!</entry><entry key='battle_amount_word'>Full</entry>"
        "<entry key='battle_notice_fixed'>Stunned</entry><entry key='stat_speed'>Speed</entry></texts>";
    std::unique_ptr<Game::Battle::FakeBattleGraphics> m_Graphics;
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<Game::Battle::TestBattleTuning> m_Tuning;
    std::unique_ptr<Game::Core::RecordingSoundPlayer> m_Sounds;
    Game::Core::TestLocalizationHost m_Texts;
    std::vector<GameObjectRef> m_Made;
};
