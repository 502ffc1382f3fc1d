#pragma once
// The lesson that takes a player who owns an item from the district map into the loadout
// hub and through equipping a first item. On the map it freezes everything but the HUD's
// hub button and points at it; after the press it gives the map back bound for the hub
// (the camera's zoom and the primary button stay off). In the hub, on the home panel, it
// shuts every control but the gate holder, clears the new-item marks and points at the
// gate holder, then at the first item cell (the shelf locked and the grid no longer
// scrolling), at the equip button (the prompt hiding itself after a while), and once the
// item list shows again at the first cell for at most a moment. Started in the hub it
// skips the map. Its two phases are also the first part of the first-battle lessons.

#include <cstdint>

#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Story
{
class MapToHubLesson : public TutorialStep
{
public:
    static constexpr const char* kPartKey = "MapToHub";
    static constexpr const char* kHubButtonPromptKey = "MapToHubButtonPrompt";
    static constexpr const char* kGatePromptKey = "MapToHubGatePrompt";
    static constexpr const char* kItemCellPromptKey = "MapToHubItemPrompt";
    static constexpr const char* kEquipPromptKey = "MapToHubEquipPrompt";
    static constexpr const char* kLastItemPromptKey = "MapToHubLastItemPrompt";
    static constexpr const char* kStartText = "MapToHubLesson: the way to the hub starts";
    static constexpr const char* kGateText = "MapToHubLesson: the gate holder was pressed";
    // The map phase's lock (the pointer then shows at the hub button) and the hub button's
    // press that gives the map back bound for the hub.
    static constexpr const char* kMapLockedText = "MapToHubLesson: the map is locked, the pointer shows at the hub button";
    static constexpr const char* kMapGivenBackText = "MapToHubLesson: the hub button was pressed, the map is given back for the hub";
    static constexpr float kSettleSeconds = 0.5f;
    static constexpr float kEquipPromptSeconds = 1.5f;
    static constexpr float kLastPromptSeconds = 2.0f;

    void ctor();
    bool CanStart() override;
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}

    static bool HubExists();
    // The map lock, the pointer at the hub button, its press and the hub-bound unlock.
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator RunMapPhase(NuvroEngine::Vector3 hubButtonOffset);
    // Everything from the home panel to the last prompt.
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator RunHubPhase(NuvroEngine::Vector3 gateOffset);

    NuvroEngine::Vector3 HubButtonOffset;
    NuvroEngine::Vector3 GateOffset;
};
} // namespace Game::Story
