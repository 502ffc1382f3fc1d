/*
 * Answers script input queries by asking the engine on every call, keeping no input state in
 * between. Plain values come back as results, while vectors and touches are written by the engine
 * into a zeroed local through its address, viewed as the engine's type. The layout of such records
 * is therefore a contract, which the assertions check for Touch. The second half registers the
 * types with the script runtime; the key codes get their names there, partly from a table and
 * partly by counting.
 */
#include "ScriptApi/CoreModule/Input.h"

#include <cstddef>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/InputCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
// GetTouch lets the engine write straight into this struct, so a field that moved would be filled
// with a neighbour's data and raise no error at run time. These checks stop the build instead. The
// sum is 4 bytes for the finger id, three vectors of 8 ending at 28, and ten fields of 4 ending at
// 68, with no padding.
static_assert(sizeof(Touch) == 68, "the touch record is the engine's, 68 bytes");
static_assert(offsetof(Touch, m_Position) == 4 && offsetof(Touch, m_RawPosition) == 12 && offsetof(Touch, m_PositionDelta) == 20);
static_assert(offsetof(Touch, m_TimeDelta) == 28 && offsetof(Touch, m_TapCount) == 32 && offsetof(Touch, m_Phase) == 36);
static_assert(offsetof(Touch, m_Type) == 40 && offsetof(Touch, m_Pressure) == 44 && offsetof(Touch, m_maximumPossiblePressure) == 48);
static_assert(offsetof(Touch, m_Radius) == 52 && offsetof(Touch, m_RadiusVariance) == 56 && offsetof(Touch, m_AltitudeAngle) == 60);
static_assert(offsetof(Touch, m_AzimuthAngle) == 64);

namespace
{
using ScriptRuntime::ScriptCall;
using Text = Ref<System::String>;

// The leading :: is needed because the header also declares NuvroEngine::InputCalls, which holds
// the two key calls and would be found first from here.
ScriptCall<::InputCalls::GetAxis> s_GetAxis;
ScriptCall<::InputCalls::GetAxisRaw> s_GetAxisRaw;
ScriptCall<::InputCalls::GetButton> s_GetButton;
ScriptCall<::InputCalls::GetButtonDown> s_GetButtonDown;
ScriptCall<::InputCalls::GetButtonUp> s_GetButtonUp;
ScriptCall<::InputCalls::GetMouseButton> s_GetMouseButton;
ScriptCall<::InputCalls::GetMouseButtonDown> s_GetMouseButtonDown;
ScriptCall<::InputCalls::GetMouseButtonUp> s_GetMouseButtonUp;
ScriptCall<::InputCalls::GetTouch_Injected> s_GetTouch;
ScriptCall<::InputCalls::get_inputString> s_GetInputString;
ScriptCall<::InputCalls::get_mousePosition_Injected> s_GetMousePosition;
ScriptCall<::InputCalls::get_mouseScrollDelta_Injected> s_GetMouseScrollDelta;
ScriptCall<::InputCalls::get_imeCompositionMode> s_GetIMECompositionMode;
ScriptCall<::InputCalls::set_imeCompositionMode> s_SetIMECompositionMode;
ScriptCall<::InputCalls::get_compositionString> s_GetCompositionString;
ScriptCall<::InputCalls::get_compositionCursorPos_Injected> s_GetCompositionCursorPos;
ScriptCall<::InputCalls::set_compositionCursorPos_Injected> s_SetCompositionCursorPos;
ScriptCall<::InputCalls::get_mousePresent> s_GetMousePresent;
ScriptCall<::InputCalls::get_touchCount> s_GetTouchCount;
ScriptCall<::InputCalls::get_touchSupported> s_GetTouchSupported;
ScriptCall<::InputCalls::get_multiTouchEnabled> s_GetMultiTouchEnabled;
ScriptCall<::InputCalls::set_multiTouchEnabled> s_SetMultiTouchEnabled;
ScriptCall<::InputCalls::get_deviceOrientation> s_GetDeviceOrientation;
ScriptCall<::InputCalls::get_acceleration_Injected> s_GetAcceleration;
} // namespace

