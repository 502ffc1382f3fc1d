/*
 * Collects what analytics and crash reports say about the device, the application and its graphics
 * capabilities. Small probes each answer one question from the engine managers, the graphics caps
 * or the iOS layer; CollectDeviceIdentity and CollectDeviceDetails gather them into two structs,
 * and FillCrashDeviceInfo copies from those, plus some direct readings, into a crash record. No
 * result is cached here, so a probe asks its source again at each call. Where the build settings,
 * player settings, session service or screen manager is missing, a probe answers with a neutral
 * value such as empty text or zero.
 */
#include "PlatformBindings/NuvroAnalytics/AnalyticsPlatformProbes.h"

#include "Modules/NuvroAnalytics/AnalyticsPlatformBits.h"
#include "Modules/NuvroAnalytics/AnalyticsSessionService.h"
#include "Modules/NuvroAnalytics/AnalyticsVRProbes.h"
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
// Copies the engine's array into a standard vector, so the result does not depend on the settings
// object it was read from.
std::vector<core::string> ToList(const dynamic_array<core::string>& texts)
{
    return std::vector<core::string>(texts.begin(), texts.end());
}

// Has the shape that the format-bit builders call back, with the caps passed through as an untyped
// pointer. The cast checks nothing, so whoever supplies this callback must pair it with a
// GraphicsCaps.
bool CapsSupportFormat(int32_t format, int32_t usage, const void* caps)
{
    return static_cast<const GraphicsCaps*>(caps)->IsFormatSupported(static_cast<GraphicsFormat>(format), usage, 0);
}

core::string ResolutionText(int32_t width, int32_t height)
{
    // Width 1170 and height 2532 give "1170 x 2532". The casts match %u, so a negative size would
    // show up as a huge number: -1 prints as 4294967295.
    return FormatString("%u x %u", static_cast<unsigned>(width), static_cast<unsigned>(height));
}

bool MainViewHasMultipleTouch()
{
    const UIView* view = GetTouchMainView();
    return view != nullptr && view->isMultipleTouchEnabled();
}

// Motion vectors are switched on in the graphics settings with a shader the device runs,
// and the device renders into their two-channel half-float target.
bool MotionVectorsRender(const GraphicsCaps& caps)
{
    // A null shader counts as motion vectors being off, and that test has to precede IsSupported.
    const Shader* shader = GetEnabledBuiltinShader(kBuiltinShaderMotionVectors);
    return shader != nullptr && shader->IsSupported() && caps.IsFormatSupported(static_cast<GraphicsFormat>(46), 3, 0);
}

// What the lighting asks of a device before it renders deferred.
bool HasDeferredPrerequisites(const GraphicsCaps& caps)
{
    // Also gates the shadow fact below, so a device lacking any one of the three reports no
    // shadows either.
    return caps.hasDepthTextures && caps.hasDeferredFinishFirst && caps.hasDeferredFinishSecond;
}

GraphicsFeatureFacts ReadGraphicsFeatureFacts(const GraphicsCaps& caps)
{
    GraphicsFeatureFacts facts;
    facts.capabilityLevel = caps.npotSupport;
    facts.capabilityWord = caps.shaderCaps;
    // Positions carry the meaning: index 0 is 3D textures, index 6 is multisampling, and the loop
    // copies by index. Swapping two entries would silently swap what the packed bits report.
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
    // Needs the hardware, the build and the deferred prerequisites together. With shadow maps
    // present but no build settings, the fact is false, and the null test keeps HasShadows from
    // being called.
    facts.shadows = caps.hasShadowMaps && build != nullptr && build->HasShadows() && HasDeferredPrerequisites(caps);
    return facts;
}
} // namespace

core::string GetEngineVersion()
{
    const core::string withRevision = GetEngineVersionWithRevision();
    // Cuts at the first space: "1.2.3 (abc)" becomes "1.2.3". With no space, find returns npos and
    // the whole text is kept.
    return withRevision.substr(0, withRevision.find(' '));
}

core::string GetPlatformName()
{
    return "iPhonePlayer";
}

int32_t GetPlatformId()
{
    // Fixed, like the name above; the crash record carries both, so they have to describe the same
    // platform.
    return 8;
}

