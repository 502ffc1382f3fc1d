/*
 * Gives tutorial widgets a small scene whose engine calls return values a test can work out by
 * hand. SetUp lays the fake calls over the loop fixture, and the helpers then make the animators
 * and the game camera a widget needs. A test steers them through SetTime and m_Inactive and reads
 * the result from PlaysOf and Placed. TearDown runs roughly backwards: references are let go
 * first, then the objects are destroyed, and the fakes are removed only when nothing is left to
 * call them.
 */
#pragma once
// Test support: the tutorial's widgets on the real player loop. Animators are script
// animators whose state comes from the test animator calls and whose object queries reach
// a real game object of their own (the animator is bound to that object's transform);
// whether one is active and enabled is the test's to say. Cameras are fake engine
// objects with fixed conversions: world to screen by scale and shift, screen to world by
// halving, and a view 100 units wide and high from the origin for viewport points.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "Game/Core/Ui/GameCamera.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Math/Vector3.h"
#include "PlatformBindings/Core/LayerBindings.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

// A fixture derived from this one that overrides SetUp or TearDown has to call these, the first
// before its own fakes are added and the second after its own objects are gone.
class TutorialWidgetTest : public ScriptLoopTest
{
protected:
    // With these, world (2, 3) is screen (120, 80): 2 * 10 + 100 and 3 * 10 + 50.
    static constexpr float kScreenScale = 10.0f;
    static constexpr float kScreenShiftX = 100.0f;
    static constexpr float kScreenShiftY = 50.0f;
    static constexpr float kViewSize = 100.0f;

    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterLayerInternalCalls();
        RegisterQuaternionInternalCalls();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // An object without an entry in m_Inactive counts as active. The lookup uses find, so
        // asking never adds an entry.
        m_Fakes->Add<bool(ScriptRuntime::Object*)>("NuvroEngine.Behaviour::get_isActiveAndEnabled()", [this](ScriptRuntime::Object* self) {
            auto found = m_Inactive.find(self);
            return found == m_Inactive.end() || !found->second;
        });
        // The camera and the eye are ignored, so every camera converts alike; z passes through
        // unchanged.
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToScreenPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](ScriptRuntime::Object*, const Vector3f* world, int32_t, Vector3f* screen) {
                *screen = Vector3f(world->x * kScreenScale + kScreenShiftX, world->y * kScreenScale + kScreenShiftY, world->z);
            });
        // Deliberately not the inverse of world to screen: screen (120, 80) becomes (60, 40), not
        // (2, 3), so a point taken through both conversions differs from one that was left alone.
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::ScreenToWorldPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](ScriptRuntime::Object*, const Vector3f* screen, int32_t, Vector3f* world) { *world = Vector3f(screen->x * 0.5f, screen->y * 0.5f, screen->z); });
        // A world x of 25 is 0.25 in the view. The viewport conversion after this one is its exact
        // inverse.
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToViewportPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](ScriptRuntime::Object*, const Vector3f* world, int32_t, Vector3f* view) { *view = Vector3f(world->x / kViewSize, world->y / kViewSize, world->z); });
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::ViewportToWorldPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](ScriptRuntime::Object*, const Vector3f* view, int32_t, Vector3f* world) { *world = Vector3f(view->x * kViewSize, view->y * kViewSize, view->z); });
        m_Fakes->Add<void(ScriptRuntime::Object*, float)>("NuvroEngine.Animator::Update(System.Single)");
        Game::Core::GameCamera::ResetStatics();
    }
    void TearDown() override
    {
        // The animators are bound to transforms of the objects destroyed below, so their
        // references go first.
        m_Kept.clear();
        // Null in a test that never called MakeGameCamera.
        if (m_GameCameraObject != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_GameCameraObject.Get());
        m_GameCameraObject = nullptr;
        DestroyCreatedGameObjects();
        Game::Core::GameCamera::ResetStatics();
        // The fakes capture this fixture and are removed while its members still exist, in the
        // reverse order of SetUp.
        m_Fakes.reset();
        m_Animators.reset();
        ScriptLoopTest::TearDown();
    }

    // Where the widgets place a world point seen by the source camera.
    static NuvroEngine::Vector3 Placed(NuvroEngine::Vector3 world)
    {
        // Both conversions in a row: world (2, 3) lands on (60, 40). The depth is always 0,
        // whatever the world point's was.
        return NuvroEngine::Vector3{(world.x * kScreenScale + kScreenShiftX) * 0.5f, (world.y * kScreenScale + kScreenShiftY) * 0.5f, 0.0f};
    }

    // An animator on an active game object of its own.
    ScriptRuntime::Ref<NuvroEngine::Animator> MakeAnimator(const char* name, GameObject** objectOut = nullptr, Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        gameObject->Activate();
        // Allocated without running a constructor; the connection to the transform below is what
        // gives it an engine side.
        ScriptRuntime::Ref<NuvroEngine::Animator> animator(
            static_cast<NuvroEngine::Animator*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Animator>())));
        Scripting::ConnectScriptingWrapper(animator.Get(), TransformOf(gameObject));
        // Holds the animator until TearDown even if the test drops its own reference.
        m_Kept.push_back(animator);
        if (objectOut != nullptr)
            *objectOut = gameObject;
        return animator;
    }
    // The game camera of the scene, made on an object of its own.
    ScriptRuntime::Ref<Game::Core::GameCamera> MakeGameCamera()
    {
        // One call per test: m_GameCameraObject remembers a single host for TearDown to destroy.
        ScriptRuntime::Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Interface Camera"));
        ScriptRuntime::Ref<Game::Core::GameCamera> camera = host->AddComponent<Game::Core::GameCamera>();
        camera->viewCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_GameCameraObject = host;
        return camera;
    }
    static ScriptRuntime::Ref<NuvroEngine::Transform> TransformRefOf(GameObject* gameObject)
    {
        // The cast is unchecked and relies on a transform's wrapper being the script Transform.
        return ScriptRuntime::Ref<NuvroEngine::Transform>(static_cast<NuvroEngine::Transform*>(Scripting::GetScriptingWrapper(TransformOf(gameObject))));
    }
    static ScriptRuntime::Ref<NuvroEngine::GameObject> GameObjectRefOf(GameObject* gameObject)
    {
        return ScriptRuntime::Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }
    void SetTime(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator, const char* state, float normalizedTime)
    {
        m_Animators->SetCurrent(animator.Get(), state, normalizedTime);
    }
    std::vector<NuvroEngine::TestAnimatorCalls::PlayCall>& PlaysOf(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator)
    {
        // A reference to the live record, so plays made later show up in it and a test may clear
        // it between steps.
        return m_Animators->Of(animator.Get()).plays;
    }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    // Holds true for an object the test has made inactive; a false entry means the same as none.
    std::map<const ScriptRuntime::Object*, bool> m_Inactive;
    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> m_Kept;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_GameCameraObject;
};
