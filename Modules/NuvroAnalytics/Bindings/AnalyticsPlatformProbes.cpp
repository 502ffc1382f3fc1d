/*
 * Gathers facts about the device, the build, the graphics hardware and the VR device into three
 * records. The small helpers above the public functions each turn one engine or platform reading
 * into the form a record needs. FillCrashDeviceInfo first collects the identity and the details
 * and copies from them, so crash reports and device events share the same rules for those values;
 * it reads the remaining ones itself. Build settings, player settings, screen, session and VR
 * device may be absent and are tested before use, while the graphics caps are read without a test.
 */
#include "Modules/NuvroAnalytics/Bindings/AnalyticsPlatformProbes.h"

#include "Modules/NuvroAnalytics/AnalyticsPlatformBits.h"
#include "Modules/NuvroAnalytics/AnalyticsSessionService.h"
#include "Modules/NuvroAnalytics/CrashReportRecord.h"
#include "PlatformDependent/iPhonePlayer/BundleInformation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/iOSInput.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Word.h"

namespace NuvroEngine::Analytics
{
namespace
{
std::vector<core::string> ToList(const dynamic_array<core::string>& texts)
{
    return std::vector<core::string>(texts.begin(), texts.end());
}

// Judged by library names alone: "ARKit" anywhere in a name counts, in exactly this case, so
// "libARKitPlugin.dylib" matches and "libarkit.dylib" does not.
bool IsArPluginLoaded()
{
    dynamic_array<core::string> libraries;
    GetLoadedLibraries(libraries);
    for (const core::string& name : libraries)
        if (name.find("ARKit") != core::string::npos)
            return true;
    return false;
}

// Has the plain function shape that the format bit makers call back, with the caps travelling as
// an untyped pointer. The cast is valid only if that pointer is a GraphicsCaps, as it is in
// CollectDeviceDetails.
bool CapsSupportFormat(int32_t format, int32_t usage, const void* caps)
{
    return static_cast<const GraphicsCaps*>(caps)->IsFormatSupported(static_cast<GraphicsFormat>(format), usage, 0);
}

// Asks for the device only after HasGfxDevice has confirmed one; 0 stands for no device.
uint32_t RendererOfLiveDevice()
{
    return HasGfxDevice() ? static_cast<uint32_t>(GetGfxDevice().GetRenderer()) : 0;
}

// A width of 1920 and a height of 1080 give "1920 x 1080". The casts match %u, which takes
// unsigned arguments.
core::string ResolutionText(int32_t width, int32_t height)
{
    return FormatString("%u x %u", static_cast<unsigned>(width), static_cast<unsigned>(height));
}

bool MainViewHasMultipleTouch()
{
    // Before the main view exists there is no view to ask, and the answer is false.
    const UIView* view = GetTouchMainView();
    return view != nullptr && view->isMultipleTouchEnabled();
}

uint32_t SensorBits()
{
    // Pressure counts when the system reports it or, failing that, when the device model is one
    // that supports it.
    return MakeSensorBits(IsGyroAvailable(), MainViewHasMultipleTouch(), NuvroGetDeviceModel(), IsForceTouchAvailable() || DeviceModelSupportsPressure());
}

core::string CpuName()
{
    core::string name = GetProcessorTypeString();
    return name.empty() ? core::string("UNKNOWN") : name;
}

// Motion vectors are switched on in the graphics settings with a shader the device runs,
// and the device renders into their two-channel half-float target.
bool MotionVectorsRender(const GraphicsCaps& caps)
{
    const Shader* shader = GetEnabledBuiltinShader(kBuiltinShaderMotionVectors);
    // The null test comes first because the shader is null when there is no enabled one to ask.
    return shader != nullptr && shader->IsSupported() && caps.IsFormatSupported(static_cast<GraphicsFormat>(46), 3, 0);
}

// What the lighting asks of a device before it renders deferred.
bool HasDeferredPrerequisites(const GraphicsCaps& caps)
{
    return caps.hasDepthTextures && caps.hasDeferredFinishFirst && caps.hasDeferredFinishSecond;
}

GraphicsFeatureFacts ReadGraphicsFeatureFacts(const GraphicsCaps& caps)
{
    GraphicsFeatureFacts facts;
    facts.capabilityLevel = caps.npotSupport;
    facts.capabilityWord = caps.shaderCaps;
    // The position is the meaning here: entry i becomes facts.features[i], so index 1 reports
    // compute shaders. Swapping two entries would silently swap what they report. A new entry
    // needs the size and the loop bound changed together.
    const bool features[7] = {caps.has3DTextures,     caps.hasComputeShaders,  caps.hasInstancing, caps.hasSRGBReadWrite,
                              caps.hasRenderToCubemap, caps.hasDepthTextures, caps.hasMultiSample};
    for (int i = 0; i < 7; ++i)
        facts.features[i] = features[i];
    facts.feature12 = caps.has2DArrayTextures;
    facts.feature13 = caps.hasCubemapArrayTextures;
    facts.threadingMode = static_cast<int32_t>(GetGfxThreadingMode());
    facts.capabilityCount = caps.maxRandomWriteTargets;
    facts.motionVectors = MotionVectorsRender(caps);
    facts.feature20 = caps.hasComputeSkinning;
    facts.feature21 = caps.hasGPUBlendShapes;
    const BuildSettings* build = GetBuildSettings();
    // Shadows need the hardware, the build and the deferred prerequisites together. Without build
    // settings the fact is false, whatever the hardware can do.
    facts.shadows = caps.hasShadowMaps && build != nullptr && build->HasShadows() && HasDeferredPrerequisites(caps);
    return facts;
}

// The graphics version text without the driver part.
core::string GraphicsVersionText(const GraphicsCaps& caps)
{
    return DeviceInfoEvent::StripDriverFromVersion(caps.versionString, caps.driverVersionString);
}
} // namespace

core::string GetEngineVersionText()
{
    const core::string withRevision = GetEngineVersionWithRevision();
    // Keeps the text up to the first space: "1.2.3 (abc)" becomes "1.2.3". Without a space, find
    // gives npos and substr keeps the whole text.
    return withRevision.substr(0, withRevision.find(' '));
}

DeviceIdentity CollectDeviceIdentity()
{
    DeviceIdentity identity;
    identity.osVersion = FormatString("%s %s", NuvroGetSystemName(), NuvroGetSystemVersion());
    identity.appVersion = ReadBundleReleaseNumber();
    identity.engineVersion = GetEngineVersionText();
    const BuildSettings* build = GetBuildSettings();
    identity.debugBuild = build != nullptr && build->IsDebugBuild();
    IVRDevice* vr = GetIVRDevice();
    // The same rule as the name and model probes: an inactive device leaves both texts empty.
    if (vr != nullptr && vr->IsActive())
    {
        identity.vrDeviceName = vr->GetDeviceName();
        identity.vrDeviceModel = vr->GetDeviceModel();
    }
    identity.arPluginLoaded = IsArPluginLoaded();
    return identity;
}

DeviceDetails CollectDeviceDetails()
{
    DeviceDetails details;
    // Without build settings the two lists and the version stay as the new record has them, which
    // the test expects to be empty.
    if (const BuildSettings* build = GetBuildSettings())
    {
        details.vrDevices = ToList(build->GetEnabledVRDevices());
        details.buildTags = ToList(build->GetBuildTags());
        details.appBuildVersion = build->GetVersion();
    }
    details.model = NuvroGetDeviceModel();
    details.deviceName = NuvroGetDeviceName();
    details.cpuCount = static_cast<uint32_t>(NuvroGetProcessorCount());
    details.ramMiB = static_cast<uint32_t>(NuvroGetPhysicalMemoryMB());
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        const ScreenResolution display = screen->GetDisplayResolution();
        details.screen = ResolutionText(display.width, display.height);
        details.appResolution = ResolutionText(screen->GetWidth(), screen->GetHeight());
        details.dpi = static_cast<uint32_t>(screen->GetDPI());
    }
    else
    {
        // Without a screen manager the sizes still read "0 x 0" rather than being empty, so the
        // text keeps one format. The dpi keeps the record's own initial value.
        details.screen = ResolutionText(0, 0);
        details.appResolution = ResolutionText(0, 0);
    }
    details.language = NuvroGetPreferredLanguage();
    details.sensors = SensorBits();
    details.cpu = CpuName();
    details.flags = MakePlatformFlagBits(GetGraphicsCaps().usesReverseZ, GetGraphicsCaps().hasHiddenSurfaceRemovalGPU);
    details.appName = ReadBundleIdentifier();
    if (details.appName.empty())
        details.appName = ReadBundleIdentifier();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Converting a negative float to an unsigned type is undefined in C++, so anything not above
    // zero becomes 0. A fraction is cut off: 1536.5 gives 1536.
    details.vramMiB = caps.videoMemoryMB > 0.0f ? static_cast<uint32_t>(caps.videoMemoryMB) : 0;
    details.gfxDeviceId = static_cast<int32_t>(caps.rendererID);
    details.gfxDeviceVendorId = static_cast<int32_t>(caps.vendorID);
    details.gfxName = caps.rendererString;
    details.gfxVendor = caps.vendorString;
    details.gfxVersion = caps.versionString;
    details.gfxDriver = caps.driverVersionString;
    details.gfxShader = caps.shaderCaps;
    details.gfxApi = RendererOfLiveDevice();
    // The callback and the caps go together: the bit maker hands the pointer back to
    // CapsSupportFormat with the formats it asks about.
    details.gfxTex = MakeTextureFormatBits(&CapsSupportFormat, &caps);
    details.gfxRt = MakeRenderTargetFormatBits(&CapsSupportFormat, &caps, caps.hasRenderTargetArrayIndexFromAnyShader);
    details.gfxFlags = MakeGraphicsFeatureBits(ReadGraphicsFeatureFacts(caps));
    details.maxTextureSize = caps.maxTextureSize;
    details.copyTextureSupport = caps.copyTextureSupport;
    details.maxCubemapSize = caps.maxCubeMapSize;
    details.renderTargetCount = caps.maxMRTs;
    return details;
}

