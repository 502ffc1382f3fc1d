#pragma once
// One entry of the district HUD's missions panel as the HUD drives it: it shows a mission
// (SetMission), its no-mission state (ShowNoMission) and its first appearance
// (PlayReveal), and answers the id of the mission it shows (-1 for none). This base keeps
// the id only; the entry's looks derive from it.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class MissionEntryWidget : public NuvroEngine::NovaBehaviour
{
public:
    void ctor() { MissionId = -1; }

    virtual void SetMission(int32_t missionId) { MissionId = missionId; }
    virtual void ShowNoMission() { MissionId = -1; }
    virtual void PlayReveal() {}
    int32_t get_MissionId() const { return MissionId; }

    int32_t MissionId;
};
} // namespace Game::Missions
