#pragma once
// The framing the map's unlock sequences share: entering takes control from the player,
// hides the head-up display's controls and widgets, shows its two cinema panels and the
// map's hub goes away while the map camera follows at a set speed; leaving gives it all
// back. Overlapping sequences each hold their own saved follow speed in a stack, so that
// whatever order they end in, the camera ends at the speed it had before the first.

#include <cstdint>

#include "Game/Map/Camera/MapCameraFollow.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Missions
{
namespace MapCinemaFrame
{
constexpr float kPanelSeconds = 1.0f;

// The map camera's follow component; none outside the map.
ScriptRuntime::Ref<Game::Map::MapCameraFollow> Follow();
// Saves the follow speed and sets the new one; the answer identifies the save.
int32_t PushFollowSpeed(float speed);
// Ends the save: the newest gives its speed back, an older one hands its saved speed to
// the save made after it.
void PopFollowSpeed(int32_t save);
// The camera follows the target (none: the player's avatar).
void FollowTarget(ScriptRuntime::Ref<NuvroEngine::Transform> target);
void SetControlsEnabled(bool enabled);
// Enter saves the follow speed at 1 and answers the save that Leave gives back.
int32_t Enter();
void Leave(int32_t save);
// Forgets the saved speeds (the script runtime's restart).
void ResetStatics();
} // namespace MapCinemaFrame
} // namespace Game::Missions
