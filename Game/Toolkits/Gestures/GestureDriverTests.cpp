// The gestures on the real player loop: the driver's Update feeds the manager once a
// frame with the engine's touches (recorded at the engine's touch calls) and time.

#include "Game/Toolkits/Gestures/GestureDriver.h"

#include <vector>

#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Input/Touch.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
::Touch s_GestureDriverTouch{};
int32_t s_GestureDriverTouchCount = 0;
int32_t GestureDriverTouchCount()
{
    return s_GestureDriverTouchCount;
}
void GestureDriverGetTouch(int32_t, ::Touch* out)
{
    *out = s_GestureDriverTouch;
}

class GestureDriverTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        ScriptRuntime::AddInternalCall("NuvroEngine.Input::get_touchCount()", &GestureDriverTouchCount);
        ScriptRuntime::AddInternalCall("NuvroEngine.Input::GetTouch_Injected(System.Int32,NuvroEngine.Touch&)",
                                       &GestureDriverGetTouch);
        s_GestureDriverTouch = ::Touch{};
        s_GestureDriverTouchCount = 0;
    }
    void TearDown() override
    {
        TouchGestures::GestureHost::Reset();
        ScriptLoopTest::TearDown();
    }
};

TEST_F(GestureDriverTest, OneDriverFeedsEachFramesTouchesAndTime)
{
    TouchGestures::GestureHost::EnsureDriver();
    TouchGestures::GestureHost::EnsureDriver();
    Gestures::LongPressGesture press(TouchGestures::GestureHost::Manager());
    press.SetTimeToPress(0.3f);
    std::vector<Gestures::GestureState> states;
    press.OnStateChanged.Add([&](Gestures::Gesture&, Gestures::GestureState state) { states.push_back(state); });

    s_GestureDriverTouchCount = 1;
    s_GestureDriverTouch.position = Vector2f(40, 40);
    s_GestureDriverTouch.phase = kTouchBegan;
    m_Loop.Frame(0.125);
    s_GestureDriverTouch.phase = kTouchStationary;
    for (int frame = 0; frame < 6; ++frame)
        m_Loop.Frame(0.125);
    // A second driver would have fed the beginning twice, and the press would have failed.
    EXPECT_EQ(states, (std::vector<Gestures::GestureState>{Gestures::GestureState::kPossible,
                                                           Gestures::GestureState::kRecognized}));
}
}
