#pragma once
// The district map's ticket hunt as the bundle carries it.
//
// WriteMapHuntAssets: the hunt's settings at the asset registry's path (manifest line
// map.hunt-settings "<seconds> <seconds per ticket> <normal speed> <boost speed> <slow
// speed> <boost seconds> <slow seconds> <boost patrol speed> <slow patrol speed>"; the
// tickets and pickups are placed by the scene's layouts); the pooled prefabs at the paths
// the hunt spawns them from: the ticket and the speed pickup (each a block on the trigger
// layer the avatar's overlap test reads, the pickup with its animator's idle and collect
// states), the 3-2-1 display and the last-seconds display (each a text and an animator
// with the states the hunt plays); and every sound the hunt plays (its ambient names
// among them) as a silent clip. Without map.hunt-settings the bundle has no hunt.
//
// AddMapHunt: the scene's hunt controller (with its music, a silent clip) on a "TicketHunt"
// child of the root and the holder of its layouts on a "HuntLayouts" child, one layout per
// map.hunt-layout line "<name> <point>...": each point "ticket@<node>", "boost@<node>" or
// "slow@<node>", a pickup's patrol following as ">" and its waypoints joined by ">" (a path
// that ends on its first waypoint loops, any other goes back and forth). True when the
// bundle has no hunt; false, with the failure noted, when a line does not fit.

#include <string>
#include <vector>

#include "Game/Map/Navigation/MapNode.h"
#include "ScriptApi/CoreModule/GameObject.h"

class GameContentWriter;

namespace NuvroEngine
{
class Material;
class Mesh;
}

void WriteMapHuntAssets(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::Mesh>& block, const ScriptRuntime::Ref<NuvroEngine::Material>& ticketMaterial,
                        const ScriptRuntime::Ref<NuvroEngine::Material>& pickupMaterial);
bool AddMapHunt(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::GameObject>& root, const std::vector<ScriptRuntime::Ref<Game::Map::MapNode>>& nodes);
