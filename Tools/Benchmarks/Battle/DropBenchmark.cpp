// The drops' per-frame work beside its arithmetic, in the same run:
//   1,000 draws of the capsule's roulette over a list of ten weights (the batteries' test,
//   the weights of no room skipped, the engine's generator)
//       vs a bare cumulative-weight walk over the same list with the same generator
//   one frame of 50 live drop tokens of the computer's side (their updates: the frame's
//   time read, the life and the computer's delay counted down, the side and online
//   tests, neither running out)
//       vs a bare loop over the same tokens counting the same two timers down and testing
//       them
//       and, printed beside it, the same loop calling a method of each token that does
//       nothing (the floor of any update that is a call of its own)
// Both run on the battle's code-built test scene, started once. After the usual table, a
// summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Game/Battle/Drops/DropDraw.h"
#include "Game/Battle/Drops/DropsTestSupport.h"

namespace
{
using Game::Battle::DropDraw;
using Game::Battle::DropToken;
using ScriptRuntime::Ref;

constexpr int kDraws = 1000;
constexpr int kTokens = 50;
// Long enough that no token runs out or collects itself between two resets (outside the
// timing), and small enough that a frame's step still changes the float.
constexpr float kTokenLife = 1.0e5f;
constexpr int kFramesBetweenResets = 100000;

// The call an update of its own costs, with nothing in it: kept out of line, as a token's
// update is, and reached through the same loop.
[[gnu::noinline]] void NoUpdate(DropToken* token)
{
    benchmark::DoNotOptimize(token);
}

class DropBench : public DropsTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        for (int32_t type = 0; type < DropDraw::kTypeCount; ++type)
            AddWeight(type, 10 + 7 * type);
        m_List = DropDraw::BuildList(*m_Settings.Get(), DropDraw::Bonuses{});
        m_Total = DropDraw::Total(m_List, true);
        for (int i = 0; i < kTokens; ++i)
        {
            Ref<DropToken> token = Made("token")->AddComponent<DropToken>();
            token->Init(false);
            token->remainingLife = kTokenLife;
            token->computerDelay = kTokenLife;
            m_Tokens.push_back(token);
        }
        // One frame of the player loop sets the engine's frame time the tokens count by.
        Step(1.0 / 60.0);
        const float before = m_Tokens[0]->remainingLife;
        TokensFrame();
        if (!(m_Tokens[0]->remainingLife < before) || DropDraw::Draw(m_List, true) < 0)
        {
            std::fprintf(stderr, "DropBenchmark: the tokens do not count down or the draw finds nothing\n");
            std::abort();
        }
    }
    void Stop()
    {
        m_Tokens.clear();
        TearDown();
    }

    void Draws()
    {
        int32_t sum = 0;
        for (int i = 0; i < kDraws; ++i)
            sum += DropDraw::Draw(m_List, true);
        benchmark::DoNotOptimize(sum);
    }
    void BareWalks()
    {
        int32_t sum = 0;
        for (int i = 0; i < kDraws; ++i)
        {
            int32_t r = NuvroEngine::Random::Range(0, m_Total);
            int32_t drawn = -1;
            for (const DropDraw::Entry& entry : m_List)
            {
                if (r < entry.weight)
                {
                    drawn = entry.type;
                    break;
                }
                r -= entry.weight;
            }
            sum += drawn;
        }
        benchmark::DoNotOptimize(sum);
    }
    void ResetWhenDue(benchmark::State& state)
    {
        if (++m_Frames < kFramesBetweenResets)
            return;
        state.PauseTiming();
        for (const Ref<DropToken>& token : m_Tokens)
            token->remainingLife = token->computerDelay = kTokenLife;
        m_Frames = 0;
        state.ResumeTiming();
    }
    void TokensFrame()
    {
        for (const Ref<DropToken>& token : m_Tokens)
            token->Update();
    }
    void EmptyCalls()
    {
        for (const Ref<DropToken>& token : m_Tokens)
            NoUpdate(&*token);
    }
    // The same two timers of the same tokens, counted down and tested in a plain loop.
    void BareTimers()
    {
        const float step = NuvroEngine::Time::deltaTime();
        int expired = 0;
        for (const Ref<DropToken>& token : m_Tokens)
        {
            DropToken& plain = *token.Get();
            plain.remainingLife -= step;
            plain.computerDelay -= step;
            expired += (plain.computerDelay <= 0.0f) + (plain.remainingLife <= 0.0f);
        }
        benchmark::DoNotOptimize(expired);
    }

private:
    std::vector<DropDraw::Entry> m_List;
    int32_t m_Total = 0;
    std::vector<Ref<DropToken>> m_Tokens;
    int m_Frames = 0;
};

DropBench* s_Bench = nullptr;

void BM_RouletteDraws(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Draws();
}

void BM_BareWeightWalks(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->BareWalks();
}

void BM_TokensFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Bench->TokensFrame();
        s_Bench->ResetWhenDue(state);
    }
}

void BM_EmptyTokenCalls(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Bench->EmptyCalls();
        s_Bench->ResetWhenDue(state);
    }
}

void BM_BareTokenTimers(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Bench->BareTimers();
        s_Bench->ResetWhenDue(state);
    }
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<DropBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_RouletteDraws", &BM_RouletteDraws}, {"BM_BareWeightWalks", &BM_BareWeightWalks}});
    RegisterAlternatingRounds({{"BM_TokensFrame", &BM_TokensFrame}, {"BM_BareTokenTimers", &BM_BareTokenTimers}, {"BM_EmptyTokenCalls", &BM_EmptyTokenCalls}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_RouletteDraws", "BM_BareWeightWalks");
        reporter.PrintPair("BM_TokensFrame", "BM_BareTokenTimers");
        reporter.PrintPair("BM_TokensFrame", "BM_EmptyTokenCalls");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
