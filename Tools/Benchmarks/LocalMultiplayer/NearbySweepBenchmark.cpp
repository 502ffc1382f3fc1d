// The nearby tables' per-frame sweeps beside their anchor in the same run:
//   the listener's drop of silent players and the Bluetooth LE link's frame (heartbeat
//   off, central time-out sweep) over 50 heard players each, none of them silent long
//   enough to go
//       vs a loop over 50 plain (id, time) records reading the unscaled time and comparing
//          it with each record's time the same way
// The components live on the real player loop of the tests' fixture, started once. After
// the usual table, a summary prints the pairs' times and ratios and the allocations of one
// sweep once warm.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/AllocationsPerCall.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Game/LocalMultiplayer/BleBattleLink.h"
#include "Game/LocalMultiplayer/LanBattleDiscovery.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::LocalMultiplayer::BleBattleLink;
using Game::LocalMultiplayer::BleHeardCentral;
using Game::LocalMultiplayer::LanBattleDiscovery;
using Game::LocalMultiplayer::LanPlayerEntry;
using Game::LocalMultiplayer::LobbyPlayerInfo;
using ScriptRuntime::Ref;

constexpr int kPlayers = 50;

struct PlainRecord
{
    Ref<System::String> id;
    float lastSeen;
};

class SweepBench : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void Start()
    {
        m_MoreImages.push_back("NuvroEngine.Networking.dll");
        m_MoreImages.push_back("Game.LocalMultiplayer.dll");
        SetUp();
        RegisterJsonTransferHandlers();
        RegisterJsonUtilityInternalCalls();
        m_Loop.Frame(1.0);
        Ref<NuvroEngine::GameObject> listener = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("listener"));
        m_Discovery = listener->AddComponent<LanBattleDiscovery>();
        Ref<NuvroEngine::GameObject> link = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("link"));
        m_Link = link->AddComponent<BleBattleLink>();
        const float now = NuvroEngine::Time::unscaledTime();
        for (int i = 0; i < kPlayers; ++i)
        {
            Ref<LobbyPlayerInfo> info = ScriptRuntime::New<LobbyPlayerInfo>();
            info->id = System::String::New("player-" + std::to_string(i));
            Ref<LanPlayerEntry> entry = ScriptRuntime::New<LanPlayerEntry>();
            entry->info = info;
            entry->lastSeen = now;
            m_Discovery->entries->Add(info->id, entry);
            m_Discovery->get_Players()->Add(info);
            Ref<BleHeardCentral> central = ScriptRuntime::New<BleHeardCentral>();
            central->player = info;
            central->lastHeard = now;
            m_Link->heardCentrals->Add(info->id, central);
            m_Link->get_NearbyPlayers()->Add(info);
            m_Plain.push_back({info->id, now});
        }
    }
    void Stop()
    {
        m_Plain.clear();
        m_Discovery = nullptr;
        m_Link = nullptr;
        ReleaseScriptTransferHandlerTables();
        TearDown();
    }
    void Discovery() { m_Discovery->DropSilentPlayers(); }
    void Link() { m_Link->Update(); }
    int Plain()
    {
        int silent = 0;
        for (size_t i = m_Plain.size(); i-- > 0;)
        {
            const float now = NuvroEngine::Time::unscaledTime();
            if (now - m_Plain[i].lastSeen >= LanBattleDiscovery::kDefaultTimeout)
                ++silent;
        }
        return silent;
    }
    bool Intact() const { return m_Discovery->get_Players()->Count() == kPlayers && m_Link->get_NearbyPlayers()->Count() == kPlayers; }

private:
    Ref<LanBattleDiscovery> m_Discovery;
    Ref<BleBattleLink> m_Link;
    std::vector<PlainRecord> m_Plain;
};

SweepBench* s_Bench = nullptr;

void BM_DropSilentPlayers(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Discovery();
    state.SetItemsProcessed(state.iterations() * kPlayers);
}

void BM_BleLinkFrame(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Link();
    state.SetItemsProcessed(state.iterations() * kPlayers);
}

void BM_PlainSweep(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->Plain());
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<SweepBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_DropSilentPlayers", &BM_DropSilentPlayers}, {"BM_BleLinkFrame", &BM_BleLinkFrame}, {"BM_PlainSweep", &BM_PlainSweep}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_DropSilentPlayers", "BM_PlainSweep");
        reporter.PrintPair("BM_BleLinkFrame", "BM_PlainSweep");
        std::printf("allocations per sweep of %d players once warm: listener %.2f, link %.2f\n", kPlayers, AllocationsPerCall([] { s_Bench->Discovery(); }),
                    AllocationsPerCall([] { s_Bench->Link(); }));
        std::printf("players still listed after the runs: %s\n", s_Bench->Intact() ? "all" : "NOT ALL");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
