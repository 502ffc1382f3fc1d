#pragma once
// The engine's one live head-mounted-display device. It wraps a device a native VR
// plug-in registered (its VRDeviceDefinition) and turns the plug-in's callbacks into the
// engine-facing IVRDevice: settings (render scale, viewport scale, occlusion mask scale,
// mirror mode, enabled state), the frame hooks that bracket rendering, the eye textures
// (VREyeTextureSet), each eye's set-up and the stereo matrices (VRDeviceStereo.cpp), user
// presence, pause negotiation, audio routing and device-status analytics. The registry creates it,
// calls Initialize and makes it current; other code reaches it only through GetIVRDevice.
//
// The device reports to the plug-in through two configuration callbacks: the main-thread
// event (offset 240; events 0..17) and the render-thread event (248; events 0..10, issued
// through the graphics device's command stream).

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Interfaces/AnalyticsEventRecords.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Modules/XR/VR/VRDeviceRecords.h"
#include "Modules/XR/VR/VRSplashScreen.h"
#include "Modules/XR/VR/XRCompositorLayerManager.h"

class VRInputState;
class RenderTexture;
class GfxDevice;
struct RenderSurfaceBase;

// Where an eye texture sits in its set: the eye (0 for one-texture layouts), the buffer
// (-1 for the intermediate entry) and whether the surface is its depth.
struct VREyeTextureSlot
{
    int32_t eye = 0;
    int32_t buffer = 0;
    bool depth = false;
    int32_t layout = 0;
};

// The eye textures the device renders into (VREyeTextureSet); the device asks only these
// of them.
class VREyeTextures
{
public:
    virtual ~VREyeTextures() = default;
    virtual const VREyeTextureDesc& GetDescriptor() const = 0;
    virtual bool HasFirstTexture() const = 0;
    virtual int32_t GetAntiAliasing() const { return GetDescriptor().antiAliasing; }
    // How many textures were released.
    virtual int32_t ReleaseTextures() = 0;
    virtual void SelectBuffer(uint32_t frame) { (void)frame; }
    // Copies this frame's engine-side eyes into the device buffer (depth too when asked).
    virtual void ResolveFrame(bool depth) { (void)depth; }
    virtual int32_t GetDepthFormat() const { return 2; }
    virtual int32_t GetRequestedLayout() const { return 1; }
    virtual int32_t GetEffectiveLayout() const { return 1; }
    virtual int32_t GetCurrentLayout() const { return 1; }
    virtual RenderTexture* GetEyeTexture(int32_t eye) const { (void)eye; return nullptr; }
    // The slot of the texture with this colour or depth texture ID; false for another.
    virtual bool FindEyeTexture(TextureID id, VREyeTextureSlot& slot) const { (void)id; (void)slot; return false; }
    // The surface the graphics device made for the slot.
    virtual void RecordSurface(const VREyeTextureSlot& slot, RenderSurfaceBase* surface) { (void)slot; (void)surface; }
    // The mirror view: this frame's eyes (their source rectangles) onto the target, or the
    // screen when it is null, as the mirror mode says.
    virtual void BlitToScreen(int32_t mode, bool fit, const Rectf& left, const Rectf& right, RenderTexture* target)
    {
        (void)mode; (void)fit; (void)left; (void)right; (void)target;
    }
    // Copies the cameras' own eye images into this frame's eye textures: resolved when
    // asked, with their depth when the device allocates depth.
    virtual void CopyFrom(RenderTexture* left, RenderTexture* right, bool resolve, bool withDepth)
    {
        (void)left; (void)right; (void)resolve; (void)withDepth;
    }
};

// What GetStereoCullingParameters fills: one view and projection behind both eyes, and
// the eyes' separation.
struct VRStereoCullingParameters
{
    Matrix4x4f view;
    Matrix4x4f projection;
    float separation;
};

// Makes stand-in eye textures of a configuration; null when they cannot be made.
typedef VREyeTextures* (*VREyeTextureFactory)(const VRDeviceConfiguration& configuration);
// Null (the default): the device makes its own set of render textures.
void SetVREyeTextureFactory(VREyeTextureFactory factory);
// Where devices made from now on take their compositor layers' textures; null: the
// engine's render textures.
void SetVRCompositorLayerTextures(VRCompositorLayerTextures* textures);

