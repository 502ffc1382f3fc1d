#pragma once
// Test support of this folder: a renderer kind with settable layer, materials and bounds
// that fills its node like a plain renderer (or refuses to), and a light probe context
// that answers from a fixed tetrahedron.

#include <typeinfo>
#include <vector>

#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/LightProbeContext.h"

class NodeTestRenderer : public BaseRenderer
{
public:
    explicit NodeTestRenderer(uint32_t type = 1) : BaseRenderer(type) {}

    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override { return Fill(nodes, context); }
    // Fills its own kind's entries without a call through the renderer interface each;
    // entries of other classes (kinds derived from this one) fill through it.
    uint32_t AddRunAsRenderNodes(RenderNode* nodes, RenderNodeFillEntry* entries, uint32_t count, const RenderNodePrepareContext& context,
                                 int32_t& lastReadyMaterial) override
    {
        // The class is looked up once per entry: the fill comes right after its check.
        NodeTestRenderer* own = nullptr;
        return FillRun(
            nodes, entries, count, context,
            [&own, &lastReadyMaterial](BaseRenderer& renderer) {
                own = typeid(renderer) == typeid(NodeTestRenderer) ? static_cast<NodeTestRenderer*>(&renderer) : nullptr;
                return own != nullptr ? AreMaterialsReady(own->materials.data(), static_cast<uint32_t>(own->materials.size()), &lastReadyMaterial)
                                      : AreMaterialsReady(renderer, &lastReadyMaterial);
            },
            [&own](BaseRenderer& renderer, RenderNode* runNodes, const RenderNodePrepareContext& prepare) {
                return own != nullptr ? own->Fill(runNodes, prepare, true) : AddAsRenderNodeIntoSlot(renderer, runNodes, prepare);
            });
    }
    uint32_t GetLayer() const override { return layer; }
    uint32_t GetMaterialCount() const override { return static_cast<uint32_t>(materials.size()); }
    int32_t GetMaterialID(uint32_t index) const override { return index < materials.size() ? materials[index] : 0; }

    RendererData& Data() { return m_RendererData; }
    void SetWorld(const Matrix4x4f& world, const AABB& bounds)
    {
        m_WorldMatrix = world;
        m_WorldAABB = bounds;
        m_LocalAABB = bounds;
    }

    int32_t id = 0;
    uint32_t layer = 0;
    bool refuses = false;
    bool filledOnMainThread = false;
    int fillCount = 0;
    std::vector<int32_t> materials;

private:
    // Into an empty slot, or with wholeNode into one that was not made empty.
    int32_t Fill(RenderNode* nodes, const RenderNodePrepareContext& context, bool wholeNode = false)
    {
        ++fillCount;
        if (refuses)
            return -1;
        RenderNode& node = nodes[context.nodeIndex];
        if (wholeNode)
            FillWholeRenderNode(*this, node, context.lodFade, layer);
        else
            FillRenderNode(*this, node, context.lodFade, layer);
        if (context.mainThread)
            FillRenderNodeMaterialEntries(*this, *context.scratch, node);
        else
            FillRenderNodeMaterialEntriesNoBuild(materials.data(), static_cast<uint32_t>(materials.size()), *context.scratch, node);
        node.instanceID = id;
        filledOnMainThread = context.mainThread;
        return static_cast<int32_t>(context.nodeIndex);
    }
};

// Every position lies in tetrahedron 7 with weights (0.1, 0.2, 0.3, 0.4).
class FixedLightProbeContext : public LightProbeContext
{
public:
    bool HasProbes() const override { return true; }
    bool HasTetrahedra() const override { return true; }
    void FindSample(const Vector3f& position, int32_t start, LightProbeSample& sample) const override
    {
        lastPosition = position;
        lastStart = start;
        sample.weights[0] = 0.1f, sample.weights[1] = 0.2f, sample.weights[2] = 0.3f, sample.weights[3] = 0.4f;
        sample.tetrahedronIndex = 7;
        sample.valid = 1;
    }
    mutable Vector3f lastPosition = Vector3f(0, 0, 0);
    mutable int32_t lastStart = -2;
};