float Input::GetAxis(Ref<System::String> axisName)
{
    // The name arrives as this function's own reference, so it is moved into the call instead of
    // copied and must not be used afterwards. The other queries by name do the same.
    return s_GetAxis(std::move(axisName));
}

float Input::GetAxisRaw(Ref<System::String> axisName)
{
    return s_GetAxisRaw(std::move(axisName));
}

bool Input::GetButton(Ref<System::String> buttonName)
{
    return s_GetButton(std::move(buttonName));
}

bool Input::GetButtonDown(Ref<System::String> buttonName)
{
    return s_GetButtonDown(std::move(buttonName));
}

bool Input::GetButtonUp(Ref<System::String> buttonName)
{
    return s_GetButtonUp(std::move(buttonName));
}

bool Input::GetMouseButton(int32_t button)
{
    // The button number goes on unchecked, here and in the two queries below.
    return s_GetMouseButton(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return s_GetMouseButtonDown(button);
}

bool Input::GetMouseButtonUp(int32_t button)
{
    return s_GetMouseButtonUp(button);
}

Touch Input::GetTouch(int32_t index)
{
    // Touch is the script's struct and ::Touch the engine's. Zeroing means that whatever the
    // engine leaves unwritten reads as 0, which for the phase is Began.
    Touch touch{};
    s_GetTouch(index, AsEngine<::Touch>(&touch));
    return touch;
}

Ref<ScriptRuntime::Array<Touch>> Input::touches()
{
    // The count is read once, so the array's length and the loop's bound agree. Each touch then
    // takes an engine call of its own: three touches cost four calls and one new array, so a
    // caller that loops should keep the result.
    const int32_t count = touchCount();
    Ref<ScriptRuntime::Array<Touch>> result = ScriptRuntime::NewArray<Touch>(count);
    for (int32_t i = 0; i < count; ++i)
        (*result)[i] = GetTouch(i);
    return result;
}

Ref<System::String> Input::inputString()
{
    return s_GetInputString();
}

Vector3 Input::mousePosition()
{
    Vector3 position{};
    s_GetMousePosition(AsEngine<Vector3f>(&position));
    return position;
}

Vector2 Input::mouseScrollDelta()
{
    Vector2 delta{};
    s_GetMouseScrollDelta(AsEngine<Vector2f>(&delta));
    return delta;
}

IMECompositionMode Input::imeCompositionMode()
{
    return static_cast<IMECompositionMode>(s_GetIMECompositionMode());
}

void Input::set_imeCompositionMode(IMECompositionMode mode)
{
    s_SetIMECompositionMode(static_cast<int32_t>(mode));
}

Ref<System::String> Input::compositionString()
{
    return s_GetCompositionString();
}

Vector2 Input::compositionCursorPos()
{
    Vector2 position{};
    s_GetCompositionCursorPos(AsEngine<Vector2f>(&position));
    return position;
}

void Input::set_compositionCursorPos(Vector2 position)
{
    // The address is that of the parameter, which ends with this function.
    s_SetCompositionCursorPos(AsEngine<Vector2f>(&position));
}

bool Input::mousePresent()
{
    return s_GetMousePresent();
}

int32_t Input::touchCount()
{
    return s_GetTouchCount();
}

bool Input::touchSupported()
{
    return s_GetTouchSupported();
}

bool Input::multiTouchEnabled()
{
    return s_GetMultiTouchEnabled();
}

void Input::set_multiTouchEnabled(bool enabled)
{
    s_SetMultiTouchEnabled(enabled);
}

int32_t Input::deviceOrientation()
{
    // The engine's number as it is, with no cast to an enum as the composition mode has.
    return s_GetDeviceOrientation();
}

Vector3 Input::acceleration()
{
    Vector3 value{};
    s_GetAcceleration(AsEngine<Vector3f>(&value));
    return value;
}
} // namespace NuvroEngine

using NuvroEngine::IMECompositionMode;
using NuvroEngine::Input;
using NuvroEngine::KeyCode;
using NuvroEngine::TouchPhase;
using NuvroEngine::TouchType;