// How the device asks the player to pause (true) or resume; the player asks the device's
// CanChangePauseState before it changes its state. Null: nobody to ask.
typedef void (*VRPlayerPauseFunction)(bool pause);
void SetVRPlayerPauseFunction(VRPlayerPauseFunction function);

// Whether the player keeps running while it is not in focus; null reads the player
// settings.
typedef bool (*VRRunInBackgroundSource)();
void SetVRRunInBackgroundSource(VRRunInBackgroundSource source);

// How a paused device without its own wait call waits a frame (seconds); null sleeps.
typedef void (*VRPauseWaitFunction)(double seconds);
void SetVRPauseWaitFunction(VRPauseWaitFunction function);

// Makes the occlusion material's pass current for the occlusion mesh; false (or no
// function, while the engine has no such material) leaves the mesh undrawn.
typedef bool (*VROcclusionMeshPassFunction)();
void SetVROcclusionMeshPassFunction(VROcclusionMeshPassFunction function);

// Main-thread device events (configuration callback 240).
enum VRDeviceEvent : int32_t
{
    kVRDeviceEventUpdate = 0,
    kVRDeviceEventFixedUpdate = 1,
    kVRDeviceEventRenderThreadSynced = 2,
    kVRDeviceEventFrameStart = 3,
    kVRDeviceEventViewportScale = 4,
    kVRDeviceEventFirstEye = 5,
    kVRDeviceEventFrameStartDone = 6,
    kVRDeviceEventBeginStereo = 7,
    kVRDeviceEventFrameEnd = 8,
    kVRDeviceEventPostPresent = 9,
    kVRDeviceEventWindowCreating = 10,
    kVRDeviceEventWindowCreated = 11,
    kVRDeviceEventWindowDestroyed = 12,
    kVRDeviceEventRenderScale = 13,
    kVRDeviceEventMirrorMode = 14,
    kVRDeviceEventRecenter = 15,
    kVRDeviceEventShutdown = 16,
    kVRDeviceEventPauseChanged = 17,
};

class VRDevice final : public IVRDevice
{
public:
    // The definition is the plug-in's and outlives the device.
    explicit VRDevice(const VRDeviceDefinition& definition);
    ~VRDevice() override;

    // Operations the registry calls.
    bool Initialize(bool enable);
    void CreateWindow();
    void DestroyWindow();
    bool CreateEyeTextures();
    void DestroyEyeTextures();
    void ResetInputTracking();
    void ApplyAudioOutput();
    void UpdateDevice();
    void HandleDevicePause();
    bool ShouldQuit();
    void RequestRenderThreadEvent10() { m_RenderThreadEvent10Pending = true; }
    // One frame of the splash, deleted once it answers that it is over.
    void UpdateSplashScreen();
    void SetSplashScreenFactory(VRSplashScreenFactory factory) { m_SplashScreenFactory = factory; }
    void SetSplashTransformCallback(VRSplashTransformCallback callback) { m_SplashTransformCallback = callback; }
    VRSplashScreen* GetSplashScreen() const { return m_SplashScreen.get(); }

