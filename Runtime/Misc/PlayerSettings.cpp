/*
 * Keeps the project-wide player settings: gives each new object its defaults, moves the values to
 * and from stored data, repairs values that are out of range and passes some of them on to the
 * cursor and logging code. One template, TransferFields, describes the stored form, so its names
 * and order are the data format. The clean-up after a transfer is split: conversions of older data
 * sit inside the template, range limits in CheckConsistency, and effects outside the object in
 * OnLoaded. RegisterPlayerSettingsClass ties the class to the type system and must run before its
 * hooks and the colour space reader can be used.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Input/CursorState.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

// Passed by address to RegisterObjectClass, so it has static storage and outlives every settings
// object.
TypeRecord PlayerSettings::s_Type;

namespace
{
// Stays null until SetGraphicsDevicePresenceQuery is called. OnLoaded treats null as "no device"
// and then leaves the cursor alone.
GraphicsDevicePresenceQuery s_GraphicsDevicePresence = nullptr;

// The splash colour of older data and the one that replaces it.
const ColorRGBAf kOldSplashBackground(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
// Also the default in ResetToDefaults, so converted data and new objects end up with the same
// colour. Change it here and both follow.
const ColorRGBAf kSplashBackground(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);

// Stored names of the aspect ratios, in stored order, with their index in memory.
const struct { const char* name; int index; } kAspectRatios[] = {
    {"4:3", PlayerSettings::kAspect4by3}, {"5:4", PlayerSettings::kAspect5by4}, {"16:10", PlayerSettings::kAspect16by10},
    {"16:9", PlayerSettings::kAspect16by9}, {"Others", PlayerSettings::kAspectOthers},
};

// Compares exactly, with no tolerance, and includes alpha. A colour that differs from the old
// default in one channel, even slightly, counts as a deliberate choice and is not replaced.
bool SameColor(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Takes a plain Object so it can be handed out as a callback. The type test must come before the
// static_cast, and the pointer must not be null because Is is called on it. The result -1 means
// "not a PlayerSettings"; it cannot be confused with a checked setting, which CheckConsistency
// limits to 0 or 1.
int ReadActiveColorSpace(const Object* playerSettings)
{
    return playerSettings->Is<PlayerSettings>() ? static_cast<const PlayerSettings*>(playerSettings)->GetActiveColorSpace() : -1;
}

// Describes the nested VR block for the same Fields types as TransferFields, which calls it at one
// fixed place. Record names, field order and Align calls all belong to the stored layout, so the
// calls must not be regrouped for tidiness.
template<typename Fields>
void TransferVRSettings(Fields& fields, VRSettings& vr)
{
    fields.Record("vrSettings", "VRSettings", &vr, [&] {
        // This record has no memory behind it, hence the null pointer and the empty body. It still
        // holds a place and a name in the layout, so it cannot be dropped.
        fields.Record("none", "DeviceNone", nullptr, [] {});
        fields.Align();
        fields.Record("cardboard", "Google", &vr.cardboard, [&] {
            fields.Basic("depthFormat", vr.cardboard.depthFormat);
            // Here the Align follows the depth format, before the flag, while daydream and
            // hololens have no Align at that point. The records look alike but their layouts
            // differ, so don't share one body between them.
            fields.Align();
            fields.Basic("enableTransitionView", vr.cardboard.enableTransitionView);
        });
        fields.Align();
        fields.Record("daydream", "Google", &vr.daydream, [&] {
            fields.Basic("depthFormat", vr.daydream.depthFormat);
            fields.Basic("useSustainedPerformanceMode", vr.daydream.useSustainedPerformanceMode);
            fields.Basic("enableVideoLayer", vr.daydream.enableVideoLayer);
            fields.Basic("useProtectedVideoMemory", vr.daydream.useProtectedVideoMemory);
            // Closes the run of three flags and comes before the two head tracking values. A new
            // flag belongs with the others above this call, together with a plan for data stored
            // without it.
            fields.Align();
            fields.Basic("minimumSupportedHeadTracking", vr.daydream.minimumSupportedHeadTracking);
            fields.Basic("maximumSupportedHeadTracking", vr.daydream.maximumSupportedHeadTracking);
        });
        fields.Align();
        fields.Record("hololens", "HoloLens", &vr.hololens, [&] {
            fields.Basic("depthFormat", vr.hololens.depthFormat);
            fields.Basic("depthBufferSharingEnabled", vr.hololens.depthBufferSharingEnabled);
        });
        fields.Align();
        // The five flags share one Align inside the record, and another follows the record itself.
        // Both calls are part of the sequence.
        fields.Record("oculus", "Oculus", &vr.oculus, [&] {
            fields.Basic("sharedDepthBuffer", vr.oculus.sharedDepthBuffer);
            fields.Basic("dashSupport", vr.oculus.dashSupport);
            fields.Basic("lowOverheadMode", vr.oculus.lowOverheadMode);
            fields.Basic("protectedContext", vr.oculus.protectedContext);
            fields.Basic("v2Signing", vr.oculus.v2Signing);
            fields.Align();
        });
        fields.Align();
        fields.Basic("enable360StereoCapture", vr.enable360StereoCapture);
        fields.Align();
    });
    fields.Align();
}
} // namespace

// The splash screen part receives a reference to the settings object that owns it, which is still
// under construction at that moment. The three lists use the kMemManager label rather than the
// label of the object. ResetToDefaults then fills in the values, so no defaults are kept in the
// initializer list.
PlayerSettings::PlayerSettings(MemLabelId label, int creationMode)
    : GlobalGameManager(label, creationMode), m_SplashScreen(*this), m_StackTraceTypes(kMemManager), m_PreloadedAssets(kMemManager),
      m_ColorGamuts(kMemManager)
{
    ResetToDefaults();
}

// Product GUID, company name, product name, cloud project id, project name and organization id are
// not set here. Calling this on an object already in use therefore keeps its identity and resets
// the rest. A new setting needs a line here as well as one in TransferFields, or a new object
// starts with whatever its member initializes to.
void PlayerSettings::ResetToDefaults()
{
    m_AndroidProfiler = false;
    m_AndroidFilterTouchesWhenObscured = false;
    m_AndroidEnableSustainedPerformanceMode = false;
    m_DefaultScreenOrientation = 4;
    m_TargetDevice = 2;
    m_UseOnDemandResources = false;
    m_AccelerometerFrequency = 60;
    m_DefaultCursor = PPtr<Object>();
    m_CursorHotspot = Vector2f(0.0f, 0.0f);

    // A reference, not a copy: the assignments below change m_SplashScreen itself.
    PlayerSettingsSplashScreen& splash = m_SplashScreen;
    splash.backgroundColor = kSplashBackground;
    splash.showSplashScreen = true;
    splash.showSplashLogo = true;
    splash.overlayOpacity = 1.0f;
    splash.animation = 1;
    splash.logoStyle = 1;
    splash.drawMode = 0;
    splash.backgroundAnimationZoom = 1.0f;
    splash.logoAnimationZoom = 1.0f;
    splash.backgroundLandscapeAspect = 1.0f;
    splash.backgroundPortraitAspect = 1.0f;
    splash.backgroundLandscapeUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    splash.backgroundPortraitUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    splash.logos.clear();
    splash.backgroundLandscape = PPtr<Object>();
    splash.backgroundPortrait = PPtr<Object>();
    splash.virtualRealitySplashScreen = PPtr<Object>();
    m_HolographicTrackingLossScreen = PPtr<Object>();

    m_DefaultScreenWidth = 1024;
    m_DefaultScreenHeight = 768;
    m_DefaultScreenWidthWeb = 960;
    m_DefaultScreenHeightWeb = 600;
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    // One entry for each log type, all 1. CheckConsistency pads with the same 1 and OnLoaded falls
    // back to it, so the three places have to change together.
    m_StackTraceTypes.assign(size_t(kStackTraceTypeCount), int32_t(1));
    m_IosShowActivityIndicatorOnLoading = -1;
    m_AndroidShowActivityIndicatorOnLoading = -1;
    m_DisplayResolutionDialog = 1;
    m_IosUseCustomAppBackgroundBehavior = false;
    m_IosAllowHTTPDownload = true;
    m_AllowedAutorotateToPortrait = true;
    m_AllowedAutorotateToPortraitUpsideDown = true;
    m_AllowedAutorotateToLandscapeRight = true;
    m_AllowedAutorotateToLandscapeLeft = true;
    m_UseOSAutorotation = true;
    m_Use32BitDisplayBuffer = true;
    m_PreserveFramebufferAlpha = false;
    m_DisableDepthAndStencilBuffers = false;
    m_AndroidStartInFullscreen = true;
    m_AndroidRenderOutsideSafeArea = false;
    m_AndroidBlitType = 0;
    m_DefaultIsNativeResolution = true;
    m_MacRetinaSupport = true;
    m_RunInBackground = false;
    m_CaptureSingleScreen = false;
    m_MuteOtherAudioSources = false;
    m_PrepareIOSForRecording = false;
    m_ForceIOSSpeakersWhenRecording = false;
    m_DeferSystemGesturesMode = 0;
    m_HideHomeButton = false;
    m_SubmitAnalytics = true;
    m_UsePlayerLog = true;
    m_BakeCollisionMeshes = false;
    m_ForceSingleInstance = false;
    m_ResizableWindow = false;
    m_UseMacAppStoreValidation = false;
    m_MacAppStoreCategory = "public.app-category.games";
    m_GpuSkinning = false;
    m_GraphicsJobs = false;
    m_XboxPIXTextureCapture = false;
    m_XboxEnableAvatar = false;
    m_XboxEnableKinect = false;
    m_XboxEnableKinectAutoTracking = false;
    m_XboxEnableFitness = false;
    m_VisibleInBackground = true;
    m_AllowFullscreenSwitch = true;
    m_GraphicsJobMode = 0;
    m_FullscreenMode = 1;
    m_XboxSpeechDB = 0;
    m_XboxEnableHeadOrientation = false;
    m_XboxEnableGuest = false;
    m_XboxEnablePIXSampling = false;
    m_MetalFramebufferOnly = false;
    m_XboxOneResolution = 0;
    m_XboxOneSResolution = 0;
    m_XboxOneXResolution = 3;
    m_XboxOneNovaLoggingLevel = 0;
    m_XboxOneLoggingLevel = 1;
    m_XboxOneDisableEsram = false;
    m_XboxOneEnableTypeOptimization = false;
    m_XboxOnePresentImmediateThreshold = 0;
    // Written out in full: 1048576 is 1024 * 1024, 16384 is 16 * 1024 and 262144 is 256 * 1024.
    // The granularities below are 32 and 16 times 1048576.
    m_SwitchQueueCommandMemory = 1048576;
    m_SwitchQueueControlMemory = 16384;
    m_SwitchQueueComputeMemory = 262144;
    m_SwitchNVNShaderPoolsGranularity = 33554432;
    m_SwitchNVNDefaultPoolsGranularity = 16777216;
    m_SwitchNVNOtherPoolsGranularity = 16777216;
    m_VulkanEnableSetSRGBWrite = false;
    // Uses the array's own bounds, so an aspect ratio added to the array is switched on here
    // without further change.
    std::fill(std::begin(m_SupportedAspectRatios), std::end(m_SupportedAspectRatios), true);
    m_BundleVersion = "1.0";
    m_PreloadedAssets.clear();
    m_MetroInputSource = 0;
    m_WsaTransparentSwapchain = false;
    m_HolographicPauseOnTrackingLoss = true;
    m_XboxOneDisableKinectGpuReservation = false;
    m_XboxOneEnable7thCore = true;
    m_IsWsaHolographicRemotingEnabled = false;
    // The VR defaults live in the VRSettings struct. Assigning a fresh value resets all of its
    // parts at once.
    m_VRSettings = VRSettings();
    m_ProtectGraphicsMemory = false;
    m_EnableFrameTimingStats = false;
    m_UseHDRDisplay = false;
    // A list with one entry of value 0, not an empty list. The casts give count and value
    // different types, so the call cannot be read as a pair of iterators.
    m_ColorGamuts.assign(size_t(1), int32_t(0));
    m_TargetPixelDensity = 0;
    m_ResolutionScalingMode = 0;
    m_AndroidSupportedAspectRatio = 1;
    m_AndroidMaxAspectRatio = 2.1f;
    m_FramebufferDepthMemorylessMode = 0;
    m_CloudEnabled = false;
    m_EnableNativePlatformBackendsForNewInputSystem = false;
    m_DisableOldInputManagerSupport = false;
    m_LegacyClampBlendShapeWeights = false;
}

// The same body is instantiated for each Fields type, so the sequence of calls is shared by all of
// them. Moving a field, changing a stored name or dropping an Align changes the format. Work that
// only suits data with version and presence information is put under kChecked; if constexpr
// discards it for the other types, which then don't need those functions.
template<typename Fields>
void PlayerSettings::TransferFields(Fields& fields)
{
    PlayerSettingsSplashScreen& splash = m_SplashScreen;
    // The version of the layout below. The splash colour conversion asks for the stored version,
    // so raise this number when old data has to be told apart from new data.
    fields.Version(18);
    fields.Value("productGUID", m_ProductGUID);
    fields.Basic("AndroidProfiler", m_AndroidProfiler);
    fields.Basic("AndroidFilterTouchesWhenObscured", m_AndroidFilterTouchesWhenObscured);
    fields.Basic("AndroidEnableSustainedPerformanceMode", m_AndroidEnableSustainedPerformanceMode);
    fields.Align();
    fields.Basic("defaultScreenOrientation", m_DefaultScreenOrientation);
    fields.Basic("targetDevice", m_TargetDevice);
    fields.Basic("useOnDemandResources", m_UseOnDemandResources);
    fields.Align();
    fields.Basic("accelerometerFrequency", m_AccelerometerFrequency);
    fields.Align();
    fields.String("companyName", m_CompanyName);
    fields.String("productName", m_ProductName);
    fields.Reference("defaultCursor", m_DefaultCursor, "Texture2D");
    fields.Value("cursorHotspot", m_CursorHotspot);

    fields.Value("m_SplashScreenBackgroundColor", splash.backgroundColor);
    // Has to come after the colour is transferred, since it looks at the value that has just
    // arrived.
    if constexpr (Fields::kChecked)
    {
        // Both conditions are needed. Data of version 12 with the old colour is switched to the
        // new one; data of version 13 with that same colour keeps it, and so does version 12 data
        // with any other colour.
        if (fields.GetTransfer().IsStoredVersionAtMost(12) && SameColor(splash.backgroundColor, kOldSplashBackground))
            splash.backgroundColor = kSplashBackground;
    }
    fields.Basic("m_ShowNuvroSplashScreen", splash.showSplashScreen);
    fields.Basic("m_ShowNuvroSplashLogo", splash.showSplashLogo);
    fields.Align();
    fields.Basic("m_SplashScreenOverlayOpacity", splash.overlayOpacity);
    fields.Basic("m_SplashScreenAnimation", splash.animation);
    fields.Basic("m_SplashScreenLogoStyle", splash.logoStyle);
    fields.Basic("m_SplashScreenDrawMode", splash.drawMode);
    fields.Align();
    fields.Basic("m_SplashScreenBackgroundAnimationZoom", splash.backgroundAnimationZoom);
    fields.Basic("m_SplashScreenLogoAnimationZoom", splash.logoAnimationZoom);
    fields.Basic("m_SplashScreenBackgroundLandscapeAspect", splash.backgroundLandscapeAspect);
    fields.Basic("m_SplashScreenBackgroundPortraitAspect", splash.backgroundPortraitAspect);
    fields.Value("m_SplashScreenBackgroundLandscapeUvs", splash.backgroundLandscapeUvs);
    fields.Value("m_SplashScreenBackgroundPortraitUvs", splash.backgroundPortraitUvs);
    // The lambda runs per logo and describes one element as a record named "data", holding a
    // sprite reference and its duration.
    fields.Array("m_SplashScreenLogos", splash.logos, [&](SplashScreenLogo& logo) {
        fields.Record("data", "SplashScreenLogo", &logo, [&] {
            fields.Reference("logo", logo.logo, "Sprite");
            fields.Basic("duration", logo.duration);
            fields.Align();
        });
    });
    fields.Align();
    fields.Reference("m_SplashScreenBackgroundLandscape", splash.backgroundLandscape, "Texture2D");
    fields.Reference("m_SplashScreenBackgroundPortrait", splash.backgroundPortrait, "Texture2D");
    fields.Reference("m_VirtualRealitySplashScreen", splash.virtualRealitySplashScreen, "Texture2D");
    fields.Reference("m_HolographicTrackingLossScreen", m_HolographicTrackingLossScreen, "Texture2D");

    fields.Basic("defaultScreenWidth", m_DefaultScreenWidth);
    fields.Basic("defaultScreenHeight", m_DefaultScreenHeight);
    fields.Basic("defaultScreenWidthWeb", m_DefaultScreenWidthWeb);
    fields.Basic("defaultScreenHeightWeb", m_DefaultScreenHeightWeb);
    fields.Basic("m_StereoRenderingPath", m_StereoRenderingPath);
    fields.Basic("m_ActiveColorSpace", m_ActiveColorSpace);
    fields.Basic("m_MTRendering", m_MTRendering);
    fields.Align();
    // The stored list may have any length. CheckConsistency brings it to the expected count, and
    // OnLoaded copes with a short one by itself.
    TransferBasicArray(fields, "m_StackTraceTypes", m_StackTraceTypes);
    fields.Align();
    fields.Basic("iosShowActivityIndicatorOnLoading", m_IosShowActivityIndicatorOnLoading);
    fields.Basic("androidShowActivityIndicatorOnLoading", m_AndroidShowActivityIndicatorOnLoading);
    fields.Basic("displayResolutionDialog", m_DisplayResolutionDialog);
    fields.Basic("iosUseCustomAppBackgroundBehavior", m_IosUseCustomAppBackgroundBehavior);
    fields.Basic("iosAllowHTTPDownload", m_IosAllowHTTPDownload);
    fields.Basic("allowedAutorotateToPortrait", m_AllowedAutorotateToPortrait);
    fields.Basic("allowedAutorotateToPortraitUpsideDown", m_AllowedAutorotateToPortraitUpsideDown);
    fields.Basic("allowedAutorotateToLandscapeRight", m_AllowedAutorotateToLandscapeRight);
    fields.Basic("allowedAutorotateToLandscapeLeft", m_AllowedAutorotateToLandscapeLeft);
    fields.Basic("useOSAutorotation", m_UseOSAutorotation);
    fields.Basic("use32BitDisplayBuffer", m_Use32BitDisplayBuffer);
    fields.Basic("preserveFramebufferAlpha", m_PreserveFramebufferAlpha);
    fields.Basic("disableDepthAndStencilBuffers", m_DisableDepthAndStencilBuffers);
    fields.Basic("androidStartInFullscreen", m_AndroidStartInFullscreen);
    fields.Basic("androidRenderOutsideSafeArea", m_AndroidRenderOutsideSafeArea);
    fields.Align();
    fields.Basic("androidBlitType", m_AndroidBlitType);
    fields.Align();
    fields.Basic("defaultIsNativeResolution", m_DefaultIsNativeResolution);
    fields.Basic("macRetinaSupport", m_MacRetinaSupport);
    fields.Basic("runInBackground", m_RunInBackground);
    fields.Basic("captureSingleScreen", m_CaptureSingleScreen);
    fields.Basic("muteOtherAudioSources", m_MuteOtherAudioSources);
    // The stored name contains spaces and differs from the member name. The string is what has to
    // match the data, so the member can be renamed freely but the string cannot.
    fields.Basic("Prepare IOS For Recording", m_PrepareIOSForRecording);
    fields.Basic("Force IOS Speakers When Recording", m_ForceIOSSpeakersWhenRecording);
    fields.Align();
    fields.Basic("deferSystemGesturesMode", m_DeferSystemGesturesMode);
    fields.Basic("hideHomeButton", m_HideHomeButton);
    fields.Basic("submitAnalytics", m_SubmitAnalytics);
    fields.Basic("usePlayerLog", m_UsePlayerLog);
    fields.Basic("bakeCollisionMeshes", m_BakeCollisionMeshes);
    fields.Basic("forceSingleInstance", m_ForceSingleInstance);
    fields.Basic("resizableWindow", m_ResizableWindow);
    fields.Basic("useMacAppStoreValidation", m_UseMacAppStoreValidation);
    fields.Align();
    fields.String("macAppStoreCategory", m_MacAppStoreCategory);
    fields.Basic("gpuSkinning", m_GpuSkinning);
    fields.Basic("graphicsJobs", m_GraphicsJobs);
    fields.Basic("xboxPIXTextureCapture", m_XboxPIXTextureCapture);
    fields.Basic("xboxEnableAvatar", m_XboxEnableAvatar);
    fields.Basic("xboxEnableKinect", m_XboxEnableKinect);
    fields.Basic("xboxEnableKinectAutoTracking", m_XboxEnableKinectAutoTracking);
    fields.Basic("xboxEnableFitness", m_XboxEnableFitness);
    fields.Basic("visibleInBackground", m_VisibleInBackground);
    fields.Basic("allowFullscreenSwitch", m_AllowFullscreenSwitch);
    fields.Align();
    fields.Basic("graphicsJobMode", m_GraphicsJobMode);
    fields.Basic("fullscreenMode", m_FullscreenMode);
    fields.Align();
    fields.Basic("xboxSpeechDB", m_XboxSpeechDB);
    fields.Basic("xboxEnableHeadOrientation", m_XboxEnableHeadOrientation);
    fields.Align();
    // This flag and the next two each have their own Align, unlike the longer runs of flags above.
    // Joining them into one run would shift everything that follows.
    fields.Basic("xboxEnableGuest", m_XboxEnableGuest);
    fields.Align();
    fields.Basic("xboxEnablePIXSampling", m_XboxEnablePIXSampling);
    fields.Align();
    fields.Basic("metalFramebufferOnly", m_MetalFramebufferOnly);
    fields.Align();
    fields.Basic("xboxOneResolution", m_XboxOneResolution);
    fields.Basic("xboxOneSResolution", m_XboxOneSResolution);
    fields.Basic("xboxOneXResolution", m_XboxOneXResolution);
    fields.Basic("xboxOneNovaLoggingLevel", m_XboxOneNovaLoggingLevel);
    fields.Basic("xboxOneLoggingLevel", m_XboxOneLoggingLevel);
    fields.Basic("xboxOneDisableEsram", m_XboxOneDisableEsram);
    fields.Align();
    fields.Basic("xboxOneEnableTypeOptimization", m_XboxOneEnableTypeOptimization);
    fields.Align();
    fields.Basic("xboxOnePresentImmediateThreshold", m_XboxOnePresentImmediateThreshold);
    fields.Basic("switchQueueCommandMemory", m_SwitchQueueCommandMemory);
    fields.Basic("switchQueueControlMemory", m_SwitchQueueControlMemory);
    fields.Basic("switchQueueComputeMemory", m_SwitchQueueComputeMemory);
    fields.Basic("switchNVNShaderPoolsGranularity", m_SwitchNVNShaderPoolsGranularity);
    fields.Basic("switchNVNDefaultPoolsGranularity", m_SwitchNVNDefaultPoolsGranularity);
    fields.Basic("switchNVNOtherPoolsGranularity", m_SwitchNVNOtherPoolsGranularity);
    fields.Align();
    fields.Basic("vulkanEnableSetSRGBWrite", m_VulkanEnableSetSRGBWrite);
    fields.Align();
    fields.Record("m_SupportedAspectRatios", "AspectRatios", &m_SupportedAspectRatios, [&] {
        // Goes through the table in stored order but picks the slot by index. "16:10" is
        // transferred third and lands in slot kAspect16by10, wherever that slot lies, so the enum
        // can be reordered without touching the format while the table rows cannot.
        for (const auto& ratio : kAspectRatios)
            fields.Basic(ratio.name, m_SupportedAspectRatios[ratio.index]);
        fields.Align();
    });
    fields.String("bundleVersion", m_BundleVersion);
    // Elements are references without a type name, unlike the "Texture2D" and "Sprite" ones,
    // because the list is declared over plain Object.
    fields.Array("preloadedAssets", m_PreloadedAssets, [&](PPtr<Object>& asset) { fields.Reference("data", asset); });
    fields.Align();
    fields.Basic("metroInputSource", m_MetroInputSource);
    fields.Basic("wsaTransparentSwapchain", m_WsaTransparentSwapchain);
    fields.Align();
    fields.Basic("m_HolographicPauseOnTrackingLoss", m_HolographicPauseOnTrackingLoss);
    fields.Basic("xboxOneDisableKinectGpuReservation", m_XboxOneDisableKinectGpuReservation);
    fields.Basic("xboxOneEnable7thCore", m_XboxOneEnable7thCore);
    fields.Align();
    fields.Basic("isWsaHolographicRemotingEnabled", m_IsWsaHolographicRemotingEnabled);
    fields.Align();
    TransferVRSettings(fields, m_VRSettings);
    fields.Basic("protectGraphicsMemory", m_ProtectGraphicsMemory);
    fields.Basic("enableFrameTimingStats", m_EnableFrameTimingStats);
    fields.Align();
    fields.Basic("useHDRDisplay", m_UseHDRDisplay);
    fields.Align();
    TransferBasicArray(fields, "m_ColorGamuts", m_ColorGamuts);
    fields.Align();
    fields.Basic("targetPixelDensity", m_TargetPixelDensity);
    fields.Basic("resolutionScalingMode", m_ResolutionScalingMode);
    fields.Basic("androidSupportedAspectRatio", m_AndroidSupportedAspectRatio);
    fields.Basic("androidMaxAspectRatio", m_AndroidMaxAspectRatio);
    fields.Align();
    fields.String("cloudProjectId", m_CloudProjectId);
    fields.Basic("framebufferDepthMemorylessMode", m_FramebufferDepthMemorylessMode);
    fields.String("projectName", m_ProjectName);
    fields.String("organizationId", m_OrganizationId);
    fields.Basic("cloudEnabled", m_CloudEnabled);
    fields.Basic("enableNativePlatformBackendsForNewInputSystem", m_EnableNativePlatformBackendsForNewInputSystem);
    fields.Basic("disableOldInputManagerSupport", m_DisableOldInputManagerSupport);
    fields.Basic("legacyClampBlendShapeWeights", m_LegacyClampBlendShapeWeights);
    // Must directly follow the transfer of legacyClampBlendShapeWeights, because DidReadLastField
    // speaks about the latest field only. A field added in between would make the test ask about
    // the wrong one. New objects keep the false from ResetToDefaults; data without the field gets
    // true and so retains its earlier behaviour.
    if constexpr (Fields::kChecked)
    {
        // Data from before the switch clamped blend-shape weights.
        if (!fields.DidReadLastField())
            m_LegacyClampBlendShapeWeights = true;
    }
}

// Stands after TransferFields because the template has its body in this source file and cannot be
// instantiated from elsewhere.
NUVRO_DEFINE_FIELD_TRANSFERS(PlayerSettings)

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Limits the value to 0 or 1: a stored 5 becomes 1 and a stored -3 becomes 0.
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
    // Both limits are allowed values. The default of 0 lies below the range, so it turns into 30
    // the first time this runs.
    m_TargetPixelDensity = std::clamp(m_TargetPixelDensity, 30, 1000);
    // Works in both directions: a short list is filled up with 1, a long one is cut to the
    // expected count.
    if (m_StackTraceTypes.size() != kStackTraceTypeCount)
        m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, 1, true);
    // The field is unsigned, as the 100u shows, since std::min needs two arguments of one type.
    // That is why only an upper limit is set; 250 becomes 100.
    m_XboxOnePresentImmediateThreshold = std::min(m_XboxOnePresentImmediateThreshold, 100u);
}

// Carries loaded values into state outside this object. The cursor depends on the load mode and on
// a graphics device, while the stack trace settings are applied on every load.
void PlayerSettings::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // The null test must stay ahead of the call, because the query may not have been set yet.
    if ((loadMode == 1 || loadMode == 2) && s_GraphicsDevicePresence != nullptr && s_GraphicsDevicePresence())
        ApplyDefaultCursor();
    // Stored lists may be shorter than the six log types: a missing entry counts as 1.
    for (int type = 0; type < kStackTraceTypeCount; ++type)
    {
        // The size is tested before the element is read, so this does not rely on CheckConsistency
        // having run. With four stored entries, types 4 and 5 get 1.
        const int32_t value = static_cast<size_t>(type) < m_StackTraceTypes.size() ? m_StackTraceTypes[static_cast<size_t>(type)] : 1;
        SetStackTraceLogType(static_cast<LogType>(type), static_cast<StackTraceLogType>(value));
    }
}

// Looks the texture up by instance id and passes the id on, not the pointer. If no object is
// found, nothing is called, so the cursor and hotspot set earlier stay as they are instead of
// being cleared.
void PlayerSettings::ApplyDefaultCursor() const
{
    const Object* texture = PPtr<Object>::Dereference(m_DefaultCursor.GetInstanceID());
    if (texture != nullptr)
        SetDefaultCursor(texture->GetInstanceID(), m_CursorHotspot);
}

// Accepts 0 to 3, with landscape right before landscape left. Anything else logs an error against
// this object and returns false; that includes 4, the default of m_DefaultScreenOrientation, so
// that setting cannot be passed in directly. Only the single flag is consulted, not
// m_UseOSAutorotation.
bool PlayerSettings::GetAllowedAutorotation(int orientation) const
{
    switch (orientation)
    {
        case 0: return m_AllowedAutorotateToPortrait;
        case 1: return m_AllowedAutorotateToPortraitUpsideDown;
        case 2: return m_AllowedAutorotateToLandscapeRight;
        case 3: return m_AllowedAutorotateToLandscapeLeft;
        default:
            ErrorStringObject("orientation out of range", GetInstanceID());
            return false;
    }
}

void InitializePlayerSettingsClass()
{
    // Each row is the old name followed by the current one. The second string has to equal a name
    // used in TransferFields exactly, or the old data finds no field to go to.
    static const char* const kRenamed[][2] = {
        {"defaultWebScreenWidth", "defaultScreenWidthWeb"}, {"defaultWebScreenHeight", "defaultScreenHeightWeb"},
        {"iPhoneBundleVersion", "bundleVersion"}, {"enableHWStatistics", "submitAnalytics"},
        {"Override IPod Music", "muteOtherAudioSources"}, {"singlePassStereoRendering", "m_StereoRenderingPath"},
    };
    // For instance, a value stored as "iPhoneBundleVersion" is registered to be taken for
    // "bundleVersion". Add a row here when a stored name changes.
    for (const auto& rename : kRenamed)
        RegisterRenamedSerializedField("PlayerSettings", rename[0], rename[1]);
}

// Applies the cursor once more for settings that already exist, as OnLoaded may have skipped it
// for lack of a device. It does not ask the device query itself, and does nothing when there are
// no settings.
void PostInitializePlayerSettingsClass()
{
    if (const PlayerSettings* settings = GetPlayerSettings())
        settings->ApplyDefaultCursor();
}

namespace
{
// Fills the cleanup slot of the class description; there is nothing to release.
void CleanupPlayerSettingsClass() {}
} // namespace

void RegisterPlayerSettingsClass()
{
    // The entries are matched by position, so their order counts. The size and the factory
    // function must both name this class, and the last three are its initialize, post-initialize
    // and cleanup hooks, in that order.
    RegisterObjectClass({&PlayerSettings::s_Type, GlobalGameManager::GetTypeStatic(), "PlayerSettings", "", "Core", 129, sizeof(PlayerSettings),
                         &ProduceObjectOfType<PlayerSettings>, &InitializePlayerSettingsClass, &PostInitializePlayerSettingsClass,
                         &CleanupPlayerSettingsClass});
    // Gives the colour space code a way to read the setting through a plain Object pointer.
    SetActiveColorSpaceReader(&ReadActiveColorSpace);
}

// Replaces any earlier query; passing null returns to the "no device" state. Only later loads are
// affected, since the cursor is not applied again here.
void SetGraphicsDevicePresenceQuery(GraphicsDevicePresenceQuery query)
{
    s_GraphicsDevicePresence = query;
}
