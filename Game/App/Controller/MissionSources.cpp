// The missions' answers to the player data, read from the registry's mission list and story
// paths on every call (so a list loaded later or again is the one answered), with progress
// reports handed to the mission tracker, which the start of tracking makes, and a claimed
// mission handed to the district map's timed tasks. Installed when
// the game's entry library loads.

#include "Game/App/Controller/MissionSources.h"

#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Map/GameEvents.h"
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
    // Made at the start so that the events before the first report count too.
    void StartTracking() override { Missions::MissionTracker::Instance(); }
    // A claimed mission may start the district map's timed tasks, while the map runs.
    void CheckNewTimedEvents() override
    {
        if (Ref<Map::GameEvents> hub = Map::GameEvents::Current(); hub != nullptr)
            hub->StartUnlockedTasks();
    }
};

AppMissionServices s_AppMissionServices;

struct MissionSourcesInstaller
{
    MissionSourcesInstaller() { Missions::MissionServices::Install(&s_AppMissionServices); }
};
const MissionSourcesInstaller s_MissionSourcesInstaller;
} // namespace

Missions::MissionListServices& GameMissionServices()
{
    return s_AppMissionServices;
}
} // namespace Game::Core
