// The team roster's layout beside its bare placement, in one run:
//   one frame of a roster of twelve cards (a team of six) whose scroll moved: the layout
//   in late update places, scales and fades every card on the wrapping strip
//       vs a bare loop placing twelve transforms at the same strip positions
// Both run on the battle's code-built test scene, started once; the scroll sweeps the
// strip by a sixtieth of a card a frame, as its tween does. Both sides count the engine's
// allocations and the script objects made per frame, which must be none; before the timing
// the benchmark checks that 1,000 warm layouts make no script object (it stops otherwise).
// After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/RosterCard.h"
#include "Game/Battle/TeamRoster.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Memory/AllocationCounters.h"

namespace
{
using Game::Battle::RosterCard;
using Game::Battle::TeamRoster;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int32_t kTeamSize = 6;
constexpr int32_t kCards = 12;
constexpr float kFrameSeconds = 1.0f / 60.0f;
const Vector3 kItemOffset{0.0f, 36.0f, 0.0f};
// The scroll's step a frame: a sixtieth of one card's share of the strip.
constexpr float kScrollStep = 1.0f / (60.0f * static_cast<float>(kCards));

class RosterBench : public BattleVisualsTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        BuildVisualBattle(1, 1);
        GameObjectRef rosterObject = Made("roster");
        rosterObject->SetActive(false);
        m_Roster = rosterObject->AddComponent<TeamRoster>();
        m_Roster->m_Cards = ScriptRuntime::New<TeamRoster::CardList>();
        for (int32_t i = 0; i < kCards; ++i)
        {
            GameObjectRef cardObject = Made(("card " + std::to_string(i)).c_str(), rosterObject);
            Ref<RosterCard> card = cardObject->AddComponent<RosterCard>();
            card->m_ScaleRoot = Made("scale root", cardObject)->transform();
            m_Roster->m_Cards->Add(card);
        }
        m_Roster->m_ItemOffset = kItemOffset;
        rosterObject->SetActive(true);
        // The roster's own team of six records: the battle's team helper stops at four.
        m_Team = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Figures::FigureStats>>>();
        for (int32_t i = 0; i < kTeamSize; ++i)
        {
            Ref<Game::Figures::FigureStats> record = ScriptRuntime::New<Game::Figures::FigureStats>(1 + i);
            record->Level = i + 1;
            record->CurrentHealth = kFullHealth;
            m_Team->Add(record);
        }
        m_Roster->SetTeam(m_Team);
        Step(kFrameSeconds);
        if (m_Roster->CardCount() != kCards)
        {
            std::fprintf(stderr, "RosterBenchmark: the roster holds %d cards, not %d\n", m_Roster->CardCount(), kCards);
            std::abort();
        }
        for (int32_t i = 0; i < kCards; ++i)
            m_Bare.push_back(Made(("bare " + std::to_string(i)).c_str(), rosterObject)->transform());
        // Warm: the layout's first passes settle every card's activation; from then on a
        // layout makes no script object.
        for (int i = 0; i < 100; ++i)
            LayoutFrame();
        const size_t live = ScriptRuntime::GetLiveObjectCount();
        for (int i = 0; i < 1000; ++i)
            LayoutFrame();
        if (ScriptRuntime::GetLiveObjectCount() != live)
        {
            std::fprintf(stderr, "RosterBenchmark: the layout makes script objects\n");
            std::abort();
        }
    }
    void Stop()
    {
        m_Bare.clear();
        m_Roster = nullptr;
        m_Team = nullptr;
        TearDown();
    }

    // The scroll moves, and the frame's late update lays the strip out again.
    void LayoutFrame()
    {
        m_Roster->set_Scroll(m_Roster->Scroll() + kScrollStep);
        m_Roster->LateUpdate();
    }
    // The same strip positions, wrapped the same way, put on bare transforms.
    void BareFrame()
    {
        m_BareScroll += kScrollStep;
        if (m_BareScroll >= 1.0f)
            m_BareScroll -= 1.0f;
        const float count = static_cast<float>(kCards);
        const Vector3 span = kItemOffset * count;
        const float m = kItemOffset.y;
        for (int32_t i = 0; i < kCards; ++i)
        {
            Vector3 p = span * m_BareScroll + kItemOffset * static_cast<float>(i);
            if (p.y > (count - 1.0f) * m)
                p = p - span;
            m_Bare[static_cast<size_t>(i)]->set_localPosition(p);
        }
    }

private:
    Ref<TeamRoster> m_Roster;
    Game::Battle::BattleSetup::TeamList m_Team;
    std::vector<Ref<NuvroEngine::Transform>> m_Bare;
    float m_BareScroll = 0.0f;
};

RosterBench* s_Bench = nullptr;

uint64_t CountAllocations(const AllocationCountScope& allocations)
{
    uint64_t total = 0;
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        total += allocations.Count(MemLabelId{label});
    return total;
}

// Allocations and new script objects per frame, over the timed frames.
struct FrameAllocations
{
    AllocationCountScope allocations;
    size_t liveBefore = ScriptRuntime::GetLiveObjectCount();

    void Report(benchmark::State& state)
    {
        const double frames = static_cast<double>(state.iterations());
        state.counters["allocs/frame"] = frames > 0 ? static_cast<double>(CountAllocations(allocations)) / frames : 0.0;
        const size_t liveAfter = ScriptRuntime::GetLiveObjectCount();
        state.counters["objects/frame"] = frames > 0 ? static_cast<double>(liveAfter > liveBefore ? liveAfter - liveBefore : 0) / frames : 0.0;
    }
};

void BM_RosterLayout(benchmark::State& state)
{
    FrameAllocations counted;
    for (auto _ : state)
        s_Bench->LayoutFrame();
    counted.Report(state);
}

void BM_BarePlacement(benchmark::State& state)
{
    FrameAllocations counted;
    for (auto _ : state)
        s_Bench->BareFrame();
    counted.Report(state);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<RosterBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_RosterLayout", &BM_RosterLayout}, {"BM_BarePlacement", &BM_BarePlacement}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_RosterLayout", "BM_BarePlacement");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
