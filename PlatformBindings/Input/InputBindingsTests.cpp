/*
 * Reaches the input calls by their script names and compares their answers with state that the
 * tests feed in. The fixture registers the calls and sets up the manager, screen and touch view;
 * the tests then press keys, type, touch or report an acceleration, and read the result back
 * through the calls. Raised exceptions are turned into text, so good and bad arguments are
 * compared in the same way. Touches are given in a 100 x 50 view and read on a 200 x 100 screen,
 * so expected positions are twice the given ones.
 */
#include "PlatformBindings/Input/InputBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/UIKit/UITouch.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/iOSInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/Touch.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Math/Vector3.h"
#include "PlatformBindings/Input/InputBindingsTestSupport.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::Ref;

// Resolved as script code resolves them: by name and signature.
InternalCall<bool(int32_t)> s_GetKeyInt("NuvroEngine.Input::GetKeyInt");
InternalCall<bool(int32_t)> s_GetKeyDownInt("NuvroEngine.Input::GetKeyDownInt");
InternalCall<bool(int32_t)> s_GetMouseButton("NuvroEngine.Input::GetMouseButton");
InternalCall<bool(int32_t)> s_GetMouseButtonDown("NuvroEngine.Input::GetMouseButtonDown");
InternalCall<bool(int32_t)> s_GetMouseButtonUp("NuvroEngine.Input::GetMouseButtonUp");
InternalCall<float(Ref<System::String>)> s_GetAxis("NuvroEngine.Input::GetAxis");
InternalCall<float(Ref<System::String>)> s_GetAxisRaw("NuvroEngine.Input::GetAxisRaw");
InternalCall<bool(Ref<System::String>)> s_GetButtonDown("NuvroEngine.Input::GetButtonDown");
InternalCall<Ref<System::String>()> s_InputString("NuvroEngine.Input::get_inputString");
// Calls with _Injected in their name hand a struct back through a pointer and not as a return
// value.
InternalCall<void(Vector3f*)> s_MousePosition("NuvroEngine.Input::get_mousePosition_Injected");
InternalCall<void(int32_t, Touch*)> s_GetTouch("NuvroEngine.Input::GetTouch_Injected");
InternalCall<int32_t()> s_TouchCount("NuvroEngine.Input::get_touchCount");
InternalCall<bool()> s_TouchSupported("NuvroEngine.Input::get_touchSupported");
InternalCall<bool()> s_MousePresent("NuvroEngine.Input::get_mousePresent");
InternalCall<void(bool)> s_SetMultiTouch("NuvroEngine.Input::set_multiTouchEnabled");
InternalCall<bool()> s_GetMultiTouch("NuvroEngine.Input::get_multiTouchEnabled");
InternalCall<void(Vector3f*)> s_Acceleration("NuvroEngine.Input::get_acceleration_Injected");

// The message of the ArgumentException the call raised, or "" when it raised none.
template<typename F>
std::string ArgumentMessageOf(F call)
{
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        const auto* thrown = static_cast<const System::Exception*>(exception.GetException());
        // An exception without a message gets a text of its own, because an empty result already
        // means that nothing was raised.
        return thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : std::string("<no message>");
    }
    return "";
}

using InputBindingsTest = InputBindingsTestFixture;

TEST_F(InputBindingsTest, BadKeysAndButtonsRaiseAndChangeNothing)
{
    struct Case { const char* name; bool (*call)(int32_t); int32_t argument; const char* message; };
    // The edges are tried from both sides: keys -1 and 670 raise while 0 and 669 pass, and buttons
    // -1 and 7 raise while 6 passes. The cases are spread over the down, pressed and released
    // queries, since each of them makes its own check.
    const Case cases[] = {
        {"key -1", [](int32_t v) { return s_GetKeyInt(v); }, -1, "Invalid KeyCode enum."},
        {"key 670", [](int32_t v) { return s_GetKeyDownInt(v); }, 670, "Invalid KeyCode enum."},
        {"key 669", [](int32_t v) { return s_GetKeyInt(v); }, 669, ""},
        {"key 0", [](int32_t v) { return s_GetKeyInt(v); }, 0, ""},
        {"mouse -1", [](int32_t v) { return s_GetMouseButton(v); }, -1, "Invalid mouse button index."},
        {"mouse 7", [](int32_t v) { return s_GetMouseButtonUp(v); }, 7, "Invalid mouse button index."},
        {"mouse 6", [](int32_t v) { return s_GetMouseButtonDown(v); }, 6, ""},
    };
    // Space goes down before the bad calls, so the queries after the loop can show that the raises
    // left the key state alone.
    m_Input->SetKeyState(kKeySpace, true);
    for (const Case& c : cases)
        EXPECT_EQ(ArgumentMessageOf([&] { c.call(c.argument); }), c.message) << c.name;
    EXPECT_TRUE(s_GetKeyInt(kKeySpace));
    EXPECT_TRUE(s_GetKeyDownInt(kKeySpace));
    EXPECT_FALSE(s_GetKeyInt(0));
}

