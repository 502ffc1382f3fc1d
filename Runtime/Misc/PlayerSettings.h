#pragma once
// The player's per-project settings: product identity, default screen size and
// orientation, the splash screen, platform options, graphics and input switches, the
// VR device settings and the assets to preload. Global manager slot 0.
//
// Stream form (version 18): 127 fields in the order of TransferFields, enumerations as
// int, bools as one byte, strings as int32 length + bytes padded to 4, references as
// (int32 file ID, int64 path ID), vectors as int32 count + elements; the record pads
// to 4 bytes after the fields so marked. The checked read of older data also finds
// six fields under their former names, replaces the old dark splash colour of
// version 12 and earlier, and reads an absent legacyClampBlendShapeWeights as true.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

class PlayerSettings;

struct SplashScreenLogo
{
    PPtr<Object> logo; // a sprite
    float duration = 2.0f;
};

// The splash screen's fields, kept together with a way back to their settings.
struct PlayerSettingsSplashScreen
{
    explicit PlayerSettingsSplashScreen(PlayerSettings& owner) : settings(&owner), logos(kMemManager) {}

    bool GetShow() const { return showSplashScreen; }
    float GetBackgroundLandscapeAspect() const { return backgroundLandscapeAspect; }
    float GetBackgroundPortraitAspect() const { return backgroundPortraitAspect; }
    float GetOverlayOpacity() const { return overlayOpacity; }
    const Rectf& GetBackgroundLandscapeUvs() const { return backgroundLandscapeUvs; }
    const Rectf& GetBackgroundPortraitUvs() const { return backgroundPortraitUvs; }
    int32_t GetDrawMode() const { return drawMode; }
    int32_t GetLogoStyle() const { return logoStyle; }
    int32_t GetAnimation() const { return animation; }
    PPtr<Object> GetBackgroundLandscape() const { return backgroundLandscape; }
    PPtr<Object> GetBackgroundPortrait() const { return backgroundPortrait; }

    PlayerSettings* settings;
    ColorRGBAf backgroundColor;
    bool showSplashScreen = true;
    bool showSplashLogo = true;
    float overlayOpacity = 1.0f;
    int32_t animation = 1;
    int32_t logoStyle = 1;
    int32_t drawMode = 0;
    float backgroundAnimationZoom = 1.0f;
    float logoAnimationZoom = 1.0f;
    float backgroundLandscapeAspect = 1.0f;
    float backgroundPortraitAspect = 1.0f;
    Rectf backgroundLandscapeUvs;
    Rectf backgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> logos;
    PPtr<Object> backgroundLandscape; // textures
    PPtr<Object> backgroundPortrait;
    PPtr<Object> virtualRealitySplashScreen;
};

// The VR device blocks; cardboard and daydream are both stored as "Google".
struct VRSettings
{
    struct Cardboard
    {
        int32_t depthFormat = 0;
        bool enableTransitionView = false;
    };
    struct Daydream
    {
        int32_t depthFormat = 0;
        bool useSustainedPerformanceMode = false;
        bool enableVideoLayer = false;
        bool useProtectedVideoMemory = false;
        int32_t minimumSupportedHeadTracking = 0;
        int32_t maximumSupportedHeadTracking = 1;
    };
    struct HoloLens
    {
        int32_t depthFormat = 1;
        bool depthBufferSharingEnabled = true;
    };
    struct Oculus
    {
        bool sharedDepthBuffer = true;
        bool dashSupport = true;
        bool lowOverheadMode = false;
        bool protectedContext = false;
        bool v2Signing = false;
    };

    Cardboard cardboard;
    Daydream daydream;
    HoloLens hololens;
    Oculus oculus;
    bool enable360StereoCapture = false;
};

