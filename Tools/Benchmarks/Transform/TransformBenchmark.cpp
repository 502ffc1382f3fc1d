// Transform storage throughput, each figure beside its competitor from the same run:
//   world position of the deepest node of a chain of depth 1, 8 and 32, walked through
//   the storage's parent slots and local poses, vs a tree of node objects each holding
//   a glm local matrix, multiplied up the parent pointers;
//   moving every root of 1,000 storages of 8 nodes and collecting the changed
//   transforms through the change dispatch, vs calling an observer for every node of
//   each moved subtree at write time.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
// Compares two ways of getting a world position and two ways of reporting moved transforms.
// WorldPosition walks a chain from MakeChain through parent indices, using Rotate at each
// ancestor, while the glm side multiplies matrices up parent pointers over the same poses. For
// changes, one side writes roots and collects the results from the dispatch in one call, and the
// other calls an observer during each write. BM_DispatchChanges starts and stops the job system
// itself, so main only runs the benchmarks and prints the pairs.
void Rotate(const float q[4], const float v[3], float out[3])
{
    // v + 2 * cross(q.xyz, cross(q.xyz, v) + w * v)
    float cx = q[1] * v[2] - q[2] * v[1] + q[3] * v[0];
    float cy = q[2] * v[0] - q[0] * v[2] + q[3] * v[1];
    float cz = q[0] * v[1] - q[1] * v[0] + q[3] * v[2];
    // Holds only for a unit quaternion stored as x, y, z, w. A quarter turn about y, (0, 0.7071,
    // 0, 0.7071), applied to (1, 0, 0) gives c = (0.7071, 0, -0.7071) and a result of (0, 0, -1).
    out[0] = v[0] + 2.0f * (q[1] * cz - q[2] * cy);
    out[1] = v[1] + 2.0f * (q[2] * cx - q[0] * cz);
    out[2] = v[2] + 2.0f * (q[0] * cy - q[1] * cx);
}

// World position of a node: its local position carried up through each ancestor's
// scale, rotation and position.
void WorldPosition(const TransformHierarchy& h, int32_t node, float out[3])
{
    // A node's own rotation and scale do not move its origin, so only its position is read.
    const TransformTRS& own = h.localTRS[node];
    float p[3] = {own.position[0], own.position[1], own.position[2]};
    // A parent index of -1 marks the root and ends the walk. A chain of depth 1 skips the loop and
    // returns the local position.
    for (int32_t k = h.parentIndex[node]; k != -1; k = h.parentIndex[k])
    {
        const TransformTRS& trs = h.localTRS[k];
        // Scale comes first, then rotation, then translation. Another order would scale along
        // turned axes or rotate the ancestor's own offset, and would no longer match the glm
        // matrices.
        float scaled[3] = {p[0] * trs.scale[0], p[1] * trs.scale[1], p[2] * trs.scale[2]};
        Rotate(trs.rotation, scaled, p);
        p[0] += trs.position[0];
        p[1] += trs.position[1];
        p[2] += trs.position[2];
    }
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

// Builds a single line of nodes in which slot i hangs below slot i - 1 and slot 0 is the root. The
// caller owns the result and frees it with TransformHierarchy::Destroy.
TransformHierarchy* MakeChain(int depth)
{
    TransformHierarchy* h = TransformHierarchy::Create(static_cast<uint32_t>(depth), kMemTransform);
    // Stored with w last, as Rotate expects. The parts are sin 0.1 and cos 0.1, a turn of 0.2
    // radians about y.
    const float rotation[4] = {0.0f, 0.0998334f, 0.0f, 0.9950042f};
    const float scale[3] = {1.01f, 1.0f, 0.99f};
    for (int i = 0; i < depth; ++i)
    {
        const float position[3] = {1.0f, 0.5f * static_cast<float>(i), 0.0f};
        TransformHierarchy::SetLocalTRS(*h, i, position, rotation, scale);
        h->parentIndex[i] = i - 1;
        // The count includes the node itself: in a chain of 8 the root gets 8 and the last node 1.
        h->deepChildCount[i] = depth - i;
    }
    // All slots are in use, so the free list is empty.
    h->firstFree = -1;
    return h;
}

void BM_WorldPosition(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    TransformHierarchy* h = MakeChain(depth);
    float out[3];
    for (auto _ : state)
    {
        // The deepest node sits in the last slot, depth - 1, because the chain is filled from the
        // root down.
        WorldPosition(*h, depth - 1, out);
        benchmark::DoNotOptimize(out);
    }
    TransformHierarchy::Destroy(h);
}
BENCHMARK(BM_WorldPosition)->Arg(1)->Arg(8)->Arg(32);

// The parent pointer does not own its target. The benchmark's vector of unique_ptr does, and each
// node keeps its address when that vector grows.
struct MatrixNode
{
    glm::mat4 local;
    MatrixNode* parent;
};

void BM_glmWorldPosition(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<MatrixNode>> nodes;
    for (int i = 0; i < depth; ++i)
    {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 0.5f * static_cast<float>(i), 0.0f));
        // The glm::quat constructor takes w first, so the same rotation as in MakeChain is written
        // in a different order. Translation, rotation and scale must equal those in MakeChain for
        // the pair to compare the same poses.
        m = m * glm::mat4_cast(glm::quat(0.9950042f, 0.0f, 0.0998334f, 0.0f));
        m = glm::scale(m, glm::vec3(1.01f, 1.0f, 0.99f));
        nodes.push_back(std::make_unique<MatrixNode>(MatrixNode{m, i > 0 ? nodes.back().get() : nullptr}));
    }
    const MatrixNode* leaf = nodes.back().get();
    for (auto _ : state)
    {
        // The fourth column of the local matrix is the node's position with w = 1, so the walk
        // starts at the parent. Depth 32 costs 31 matrix-vector products.
        glm::vec4 p = leaf->local[3];
        for (const MatrixNode* n = leaf->parent; n != nullptr; n = n->parent)
            p = n->local * p;
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_glmWorldPosition)->Arg(1)->Arg(8)->Arg(32);

