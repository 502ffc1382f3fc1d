/*
 * A renderer described only by a matrix, local bounds and a material. Initialize sets its
 * placement and flags, SetMaterial swaps the counted material reference, and AddAsRenderNode
 * writes it all into one render node with mesh key 0 and no callbacks.
 */
#include "Runtime/Graphics/RenderScene/IntermediateRenderer.h"

#include <cmath>

#include "Runtime/Graphics/RenderScene/RendererData.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
constexpr uint32_t kIntermediateRendererType = 12;

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kIntermediateRendererType) {}

IntermediateRenderer::~IntermediateRenderer()
{
    ReleaseSharedMaterialData(m_Material);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds, int32_t materialID, uint32_t layer,
                                      uint32_t shadowCastingMode, bool receiveShadows)
{
    m_MaterialID = materialID;
    // Layers run from 0 to 31; 32 and above fall back to 0.
    m_Layer = layer > 31 ? 0 : layer;
    uint32_t& flags = m_RendererData.flags;
    // Clears bits 6 to 12 before they are rewritten, so that calling this again leaves nothing old
    // behind. Shadow mode 1 with receiving on gives 0x40 | 0x100 | 0x1000 = 0x1140.
    flags &= ~(0x7Fu << 6);
    flags |= ((shadowCastingMode & 3) << 6) | ((receiveShadows ? 1u : 0u) << 8) | (1u << 12);
    m_WorldMatrix = worldMatrix;
    m_TransformType = ComputeTransformType(worldMatrix, 1e-5f);
    // One NaN or infinite component resets both boxes to the default, so it never reaches the
    // world bounds.
    if (IsFinite(localBounds.m_Center) && IsFinite(localBounds.m_Extent))
    {
        m_LocalAABB = localBounds;
        TransformAABB(localBounds, worldMatrix, m_WorldAABB);
    }
    else
    {
        m_LocalAABB = AABB();
        m_WorldAABB = AABB();
    }
}

void IntermediateRenderer::SetMaterial(SharedMaterialData* material)
{
    // Releasing first could drop the last reference to the very material about to be acquired
    // again.
    if (material == m_Material)
        return;
    ReleaseSharedMaterialData(m_Material);
    m_Material = AcquireSharedMaterialData(material);
}

void IntermediateRenderer::SetProbeUsage(uint32_t lightProbeUsage, uint32_t reflectionProbeUsage)
{
    m_RendererData.flags &= ~kRendererProbeBits;
    m_RendererData.flags |= ((reflectionProbeUsage & 3) << kRendererReflectionProbeShift) | ((lightProbeUsage & 7) << kRendererLightProbeShift);
}

int32_t IntermediateRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    RenderNode& node = nodes[context.nodeIndex];
    FillRenderNode(*this, node, context.lodFade);
    // The fill takes an array of materials, so a local pointer serves as an array of one.
    SharedMaterialData* const material = m_Material;
    FillRenderNodeMaterials(&material, 1, *context.scratch, node);
    node.meshKey = 0;
    node.instanceID = 0;
    ClearRenderNodeProbes(node);
    if (context.mainThread)
        FillRenderNodeMaterialEntries(*this, *context.scratch, node);
    else
        FillRenderNodeMaterialEntriesNoBuild(*this, *context.scratch, node);
    node.rendererData = nullptr;
    node.draw = nullptr;
    node.boundsCallback = nullptr;
    node.cleanupCallback = nullptr;
    node.customCallback = nullptr;
    node.reservedWords[0] = 0;
    node.reservedWords[1] = 0;
    return static_cast<int32_t>(context.nodeIndex);
}
