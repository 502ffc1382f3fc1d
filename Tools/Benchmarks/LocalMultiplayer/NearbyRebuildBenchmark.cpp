// The nearby-player list under a flood of new players beside its anchor in the same run:
//   a frame of a flood of 100 new ids a second at 30 frames a second (3 or 4 new ids a
//   frame, each raising the listener's change), the list keeping the 20 newest, its
//   cards rebuilt by the end of the frame
//       vs the same frame with the same ids added and the same cards rebuilt once by hand,
//          no change raised
// The list, its pooled cards and the listener live on the lobby tests' fixture, started
// once. After the usual table, a summary prints the pair and how many rebuilds one
// flooded frame made (1).

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <memory>
#include <string>

#include "Game/LocalMultiplayer/Lobby/LobbyTestSupport.h"

namespace
{
using Game::LocalMultiplayer::BattleLobby;
using Game::LocalMultiplayer::NearbyPlayerList;
using ScriptRuntime::Ref;

constexpr int kKept = 20;

class RebuildBench : public Game::LocalMultiplayer::LobbyTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        Ref<NuvroEngine::GameObject> lobbyObject = Make("Lobby");
        lobbyObject->SetActive(false);
        lobbyObject->AddComponent<BattleLobby>()->listener = m_Listener;
        lobbyObject->SetActive(true);
        Ref<NuvroEngine::GameObject> object = Make("Nearby");
        object->SetActive(false);
        m_List = object->AddComponent<NearbyPlayerList>();
        m_List->scrollArea = Make("Scroll", object)->AddComponent<Sprite2DToolkit::ScrollAreaComponent>();
        m_List->content = Make("Content", object)->transform();
        m_List->footer = Make("Footer", object);
        object->SetActive(true);
        for (int i = 0; i < kKept; ++i)
            Add();
        m_List->Show();
    }
    void Stop()
    {
        m_List = nullptr;
        TearDown();
    }
    // 3, 3, 4 new ids in turn: 10 every 3 frames, 100 a second at 30 frames a second.
    int NewThisFrame() { return ++m_Frame % 3 == 0 ? 4 : 3; }
    void Add()
    {
        HearOnNetwork(Player("player-" + std::to_string(m_Next++)));
        if (m_Listener->get_Players()->Count() > kKept)
            m_Listener->get_Players()->RemoveAt(0);
    }
    void Flooded()
    {
        for (int n = NewThisFrame(); n > 0; --n)
        {
            Add();
            m_Listener->RaisePlayersChanged();
        }
        m_Loop.Frame(kFrame);
    }
    void ByHand()
    {
        for (int n = NewThisFrame(); n > 0; --n)
            Add();
        m_List->Refresh();
        m_Loop.Frame(kFrame);
    }
    int32_t Rebuilds() const { return m_List->rebuilds; }

private:
    Ref<NearbyPlayerList> m_List;
    int m_Next = 0;
    int m_Frame = 0;
};

RebuildBench* s_Bench = nullptr;

void BM_NearbyFloodFrame(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Flooded();
}

void BM_RebuildOncePerFrame(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->ByHand();
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<RebuildBench>();
    s_Bench = bench.get();
    bench->Start();
    const int32_t before = s_Bench->Rebuilds();
    s_Bench->Flooded();
    std::printf("rebuilds in one flooded frame: %d\n", s_Bench->Rebuilds() - before);
    RegisterAlternatingRounds({{"BM_NearbyFloodFrame", &BM_NearbyFloodFrame}, {"BM_RebuildOncePerFrame", &BM_RebuildOncePerFrame}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_NearbyFloodFrame", "BM_RebuildOncePerFrame");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