    // The interface's operations.
    void Shutdown() override;
    bool IsActive() const override { return m_Active; }
    int32_t CheckGraphicsAdapter(void* argument) override;
    bool GetDefinitionByte787() override { return m_Definition.byte787 != 0; }
    bool GetDefinitionByte788() override { return m_Definition.byte788 != 0; }
    bool GetDefinitionByte789() override { return m_Definition.byte789 != 0; }
    bool GetDefinitionByte785() override { return m_Definition.byte785 != 0; }
    int32_t GetEyeTextureDepthFormat() override;
    // Shadow maps follow eye textures that take plain 16-bit depth.
    bool WantsPlainShadowMapDepth() const override { return m_Active && m_EyeTextures != nullptr && m_Configuration.eyeTextureDepthFormat == 1; }
    bool RendersToStereoBackBuffer() override { return m_Definition.rendersToStereoBackBuffer != 0; }
    void DestroyWindowIfActive() override;
    void RequestEyeTextureRecreation() override { m_EyeTexturesDirty = true; }
    bool GetDefinitionByte790() override { return m_Definition.byte790 != 0; }
    intptr_t CallDefinitionHook840(intptr_t a, intptr_t b) override { return m_Definition.hook840 != nullptr ? m_Definition.hook840(a, b) : 0; }
    intptr_t CallDefinitionHook848(intptr_t a, intptr_t b) override { return m_Definition.hook848 != nullptr ? m_Definition.hook848(a, b) : 0; }
    void OnBeforeRendering() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnAfterRendering() override;
    void OnPostPresent() override;
    void OnPauseStateChanged(bool paused) override;
    void BeginStereoRendering(Camera* camera, int32_t flag) override;
    bool GetEyeTexturesEnabled() override { return m_EyeTexturesEnabled; }
    bool GetConfigurationFlag164() override;
    bool GetConfigurationFlag165() override { return m_Active && m_Configuration.flag165 != 0; }
    bool AdjustViewportForEye(int32_t eye, int32_t doubleWide, const Rectf& in, Rectf& out) override;
    bool GetConfigurationFlag176() override { return m_Active && m_Configuration.flag176 == 0; }
    bool HasDeviceFieldOfView() override { return m_Active && m_Configuration.hasDeviceFieldOfView != 0; }
    float GetFieldOfView() override { return m_Configuration.fieldOfView; }
    bool HasDeviceStereoSeparation() override { return m_Active && m_Configuration.hasDeviceStereoSeparation != 0; }
    float GetStereoSeparation() override;
    float GetRenderViewportScale() override { return m_RenderViewportScale; }
    void SetRenderViewportScale(float scale) override;
    float GetEyeViewportScale() override;
    float GetOcclusionMaskScale() override { return m_OcclusionMaskScale; }
    void SetOcclusionMaskScale(float scale) override;
    void SetRenderViewportScaleSupported(bool supported) override;
    bool IsRenderViewportScaleSupported() override { return m_ViewportScaleSupported; }
    int32_t GetEyeTextureWidth() override;
    int32_t GetEyeTextureHeight() override;
    bool GetOcclusionMeshEnabled() override { return m_OcclusionMeshEnabled; }
    void SetOcclusionMeshEnabled(bool enabled) override { m_OcclusionMeshEnabled = enabled; }
    Vector3f GetEyePosition(int32_t eye) override;
    Quaternionf GetEyeRotation(int32_t eye) override;
    void OnRenderThreadEvent(int32_t event, intptr_t data) override;
    bool CanChangePauseState(int32_t current, int32_t requested) override;
    bool GetConfigurationFlag184() override { return m_Active && m_Configuration.refusePauseChanges != 0; }
    bool IsPauseRequestedByDevice() override;
    // The factory's splash, else the built-in one; it replaces a splash still showing.
    void* CreateSplashScreen() override;

