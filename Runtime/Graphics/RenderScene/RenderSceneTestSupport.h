#pragma once
// Test support of this folder: a renderer kind with settable layer, materials and bounds
// that fills its node like a plain renderer (or refuses to), a light probe context that
// answers from a fixed tetrahedron, a run fill compared with fills one at a time, and a
// scope that installs a material access.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/LightProbeContext.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Shaders/MaterialAccess.h"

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
    // Whether a fill records itself in fillCount and filledOnMainThread. Benchmarks turn it
    // off: a product kind's fill only reads its renderer, and a write into every renderer
    // filled makes the fill take each one's line for ownership, from the other core when the
    // renderer was filled there the frame before.
    bool recordsFills = true;
    int fillCount = 0;
    std::vector<int32_t> materials;

private:
    // Into an empty slot, or with wholeNode into one that was not made empty.
    int32_t Fill(RenderNode* nodes, const RenderNodePrepareContext& context, bool wholeNode = false)
    {
        if (recordsFills)
            ++fillCount;
        if (refuses)
            return -1;
        RenderNode& node = nodes[context.nodeIndex];
        if (wholeNode && !context.mainThread)
            FillWholeRenderNodeNoBuild(*this, node, context.lodFade, layer, materials.data(), static_cast<uint32_t>(materials.size()), *context.scratch);
        else
        {
            if (wholeNode)
                FillWholeRenderNode(*this, node, context.lodFade, layer);
            else
                FillRenderNode(*this, node, context.lodFade, layer);
            if (context.mainThread)
                FillRenderNodeMaterialEntries(*this, *context.scratch, node);
            else
                FillRenderNodeMaterialEntriesNoBuild(materials.data(), static_cast<uint32_t>(materials.size()), *context.scratch, node);
        }
        node.instanceID = id;
        if (recordsFills)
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

// Installs a material access for its lifetime and then puts back the one it replaced, also
// when a failed assertion leaves the test early.
class MaterialAccessScope
{
public:
    explicit MaterialAccessScope(MaterialAccess& access) : m_Previous(GetMaterialAccess()) { SetMaterialAccess(&access); }
    ~MaterialAccessScope() { SetMaterialAccess(m_Previous); }
    MaterialAccessScope(const MaterialAccessScope&) = delete;
    MaterialAccessScope& operator=(const MaterialAccessScope&) = delete;

private:
    MaterialAccess* m_Previous;
};

// A run of entries filled two ways in a job's context: one at a time through
// AddAsRenderNode into empty slots, asking AreMaterialsReady per entry in entry order, and
// as one run by runFill(nodes, entries, count, context, lastReadyMaterial) over slots
// holding garbage. Each way has its own queue and scratch; the first fill goes to slot
// `start`. Every slot a way did not fill is empty once the constructor returns, so that a
// failed check never leaves garbage for the queues' cleanup.
struct RunFillComparison
{
    template<typename RunFill>
    RunFillComparison(const RenderNodeFillEntry* entries, uint32_t count, uint32_t start, int32_t lastReady, const RunFill& runFill)
        : aloneLastReady(lastReady), runLastReady(lastReady)
    {
        alone.nodes.resize(start + count);
        run.nodes.resize(start + count);
        RenderNodePrepareContext prepare;
        prepare.nodeIndex = start;
        prepare.scratch = &aloneScratch;
        prepare.mainThread = false;
        for (uint32_t i = 0; i < count; ++i)
        {
            aloneDeferred.push_back(!BaseRenderer::AreMaterialsReady(*entries[i].renderer, &aloneLastReady));
            if (aloneDeferred.back())
                continue;
            prepare.lodFade = entries[i].lodFade;
            const int32_t filled = entries[i].renderer->AddAsRenderNode(alone.nodes.data(), prepare);
            if (filled != -1)
                prepare.nodeIndex = static_cast<uint32_t>(filled) + 1;
        }
        aloneNext = prepare.nodeIndex;

        std::vector<RenderNodeFillEntry> runEntries(entries, entries + count);
        std::memset(static_cast<void*>(run.nodes.data()), 0xA5, run.nodes.size() * sizeof(RenderNode));
        prepare.nodeIndex = start;
        prepare.scratch = &runScratch;
        runNext = runFill(run.nodes.data(), runEntries.data(), count, prepare, runLastReady);
        // The slots around the filled ones are the caller's to make empty.
        ClearRenderNodes(run.nodes.data(), 0, start);
        ClearRenderNodes(run.nodes.data(), std::clamp<uint64_t>(runNext, start, run.nodes.size()), run.nodes.size());
        for (const RenderNodeFillEntry& entry : runEntries)
            runDeferred.push_back(entry.deferred);
    }
    // A run node that differs from its node filled alone (the test has failed then) may
    // hold garbage: it is made empty, so that the queue's cleanup calls nothing through it.
    ~RunFillComparison()
    {
        for (size_t n = 0; n < run.nodes.size(); ++n)
            if (!SameButScratch(alone.nodes[n], run.nodes[n], true))
                ClearRenderNodes(run.nodes.data(), n, n + 1);
    }
    RunFillComparison(const RunFillComparison&) = delete;
    RunFillComparison& operator=(const RunFillComparison&) = delete;

    // The run fill's next index, material check state and deferrals are those of the fills
    // one at a time, and so is every node: the material entries and extras by value, then
    // every byte but the pointers into each way's own scratch (also the payload, with
    // payloadInScratch; the caller compares what it points to).
    void ExpectSameAsAlone(const std::string& label, bool payloadInScratch = false) const
    {
        EXPECT_EQ(aloneNext, runNext) << label;
        EXPECT_EQ(aloneLastReady, runLastReady) << label;
        EXPECT_EQ(aloneDeferred, runDeferred) << label;
        for (size_t n = 0; n < alone.nodes.size(); ++n)
        {
            RenderNode wanted = alone.nodes[n];
            RenderNode written = run.nodes[n];
            EXPECT_EQ(wanted.materialCount, written.materialCount) << label << " node " << n;
            for (int32_t m = 0; m < std::min(wanted.materialCount, written.materialCount); ++m)
            {
                EXPECT_EQ(wanted.materialEntries[m].data, written.materialEntries[m].data) << label << " node " << n << " slot " << m;
                EXPECT_EQ(wanted.materialEntries[m].customRenderQueue, written.materialEntries[m].customRenderQueue) << label << " node " << n;
            }
            if (payloadInScratch)
            {
                EXPECT_EQ(wanted.rendererData == nullptr, written.rendererData == nullptr) << label << " node " << n;
            }
            EXPECT_TRUE(SameButScratch(wanted, written, payloadInScratch)) << label << " node " << n;
        }
    }

    // Every byte of two nodes but their pointers into each way's own scratch (and the
    // payload's, where it lies there); the extras are compared by what they hold, and a
    // node has them in one way only when it has them in the other.
    static bool SameButScratch(RenderNode wanted, RenderNode written, bool payloadInScratch)
    {
        if ((wanted.extras == nullptr) != (written.extras == nullptr))
            return false;
        if (wanted.extras != nullptr && std::memcmp(wanted.extras, written.extras, sizeof(RenderNodeExtras)) != 0)
            return false;
        wanted.materialEntries = written.materialEntries = nullptr;
        wanted.extras = written.extras = nullptr;
        if (payloadInScratch)
            wanted.rendererData = written.rendererData = nullptr;
        return std::memcmp(&wanted, &written, sizeof(RenderNode)) == 0;
    }

    RenderNodeQueue alone;
    RenderNodeQueue run;
    PagedScratchBuffer aloneScratch{alone.pageAllocator};
    PagedScratchBuffer runScratch{run.pageAllocator};
    uint32_t aloneNext = 0;
    uint32_t runNext = 0;
    int32_t aloneLastReady;
    int32_t runLastReady;
    std::vector<bool> aloneDeferred;
    std::vector<bool> runDeferred;
};

// The run fill of the first entry's kind.
inline uint32_t FillRunOfFirstEntry(RenderNode* nodes, RenderNodeFillEntry* entries, uint32_t count, const RenderNodePrepareContext& context,
                                    int32_t& lastReadyMaterial)
{
    return entries[0].renderer->AddRunAsRenderNodes(nodes, entries, count, context, lastReadyMaterial);
}
