#pragma once
// Hand-made placements of the ticket hunt: a layout is a scene object whose children are
// spawn points of tickets and speed pickups at map nodes; the scene's one holder of the
// layouts picks, at random, a layout whose nodes the avatar can all reach and spawns its
// objects from the pool. The holder hides itself once the layouts have their points.

#include <cstdint>

#include "Game/Map/Navigation/MapNode.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class HuntSpawnPoint : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<MapNode> node;
};

class TicketSpawnPoint : public HuntSpawnPoint
{
};

class PickupSpawnPoint : public HuntSpawnPoint
{
public:
    using NodeList = System::Collections::Generic::List<ScriptRuntime::Ref<MapNode>>;

    void ctor();

    uint8_t kind;
    bool patrols;
    ScriptRuntime::Ref<NodeList> waypoints;
    bool reverse;
    bool customSpeed;
    float speed;
    int32_t waypointMode;
};

class TicketHuntLayout : public NuvroEngine::NovaBehaviour
{
public:
    using PointArray = ScriptRuntime::Array<ScriptRuntime::Ref<HuntSpawnPoint>>;

    // Collects the spawn points among the children, inactive ones too.
    void Awake();

    ScriptRuntime::Ref<PointArray> spawnPoints;
};

class TicketHuntLayouts : public NuvroEngine::NovaBehaviour
{
public:
    using LayoutArray = ScriptRuntime::Array<ScriptRuntime::Ref<TicketHuntLayout>>;
    using ObjectList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    static constexpr const char* kTicketPath = "Map/HuntTicket";
    static constexpr const char* kPickupPath = "Map/SpeedPickup";

    static ScriptRuntime::Ref<TicketHuntLayouts> Instance();
    static void ResetStatics();

    void Awake();
    void OnDestroy();
    ScriptRuntime::IEnumerator Start();
    // Spawns the objects of one layout whose nodes are all reachable, chosen at random; both
    // lists stay empty when no layout qualifies.
    void SpawnLayout(ScriptRuntime::Ref<ObjectList>& pickups, ScriptRuntime::Ref<ObjectList>& tickets);

    ScriptRuntime::Ref<LayoutArray> layouts;
};
} // namespace Game::Map