namespace
{
// The enumerator names of the key codes, by code; codes without a key have none.
struct KeyCodeName
{
    // Kept as a number because the KeyCode enum declares only a few of these codes. The
    // registration converts it, which is valid for any 32-bit value since the enum's underlying
    // type is fixed.
    int32_t code;
    const char* name;
};
// Holds the names that do not follow from counting. The ranges left out are filled in by the
// registration below: 48 to 57, 97 to 122, 256 to 265, 282 to 296, and 323 upwards. An entry added
// inside one of them would give its code a second name.
constexpr KeyCodeName kKeyCodeNames[] = {
    {0, "None"},          {8, "Backspace"},    {9, "Tab"},           {12, "Clear"},         {13, "Return"},       {19, "Pause"},
    {27, "Escape"},       {32, "Space"},       {33, "Exclaim"},      {34, "DoubleQuote"},   {35, "Hash"},         {36, "Dollar"},
    {37, "Percent"},      {38, "Ampersand"},   {39, "Quote"},        {40, "LeftParen"},     {41, "RightParen"},   {42, "Asterisk"},
    {43, "Plus"},         {44, "Comma"},       {45, "Minus"},        {46, "Period"},        {47, "Slash"},        {58, "Colon"},
    {59, "Semicolon"},    {60, "Less"},        {61, "Equals"},       {62, "Greater"},       {63, "Question"},     {64, "At"},
    {91, "LeftBracket"},  {92, "Backslash"},   {93, "RightBracket"}, {94, "Caret"},         {95, "Underscore"},   {96, "BackQuote"},
    {123, "LeftCurlyBracket"}, {124, "Pipe"},  {125, "RightCurlyBracket"}, {126, "Tilde"},  {127, "Delete"},      {266, "KeypadPeriod"},
    {267, "KeypadDivide"}, {268, "KeypadMultiply"}, {269, "KeypadMinus"}, {270, "KeypadPlus"}, {271, "KeypadEnter"}, {272, "KeypadEquals"},
    {273, "UpArrow"},     {274, "DownArrow"},  {275, "RightArrow"},  {276, "LeftArrow"},    {277, "Insert"},      {278, "Home"},
    {279, "End"},         {280, "PageUp"},     {281, "PageDown"},    {300, "Numlock"},      {301, "CapsLock"},    {302, "ScrollLock"},
    {303, "RightShift"},  {304, "LeftShift"},  {305, "RightControl"}, {306, "LeftControl"}, {307, "RightAlt"},    {308, "LeftAlt"},
    {309, "RightCommand"}, {310, "LeftCommand"}, {311, "LeftSuper"}, {312, "RightSuper"},   {313, "AltGr"},       {314, "Compose"},
    {315, "Help"},        {316, "Print"},      {317, "SysReq"},      {318, "Break"},        {319, "Menu"},        {320, "Power"},
    {321, "Euro"},        {322, "Undo"},
};
} // namespace

