// The computer player of a battle side beside the same battle without it, in one run:
//   one headless battle frame of both sides' action managers with ten statuses, the
//   second side's computer deciding in that frame
//       vs the same frame with the computer's decisions switched off
//   10,000 decisions of the computer over twelve ready markers
//       vs 10,000 bare passes over the same twelve markers gathering the ready ones
// Both run on the battle's code-built test scene, started once. After the usual table, a
// summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/Players/BattlePlayer.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Battle::ActionManager;
using Game::Battle::BattlePlayer;
using ScriptRuntime::Ref;

constexpr int kMarkers = 12;
constexpr int kStatusesPerSide = 5;
constexpr int kDecisions = 10000;
constexpr float kFrameSeconds = 1.0f / 60.0f;

// A test fixture used as an ordinary object: main runs Start, the benchmark functions call Frame,
// Decide and BarePass on it, and Stop ends it. No test runner is involved, so SetUp and TearDown
// are called by hand.
class PlayersBench : public BattleVisualsTest
{
public:
    // Empty because the work lives in the other methods; the override makes the fixture a concrete
    // class that main can construct.
    void TestBody() override {}
    void Start()
    {
        SetUp();
        BuildVisualBattle();
        BattleManagerSetup();
        // Both sides get the same load, a meter bar and five statuses each, which makes the ten
        // statuses of a frame.
        for (const Ref<ActionManager>& side : {Ref<ActionManager>(m_FirstActions), Ref<ActionManager>(m_SecondActions)})
        {
            side->m_MeterBar = Made("meterBar")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
            side->m_MaxMeter = ActionManager::kFixedMeterWidth;
            for (int i = 0; i < kStatusesPerSide; ++i)
                side->StatusEffects()->Add(ScriptRuntime::New<Game::Abilities::TestStatusEffect>());
        }
        m_FirstActions->SetFigure(m_Battle->m_FirstFigure);
        m_SecondActions->SetFigure(m_Battle->m_SecondFigure);
        const Ref<Game::Figures::FigureStats> record = m_Battle->m_SecondFigure->Stats();
        record->Level = 5;
        for (int i = 0; i < kMarkers; ++i)
        {
            Ref<Game::Abilities::AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
            ability->SetId(900 + i);
            // The kinds cycle from 1 to 6, so twelve markers hold each kind twice: i = 0 and i = 6
            // both give 1, i = 5 and i = 11 both give 6.
            ability->m_Kind = 1 + i % 6;
            ability->m_BattleUseLimit = -1;
            // Kept here as well as in the record, so that Stop can destroy each definition
            // explicitly.
            m_Abilities.push_back(ability);
            record->Abilities()->Add(ability);
            Ref<Game::Abilities::RecordingAbilityBar> marker = Made("marker")->AddComponent<Game::Abilities::RecordingAbilityBar>();
            marker->Setup(record, ability);
            marker->set_IsReady(true);
            m_SecondActions->m_Markers->Add(marker);
        }
        m_Player = m_SecondActions->gameObject()->AddComponent<BattlePlayer>();
        Step(kFrameSeconds);
        m_Player->m_ForceDecision = true;
        // Warm: the decision's lists reach their size; from then on a decision makes no
        // script object.
        for (int i = 0; i < 100; ++i)
            Decide();
        // Counted only after the warm decisions, so lists that grew during them do not matter. If
        // the next 1,000 decisions leave even one more live object, the counts differ and the run
        // aborts before anything is timed.
        const size_t live = ScriptRuntime::GetLiveObjectCount();
        for (int i = 0; i < 1000; ++i)
            Decide();
        if (ScriptRuntime::GetLiveObjectCount() != live)
        {
            std::fprintf(stderr, "PlayersBenchmark: decisions make script objects\n");
            std::abort();
        }
    }
    void Stop()
    {
        m_Player = nullptr;
        // The references still hold the definitions while they are destroyed; the list is emptied
        // afterwards, and the scene goes last.
        for (const Ref<Game::Abilities::AbilityDefinition>& ability : m_Abilities)
            NuvroEngine::Object::DestroyImmediate(ability.Get(), true);
        m_Abilities.clear();
        TearDown();
    }

    // Both frame rows run this same code and differ only in the flag, so their difference is the
    // cost of the computer. The flag is set on each call because the rounds of the two rows share
    // one player.
    void Frame(bool deciding)
    {
        m_Player->set_DecisionsEnabled(deciding);
        // The timer and the force flag are reset each frame, so that a deciding frame does not
        // wait for the computer's own interval.
        m_Player->m_DecisionTimer = 0.0f;
        m_Player->m_ForceDecision = true;
        // The action managers go first, so the computer's update sees the sides as this frame left
        // them.
        m_FirstActions->Update();
        m_SecondActions->Update();
        m_Player->Update();
        // Frames run back to back for the whole row, so the meters are put back before they fill.
        // The first side's meter is the one read, and both return to zero together.
        if (m_FirstActions->MeterFraction() > 0.9f)
        {
            m_FirstActions->SetMeterFraction(0.0f);
            m_SecondActions->SetMeterFraction(0.0f);
        }
    }
    void Decide()
    {
        // Raised before each call, so a decision does not depend on what the previous one left in
        // the flag.
        m_Player->m_ForceDecision = true;
        m_Player->Decide();
    }
    void BarePass()
    {
        // Clearing keeps the vector's capacity, so once it has grown to the ready markers, later
        // passes do not allocate.
        m_Ready.clear();
        for (const ActionManager::Marker& marker : *m_SecondActions->m_Markers.Get())
            if (marker != nullptr && marker->Definition() != nullptr && marker->IsReady())
                m_Ready.push_back(marker.Get());
        // Makes the gathered list count as used, so the compiler cannot drop the pass.
        benchmark::DoNotOptimize(m_Ready.data());
    }

private:
    void BattleManagerSetup()
    {
        Game::Battle::BattleManager::SetCurrentSetup(ScriptRuntime::New<Game::Battle::BattleSetup>(0));
    }

    Ref<BattlePlayer> m_Player;
    std::vector<Ref<Game::Abilities::AbilityDefinition>> m_Abilities;
    // Plain pointers that own nothing; the markers are held by the second side's list, and each
    // pass refills this one.
    std::vector<Game::Abilities::AbilityBar*> m_Ready;
};

// Benchmark functions receive only their state, so they reach the fixture through this pointer.
// main owns the object and sets the pointer before any row runs.
PlayersBench* s_Bench = nullptr;

void BM_FrameDeciding(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Frame(true);
}

void BM_FrameWithoutComputer(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Frame(false);
}

void BM_Decisions(benchmark::State& state)
{
    // One iteration is 10,000 decisions, so a printed time of 1 ms means 100 ns a decision. The
    // bare row uses the same count, which keeps the ratio direct.
    for (auto _ : state)
        for (int i = 0; i < kDecisions; ++i)
            s_Bench->Decide();
}

void BM_BareMarkerPasses(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kDecisions; ++i)
            s_Bench->BarePass();
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<PlayersBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_FrameDeciding", &BM_FrameDeciding}, {"BM_FrameWithoutComputer", &BM_FrameWithoutComputer}});
    RegisterAlternatingRounds({{"BM_Decisions", &BM_Decisions}, {"BM_BareMarkerPasses", &BM_BareMarkerPasses}});
    // The status is kept instead of returned at once, because the scene must still be torn down
    // after the last row.
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_FrameDeciding", "BM_FrameWithoutComputer");
        reporter.PrintPair("BM_Decisions", "BM_BareMarkerPasses");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