    // Stereo cameras: each eye's view (the tracked eye on the camera's transform, else
    // half the camera's separation to the eye's side), its projection (the plug-in's, or
    // the field of view shifted towards the convergence plane, then the zoom), one
    // culling frustum behind both eyes, and the eye viewports.
    Matrix4x4f GetStereoViewMatrix(Camera* camera, int32_t eye) override;
    Matrix4x4f GetStereoProjectionMatrix(Camera* camera, int32_t eye) override;
    bool GetEyeViewMatrix(const Camera& camera, int eye, Matrix4x4f& out) override;
    bool GetEyeProjectionMatrix(const Camera& camera, int eye, Matrix4x4f& out) override;
    bool GetCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection, float& separation) override;
    bool GetStereoSeparation(float& separation) const override;
    float GetStereoAspect(const Rectf& viewport) override;
    Rectf GetEyeViewportRect(bool sizeOnly) override;
    // The camera rectangle's part for the eye (mode 1 keeps eyes that share the screen whole).
    Rectf GetEyeViewport(const Rectf& rect, int32_t eye, int32_t mode);
    bool IsEyeViewportFullSize() override;
    // Each eye's rendering: the first eye of a frame fixes the viewport scale; the
    // graphics device learns the eye (and selects it on a native stereo back buffer);
    // the camera renders into the eye's part of its rectangle until the eye ends.
    void SetupEye(Camera* camera, int32_t eye, int32_t mode) override;
    void EndEye(Camera* camera, int32_t eye) override;
    // The plug-in's mask over the parts of the eye the lenses never show.
    void RenderOcclusionMesh(Camera* camera) override;
    // A camera's new target may need eye textures of another anti-aliasing.
    void OnCameraTargetChanged(Camera* camera) override;
    // Cameras that follow the head: stereo targets are registered with the tracking,
    // other stereo cameras take the head pose while play mode runs.
    void UpdateTrackedCameras();
    void AddTrackedCamera(Camera* camera) override;
    void RemoveTrackedCamera(Camera* camera) override;
    void SetCameraStereoTarget(Camera* camera, bool on) override;
    bool IsCameraStereoTarget(int32_t cameraInstanceID) const;
    // Eye textures made with another anti-aliasing than the quality level's are made anew.
    void CheckAntiAliasingChange() override;
    // The player shows the splash before its first scene.
    bool IsSplashScreenRequired() override;

    // Compositor layers (registration open from the update hook to the next frame start).
    int32_t GetCompositorLayerCounts(int32_t* firstFormat) override { return m_CompositorLayers.GetCounts(firstFormat); }
    bool IsCompositorRegistrationOpen() override { return m_CompositorLayers.IsRegistrationOpen(); }
    bool RegisterCompositorLayers(const void* request, int32_t count) override;
    bool UpdateCompositorLayer(int32_t index, const void* layer) override;
    void* GetCompositorLayerTexture(int32_t index) override { return m_CompositorLayers.GetNextTexture(index); }
    XRCompositorLayerManager& GetCompositorLayers() { return m_CompositorLayers; }
    bool CallConfigurationHook392(void* texture, const Vector3f& position, const Vector3f& size, float aspect, float one, float inverseAspect) override
    {
        return m_Active && m_Configuration.hook392 != nullptr && m_Configuration.hook392(texture, &position.x, &size.x, aspect, one, inverseAspect);
    }
    bool CallConfigurationHook400() override { return m_Active && m_Configuration.hook400 != nullptr && m_Configuration.hook400(); }
    bool CallConfigurationHook568() override { return m_Active && m_Configuration.hook568 != nullptr && m_Configuration.hook568(); }
    void RequestWindowRecreation() override { m_WindowRecreationRequested = true; }
    core::string GetDeviceName() override;
    core::string GetDeviceModel() override;
    int32_t GetStereoRenderingMode() override { return m_StereoRenderingMode; }
    float GetRefreshRate() const override { return m_Active ? m_Configuration.refreshRate : 0.0f; }
    float GetAspectRatio() override { return m_Configuration.aspectRatio; }
    int32_t GetEyeTextureDimension() override;
    int32_t GetEyeTextureDimensionForLayout() override;
    // The eye textures onto the main window (or the mirror target), while mirroring.
    void BlitEyeTexturesToScreen() override;
    // The source is a VREyeTexturePair.
    void CopyEyeTextures(void* source, int32_t flags) override;
    // A capture of the eyes (0 left, 1 right, else both side by side): Begin makes its
    // render texture (a size of 0 or less takes the eyes' size) and End reads it into a
    // new Image the caller owns (null without a capture), then destroys the texture.
    void* BeginEyeCapture(int32_t width, int32_t height, int32_t eye) override;
    void* EndEyeCapture() override;
    // The per-eye rectangles the device gives its mirror, when it gives them.
    bool GetDeviceEyeViewports(Rectf& left, Rectf& right);
    VREyeTextureDesc GetEyeTextureDesc() override;
    void* GetEyeTexture(int32_t index) override;
    bool IsSinglePassLayout() override;
    // The eye textures' surfaces: the plug-in is told of each one the graphics device
    // makes or releases, and may make the colour texture itself.
    bool OnRenderTextureCreated(void* surface, bool* outFlag, intptr_t argument) override;
    bool OnRenderTextureReleased(void* surface, intptr_t argument) override;
    bool CreateSurfaceTexture(unsigned int& glTextureName, RenderSurfaceBase& surface) override;
    bool ReleaseSurfaceTexture(RenderSurfaceBase& surface) override;
    // The layout chosen at the last eye-texture creation.
    int32_t GetEyeTextureLayout() const { return m_EyeTextureLayout; }
    VREyeTextures* GetEyeTextures() const { return m_EyeTextures.get(); }
    void SetProjectionZoom(float zoom) override { m_ProjectionZoom = zoom > 1.0f ? zoom : 1.0f; }
    float GetProjectionZoom() override { return m_ProjectionZoom; }
    intptr_t CallConfigurationHook504(intptr_t argument) override { return m_Configuration.hook504 != nullptr ? m_Configuration.hook504(argument) : 0; }
    float GetRenderScale() override { return m_RenderScale; }
    void SetRenderScale(float scale) override;
    bool HasInputTracking() override { return m_InputState != nullptr; }
    bool IsRenderingEye() override { return m_CurrentEye >= 0; }
    float GetInterpupillaryDistance() override;
    bool GetMirrorMode() override { return m_MirrorMode; }
    void SetMirrorMode(bool on) override;
    void SetMirrorTarget(void* texture) override { m_MirrorTarget = texture; }
    bool GetConfigurationFlagBit5() override { return m_ConfigurationFlagBit5Gate && (m_Configuration.eyeTextureFlags & 32u) != 0; }
    bool GetDefinitionByte792Clear() override { return m_Active && m_Definition.byte792 == 0; }
    void* GetNativeDevicePointer() override { return m_Configuration.nativeDevicePointer; }
    void* GetNativeContextPointer() override { return m_Configuration.nativeContextPointer; }
    bool HasSubsystemKinds(int32_t mask) override { return (m_SubsystemKinds & mask) == mask; }
    bool IsEnabled() override { return m_Enabled; }
    void SetEnabled(bool on) override;
    bool IsUnloadBlocked() override { return m_Configuration.unloadBlocked != 0; }
    int32_t GetMirrorBlitMode() override { return m_UserPresent ? m_Configuration.mirrorBlitMode : 1; }
    bool SetMirrorBlitMode(int32_t mode) override;
    bool IsUserPresent() override { return m_UserPresent; }
    int32_t GetUserPresence() override { return m_UserPresence; }
    intptr_t CallConfigurationHook432(intptr_t a, intptr_t b) override { return m_Configuration.hook432 != nullptr ? m_Configuration.hook432(a, b) : 0; }
    intptr_t CallConfigurationHook448(intptr_t a, intptr_t b) override { return m_Configuration.hook448 != nullptr ? m_Configuration.hook448(a, b) : 0; }
    intptr_t CallConfigurationHook440(intptr_t a, intptr_t b) override { return m_Configuration.hook440 != nullptr ? m_Configuration.hook440(a, b) : 2; }
    bool GetOptionalValue0(int32_t& value) override { return GetOptionalValue(0, value); }
    bool GetOptionalValue1(int32_t& value) override { return GetOptionalValue(1, value); }
    bool GetOptionalValue2(int32_t& value) override { return GetOptionalValue(2, value); }
    // The play area and boundary queries ask the current device (the one beneath the
    // shim), whichever device they are called on.
    Vector3f GetPlayAreaDimensions() override { return CurrentBoundaryDimensions(0); }
    Vector3f GetTrackedAreaDimensions() override { return CurrentBoundaryDimensions(1); }
    bool GetPlayAreaGeometry(void* list) override { return CurrentBoundaryGeometry(0, list); }
    bool GetTrackedAreaGeometry(void* list) override { return CurrentBoundaryGeometry(1, list); }
    intptr_t QueryBoundary(float* out, int32_t kind) override;
    void* QueryBoundaryGeometry(void* data, int32_t kind) override { return CurrentBoundaryGeometry(kind, data) ? data : nullptr; }
    intptr_t CallConfigurationHook472() override;
    intptr_t CallConfigurationHook480(intptr_t argument) override;
    intptr_t CallConfigurationHook496() override;
    // The parameters are a VRStereoCullingParameters record.
    bool GetStereoCullingParameters(Camera* camera, void* parameters) override;

    VRDeviceConfiguration& GetConfiguration() { return m_Configuration; }
    const VRDeviceDefinition& GetDefinition() const { return m_Definition; }
    VRInputState* GetInputState() { return m_InputState.get(); }
    bool IsEyeTexturesDirty() const { return m_EyeTexturesDirty; }
    // Lets the device's stereo set-up mark the span in which the viewport scale is fixed.
    void SetViewportScaleMayChange(bool mayChange) { m_ViewportScaleMayChange = mayChange; }

