#pragma once
// One entry of the district HUD's missions panel as the HUD drives it: it shows a mission
// (SetMission), its no-mission state (ShowNoMission) and its first appearance
// (PlayReveal), answers the id of the mission it shows (-1 for none) and hears the list's
// scroll while the HUD lists it (OnListScrolled, with the list's value 0..1). This base
// keeps the id only; the entry's looks derive from it.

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
    virtual void OnListScrolled(float value) { (void)value; }
    int32_t get_MissionId() const { return MissionId; }

    int32_t MissionId;
    // The HUD's hold on the entry's handler in the list's scroll event; 0 for none.
    int32_t ScrollHook;
};
} // namespace Game::Missions
