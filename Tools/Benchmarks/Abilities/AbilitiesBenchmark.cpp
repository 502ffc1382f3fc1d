// The ability catalog's look-up and the damage formula, each beside its anchor in one run:
//   GetAbility of every id of a catalog of 500 definitions, in a shuffled order
//       vs a bare linear scan for the same ids over a std::vector of (id, definition)
//   10^5 BattleFormulas::Damage calls (power scaled, bonus added) over 100 positions
//       vs the same arithmetic written inline over plain numbers
// The catalog and the figure live on the script tests' player-loop fixture, started once.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Figures/TestFigures.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Abilities::AbilityCatalog;
using Game::Abilities::AbilityDefinition;
using Game::Abilities::BattleFormulas;
using ScriptRuntime::Ref;

constexpr int kDefinitions = 500;
constexpr int kDamageCalls = 100000;

// The script tests' player-loop fixture, started and stopped by hand.
class BenchLoop : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        RegisterScriptableObjectInternalCalls();
    }
    void Stop() { TearDown(); }

    void MakeCatalog()
    {
        m_Catalog = NuvroEngine::ScriptableObject::CreateInstance<AbilityCatalog>();
        for (int id = 0; id < kDefinitions; ++id)
        {
            Ref<AbilityDefinition> definition = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
            definition->SetId(id);
            m_Catalog->m_Abilities->Add(definition);
            m_Plain.emplace_back(id, definition.Get());
        }
        // A fixed shuffle, so that every run asks in the same order.
        for (int i = 0; i < kDefinitions; ++i)
            m_Order.push_back((i * 337) % kDefinitions);
    }
    void MakeFighter()
    {
        m_Ability = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
        m_Ability->m_AmountRange = Game::Abilities::IntRange(12, 30);
        m_Stats = Game::Figures::TestFigures::Fighter(1, 45);
        m_Stats->BattlePowerMultiplier = 1.25f;
        m_Stats->BattleBonus = 3;
        m_Stats->BattleAmountMultiplier = 1.1f;
    }
    void Release()
    {
        for (const auto& [id, definition] : m_Plain)
            NuvroEngine::Object::DestroyImmediate(definition, true);
        m_Plain.clear();
        NuvroEngine::Object::DestroyImmediate(m_Catalog.Get(), true);
        NuvroEngine::Object::DestroyImmediate(m_Ability.Get(), true);
        m_Catalog = nullptr;
        m_Ability = nullptr;
        m_Stats = nullptr;
    }

    Ref<AbilityCatalog> m_Catalog;
    std::vector<std::pair<int32_t, AbilityDefinition*>> m_Plain;
    std::vector<int32_t> m_Order;
    Ref<AbilityDefinition> m_Ability;
    Ref<Game::Figures::FigureStats> m_Stats;
};

BenchLoop* s_Loop = nullptr;

void BM_CatalogGetAbility(benchmark::State& state)
{
    for (auto _ : state)
        for (int32_t id : s_Loop->m_Order)
            benchmark::DoNotOptimize(s_Loop->m_Catalog->GetAbility(id));
    state.SetItemsProcessed(state.iterations() * kDefinitions);
}

void BM_VectorLinearScan(benchmark::State& state)
{
    const auto& plain = s_Loop->m_Plain;
    for (auto _ : state)
        for (int32_t id : s_Loop->m_Order)
        {
            auto found = std::find_if(plain.begin(), plain.end(), [id](const auto& entry) { return entry.first == id; });
            benchmark::DoNotOptimize(found != plain.end() ? found->second : nullptr);
        }
    state.SetItemsProcessed(state.iterations() * kDefinitions);
}

void BM_FormulaDamage(benchmark::State& state)
{
    for (auto _ : state)
    {
        int64_t total = 0;
        for (int i = 0; i < kDamageCalls; ++i)
            total += BattleFormulas::Damage(s_Loop->m_Ability, s_Loop->m_Stats, i % 101, true, true, true, false, false, 1);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kDamageCalls);
}

void BM_InlineDamage(benchmark::State& state)
{
    // The figure's strength as its record keeps it: the rolled value, its scale and bonus.
    const float minimum = 12.0f, maximum = 30.0f, strengthScale = 1.0f, powerMultiplier = 1.25f, amountMultiplier = 1.1f;
    const int32_t strength = 45, strengthBonus = 0, bonus = 3;
    benchmark::DoNotOptimize(strength);
    for (auto _ : state)
    {
        int64_t total = 0;
        for (int i = 0; i < kDamageCalls; ++i)
        {
            const float t = std::clamp(float(i % 101) / 100.0f, 0.0f, 1.0f);
            const int32_t base = int32_t(std::nearbyint((maximum - minimum) * t + minimum));
            const int32_t strengthTotal = strengthBonus + int32_t(std::ceil(std::max(0.0f, strengthScale) * float(strength)));
            const int32_t power = int32_t(std::floor(powerMultiplier * std::floor(t * float(strengthTotal))));
            total += std::max(1, int32_t(std::nearbyint(amountMultiplier * float(power + base + bonus))));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kDamageCalls);
}
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<BenchLoop>();
    s_Loop = loop.get();
    loop->Start();
    loop->MakeCatalog();
    loop->MakeFighter();
    RegisterAlternatingRounds({{"BM_CatalogGetAbility", &BM_CatalogGetAbility}, {"BM_VectorLinearScan", &BM_VectorLinearScan}});
    RegisterAlternatingRounds({{"BM_FormulaDamage", &BM_FormulaDamage}, {"BM_InlineDamage", &BM_InlineDamage}}, 3);
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_CatalogGetAbility", "BM_VectorLinearScan");
        reporter.PrintPair("BM_FormulaDamage", "BM_InlineDamage");
    });
    loop->Release();
    loop->Stop();
    s_Loop = nullptr;
    return status;
}
