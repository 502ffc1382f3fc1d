#pragma once
// The internal calls of the script class NuvroEngine.ScreenCapture.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SCREEN_CAPTURE_CALLS(X) \
    X(CaptureScreenshot, "(System.String,System.Int32,NuvroEngine.ScreenCapture/StereoScreenCaptureMode)", void(ScriptRuntime::Object*, int32_t, int32_t), ScreenCapture_CaptureScreenshot)

NUVRO_SCRIPT_CALLS(ScreenCaptureCalls, "NuvroEngine.ScreenCapture", NUVRO_SCREEN_CAPTURE_CALLS)
