// The UI items on the real player loop: the driver's Update feeds the UI manager once a
// frame with the engine's touches (recorded at the engine's touch calls).

#include "Game/Toolkits/Sprite2D/UIDriver.h"

#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Input/Touch.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
::Touch s_UIDriverTouch{};
int32_t s_UIDriverTouchCount = 0;
int32_t UIDriverTouchCount()
{
    return s_UIDriverTouchCount;
}
void UIDriverGetTouch(int32_t, ::Touch* out)
{
    *out = s_UIDriverTouch;
}

class UIDriverTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        ScriptRuntime::AddInternalCall("NuvroEngine.Input::get_touchCount()", &UIDriverTouchCount);
        ScriptRuntime::AddInternalCall("NuvroEngine.Input::GetTouch_Injected(System.Int32,NuvroEngine.Touch&)",
                                       &UIDriverGetTouch);
        s_UIDriverTouch = ::Touch{};
        s_UIDriverTouchCount = 0;
    }
    void TearDown() override
    {
        Sprite2DToolkit::Sprite2DHost::Reset();
        ScriptLoopTest::TearDown();
    }
};

TEST_F(UIDriverTest, OneDriverFeedsEachFramesTouches)
{
    Sprite2DToolkit::Sprite2DHost::EnsureDriver();
    Sprite2DToolkit::Sprite2DHost::EnsureDriver();
    Sprite2D::UIItem button(Sprite2DToolkit::Sprite2DHost::UI());
    button.SetHitRect({0, 0, 100, 100});
    int presses = 0, clicks = 0;
    button.OnPress.Add([&] { ++presses; });
    button.OnClick.Add([&] { ++clicks; });

    s_UIDriverTouchCount = 1;
    s_UIDriverTouch.position = Vector2f(50, 50);
    s_UIDriverTouch.phase = kTouchBegan;
    m_Loop.Frame(0.125);
    s_UIDriverTouch.phase = kTouchEnded;
    m_Loop.Frame(0.125);
    s_UIDriverTouchCount = 0;
    m_Loop.Frame(0.125);
    // A second driver would have pressed twice.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, 1);
}
}
