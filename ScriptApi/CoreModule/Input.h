#pragma once
// The script class Input: keys, mouse buttons, named axes and buttons, touches, the
// pointer, typed text and composition, the accelerometer and the device orientation.
// Every member asks the engine; the script side only wraps the records passed by
// address and builds the array of all touches. Touch is the engine's touch record
// byte for byte.

#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/Calls/CoreModule/InputCalls.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

// Key codes travel as their 32-bit value; the engine accepts 0 to 669.
enum class KeyCode : int32_t
{
    None = 0,
    Backspace = 8,
    Return = 13,
    Escape = 27,
    Space = 32,
    Keypad0 = 256,
    RightShift = 303,
    Mouse0 = 323,
};

enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2,
};

enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

enum class TouchType : int32_t
{
    Direct = 0,
    Indirect = 1,
    Stylus = 2,
};

struct Touch
{
    int32_t m_FingerId;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta;
    int32_t m_TapCount;
    TouchPhase m_Phase;
    TouchType m_Type;
    float m_Pressure;
    float m_maximumPossiblePressure;
    float m_Radius;
    float m_RadiusVariance;
    float m_AltitudeAngle;
    float m_AzimuthAngle;

    int32_t fingerId() const { return m_FingerId; }
    Vector2 position() const { return m_Position; }
    Vector2 rawPosition() const { return m_RawPosition; }
    Vector2 deltaPosition() const { return m_PositionDelta; }
    float deltaTime() const { return m_TimeDelta; }
    int32_t tapCount() const { return m_TapCount; }
    TouchPhase phase() const { return m_Phase; }
    TouchType type() const { return m_Type; }
    float pressure() const { return m_Pressure; }
    float maximumPossiblePressure() const { return m_maximumPossiblePressure; }
    float radius() const { return m_Radius; }
    float radiusVariance() const { return m_RadiusVariance; }
    float altitudeAngle() const { return m_AltitudeAngle; }
    float azimuthAngle() const { return m_AzimuthAngle; }
};

namespace InputCalls
{
// The key queries are read many times a frame: their resolved calls are made in the
// caller, so that a query costs the engine's own check and one call beside it.
inline ScriptRuntime::ScriptCall<::InputCalls::GetKeyInt> s_GetKeyInt;
inline ScriptRuntime::ScriptCall<::InputCalls::GetKeyDownInt> s_GetKeyDownInt;
} // namespace InputCalls

class Input : public ScriptRuntime::Object
{
public:
    // Held, or pressed this frame.
    static bool GetKey(KeyCode key) { return InputCalls::s_GetKeyInt(static_cast<int32_t>(key)); }
    static bool GetKeyDown(KeyCode key) { return InputCalls::s_GetKeyDownInt(static_cast<int32_t>(key)); }
    static float GetAxis(Ref<System::String> axisName);
    static float GetAxisRaw(Ref<System::String> axisName);
    static bool GetButton(Ref<System::String> buttonName);
    static bool GetButtonDown(Ref<System::String> buttonName);
    static bool GetButtonUp(Ref<System::String> buttonName);
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static Touch GetTouch(int32_t index);
    // A new array on every call: the frame's touches, none giving an empty array.
    static Ref<ScriptRuntime::Array<Touch>> touches();
    static Ref<System::String> inputString();
    // z is always 0.
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static IMECompositionMode imeCompositionMode();
    static void set_imeCompositionMode(IMECompositionMode mode);
    static Ref<System::String> compositionString();
    static Vector2 compositionCursorPos();
    static void set_compositionCursorPos(Vector2 position);
    static bool mousePresent();
    static int32_t touchCount();
    static bool touchSupported();
    static bool multiTouchEnabled();
    static void set_multiTouchEnabled(bool enabled);
    static int32_t deviceOrientation();
    static Vector3 acceleration();
};
} // namespace NuvroEngine
