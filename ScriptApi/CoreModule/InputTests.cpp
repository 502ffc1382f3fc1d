// The script class Input over the engine's input calls: the touch record as the engine
// fills it, the array of all touches, and the argument errors the engine raises.

#include "ScriptApi/CoreModule/Input.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/UIKit/UITouch.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "PlatformBindings/Input/InputBindings.h"
#include "PlatformBindings/Input/InputBindingsTestSupport.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace
{
using NuvroEngine::Input;
using NuvroEngine::KeyCode;

// The class and message of the exception the call raised; "" when it raised none.
template<typename F>
std::string InputErrorOf(F call)
{
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        // The exception arrives as a general script object, so it is cast to System::Exception to
        // reach its message. The class is read from the object itself, which names the derived
        // class, such as System.ArgumentException.
        const auto* thrown = static_cast<const System::Exception*>(exception.GetException());
        // A null message reads as empty text, so the result is then the class name followed by a
        // colon and a space.
        return ScriptRuntime::GetObjectClass(thrown)->FullName() + ": " + (thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : "");
    }
    return "";
}

using InputScriptTest = InputBindingsTestFixture;

TEST_F(InputScriptTest, KeysAndButtonsOutOfRangeRaiseTheEnginesArgumentErrors)
{
    struct Case { const char* name; bool (*call)(); const char* error; };
    // The rows stand on both sides of a limit: key 669 and mouse button 6 are the last accepted,
    // 670 and 7 the first refused, and -1 lies below the range. An accepted row expects no error,
    // whatever value the call gives.
    const Case cases[] = {
        {"key 0", [] { return Input::GetKey(KeyCode::None); }, ""},
        {"key 669", [] { return Input::GetKeyDown(KeyCode(669)); }, ""},
        {"key 670", [] { return Input::GetKey(KeyCode(670)); }, "System.ArgumentException: Invalid KeyCode enum."},
        {"key -1", [] { return Input::GetKeyDown(KeyCode(-1)); }, "System.ArgumentException: Invalid KeyCode enum."},
        {"mouse 6", [] { return Input::GetMouseButton(6); }, ""},
        {"mouse 7", [] { return Input::GetMouseButtonDown(7); }, "System.ArgumentException: Invalid mouse button index."},
        {"mouse -1", [] { return Input::GetMouseButtonUp(-1); }, "System.ArgumentException: Invalid mouse button index."},
        {"touch 0 of none", [] { return Input::GetTouch(0).fingerId() == 0; }, "System.ArgumentException: Index out of bounds."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputErrorOf(c.call), c.error) << c.name;
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
}

TEST_F(InputScriptTest, NoTouchesGiveAnEmptyArrayAndTouchesArriveWholeAndInOrder)
{
    const ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Touch>> none = Input::touches();
    // Asserted because the next line dereferences the array: no touches must give an array of
    // length 0, not null.
    ASSERT_NE(none.Get(), nullptr);
    EXPECT_EQ(none->Length(), 0);

    ScriptedTouches fingers(m_View);
    const UITouchEvent first = fingers.Begin(0, CGPoint{25, 25}, 1.0);
    // The first finger is processed before the second begins, which fixes the order checked below:
    // finger 0 at index 0, finger 1 at index 1.
    ProcessTouches(first.touches, first.allTouches);
    const UITouchEvent second = fingers.Begin(1, CGPoint{75, 10}, 1.0);
    ProcessTouches(second.touches, second.allTouches);
    UpdateTouches();

    ASSERT_EQ(Input::touchCount(), 2);
    const ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Touch>> touches = Input::touches();
    ASSERT_EQ(touches->Length(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        ::Touch engine{};
        // The engine's own record at the same index is the expected value, so a field that lands
        // in the wrong place of the script struct shows as a mismatch.
        GetScriptTouch(i, engine);
        const NuvroEngine::Touch script = (*touches)[i];
        EXPECT_EQ(script.fingerId(), engine.fingerId) << i;
        EXPECT_EQ(script.position().x, engine.position.x) << i;
        EXPECT_EQ(script.position().y, engine.position.y) << i;
        EXPECT_EQ(script.rawPosition().x, engine.rawPosition.x) << i;
        EXPECT_EQ(script.tapCount(), engine.tapCount) << i;
        EXPECT_EQ(int32_t(script.phase()), engine.phase) << i;
        EXPECT_EQ(script.maximumPossiblePressure(), engine.maximumPossiblePressure) << i;
        EXPECT_EQ(script.azimuthAngle(), engine.azimuthAngle) << i;
    }
    // The second finger began at x 75 and reads 150, so one view point counts as two pixels here.
    EXPECT_EQ((*touches)[1].position().x, 150.0f);
    EXPECT_EQ(InputErrorOf([] { Input::GetTouch(Input::touchCount()); }), "System.ArgumentException: Index out of bounds.");
    // Each read is a new snapshot.
    EXPECT_NE(Input::touches().Get(), touches.Get());

    const NuvroEngine::Vector3 mouse = Input::mousePosition();
    // 100 is the mean of the two touches' x: 25 and 75 double to 50 and 150, and (50 + 150) / 2 =
    // 100.
    EXPECT_EQ(mouse.x, 100.0f);
    EXPECT_EQ(mouse.z, 0.0f);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::mousePresent());
    EXPECT_TRUE(Input::touchSupported());
}

TEST_F(InputScriptTest, AxesOfOneNameGiveTheStrongestValue)
{
    dynamic_array<InputAxis>& axes = m_Input->GetAxes();
    axes.clear();
    for (float value : {0.5f, -0.8f, 0.8f})
    {
        InputAxis axis;
        axis.SetName("Tilt");
        axis.value = value;
        // The raw value gets the opposite sign, so that a call reading the wrong one of the two
        // fields fails the checks below.
        axis.rawValue = -value;
        axes.push_back(axis);
    }
    EXPECT_EQ(Input::GetAxis(System::String::New("Tilt")), -0.8f);   // the first of equal strengths
    // The raw values are -0.5, 0.8 and -0.8: the last two tie in strength and the earlier one
    // wins.
    EXPECT_EQ(Input::GetAxisRaw(System::String::New("Tilt")), 0.8f);
    // Names are matched with case, and a name that no axis has gives 0.
    EXPECT_EQ(Input::GetAxis(System::String::New("tilt")), 0.0f);

    axes[0].type = kAxisJoystick;
    // The axis's button is a key code, so setting Space in the key state is enough to hold "Tilt".
    axes[0].positiveButton = int32_t(KeyCode::Space);
    m_Input->SetKeyState(int32_t(KeyCode::Space), true);
    EXPECT_TRUE(Input::GetButton(System::String::New("Tilt")));
    // The same press counts as newly down for the key, but not for the button of this joystick
    // axis.
    EXPECT_FALSE(Input::GetButtonDown(System::String::New("Tilt")));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
}

TEST_F(InputScriptTest, CompositionStateRoundTrips)
{
    Input::set_compositionCursorPos(NuvroEngine::Vector2{3.0f, 4.0f});
    EXPECT_EQ(Input::compositionCursorPos().y, 4.0f);
    Input::set_imeCompositionMode(NuvroEngine::IMECompositionMode::On);
    EXPECT_EQ(Input::imeCompositionMode(), NuvroEngine::IMECompositionMode::On);
    Input::set_multiTouchEnabled(true);
    EXPECT_TRUE(Input::multiTouchEnabled());
    EXPECT_EQ(Input::inputString()->ToUtf8(), "");
}
} // namespace
