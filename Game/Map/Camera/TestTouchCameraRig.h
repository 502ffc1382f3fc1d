#pragma once
// Test support: the map's touch camera rig on the real player loop with scripted touches.
// The screen has 100 dots per inch and no finger on the engine's input; the map camera
// looks straight down, one world unit per 100 pixels (screen (x, y) is ground (x / 100,
// y / 100)). The rig's pivot starts at the origin with the camera 12 units behind it;
// sounds are recorded. Touches go to the game's gesture manager directly, each frame
// beside a frame of the player loop of the same length.

#include <memory>
#include <vector>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "PlatformBindings/Core/MathBindings.h"

namespace Game::Map
{
class TouchCameraRigTest : public ScriptLoopTest
{
protected:
    static constexpr float kFrame = 0.05f;

    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.Screen::get_dpi()", &Dpi);
        ScriptRuntime::AddInternalCall("NuvroEngine.Input::get_touchCount()", &NoTouches);
        // The camera follow asks for the smooth-camera preference, which the rig has not.
        ScriptRuntime::AddInternalCall("NuvroEngine.PlayerPrefs::HasKey(System.String)", &NoPreference);
        ScriptRuntime::AddInternalCall(
            "NuvroEngine.Camera::ScreenPointToRay_Injected(NuvroEngine.Vector2&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Ray&)", &DownRay);
        Tweening::TweenHost::Reset();
        Tweening::TweenHost::EnsureDriver();
        TouchGestures::GestureHost::Reset();
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();

        m_RigObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Camera rig"));
        m_RigObject->SetActive(false);
        m_CameraObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Map camera"));
        m_CameraObject->transform()->SetParent(m_RigObject->transform(), false);
        m_CameraObject->transform()->set_localPosition({0, 0, -12});
        m_RigObject->transform()->set_localEulerAngles({30, 0, 0});
        m_Follow = m_RigObject->AddComponent<MapCameraFollow>();
        m_Rig = m_RigObject->AddComponent<TouchCameraController>();
        m_Rig->CameraTransform = m_CameraObject->transform();
        m_Rig->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_RigObject->SetActive(true);
        // The loop's first frame, whose time step is the engine's own.
        m_Loop.Frame(kFrame);
    }
    void TearDown() override
    {
        m_Rig = nullptr;
        m_Follow = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_RigObject.Get());
        m_RigObject = nullptr;
        m_CameraObject = nullptr;
        m_Sounds.reset();
        TouchGestures::GestureHost::Reset();
        Tweening::TweenHost::Reset();
        ScriptLoopTest::TearDown();
    }

    static float Dpi() { return 100.0f; }
    static int32_t NoTouches() { return 0; }
    static bool NoPreference(ScriptRuntime::Object*) { return false; }
    static void DownRay(ScriptRuntime::Object*, const Vector2f* screen, int32_t, ::Ray* ray)
    {
        auto* out = reinterpret_cast<NuvroEngine::Ray*>(ray);
        out->m_Origin = {screen->x / 100.0f, 10.0f, screen->y / 100.0f};
        out->m_Direction = {0.0f, -1.0f, 0.0f};
    }

    // One frame of touches, then a frame of the player loop.
    void Touch(const std::vector<Gestures::PointerInput>& pointers, float seconds = kFrame)
    {
        TouchGestures::GestureHost::Manager().Update(seconds, pointers);
        m_Loop.Frame(seconds);
    }
    void Frames(float seconds, float frame = kFrame)
    {
        for (; seconds > 1e-4f; seconds -= frame)
            Touch({}, frame);
    }
    // A pinch of two fingers 800 pixels apart, the second moving by each step's pixels
    // in a frame, released at the end unless asked otherwise.
    void Pinch(const std::vector<float>& steps, float frame = kFrame, bool release = true)
    {
        using Gestures::PointerPhase;
        float second = 900.0f;
        Touch({{1, {100, 500}, PointerPhase::kBegan}, {2, {second, 500}, PointerPhase::kBegan}}, frame);
        // The first move starts the gesture; the steps change it.
        second += 5.0f;
        Touch({{1, {100, 500}, PointerPhase::kStationary}, {2, {second, 500}, PointerPhase::kMoved}}, frame);
        for (float step : steps)
        {
            second += step;
            Touch({{1, {100, 500}, PointerPhase::kStationary}, {2, {second, 500}, PointerPhase::kMoved}}, frame);
        }
        if (release)
            Touch({{1, {100, 500}, PointerPhase::kEnded}, {2, {second, 500}, PointerPhase::kEnded}}, 0.0f);
    }
    void Tap(float x, float y)
    {
        Touch({{7, {x, y}, Gestures::PointerPhase::kBegan}});
        Touch({{7, {x, y}, Gestures::PointerPhase::kEnded}});
    }
    float TargetZ() const { return m_Rig->TargetLocalPosition.z; }
    NuvroEngine::Vector3 Pivot() { return m_RigObject->transform()->position(); }

    std::unique_ptr<Game::Core::RecordingSoundPlayer> m_Sounds;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_RigObject;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_CameraObject;
    ScriptRuntime::Ref<MapCameraFollow> m_Follow;
    ScriptRuntime::Ref<TouchCameraController> m_Rig;
};
} // namespace Game::Map
