/*
 * Chooses one of the scene's hunt layouts at random and spawns its pickups and tickets from the
 * object pool. Start collects the layouts and activates them so that each one's Awake gathers its
 * spawn points, then hides the whole tree. SpawnLayout works on those kept arrays; before Start
 * has collected them it returns two empty lists. A layout is a candidate only if its points all
 * lie on nodes in the path finder's list. A pickup point's settings are written into the pooled
 * pickup, which reads its path when the hunt starts.
 */
#include "Game/Map/Hunt/TicketHuntLayouts.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/Hunt/SpeedPickup.h"
#include "Game/Map/MapTuning.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<TicketHuntLayouts> s_Layouts;

// The nodes in address order, so that each layout point's test is a binary search.
std::vector<const MapNode*> SortedNodes(const Ref<MapPathfinder::NodeList>& nodes)
{
    std::vector<const MapNode*> sorted;
    sorted.reserve(nodes != nullptr ? static_cast<size_t>(nodes->Count()) : 0);
    for (int32_t i = 0; nodes != nullptr && i < nodes->Count(); ++i)
        sorted.push_back((*nodes)[i].Get());
    // std::less orders unrelated pointers, which a plain < does not promise; the binary search in
    // SpawnLayout must use the same order.
    std::sort(sorted.begin(), sorted.end(), std::less<const MapNode*>());
    return sorted;
}
} // namespace

void PickupSpawnPoint::ctor()
{
    // A patrolling point without waypoints thus passes on an empty list, for which StartPatrol
    // logs its error; on a null list it would return silently.
    waypoints = ScriptRuntime::New<NodeList>();
}

void TicketHuntLayout::Awake()
{
    // Searching for the base class puts pickup and ticket points into one array, inactive ones
    // included; SpawnLayout tells them apart by cast.
    spawnPoints = GetComponentsInChildren<HuntSpawnPoint>(true);
}

Ref<TicketHuntLayouts> TicketHuntLayouts::Instance()
{
    return Ref<TicketHuntLayouts>(s_Layouts.Get());
}

void TicketHuntLayouts::ResetStatics()
{
    s_Layouts.Clear();
}

void TicketHuntLayouts::Awake()
{
    s_Layouts.Set(Ref<TicketHuntLayouts>(this));
}

void TicketHuntLayouts::OnDestroy()
{
    s_Layouts.Clear();
}

ScriptRuntime::IEnumerator TicketHuntLayouts::Start()
{
    co_yield nullptr;
    layouts = GetComponentsInChildren<TicketHuntLayout>(true);
    // Activation lets each layout's Awake fill spawnPoints. A layout left with a null array would
    // pass SpawnLayout's node test, having no point to fail it, and could be chosen with nothing
    // to spawn.
    for (int32_t i = 0; i < layouts->Length(); ++i)
        (*layouts)[i]->gameObject()->SetActive(true);
    co_yield nullptr;
    // The spawn points are never seen in play.
    gameObject()->SetActive(false);
}

