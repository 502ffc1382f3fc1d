#pragma once
// The player module's part of the frame: the callbacks of its player-loop systems (frame
// rendering and presenting at the end of the frame, preloading, batch-mode clean-up,
// resolution changes, shader errors) and the hooks through which other modules join
// the frame. Main thread, inside PlayerLoop; the frame driver also renders splash
// frames through PlayerRenderFrame while the first scene loads.

// Fills the player's player-loop slots; Unregister writes null into them again.
void RegisterPlayerLoopCallbacks();
void UnregisterPlayerLoopCallbacks();

// Renders one frame of every active display; with present it also ends the device frame
// and presents. A lost device that cannot recover skips the frame with a log message.
void PlayerRenderFrame(bool present);
void PlayerPresentFrame();
// True from the end of a rendered frame until it is presented.
bool IsPlayerFrameWaiting();

// Hooks of other modules, each null when its module did not register (then its call
// point does nothing). Set before the first frame.
struct PlayerFrameHooks
{
    // The camera module: the cameras that render into textures, the cameras of a
    // display, and the per-camera intermediate renderers queued for this frame.
    void (*renderOffscreenCameras)();
    void (*renderCameras)(int displayIndex);
    void (*clearCameraIntermediateRenderers)();
    void (*updateCanvases)();
    void (*finishCanvasUpdate)();
    void (*emitCanvasGeometry)();
    void (*finishCanvasGeometry)();
    void (*canvasOverlay)(int displayIndex);
    void (*guiRepaint)(int displayIndex);
    void (*xrFrameComplete)();
    void (*xrPostPresent)();
    // True when the XR device presents the frame itself.
    bool (*xrPresent)();
    void (*textCleanupCachedData)();
};
PlayerFrameHooks& GetPlayerFrameHooks();
// Clears the hooks and the frame flags (tests).
void ResetPlayerFrameState();
