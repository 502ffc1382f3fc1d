/*
 * Turns the build's list of graphics APIs into one selected API and then into a graphics device.
 * SelectRenderingAPI maps the list, tries the candidates in order and records the winner through
 * NuvroSetSelectedRenderingAPI. CreateGfxDeviceForSelectedAPI reads that recorded value back, so
 * the selection has to run first. When nothing was selected, the null device is installed instead.
 */
#include "Classes/RenderingAPI.h"

#include "Classes/Nuvro/Display/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CommandLine.h"

namespace
{
// Limits the entries looked at, not the ones that map: with three unknown renderers ahead of
// Metal, Metal is never reached and the result is OpenGL ES 2 alone.
constexpr size_t kMostGraphicsAPIsRead = 3;
constexpr int kLargestAPICount = 3;

const char* RenderingAPIName(int api)
{
    switch (api)
    {
        case apiMetal: return "Metal";
        case apiOpenGLES3: return "OpenGL ES 3";
        case apiOpenGLES2: return "OpenGL ES 2";
        default: return "none";
    }
}

int RenderingAPIOfBuildRenderer(int32_t renderer)
{
    switch (renderer)
    {
        case kGfxRendererMetal: return apiMetal;
        case kGfxRendererOpenGLES3x: return apiOpenGLES3;
        case kGfxRendererOpenGLES20: return apiOpenGLES2;
        default: return kRenderingAPINone;
    }
}
} // namespace

int MapGraphicsAPIsToRenderingAPIs(const int32_t* graphicsAPIs, size_t count, int largestCount, int* apis)
{
    int written = 0;
    const size_t read = count < kMostGraphicsAPIsRead ? count : kMostGraphicsAPIsRead;
    // An unknown renderer uses up one of the reads but no output slot, so the APIs written stay
    // contiguous and in the build's order; duplicates are kept.
    for (size_t i = 0; i < read && written < largestCount; ++i)
        if (const int api = RenderingAPIOfBuildRenderer(graphicsAPIs[i]); api != kRenderingAPINone)
            apis[written++] = api;
    // With a largestCount of 0 even the fallback is left out, so nothing is written and 0 is
    // returned.
    if (written == 0 && largestCount > 0)
        apis[written++] = apiOpenGLES2;
    return written;
}

int NuvroSelectRenderingAPIs(int largestCount, int* apis)
{
    const BuildSettings* build = GetBuildSettings();
    // The null list is never dereferenced, because a count of 0 skips the loop and leads straight
    // to the fallback.
    if (build == nullptr)
        return MapGraphicsAPIsToRenderingAPIs(nullptr, 0, largestCount, apis);
    const dynamic_array<int32_t>& list = build->GetGraphicsAPIs();
    return MapGraphicsAPIsToRenderingAPIs(list.data(), list.size(), largestCount, apis);
}

int SelectFirstCreatableAPI(const int* apis, int count, RenderingAPITrial trial)
{
    // Stops at the first success, since a further trial could replace the context just made. For
    // Metal, OpenGL ES 3, OpenGL ES 2, Metal fails here and OpenGL ES 2 is tried only if 3 fails
    // too.
    for (int i = 0; i < count; ++i)
        if (trial(apis[i]))
            return apis[i];
    return kRenderingAPINone;
}

bool TryCreateRenderingAPI(int api)
{
    switch (api)
    {
        case apiMetal:
            PrintConsole("Metal is not available on this machine\n");
            return false;
        case apiOpenGLES3:
        case apiOpenGLES2:
            // The shared context of the displays; it replaces one an earlier trial made.
            return NuvroCreateContextEAGL(api) == 1;
        default:
            return false;
    }
}

int SelectRenderingAPI()
{
    // Without graphics no API is tried, so that no context is made.
    const bool withoutGraphics = RunsWithoutGraphics();
    int apis[kLargestAPICount] = {};
    // A count of 0 makes the selection below return kRenderingAPINone without calling the trial.
    const int count = withoutGraphics ? 0 : NuvroSelectRenderingAPIs(kLargestAPICount, apis);
    const int api = SelectFirstCreatableAPI(apis, count, &TryCreateRenderingAPI);
    NuvroSetSelectedRenderingAPI(api);
    GetGfxDeviceServices().getSelectedRenderingAPI = &NuvroSelectedRenderingAPI;
    PrintConsole("Rendering API: %s%s\n", RenderingAPIName(api), withoutGraphics ? " (-nographics)" : "");
    return api;
}

bool RunsWithoutGraphics()
{
    return IsNoGraphics() || IsHeadless();
}

GfxDevice* CreateGfxDeviceForSelectedAPI()
{
    InstallGfxDeviceGLES();
    if (NuvroSelectedRenderingAPI() == kRenderingAPINone)
    {
        if (RunsWithoutGraphics())
            PrintConsole("Without graphics the player runs on the null graphics device, which draws nothing\n");
        else
            PrintConsole("No rendering API could be created: the player runs on the null graphics device, which draws nothing\n");
        InstallNullGfxDevice();
    }
    return InitializeGfxDevice();
}
