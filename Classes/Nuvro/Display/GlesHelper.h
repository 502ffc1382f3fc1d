#pragma once
// The OpenGL ES display surfaces: contexts, the layer's back buffer, the render target
// and multisampled buffers, the depth buffer, the engine surfaces that wrap them, and the
// resolve, blit and present of a frame. Every operation runs with the surface's own
// context current and puts the previous one back, telling the engine's GL layer both
// times. Building and releasing run on the main thread, resolve and present on the
// thread that executes the device's commands.

#include <cstdint>
#include <memory>

#include "Classes/Nuvro/Display/DisplaySurface.h"

// Checks the API and reads the features of the current context: discard, multisampling
// and packed depth-stencil (all three on OpenGL ES 3).
void InitRenderingGLES();
bool IsDiscardSupportedGLES();
bool IsPackedDepthStencilSupportedGLES();
// Multisampling of display surfaces; the Metal set-up turns it on too.
bool IsMultisamplingSupported();
void SetMultisamplingSupported(bool supported);
// Tests stand for devices that lack extensions.
void SetGLESSurfaceFeaturesForTests(bool discard, bool multisampling, bool packedDepthStencil);

class ScopedCurrentContextGLES
{
public:
    explicit ScopedCurrentContextGLES(EAGLContext* wanted);
    explicit ScopedCurrentContextGLES(const NuvroDisplaySurfaceBase& surface);
    ~ScopedCurrentContextGLES();
    ScopedCurrentContextGLES(const ScopedCurrentContextGLES&) = delete;
    ScopedCurrentContextGLES& operator=(const ScopedCurrentContextGLES&) = delete;

private:
    EAGLContext* m_Previous = nullptr;
    bool m_Changed = false;
};

void BuildSystemSurfaceGLES(NuvroDisplaySurfaceGLES* surface);
void ReleaseSystemSurfaceGLES(NuvroDisplaySurfaceGLES* surface);
void BuildTargetSurfaceGLES(NuvroDisplaySurfaceGLES* surface);
void ReleaseTargetSurfaceGLES(NuvroDisplaySurfaceGLES* surface);
void BuildDepthSurfaceGLES(NuvroDisplaySurfaceGLES* surface);
void ReleaseDepthSurfaceGLES(NuvroDisplaySurfaceGLES* surface);
void BuildEngineBuffersGLES(NuvroDisplaySurfaceGLES* surface);
void ReleaseEngineBuffersGLES(NuvroDisplaySurfaceGLES* surface);
// Resolve, screenshot, the render delegate's onFrameResolved, blit and discard.
void PreparePresentGLES(NuvroDisplaySurfaceGLES* surface);
void PresentGLES(NuvroDisplaySurfaceGLES* surface);
void StartFrameRenderingGLES(NuvroDisplaySurfaceGLES* surface);
void EndFrameRenderingGLES(NuvroDisplaySurfaceGLES* surface);

// The largest side the surface's context builds and draws: the least of its texture,
// renderbuffer and viewport limits.
uint32_t MaxSurfaceSizeGLES(const NuvroDisplaySurfaceGLES& surface);
// Whether the framebuffers a frame is drawn into (the one the engine renders into and the
// target it resolves to) are complete. When they are not, the errors their building raised
// are taken off the context, so that a surface the device could not build leaves none to
// the frame.
bool IsSurfaceCompleteGLES(const NuvroDisplaySurfaceGLES& surface);

bool NuvroRenderbufferStorageFromLayer(NuvroDisplaySurfaceGLES* surface);
bool NuvroRenderbufferStorageRelease(NuvroDisplaySurfaceGLES* surface);
// A new context with the API and share group of the given one; with none, a new group.
std::unique_ptr<EAGLContext> CreateSharedContextGLES(const EAGLContext* context, int api);
void NuvroSetCurrentContextGLES(EAGLContext* context);
EAGLContext* NuvroGetCurrentContextGLES();
