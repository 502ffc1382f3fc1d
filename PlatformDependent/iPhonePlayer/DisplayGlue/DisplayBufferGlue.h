#pragma once
// The engine side of the shell's display surfaces: which surface parameters the project
// wants, the engine render surfaces that wrap the shell's renderbuffers, textures and
// framebuffers, the back buffer, render-target binding with the memoryless rules, the
// blit of a render target into the back buffer, cameras of a disconnected screen and
// screenshots. Main thread, except the binding and the blit, which run where the device
// binds targets.

#include <cstdint>

struct RenderSurfaceBase;
struct RenderTargetSetup;

// Handed with every display buffer; copied into the engine surface.
struct DisplayBufferDesc
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    int32_t samples = 1;
    uint32_t backBuffer = 1;
};

// Wanted surface parameters.
// The current quality level's anti-aliasing value, when quality settings exist; the
// quality module installs the query (none: the default is used).
typedef bool (*QualityAntiAliasingQuery)(int32_t* antiAliasing);
void SetQualityAntiAliasingQuery(QualityAntiAliasingQuery query);
// Anti-aliasing (or the default) as a sample count: 0 or less 1, more than 4 four.
int32_t NuvroRequestedSampleCount(int32_t defaultValue);
bool NuvroSRGBOutputRequested();
// The engine's active output colour gamut (3 Display P3); the texture module installs it.
typedef int32_t (*ActiveColorGamutQuery)();
void SetActiveColorGamutQuery(ActiveColorGamutQuery query);
bool NuvroWideColorRequested();
// What the running device supports beyond the common caps; the device tells at start.
void SetDisplayDeviceSupport(bool wideColor, bool memorylessTextures);
bool NuvroWideColorAvailable();
bool NuvroIsColorGamutSupported(int32_t gamut);
// The framebuffer's depth is made memoryless when the device supports memoryless
// targets and the memoryless depth policy (Runtime/Graphics/MemorylessDepth.h) allows it.
bool NuvroMemorylessDepthRequested();
bool NuvroDepthAndStencilDisabled();
bool NuvroMetalFramebufferOnlyRequested();

// Engine surfaces of display buffers. The GL names are the shell's; the engine never
// deletes them.
RenderSurfaceBase* NuvroCreateBufferGLES(RenderSurfaceBase* existing, bool color, uint32_t texture, uint32_t renderbuffer, uint32_t format,
    const DisplayBufferDesc& desc);
RenderSurfaceBase* NuvroCreateDummyDepthBuffer(RenderSurfaceBase* existing, bool color, const DisplayBufferDesc& desc);
void NuvroDestroyEngineBuffer(RenderSurfaceBase* surface);
void NuvroRegisterFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
// The framebuffer registered for a colour surface, 0 when none.
uint32_t RegisteredFramebufferGLES(const RenderSurfaceBase* color);
// The GL renderbuffer or texture name and format a display buffer wraps.
uint32_t DisplayBufferRenderbufferGLES(const RenderSurfaceBase* surface);
uint32_t DisplayBufferTextureGLES(const RenderSurfaceBase* surface);
uint32_t DisplayBufferFormatGLES(const RenderSurfaceBase* surface);

// Pass-throughs to the OpenGL ES layer, so its cached state matches what the shell did;
// straight to GL when no OpenGL ES device runs.
bool NuvroHasGLExtension(const char* name);
// 0 the draw binding, 1 the read binding.
void NuvroBindFramebufferGLES(int32_t which, uint32_t framebuffer);
void NuvroContextChangedGLES();
// The shell deleted (or is about to delete) one of its GL objects: the device forgets it and
// drops the framebuffers that name it.
void NuvroTextureDeletedGLES(uint32_t texture);
void NuvroRenderbufferDeletedGLES(uint32_t renderbuffer);
void NuvroFramebufferDeletedGLES(uint32_t framebuffer);

// Back buffer, targets and blit.
void NuvroSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Memoryless surfaces keep nothing: their load 0 becomes 2 and store 0 becomes 3, each
// change warned about once per text.
void CheckMemorylessActions(RenderTargetSetup& setup);
void NuvroBindRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Draws the source over the whole destination, scaled.
void NuvroBlitToBackBuffer(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Cameras rendering into the pair render to the back buffer again; the camera module
// installs how its cameras are searched and reset.
typedef void (*DisplayCameraDetacher)(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void SetDisplayCameraDetacher(DisplayCameraDetacher detacher);
void NuvroDetachCamerasFromDisplay(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The engine's screenshot service (the registered ICaptureScreenshot): whether a capture
// is pending, and the capture from the bound read framebuffer; false and nothing without it.
bool NuvroScreenshotRequested();
void NuvroCaptureScreenshot();
