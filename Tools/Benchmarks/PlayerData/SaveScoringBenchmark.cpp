// One pair, ours beside its anchor in the same run:
//   ProgressScoreOfBytes of three versions of a large save (300 figures, 60 completed
//   missions): the bounded decode, the class check, the player record's decode from its
//   text and the score
//       vs DecodeSaveObject of the same three byte strings alone
// The saves are made on the script loop of the figure tests' fixture, started once.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Game/Core/Services/SaveData.h"
#include "Game/Figures/FigureSaveData.h"
#include "Game/Figures/PlayerSaveRecord.h"
#include "Game/Figures/SaveClasses.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/TestMissionServices.h"
#include "Platform/ScriptRuntime/ScriptBase64.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace
{
using Game::Core::SaveData;
using ScriptRuntime::Ref;

constexpr int32_t kVersions = 3;
constexpr int32_t kFigures = 300;
constexpr int32_t kCompleted = 60;

class SaveScoringBench : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        RegisterScriptableObjectInternalCalls();
        NuvroEngine::Debug::logger()->set_logEnabled(false);
        for (int32_t id = 1; id <= kCompleted; ++id)
            m_Missions.missions[id].kind = id % 3;
        for (int32_t version = 0; version < kVersions; ++version)
            m_Versions.push_back(Game::Figures::EncodeSaveObject(Save(kFigures + version).Get(), nullptr));
    }
    void Stop()
    {
        m_Versions.clear();
        TearDown();
    }
    float ScoreAll() const
    {
        float best = -1.0f;
        for (const std::vector<uint8_t>& bytes : m_Versions)
            best = std::max(best, Game::Figures::SaveSystem::ProgressScoreOfBytes(&bytes));
        return best;
    }
    int32_t DecodeAll() const
    {
        int32_t decoded = 0;
        for (const std::vector<uint8_t>& bytes : m_Versions)
            decoded += Game::Figures::DecodeSaveObject(std::span<const uint8_t>(bytes), nullptr).Get() != nullptr;
        return decoded;
    }

private:
    // A save whose player record (stored as text, as the save component writes it) holds
    // the figures and the completed missions.
    static Ref<SaveData> Save(int32_t figures)
    {
        Ref<Game::Figures::PlayerSaveRecord> player = ScriptRuntime::New<Game::Figures::PlayerSaveRecord>();
        for (int32_t i = 0; i < figures; ++i)
            player->Figures->Add(ScriptRuntime::New<Game::Figures::FigureSaveData>());
        for (int32_t id = 1; id <= kCompleted; ++id)
        {
            Ref<Game::Missions::CompletedMission> done = ScriptRuntime::New<Game::Missions::CompletedMission>();
            done->Id = id;
            player->CompletedMissions->Add(done);
        }
        Ref<SaveData> data = ScriptRuntime::New<SaveData>();
        const std::string text = ScriptRuntime::EncodeBase64(Game::Figures::EncodeSaveObject(player.Get(), nullptr));
        data->SetObject(System::String::New(Game::Figures::SaveSystem::kPlayerRecordKey), Ref<ScriptRuntime::Object>(System::String::New(text).Get()));
        return data;
    }

    Game::Missions::TestMissionServices m_Missions;
    std::vector<std::vector<uint8_t>> m_Versions;
};

SaveScoringBench* s_Bench = nullptr;

void BM_ProgressScoreOfBytes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->ScoreAll());
    state.SetItemsProcessed(state.iterations() * kVersions);
}

void BM_BareDecode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->DecodeAll());
    state.SetItemsProcessed(state.iterations() * kVersions);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<SaveScoringBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_ProgressScoreOfBytes", &BM_ProgressScoreOfBytes}, {"BM_BareDecode", &BM_BareDecode}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ProgressScoreOfBytes", "BM_BareDecode");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