// Fills a record owned by the caller. Where a source is absent, its members keep what the caller
// passed in; for example, build_guid is written only with build settings, and the refresh rate
// only with a screen manager.
void FillCrashDeviceInfo(CrashDeviceInfo& device)
{
    const DeviceIdentity identity = CollectDeviceIdentity();
    const DeviceDetails details = CollectDeviceDetails();
    const GraphicsCaps& caps = GetGraphicsCaps();
    device.app_build = ReadBundleBuildNumber();
    device.name = details.appName;
    device.version = identity.appVersion;
    // The loops below append, so a record filled twice would otherwise list its tags and VR
    // devices twice. Clearing before the test also leaves both lists empty when there are no build
    // settings.
    device.build_tags.clear();
    device.enabled_vr_devices.clear();
    if (const BuildSettings* build = GetBuildSettings())
    {
        device.build_guid = GUIDToString(build->GetBuildGUID());
        for (const core::string& tag : build->GetBuildTags())
            device.build_tags.push_back(tag);
        for (const core::string& name : build->GetEnabledVRDevices())
            device.enabled_vr_devices.push_back(name);
    }
    // Without a session service the user and session ids are left as they were.
    if (AnalyticsSessionService* session = GetAnalyticsSessionService())
    {
        device.userid = session->GetCloudUserId();
        device.sessionid = session->GetSessionId();
    }
    device.debug_device = identity.debugBuild;
    device.cpu = details.cpu;
    device.cpu_count = static_cast<int32_t>(details.cpuCount);
    device.cpu_freq = 0;
    device.device_info_flags = details.flags;
    device.device_model = details.model;
    device.device_ram = static_cast<int32_t>(details.ramMiB);
    device.screen_size = details.screen;
    device.screen_dpi = static_cast<int32_t>(details.dpi);
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        device.refresh_rate = screen->GetCurrentResolution().refreshRate;
        device.is_fullscreen = screen->IsFullScreen();
        device.screen_orientation = screen->GetScreenOrientation();
    }
    device.sensor_flags = details.sensors;
    device.system_language = details.language;
    device.device_type = 1;
    device.device_vram = static_cast<int32_t>(details.vramMiB);
    device.gpu_api = details.gfxApi;
    device.gpu_caps = details.gfxFlags;
    device.gpu_copy_texture_support = details.copyTextureSupport;
    device.gpu_device_id = details.gfxDeviceId;
    device.gpu_vendor_id = details.gfxDeviceVendorId;
    device.gpu_driver = details.gfxDriver;
    device.gpu_max_cubemap_size = details.maxCubemapSize;
    device.gpu_max_texture_size = details.maxTextureSize;
    device.gfx = details.gfxName;
    device.gpu_render_texture_support = details.gfxRt;
    device.gpu_shader_caps = details.gfxShader;
    device.gpu_supported_render_target_count = details.renderTargetCount;
    device.gpu_texture_format_support = details.gfxTex;
    device.gpu_vendor = details.gfxVendor;
    // Differs from details.gfxVersion, which keeps the full version text; here the driver part is
    // taken out, and gpu_driver carries it separately.
    device.gpu_version = GraphicsVersionText(caps);
    device.is_editor = false;
    device.is_ar_app = identity.arPluginLoaded;
    if (const PlayerSettings* settings = GetPlayerSettings())
    {
        device.is_wsar_remote = settings->m_IsWsaHolographicRemotingEnabled;
        device.localprojectid = GUIDToString(settings->m_ProductGUID);
        device.appid = settings->m_CloudProjectId;
    }
    device.os_family = 0;
    device.os = identity.osVersion;
    // Fixed values rather than readings, in keeping with the iPhonePlayer layer this code reads
    // from. The probes' test checks this name and the id 8.
    device.platform = "iPhonePlayer";
    device.platformid = 8;
    // The same version in two lengths: for "1.2.3 (abc)", sdk_ver holds "1.2.3" and sdk_ver_full
    // the whole text.
    device.sdk_ver = identity.engineVersion;
    device.sdk_ver_full = GetEngineVersionWithRevision();
    device.vr_device_name = identity.vrDeviceName;
    device.vr_device_model = identity.vrDeviceModel;
}
} // namespace NuvroEngine::Analytics
