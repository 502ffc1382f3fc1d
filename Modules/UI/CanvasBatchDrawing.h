#pragma once
// Drawing of the batches the batch jobs built. Overlay canvases are drawn straight to the
// device once per display, after that display's cameras, in root-list order; every draw
// item sets its own shader properties, and a batch that clips turns the material keyword
// "NUVRO_UI_CLIP_RECT" on for its draws and restores it afterwards. Also the two default
// interface materials. Main thread only.

#include <cstdint>

#include "Runtime/GfxDevice/VertexDeclaration.h"

class GfxDevice;
class Material;

namespace UI
{
class Canvas;
class CanvasManager;
struct CanvasBatch;
struct CanvasBatchData;

// Draws every overlay canvas whose root targets the display, then leaves the global
// nuvro_GUIZTestMode at 4 (less or equal) whether or not anything was drawn.
void DrawCanvasOverlays(CanvasManager& manager, int32_t display);
// The display rendering's call after the display's cameras; nothing without a manager.
void DrawCanvasOverlaysInFrame(int display);
// Warns once (until the manager's flag is cleared) that an overlay canvas draws while a
// VR device is active; the canvas still draws.
void WarnOverlayInVR(CanvasManager& manager, Canvas& canvas);
// Draws one overlay canvas and the nested canvases its batches stand for.
void DrawCanvasOverlay(Canvas& canvas);

// Draws the batch's draw items with every pass of its material from the canvas's
// buffers; nothing when the material is not loaded.
void DrawCanvasBatch(GfxDevice& device, const CanvasBatchData& data, const CanvasBatch& batch);

// The canvas vertex layout, limited to the channels the pass reads.
VertexChannelsInfo CanvasVertexChannels(uint32_t canvasMask, uint32_t passMask);

// Whether any draw item of the batch clips (its sheet has a non-zero _UseClipRect).
bool CanvasBatchUsesClipRect(const CanvasBatchData& data, const CanvasBatch& batch);

// The interface materials: the render pipeline's when it has one, else one made once
// from "UI/Default" (or "UI/DefaultETC1"), the error shader when that is missing.
Material* GetDefaultCanvasMaterial();
Material* GetETC1SupportedCanvasMaterial();
// Forgets the cached materials (the objects stay with the registry); tests reset with it.
void ForgetDefaultCanvasMaterials();

// The name of the interface shaders' depth-test function property.
inline constexpr const char* kGUIZTestModeName = "nuvro_GUIZTestMode";
inline constexpr const char* kClipRectKeyword = "NUVRO_UI_CLIP_RECT";
} // namespace UI