// Key strings and scripts name key codes by these enumerators, so every code of a key has one.
NUVRO_SCRIPT_STRUCT(KeyCode, "NuvroEngine.CoreModule.dll", "NuvroEngine", "KeyCode")
{
    for (const KeyCodeName& key : kKeyCodeNames)
        c.EnumValue(key.name, KeyCode(key.code));
    // Names count codes in a row, numbering from 0. The built string lives only until the
    // EnumValue statement ends, so its characters cannot be relied on after that call.
    const auto numbered = [&](const std::string& prefix, int32_t firstCode, int32_t count) {
        for (int32_t index = 0; index < count; ++index)
            c.EnumValue((prefix + std::to_string(index)).c_str(), KeyCode(firstCode + index));
    };
    // Alpha0 is 48 and Alpha9 is 57, the ASCII codes of the digits.
    numbered("Alpha", 48, 10);
    // The names are capitals but the codes are those of the small letters: A gives 97 and Z gives
    // 122. Counting from 'A' to 'Z' relies on the letters being consecutive, as in ASCII.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        c.EnumValue(std::string(1, letter).c_str(), KeyCode(97 + (letter - 'A')));
    // Keypad0 is 256 and Keypad9 is 265; the table carries on at 266 with KeypadPeriod.
    numbered("Keypad", 256, 10);
    // Function keys count from 1, so the helper, which starts at 0, does not fit. F1 is 282, right
    // after PageDown at 281, and F15 is 296.
    for (int32_t function = 1; function <= 15; ++function)
        c.EnumValue(("F" + std::to_string(function)).c_str(), KeyCode(281 + function));
    // Mouse0 is 323 and Mouse6 is 329, which ends just below the first joystick button.
    numbered("Mouse", 323, 7);
    // Joystick buttons: twenty for any joystick, then twenty for each of joysticks 1 to 16.
    numbered("JoystickButton", 330, 20);
    // The block for any joystick takes 330 to 349, so joystick 1 starts at 330 + 20 = 350 and
    // joystick 16 at 650. The last name, Joystick16Button19, is 669, the highest code the engine
    // accepts.
    for (int32_t joystick = 1; joystick <= 16; ++joystick)
        numbered("Joystick" + std::to_string(joystick) + "Button", 330 + 20 * joystick, 20);
}
// Unlike KeyCode, these three enums are registered without enumerator names.
NUVRO_SCRIPT_STRUCT(IMECompositionMode, "NuvroEngine.CoreModule.dll", "NuvroEngine", "IMECompositionMode") {}
NUVRO_SCRIPT_STRUCT(TouchPhase, "NuvroEngine.CoreModule.dll", "NuvroEngine", "TouchPhase") {}
NUVRO_SCRIPT_STRUCT(TouchType, "NuvroEngine.CoreModule.dll", "NuvroEngine", "TouchType") {}
// Registers the stored fields under their member names; the accessor methods are not listed. A new
// field belongs here, in the struct and in the layout checks together.
NUVRO_SCRIPT_STRUCT(NuvroEngine::Touch, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Touch")
{
    c.Field("m_FingerId", &NuvroEngine::Touch::m_FingerId);
    c.Field("m_Position", &NuvroEngine::Touch::m_Position);
    c.Field("m_RawPosition", &NuvroEngine::Touch::m_RawPosition);
    c.Field("m_PositionDelta", &NuvroEngine::Touch::m_PositionDelta);
    c.Field("m_TimeDelta", &NuvroEngine::Touch::m_TimeDelta);
    c.Field("m_TapCount", &NuvroEngine::Touch::m_TapCount);
    c.Field("m_Phase", &NuvroEngine::Touch::m_Phase);
    c.Field("m_Type", &NuvroEngine::Touch::m_Type);
    c.Field("m_Pressure", &NuvroEngine::Touch::m_Pressure);
    c.Field("m_maximumPossiblePressure", &NuvroEngine::Touch::m_maximumPossiblePressure);
    c.Field("m_Radius", &NuvroEngine::Touch::m_Radius);
    c.Field("m_RadiusVariance", &NuvroEngine::Touch::m_RadiusVariance);
    c.Field("m_AltitudeAngle", &NuvroEngine::Touch::m_AltitudeAngle);
    c.Field("m_AzimuthAngle", &NuvroEngine::Touch::m_AzimuthAngle);
}
// Only the methods listed can be found by name through this registration; the rest of Input is for
// C++ callers. Property getters are registered with a get_ prefix that their C++ names lack, so
// touches becomes get_touches.
NUVRO_SCRIPT_CLASS(Input, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Input")
{
    c.Method("GetKey", &Input::GetKey);
    c.Method("GetKeyDown", &Input::GetKeyDown);
    c.Method("GetAxis", &Input::GetAxis);
    c.Method("GetAxisRaw", &Input::GetAxisRaw);
    c.Method("GetButton", &Input::GetButton);
    c.Method("GetButtonDown", &Input::GetButtonDown);
    c.Method("GetButtonUp", &Input::GetButtonUp);
    c.Method("GetMouseButton", &Input::GetMouseButton);
    c.Method("GetMouseButtonDown", &Input::GetMouseButtonDown);
    c.Method("GetMouseButtonUp", &Input::GetMouseButtonUp);
    c.Method("GetTouch", &Input::GetTouch);
    c.Method("get_touches", &Input::touches);
    c.Method("get_mousePosition", &Input::mousePosition);
    c.Method("get_touchCount", &Input::touchCount);
}
