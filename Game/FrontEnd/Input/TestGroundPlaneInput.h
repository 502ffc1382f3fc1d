#pragma once
// Test support: touches played from a timeline on the real player loop, and a flat ground.
// Each entry is one frame's touches (finger, phase, position in pixels) followed by a frame
// of the loop of the entry's length; the touches reach the detector through the engine's
// input calls, faked here. The ground is seen straight from above, one world unit per 100
// pixels (screen (x, y) is ground (x / 100, 0, y / 100)), with a camera roll the test sets.
// The screen has 100 dots per inch unless the test says otherwise.

#include <vector>

#include "Game/FrontEnd/Input/GroundPlaneInput.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

struct Touch;

namespace Game::FrontEnd
{
class TestGroundPlaneInput : public GroundPlaneInput
{
public:
    TestGroundPlaneInput() { GroundPlaneInput::Install(this); }
    ~TestGroundPlaneInput() override { GroundPlaneInput::Install(nullptr); }

    NuvroEngine::Vector3 ScreenToGround(NuvroEngine::Vector3 screen) const override { return {screen.x / 100.0f, 0.0f, screen.y / 100.0f}; }
    float GroundCameraRoll() const override { return m_Roll; }

    float m_Roll = 0.0f;
};

struct TimelineTouch
{
    int32_t finger;
    NuvroEngine::TouchPhase phase;
    float x, y;
};

class TouchTimelineTest : public ScriptLoopTest
{
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.FrontEnd.dll");
        ScriptLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        s_Timeline = this;
        ScriptRuntime::AddInternalCall("NuvroEngine.Screen::get_dpi()", &Dpi);
        ScriptRuntime::AddInternalCall("NuvroEngine.Input::get_touchCount()", &TouchCount);
        ScriptRuntime::AddInternalCall("NuvroEngine.Input::GetTouch_Injected(System.Int32,NuvroEngine.Touch&)", &GetTouch);
    }
    void TearDown() override
    {
        ScriptLoopTest::TearDown();
        s_Timeline = nullptr;
    }

    // One frame with these touches down.
    void Touches(std::vector<TimelineTouch> touches, double seconds = kFrame)
    {
        m_Touches = std::move(touches);
        m_Loop.Frame(seconds);
        m_Touches.clear();
    }
    void Touch(NuvroEngine::TouchPhase phase, float x, float y, double seconds = kFrame) { Touches({{0, phase, x, y}}, seconds); }
    void Frames(int count, double seconds = kFrame)
    {
        for (int i = 0; i < count; ++i)
            Touches({}, seconds);
    }

    static float Dpi() { return s_Timeline->m_Dpi; }
    static int32_t TouchCount() { return static_cast<int32_t>(s_Timeline->m_Touches.size()); }
    // The record handed in is the script side's touch; it is filled in place (a touch
    // built aside and copied over reads back its own fresh stores, which stalls).
    static void GetTouch(int32_t index, ::Touch* out)
    {
        const TimelineTouch& entry = s_Timeline->m_Touches.at(static_cast<size_t>(index));
        NuvroEngine::Touch& touch = *static_cast<NuvroEngine::Touch*>(static_cast<void*>(out));
        touch = NuvroEngine::Touch{};
        touch.m_FingerId = entry.finger;
        touch.m_Phase = entry.phase;
        touch.m_Position = {entry.x, entry.y};
        touch.m_RawPosition = touch.m_Position;
    }

    static inline TouchTimelineTest* s_Timeline = nullptr;
    std::vector<TimelineTouch> m_Touches;
    float m_Dpi = 100.0f;
    TestGroundPlaneInput m_Ground;
};
} // namespace Game::FrontEnd
