#pragma once
// Test support: mission services that install themselves for their lifetime, answer from
// a table of missions and achievement targets, and record every call as a line of text
// ("daily", "reset daily", "achievement <id> <amount>", "story", "progress <key> <amount>",
// "screen <mission id>", "met <mission id>", "message <text>", "entry <mission id> <amount>",
// "timed events", "tracking"); the kind-1 ids
// and the timed events are the test's lists.

#include <map>
#include <string>
#include <vector>

#include "Game/Missions/MissionServices.h"

namespace Game::Missions
{
class TestMissionServices final : public MissionServices
{
public:
    TestMissionServices() { Install(this); }
    ~TestMissionServices() override
    {
        if (&Current() == this)
            Install(nullptr);
    }
    TestMissionServices(const TestMissionServices&) = delete;
    TestMissionServices& operator=(const TestMissionServices&) = delete;

    void InitialiseDaily() override { calls.push_back("daily"); }
    void ResetDaily() override { calls.push_back("reset daily"); }
    void AddAchievementProgress(const std::string& achievementId, int32_t amount) override
    {
        calls.push_back("achievement " + achievementId + " " + std::to_string(amount));
    }
    int32_t AchievementTarget(const std::string& achievementId) const override
    {
        const auto found = targets.find(achievementId);
        return found != targets.end() ? found->second : 0;
    }
    void EnsureNextStoryMission() override { calls.push_back("story"); }
    void ReportProgress(const std::string& missionKey, int32_t amount) override { calls.push_back("progress " + missionKey + " " + std::to_string(amount)); }
    void UpdateMissionScreen(int32_t missionId) override { calls.push_back("screen " + std::to_string(missionId)); }
    void MarkMet(int32_t missionId) override { calls.push_back("met " + std::to_string(missionId)); }
    void RaiseMissionMessage(const std::string& text) override { calls.push_back("message " + text); }
    void AddEntryProgress(int32_t missionId, int32_t amount) override { calls.push_back("entry " + std::to_string(missionId) + " " + std::to_string(amount)); }
    std::vector<int32_t> KindOneMissionIds() const override { return kindOneIds; }
    std::vector<int32_t> MissionIds() const override
    {
        std::vector<int32_t> ids;
        for (const auto& [id, shape] : missions)
            ids.push_back(id);
        return ids;
    }
    std::vector<ScriptRuntime::Ref<TimedEventDefinition>> TimedEvents() const override { return timedEvents; }
    ScriptRuntime::Ref<TimedEventDefinition> FindTimedEvent(int32_t eventId) const override
    {
        for (const ScriptRuntime::Ref<TimedEventDefinition>& definition : timedEvents)
            if (definition->Id == eventId)
                return definition;
        return nullptr;
    }
    void CheckNewTimedEvents() override { calls.push_back("timed events"); }
    void StartTracking() override { calls.push_back("tracking"); }
    bool IsMissionKnown(int32_t missionId) const override { return missions.count(missionId) != 0; }
    bool FindMission(int32_t missionId, MissionShape& shape) const override
    {
        const auto found = missions.find(missionId);
        if (found == missions.end())
            return false;
        shape = found->second;
        return true;
    }

    std::map<int32_t, MissionShape> missions;
    std::map<std::string, int32_t> targets;
    std::vector<int32_t> kindOneIds;
    std::vector<ScriptRuntime::Ref<TimedEventDefinition>> timedEvents;
    std::vector<std::string> calls;
};
} // namespace Game::Missions
