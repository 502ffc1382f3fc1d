#pragma once
// Camera stacks: runs of consecutive enabled cameras that draw into the same place (same
// viewport, target texture, explicit buffers, display and stereo setting). For each stack
// the render manager makes one CameraStackRenderingState current while its cameras
// render; it decides once where they render (target type below) and hands out the
// stack's intermediate texture and the built-in temporary render textures, one slot per
// built-in type, taken from the temporary pool on first request within the stack and
// handed back when the stack is done. Command buffers resolve their built-in identifiers
// through the rendering camera (Camera::GetCameraRenderTexture), which asks the current
// state. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/StereoRenderTexture.h"
#include "Runtime/Math/Rect.h"

class Camera;
struct RenderSurfaceBase;
class RenderTexture;
class Texture;

inline constexpr int kBuiltinRenderTextureTypeCount = 20;
// Built-in type 1 stands for the render texture active now; no slot keeps it.
inline constexpr int kBuiltinRenderTextureCurrentActive = 1;
inline constexpr int kCameraStackColorBufferCount = 8;

// Where the cameras of a stack render.
enum CameraStackTargetType : int32_t
{
    kStackTargetIntermediate = 0,    // the stack target, copied to the output at the end
    kStackTargetCameraTarget = 1,    // straight into the camera's texture or buffers
    kStackTargetBackBuffer = 2,      // straight into the back buffer
    kStackTargetStereoIntermediate = 3, // the stack target for intermediate cameras, the eye textures for the eye cameras
    kStackTargetStereoEyeTextures = 4,  // straight into the VR device's eye textures
    kStackTargetStereoEyeCopy = 5,      // the stack target laid out like the eye textures
};

// Two cameras share a stack when their keys are equal: display, stereo, the viewport's
// four floats, the target texture and the explicit buffers (the buffer count and the
// stereo mode are carried along but not compared).
struct CameraStackKey
{
    Rectf viewport;
    Texture* targetTexture = nullptr;
    RenderSurfaceBase* colorBuffers[kCameraStackColorBufferCount] = {};
    RenderSurfaceBase* depthBuffer = nullptr;
    int32_t targetDisplay = 0;
    int32_t explicitColorBufferCount = 0;
    bool stereoEnabled = false;
    int32_t stereoMode = 0;

    static CameraStackKey FromCamera(Camera& camera);
    bool operator==(const CameraStackKey& other) const;
};

struct CameraStack
{
    std::vector<int32_t> cameras; // instance IDs in render order
    CameraStackKey key;
    bool needsIntermediate = false;
    bool hdr = false;
    bool deferred = false;
    bool msaa = false;
    bool dynamicResolution = false;
    bool hasCommandBuffers = false;
};

// The cameras of the list that resolve and are enabled, grouped into stacks of equal
// consecutive keys (a disabled camera between two equal keys does not split them).
void BuildCameraStacks(const std::vector<int32_t>& cameraIDs, std::vector<CameraStack>& out);
// 1 without multisampling on the device, else the quality level's anti-aliasing in 1..8.
int GetQualityAntiAliasing();

class CameraStackRenderingState
{
public:
    CameraStackRenderingState() = default;
    ~CameraStackRenderingState();
    CameraStackRenderingState(const CameraStackRenderingState&) = delete;
    CameraStackRenderingState& operator=(const CameraStackRenderingState&) = delete;

    // Empties the slots and the stack without handing their textures back (a fresh state).
    void Reset();
    void InitForStack(const CameraStack& stack, bool isFirstStack);
    // A stack of one camera (a single render outside the display's stacks); the camera's
    // current target becomes the stack's target.
    void InitForCamera(Camera& camera);

    void SetCurrentCamera(Camera* camera);
    Camera* GetCurrentCamera() const;
    Camera* GetFirstCamera() const;
    Camera* GetLastCamera() const;
    bool IsLastCamera() const;
    void SetOverrideTargetTexture(RenderTexture* texture) { m_OverrideTarget = texture; }
    void SetCurrentEye(int eye) { m_CurrentEye = eye; }
    CameraStackTargetType GetTargetType() const { return m_TargetType; }
    bool IsFirstCameraNotClearingColor() const;

