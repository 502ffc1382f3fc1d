#pragma once
// The missions' answers to the player data, read from a mission list: what a mission is
// (its kind, counters, prerequisites, follow-up and target), which missions are the
// designers' side missions, and the timed events. Progress reports go to the reporter
// the tracker sets; without one they are dropped.

#include <functional>
#include <string>

#include "Game/Missions/MissionServices.h"
#include "Game/Missions/Model/MissionList.h"

namespace Game::Missions
{
class MissionListServices : public MissionServices
{
public:
    using Reporter = std::function<void(const std::string& key, int32_t amount)>;

    explicit MissionListServices(ScriptRuntime::Ref<MissionList> list) : m_List(std::move(list)) {}

    // The shape the player data reads of a definition.
    static MissionShape ShapeOf(const MissionDefinition& definition);

    bool IsMissionKnown(int32_t missionId) const override { return m_List.Get() != nullptr && m_List->Contains(missionId); }
    bool FindMission(int32_t missionId, MissionShape& shape) const override;
    void ReportProgress(const std::string& missionKey, int32_t amount) override
    {
        if (m_Reporter)
            m_Reporter(missionKey, amount);
    }
    // The designers' side missions, whose completion counts towards the category.
    std::vector<int32_t> KindOneMissionIds() const override;
    std::vector<ScriptRuntime::Ref<TimedEventDefinition>> TimedEvents() const override;
    ScriptRuntime::Ref<TimedEventDefinition> FindTimedEvent(int32_t eventId) const override
    {
        return m_List.Get() != nullptr ? m_List->FindTimedEvent(eventId) : nullptr;
    }

    void SetReporter(Reporter reporter) { m_Reporter = std::move(reporter); }
    const ScriptRuntime::Ref<MissionList>& List() const { return m_List; }

private:
    ScriptRuntime::Ref<MissionList> m_List;
    Reporter m_Reporter;
};
} // namespace Game::Missions
