/*
 * Keeps the links of a map graph node and answers questions about them. Neighbours, angles and
 * distances sit in separate lists joined by index, so a lookup first finds the neighbour's index
 * and then reads the other list. Awake fills the lists from world positions, and AddNeighbour and
 * RemoveNeighbour change them later. Each call edits this node's lists, so a two-way link takes a
 * call at both ends; the exception is the fallback relink in RemoveNeighbour, which does both
 * itself.
 */
#include "Game/Map/Navigation/MapNode.h"

#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

Ref<MapPathStep> MapPathStep::For(Ref<MapNode> node)
{
    return ScriptRuntime::New<MapPathStep>(std::move(node));
}

// The result lies between -180 and 180, and height is ignored. From the origin, (1, 0, 1) gives
// atan2(1, 1) = 0.785 radians, or 45 degrees, and (0, 0, -3) gives -90.
float MapNode::AngleBetween(NuvroEngine::Vector3 from, NuvroEngine::Vector3 to)
{
    return std::atan2(to.z - from.z, to.x - from.x) * kDegreesPerRadian;
}

void MapNode::ctor()
{
    CameraZoom = 12.0f;
    TargetScene = System::String::New("");
    TargetSpawnName = System::String::New("");
    Neighbours = ScriptRuntime::New<NodeList>();
    NeighbourAngles = ScriptRuntime::New<FloatList>();
    NeighbourDistances = ScriptRuntime::New<FloatList>();
    IsAccessible = true;
    // Infinity stands for a node not yet reached, so the first finite distance a search compares
    // with it is lower.
    PathDistance = std::numeric_limits<float>::infinity();
}

NuvroEngine::Vector3 MapNode::Position()
{
    return transform()->position();
}

void MapNode::Awake()
{
    // The lists may be null here despite ctor, so they are created before the loop uses them.
    if (Neighbours == nullptr)
        Neighbours = ScriptRuntime::New<NodeList>();
    if (NeighbourDistances == nullptr)
        NeighbourDistances = ScriptRuntime::New<FloatList>();
    // Angles are rebuilt from nothing, unlike the distances, which keep what they already hold.
    // With distances 5 and 7 entered and 4 and 6 computed, the list becomes 5, 7, 4, 6, and index
    // 1 still reads 7.
    NeighbourAngles = ScriptRuntime::New<FloatList>();
    NuvroEngine::Vector3 here = Position();
    const int32_t count = Neighbours->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        // Each listed neighbour must be set, as its position is read without a check.
        NuvroEngine::Vector3 there = (*Neighbours)[i]->Position();
        NeighbourAngles->Add(AngleBetween(here, there));
        NeighbourDistances->Add(NuvroEngine::Vector3::Distance(here, there));
    }
    Visited = false;
    PathDistance = std::numeric_limits<float>::infinity();
}

void MapNode::AddNeighbour(Ref<MapNode> other)
{
    if (other == nullptr)
        return;
    NuvroEngine::Vector3 here = Position();
    NuvroEngine::Vector3 there = other->Position();
    // The angle ignores height but the distance is the full 3D length, so a sloped edge is longer
    // than its ground projection.
    AddNeighbour(other, AngleBetween(here, there), NuvroEngine::Vector3::Distance(here, there));
}

void MapNode::AddNeighbour(Ref<MapNode> other, float angle, float distance)
{
    // A repeated link keeps its first angle and distance; the new values are dropped, not updated.
    if (Neighbours->Contains(other))
        return;
    Neighbours->Add(other);
    NeighbourAngles->Add(angle);
    NeighbourDistances->Add(distance);
}

void MapNode::RemoveNeighbour(Ref<MapNode> other)
{
    // The index is taken before anything is removed, because the same position is then cut from
    // all three lists. An unknown node returns here, so the fallback relink below runs only when a
    // link was really removed.
    const int32_t index = Neighbours->IndexOf(other);
    if (index < 0)
        return;
    Neighbours->RemoveAt(index);
    // The angle and distance lists can be shorter than the neighbours, so each is checked on its
    // own.
    if (index < NeighbourAngles->Count())
        NeighbourAngles->RemoveAt(index);
    if (index < NeighbourDistances->Count())
        NeighbourDistances->RemoveAt(index);
    // Both nodes must be temporary: losing a permanent neighbour doesn't bring in the fallback.
    if (IsTemporary && other != nullptr && other->IsTemporary && FallbackNeighbour != nullptr)
    {
        Ref<MapNode> self(this);
        AddNeighbour(FallbackNeighbour);
        // The reverse link is computed from the fallback's side, so its angle points the opposite
        // way.
        if (!FallbackNeighbour->Neighbours->Contains(self))
            FallbackNeighbour->AddNeighbour(self);
    }
}

float MapNode::GetDistanceTo(const Ref<MapNode>& other) const
{
    const int32_t index = IndexOfNeighbour(other);
    // A neighbour whose index lies past the stored distances also gives -1, so callers must test
    // for a negative value before adding it to a path length.
    if (index < 0 || index >= NeighbourDistances->Count())
        return -1.0f;
    return (*NeighbourDistances)[index];
}

int32_t MapNode::FindNeighbourByAngle(float angle, float tolerance) const
{
    const int32_t count = NeighbourAngles->Count();
    // A stored 90 against a wanted 85 with tolerance 5 doesn't match, since 5 is not less than 5.
    // Angles 179 and -179 differ by 358 here, though they point almost the same way.
    for (int32_t i = 0; i < count && i < Neighbours->Count(); ++i)
        if (std::fabs((*NeighbourAngles)[i] - angle) < tolerance)
            return i;
    return -1;
}

