// The status effect manager, each measure beside its anchor in one run:
//   StatusEffectManager.Update over 50 active effects (each tick adds to a counter)
//       vs a bare reverse loop over the same 50 objects calling the same virtual tick
//   the registration of 1,000 effects that do not stack, each on its own holder that
//   already holds 16 effects of another class (the same-class scan finds none)
//       vs a plain append of the 1,000 into a vector, each after a linear scan of its
//          holder's 16 for the same class
// The manager lives on the script tests' player-loop fixture, started once. After the
// usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <memory>
#include <typeinfo>
#include <vector>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Abilities::StatusEffect;
using Game::Abilities::StatusEffectManager;
using Game::Abilities::TestStatusHolder;
using ScriptRuntime::Ref;

constexpr int kTicked = 50;
constexpr int kRegistered = 1000;
constexpr int kHeldBefore = 16;

// An effect whose hooks do the least work: a tick adds to a counter.
class BenchStatusEffect : public StatusEffect
{
public:
    void OnApply() override {}
    void OnTick() override { ++Ticks; }
    void OnReapply() override {}
    void OnDeactivate() override {}
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return m_Stacks; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    int64_t Ticks = 0;
    bool m_Stacks = false;
};

// The class the holders already hold.
class BenchOtherStatusEffect : public BenchStatusEffect
{
};
} // namespace

NUVRO_SCRIPT_CLASS(BenchStatusEffect, Game::Abilities::StatusEffect, "ScriptLoop.Tests.dll", "Benchmarks", "BenchStatusEffect") {}
NUVRO_SCRIPT_CLASS(BenchOtherStatusEffect, BenchStatusEffect, "ScriptLoop.Tests.dll", "Benchmarks", "BenchOtherStatusEffect") {}

namespace
{
// The script tests' player-loop fixture, started and stopped by hand.
class BenchLoop : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        StatusEffectManager::ResetStatics();
        m_Statuses = StatusEffectManager::Instance();
        Ref<TestStatusHolder> holder = ScriptRuntime::New<TestStatusHolder>();
        for (int i = 0; i < kTicked; ++i)
        {
            Ref<BenchStatusEffect> effect = ScriptRuntime::New<BenchStatusEffect>();
            effect->m_Stacks = true;
            m_Statuses->ApplyToStats(holder, effect);
            m_Ticked.push_back(effect.Get());
        }
        m_TickHolder = holder;
        for (int i = 0; i < kRegistered; ++i)
        {
            Ref<TestStatusHolder> registered = ScriptRuntime::New<TestStatusHolder>();
            std::vector<StatusEffect*> plain;
            for (int j = 0; j < kHeldBefore; ++j)
            {
                Ref<BenchOtherStatusEffect> other = ScriptRuntime::New<BenchOtherStatusEffect>();
                registered->Effects->Add(other);
                plain.push_back(other.Get());
            }
            m_Holders.push_back(registered);
            m_PlainHolders.push_back(std::move(plain));
        }
    }
    void Stop()
    {
        m_Fresh.clear();
        m_Holders.clear();
        m_PlainHolders.clear();
        m_Ticked.clear();
        m_TickHolder = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Statuses->gameObject().Get());
        m_Statuses = nullptr;
        StatusEffectManager::ResetStatics();
        TearDown();
    }
    // New effects for one round of registration, and the holders and the manager as they
    // were before the last round.
    void PrepareRegistration()
    {
        for (const Ref<TestStatusHolder>& holder : m_Holders)
            while (holder->Effects->Count() > kHeldBefore)
                holder->Effects->RemoveAt(holder->Effects->Count() - 1);
        while (m_Statuses->Effects->Count() > kTicked)
            m_Statuses->Effects->RemoveAt(m_Statuses->Effects->Count() - 1);
        m_Fresh.clear();
        for (int i = 0; i < kRegistered; ++i)
            m_Fresh.push_back(ScriptRuntime::New<BenchStatusEffect>());
    }

    Ref<StatusEffectManager> m_Statuses;
    Ref<TestStatusHolder> m_TickHolder;
    std::vector<StatusEffect*> m_Ticked;
    std::vector<Ref<TestStatusHolder>> m_Holders;
    std::vector<std::vector<StatusEffect*>> m_PlainHolders;
    std::vector<Ref<StatusEffect>> m_Fresh;
};

BenchLoop* s_Loop = nullptr;

void BM_ManagerUpdate(benchmark::State& state)
{
    for (auto _ : state)
        s_Loop->m_Statuses->Update();
    state.SetItemsProcessed(state.iterations() * kTicked);
}

void BM_BareReverseVirtualLoop(benchmark::State& state)
{
    const std::vector<StatusEffect*>& effects = s_Loop->m_Ticked;
    for (auto _ : state)
    {
        for (size_t i = effects.size(); i-- > 0;)
            if (effects[i]->IsActive)
                effects[i]->OnTick();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTicked);
}

void BM_ManagerRegister(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        s_Loop->PrepareRegistration();
        state.ResumeTiming();
        for (int i = 0; i < kRegistered; ++i)
            s_Loop->m_Statuses->ApplyToStats(s_Loop->m_Holders[size_t(i)], s_Loop->m_Fresh[size_t(i)]);
    }
    state.SetItemsProcessed(state.iterations() * kRegistered);
}

void BM_PlainAppendWithScan(benchmark::State& state)
{
    std::vector<StatusEffect*> appended;
    appended.reserve(kRegistered);
    for (auto _ : state)
    {
        state.PauseTiming();
        s_Loop->PrepareRegistration();
        for (std::vector<StatusEffect*>& holder : s_Loop->m_PlainHolders)
            holder.resize(kHeldBefore);
        appended.clear();
        state.ResumeTiming();
        for (int i = 0; i < kRegistered; ++i)
        {
            StatusEffect* effect = s_Loop->m_Fresh[size_t(i)].Get();
            std::vector<StatusEffect*>& holder = s_Loop->m_PlainHolders[size_t(i)];
            const std::type_info& kind = typeid(*effect);
            StatusEffect* existing = nullptr;
            for (StatusEffect* held : holder)
                if (typeid(*held) == kind)
                {
                    existing = held;
                    break;
                }
            benchmark::DoNotOptimize(existing);
            holder.push_back(effect);
            appended.push_back(effect);
        }
        benchmark::DoNotOptimize(appended.data());
    }
    state.SetItemsProcessed(state.iterations() * kRegistered);
}
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<BenchLoop>();
    s_Loop = loop.get();
    loop->Start();
    RegisterAlternatingRounds({{"BM_ManagerUpdate", &BM_ManagerUpdate}, {"BM_BareReverseVirtualLoop", &BM_BareReverseVirtualLoop}});
    RegisterAlternatingRounds({{"BM_ManagerRegister", &BM_ManagerRegister}, {"BM_PlainAppendWithScan", &BM_PlainAppendWithScan}}, 5);
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ManagerUpdate", "BM_BareReverseVirtualLoop");
        reporter.PrintPair("BM_ManagerRegister", "BM_PlainAppendWithScan");
    });
    loop->Stop();
    s_Loop = nullptr;
    return status;
}