TEST_F(InputBindingsTest, AxesTextAndMouseFromTheInputManager)
{
    m_Input->SetKeyState(kKeyRightArrow, true);
    m_Input->ProcessKeyEvent('h', true);
    m_Input->ProcessKeyEvent('i', true);
    m_Input->Update(0.1f);
    // One update of 0.1 moves the smoothed axis to 0.3, a rate of 3 per unit of time, while the
    // raw axis is at its full 1 straight away.
    EXPECT_NEAR(s_GetAxis(System::String::New("Horizontal")), 0.3f, 1e-6f);
    EXPECT_EQ(s_GetAxisRaw(System::String::New("Horizontal")), 1.0f);
    // A name in the wrong case or a null name matches no axis and answers 0; neither raises.
    EXPECT_EQ(s_GetAxis(System::String::New("horizontal")), 0.0f);
    EXPECT_EQ(s_GetAxis(Ref<System::String>()), 0.0f);
    EXPECT_FALSE(s_GetButtonDown(System::String::New("Fire1")));
    EXPECT_EQ(s_InputString().Get()->ToUtf8(), "hi");
    // Typed text lasts for one frame, so it has to be read before this call clears it.
    m_Input->InputEndFrame();
    EXPECT_EQ(s_InputString().Get()->ToUtf8(), "");
}

TEST_F(InputBindingsTest, TouchesByIndexAndTheMouseTheyMake)
{
    ScriptedTouches touches(m_View);
    const UITouchEvent first = touches.Begin(0, CGPoint{25, 25}, 1.0);
    ProcessTouches(first.touches, first.allTouches);
    const UITouchEvent second = touches.Begin(1, CGPoint{75, 25}, 1.0);
    ProcessTouches(second.touches, second.allTouches);
    // Both fingers are fed in before this single update, so they count as touches of the same
    // frame.
    UpdateTouches();
    ASSERT_EQ(s_TouchCount(), 2);
    Touch touch{};
    EXPECT_EQ(ArgumentMessageOf([&] { s_GetTouch(1, &touch); }), "");
    EXPECT_EQ(touch.fingerId, 1);
    // The view's x of 75 doubles to 150. The y of 25 is the middle of the 50-high view, so it
    // gives 50 from whichever edge it is counted.
    EXPECT_EQ(touch.position.x, 150.0f);
    EXPECT_EQ(touch.position.y, 50.0f);
    EXPECT_EQ(ArgumentMessageOf([&] { s_GetTouch(2, &touch); }), "Index out of bounds.");
    EXPECT_EQ(ArgumentMessageOf([&] { s_GetTouch(-1, &touch); }), "Index out of bounds.");
    // The two failed calls raised before writing, so the touch still holds finger 1.
    EXPECT_EQ(touch.fingerId, 1);

    // Two fingers hold mouse buttons 0 and 1 with the mouse at their midpoint.
    EXPECT_TRUE(s_GetMouseButton(0));
    EXPECT_TRUE(s_GetMouseButtonDown(1));
    EXPECT_FALSE(s_GetMouseButton(2));
    // Starts at ones, so that a z of 0 proves the call wrote it.
    Vector3f mouse(1, 1, 1);
    s_MousePosition(&mouse);
    // The midpoint of x 25 and 75 is 50 in the view, which is 100 on the screen.
    EXPECT_EQ(mouse.x, 100.0f);
    EXPECT_EQ(mouse.y, 50.0f);
    EXPECT_EQ(mouse.z, 0.0f);

    EXPECT_TRUE(s_TouchSupported());
    EXPECT_FALSE(s_MousePresent());
    s_SetMultiTouch(true);
    EXPECT_TRUE(s_GetMultiTouch());
    // Looks at the view itself, since the set and get calls could agree with each other without
    // ever reaching it.
    EXPECT_TRUE(m_View.isMultipleTouchEnabled());

    AddAccelerationEvent(Vector3f(0.5f, -1.0f, 0.0f), 2.0);
    Vector3f acceleration;
    s_Acceleration(&acceleration);
    EXPECT_EQ(acceleration.y, -1.0f);
    // The acceleration events are not held by the fixture, so the test clears them for the tests
    // that follow.
    ClearAccelerationEvents();
}
} // namespace
