// Destroying a hierarchy of 10,000 objects (5,000 game objects with their transforms,
// four children per node) with DestroyObjectImmediate, beside plain delete of a tree of
// the same shape (each node owns one more block and its list of children, and leaves
// its parent's list as it goes, children first) and beside freeing 10,000 loose blocks;
// deactivating and activating again the root of that hierarchy; and adding the
// transform to a bare game object through the rules (conflict, once-only and
// requirement lookups), beside AddComponentUnchecked of the same class.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kGameObjectCount = 5000;
constexpr int kBranching = 4;

GameObject* BuildHierarchy()
{
    std::vector<Transform*> transforms;
    transforms.reserve(kGameObjectCount);
    GameObject* root = nullptr;
    for (int i = 0; i < kGameObjectCount; ++i)
    {
        GameObject* gameObject = CreateGameObjectWithComponents("node", "Transform", nullptr);
        Transform* transform = static_cast<Transform*>(gameObject->GetComponentAt(0));
        if (i == 0)
            root = gameObject;
        else
            transform->SetParent(transforms[(i - 1) / kBranching]);
        transforms.push_back(transform);
    }
    return root;
}

void DestroyHierarchyEngine(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        GameObject* root = BuildHierarchy();
        state.ResumeTiming();
        DestroyObjectImmediate(root);
    }
}
void DeactivateActivateHierarchy(benchmark::State& state)
{
    GameObject* root = BuildHierarchy();
    for (auto _ : state)
    {
        root->SetActive(false);
        root->SetActive(true);
    }
    DestroyObjectImmediate(root);
}

struct Block
{
    char bytes[96];
};

// The plain tree: a node and its block stand for a game object and its transform.
struct PlainNode
{
    PlainNode* parent = nullptr;
    std::vector<PlainNode*> children;
    Block* block = new Block();
    char bytes[64] = {};

    ~PlainNode()
    {
        while (!children.empty())
            delete children.front();
        delete block;
        if (parent != nullptr)
        {
            std::vector<PlainNode*>& siblings = parent->children;
            for (size_t i = 0; i < siblings.size(); ++i)
                if (siblings[i] == this)
                {
                    siblings.erase(siblings.begin() + std::ptrdiff_t(i));
                    break;
                }
        }
    }
};

PlainNode* BuildPlainTree()
{
    std::vector<PlainNode*> nodes;
    nodes.reserve(kGameObjectCount);
    for (int i = 0; i < kGameObjectCount; ++i)
    {
        PlainNode* node = new PlainNode();
        if (i != 0)
        {
            node->parent = nodes[(i - 1) / kBranching];
            node->parent->children.push_back(node);
        }
        nodes.push_back(node);
    }
    return nodes[0];
}

// Out of line, so that a profiler can count the delete alone.
[[gnu::noinline]] void DeletePlainTree(PlainNode* root)
{
    delete root;
}

void DestroyHierarchyPlainDelete(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        PlainNode* root = BuildPlainTree();
        state.ResumeTiming();
        DeletePlainTree(root);
    }
}

void FreeBlocksPlainDelete(benchmark::State& state)
{
    std::vector<Block*> blocks(2 * kGameObjectCount);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (Block*& block : blocks)
            block = new Block();
        state.ResumeTiming();
        for (Block* block : blocks)
            delete block;
    }
}

template<bool kChecked>
void AddTransform(benchmark::State& state)
{
    const TypeRecord* transform = Transform::GetTypeStatic();
    std::vector<GameObject*> holders;
    for (auto _ : state)
    {
        state.PauseTiming();
        holders.clear();
        for (int i = 0; i < 256; ++i)
            holders.push_back(CreateGameObjectWithComponents("holder", nullptr));
        state.ResumeTiming();
        for (GameObject* holder : holders)
            benchmark::DoNotOptimize(kChecked ? AddComponentsChecked(*holder, transform, nullptr, nullptr) : AddComponentUnchecked(*holder, transform));
        state.PauseTiming();
        for (GameObject* holder : holders)
            DestroyObjectImmediate(holder);
        state.ResumeTiming();
    }
}
BENCHMARK(DeactivateActivateHierarchy);
BENCHMARK_TEMPLATE(AddTransform, true)->Name("AddComponentChecked");
BENCHMARK_TEMPLATE(AddTransform, false)->Name("AddComponentUnchecked");

} // namespace

int main(int argc, char** argv)
{
    InitializeEngine();
    InitializeEngineGraphics();
    // The destroy runs depend on how busy the caches are: the three sides take turns.
    RegisterAlternatingRounds({{"DestroyHierarchyEngine", &DestroyHierarchyEngine},
                               {"DestroyHierarchyPlainDelete", &DestroyHierarchyPlainDelete},
                               {"FreeBlocksPlainDelete", &FreeBlocksPlainDelete}});
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("DestroyHierarchyEngine", "DestroyHierarchyPlainDelete");
        reporter.PrintPair("DestroyHierarchyEngine", "FreeBlocksPlainDelete");
        reporter.PrintPair("AddComponentChecked", "AddComponentUnchecked");
    });
    CleanupEngine();
    return result;
}
