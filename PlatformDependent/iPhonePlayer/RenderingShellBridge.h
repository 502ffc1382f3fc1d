#pragma once
// What the engine side asks of the shell's displays without knowing their classes: the
// shell installs these when its display manager starts. Unset entries answer nothing.

#include <cstdint>
#include <memory>

class EAGLContext;
class MTLTexture;
struct GfxFrameStatsRecord;

struct RenderingShellBridge
{
    // Sends initRendering to the main display (the OpenGL ES context hooks).
    void (*initMainScreenRendering)() = nullptr;
    // The context made when the rendering API was chosen, and the main display's own.
    EAGLContext* (*sharedContext)() = nullptr;
    EAGLContext* (*mainScreenContext)() = nullptr;
    // Hands a finished frame to the application controller.
    void (*presentContext)(const GfxFrameStatsRecord* stats) = nullptr;
    // The rendering and the system size of a screen; a null handle leaves the outputs.
    void (*renderingResolution)(void* handle, int32_t* width, int32_t* height) = nullptr;
    void (*systemResolution)(void* handle, int32_t* width, int32_t* height) = nullptr;
    // Acquires the screen's drawable for a Metal display surface and answers its texture
    // (a shared MTLTexture), null when the layer has none.
    std::shared_ptr<MTLTexture> (*nextDrawableTexture)(void* displaySurface) = nullptr;
};

void SetRenderingShellBridge(const RenderingShellBridge& bridge);
const RenderingShellBridge& GetRenderingShellBridge();

// The frame statistics the device hands the controller with each present.
struct GfxFrameStatsRecord
{
    int32_t drawCalls = 0;
    int32_t batches = 0;
    int32_t triangles = 0;
    int32_t vertices = 0;
    int32_t setPassCalls = 0;
    double frameSeconds = 0.0;
};
