#pragma once
// What the player data asks of the missions subsystem: the daily missions' set-up and
// reset, progress of an achievement and its target count, the story chain's next
// mission, and what the mission list says of a mission (whether it knows it, its type,
// its kind, follow-up and requirement counts and prerequisites), the timed events, and
// progress reported by a mission key. The missions subsystem installs its
// services; while none is installed the answers are empty and the calls do nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Missions/TimedEventDefinition.h"

namespace Game::Missions
{
// What a mission asks of the map character it is about: type 0 the character's id text
// is the text, type 1 the character's groups hold the second text; other types never.
struct MissionCharacterRequirement
{
    int32_t type = 0;
    std::string text;
    std::string secondText;
};

// What a mission asks of the player's figures before its battle: by type, a count of
// figures of at least the amount (the operand is the compared value or the id), an id
// test (type 4, the amount as the id, by mode), or nothing (type 5 and above 7).
struct MissionFigureRequirement
{
    int32_t type = 0;
    int32_t amount = 0;
    int32_t comparison = 0;
    int32_t operand = 0;
    int32_t abilityId = -1;
    int32_t mode = 0;
};

// A mission definition as the player data and the story read it.
struct MissionShape
{
    int32_t type = 0;
    int32_t typeZeroRequirements = 0;
    int32_t typeFourRequirements = 0;
    std::vector<int32_t> prerequisiteIds;
    // Category 0 missions count as complete with 1; the others with their completion flag.
    int32_t category = 0;
    int32_t completionFlag = 0;
    // 0 ordinary; 1 the kind whose completion counts towards the category achievement.
    int32_t kind = 0;
    // The mission started when this one completes; -1 none.
    int32_t nextMissionId = -1;
    int32_t requiredCount = 0;
    // The map mode the mission asks for; 3 any.
    int32_t requiredMode = 3;
    bool isSpecial = false;
    // The option a visit mission puts on the dialogue screen, and the conversations it
    // plays there (resource names).
    std::string iconName;
    std::string captionText;
    std::string captionKey;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<std::string> visitConversations;
    std::vector<MissionCharacterRequirement> requirements;
    std::vector<MissionFigureRequirement> battleRequirements;
    // The conversation that explains a failed figure check (a resource name).
    std::string failConversation;
    // The name of the mission's own conversation asset; empty when it has none.
    std::string conversationName;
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
    // The game starts counting mission progress: the mission tracker is made, so the battle's
    // and the player data's events from now on reach it (it is otherwise made only by the
    // first progress report).
    virtual void StartTracking() {}
    // The mission screen shows the entry's progress again.
    virtual void UpdateMissionScreen(int32_t missionId) { (void)missionId; }
    // The mission screen marks the entry's objectives met (without saving).
    virtual void MarkMet(int32_t missionId) { (void)missionId; }
    // The mission screen shows the message.
    virtual void RaiseMissionMessage(const std::string& text) { (void)text; }
    // The mission's entry counts the amount of progress, and is met at its goal.
    virtual void AddEntryProgress(int32_t missionId, int32_t amount) { (void)missionId, (void)amount; }
    // The ids of the main list's missions of kind 1, in list order.
    virtual std::vector<int32_t> KindOneMissionIds() const { return {}; }
    // The ids of every authored mission of the list, in list order.
    virtual std::vector<int32_t> MissionIds() const { return {}; }
    // The mission list's timed events, in order, and the one of an id (or none).
    virtual std::vector<ScriptRuntime::Ref<TimedEventDefinition>> TimedEvents() const { return {}; }
    virtual ScriptRuntime::Ref<TimedEventDefinition> FindTimedEvent(int32_t eventId) const { return (void)eventId, nullptr; }
    // The district map, when one runs, looks for timed events that became available.
    virtual void CheckNewTimedEvents() {}

    // The installed services, or ones that answer nothing.
    static MissionServices& Current();
    // Installs the services (null removes them); the caller keeps ownership.
    static void Install(MissionServices* services);
};
} // namespace Game::Missions