bool IsDebugBuild()
{
    const BuildSettings* build = GetBuildSettings();
    return build != nullptr && build->IsDebugBuild();
}

core::string GetBuildGuidText()
{
    const BuildSettings* build = GetBuildSettings();
    // Empty text means there were no build settings; a GUID, whatever its value, is formatted as
    // text.
    return build != nullptr ? GUIDToString(build->GetBuildGUID()) : core::string();
}

core::string GetAppBuildVersion()
{
    const BuildSettings* build = GetBuildSettings();
    return build != nullptr ? core::string(build->GetVersion()) : core::string();
}

std::vector<core::string> GetBuildTags()
{
    const BuildSettings* build = GetBuildSettings();
    return build != nullptr ? ToList(build->GetBuildTags()) : std::vector<core::string>();
}

std::vector<core::string> GetEnabledVRDevices()
{
    const BuildSettings* build = GetBuildSettings();
    return build != nullptr ? ToList(build->GetEnabledVRDevices()) : std::vector<core::string>();
}

core::string GetCloudProjectId()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? core::string(settings->m_CloudProjectId) : core::string();
}

core::string GetProductIdText()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? GUIDToString(settings->m_ProductGUID) : core::string();
}

bool IsHolographicRemotingEnabled()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->m_IsWsaHolographicRemotingEnabled;
}

core::string GetAppVersion()
{
    return ReadBundleReleaseNumber();
}

core::string GetAppBuildNumber()
{
    return ReadBundleBuildNumber();
}

core::string GetAppName()
{
    return ReadBundleIdentifier();
}

core::string GetCloudUserIdUncached()
{
    AnalyticsSessionService* session = GetAnalyticsSessionService();
    // Asks the session service at each call, so a changed id is picked up by the next one.
    return session != nullptr ? core::string(session->GetCloudUserId()) : core::string();
}

uint64_t GetCurrentSessionId()
{
    AnalyticsSessionService* session = GetAnalyticsSessionService();
    // Zero is the answer without a session service. A caller that has to know whether there is one
    // must check the service itself, as FillCrashDeviceInfo does.
    return session != nullptr ? session->GetSessionId() : 0;
}

core::string GetOperatingSystemText()
{
    return FormatString("%s %s", NuvroGetSystemName(), NuvroGetSystemVersion());
}

core::string GetSystemDeviceModel()
{
    return NuvroGetDeviceModel();
}

core::string GetSystemDeviceName()
{
    return NuvroGetDeviceName();
}

core::string GetCpuName()
{
    core::string name = GetProcessorTypeString();
    // An empty processor name is replaced, so the reports carry text in either case.
    return name.empty() ? core::string("UNKNOWN") : name;
}

uint32_t GetCpuCount()
{
    return static_cast<uint32_t>(NuvroGetProcessorCount());
}

uint32_t GetCpuFrequency()
{
    // No reading is made, so the crash record's cpu_freq is 0.
    return 0;
}

uint32_t GetPhysicalMemoryMB()
{
    return static_cast<uint32_t>(NuvroGetPhysicalMemoryMB());
}

uint32_t GetScreenDpi()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? static_cast<uint32_t>(screen->GetDPI()) : 0;
}

core::string GetScreenResolutionText()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the result is still well-formed text, "0 x 0", not an empty string.
    if (screen == nullptr)
        return ResolutionText(0, 0);
    // Takes the display's resolution, whereas the application text below takes the screen
    // manager's width and height, so the two texts can differ.
    const ScreenResolution display = screen->GetDisplayResolution();
    return ResolutionText(display.width, display.height);
}

core::string GetAppResolutionText()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? ResolutionText(screen->GetWidth(), screen->GetHeight()) : ResolutionText(0, 0);
}

core::string GetSystemLanguageName()
{
    return NuvroGetPreferredLanguage();
}

float GetUIScaleFactor()
{
    return 0.0f;
}

bool GetWin8UIScaling()
{
    return false;
}

bool IsArPluginLoaded()
{
    dynamic_array<core::string> libraries;
    GetLoadedLibraries(libraries);
    // A case-sensitive substring match that ends at the first hit: a name such as
    // "ARKit.framework/ARKit" counts, "arkit" does not, and so does any longer name containing
    // those letters.
    for (const core::string& name : libraries)
        if (name.find("ARKit") != core::string::npos)
            return true;
    return false;
}

