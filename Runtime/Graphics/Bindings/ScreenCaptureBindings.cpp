/*
 * Hands a script's screenshot request to the screen-capture module after converting the file name
 * to a core string. The module is looked up on each call, so requests start to count as soon as it
 * exists.
 */
#include "Runtime/Graphics/Bindings/ScreenCaptureBindings.h"

#include <cstdint>

#include "Runtime/Graphics/ScreenCapture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/ScreenCaptureCalls.h"

namespace
{
void ScreenCapture_CaptureScreenshot(ScriptingStringPtr filename, int32_t superSize, int32_t stereoCaptureMode)
{
    if (CaptureScreenshotImplementation* capture = GetCaptureScreenshotImplementation())
        capture->Request(core::string_ref(ScriptStrings::ToCoreString(filename)), superSize, stereoCaptureMode);
}

}  // namespace

void RegisterScreenCaptureInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(ScreenCaptureCalls, NUVRO_SCREEN_CAPTURE_CALLS);
}
