#pragma once
// A node of the district map's walkable graph: a behaviour on a game object of the map
// scene, whose world position is its transform's. Each node lists the nodes it links to;
// at wake-up it works out the direction (degrees in the ground plane, atan2 of the z over
// the x difference, 0 along +x and 90 along +z) and the length of each of those edges,
// kept in two lists parallel to the neighbours. Links are directed: an edge walked both
// ways is listed at both ends; only temporary nodes (made where the avatar stops on an
// edge or a tap points between two nodes) are linked in code, always at both ends.
//
// The node also carries what happens when the avatar arrives on it (stop, message, scene
// change, unlock, camera zoom, conversation, music, sound) and the scratch fields of the
// path searches.

#include "Game/Core/Services/GameMessages.h"
#include "Game/Map/MapSceneParts.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapNode;

// A per-neighbour distance that replaces one of the path finder's thresholds.
class MapNodeLinkSetting : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<MapNode> Node;
    float Distance;
};

// Published on the game's message hub when the avatar arrives on a node that sends one:
// the node's text and a number (0).
class MapNodeMessage : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<System::String> text, int32_t number)
    {
        Text = std::move(text);
        Number = number;
    }

    ScriptRuntime::Ref<System::String> Text;
    int32_t Number;
};

// One step of the avatar's route: the node to walk to next.
class MapPathStep : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<MapNode> node) { Node = std::move(node); }
    static ScriptRuntime::Ref<MapPathStep> For(ScriptRuntime::Ref<MapNode> node);

    ScriptRuntime::Ref<MapNode> Node;
};

class MapNode : public MapNodeBase
{
public:
    using NodeList = System::Collections::Generic::List<ScriptRuntime::Ref<MapNode>>;
    using FloatList = System::Collections::Generic::List<float>;
    using LinkSettingList = System::Collections::Generic::List<ScriptRuntime::Ref<MapNodeLinkSetting>>;

    static constexpr float kDegreesPerRadian = 57.29578f;

    // Direction in degrees from one position to another in the ground plane.
    static float AngleBetween(NuvroEngine::Vector3 from, NuvroEngine::Vector3 to);

    void ctor();
    // Fills the angle and distance lists and resets the search scratch. Distances already
    // in the list (entered in the scene) stay in front, so they are the ones found by
    // index; the computed ones follow them.
    void Awake();

    // Links the other node with the computed angle and distance; nothing for none.
    void AddNeighbour(ScriptRuntime::Ref<MapNode> other);
    // Appends the link unless the other node is already a neighbour.
    void AddNeighbour(ScriptRuntime::Ref<MapNode> other, float angle, float distance);
    // Unlinks the other node. A temporary node that loses its temporary partner is linked
    // with its fallback both ways, so that it stays tied to the permanent graph.
    void RemoveNeighbour(ScriptRuntime::Ref<MapNode> other);
    // The stored edge length, -1 when the other node is no neighbour or has no length.
    float GetDistanceTo(const ScriptRuntime::Ref<MapNode>& other) const;
    // Index of the first neighbour whose angle differs by strictly less than the
    // tolerance (plain difference, no wrap at 180 degrees); -1 for none.
    int32_t FindNeighbourByAngle(float angle, float tolerance) const;
    // A neighbour, or the fallback; false for none.
    bool IsLinkedTo(const ScriptRuntime::Ref<MapNode>& other) const;
    int32_t IndexOfNeighbour(const ScriptRuntime::Ref<MapNode>& other) const;
    // The first link setting for the node, or none.
    ScriptRuntime::Ref<MapNodeLinkSetting> LinkSettingFor(const ScriptRuntime::Ref<MapNode>& node) const;

    NuvroEngine::Vector3 Position();
    int32_t NeighbourCount() const { return Neighbours != nullptr ? Neighbours->Count() : 0; }

    bool get_IsTemporary() const { return IsTemporary; }
    bool IsTemporaryNode() const override { return IsTemporary; }
    void set_IsTemporary(bool value) { IsTemporary = value; }
    bool get_IsStop() const { return IsStop; }
    void set_IsStop(bool value) override { IsStop = value; }
    bool get_IsAccessible() const { return IsAccessible; }
    void set_IsAccessible(bool value) { IsAccessible = value; }
    float get_PathDistance() const { return PathDistance; }
    void set_PathDistance(float value) { PathDistance = value; }
    bool get_Visited() const { return Visited; }
    void set_Visited(bool value) { Visited = value; }
    ScriptRuntime::Ref<MapNode> get_FallbackNeighbour() const { return FallbackNeighbour; }
    void set_FallbackNeighbour(ScriptRuntime::Ref<MapNode> value) { FallbackNeighbour = std::move(value); }

    bool IsStop;
    bool SendsMessage;
    ScriptRuntime::Ref<System::String> MessageText;
    bool ChangesScene;
    ScriptRuntime::Ref<System::String> TargetScene;
    ScriptRuntime::Ref<System::String> TargetSpawnName;
    bool TargetStartFlag;
    bool UnlocksKey;
    ScriptRuntime::Ref<System::String> UnlockKey;
    bool OverridesCameraZoom;
    float CameraZoom;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> StopBehaviour;
    ScriptRuntime::Ref<NodeList> Neighbours;
    ScriptRuntime::Ref<FloatList> NeighbourAngles;
    ScriptRuntime::Ref<FloatList> NeighbourDistances;
    // The conversation asset the scene controller plays on arrival.
    ScriptRuntime::Ref<NuvroEngine::Object> Conversation;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> Music;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> NightMusic;
    ScriptRuntime::Ref<System::String> ArrivalSound;
    ScriptRuntime::Ref<System::String> ArrivalSoundGroup;
    bool UsesLinkSettings;
    ScriptRuntime::Ref<LinkSettingList> LinkSettings;
    ScriptRuntime::Ref<MapNode> FallbackNeighbour;
    bool IsAccessible;
    bool IsTemporary;
    float PathDistance;
    bool Visited;
    // Scratch of the route search: the node whose edge last lowered PathDistance.
    MapNode* SearchPrevious = nullptr;
};
} // namespace Game::Map