uint32_t GetSensorBits()
{
    // Pressure input counts if either the runtime check or the device model reports it; the model
    // is consulted only when the runtime check says no.
    return MakeSensorBits(IsGyroAvailable(), MainViewHasMultipleTouch(), NuvroGetDeviceModel(), IsForceTouchAvailable() || DeviceModelSupportsPressure());
}

uint32_t GetPlatformFlagBits()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return MakePlatformFlagBits(caps.usesReverseZ, caps.hasHiddenSurfaceRemovalGPU);
}

core::string GetGfxRendererName()
{
    return GetGraphicsCaps().rendererString;
}

core::string GetGfxVendorName()
{
    return GetGraphicsCaps().vendorString;
}

core::string GetGfxVersionText()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Takes the driver text out of the version, since the driver is reported separately.
    // CollectDeviceDetails keeps the unstripped string, so the two are not interchangeable.
    return DeviceInfoEvent::StripDriverFromVersion(caps.versionString, caps.driverVersionString);
}

core::string GetGfxDriverText()
{
    return GetGraphicsCaps().driverVersionString;
}

int32_t GetGfxDeviceId()
{
    return static_cast<int32_t>(GetGraphicsCaps().rendererID);
}

int32_t GetGfxVendorId()
{
    return static_cast<int32_t>(GetGraphicsCaps().vendorID);
}

uint32_t GetGraphicsMemoryMB()
{
    const float memory = GetGraphicsCaps().videoMemoryMB;
    // The comparison turns zero, negative and NaN readings into 0; casting a value such as -1.0f
    // to unsigned would be undefined. 1536.5 becomes 1536.
    return memory > 0.0f ? static_cast<uint32_t>(memory) : 0;
}

uint32_t GetGfxShaderLevel()
{
    return static_cast<uint32_t>(GetGraphicsCaps().shaderCaps);
}

uint32_t GetGfxApi()
{
    // GetGfxDevice is called only once a device is known to exist; until then the answer is 0.
    return HasGfxDevice() ? static_cast<uint32_t>(GetGfxDevice().GetRenderer()) : 0;
}

int32_t GetMaxTextureSize()
{
    return static_cast<int32_t>(GetGraphicsCaps().maxTextureSize);
}

int32_t GetMaxCubemapSize()
{
    return static_cast<int32_t>(GetGraphicsCaps().maxCubeMapSize);
}

int32_t GetRenderTargetCount()
{
    return static_cast<int32_t>(GetGraphicsCaps().maxMRTs);
}

uint32_t GetCopyTextureSupport()
{
    return static_cast<uint32_t>(GetGraphicsCaps().copyTextureSupport);
}

uint32_t GetGfxTextureFormatBits()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return MakeTextureFormatBits(&CapsSupportFormat, &caps);
}

uint32_t GetGfxRenderTargetFormatBits()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return MakeRenderTargetFormatBits(&CapsSupportFormat, &caps, caps.hasRenderTargetArrayIndexFromAnyShader);
}

uint32_t GetGfxFeatureBits()
{
    return MakeGraphicsFeatureBits(ReadGraphicsFeatureFacts(GetGraphicsCaps()));
}

DeviceIdentity CollectDeviceIdentity()
{
    DeviceIdentity identity;
    identity.osVersion = GetOperatingSystemText();
    identity.appVersion = GetAppVersion();
    identity.engineVersion = GetEngineVersion();
    identity.debugBuild = IsDebugBuild();
    identity.vrDeviceName = GetVRDeviceName(GetIVRDevice());
    identity.vrDeviceModel = GetVRDeviceModel(GetIVRDevice());
    identity.arPluginLoaded = IsArPluginLoaded();
    return identity;
}