constexpr int kStorages = 1000;
constexpr int kNodesPerStorage = 8;

void BM_DispatchChanges(benchmark::State& state)
{
    // The worker count is set before the job system starts, and the dispatch is created after it.
    // The end of this function takes them down in the opposite order.
    SetJobWorkerCountOverride(1);
    InitJobSystem();
    TransformChangeDispatch::InitializeClass();
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    TransformChangeSystemHandle system = dispatch.RegisterSystem("benchmark", 1u << kTransformChangePosition);
    std::vector<TransformHierarchy*> storages;
    for (int s = 0; s < kStorages; ++s)
    {
        TransformHierarchy* h = MakeChain(kNodesPerStorage);
        // Interest is registered for all 8 nodes, since moving a root also moves everything below
        // it.
        for (int k = 0; k < kNodesPerStorage; ++k)
            dispatch.SetSystemInterested(*h, k, system, true);
        storages.push_back(h);
    }
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    float x = 0.0f;
    for (auto _ : state)
    {
        // A new x each time makes every write a real change; repeating the same position could
        // leave nothing to report.
        x += 1.0f;
        const float position[3] = {x, 0.0f, 0.0f};
        // Only slot 0 of each storage is written, and a storage is queued only when the write
        // returns true.
        for (TransformHierarchy* h : storages)
            if (TransformHierarchy::WriteLocalPosition(*h, 0, position))
                dispatch.QueueHierarchy(*h);
        benchmark::DoNotOptimize(dispatch.GetChangedTransforms(system, changed));
    }
    state.counters["delivered"] = static_cast<double>(changed.size());
    // The storages are destroyed while the dispatch they were registered with still exists.
    for (TransformHierarchy* h : storages)
        TransformHierarchy::Destroy(h);
    TransformChangeDispatch::CleanupClass();
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
}
BENCHMARK(BM_DispatchChanges);

// The children are plain pointers; the nodes vector in the benchmark owns every node.
struct ObservedNode
{
    float position[3];
    std::vector<ObservedNode*> children;
};

// Visits the node before its children and recurses once per level, so a chain of 8 goes 8 calls
// deep.
void NotifySubtree(ObservedNode& node, const std::function<void(ObservedNode&)>& observer)
{
    observer(node);
    for (ObservedNode* child : node.children)
        NotifySubtree(*child, observer);
}

void BM_ObserverCallbacks(benchmark::State& state)
{
    std::vector<std::unique_ptr<ObservedNode>> nodes;
    std::vector<ObservedNode*> roots;
    for (int s = 0; s < kStorages; ++s)
    {
        // Reset for each storage, so its first node becomes a root and each later one the child of
        // the node before it.
        ObservedNode* parent = nullptr;
        for (int k = 0; k < kNodesPerStorage; ++k)
        {
            nodes.push_back(std::make_unique<ObservedNode>());
            ObservedNode* node = nodes.back().get();
            if (parent != nullptr)
                parent->children.push_back(node);
            else
                roots.push_back(node);
            parent = node;
        }
    }
    std::vector<ObservedNode*> changed;
    // Room for all 8,000 nodes is set aside up front, so the timed callbacks never make the vector
    // grow.
    changed.reserve(nodes.size());
    std::function<void(ObservedNode&)> observer = [&changed](ObservedNode& node) { changed.push_back(&node); };
    float x = 0.0f;
    for (auto _ : state)
    {
        // Emptied per iteration, so the counter after the loop shows one round: 1,000 roots times
        // 8 nodes = 8,000.
        changed.clear();
        x += 1.0f;
        for (ObservedNode* root : roots)
        {
            root->position[0] = x;
            NotifySubtree(*root, observer);
        }
        benchmark::DoNotOptimize(changed.data());
    }
    state.counters["delivered"] = static_cast<double>(changed.size());
}
BENCHMARK(BM_ObserverCallbacks);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the competitor (time per iteration; ratio = ours / theirs)\n");
        // Google Benchmark appends the argument to the name, as in BM_WorldPosition/8, so these
        // depths must match the Arg values registered above.
        for (const char* depth : {"1", "8", "32"})
            reporter.PrintPair(std::string("BM_WorldPosition/") + depth, std::string("BM_glmWorldPosition/") + depth);
        reporter.PrintPair("BM_DispatchChanges", "BM_ObserverCallbacks");
    });
}
