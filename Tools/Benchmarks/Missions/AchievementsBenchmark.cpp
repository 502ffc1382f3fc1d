// One pair, ours beside its anchor in the same run:
//   AchievementConfig.AddProgress of 1 on the last of 200 incremental definitions, asked
//   for in another letter case (the case-blind find, the progress read and written in the
//   save store, the percentage reported while no player is signed in)
//       vs a hash look-up of the lower-cased id in a map of the same 200 definitions, then
//       the same progress read and write and the same percentage.
// The player data's save store is the in-memory test store and Game Center the test
// double, signed out, on the script tests' loop fixture, started once by hand. Before
// timing, the program prints the progress one call adds and the definition both find.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/Achievements/AchievementConfig.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/GameCenterModule/TestGameCenterCalls.h"

namespace
{
using Game::Figures::SaveSystem;
using Game::Missions::AchievementConfig;
using Game::Missions::AchievementDefinition;
using ScriptRuntime::Ref;

constexpr int kDefinitions = 200;
// Asked for in the case the designers did not write it in.
constexpr const char* kAskedId = "ACHIEVEMENT199";
constexpr const char* kDefinedId = "achievement199";

Ref<AchievementConfig> s_Config;
Ref<AchievementConfig> BenchConfig()
{
    return s_Config;
}

class AchievementsBench : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void Start()
    {
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("NuvroEngine.GameCenterModule.dll");
        SetUp();
        RegisterScriptableObjectInternalCalls();
        NuvroEngine::Debug::logger()->set_logEnabled(false);
        SaveSystem::ResetStatics();
        m_Host.Install();
        m_GameCenter = std::make_unique<NuvroEngine::SocialPlatforms::GameCenter::TestGameCenterCalls>();
        AchievementConfig::ResetStatics();
        s_Config = NuvroEngine::ScriptableObject::CreateInstance<AchievementConfig>();
        AchievementConfig::SetSource(&BenchConfig);
        for (int i = 0; i < kDefinitions; ++i)
        {
            Ref<AchievementDefinition> definition = ScriptRuntime::New<AchievementDefinition>();
            char id[32];
            std::snprintf(id, sizeof id, "achievement%03d", i);
            definition->id = System::String::New(id);
            definition->incremental = true;
            // Never reached, so every call adds and reports.
            definition->target = 2000000000;
            s_Config->entries->Add(definition);
            m_Hashed.emplace(Game::Core::LocalizationService::CultureLower(id), definition.Get());
        }
    }
    void Stop()
    {
        AchievementConfig::SetSource(nullptr);
        AchievementConfig::ResetStatics();
        NuvroEngine::Object::DestroyImmediate(s_Config.Get());
        s_Config = nullptr;
        m_Hashed.clear();
        m_GameCenter.reset();
        SaveSystem::ResetStatics();
        TearDown();
    }

    static void AddProgress() { AchievementConfig::AddProgress(kAskedId, 1, 0.0f); }
    void HashedAddProgress()
    {
        const auto found = m_Hashed.find(Game::Core::LocalizationService::CultureLower(kAskedId));
        if (found == m_Hashed.end())
            return;
        const std::string key = std::string(kAskedId) + AchievementConfig::kProgressSuffix;
        const int32_t sum = SaveSystem::GetIntOrDefault(key, 0) + 1;
        SaveSystem::SetInt(key, sum);
        m_Percent = std::min(100.0f, static_cast<float>(sum) / static_cast<float>(found->second->target) * 100.0f);
        AchievementConfig::ReportProgress(kAskedId, m_Percent);
    }
    AchievementDefinition* HashedFind() const
    {
        const auto found = m_Hashed.find(Game::Core::LocalizationService::CultureLower(kAskedId));
        return found != m_Hashed.end() ? found->second : nullptr;
    }
    static int32_t Progress() { return SaveSystem::GetIntOrDefault(std::string(kAskedId) + AchievementConfig::kProgressSuffix, 0); }

private:
    Game::Figures::TestSaveSystem m_Store;
    Game::Core::TestLocalizationHost m_Host;
    std::unique_ptr<NuvroEngine::SocialPlatforms::GameCenter::TestGameCenterCalls> m_GameCenter;
    std::unordered_map<std::string, AchievementDefinition*> m_Hashed;
    float m_Percent = 0.0f;
};

AchievementsBench* s_Bench = nullptr;

void BM_AchievementAddProgress(benchmark::State& state)
{
    for (auto _ : state)
        AchievementsBench::AddProgress();
    state.SetItemsProcessed(state.iterations());
}

void BM_HashedAddProgress(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->HashedAddProgress();
    state.SetItemsProcessed(state.iterations());
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<AchievementsBench>();
    s_Bench = bench.get();
    bench->Start();
    const int32_t before = AchievementsBench::Progress();
    AchievementsBench::AddProgress();
    const Ref<AchievementDefinition> found = AchievementConfig::Current()->Find(kAskedId);
    std::printf("progress added by one call: %d; found: %s and %s\n", AchievementsBench::Progress() - before,
                found.Get() != nullptr ? System::String::Utf8Of(found->id).c_str() : "none", bench->HashedFind() != nullptr ? kDefinedId : "none");
    RegisterAlternatingRounds({{"BM_AchievementAddProgress", &BM_AchievementAddProgress}, {"BM_HashedAddProgress", &BM_HashedAddProgress}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_AchievementAddProgress", "BM_HashedAddProgress");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
