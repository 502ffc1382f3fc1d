// Three pairs, each of ours beside its anchor in the same run:
//   CreateCpuFigure of a level-20 figure with 2 levels beyond its 20-level table (21
//   levels rolled, from level 2 to 22, each level's three stat offers drawn and one of
//   them chosen by weight)
//       vs the same 21 levels of four Random.Range draws and copies of the level's three
//       lists (the stat types and their weights, four entries each, and three offers)
//   BuildCpuTeam then BuildCounterTeam (answering that team) on a 60-definition catalog
//       vs the same six figures' draws and list copies (a definition and a level each, then
//       their levels as above), with one copy of the 60 definitions per answering pick
//       (the pick's filtered list) and the shuffle's two draws
//   Evaluate of a three-figure team against 50 bonuses
//       vs a bitset intersection of the same ids per bonus, counted
// The figures live on the script loop of the figure tests' fixture, started once.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <bitset>
#include <memory>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/App/ComputerTeamBuilder.h"
#include "Game/Core/Helpers/ListExtensions.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/FigureFactory.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TeamBonusCatalog.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Core::AssetRegistry;
using Game::Core::ComputerTeamBuilder;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureFactory;
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

constexpr int kLevels = 20;
constexpr int kOverLevels = 2;
constexpr int kRolledLevels = kLevels + kOverLevels - 1;
constexpr int kDefinitions = 60;
constexpr int kBonuses = 50;
// The levels a normal computer figure rolls on average (levels 8 to 12, from level 2).
constexpr int kTeamFigureLevels = 9;
constexpr int kTeamFigures = 6;

class VersusBench : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        Game::Core::TestResourceTable::Install();
        AssetRegistry::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        m_Catalog = Game::Core::TestResourceTable::Add<Game::Core::FigureCatalog>(AssetRegistry::kFigureCatalogPath);
        m_Catalog->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
        Game::Core::TestResourceTable::Add<Game::Figures::BattleModeCatalog>(AssetRegistry::kBattleModeCatalogPath);
        Game::Figures::PlayerData::SetInstance(ScriptRuntime::New<Game::Figures::PlayerData>());
        for (int32_t id = 1; id <= kDefinitions; ++id)
        {
            Ref<FigureDefinition> definition = m_Figures.RollingDefinition(id, kLevels, 30, 1);
            definition->Element = id % 6;
            definition->Name = System::String::New("Plain");
            definition->InBlindBoxPool = true;
            m_Catalog->Figures->Add(definition);
            m_Sources.figures.push_back(definition);
        }
        m_Cpu = (*m_Catalog->Figures.Get())[0];

        m_Bonuses = ScriptRuntime::New<Game::Figures::TeamBonusCatalog>();
        for (int32_t id = 0; id < kBonuses; ++id)
        {
            Ref<Game::Figures::TeamBonus> bonus = ScriptRuntime::New<Game::Figures::TeamBonus>();
            bonus->m_Id = id;
            bonus->Priority = id % 4;
            std::vector<int32_t> members;
            for (int32_t member = 0; member < 2 + id % 2; ++member)
                members.push_back(1 + (id * 7 + member * 13) % kDefinitions);
            for (int32_t member : members)
                bonus->FigureIds->Add(member);
            m_BonusIds.push_back(members);
            m_Bonuses->m_Bonuses->Add(bonus);
        }
        m_Team = ScriptRuntime::New<Game::Figures::TeamBonusCatalog::FigureList>();
        for (int32_t id : {1, 14, 8})
        {
            m_Team->Add(m_Figures.Owned((*m_Catalog->Figures.Get())[id - 1], id));
            m_TeamBits.set(size_t(id));
        }
        for (int i = 0; i < kDefinitions; ++i)
            m_DefinitionIds.push_back(i + 1);
        NuvroEngine::Random::InitState(7);
        Game::Core::ListExtensions::ResetShuffleGenerator(7);
    }
    void Stop()
    {
        m_Cpu = nullptr;
        m_Catalog = nullptr;
        m_Bonuses = nullptr;
        m_Team = nullptr;
        m_Sources.figures.clear();
        m_Figures.Clear();
        Game::Figures::PlayerData::ResetStatics();
        AssetRegistry::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        TearDown();
    }

    int32_t CpuFigure()
    {
        return FigureFactory::CreateCpuFigure(m_Cpu, -1, m_Cpu->Id, kLevels, Game::Figures::StatTypeWeights{30, 30, 0, 20, 20}, kOverLevels)->Level;
    }
    // One level's draws and the copies of its lists.
    int32_t PlainLevel()
    {
        const std::vector<int32_t> types = m_Types;
        const std::vector<int32_t> weights = m_Weights;
        const std::vector<int32_t> offers = m_Offers;
        int32_t sum = types[1] + weights[2] + offers[0];
        for (int32_t size = 3; size > 0; --size)
            sum += NuvroEngine::Random::Range(0, size);
        return sum + NuvroEngine::Random::Range(0, 100);
    }
    int32_t PlainCpuFigure()
    {
        int32_t sum = 0;
        for (int level = 0; level < kRolledLevels; ++level)
            sum += PlainLevel();
        return sum;
    }
    int32_t Teams()
    {
        Ref<ComputerTeamBuilder::FigureList> team = ComputerTeamBuilder::BuildCpuTeam(false);
        return team->Count() + ComputerTeamBuilder::BuildCounterTeam(team, false)->Count();
    }
    int32_t PlainTeams()
    {
        int32_t sum = 0;
        for (int figure = 0; figure < kTeamFigures; ++figure)
        {
            sum += NuvroEngine::Random::Range(0, kDefinitions) + NuvroEngine::Random::Range(8, 13);
            if (figure >= kTeamFigures / 2)
            {
                const std::vector<int32_t> candidates = m_DefinitionIds;
                sum += candidates[size_t(figure)];
            }
            for (int level = 0; level < kTeamFigureLevels; ++level)
                sum += PlainLevel();
        }
        return sum + NuvroEngine::Random::Range(0, 3) + NuvroEngine::Random::Range(0, 2);
    }
    int32_t Evaluate() { return m_Bonuses->Evaluate(m_Team)->Value; }
    int32_t BitsetIntersection()
    {
        int32_t best = 0;
        for (const std::vector<int32_t>& members : m_BonusIds)
        {
            std::bitset<kDefinitions + 1> bits;
            for (int32_t member : members)
                bits.set(size_t(member));
            best = std::max(best, int32_t((bits & m_TeamBits).count()));
        }
        return best;
    }