void TicketHuntLayouts::SpawnLayout(Ref<ObjectList>& pickups, Ref<ObjectList>& tickets)
{
    // Both lists are replaced before any early return, so the caller gets empty lists rather than
    // null or those of an earlier call.
    pickups = ScriptRuntime::New<ObjectList>();
    tickets = ScriptRuntime::New<ObjectList>();
    Ref<GameContext> context = GameContext::Instance();
    auto* finder = context != nullptr ? dynamic_cast<MapPathfinder*>(context->PathFinder.Get()) : nullptr;
    if (finder == nullptr || layouts == nullptr)
        return;
    const std::vector<const MapNode*> reachable = SortedNodes(finder->GetNodesByDistance());
    std::vector<Ref<TicketHuntLayout>> candidates;
    for (int32_t i = 0; i < layouts->Length(); ++i)
        candidates.push_back((*layouts)[i]);
    // Going from the back, an erase shifts only layouts already tested: of three, dropping index 1
    // moves the third to 1 and the loop goes on at 0.
    for (size_t i = candidates.size(); i-- > 0;)
    {
        const Ref<TicketHuntLayout::PointArray>& points = candidates[i]->spawnPoints;
        for (int32_t p = 0; points != nullptr && p < points->Length(); ++p)
            if (!std::binary_search(reachable.begin(), reachable.end(), static_cast<const MapNode*>((*points)[p]->node.Get()), std::less<const MapNode*>()))
            {
                // One point off the list drops the whole layout. The break has to follow at once,
                // since points refers into the erased element.
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    if (candidates.empty())
        return;
    // The upper bound is exclusive: three candidates give index 0, 1 or 2.
    const Ref<TicketHuntLayout>& chosen = candidates[static_cast<size_t>(NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size())))];
    MapTuning* tuning = MapTuning::Installed();
    Ref<TicketHuntSettings> settings = tuning != nullptr ? tuning->HuntSettings() : nullptr;
    const Ref<TicketHuntLayout::PointArray>& points = chosen->spawnPoints;
    for (int32_t p = 0; points != nullptr && p < points->Length(); ++p)
    {
        const Ref<HuntSpawnPoint>& point = (*points)[p];
        const NuvroEngine::Vector3 at = point->node != nullptr ? point->node->transform()->position() : NuvroEngine::Vector3{};
        if (auto* pickupPoint = dynamic_cast<PickupSpawnPoint*>(point.Get()); pickupPoint != nullptr)
        {
            Ref<NuvroEngine::GameObject> spawned = Game::Core::ObjectPool::Spawn(System::String::New(kPickupPath), at);
            Ref<SpeedPickup> pickup = spawned != nullptr ? spawned->GetComponent<SpeedPickup>() : nullptr;
            if (pickup == nullptr)
                continue;
            pickup->kind = pickupPoint->kind;
            // Written for standing pickups too: a reused one may still hold an old path, which
            // StartPatrol ignores only while patrols is unset.
            pickup->patrols = pickupPoint->patrols;
            pickup->waypointMode = pickupPoint->waypointMode;
            if (pickupPoint->patrols)
            {
                // The list is shared with the spawn point, not copied; the patrol only reads it.
                pickup->waypoints = pickupPoint->waypoints;
                // The patrol begins at the node the pickup is spawned on, so that node has to be
                // among the waypoints or StartPatrol logs an error and the pickup stands still.
                pickup->startWaypoint = pickupPoint->node;
                pickup->reverse = pickupPoint->reverse;
                // A speed set on the point wins over the hunt's settings; with neither, the pickup
                // keeps the speed it has. Without a custom speed, a kind other than boost takes
                // the slow patrol speed.
                if (pickupPoint->customSpeed)
                    pickup->speed = pickupPoint->speed;
                else if (settings != nullptr)
                    pickup->speed = pickupPoint->kind == SpeedPickup::kBoost ? settings->get_BoostPatrolSpeed() : settings->get_SlowPatrolSpeed();
            }
            pickups->Add(spawned);
        }
        else if (dynamic_cast<TicketSpawnPoint*>(point.Get()) != nullptr)
        {
            if (Ref<NuvroEngine::GameObject> ticket = Game::Core::ObjectPool::Spawn(System::String::New(kTicketPath), at); ticket != nullptr)
                tickets->Add(ticket);
        }
    }
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::HuntSpawnPoint, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "HuntSpawnPoint")
{
    using Game::Map::HuntSpawnPoint;
    c.Field("node", &HuntSpawnPoint::node);
}

// Registers no fields of its own: the type alone tells SpawnLayout to place a ticket at the node.
NUVRO_SCRIPT_CLASS(Game::Map::TicketSpawnPoint, Game::Map::HuntSpawnPoint, "Game.Map.dll", "Game.Map", "TicketSpawnPoint")
{
}

NUVRO_SCRIPT_CLASS(Game::Map::PickupSpawnPoint, Game::Map::HuntSpawnPoint, "Game.Map.dll", "Game.Map", "PickupSpawnPoint")
{
    using Game::Map::PickupSpawnPoint;
    c.Method("ctor", &PickupSpawnPoint::ctor);
    c.Field("kind", &PickupSpawnPoint::kind);
    c.Field("patrols", &PickupSpawnPoint::patrols);
    c.Field("waypoints", &PickupSpawnPoint::waypoints);
    c.Field("reverse", &PickupSpawnPoint::reverse);
    c.Field("customSpeed", &PickupSpawnPoint::customSpeed);
    c.Field("speed", &PickupSpawnPoint::speed);
    c.Field("waypointMode", &PickupSpawnPoint::waypointMode);
}

NUVRO_SCRIPT_CLASS(Game::Map::TicketHuntLayout, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TicketHuntLayout")
{
    using Game::Map::TicketHuntLayout;
    c.Field("spawnPoints", &TicketHuntLayout::spawnPoints);
    c.Method("Awake", &TicketHuntLayout::Awake);
}

NUVRO_SCRIPT_CLASS(Game::Map::TicketHuntLayouts, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TicketHuntLayouts")
{
    using Game::Map::TicketHuntLayouts;
    c.Field("layouts", &TicketHuntLayouts::layouts);
    c.Method("Awake", &TicketHuntLayouts::Awake);
    c.Method("OnDestroy", &TicketHuntLayouts::OnDestroy);
    c.Method("Start", &TicketHuntLayouts::Start);
}
