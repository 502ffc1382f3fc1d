#pragma once
// The internal calls of the script class NuvroEngine.Display.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_DISPLAY_CALLS(X) \
    X(GetSystemExtImpl, "(System.IntPtr,System.Int32&,System.Int32&)", void(System::IntPtr, int32_t*, int32_t*), Display_GetSystemExtImpl) \
    X(GetRenderingExtImpl, "(System.IntPtr,System.Int32&,System.Int32&)", void(System::IntPtr, int32_t*, int32_t*), Display_GetRenderingExtImpl) \
    X(RelativeMouseAtImpl, "(System.Int32,System.Int32,System.Int32&,System.Int32&)", int32_t(int32_t, int32_t, int32_t*, int32_t*), Display_RelativeMouseAtImpl)

NUVRO_SCRIPT_CALLS(DisplayCalls, "NuvroEngine.Display", NUVRO_DISPLAY_CALLS)
