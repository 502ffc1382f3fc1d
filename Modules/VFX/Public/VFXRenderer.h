#pragma once
// VFXRenderer: the renderer that puts a visual effect into culling and drawing. It holds
// no geometry: the effect on its game object gives it local bounds and one render item
// per drawn output of its systems, each item a material slot that calls back into its
// system when drawn. It reports visibility back to the effect so that a culled effect
// stops simulating, and is drawn only from the frame after it became visible, once the
// effect has been simulated again. Its stored form is the renderer fields alone.

#include <cstdint>

#include "Modules/VFX/Public/VFXSystem.h"
#include "Runtime/Graphics/Renderer.h"

struct RenderNodeQueue;

class VFXRenderer : public Renderer
{
public:
    typedef Renderer Super;
    static constexpr uint64_t kInvisible = ~uint64_t(0);

    VFXRenderer(MemLabelId label, int creationMode);
    ~VFXRenderer() override = default;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void BecameVisible() override;
    void BecameInvisible() override;
    // No node while there are no items or before the frame the renderer may be drawn in.
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;

    void SetLocalBounds(const Vector3f& center, const Vector3f& extents);
    // The systems' items, stably sorted by priority; one material slot each.
    void SetRenderItems(const dynamic_array<VFXSystem*>& systems);
    void ClearRenderItems();
    const dynamic_array<VFXRenderItem>& GetRenderItems() const { return m_RenderItems; }
    uint64_t GetVisibleFromFrame() const { return m_VisibleFromFrame; }
    void SetMotionVectors(uint32_t mode) { m_RendererData.flags = (m_RendererData.flags & ~(3u << 10)) | ((mode & 3u) << 10); }
    uint32_t GetMotionVectors() const { return (m_RendererData.flags >> 10) & 3u; }
    uint32_t GetReflectionProbeUsage() const { return m_RendererData.GetReflectionProbeUsage(); }

private:
    dynamic_array<VFXRenderItem> m_RenderItems{kMemDynamicArray};
    uint64_t m_VisibleFromFrame = kInvisible;
};

// A node's per-slot callbacks, as AddAsRenderNode installs them: the preparation runs
// once for the node before its slots are drawn, the draw once per slot with the render
// loop's 32-bit argument.
void PrepareVFXRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex);
void DrawVFXRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t drawArgument, int materialSlot);

void RegisterVFXRendererClass();
