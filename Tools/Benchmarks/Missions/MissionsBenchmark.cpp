// Two pairs, each of ours beside its anchor in the same run:
//   one won battle raised on the message hub to the mission tracker, whose battle handler
//   walks the player's 100 active task-list entries (each mission looked up in the list,
//   its district and team rules checked, its one win task counted, the progress event
//   raised and the task list's completion tested), then saves the player data once
//       vs a plain loop over the same entries' ids and counts in vectors (each mission
//       looked up in a vector, the same tests, the same count, a handler called), then the
//       same one save of the player data
//   the same pair with saving switched off, so that only the walks are timed.
// The player data (over the in-memory test save store) and the tracker live on the script
// tests' loop fixture, started once by hand. Before timing, the program prints how many saves one
// battle makes (1) and how many entries it moved (100).

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "Game/Battle/BattleSetup.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Missions::MissionDefinition;
using Game::Missions::MissionTask;
using Game::Missions::MissionTracker;
using ScriptRuntime::Ref;

constexpr int kEntries = 100;
constexpr int32_t kFirstId = 1000;

// The plain form of a mission and of its entry.
struct PlainMission
{
    int32_t id;
    int32_t kind;
    int32_t district;
    std::vector<int32_t> taskKinds;
    std::vector<int32_t> requiredCounts;
};
struct PlainEntry
{
    int32_t id;
    bool met;
    std::vector<int32_t> counts;
};

class MissionsBench : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void Start()
    {
        m_MoreImages.push_back("Game.Missions.dll");
        SetUp();
        RegisterScriptableObjectInternalCalls();
        NuvroEngine::Debug::logger()->set_logEnabled(false);
        PlayerData::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
        m_Data = PlayerData::Instance();
        MissionTracker::ResetStatics();
        m_List = NuvroEngine::ScriptableObject::CreateInstance<Game::Missions::MissionList>();
        m_Services = std::make_unique<Game::Missions::MissionListServices>(m_List);
        Game::Missions::MissionServices::Install(m_Services.get());
        for (int i = 0; i < kEntries; ++i)
        {
            // A task that never fills, so every battle moves every entry.
            Ref<MissionDefinition> mission = ScriptRuntime::New<MissionDefinition>();
            mission->id = kFirstId + i;
            mission->kind = Game::Missions::MissionKind::kTaskList;
            mission->tasks = ScriptRuntime::NewArray<Ref<MissionTask>>(1);
            Ref<MissionTask> task = ScriptRuntime::New<MissionTask>();
            task->taskKind = MissionTask::kWinBattle;
            task->requiredCount = INT_MAX;
            (*mission->tasks)[0] = task;
            m_List->missions->Add(mission);
            m_Data->StartMission(mission->id, PlayerData::MissionStart::Ordinary);
            m_Plain.push_back({mission->id, mission->kind, mission->district, {task->taskKind}, {task->requiredCount}});
            m_PlainEntries.push_back({mission->id, false, {0}});
        }
        m_Tracker = MissionTracker::Instance();
        m_Battle = ScriptRuntime::New<Game::Battle::BattleEndedMessage>(ScriptRuntime::New<Game::Battle::BattleSetup>(0),
                                                                       ScriptRuntime::New<Game::Battle::BattleResult>(true));
        m_Progressed = [this](int32_t id) { m_LastProgressed = id; };
    }
    void Stop()
    {
        NuvroEngine::Object::DestroyImmediate(m_Tracker->gameObject().Get());
        m_Tracker = nullptr;
        m_Battle = nullptr;
        MissionTracker::ResetStatics();
        Game::Missions::MissionServices::Install(nullptr);
        m_Services.reset();
        NuvroEngine::Object::DestroyImmediate(m_List.Get());
        m_List = nullptr;
        Game::Core::TypeKeyedRegistry::ResetStatics();
        m_Data = nullptr;
        PlayerData::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
        TearDown();
    }
    void SetSaving(bool on) { m_Data->SaveEnabled = on; }

    void RaiseBattle() { Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(m_Battle); }
    void PlainLoop()
    {
        bool anyMoved = false;
        for (PlainEntry& entry : m_PlainEntries)
        {
            const PlainMission* mission = nullptr;
            for (const PlainMission& candidate : m_Plain)
                if (candidate.id == entry.id)
                {
                    mission = &candidate;
                    break;
                }
            if (mission == nullptr || mission->kind != Game::Missions::MissionKind::kTaskList || (mission->district != 3 && mission->district != 0))
                continue;
            bool moved = false;
            bool done = true;
            for (size_t t = 0; t < mission->taskKinds.size(); ++t)
            {
                if (mission->taskKinds[t] == MissionTask::kWinBattle && entry.counts[t] < mission->requiredCounts[t])
                {
                    ++entry.counts[t];
                    moved = true;
                }
                done = done && entry.counts[t] >= mission->requiredCounts[t];
            }
            if (!moved)
                continue;
            anyMoved = true;
            m_Progressed(entry.id);
            if (!entry.met && done)
                entry.met = true;
        }
        if (anyMoved)
            m_Data->Save();
    }

    int Saves() const { return m_Store.saveCount; }
    int32_t TrackedCount(int i) const { return (*m_Data->FindEntry(kFirstId + i)->TypeFourProgress)[0]; }