class PlayerSettings : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    static constexpr int kStackTraceTypeCount = 6;
    // Indices of m_SupportedAspectRatios in memory.
    enum AspectRatio : int { kAspectOthers = 0, kAspect4by3, kAspect5by4, kAspect16by10, kAspect16by9, kAspectRatioCount };

    PlayerSettings(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Load modes 1 and 2 with a graphics device apply the default cursor; then every
    // log type takes its stack-trace setting (a type's override still wins).
    void OnLoaded(int loadMode) override;
    // Clamps the colour space, pixel density, stack-trace list and present threshold.
    void CheckConsistency() override;
    // Every default except productGUID, companyName, productName, cloudProjectId,
    // projectName and organizationId.
    void ResetToDefaults() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape left; any
    // other index logs "orientation out of range" and answers false.
    bool GetAllowedAutorotation(int orientation) const;
    int32_t GetActiveColorSpace() const { return m_ActiveColorSpace; }
    // Hands the default cursor texture and hotspot to the cursor state; a null texture
    // changes nothing.
    void ApplyDefaultCursor() const;

    const PlayerSettingsSplashScreen& GetSplashScreen() const { return m_SplashScreen; }
    PlayerSettingsSplashScreen& GetSplashScreen() { return m_SplashScreen; }
    const dynamic_array<PPtr<Object>>& GetPreloadedAssets() const { return m_PreloadedAssets; }

    // The stored record; other subsystems read the fields they use.
    GUID m_ProductGUID;
    bool m_AndroidProfiler;
    bool m_AndroidFilterTouchesWhenObscured;
    bool m_AndroidEnableSustainedPerformanceMode;
    int32_t m_DefaultScreenOrientation;
    int32_t m_TargetDevice;
    bool m_UseOnDemandResources;
    int32_t m_AccelerometerFrequency;
    core::string m_CompanyName;
    core::string m_ProductName;
    PPtr<Object> m_DefaultCursor; // a texture
    Vector2f m_CursorHotspot;
    PlayerSettingsSplashScreen m_SplashScreen;
    PPtr<Object> m_HolographicTrackingLossScreen;
    int32_t m_DefaultScreenWidth;
    int32_t m_DefaultScreenHeight;
    int32_t m_DefaultScreenWidthWeb;
    int32_t m_DefaultScreenHeightWeb;
    int32_t m_StereoRenderingPath;
    int32_t m_ActiveColorSpace;
    bool m_MTRendering;
    dynamic_array<int32_t> m_StackTraceTypes;
    int32_t m_IosShowActivityIndicatorOnLoading;
    int32_t m_AndroidShowActivityIndicatorOnLoading;
    int32_t m_DisplayResolutionDialog;
    bool m_IosUseCustomAppBackgroundBehavior;
    bool m_IosAllowHTTPDownload;
    bool m_AllowedAutorotateToPortrait;
    bool m_AllowedAutorotateToPortraitUpsideDown;
    bool m_AllowedAutorotateToLandscapeRight;
    bool m_AllowedAutorotateToLandscapeLeft;
    bool m_UseOSAutorotation;
    bool m_Use32BitDisplayBuffer;
    bool m_PreserveFramebufferAlpha;
    bool m_DisableDepthAndStencilBuffers;
    bool m_AndroidStartInFullscreen;
    bool m_AndroidRenderOutsideSafeArea;
    int32_t m_AndroidBlitType;
    bool m_DefaultIsNativeResolution;
    bool m_MacRetinaSupport;
    bool m_RunInBackground;
    bool m_CaptureSingleScreen;
    bool m_MuteOtherAudioSources;
    bool m_PrepareIOSForRecording;
    bool m_ForceIOSSpeakersWhenRecording;
    int32_t m_DeferSystemGesturesMode;
    bool m_HideHomeButton;
    bool m_SubmitAnalytics;
    bool m_UsePlayerLog;
    bool m_BakeCollisionMeshes;
    bool m_ForceSingleInstance;
    bool m_ResizableWindow;
    bool m_UseMacAppStoreValidation;
    core::string m_MacAppStoreCategory;
    bool m_GpuSkinning;
    bool m_GraphicsJobs;
    bool m_XboxPIXTextureCapture;
    bool m_XboxEnableAvatar;
    bool m_XboxEnableKinect;
    bool m_XboxEnableKinectAutoTracking;
    bool m_XboxEnableFitness;
    bool m_VisibleInBackground;
    bool m_AllowFullscreenSwitch;
    int32_t m_GraphicsJobMode;
    int32_t m_FullscreenMode;
    uint32_t m_XboxSpeechDB;
    bool m_XboxEnableHeadOrientation;
    bool m_XboxEnableGuest;
    bool m_XboxEnablePIXSampling;
    bool m_MetalFramebufferOnly;
    int32_t m_XboxOneResolution;
    int32_t m_XboxOneSResolution;
    int32_t m_XboxOneXResolution;
    int32_t m_XboxOneNovaLoggingLevel;
    int32_t m_XboxOneLoggingLevel;
    bool m_XboxOneDisableEsram;
    bool m_XboxOneEnableTypeOptimization;
    uint32_t m_XboxOnePresentImmediateThreshold;
    int32_t m_SwitchQueueCommandMemory;
    int32_t m_SwitchQueueControlMemory;
    int32_t m_SwitchQueueComputeMemory;
    int32_t m_SwitchNVNShaderPoolsGranularity;
    int32_t m_SwitchNVNDefaultPoolsGranularity;
    int32_t m_SwitchNVNOtherPoolsGranularity;
    bool m_VulkanEnableSetSRGBWrite;
    bool m_SupportedAspectRatios[kAspectRatioCount];
    core::string m_BundleVersion;
    dynamic_array<PPtr<Object>> m_PreloadedAssets;
    int32_t m_MetroInputSource;
    bool m_WsaTransparentSwapchain;
    bool m_HolographicPauseOnTrackingLoss;
    bool m_XboxOneDisableKinectGpuReservation;
    bool m_XboxOneEnable7thCore;
    bool m_IsWsaHolographicRemotingEnabled;
    VRSettings m_VRSettings;
    bool m_ProtectGraphicsMemory;
    bool m_EnableFrameTimingStats;
    bool m_UseHDRDisplay;
    dynamic_array<int32_t> m_ColorGamuts;
    int32_t m_TargetPixelDensity;
    int32_t m_ResolutionScalingMode;
    int32_t m_AndroidSupportedAspectRatio;
    float m_AndroidMaxAspectRatio;
    core::string m_CloudProjectId;
    int32_t m_FramebufferDepthMemorylessMode;
    core::string m_ProjectName;
    core::string m_OrganizationId;
    bool m_CloudEnabled;
    bool m_EnableNativePlatformBackendsForNewInputSystem;
    bool m_DisableOldInputManagerSupport;
    bool m_LegacyClampBlendShapeWeights;
};

// The player settings in manager slot 0; null before the global managers are loaded.
inline PlayerSettings* GetPlayerSettings()
{
    return static_cast<PlayerSettings*>(GetManagerFromContext(kPlayerSettings));
}

// Registers the class (ID 129) with its class callbacks and installs the reader behind
// GetActiveColorSpace.
void RegisterPlayerSettingsClass();
// The class's initialise callback: the former names of renamed fields.
void InitializePlayerSettingsClass();
// The class's post-initialise callback: applies the default cursor when the player
// settings exist.
void PostInitializePlayerSettingsClass();

// Whether a graphics device exists; the graphics start-up installs it. Without one the
// load-time cursor step never runs.
typedef bool (*GraphicsDevicePresenceQuery)();
void SetGraphicsDevicePresenceQuery(GraphicsDevicePresenceQuery query);
