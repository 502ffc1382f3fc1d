#pragma once
// The display XR kind: a display plug-in describes every frame (render passes, culling
// passes, compositor-layer textures) from the engine's frame hints, on the render thread
// at start, once per frame and at stop. Hints written on the main thread and frames
// written on the render thread each pass through a double buffer swapped while the render
// thread is idle, so the two threads never share a copy.

#include <cstdint>

#include "Modules/XR/Subsystems/Display/XRDisplayRecords.h"
#include "Modules/XR/Subsystems/Display/XRTextureManager.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Math/Rect.h"

typedef int32_t (*XRDisplayStateFunction)(XRSubsystem* subsystem, void* userData, void* state);

// Plug-in record, 16 bytes; the engine keeps it and never calls it.
struct XRDisplayStateProvider
{
    void* userData;
    XRDisplayStateFunction function;
};
static_assert(sizeof(XRDisplayStateProvider) == 16);

// Plug-in record, 32 bytes: user data, start (writes the two start flags), populate next
// frame and stop; all three run on the render thread.
struct XRDisplayProvider
{
    void* userData;
    int32_t (*start)(XRSubsystem* subsystem, void* userData, uint8_t* startFlags);
    int32_t (*populateNextFrame)(XRSubsystem* subsystem, void* userData, const XRFrameHints* hints, XRFrameDesc* frame);
    int32_t (*stop)(XRSubsystem* subsystem, void* userData);
};
static_assert(sizeof(XRDisplayProvider) == 32);

class XRDisplaySubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* CreateJsonObject(const char* text) override;
    const char* GetManagedDescriptorClass() const override { return "XRDisplaySubsystemDescriptor"; }
    void RegisterProviderInterface() override;
    const char* GetListKey() const override { return "displays"; }
    int32_t GetLegacyVRKind() const override { return 2; }
};

class XRDisplaySubsystem final : public XRSubsystem
{
public:
    XRDisplaySubsystem();
    ~XRDisplaySubsystem() override;
    const char* GetManagedClass() const override { return "XRDisplaySubsystem"; }
    int32_t Start() override;
    void Stop() override;
    void Shutdown() override;

    // Interface entries (the handle is the subsystem).
    static int32_t RegisterDisplayStateProvider(XRSubsystem* subsystem, const XRDisplayStateProvider* provider);
    static int32_t RegisterDisplayProvider(XRSubsystem* subsystem, const XRDisplayProvider* provider);
    static int32_t CreateTexture(XRSubsystem* subsystem, const XRTextureDesc* desc, int32_t* outId);
    static int32_t QueryTextureDesc(XRSubsystem* subsystem, int32_t id, XRTextureDesc* outDesc);
    static int32_t DestroyTexture(XRSubsystem* subsystem, int32_t id);
    static int32_t GetNativeDevicePointer(XRSubsystem* subsystem, void** outPointer);
    static int32_t NoOperation(XRSubsystem* subsystem, void* pointer);

    // The frame steps (registered while running).
    void CheckFrameStatus();
    void IssuePopulate();
    void Swap();
    // Rewrites the first part of the hints write copy from the player settings and the
    // main camera.
    void WriteHints();

    const XRFrameHints& GetHintsWriteCopy() const { return m_HintsWrite->hints; }
    XRFrameHints& GetHintsWriteCopy() { return m_HintsWrite->hints; }
    const XRFrameCopy& GetFrameReadCopy() const { return *m_FrameRead; }
    XRTextureManager& GetTextureManager() { return m_Textures; }
    uint32_t GetLastFence() const { return m_LastFence; }

private:
    // What the render thread reads and writes.
    struct RenderThreadView
    {
        XRDisplaySubsystem* subsystem;
        XRFrameHintsCopy* hintsRead;
        XRFrameCopy* frameWrite;
        bool runsNativeGraphics;
        bool startFlag;
    };
    static void RenderThreadStart(int eventId, void* view);
    static void RenderThreadPopulate(int eventId, void* view);
    static void RenderThreadStop(int eventId, void* view);
    void RegisterFrameSteps();
    void UnregisterFrameSteps();
    // The VR device operations answered from the frame while running (the VR device
    // shim's entries), and their removal.
    void InstallDeviceHandlers();
    void RemoveDeviceHandlers();

    XRDisplayStateProvider m_StateProvider;
    XRDisplayProvider m_Provider;
    uint32_t m_LastFence = 0;
    XRFrameHintsCopy m_Hints[2];
    int32_t m_HintsIndex = 0;
    XRFrameHintsCopy* m_HintsWrite = nullptr;
    XRFrameCopy m_Frames[2];
    int32_t m_FrameIndex = 0;
    XRFrameCopy* m_FrameRead = nullptr;
    RenderThreadView m_RenderView;
    XRTextureManager m_Textures;
};

// The part of an eye texture the mirror shows on a target of another aspect (width over
// height): centred, cropped to the target's shape, in normalised texture coordinates.
// The whole texture when either aspect is not positive.
Rectf XRMirrorSourceRect(float textureAspect, float targetAspect);

inline constexpr XRInterfaceGUID kXRDisplayInterfaceGUID = {0x2F7DE56E69394316ull, 0x965E41857933BFF9ull};

struct XRDisplayInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterDisplayStateProvider)(XRSubsystem* subsystem, const XRDisplayStateProvider* provider);
    int32_t (*RegisterDisplayProvider)(XRSubsystem* subsystem, const XRDisplayProvider* provider);
    int32_t (*CreateTexture)(XRSubsystem* subsystem, const XRTextureDesc* desc, int32_t* outId);
    int32_t (*QueryTextureDesc)(XRSubsystem* subsystem, int32_t id, XRTextureDesc* outDesc);
    int32_t (*DestroyTexture)(XRSubsystem* subsystem, int32_t id);
    int32_t (*GetNativeDevicePointer)(XRSubsystem* subsystem, void** outPointer);
    int32_t (*NoOperation)(XRSubsystem* subsystem, void* pointer);
};
