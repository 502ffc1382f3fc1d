#pragma once
// What the map's tutorial sequences share: the readiness wait, the map lock and the map
// unlock. The readiness wait first lets a running title transition end and the map's
// parts appear (a map scene without its head-up display takes no lesson), then waits out
// each of the caller's checks in the caller's order, testing each once per end of frame
// until it no longer holds; a check passed is never tested again. The lock freezes the
// map around the head-up display's hub button (taps, camera gestures, walk, bottom bar,
// primary button and markers) and hides the map's hub and panels; the unlock gives it
// all back. The unlock's first step, the app's active state, stands apart so that a
// caller can clear its labels before the map comes back. The hub-bound unlock gives the
// map back to a player on the way into the loadout hub: taps, walk, hub, panning, bar and
// markers return, the app's state last, while the camera's pinch zoom and the primary
// button stay off.

#include <string>

#include "Game/Map/GameContext.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"

namespace Game::Story
{
class TutorialMapProcedures
{
public:
    // The checks by letter: a dialogue shows, the map hub's panel is busy, the HUD's
    // pop-up is up, the HUD is shown, a mission reward shows, the map takes no taps.
    static constexpr char kDialogue = 'D';
    static constexpr char kPanel = 'P';
    static constexpr char kPopup = 'O';
    static constexpr char kShown = 'S';
    static constexpr char kRewards = 'R';
    static constexpr char kMapInput = 'M';

    // Whether the check still holds the sequence back.
    static bool IsHolding(char check);
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator WaitUntilReady(std::string order);

    static void LockMap(ScriptRuntime::Ref<Game::Map::GameContext> context);
    // The lock's steps that freeze the map's input, the walk, the hub's events, the
    // camera, the primary button, the bar and the widgets, and their mirror: the map lock
    // without its hiding of the hub and the panel group, and without the app's state.
    static void LockMapInput(const ScriptRuntime::Ref<Game::Map::GameContext>& context);
    static void GiveMapInputBack(const ScriptRuntime::Ref<Game::Map::GameContext>& context, bool zoomAndPrimaryButton);
    static void UnlockAppState();
    // The unlock after its first step.
    static void UnlockMapRest(ScriptRuntime::Ref<Game::Map::GameContext> context);
    static void UnlockMap(const ScriptRuntime::Ref<Game::Map::GameContext>& context)
    {
        UnlockAppState();
        UnlockMapRest(context);
    }
    static void UnlockMapForHub(ScriptRuntime::Ref<Game::Map::GameContext> context);

    // Whether the map scene holds what the checks read and the lock switches: the scene
    // context with its path finder and camera rig, the head-up display with its pop-up,
    // and the map's hub.
    static bool HasMapParts();
    // Whether the map may take a lesson now: the map's parts, no title transition, and
    // none of the readiness checks holding (dialogue, panel, pop-up, shown HUD, rewards,
    // map input), tested in that order up to the first that fails.
    static bool IsMapReady();
    static constexpr const char* kMapReadyOrder = "DPOSRM";

private:
    // Input, the map, its events, panning, the bar, the widgets and the panel group back;
    // zoom and the primary button too when asked.
    static void GiveMapBack(const ScriptRuntime::Ref<Game::Map::GameContext>& context, bool zoomAndPrimaryButton);
};
} // namespace Game::Story
