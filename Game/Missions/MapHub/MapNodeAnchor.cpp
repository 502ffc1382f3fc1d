/*
 * Finds the map node nearest to this object and keeps it in the node field. FindNode changes
 * nothing while the map is not ready, so it can be called again later.
 */
#include "Game/Missions/MapHub/MapNodeAnchor.h"

#include "Game/Map/GameContext.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Missions
{
void MapNodeAnchor::ctor()
{
    list = ScriptRuntime::New<ObjectList>();
    reach = 0.1f;
}

void MapNodeAnchor::FindNode()
{
    // A node that is already set is kept, even if the object has moved since.
    if (node.Get() != nullptr || locked)
        return;
    const ScriptRuntime::Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    if (context == nullptr)
        return;
    // An empty list counts as not ready, so no search is made.
    if (const ScriptRuntime::Ref<Game::Map::GameContext::NodeList>& nodes = context->get_MapNodes(); nodes.Get() == nullptr || nodes->Count() == 0)
        return;
    // The search starts from the object's world position at the time of the call.
    node = context->FindNearestNode(true, transform()->position());
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::MapNodeAnchor, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MapNodeAnchor")
{
    using Game::Missions::MapNodeAnchor;
    c.Field("list", &MapNodeAnchor::list);
    c.Field("node", &MapNodeAnchor::node);
    c.Field("locked", &MapNodeAnchor::locked);
    c.Field("reach", &MapNodeAnchor::reach);
    c.Method("ctor", &MapNodeAnchor::ctor);
    c.Method("FindNode", &MapNodeAnchor::FindNode);
}
