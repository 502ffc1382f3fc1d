// The map's teleporter pads and teleport: a pad used while the avatar stands on the pad's
// node sends it at once with the quieter pad sound, otherwise the avatar walks to that node
// first; the teleport covers the screen, puts the avatar on the destination node (the
// camera follow jumping with it) and uncovers it again, keeping the place it left as the
// return place.

#include "Game/Map/GameContext.h"

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Map
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
void PlayTeleportSound(const char* name, float volume)
{
    Game::Core::SoundPlayRequest request;
    request.name = name;
    request.volume = volume;
    Game::Core::ISoundPlayer::Instance()->Play(request);
}
} // namespace

void MapTeleportOnArrival::Arrive()
{
    Context->Teleport(Destination);
}

void GameContext::OnPadATapped()
{
    PadA->Play(System::String::New(kPadUseState));
    UseTeleporter(PadA->transform(), PadADestination);
}

void GameContext::OnPadBTapped()
{
    PadB->Play(System::String::New(kPadUseState));
    UseTeleporter(PadB->transform(), StartNode);
}

void GameContext::UseTeleporter(Ref<NuvroEngine::Transform> pad, Ref<MapNodeBase> destination)
{
    if (TouchCamera->get_IsOverview())
        return;
    Ref<MapNodeBase> padNode = FindNearestNode(false, pad->position());
    if (padNode != nullptr && PathFinder->AvatarNode().Get() == padNode.Get() &&
        Vector3::Distance(PathFinder->transform()->position(), padNode->transform()->position()) < kPadReach)
    {
        Teleport(destination);
        PlayTeleportSound(kPadSound, kPadSoundVolumeNear);
        return;
    }
    Ref<MapTeleportOnArrival> arrival = ScriptRuntime::New<MapTeleportOnArrival>();
    arrival->Context = Ref<GameContext>(this);
    arrival->Destination = destination;
    PathFinder->WalkTo(padNode, MapPathfinderBase::ArrivalAction(arrival, &MapTeleportOnArrival::Arrive));
    PlayTeleportSound(kPadSound, kPadSoundVolumeFar);
}

void GameContext::Teleport(Ref<MapNodeBase> node)
{
    PlayTeleportSound(kTeleportSound, 1.0f);
    StartCoroutine(TeleportAvatarRoutine(node, true));
}

void GameContext::OnTeleportRequested(Ref<MapNodeBase> node, bool stopFirst)
{
    if (Leaving || node == nullptr)
        return;
    StartCoroutine(TeleportAvatarRoutine(node, stopFirst));
}

ScriptRuntime::IEnumerator GameContext::TeleportAvatarRoutine(Ref<MapNodeBase> node, bool stopFirst)
{
    SetReturnState(PathFinder->transform()->position(), CameraAngleIndex);
    if (GameEvents::Current() != nullptr)
        GameEvents::SaveClock(true);
    PathFinder->SetAcceptsInput(false);
    if (stopFirst)
        PathFinder->StopWalk(true, true);
    if (Ref<GameHud> hud = GameHud::Instance(); hud != nullptr)
        hud->FadeOut();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kTeleportCoverSeconds);

    // The follow jumps with the avatar instead of gliding across the map.
    Ref<MapCameraFollow> follow = TouchCamera != nullptr ? TouchCamera->get_Follow() : nullptr;
    const bool smooth = follow != nullptr && follow->Smooth;
    if (follow != nullptr)
        follow->Smooth = false;
    PathFinder->transform()->set_position(node->transform()->position());
    PathFinder->SetAvatarNode(node);
    PathFinder->StopWalk(true, true);
    if (Ref<GameHud> hud = GameHud::Instance(); hud != nullptr)
        hud->FadeIn();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    if (follow != nullptr)
        follow->Smooth = smooth;
    PathFinder->SetAcceptsInput(true);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapTeleportOnArrival, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapTeleportOnArrival")
{
    c.Field("Context", &Game::Map::MapTeleportOnArrival::Context);
    c.Field("Destination", &Game::Map::MapTeleportOnArrival::Destination);
    c.Method("Arrive", &Game::Map::MapTeleportOnArrival::Arrive);
}
