// The missions' answers to the player data, read from the registry's mission list and story
// paths on every call (so a list loaded later or again is the one answered), with progress
// reports handed to the mission tracker, which the start of tracking makes, a claimed
// mission handed to the district map's timed tasks, the daily missions started with the
// player data and achievements advanced on the registry's configuration. Installed when
// the game's entry library loads.

#include "Game/App/Controller/MissionSources.h"

#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameEvents.h"
#include "Game/Missions/Achievements/AchievementConfig.h"
#include "Game/Missions/Daily/DailyMissionManager.h"
#include "Game/Missions/Tracking/MissionTracker.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;

class AppMissionServices final : public Missions::MissionListServices
{
public:
    Ref<Missions::MissionList> List() const override { return AssetRegistry::Instance()->MissionList(); }
    Ref<Missions::StoryMissionPaths> Paths() const override { return AssetRegistry::Instance()->StoryMissionPaths(); }
    void ReportProgress(const std::string& missionKey, int32_t amount) override
    {
        if (Ref<Missions::MissionTracker> tracker = Missions::MissionTracker::Instance(); tracker != nullptr)
            tracker->ReportProgress(missionKey, amount);
    }
    void AddEntryProgress(int32_t missionId, int32_t amount) override
    {
        if (Ref<Missions::MissionTracker> tracker = Missions::MissionTracker::Instance(); tracker != nullptr)
            tracker->AddProgress(Figures::PlayerData::Instance()->FindEntry(missionId), amount);
    }
    // Made at the start so that the events before the first report count too.
    void StartTracking() override { Missions::MissionTracker::Instance(); }
    // A claimed mission may start the district map's timed tasks, while the map runs.
    void CheckNewTimedEvents() override
    {
        if (Ref<Map::GameEvents> hub = Map::GameEvents::Current(); hub != nullptr)
            hub->StartUnlockedTasks();
    }
    // The daily missions start with the player data's load and are drawn anew when it is
    // reset to its defaults.
    void InitialiseDaily() override
    {
        if (Ref<Missions::Daily::DailyMissionManager> manager = Missions::Daily::DailyMissionManager::Instance(); manager != nullptr)
            manager->Initialise();
    }
    void ResetDaily() override
    {
        if (Ref<Missions::Daily::DailyMissionManager> manager = Missions::Daily::DailyMissionManager::Instance(); manager != nullptr)
            manager->ForceNewDailyMission();
    }
    void AddAchievementProgress(const std::string& achievementId, int32_t amount) override
    {
        Missions::AchievementConfig::AddProgress(achievementId, amount, 0.0f);
    }
    int32_t AchievementTarget(const std::string& achievementId) const override
    {
        const Ref<Missions::AchievementConfig> config = AssetRegistry::Instance()->AchievementConfig();
        const Ref<Missions::AchievementDefinition> definition = config != nullptr ? config->Find(achievementId) : nullptr;
        return definition.Get() != nullptr ? definition->target : 0;
    }
};

Ref<Missions::AchievementConfig> RegistryAchievements()
{
    return AssetRegistry::Instance()->AchievementConfig();
}

AppMissionServices s_AppMissionServices;

struct MissionSourcesInstaller
{
    MissionSourcesInstaller()
    {
        Missions::MissionServices::Install(&s_AppMissionServices);
        Missions::AchievementConfig::SetSource(&RegistryAchievements);
    }
};
const MissionSourcesInstaller s_MissionSourcesInstaller;
} // namespace

Missions::MissionListServices& GameMissionServices()
{
    return s_AppMissionServices;
}
} // namespace Game::Core
