#pragma once
// What the player data asks of the missions subsystem: the daily missions' set-up and
// reset, progress of an achievement and its target count, the story chain's next
// mission, and what the mission list says of a mission (whether it knows it, its type,
// its requirement counts and prerequisites), and progress reported by a mission key. The missions subsystem installs its
// services; while none is installed the answers are empty and the calls do nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace Game::Missions
{
// A mission definition as the player data reads it.
struct MissionShape
{
    int32_t type = 0;
    int32_t typeZeroRequirements = 0;
    int32_t typeFourRequirements = 0;
    std::vector<int32_t> prerequisiteIds;
    // Category 0 missions count as complete with 1; the others with their completion flag.
    int32_t category = 0;
    int32_t completionFlag = 0;
};

class MissionServices
{
public:
    virtual ~MissionServices() = default;

    virtual void InitialiseDaily() {}
    virtual void ResetDaily() {}
    virtual void AddAchievementProgress(const std::string& achievementId, int32_t amount) { (void)achievementId, (void)amount; }
    // The achievement's target count; 0 when it is not configured.
    virtual int32_t AchievementTarget(const std::string& achievementId) const { return (void)achievementId, 0; }
    virtual void EnsureNextStoryMission() {}
    virtual bool IsMissionKnown(int32_t missionId) const { return (void)missionId, false; }
    // The mission's definition; false when the list has none.
    virtual bool FindMission(int32_t missionId, MissionShape& shape) const { return (void)missionId, (void)shape, false; }
    // Progress towards the player's missions that count the key (the mission tracker's
    // report).
    virtual void ReportProgress(const std::string& missionKey, int32_t amount) { (void)missionKey, (void)amount; }

    // The installed services, or ones that answer nothing.
    static MissionServices& Current();
    // Installs the services (null removes them); the caller keeps ownership.
    static void Install(MissionServices* services);
};
} // namespace Game::Missions