bool MapNode::IsLinkedTo(const Ref<MapNode>& other) const
{
    // Without this test, a null argument would equal an unset fallback below and count as linked.
    if (other.Get() == nullptr)
        return false;
    if (IndexOfNeighbour(other) >= 0)
        return true;
    return FallbackNeighbour.Get() == other.Get();
}

int32_t MapNode::IndexOfNeighbour(const Ref<MapNode>& other) const
{
    if (Neighbours == nullptr)
        return -1;
    return Neighbours->IndexOf(other);
}

Ref<MapNodeLinkSetting> MapNode::LinkSettingFor(const Ref<MapNode>& node) const
{
    if (LinkSettings == nullptr)
        return nullptr;
    for (int32_t i = 0; i < LinkSettings->Count(); ++i)
    {
        Ref<MapNodeLinkSetting> setting = (*LinkSettings)[i];
        // Nodes are compared by identity, and empty slots in the list are passed over.
        if (setting != nullptr && setting->Node.Get() == node.Get())
            return setting;
    }
    return nullptr;
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapNodeLinkSetting, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapNodeLinkSetting")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Node", &Game::Map::MapNodeLinkSetting::Node);
    c.Field("Distance", &Game::Map::MapNodeLinkSetting::Distance);
}

NUVRO_SCRIPT_CLASS(Game::Map::MapNodeMessage, Game::Core::GameMessage, "Game.Map.dll", "Game.Map", "MapNodeMessage")
{
    c.Field("Text", &Game::Map::MapNodeMessage::Text);
    c.Field("Number", &Game::Map::MapNodeMessage::Number);
    c.Method("ctor", &Game::Map::MapNodeMessage::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Map::MapPathStep, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapPathStep")
{
    c.Field("Node", &Game::Map::MapPathStep::Node);
    c.Method("ctor", &Game::Map::MapPathStep::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Map::MapNode, Game::Map::MapNodeBase, "Game.Map.dll", "Game.Map", "MapNode")
{
    using Game::Map::MapNode;
    using ScriptRuntime::Ref;
    c.Field("IsStop", &MapNode::IsStop);
    c.Field("SendsMessage", &MapNode::SendsMessage);
    c.Field("MessageText", &MapNode::MessageText);
    c.Field("ChangesScene", &MapNode::ChangesScene);
    c.Field("TargetScene", &MapNode::TargetScene);
    c.Field("TargetSpawnName", &MapNode::TargetSpawnName);
    c.Field("TargetStartFlag", &MapNode::TargetStartFlag);
    c.Field("UnlocksKey", &MapNode::UnlocksKey);
    c.Field("UnlockKey", &MapNode::UnlockKey);
    c.Field("OverridesCameraZoom", &MapNode::OverridesCameraZoom);
    c.Field("CameraZoom", &MapNode::CameraZoom);
    c.Field("StopBehaviour", &MapNode::StopBehaviour);
    c.Field("Neighbours", &MapNode::Neighbours);
    c.Field("NeighbourAngles", &MapNode::NeighbourAngles);
    c.Field("NeighbourDistances", &MapNode::NeighbourDistances);
    c.Field("Conversation", &MapNode::Conversation);
    c.Field("Music", &MapNode::Music);
    c.Field("NightMusic", &MapNode::NightMusic);
    c.Field("ArrivalSound", &MapNode::ArrivalSound);
    c.Field("ArrivalSoundGroup", &MapNode::ArrivalSoundGroup);
    c.Field("UsesLinkSettings", &MapNode::UsesLinkSettings);
    c.Field("LinkSettings", &MapNode::LinkSettings);
    c.Field("FallbackNeighbour", &MapNode::FallbackNeighbour);
    c.Field("IsAccessible", &MapNode::IsAccessible);
    c.Field("IsTemporary", &MapNode::IsTemporary);
    c.Field("PathDistance", &MapNode::PathDistance);
    c.Field("Visited", &MapNode::Visited);
    c.Method("Awake", &MapNode::Awake);
    // AddNeighbour is overloaded, so the cast selects which version each registration binds.
    c.Method("AddNeighbour", static_cast<void (MapNode::*)(Ref<MapNode>)>(&MapNode::AddNeighbour));
    c.Method("AddNeighbour", static_cast<void (MapNode::*)(Ref<MapNode>, float, float)>(&MapNode::AddNeighbour));
    c.Method("RemoveNeighbour", &MapNode::RemoveNeighbour);
    c.Method("GetDistanceTo", &MapNode::GetDistanceTo);
    c.Method("FindNeighbourByAngle", &MapNode::FindNeighbourByAngle);
    c.Method("IsLinkedTo", &MapNode::IsLinkedTo);
    c.Method("get_IsTemporary", &MapNode::get_IsTemporary);
    // IsTemporaryNode and set_IsStop override base class methods, so they are registered as
    // virtual.
    c.Method("IsTemporaryNode", &MapNode::IsTemporaryNode).Virtual();
    c.Method("set_IsTemporary", &MapNode::set_IsTemporary);
    c.Method("set_IsStop", &MapNode::set_IsStop).Virtual();
    c.Method("get_IsAccessible", &MapNode::get_IsAccessible);
    c.Method("set_IsAccessible", &MapNode::set_IsAccessible);
    c.Method("get_PathDistance", &MapNode::get_PathDistance);
    c.Method("set_PathDistance", &MapNode::set_PathDistance);
    c.Method("get_Visited", &MapNode::get_Visited);
    c.Method("set_Visited", &MapNode::set_Visited);
    c.Method("get_FallbackNeighbour", &MapNode::get_FallbackNeighbour);
    c.Method("set_FallbackNeighbour", &MapNode::set_FallbackNeighbour);
}
