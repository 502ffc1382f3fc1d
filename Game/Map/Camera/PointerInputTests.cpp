// The map's pointer on the ground through a fake camera that looks straight down from
// 10 units up (screen (x, y) over ground (x / 100, 0, y / 100)), the engine's touches and
// mouse as fakes: the numbered touches' phases and places, the ground point under the held
// pointer found once a frame, a ray along the ground, the instance of the first of two,
// and the front end's ground projection while the pointer input is there.

#include "Game/Map/Camera/PointerInput.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/FrontEnd/Input/GroundPlaneInput.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/Calls/CoreModule/InputCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Map::PointerInput;
using NuvroEngine::TouchPhase;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class PointerInputTest : public ScriptLoopTest
{
protected:
    static constexpr double kFrame = 1.0 / 30.0;

    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        PointerInput::ResetStatics();
        m_Fakes.Add<CameraCalls::ScreenPointToRay_Injected::Signature>(
            CameraCalls::ScreenPointToRay_Injected::kScriptName, [this](ScriptRuntime::Object*, const Vector2f* screen, int32_t, ::Ray* ray) {
                auto* out = reinterpret_cast<NuvroEngine::Ray*>(ray);
                out->m_Origin = {screen->x / 100.0f, 10.0f, screen->y / 100.0f};
                out->m_Direction = alongGround ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{0.0f, -1.0f, 0.0f};
            });
        m_Fakes.Add<InputCalls::GetMouseButton::Signature>(InputCalls::GetMouseButton::kScriptName, [this](int32_t button) { return button == 0 && held; });
        m_Fakes.Add<InputCalls::get_mousePosition_Injected::Signature>(InputCalls::get_mousePosition_Injected::kScriptName, [this](Vector3f* out) {
            *reinterpret_cast<Vector3*>(out) = Vector3{mouse.x, mouse.y, 0.0f};
        });
        m_Fakes.Add<InputCalls::get_touchCount::Signature>(InputCalls::get_touchCount::kScriptName, [this] { return static_cast<int32_t>(touches.size()); });
        m_Fakes.Add<InputCalls::GetTouch_Injected::Signature>(InputCalls::GetTouch_Injected::kScriptName, [this](int32_t index, ::Touch* out) {
            // Filled in place: the record handed in is the script side's touch.
            NuvroEngine::Touch& touch = *static_cast<NuvroEngine::Touch*>(static_cast<void*>(out));
            touch = NuvroEngine::Touch{};
            touch.m_Phase = touches.at(static_cast<size_t>(index)).phase;
            touch.m_Position = {touches.at(static_cast<size_t>(index)).x, touches.at(static_cast<size_t>(index)).y};
        });
    }
    void TearDown() override
    {
        for (const Ref<NuvroEngine::GameObject>& object : m_Objects)
            if (NuvroEngine::Object::op_Implicit(object.Get()))
                NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        PointerInput::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // A pointer input on an object of its own, woken, with the fake camera.
    Ref<PointerInput> MakeInput(const char* name)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        m_Objects.push_back(object);
        Ref<PointerInput> input = object->AddComponent<PointerInput>();
        input->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        return input;
    }
    struct TouchEntry
    {
        TouchPhase phase;
        float x, y;
    };

    ScriptRuntime::FakeInternalCalls m_Fakes;
    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
    std::vector<TouchEntry> touches;
    NuvroEngine::Vector2 mouse{0.0f, 0.0f};
    bool held = false;
    bool alongGround = false;
};

