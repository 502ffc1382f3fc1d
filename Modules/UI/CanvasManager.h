#pragma once
// UI::CanvasManager: the engine-wide registry of canvases and the driver of their frame.
// It keeps the ordered list of root canvases (canvases without a parent canvas and nested
// canvases that override sorting) and, per canvas, the renderers whose data changed since
// the canvas last updated. Each frame it sizes the screen-space roots, places the camera
// canvases, lets scripts rebuild their graphics and brings every canvas's render list and
// batches up to date. Main thread only.

#include <cstdint>

#include "Modules/UI/CanvasMemory.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    CanvasManager();
    virtual ~CanvasManager();
    CanvasManager(const CanvasManager&) = delete;
    CanvasManager& operator=(const CanvasManager&) = delete;

    // Roots are ordered by one rule, for insertion and sorting alike: effective render
    // mode ascending; camera canvases with the larger plane distance first; overlay
    // canvases with the smaller sorting order first; then instance ID ascending.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void SortCanvases();
    bool IsRoot(const Canvas& canvas) const;
    // The canvas's position in the root list; the list's length when it is not there.
    int32_t GetRenderOrder(const Canvas& canvas) const;
    const dynamic_array<Canvas*>& GetRoots() const { return m_Roots; }

    // Renderers of an active canvas whose changes wait for its next update. Each canvas
    // keeps its own set; a renderer knows its slot in it, so marking is constant time.
    void MarkRendererDirty(Canvas* canvas, CanvasRenderer& renderer);
    void UnmarkRendererDirty(Canvas* canvas, CanvasRenderer& renderer);
    void DropDirtyRenderers(Canvas& canvas);
    void UpdateDirtyRenderers(Canvas& canvas);
    size_t GetDirtyRendererCount(const Canvas& canvas) const;

    // The frame's steps, in the order of their player-loop systems.
    void UpdateCanvasRectTransforms();
    void PlaceCameraCanvases();
    void UpdateCanvases();

    bool GetVRWarningShown() const { return m_VRWarningShown; }
    void SetVRWarningShown(bool shown) { m_VRWarningShown = shown; }

private:
    dynamic_array<Canvas*> m_Roots{kMemCanvas};
    bool m_VRWarningShown = false;
};

// Null outside the canvas class's initialisation and cleanup.
CanvasManager* GetCanvasManagerPtr();
void CreateCanvasManager();
void DestroyCanvasManager();

// The body of both "UpdateCanvasRectTransform" systems.
void UpdateCanvasRectTransformsInFrame();
// The two steps of "PostLateUpdate/PlayerUpdateCanvases", in this order; the player's
// system calls them through its frame hooks. Nothing happens without a manager.
void PlaceCameraCanvasesInFrame();
void UpdateCanvasesInFrame();
// The canvas update at once, outside the frame, for script code that needs its layouts and
// batches current now: the will-render send, then every root canvas's batches, as the
// frame's step does. Without a manager there are no canvases, and only the send runs.
void ForceUpdateCanvases();

// Calls the static script method Canvas.SendWillRenderCanvases of the UI module's script
// assembly; a script exception is logged and goes no further.
void SendWillRenderCanvases();
} // namespace UI
