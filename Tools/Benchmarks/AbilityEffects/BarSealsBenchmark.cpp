// The seals on a side's ability bars as the status effect manager ticks them, beside their
// anchor:
//   one StatusEffectManager.Update over 100 seals, each holding one of the second side's
//   100 bars: 50 of style 0, whose pooled seal object slides down the bar with the time
//   left (its position read and written through the script API), and 50 of style 1 (the
//   bar's icon swapped), each counting its time down with the frame time
//       vs the same countdown and slide arithmetic over a plain array of 100 entries, with
//          no effect or transform (a floor)
//       vs the same countdown over a plain array, the 50 sliding entries each moving its
//          seal object as a seal does (its local position read and written through the
//          script API), with no effect, manager or battle
// Nothing runs out (the time left would last four million updates), so every update does
// the same work. After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/Abilities/AbilityBar.h"
#include "Game/AbilityEffects/AbilityBarStatusEffects.h"
#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Game/Core/Services/ObjectPool.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace
{
using Game::AbilityEffects::AbilitySealEffect;
using ScriptRuntime::Ref;

constexpr int kSeals = 100;
constexpr float kFrame = 0.25f;
// Long enough for every run, short enough that a frame's step still counts in float.
constexpr float kDuration = 1.0e6f;

class SealBench : public LastingEffectsTest
{
public:
    void TestBody() override {}
    void Begin()
    {
        SetUp();
        GameObjectRef seal = Made("AbilitySeal");
        seal->SetActive(false);
        Game::Core::ObjectPool::Instance()->CreatePool(seal, kSeals / 2);
        for (int i = 0; i < kSeals; ++i)
        {
            Ref<AbilityDefinition> ability = Ability(0);
            ability->SetId(100 + i);
            Ref<Game::Abilities::AbilityBar> bar = Made(("bar" + std::to_string(i)).c_str())->AddComponent<Game::Abilities::AbilityBar>();
            bar->Setup(Second(), ability);
            bar->SetUsable(true);
            m_SecondActions->m_Markers->Add(bar);
        }
        for (int i = 0; i < kSeals; ++i)
        {
            Ref<AbilitySealEffect> effect = ScriptRuntime::New<AbilitySealEffect>();
            effect->ctor(m_SecondActions, i % 2, nullptr, kDuration);
            OnSide(m_SecondActions, effect);
        }
        m_Effects = m_Statuses->Effects->Count();
        m_Sliding = 0;
        for (const Ref<Game::Abilities::StatusEffect>& effect : *m_Statuses->Effects.Get())
            if (const auto* held = dynamic_cast<const AbilitySealEffect*>(effect.Get()); held != nullptr && held->Overlay != nullptr)
            {
                ++m_Sliding;
                m_Overlays.push_back(held->Overlay);
            }
        // The frame time every update reads.
        m_Loop.Frame(kFrame);
        NuvroEngine::Debug::logger()->set_logEnabled(false);
    }
    void Stop()
    {
        m_Overlays.clear();
        AbilitySealEffect::ResetStatics();
        TearDown();
    }
    Game::Abilities::StatusEffectManager& Manager() { return *m_Statuses.Get(); }
    int32_t m_Effects = 0;
    int32_t m_Sliding = 0;
    // The sliding seals' objects, which the plain loop moves too.
    std::vector<Ref<NuvroEngine::Transform>> m_Overlays;
};

SealBench* s_Bench = nullptr;

void BM_SealsUpdate(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Manager().Update();
    state.SetItemsProcessed(state.iterations() * s_Bench->m_Effects);
    state.counters["effects"] = static_cast<double>(s_Bench->m_Effects);
    state.counters["sliding"] = static_cast<double>(s_Bench->m_Sliding);
}

struct BareSeal
{
    float timeLeft;
    float y;
    bool slides;
};

void BM_BareSealCountdown(benchmark::State& state)
{
    BareSeal seals[kSeals];
    for (int i = 0; i < kSeals; ++i)
        seals[i] = {kDuration, 0.0f, i % 2 == 0};
    for (auto _ : state)
        for (BareSeal& seal : seals)
        {
            if (!(seal.timeLeft > 0.0f))
                continue;
            seal.timeLeft -= kFrame;
            if (seal.slides)
                seal.y = AbilitySealEffect::kSlideDistance * (seal.timeLeft / kDuration) - AbilitySealEffect::kSlideDistance;
            benchmark::DoNotOptimize(seal);
        }
    state.SetItemsProcessed(state.iterations() * kSeals);
}

// The seal objects moved as the effects move them, without the effects: a plain countdown,
// and for each sliding entry its seal's local position read, its y set from the time left
// and the position written, through the script API.
void BM_PlainSealSlides(benchmark::State& state)
{
    const std::vector<Ref<NuvroEngine::Transform>>& overlays = s_Bench->m_Overlays;
    BareSeal seals[kSeals];
    NuvroEngine::Transform* objects[kSeals] = {};
    size_t sliding = 0;
    for (int i = 0; i < kSeals; ++i)
    {
        const bool slides = i % 2 == 0 && sliding < overlays.size();
        seals[i] = {kDuration, 0.0f, slides};
        if (slides)
            objects[i] = overlays[sliding++].Get();
    }
    for (auto _ : state)
        for (int i = 0; i < kSeals; ++i)
        {
            BareSeal& seal = seals[i];
            if (!(seal.timeLeft > 0.0f))
                continue;
            seal.timeLeft -= kFrame;
            if (seal.slides)
            {
                const NuvroEngine::Vector3 position = objects[i]->localPosition();
                const float y = AbilitySealEffect::kSlideDistance * (seal.timeLeft / kDuration) - AbilitySealEffect::kSlideDistance;
                objects[i]->set_localPosition(NuvroEngine::Vector3{position.x, y, position.z});
            }
            benchmark::DoNotOptimize(seal);
        }
    state.SetItemsProcessed(state.iterations() * kSeals);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<SealBench>();
    s_Bench = bench.get();
    bench->Begin();
    RegisterAlternatingRounds({{"BM_SealsUpdate", &BM_SealsUpdate}, {"BM_BareSealCountdown", &BM_BareSealCountdown}, {"BM_PlainSealSlides", &BM_PlainSealSlides}}, 3);
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_SealsUpdate", "BM_BareSealCountdown");
        reporter.PrintPair("BM_SealsUpdate", "BM_PlainSealSlides");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
