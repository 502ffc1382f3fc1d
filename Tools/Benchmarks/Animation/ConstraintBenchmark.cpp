// ConstraintManager::Update over a chain of position constraints, each following the
// object of the one before it (the first follows an anchor), at 1,000 and at 2,000
// constraints. Every constraint depends on all the ones before it, so the update's
// order values walk the whole chain; the walk must stay near linear: the pair below
// prints the 2,000 figure beside the 1,000 one, and their ratio must stay at or below 2.5.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <vector>

#include "Runtime/Animation/Constraints/ConstraintManager.h"
#include "Runtime/Animation/Constraints/Constraints.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
struct ConstraintChain
{
    BenchmarkObjectModel objects{&RegisterConstraintClasses};
    std::vector<GameObject*> gameObjects;
    Transform* anchor = nullptr;

    explicit ConstraintChain(int length)
    {
        GameObject* first = MakeGameObjectWithTransform(Vector3f(1, 0, 0));
        first->SetActive(true);
        gameObjects.push_back(first);
        anchor = first->QueryComponent<Transform>();
        Transform* previous = anchor;
        for (int i = 0; i < length; ++i)
        {
            GameObject* link = MakeGameObjectWithTransform();
            link->SetActive(true);
            PositionConstraint* constraint = NewObject<PositionConstraint>();
            link->AppendComponent(constraint);
            constraint->OnLoaded(4);
            constraint->AddSource(ConstraintSource{PPtr<Transform>(previous), 1.0f});
            constraint->m_TranslationOffset = Vector3f(0, 0.001f, 0);
            constraint->SetActive(true);
            gameObjects.push_back(link);
            previous = link->QueryComponent<Transform>();
        }
        GetConstraintManager().Update();
    }
    ~ConstraintChain()
    {
        for (auto it = gameObjects.rbegin(); it != gameObjects.rend(); ++it)
            DestroyGameObjectWithComponents(*it);
    }
};

void RunChain(benchmark::State& state, int length)
{
    ConstraintChain chain(length);
    float x = 0;
    for (auto _ : state)
    {
        x = x > 10 ? 0 : x + 0.5f;
        chain.anchor->SetLocalPosition(Vector3f(x, 0, 0));
        GetConstraintManager().Update();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * length);
}

void BM_ConstraintChain1000(benchmark::State& state)
{
    RunChain(state, 1000);
}

void BM_ConstraintChain2000(benchmark::State& state)
{
    RunChain(state, 2000);
}
} // namespace

int main(int argc, char** argv)
{
    RegisterAlternatingRounds({{"BM_ConstraintChain2000", &BM_ConstraintChain2000}, {"BM_ConstraintChain1000", &BM_ConstraintChain1000}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ConstraintChain2000", "BM_ConstraintChain1000");
    });
}
