#include "Game/Map/MissionSpawnPoints.h"

#include <iterator>
#include <string>

#include "Game/Map/GameContext.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
NuvroEngine::Vector3 MissionSpawnPoints::GetSpawnPosition(ScriptRuntime::Ref<System::String> key)
{
    const std::string text = System::String::Utf8Of(key);
    const ScriptRuntime::Ref<MissionSpawnPoint>* keyed[] = {&Spot1, &Spot2, &Spot3, &Spot5, &Spot6};
    for (size_t i = 0; i < std::size(kSpotKeys); ++i)
        if (text == kSpotKeys[i])
            return (*keyed[i])->Marker->transform()->position();
    return GameContext::Instance()->PathFinder->transform()->position() + kBesideAvatar;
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
}
