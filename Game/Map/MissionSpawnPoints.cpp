/*
 * Answers where a mission's things are placed and moves the avatar to a mission's spot as the map
 * starts. Start launches MissionCheckRoutine, which walks the player's completed missions, finds
 * the spot of each qualifying one through SpotOfMission and hands it to PlaceAvatar.
 * GetSpawnPosition stands apart from that path and answers by key on request. Placing the avatar
 * and the fallback position both go through the current GameContext and its PathFinder, so these
 * must exist by then. The seen keys are only read here, never written.
 */
#include "Game/Map/MissionSpawnPoints.h"

#include <iterator>
#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Missions/MissionServices.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

NuvroEngine::Vector3 MissionSpawnPoints::GetSpawnPosition(ScriptRuntime::Ref<System::String> key)
{
    const std::string text = System::String::Utf8Of(key);
    // Runs parallel to kSpotKeys and skips Spot4, so index 3 ("EncounterPark") is Spot5. A key
    // added or moved there needs the same change here.
    const ScriptRuntime::Ref<MissionSpawnPoint>* keyed[] = {&Spot1, &Spot2, &Spot3, &Spot5, &Spot6};
    for (size_t i = 0; i < std::size(kSpotKeys); ++i)
        if (text == kSpotKeys[i])
            return (*keyed[i])->Marker->transform()->position();
    // The offset is added along the world axes, so it does not turn with the avatar or follow its
    // mirroring.
    return GameContext::Instance()->PathFinder->transform()->position() + kBesideAvatar;
}

void MissionSpawnPoints::Start()
{
    // Started by its text name, which has to match the name the routine is registered under at the
    // end of the file.
    StartCoroutine(System::String::New(kMissionCheckRoutine));
}

ScriptRuntime::Ref<MissionSpawnPoint> MissionSpawnPoints::SpotOfMission(int32_t missionId)
{
    // Runs parallel to kSpotMissionIds and, unlike the keyed list, holds all six spots: mission 20
    // at index 3 is Spot4.
    const ScriptRuntime::Ref<MissionSpawnPoint>* spots[] = {&Spot1, &Spot2, &Spot3, &Spot4, &Spot5, &Spot6};
    for (size_t i = 0; i < std::size(kSpotMissionIds); ++i)
        if (kSpotMissionIds[i] == missionId)
            return *spots[i];
    return nullptr;
}

void MissionSpawnPoints::PlaceAvatar(ScriptRuntime::Ref<MissionSpawnPoint> spot)
{
    Ref<GameContext> context = GameContext::Instance();
    Ref<NuvroEngine::Transform> avatar = context->PathFinder->transform();
    Ref<NuvroEngine::Transform> avatarSpot = spot->AvatarSpot->transform();
    avatar->set_position(avatarSpot->position());
    // Copied after the avatar has moved, so the target gets the spot's position and not the place
    // the avatar left.
    context->CameraTarget->set_position(avatar->position());
    context->PathFinder->SetAvatarFlipped(avatarSpot->localScale().x == -1.0f);
    // Comes last because the nearest node is sought from the position just set. This method does
    // not move the camera target again after the snap.
    context->PathFinder->SnapToNearestNode();
}

ScriptRuntime::IEnumerator MissionSpawnPoints::MissionCheckRoutine()
{
    // Waits out the frame in which the map starts, so that the other objects starting in it have
    // done so before the avatar is moved.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    if (player != nullptr && player->get_CompletedMissions() != nullptr)
    {
        const auto& completed = player->get_CompletedMissions();
        for (int32_t i = 0; i < completed->Count(); ++i)
        {
            const Ref<Game::Missions::CompletedMission>& record = (*completed)[i];
            Game::Missions::MissionShape mission;
            // The order matters: the record is checked for null before its id is read, and the
            // mission's kind and conversation name are read only once FindMission has filled them
            // in. Only missions of kind 0 go on.
            if (record == nullptr || !Game::Missions::MissionServices::Current().FindMission(record->Id, mission) || mission.kind != 0 ||
                mission.conversationName.empty())
                continue;
            if (Game::Figures::SaveSystem::GetInt(GameContext::SeenKey(mission.conversationName)) != 0)
                continue;
            // The loop does not stop at a match, so each further qualifying mission moves the
            // avatar again. With 36 and then 8 completed, it goes to Spot5 and ends at Spot1.
            if (Ref<MissionSpawnPoint> spot = SpotOfMission(record->Id); spot != nullptr)
                PlaceAvatar(spot);
        }
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MissionSpawnPoint, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MissionSpawnPoint")
{
    using Game::Map::MissionSpawnPoint;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Marker", &MissionSpawnPoint::Marker);
    c.Field("AvatarSpot", &MissionSpawnPoint::AvatarSpot);
}

NUVRO_SCRIPT_CLASS(Game::Map::MissionSpawnPoints, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MissionSpawnPoints")
{
    using Game::Map::MissionSpawnPoints;
    c.Field("Spot1", &MissionSpawnPoints::Spot1);
    c.Field("Spot2", &MissionSpawnPoints::Spot2);
    c.Field("Spot3", &MissionSpawnPoints::Spot3);
    c.Field("Spot4", &MissionSpawnPoints::Spot4);
    c.Field("Spot5", &MissionSpawnPoints::Spot5);
    c.Field("Spot6", &MissionSpawnPoints::Spot6);
    c.Method("GetSpawnPosition", &MissionSpawnPoints::GetSpawnPosition);
    c.Method("Start", &MissionSpawnPoints::Start);
    c.Method("PlaceAvatar", &MissionSpawnPoints::PlaceAvatar);
    c.Method("MissionCheckRoutine", &MissionSpawnPoints::MissionCheckRoutine);
}
