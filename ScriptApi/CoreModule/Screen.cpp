/*
 * Forwards the script class's screen queries and settings to the engine through ScriptCall
 * objects, one for each native function used. Plain numbers and enums pass by value with a cast to
 * or from int32_t, while the resolution and the safe area are filled in through a pointer to a
 * local. No screen state is kept here, so each getter asks the engine again. The registrations at
 * the end bind the C++ members to the script names.
 */
#include "ScriptApi/CoreModule/Screen.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/ScreenCalls.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;

ScriptCall<ScreenCalls::get_width> s_GetWidth;
ScriptCall<ScreenCalls::get_height> s_GetHeight;
ScriptCall<ScreenCalls::get_dpi> s_GetDPI;
ScriptCall<ScreenCalls::GetScreenOrientation> s_GetScreenOrientation;
ScriptCall<ScreenCalls::RequestOrientation> s_RequestOrientation;
ScriptCall<ScreenCalls::set_sleepTimeout> s_SetSleepTimeout;
ScriptCall<ScreenCalls::SetOrientationEnabled> s_SetOrientationEnabled;
ScriptCall<ScreenCalls::get_currentResolution_Injected> s_GetCurrentResolution;
ScriptCall<ScreenCalls::get_safeArea_Injected> s_GetSafeArea;

// Takes a bit, not a ScreenOrientation: landscape left is 4 here but 3 in ScreenOrientation, so
// the two enums must not be swapped.
void SetOrientationEnabled(EnabledOrientation orientation, bool enabled)
{
    s_SetOrientationEnabled(static_cast<int32_t>(orientation), enabled);
}
} // namespace

Ref<System::String> Resolution::ToString() const
{
    // The format placeholders index this array, so the order width, height, refresh rate matters.
    // Each integer is boxed because the array holds objects: 1125, 2436 and 60 give "1125 x 2436 @
    // 60Hz".
    Ref<ScriptRuntime::Array<Ref<ScriptRuntime::Object>>> values = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(3);
    const int32_t fields[3] = {m_Width, m_Height, m_RefreshRate};
    for (int32_t i = 0; i < 3; ++i)
        (*values)[i] = Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<int32_t>(), &fields[i]));
    return NuvroString::Format(System::String::New("{0} x {1} @ {2}Hz"), values);
}

int32_t Screen::width()
{
    return s_GetWidth();
}

int32_t Screen::height()
{
    return s_GetHeight();
}

float Screen::dpi()
{
    return s_GetDPI();
}

ScreenOrientation Screen::orientation()
{
    return static_cast<ScreenOrientation>(s_GetScreenOrientation());
}

void Screen::set_orientation(ScreenOrientation orientation)
{
    // Only 0 is replaced, by 5, before the request goes out; every other value is passed on
    // unchanged, including ones outside the enum.
    if (orientation == ScreenOrientation::Unknown)
    {
        Debug::Log(System::String::New("ScreenOrientation.Unknown is deprecated. Please use ScreenOrientation.AutoRotation"));
        orientation = ScreenOrientation::AutoRotation;
    }
    s_RequestOrientation(static_cast<int32_t>(orientation));
}

void Screen::set_sleepTimeout(int32_t timeout)
{
    s_SetSleepTimeout(timeout);
}

void Screen::set_autorotateToPortrait(bool enabled)
{
    SetOrientationEnabled(EnabledOrientation::Portrait, enabled);
}

void Screen::set_autorotateToPortraitUpsideDown(bool enabled)
{
    SetOrientationEnabled(EnabledOrientation::PortraitUpsideDown, enabled);
}

void Screen::set_autorotateToLandscapeLeft(bool enabled)
{
    SetOrientationEnabled(EnabledOrientation::LandscapeLeft, enabled);
}

void Screen::set_autorotateToLandscapeRight(bool enabled)
{
    SetOrientationEnabled(EnabledOrientation::LandscapeRight, enabled);
}

Resolution Screen::currentResolution()
{
    // The result arrives through the pointer, not as a return value. Value-initialisation makes
    // any field the call leaves unwritten read as zero.
    Resolution resolution{};
    s_GetCurrentResolution(AsEngine<ScreenResolution>(&resolution));
    return resolution;
}

Rect Screen::safeArea()
{
    Rect area{};
    s_GetSafeArea(AsEngine<Rectf>(&area));
    return area;
}
} // namespace NuvroEngine

using NuvroEngine::EnabledOrientation;
using NuvroEngine::Resolution;
using NuvroEngine::Screen;
using NuvroEngine::ScreenOrientation;

NUVRO_SCRIPT_STRUCT(ScreenOrientation, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ScreenOrientation") {}
NUVRO_SCRIPT_STRUCT(EnabledOrientation, "NuvroEngine.CoreModule.dll", "NuvroEngine", "EnabledOrientation") {}
NUVRO_SCRIPT_STRUCT(Resolution, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Resolution")
{
    // The script-side names are separate strings, so renaming a C++ member does not rename the
    // field scripts see.
    c.Field("m_Width", &Resolution::m_Width);
    c.Field("m_Height", &Resolution::m_Height);
    c.Field("m_RefreshRate", &Resolution::m_RefreshRate);
}
NUVRO_SCRIPT_CLASS(Screen, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Screen")
{
    // Getters are registered with the get_ prefix that their C++ names lack.
    c.Method("get_width", &Screen::width);
    c.Method("get_height", &Screen::height);
    c.Method("get_dpi", &Screen::dpi);
    c.Method("get_orientation", &Screen::orientation);
    c.Method("set_orientation", &Screen::set_orientation);
    c.Method("set_sleepTimeout", &Screen::set_sleepTimeout);
    c.Method("get_currentResolution", &Screen::currentResolution);
    c.Method("get_safeArea", &Screen::safeArea);
}
