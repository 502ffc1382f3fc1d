// The scene controller's ways off the map and its walk-and-use. Leaving saves where the
// avatar stands (its position's text and the scene's name), the map clock and, for a
// building, the return position and camera angle, raises Leaving once and loads the next
// scene; nothing leaves twice. A tapped object is used at once when the avatar stands at
// it or on its node, else the avatar walks to the node and uses it on arrival.

#include "Game/Map/GameContext.h"

#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"

namespace Game::Map
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

void GameContext::SaveAvatarPlace()
{
    Game::Figures::SaveSystem::SetString(kAvatarPositionKey, PathFinder->transform()->position().ToString()->ToUtf8());
    Game::Figures::SaveSystem::SetString(kAvatarSceneKey,
                                         System::String::Utf8Of(NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name()));
}

void GameContext::EnterBuilding()
{
    if (Leaving)
        return;
    SetReturnState(PathFinder->transform()->position(), CameraAngleIndex);
    SaveAvatarPlace();
    if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
    {
        GameEvents::SaveClock(true);
        hub->CompleteCurrentTask();
    }
    RaiseLeaving();
    Game::FrontEnd::SceneLoader::LoadScene(kBuildingSceneName, true);
}

void GameContext::LeaveWithClockMovedOn()
{
    SaveAvatarPlace();
    GameEvents::SaveClock(true);
    if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
        hub->CompleteCurrentTask();
    if (MapPlayerProgress* progress = MapPlayerProgress::Installed(); progress != nullptr)
        progress->AdvanceTimeOfDay(kMapTimeOnLeaving);
    RaiseLeaving();
}

void GameContext::ChangeScene(Ref<System::String> sceneName, Ref<System::String> spawnObjectName, bool startedAtStartNode)
{
    if (Leaving)
        return;
    PathFinder->StopWalk(true, true);
    LeaveWithClockMovedOn();
    if (!System::String::Utf8Of(spawnObjectName).empty())
        SetSpawnObjectName(System::String::Utf8Of(spawnObjectName));
    SetStartedAtStartNode(startedAtStartNode);
    Game::FrontEnd::SceneLoader::LoadScene(System::String::Utf8Of(sceneName), true);
}

void MapWalkAndUse::Arrive()
{
    Context->WalkToAndUse(Target, Node, UsesWithoutNode, Use);
}

void GameContext::WalkToAndUse(Ref<NuvroEngine::Transform> target, Ref<MapNodeBase> node, bool usesWithoutNode, UseAction use)
{
    if (!CanInteract())
        return;
    const Vector3 targetPosition = target->position();
    if (node == nullptr)
    {
        if (usesWithoutNode)
        {
            if (use)
                use();
            return;
        }
        node = FindNearestNode(false, targetPosition);
    }
    const Vector3 avatar = PathFinder->transform()->position();
    if (Vector3::Distance(avatar, targetPosition) <= kUseReach || (node != nullptr && Vector3::Distance(avatar, node->transform()->position()) < kNodeReach))
    {
        PathFinder->StopWalk(true, true);
        if (use)
            use();
        return;
    }
    Ref<MapWalkAndUse> arrival = ScriptRuntime::New<MapWalkAndUse>();
    arrival->Context = Ref<GameContext>(this);
    arrival->Target = target;
    arrival->Node = node;
    arrival->UsesWithoutNode = usesWithoutNode;
    arrival->Use = use;
    TouchCamera->ShowCloseView(true);
    PathFinder->WalkTo(node, MapPathfinderBase::ArrivalAction(arrival, &MapWalkAndUse::Arrive));
}

namespace
{
void TraverseMapWalkAndUse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<MapWalkAndUse*>(object)->Use.VisitReferences(visitor);
}
} // namespace
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapWalkAndUse, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapWalkAndUse")
{
    c.Field("Context", &Game::Map::MapWalkAndUse::Context);
    c.Field("Target", &Game::Map::MapWalkAndUse::Target);
    c.Field("Node", &Game::Map::MapWalkAndUse::Node);
    c.Field("UsesWithoutNode", &Game::Map::MapWalkAndUse::UsesWithoutNode);
    c.Method("Arrive", &Game::Map::MapWalkAndUse::Arrive);
    c.Traverse(&Game::Map::TraverseMapWalkAndUse);
}
