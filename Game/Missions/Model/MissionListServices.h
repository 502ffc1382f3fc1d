#pragma once
// The missions' answers to the player data, read from a mission list: what a mission is
// (its kind, counters, prerequisites, follow-up and target), which missions are the
// designers' side missions, and the timed events; after a load, the story path is
// resumed. Progress reports go to the reporter set on them; without one they are dropped.

#include <functional>
#include <string>

#include "Game/Missions/MissionServices.h"
#include "Game/Missions/Model/MissionList.h"
#include "Game/Missions/Model/StoryMissionPaths.h"

namespace Game::Missions
{
class MissionListServices : public MissionServices
{
public:
    using Reporter = std::function<void(const std::string& key, int32_t amount)>;

    explicit MissionListServices(ScriptRuntime::Ref<MissionList> list = nullptr, ScriptRuntime::Ref<StoryMissionPaths> paths = nullptr)
        : m_List(std::move(list)), m_Paths(std::move(paths))
    {
    }

    // The installed services when they are these, else null.
    static MissionListServices* Installed() { return dynamic_cast<MissionListServices*>(&MissionServices::Current()); }
    // The installed list, or none.
    static ScriptRuntime::Ref<MissionList> InstalledList()
    {
        MissionListServices* services = Installed();
        return services != nullptr ? services->List() : nullptr;
    }
    // The installed list's mission of the id, or none.
    static ScriptRuntime::Ref<MissionDefinition> InstalledMission(int32_t missionId)
    {
        const ScriptRuntime::Ref<MissionList> list = InstalledList();
        return list.Get() != nullptr ? list->GetMission(missionId) : nullptr;
    }

    // The shape the player data reads of a definition.
    static MissionShape ShapeOf(const MissionDefinition& definition);

    bool IsMissionKnown(int32_t missionId) const override
    {
        const ScriptRuntime::Ref<MissionList> list = List();
        return list.Get() != nullptr && list->Contains(missionId);
    }
    bool FindMission(int32_t missionId, MissionShape& shape) const override;
    void ReportProgress(const std::string& missionKey, int32_t amount) override
    {
        if (m_Reporter)
            m_Reporter(missionKey, amount);
    }
    // The designers' side missions, whose completion counts towards the category.
    std::vector<int32_t> KindOneMissionIds() const override;
    std::vector<int32_t> MissionIds() const override;
    std::vector<ScriptRuntime::Ref<TimedEventDefinition>> TimedEvents() const override;
    ScriptRuntime::Ref<TimedEventDefinition> FindTimedEvent(int32_t eventId) const override
    {
        const ScriptRuntime::Ref<MissionList> list = List();
        return list.Get() != nullptr ? list->FindTimedEvent(eventId) : nullptr;
    }

    void SetReporter(Reporter reporter) { m_Reporter = std::move(reporter); }
    // After a load: the story mission after the last finished one is made active.
    void EnsureNextStoryMission() override;

    // The list and story paths the answers read; the game's services read the registry's
    // on every call.
    virtual ScriptRuntime::Ref<MissionList> List() const { return m_List; }
    virtual ScriptRuntime::Ref<StoryMissionPaths> Paths() const { return m_Paths; }

private:
    ScriptRuntime::Ref<MissionList> m_List;
    ScriptRuntime::Ref<StoryMissionPaths> m_Paths;
    Reporter m_Reporter;
};
} // namespace Game::Missions
