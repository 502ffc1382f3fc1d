#pragma once
// The renderer of one heightmap patch drawn alone in one pass, for one frame: the patch
// renderer queues one per patch and pass material, the camera culls and sorts it like
// any renderer, and its draw binds the patch's own vertex buffer and the index buffer of
// its stitch mask. It carries the terrain's reflection-probe usage (bits 13-14 of the
// renderer flags) and anchor, so that patches can be lit by probes anchored to the
// terrain's transform.
//
// Its memory comes from the "QuadTreeNodeRenderer" pool, made by the module's start-up
// and freed at shut-down: elements of the renderer's size, pages asked for as 3,600
// bytes and rounded up to 4 KB, 16-byte alignment.

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/RenderScene/IntermediateRenderer.h"
#include "Runtime/Math/Vector4.h"

class FixedSizePool;
class ShaderPropertySheet;
class TerrainRenderer;
struct RenderNodeQueue;
struct TerrainPatch;

inline constexpr uint32_t kQuadTreeNodeRendererPageBytes = 3600;

class QuadTreeNodeRenderer : public IntermediateRenderer
{
public:
    // Takes a reference on the anchor in the reflection-probe anchor manager (none for 0).
    QuadTreeNodeRenderer(TerrainRenderer* terrainRenderer, TerrainPatch* patch, uint32_t reflectionProbeUsage, int32_t anchorInstanceID);
    ~QuadTreeNodeRenderer() override;

    // From the pool; null when the pool is missing or has no room.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);

    // Prepares the patch's buffers and fills a node drawn by DrawTerrainPatch; -1 without
    // a terrain renderer or patch, or when the patch has no buffers.
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;

    // 0 the static lightmap, 1 the dynamic one.
    void SetLightmapData(int which, uint16_t index, const float scaleOffset[4]);
    // Applied to the device before the patch draws; one reference is held.
    void SetCustomProperties(ShaderPropertySheet* sheet);
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    // A released patch draws nothing.
    void ForgetPatch() { m_Patch = nullptr; }
    TerrainPatch* GetPatch() const { return m_Patch; }
    int32_t GetProbeAnchor() const { return m_ProbeAnchor; }

private:
    TerrainRenderer* m_TerrainRenderer;
    TerrainPatch* m_Patch;
    int32_t m_ProbeAnchor;
    ShaderPropertySheet* m_CustomProperties = nullptr;
};

void CreateQuadTreeNodeRendererPool();
void DestroyQuadTreeNodeRendererPool();
// Null outside start-up .. shut-down.
FixedSizePool* GetQuadTreeNodeRendererPool();

// The draw callback of a patch node: one indexed draw of 289 vertices with the patch's
// index count, the declaration for the pass's channels (missing ones from the device's
// default stream).
void DrawTerrainPatch(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