private:
    Game::Figures::TestPlayerDataSources m_Sources;
    Game::Figures::TestFigures m_Figures;
    Ref<Game::Core::FigureCatalog> m_Catalog;
    Ref<FigureDefinition> m_Cpu;
    Ref<Game::Figures::TeamBonusCatalog> m_Bonuses;
    Ref<Game::Figures::TeamBonusCatalog::FigureList> m_Team;
    std::vector<std::vector<int32_t>> m_BonusIds;
    std::bitset<kDefinitions + 1> m_TeamBits;
    std::vector<int32_t> m_Types = {0, 1, 3, 4};
    std::vector<int32_t> m_Weights = {30, 30, 20, 20};
    std::vector<int32_t> m_Offers = {101, 102, 103};
    std::vector<int32_t> m_DefinitionIds;
};

VersusBench* s_Bench = nullptr;

void BM_CreateCpuFigure(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->CpuFigure());
}

void BM_PlainLevelDraws(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->PlainCpuFigure());
}

void BM_BuildTeams(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->Teams());
}

void BM_PlainTeamDraws(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->PlainTeams());
}

void BM_Evaluate(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->Evaluate());
}

void BM_BitsetIntersection(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->BitsetIntersection());
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<VersusBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_CreateCpuFigure", &BM_CreateCpuFigure}, {"BM_PlainLevelDraws", &BM_PlainLevelDraws}});
    RegisterAlternatingRounds({{"BM_BuildTeams", &BM_BuildTeams}, {"BM_PlainTeamDraws", &BM_PlainTeamDraws}});
    RegisterAlternatingRounds({{"BM_Evaluate", &BM_Evaluate}, {"BM_BitsetIntersection", &BM_BitsetIntersection}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_CreateCpuFigure", "BM_PlainLevelDraws");
        reporter.PrintPair("BM_BuildTeams", "BM_PlainTeamDraws");
        reporter.PrintPair("BM_Evaluate", "BM_BitsetIntersection");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