DeviceDetails CollectDeviceDetails()
{
    DeviceDetails details;
    details.vrDevices = GetEnabledVRDevices();
    details.buildTags = GetBuildTags();
    details.appBuildVersion = GetAppBuildVersion();
    details.model = GetSystemDeviceModel();
    details.deviceName = GetSystemDeviceName();
    details.cpuCount = GetCpuCount();
    details.ramMiB = GetPhysicalMemoryMB();
    details.screen = GetScreenResolutionText();
    details.appResolution = GetAppResolutionText();
    details.dpi = GetScreenDpi();
    details.language = GetSystemLanguageName();
    details.sensors = GetSensorBits();
    details.cpu = GetCpuName();
    details.flags = GetPlatformFlagBits();
    details.appName = GetAppName();
    details.vramMiB = GetGraphicsMemoryMB();
    details.gfxDeviceId = GetGfxDeviceId();
    details.gfxDeviceVendorId = GetGfxVendorId();
    details.gfxName = GetGfxRendererName();
    details.gfxVendor = GetGfxVendorName();
    // As the device reports it: the event removes the driver part when it writes it.
    details.gfxVersion = GetGraphicsCaps().versionString;
    details.gfxDriver = GetGfxDriverText();
    details.gfxShader = GetGfxShaderLevel();
    details.gfxApi = GetGfxApi();
    details.gfxTex = GetGfxTextureFormatBits();
    details.gfxRt = GetGfxRenderTargetFormatBits();
    details.gfxFlags = GetGfxFeatureBits();
    details.maxTextureSize = GetMaxTextureSize();
    details.copyTextureSupport = GetCopyTextureSupport();
    details.maxCubemapSize = GetMaxCubemapSize();
    details.renderTargetCount = GetRenderTargetCount();
    return details;
}

// Writes into a record that the caller owns and may have filled before. Fields set under a manager
// check keep their earlier contents when that manager is missing: without a session service, for
// instance, userid and sessionid stay as they came in.
void FillCrashDeviceInfo(CrashDeviceInfo& device)
{
    const DeviceIdentity identity = CollectDeviceIdentity();
    const DeviceDetails details = CollectDeviceDetails();
    device.app_build = GetAppBuildNumber();
    // This is the bundle identifier that GetAppName returns, not the device's name;
    // details.deviceName is not copied into the record.
    device.name = details.appName;
    device.version = identity.appVersion;
    // Cleared outside the check below because the loops append: a second fill would otherwise list
    // each tag twice, and without build settings both lists end up empty instead of stale.
    device.build_tags.clear();
    device.enabled_vr_devices.clear();
    if (GetBuildSettings() != nullptr)
    {
        device.build_guid = GetBuildGuidText();
        for (const core::string& tag : details.buildTags)
            device.build_tags.push_back(tag);
        for (const core::string& name : details.vrDevices)
            device.enabled_vr_devices.push_back(name);
    }
    if (GetAnalyticsSessionService() != nullptr)
    {
        device.userid = GetCloudUserIdUncached();
        device.sessionid = GetCurrentSessionId();
    }
    device.debug_device = identity.debugBuild;
    device.cpu = details.cpu;
    device.cpu_count = static_cast<int32_t>(details.cpuCount);
    device.cpu_freq = static_cast<int32_t>(GetCpuFrequency());
    device.device_info_flags = details.flags;
    device.device_model = details.model;
    device.device_ram = static_cast<int32_t>(details.ramMiB);
    device.screen_size = details.screen;
    device.screen_dpi = static_cast<int32_t>(details.dpi);
    // The details hold no refresh rate, full-screen state or orientation, so these are read from
    // the manager directly and stay untouched without one.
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
    // Read through the probe and not from details.gfxVersion, which can still contain the driver
    // part that gpu_driver already carries.
    device.gpu_version = GetGfxVersionText();
    device.is_editor = false;
    device.is_ar_app = identity.arPluginLoaded;
    // Without player settings the probes would answer false or empty text; the check leaves these
    // fields as they were instead.
    if (GetPlayerSettings() != nullptr)
    {
        device.is_wsar_remote = IsHolographicRemotingEnabled();
        device.localprojectid = GetProductIdText();
        device.appid = GetCloudProjectId();
    }
    device.os_family = 0;
    device.os = identity.osVersion;
    device.platform = GetPlatformName();
    device.platformid = GetPlatformId();
    device.sdk_ver = identity.engineVersion;
    // Keeps what follows the first space: for "1.2.3 (abc)", sdk_ver is "1.2.3" and this field
    // holds the whole text.
    device.sdk_ver_full = GetEngineVersionWithRevision();
    device.vr_device_name = identity.vrDeviceName;
    device.vr_device_model = identity.vrDeviceModel;
}
} // namespace NuvroEngine::Analytics