    // Where the current camera renders (intermediate wanted) and where the stack's output
    // goes (not wanted); null is the back buffer.
    RenderTexture* GetCurrentTarget() const { return QueryTarget(true); }
    RenderTexture* GetOutputTarget() const { return QueryTarget(false); }
    RenderTexture* GetFinalTarget() const;
    // The target the current camera renders into, allocating the stack target on first
    // demand; null for the back buffer or the camera's own target.
    RenderTexture* GetOrCreateStackTarget();
    // A stereo stack's end: its stack target goes to the VR device (marked as a copy of the
    // eye textures for type 5), which then hears the current camera and finishes the frame.
    void FinishStereoStack();

    // The slot's texture, taken from the pool on first request (width and height -1: the
    // camera's size). A texture the pool cannot make leaves the slot empty, to be asked
    // again, with the warning "Failed to create temporary builtin render texture (type %i
    // size %ix%i color format %i depth format %i)". Type 1 is the active render texture.
    RenderTexture* GetTemporaryBuiltinRenderTexture(int type, int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat,
                                                    int readWrite, uint32_t requestFlags, int antiAliasing);
    // Type 1 the active render texture, else the slot's content (null for none or a type
    // outside 0..19).
    RenderTexture* GetBuiltinRenderTexture(int type) const;
    // Hands every slot's texture and the stack target back to the pool and empties them.
    void ReleaseStackTargets();

    // Whether the stack renders with dynamic resolution scaling: its temporaries are
    // requested dynamically scaled.
    void SetUsesDynamicScaling(bool dynamic) { m_DynamicResolution = dynamic; }
    bool UsesDynamicScaling() const;

private:
    void ComputeTargetType(const std::vector<int32_t>& cameras);
    CameraStackTargetType ComputeMonoTargetType() const;
    CameraStackTargetType ComputeStereoTargetType(const std::vector<int32_t>& cameras) const;
    RenderTexture* QueryTarget(bool wantIntermediate) const;
    RenderTexture* QueryStereoTarget(bool wantIntermediate) const;
    Texture* KeyTargetTexture() const;
    // The stack target of a mono stack (the camera's size) and of a stereo one (the eye
    // textures' size scaled by the viewport, their layout and flags).
    RenderTextureDesc MonoStackTargetDesc() const;
    RenderTextureDesc StereoStackTargetDesc() const;

    RenderTexture* m_Builtin[kBuiltinRenderTextureTypeCount] = {};
    StereoRenderTexture m_StackTarget;
    CameraStackTargetType m_TargetType = kStackTargetBackBuffer;
    int32_t m_CurrentCamera = 0, m_FirstCamera = 0, m_LastCamera = 0, m_LeftEyeCamera = 0, m_RightEyeCamera = 0;
    RenderTexture* m_OverrideTarget = nullptr;
    CameraStackKey m_Key;
    int m_CurrentEye = 0;
    bool m_NeedsIntermediate = false, m_HDR = false, m_Deferred = false, m_MSAA = false, m_DynamicResolution = false;
    bool m_IsFirstStack = true, m_HasCommandBuffers = false;
};

// A single camera's render outside the display's stacks (a cubemap, a standalone render):
// its own stack state made current for the scope, the previous camera and state brought
// back at its end.
class CameraRenderingScope
{
public:
    explicit CameraRenderingScope(Camera& camera);
    ~CameraRenderingScope();
    CameraRenderingScope(const CameraRenderingScope&) = delete;
    CameraRenderingScope& operator=(const CameraRenderingScope&) = delete;

private:
    CameraStackRenderingState m_State;
    Camera* m_PreviousCamera = nullptr;
    CameraStackRenderingState* m_PreviousState = nullptr;
};

// Installs the camera hooks of the stacks: the current stack's target for a rendering
// camera, and a rendering scope around a standalone render.
void InstallCameraStackHooks();