private:
    Game::Figures::TestSaveSystem m_Store;
    Game::Figures::TestPlayerDataSources m_Sources;
    Ref<PlayerData> m_Data;
    Ref<Game::Missions::MissionList> m_List;
    std::unique_ptr<Game::Missions::MissionListServices> m_Services;
    Ref<MissionTracker> m_Tracker;
    Ref<Game::Battle::BattleEndedMessage> m_Battle;
    std::vector<PlainMission> m_Plain;
    std::vector<PlainEntry> m_PlainEntries;
    std::function<void(int32_t)> m_Progressed;
    int32_t m_LastProgressed = -1;
};

MissionsBench* s_Bench = nullptr;

void BM_TrackerBattleEnded(benchmark::State& state)
{
    s_Bench->SetSaving(true);
    for (auto _ : state)
        s_Bench->RaiseBattle();
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_PlainEntryLoop(benchmark::State& state)
{
    s_Bench->SetSaving(true);
    for (auto _ : state)
        s_Bench->PlainLoop();
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_TrackerWalkNoSave(benchmark::State& state)
{
    s_Bench->SetSaving(false);
    for (auto _ : state)
        s_Bench->RaiseBattle();
    s_Bench->SetSaving(true);
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_PlainWalkNoSave(benchmark::State& state)
{
    s_Bench->SetSaving(false);
    for (auto _ : state)
        s_Bench->PlainLoop();
    s_Bench->SetSaving(true);
    state.SetItemsProcessed(state.iterations() * kEntries);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<MissionsBench>();
    s_Bench = bench.get();
    bench->Start();
    const int savesBefore = bench->Saves();
    bench->RaiseBattle();
    int moved = 0;
    for (int i = 0; i < kEntries; ++i)
        moved += bench->TrackedCount(i) == 1;
    std::printf("saves per battle: %d, entries moved: %d of %d\n", bench->Saves() - savesBefore, moved, kEntries);
    RegisterAlternatingRounds({{"BM_TrackerBattleEnded", &BM_TrackerBattleEnded}, {"BM_PlainEntryLoop", &BM_PlainEntryLoop}});
    RegisterAlternatingRounds({{"BM_TrackerWalkNoSave", &BM_TrackerWalkNoSave}, {"BM_PlainWalkNoSave", &BM_PlainWalkNoSave}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_TrackerBattleEnded", "BM_PlainEntryLoop");
        reporter.PrintPair("BM_TrackerWalkNoSave", "BM_PlainWalkNoSave");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