private:
    void SendEvent(int32_t event, intptr_t payload);
    void IssueRenderThreadEvent(int32_t event, intptr_t data);
    void SynchronizeWithRenderThread();
    void UpdateUserPresence();
    void SendDeviceStatus(const std::string& json);
    bool GetOptionalValue(int index, int32_t& value);
    bool StoreAudioId(const uint8_t* id, uint8_t (&stored)[16], bool output);

    bool CreateEyeTextureSet();
    // Records an eye surface and tells the plug-in, which may hand back a native texture
    // of its own for it.
    bool TellPluginOfEyeSurface(void* surface, bool* outFlag, intptr_t argument, void*& nativeTexture);
    void ChooseStereoModeAndLayout();
    int32_t ChooseEyeTextureAntiAliasing() const;

    Vector3f CurrentBoundaryDimensions(int32_t kind);
    bool CurrentBoundaryGeometry(int32_t kind, void* list);
    void DestroyCaptureTexture();
    void ApplyHeadPose(Camera& camera);
    void ReportClipPlanes(Camera& camera);
    void DrawOcclusionMesh(GfxDevice& device, int32_t eye);

    Matrix4x4f EyeProjection(Camera& camera, int32_t eye, float nearOffset, float farOffset);

    const VRDeviceDefinition& m_Definition;
    VRDeviceConfiguration m_Configuration;
    std::unique_ptr<VRInputState> m_InputState;
    std::unique_ptr<VREyeTextures> m_EyeTextures;
    std::unique_ptr<VRSplashScreen> m_SplashScreen;
    XRCompositorLayerManager m_CompositorLayers;
    // Cameras marked by SetCameraStereoTarget: instance ID -> 1.
    std::unordered_map<int32_t, int32_t> m_CameraStereoTargets;
    VRSplashScreenFactory m_SplashScreenFactory = nullptr;
    VRSplashTransformCallback m_SplashTransformCallback = nullptr;
    int32_t m_SavedOrientation = 0;
    bool m_Enabled = false;
    bool m_UserPresent = false;
    int32_t m_UserPresence = -1;
    bool m_LoadedNotificationPending = false;
    bool m_Active = false;
    bool m_EyeTexturesEnabled = true;
    bool m_ClearBackBufferPending = false;
    bool m_WindowRecreationRequested = false;
    bool m_MirrorMode = true;
    bool m_EyeTexturesDirty = false;
    void* m_MirrorTarget = nullptr;
    float m_RenderScale = 1.0f;
    float m_RenderViewportScale = 1.0f;
    float m_OcclusionMaskScale = 1.0f;
    int32_t m_CurrentEye = -1;
    uint32_t m_PendingFence = 0;
    bool m_FencePending = false;
    bool m_PauseChangeInProgress = false;
    int32_t m_LastRequestedPauseStates[2] = {0, 0};
    bool m_AdapterMismatch = false;
    bool m_ViewportScaleMayChange = true;
    bool m_ViewportScaleSupported = true;
    bool m_OcclusionMeshEnabled = true;
    bool m_ConfigurationFlagBit5Gate = true;
    bool m_PositionalTracking = true;
    bool m_RenderThreadEvent10Pending = false;
    int32_t m_StereoRenderingMode = 0;
    int32_t m_EyeTextureLayout = 0;
    float m_ProjectionZoom = 1.0f;
    uint8_t m_AudioOutputId[16] = {};
    uint8_t m_AudioInputId[16] = {};
    int32_t m_SubsystemKinds = 0;
    bool m_HooksRegistered = false;
    // The camera rectangle an eye's set-up replaced, given back when the eye ends.
    int32_t m_EyeCameraID = 0;
    Rectf m_EyeCameraRect;
    std::vector<Camera*> m_TrackedCameraScratch;
    int32_t m_CaptureTextureID = 0;
    int32_t m_CaptureEye = 0;
};
