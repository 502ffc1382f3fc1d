// A figure's trait dispatch beside its anchor:
//   10,000 firings of one trigger by the figure's trait controller in a battle, over an
//   item of eight traits of which four have that trigger (each drawing its uniform value
//   from the engine's generator and, passing it, applying a kind without an effect)
//       vs a bare loop over the same list that tests the same trigger and chance, draws the
//          same value and calls the same empty effect through a function pointer
// The battle is offline, so neither side seeds the generator. After the usual table, a
// summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <memory>
#include <vector>

#include "Game/AbilityEffects/Traits/TraitTestSupport.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using ScriptRuntime::Ref;

constexpr int kFirings = 10000;
constexpr int32_t kTrigger = 11;
// A kind with no effect in this game: the dispatch is what is timed.
constexpr int32_t kInertKind = 5;

class DispatchBench : public TraitTest
{
public:
    void TestBody() override {}
    void Begin()
    {
        SetUp();
        std::vector<Ref<Entry>> entries;
        for (int i = 0; i < 8; ++i)
            entries.push_back(Trait(i % 2 == 0 ? kTrigger : 9, kInertKind, 0.5f + 0.05f * static_cast<float>(i)));
        Equip(entries);
        NuvroEngine::Debug::logger()->set_logEnabled(false);
    }
    void Stop() { TearDown(); }
    Game::AbilityEffects::TraitController& Controller() { return *m_Controller.Get(); }
    Game::Items::TraitItem& Source() { return *m_Controller->Source.Get(); }
};

DispatchBench* s_Bench = nullptr;

void BM_TraitDispatch(benchmark::State& state)
{
    Game::AbilityEffects::TraitController& controller = s_Bench->Controller();
    for (auto _ : state)
        for (int i = 0; i < kFirings; ++i)
            controller.Fire(kTrigger, false, Game::AbilityEffects::TraitController::kNoSeed, nullptr);
    state.SetItemsProcessed(state.iterations() * kFirings);
}

void InertEffect(const Game::Items::TraitEntry& entry, bool remove)
{
    benchmark::DoNotOptimize(&entry);
    benchmark::DoNotOptimize(remove);
}

void BM_BareTraitLoop(benchmark::State& state)
{
    Game::Items::TraitItem::TraitList& traits = *s_Bench->Source().Traits.Get();
    void (*volatile effect)(const Game::Items::TraitEntry&, bool) = &InertEffect;
    for (auto _ : state)
        for (int i = 0; i < kFirings; ++i)
            for (int32_t t = 0; t < traits.Count(); ++t)
            {
                const Game::Items::TraitEntry& entry = *traits[t].Get();
                if (entry.Trigger != kTrigger || !(entry.Chance > 0.0f))
                    continue;
                if (entry.Chance >= NuvroEngine::Random::value())
                    effect(entry, false);
            }
    state.SetItemsProcessed(state.iterations() * kFirings);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<DispatchBench>();
    s_Bench = bench.get();
    bench->Begin();
    RegisterAlternatingRounds({{"BM_TraitDispatch", &BM_TraitDispatch}, {"BM_BareTraitLoop", &BM_BareTraitLoop}}, 5);
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_TraitDispatch", "BM_BareTraitLoop");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