// Each numbered touch's phase tests and place, and a touch past the last: never in a
// phase, at zero.
TEST_F(PointerInputTest, TheTouchesPhasesAndPlacesAndATouchPastTheLastIsInNoPhaseAtZero)
{
    touches = {{TouchPhase::Began, 10.0f, 20.0f}, {TouchPhase::Stationary, 30.0f, 40.0f}};
    struct Row
    {
        int32_t index;
        bool began, held, ended;
        Vector3 place;
    };
    const Row rows[] = {
        {0, true, false, false, {10.0f, 20.0f, 0.0f}},
        {1, false, true, false, {30.0f, 40.0f, 0.0f}},
        {2, false, false, false, {0.0f, 0.0f, 0.0f}},
        {-1, false, false, false, {0.0f, 0.0f, 0.0f}},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.began, PointerInput::TouchBegan(row.index)) << row.index;
        EXPECT_EQ(row.held, PointerInput::TouchHeld(row.index)) << row.index;
        EXPECT_EQ(row.ended, PointerInput::TouchEnded(row.index)) << row.index;
        const Vector3 place = PointerInput::TouchPosition(row.index);
        EXPECT_FLOAT_EQ(row.place.x, place.x) << row.index;
        EXPECT_FLOAT_EQ(row.place.y, place.y) << row.index;
        EXPECT_FLOAT_EQ(0.0f, place.z) << row.index;
    }
    for (TouchPhase phase : {TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Canceled})
    {
        touches = {{phase, 1.0f, 2.0f}};
        EXPECT_EQ(phase == TouchPhase::Moved, PointerInput::TouchHeld(0));
        EXPECT_EQ(phase != TouchPhase::Moved, PointerInput::TouchEnded(0));
    }
}

// The point under the held pointer is found once a frame: read twice while the pointer
// moves it stays the frame's first; the next frame finds it anew, and with the button up
// the last one found stays.
TEST_F(PointerInputTest, ThePointerGroundPointIsFoundOnceAFrame)
{
    Ref<PointerInput> input = MakeInput("Pointer");
    m_Loop.Frame(kFrame);
    held = true;
    mouse = {100.0f, 200.0f};
    const Vector3 first = input->get_PointerGroundPoint();
    EXPECT_FLOAT_EQ(1.0f, first.x);
    EXPECT_FLOAT_EQ(0.0f, first.y);
    EXPECT_FLOAT_EQ(2.0f, first.z);
    mouse = {300.0f, 400.0f};
    EXPECT_FLOAT_EQ(1.0f, input->get_PointerGroundPoint().x) << "the same frame's point";
    m_Loop.Frame(kFrame);
    EXPECT_FLOAT_EQ(3.0f, input->get_PointerGroundPoint().x) << "the next frame's";
    held = false;
    mouse = {500.0f, 600.0f};
    m_Loop.Frame(kFrame);
    EXPECT_FLOAT_EQ(3.0f, input->get_PointerGroundPoint().x) << "the last point found, with the button up";
}

// A ray along the ground reaches it nowhere: the point is the ray's origin.
TEST_F(PointerInputTest, ARayAlongTheGroundGivesItsOrigin)
{
    Ref<PointerInput> input = MakeInput("Pointer");
    alongGround = true;
    const Vector3 point = input->ScreenToGround(NuvroEngine::Vector2{100.0f, 300.0f});
    EXPECT_FLOAT_EQ(1.0f, point.x);
    EXPECT_FLOAT_EQ(10.0f, point.y);
    EXPECT_FLOAT_EQ(3.0f, point.z);
}

// The last pointer input woken is the instance; the end of one that no longer is leaves
// the instance as it is. The front end projects through the instance's camera while one is
// there, and through its default (every point at the origin) once none is.
TEST_F(PointerInputTest, TheInstanceIsTheLastWokenAndAnotherOnesEndDoesNotClearIt)
{
    Ref<PointerInput> first = MakeInput("First");
    EXPECT_EQ(first.Get(), PointerInput::get_Instance().Get());
    EXPECT_FLOAT_EQ(4.0f, Game::FrontEnd::GroundPlaneInput::Installed().ScreenToGround(Vector3{400.0f, 500.0f, 0.0f}).x) << "the ground under the map's camera";
    Ref<PointerInput> second = MakeInput("Second");
    EXPECT_EQ(second.Get(), PointerInput::get_Instance().Get());
    NuvroEngine::Object::DestroyImmediate(first->gameObject().Get());
    EXPECT_EQ(second.Get(), PointerInput::get_Instance().Get()) << "the first was no longer the instance";
    NuvroEngine::Object::DestroyImmediate(second->gameObject().Get());
    EXPECT_EQ(nullptr, PointerInput::get_Instance().Get());
    const Vector3 origin = Game::FrontEnd::GroundPlaneInput::Installed().ScreenToGround(Vector3{400.0f, 500.0f, 0.0f});
    EXPECT_FLOAT_EQ(0.0f, origin.x) << "no map camera: the default's origin";
}
} // namespace
