#include "PlatformBindings/Device/DeviceBindings.h"

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/DisplayCalls.h"

namespace
{
// The device has one display, the main view's rendering surface: any display handle
// stands for it, and a null handle leaves the outputs as they are.
void Display_GetSystemExtImpl(System::IntPtr display, int32_t* width, int32_t* height)
{
    if (display.m_value == nullptr)
        return;
    uint32_t surfaceWidth = 0, surfaceHeight = 0;
    NuvroGetSurfaceSize(&surfaceWidth, &surfaceHeight);
    *width = int32_t(surfaceWidth);
    *height = int32_t(surfaceHeight);
}

void Display_GetRenderingExtImpl(System::IntPtr display, int32_t* width, int32_t* height)
{
    if (display.m_value == nullptr)
        return;
    NuvroGetRenderingSize(width, height);
}

// No pointer maps onto other displays here.
int32_t Display_RelativeMouseAtImpl(int32_t, int32_t, int32_t* relativeX, int32_t* relativeY)
{
    *relativeX = 0;
    *relativeY = 0;
    return 0;
}

} // namespace

void RegisterDisplayInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(DisplayCalls, NUVRO_DISPLAY_CALLS);
}
