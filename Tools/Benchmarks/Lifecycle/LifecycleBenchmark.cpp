// Destroying a hierarchy of 10,000 objects (5,000 game objects with their transforms,
// four children per node) with DestroyObjectImmediate, beside freeing 10,000 blocks of
// the same count with plain delete; and adding the transform to a bare game object
// through the rules (conflict, once-only and requirement lookups), beside
// AddComponentUnchecked of the same class.

#include <benchmark/benchmark.h>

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
BENCHMARK(DestroyHierarchyEngine)->Unit(benchmark::kMillisecond);

struct Block
{
    char bytes[96];
};

void DestroyHierarchyPlainDelete(benchmark::State& state)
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
BENCHMARK(DestroyHierarchyPlainDelete)->Unit(benchmark::kMillisecond);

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
BENCHMARK_TEMPLATE(AddTransform, true)->Name("AddComponentChecked");
BENCHMARK_TEMPLATE(AddTransform, false)->Name("AddComponentUnchecked");

} // namespace

int main(int argc, char** argv)
{
    InitializeEngine();
    InitializeEngineGraphics();
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("DestroyHierarchyEngine", "DestroyHierarchyPlainDelete");
        reporter.PrintPair("AddComponentChecked", "AddComponentUnchecked");
    });
    CleanupEngine();
    return result;
}
