#include "Runtime/Graphics/Bindings/ScreenCaptureBindings.h"

#include <cstdint>

#include "Runtime/Graphics/ScreenCapture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
void ScreenCapture_CaptureScreenshot(ScriptingStringPtr filename, int32_t superSize, int32_t stereoCaptureMode)
{
    if (CaptureScreenshotImplementation* capture = GetCaptureScreenshotImplementation())
        capture->Request(core::string_ref(ScriptStrings::ToCoreString(filename)), superSize, stereoCaptureMode);
}

const InternalCallEntry kScreenCaptureCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.ScreenCapture::CaptureScreenshot", ScreenCapture_CaptureScreenshot),
};
}  // namespace

void RegisterScreenCaptureInternalCalls()
{
    RegisterInternalCalls(kScreenCaptureCalls, sizeof(kScreenCaptureCalls) / sizeof(kScreenCaptureCalls[0]));
}
