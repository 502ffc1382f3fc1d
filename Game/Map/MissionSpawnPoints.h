#pragma once
// Six named spots of the district map scene, each a marker (where things that appear for
// a mission are placed) and a spot for the avatar. The map controller asks for a spot's
// marker position by its key, for instance to place an encounter; a key that names no
// spot gives a place just beside the avatar.
//
// As the map starts, the spots' missions the player has completed whose conversation the
// map has not played yet (its seen key holds 0) each put the avatar at their spot, so
// that the mission's scene begins there; the last such mission in the player's list wins.

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MissionSpawnPoint : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<NuvroEngine::GameObject> Marker;
    ScriptRuntime::Ref<NuvroEngine::GameObject> AvatarSpot;
};

class MissionSpawnPoints : public NuvroEngine::NovaBehaviour
{
public:
    // The keys of spots one, two, three, five and six, in that order (spot four has none).
    static constexpr const char* kSpotKeys[] = {"EncounterHarbour", "DistrictNineReveal", "EncounterMarket", "EncounterPark", "EncounterTower"};
    static constexpr NuvroEngine::Vector3 kBesideAvatar{-0.2f, 0.088f, -0.3f};
    // The missions of spots one to six, in that order.
    static constexpr int32_t kSpotMissionIds[] = {8, 13, 18, 20, 36, 37};
    static constexpr const char* kMissionCheckRoutine = "MissionCheckRoutine";

    void Start();
    // Puts the avatar and the camera target at the spot's avatar spot, mirrored when the
    // spot's local x scale is exactly -1, then on the nearest accessible node.
    void PlaceAvatar(ScriptRuntime::Ref<MissionSpawnPoint> spot);
    ScriptRuntime::IEnumerator MissionCheckRoutine();
    // The spot of the mission; none for a mission of no spot.
    ScriptRuntime::Ref<MissionSpawnPoint> SpotOfMission(int32_t missionId);

    // The world position of the marker of the spot the key names (compared as exact
    // texts); for any other key the avatar's position plus kBesideAvatar.
    NuvroEngine::Vector3 GetSpawnPosition(ScriptRuntime::Ref<System::String> key);

    ScriptRuntime::Ref<MissionSpawnPoint> Spot1;
    ScriptRuntime::Ref<MissionSpawnPoint> Spot2;
    ScriptRuntime::Ref<MissionSpawnPoint> Spot3;
    ScriptRuntime::Ref<MissionSpawnPoint> Spot4;
    ScriptRuntime::Ref<MissionSpawnPoint> Spot5;
    ScriptRuntime::Ref<MissionSpawnPoint> Spot6;
};
} // namespace Game::Map
