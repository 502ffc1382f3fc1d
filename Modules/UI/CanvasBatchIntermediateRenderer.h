#pragma once
// Camera and world canvases are not drawn by the canvas system: once per frame each
// batch is handed to every camera that should see it as a CanvasBatchIntermediateRenderer,
// which the camera culls, sorts and draws like any other renderer. The renderer holds a
// reference on the canvas's buffer pair and on every draw item's property sheet, so a
// canvas that rebuilds or goes away meanwhile leaves it drawing what it was given. Its
// memory comes from the pool "CanvasBatchIntermediateRenderer".

#include <cstddef>
#include <cstdint>
#include <list>

#include "Modules/UI/CanvasRenderList.h"
#include "Runtime/Graphics/RenderScene/IntermediateRenderer.h"

class Camera;

namespace UI
{
class Canvas;
class CanvasManager;

class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    CanvasBatchIntermediateRenderer(CanvasBufferPair* buffers, uint32_t channelMask, uint32_t stride, uint16_t sequenceNumber, bool clip);
    ~CanvasBatchIntermediateRenderer() override;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);
    static int GetLiveCount();

    // With no draw items, or with a material that is not loaded, no node (-1).
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;

    // Takes one more reference on the draw item's sheet.
    void AppendDrawItem(const CanvasDrawItem& item);
    // Drops every draw item's sheet reference and empties the list.
    void ReleaseDrawItems();

    uint16_t GetSequenceNumber() const { return m_SequenceNumber; }
    bool GetClip() const { return m_Clip; }
    size_t GetDrawItemCount() const { return m_DrawItems.size(); }

private:
    CanvasBufferPair* m_Buffers;
    uint32_t m_ChannelMask;
    uint32_t m_Stride;
    uint16_t m_SequenceNumber;
    bool m_Clip;
    dynamic_array<CanvasDrawItem> m_DrawItems{kMemCanvas};
};

// "PostLateUpdate/PlayerEmitCanvasGeometry": the camera and world canvases to the
// off-screen cameras, then to the on-screen cameras.
void EmitCanvasGeometryInFrame();
// Hands every camera or world root canvas to each camera of the list (by instance ID)
// that should see it: a world canvas to every camera, a camera canvas to its own camera.
// One sequence counter runs over the whole call. displayFilter -1 takes any display.
void EmitCanvasGeometry(CanvasManager& manager, const std::list<int32_t>& cameras, int32_t displayFilter);
// For one camera rendered outside the camera loop: its canvases, disabled camera or not.
void EmitCanvasGeometryForCamera(CanvasManager& manager, Camera& camera);
} // namespace UI
