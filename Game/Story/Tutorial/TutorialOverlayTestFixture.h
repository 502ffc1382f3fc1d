/*
 * Builds the scene that each overlay test runs in and takes it apart afterwards. SetUp installs
 * the faked engine calls first, then makes the cameras, an overlay that stays inactive until its
 * cameras and dimmer are set, and the pools. A test makes targets on the layer of one of the
 * scene's cameras, calls the overlay's static operations and reads the outcome from m_Overlay,
 * with frames of m_Loop in between to run starts, coroutines and tweens. TearDown drops the
 * objects before the fakes and the base runtime.
 */
#pragma once
// Test support: the tutorial overlay on the player loop with real engine cameras (each
// drawing one layer) and fixed conversions: world to screen by (10x + 100, 10y + 50),
// screen to world by halving, so a target at (x, y) shows at (5x + 50, 5y + 25) in either
// overlay camera. The scene has a fixed-pixel 2D camera, a scaling one and a camera
// without a 2D camera, the overlay with its dimmer, and pools of the hint, the label and
// the caption (whose text records what it was set to).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Story/Tutorial/TutorialOverlay.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/LayerBindings.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace TutorialOverlayTestFixture
{
using namespace Game::Story;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using GameObjectRef = Ref<NuvroEngine::GameObject>;

// The overlay's two layers are apart from the scene cameras' layers 3 to 5, so an object's layer
// alone tells which camera draws it.
inline constexpr int32_t kLayerA = 8;
inline constexpr int32_t kLayerB = 9;
// Layers of the scene's own cameras: a fixed-pixel 2D camera, a scaling 2D camera and a
// camera without a 2D camera.
inline constexpr int32_t kFixedLayer = 3;
inline constexpr int32_t kScalingLayer = 4;
inline constexpr int32_t kPlainLayer = 5;
// The two depths differ so that a hint's z tells its camera: -10 + 200 = 190 on A and -20 + 200 =
// 180 on B.
inline constexpr float kCameraAZ = -10.0f;
inline constexpr float kCameraBZ = -20.0f;

// HubScreenQuery is a plain function pointer and can carry no state, so the answer lives here.
// SetUp puts it back to false for each test.
inline bool s_HubScreenOpen = false;
inline bool HubScreenOpen()
{
    return s_HubScreenOpen;
}

class TutorialOverlayTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
    }
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        SetCameraScreenSizeFunction([] { return Vector2f(1280, 720); });
        RegisterCameraInternalCalls();
        RegisterMathBindingsInternalCalls();
        RegisterQuaternionInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // z passes through both conversions unchanged and the camera object is ignored: (2, 3, 7)
        // becomes (120, 80, 7) on the screen and (60, 40, 7) in either overlay camera's world.
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToScreenPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](ScriptRuntime::Object*, const Vector3f* world, int32_t, Vector3f* screen) {
                *screen = Vector3f(world->x * 10 + 100, world->y * 10 + 50, world->z);
            });
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::ScreenToWorldPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](ScriptRuntime::Object*, const Vector3f* screen, int32_t, Vector3f* world) { *world = Vector3f(screen->x * 0.5f, screen->y * 0.5f, screen->z); });
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object* name) {
            const std::string text = static_cast<System::String*>(name)->ToUtf8();
            return text == TutorialOverlay::kLayerA ? kLayerA : text == TutorialOverlay::kLayerB ? kLayerB : -1;
        });
        // The tween host and the overlay's hub query are static, so what an earlier test left is
        // cleared before the scene is made.
        Tweening::TweenHost::Reset();
        Tweening::TweenHost::EnsureDriver();
        TutorialOverlay::ResetStatics();
        s_HubScreenOpen = false;

        MakeCamera("fixedCamera", kFixedLayer, 0.0f, TutorialOverlay::kCameraAScaleMode);
        MakeCamera("scalingCamera", kScalingLayer, 0.0f, 1);
        // With an engine camera but no 2D camera, a target on this layer falls to camera B.
        Made("plainCamera")->AddComponent<NuvroEngine::Camera>()->set_cullingMask(1 << kPlainLayer);
        m_Overlay = MakeOverlay("overlay");
        m_Overlay->cameraA = MakeCamera("overlayCameraA", kLayerA, kCameraAZ, 0);
        m_Overlay->cameraB = MakeCamera("overlayCameraB", kLayerB, kCameraBZ, 0);
        // Moved off the origin so that the caption test can see its position come from camera B.
        // The faked conversions do not read it, so hints and labels are not shifted.
        m_Overlay->cameraB->transform()->set_position(Vector3{7, 11, kCameraBZ});
        GameObjectRef dimmerObject = Made("dimmer");
        dimmerObject->AddComponent<Sprite2DToolkit::SpriteComponent>()->Sprite().SetAlpha(0.0f);
        m_Overlay->dimmer = dimmerObject->AddComponent<Game::Battle::ScreenFader>();
        dimmerObject->SetActive(false);
        m_Overlay->gameObject()->SetActive(true);

        // Each pool starts with no copies, so whatever FreeObjects lists later was given back by
        // the overlay.
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        pool->CreatePool(Template<TutorialGestureHint>(TutorialOverlay::kHintPoolName), 0);
        pool->CreatePool(Template<TutorialLabel>(TutorialOverlay::kLabelPoolName), 0);
        GameObjectRef caption = Template<TutorialCaption>(TutorialOverlay::kCaptionPoolName);
        caption->GetComponent<TutorialCaption>()->Text = caption->AddComponent<RichText::RecordingRichText>();
        pool->CreatePool(caption, 0);
        // One frame lets the overlay's Start run before the test's body.
        m_Loop.Frame(0.02);
    }
    void TearDown() override
    {
        // The pool's copies hold what their behaviours started; they go with the test.
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        for (const char* name : {TutorialOverlay::kHintPoolName, TutorialOverlay::kLabelPoolName, TutorialOverlay::kCaptionPoolName})
            for (const GameObjectRef& copy : pool->FreeObjects(name))
                NuvroEngine::Object::DestroyImmediate(copy.Get());
        // No reference may outlive the runtime that the base class takes down, so they go first.
        m_Overlay = nullptr;
        m_Made.clear();
        TutorialOverlay::ResetStatics();
        Tweening::TweenHost::Reset();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }

    // m_Made keeps the object referenced until TearDown, even when the test drops the result.
    // Layer 0 is in the mask of none of the fixture's cameras.
    GameObjectRef Made(const char* name, int32_t layer = 0)
    {
        GameObjectRef made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->set_layer(layer);
        m_Made.push_back(made);
        return made;
    }
    Ref<Sprite2DToolkit::ToolkitCameraComponent> MakeCamera(const char* name, int32_t layer, float z, int autoScaleMode)
    {
        GameObjectRef host = Made(name);
        // One bit per camera: layer 3 gives the mask 8, so a target's layer leads to one camera of
        // the scene.
        host->AddComponent<NuvroEngine::Camera>()->set_cullingMask(1 << layer);
        host->transform()->set_position(Vector3{0, 0, z});
        Ref<Sprite2DToolkit::ToolkitCameraComponent> camera = host->AddComponent<Sprite2DToolkit::ToolkitCameraComponent>();
        Sprite2D::ResolutionOverride size;
        size.autoScaleMode = autoScaleMode;
        camera->m_Overrides = {size};
        return camera;
    }
    Ref<TutorialOverlay> MakeOverlay(const char* name)
    {
        GameObjectRef host = Made(name);
        host->SetActive(false);
        return host->AddComponent<TutorialOverlay>();
    }
    template<typename T>
    GameObjectRef Template(const char* name)
    {
        GameObjectRef made = Made(name);
        made->SetActive(false);
        made->AddComponent<T>();
        return made;
    }
    // A target drawn by the camera of the layer, with a child to see the layer spread.
    GameObjectRef Target(const char* name, int32_t layer, Vector3 position)
    {
        GameObjectRef target = Made(name, layer);
        target->transform()->set_position(position);
        GameObjectRef child = Made("child", layer);
        child->transform()->SetParent(target->transform());
        return target;
    }
    // Works for objects made by Target, whose first child carries the layer.
    static int32_t ChildLayer(const GameObjectRef& gameObject) { return gameObject->transform()->GetChild(0)->gameObject()->layer(); }
    // Hands, drags and arrows come from this one pool, so the count covers them all.
    size_t FreeHints() { return Game::Core::ObjectPool::Instance()->FreeObjects(TutorialOverlay::kHintPoolName).size(); }
    float DimmerAlpha() { return m_Overlay->dimmer->Sprite()->Sprite().Alpha(); }
    void StepFor(double seconds)
    {
        // 0.3 seconds takes 15 or 16 frames, as rounding in the sum decides the last one; either
        // way it outlasts a fade of 0.2 seconds.
        for (double t = 0; t < seconds; t += 0.02)
            m_Loop.Frame(0.02);
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<GameObjectRef> m_Made;
    Ref<TutorialOverlay> m_Overlay;
};

} // namespace TutorialOverlayTestFixture
