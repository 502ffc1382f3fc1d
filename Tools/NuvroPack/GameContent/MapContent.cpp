// The district map's ticket pickup and its settings:
// - the pickup settings at the asset registry's path: whether a pickup shows and adds its
//   bonus, and the bonus amount;
// - the pickup prefab: the pickup behaviour and its animator (playing the pickup
//   controller) on the root; "MarkerHolder" holding "Marker", the pickup's map marker;
// - the pickup controller: one layer of states without clips, which must hold the state
//   the pickup plays when it is collected.
//
// - the destination marker at the path the path finder spawns it from: the marker, its
//   animator and the relay of its events on the root; its controller stands in the idle
//   state until the marker cross-fades to its vanish state, whose clip ends with the
//   vanish-end text;
// - the district's walkable graph: a prefab whose children are the map nodes, each linked
//   to the nodes its edges name (an edge is listed at both ends), and the ground pieces:
//   each a flat box collider on the ground layer with its ground kind;
// - the five avatar visuals at the paths the path finder loads them from, each an object
//   of the visual's name with its sprite animation player and the toolkit's animation
//   component it drives;
// - the character sound table: one entry per avatar kind with its voice line lists, and
//   each voice line as a silent clip at its name, where the sound player loads it;
// - the tap sounds of the three grounds, as silent clips;
// - the avatar's swipe sounds: their names in the game settings and each a silent clip
//   in the map's sound folder;
// - the zone music table at the asset registry's path, with its tracks as silent clips;
// - the district map's scene (the scene controller's name for it): the controller on its
//   root with the district's graph, the avatar's path finder and its camera facing (turned
//   to the rig's camera), the touch camera rig and its
//   camera (the scene's main camera), the pointer on the ground, the camera target, the tap marker, the two music sources, the zones and the
//   teleporter pads, each with an animator playing the pads' controller, the six spots
//   encounters appear at (on the start node) with the encounters' music as a silent clip
//   where the controller loads it; the camera clears
//   to the scene's background colour, and the scene's ground pieces, a mark on each node
//   and its avatar are drawn as blocks of one mesh, each ground kind, the marks and the
//   avatar in a colour of their own, lit by the scene's sun, a directional light; the
//   scene also carries the reward screen the missions' content writes;
//
// Manifest lines: map.pickup-shows-bonus (1 or 0), map.pickup-bonus (a number);
// map.pickup-prefab and map.pickup-controller (paths); map.pickup-state
// "<name> <seconds> [<next state>]", one per state, the first the default;
// map.graph-prefab (a path); map.node "<name> <x> <z> [stop] [closed] [scene=<name>]";
// map.edge "<node> <node>";
// map.ground "<name> <kind> <x> <z> <width> <depth>"; map.sound-table (a path);
// map.voice "<character id> <list> <sound name>", the list one of idle, reaction,
// arrival, farewell, morning and evening; map.swipe-sound (a sound name, one per sound,
// may be left out); map.zone-music-prefix (a folder, may be left
// out), map.zone-music-default (a track) and map.zone-music "<zone id> <day track>
// <night track>", one per zone; map.scene-start-node (a map.node name, may be left out with
// the scene), map.scene-camera
// "<tilt in degrees> <distance>", map.scene-zone "<zone id> <x> <z> <width> <depth>", one
// per zone, map.scene-pad "<x> <z> <destination node>" for pad A and "<x> <z>" for pad B
// (both may be left out), map.scene-pad-controller (a path) and map.scene-pad-state
// "<name> <seconds> [<next state>]", one per state, the first the default;
// map.scene-background "<red> <green> <blue> <alpha>"; map.scene-block-mesh (a path, the
// engine's cube); map.scene-shader (a shader of the bundle); map.scene-ground-colour
// "<kind> <red> <green> <blue> <alpha>", one per ground kind; map.scene-avatar-colour and
// map.scene-node-colour "<red> <green> <blue> <alpha>"; map.scene-light "<tilt down>
// <turn> <red> <green> <blue> <intensity>" (degrees; the tilt above 0 up to 90);
// map.encounter-prefab (a path, may be left out): the encounter place's visual, a block in
// the nodes' colour, which the shared configuration's encounter entry names. The scene's
// "Hud" child holds the district HUD (its hub, dial, pages and panels, all panels hidden)
// and the dial's task marker stands at the prefab path the hub loads it from; its
// "GameHud" child is the head-up display with its buttons (blocks in the nodes' colour),
// bar, pop-up and panels (MapGameHudContent.h), and its "TutorialOverlay" child the tutorial's overlay
// (TutorialOverlayContent.h); the map camera leaves the layers of both to their cameras.
// The scene's ticket hunt and what it spawns and plays come from MapHuntContent.h.
// map.scene-marker "<shop code> <x> <z>" (one a shop, may be left out): a shop's building
// with the marker of the shop's place in the place catalogue, its tap area and its badge.

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Game/AbilityEffects/TicketPickup.h"
#include "Game/App/AssetRegistry.h"
#include "Game/App/GameSettings.h"
#include "Game/Map/MapCollectible.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Map/Navigation/CharacterSoundTable.h"
#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/Core/SpriteAnimation/ToolkitSpriteAnimationState.h"
#include "Game/FrontEnd/Views/CameraFacing.h"
#include "Game/Map/Navigation/DestinationMarker.h"
#include "Game/Map/Navigation/GroundSurface.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Map/Navigation/MapNode.h"
#include "Game/Map/Camera/PointerInput.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Missions/MissionDistrictHeader.h"
#include "Game/Missions/MissionEntryWidget.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "Game/Map/MapLocation.h"
#include "Game/Map/Objects/LocationBadge.h"
#include "Game/Map/Objects/MapEntrance.h"
#include "Game/Map/Objects/MapLocationMarker.h"
#include "Game/Map/MissionSpawnPoints.h"
#include "Game/Map/ZoneMusicTable.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "Tools/NuvroPack/GameContent/ContentLook.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"
#include "Tools/NuvroPack/GameContent/MapGameHudContent.h"
#include "Tools/NuvroPack/GameContent/MapHuntContent.h"
#include "Tools/NuvroPack/GameContent/MissionsContent.h"
#include "Tools/NuvroPack/GameContent/TutorialOverlayContent.h"

namespace
{
using Game::AbilityEffects::TicketPickup;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

bool FailMapLine(GameContentWriter& writer, const std::string& message)
{
    writer.Fail(message);
    return false;
}

// How the map scene draws its blocks: one mesh, a material per ground kind and the
// material of the nodes' marks.
struct DistrictLook
{
    Ref<NuvroEngine::Mesh> block;
    std::map<int32_t, Ref<NuvroEngine::Material>> grounds;
    Ref<NuvroEngine::Material> node;
};

void WritePickupConfig(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string shows = manifest.Text("map.pickup-shows-bonus");
    const std::string amountText = manifest.Text("map.pickup-bonus");
    float amount = 0.0f;
    std::istringstream amountField(amountText);
    std::string extra;
    if ((shows != "1" && shows != "0") || !(amountField >> amount) || amountField >> extra)
    {
        writer.Fail("the manifest's map.pickup-shows-bonus \"" + shows + "\" is not 1 or 0, or its map.pickup-bonus \"" + amountText + "\" is no number");
        return;
    }
    Ref<Game::Core::PickupConfig> config = writer.NewAsset<Game::Core::PickupConfig>(Game::Core::AssetRegistry::kPickupConfigPath);
    if (config == nullptr)
        return;
    config->ShowsBonus = shows == "1";
    config->BonusAmount = amount;
}

Ref<NuvroEngine::RuntimeAnimatorController> WritePickupController(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("map.pickup-controller");
    std::vector<GameContentWriter::AnimatorState> states;
    bool played = false;
    for (const std::string& line : manifest.List("map.pickup-state"))
    {
        std::istringstream fields(line);
        GameContentWriter::AnimatorState state;
        std::string extra;
        if (!(fields >> state.name >> state.seconds) || (fields >> state.next && fields >> extra))
        {
            writer.Fail("the manifest's map.pickup-state \"" + line + "\" is not \"<name> <seconds> [<next state>]\"");
            return nullptr;
        }
        played = played || state.name == TicketPickup::kPickupStateName;
        states.push_back(state);
    }
    if (!played)
    {
        writer.Fail(std::string("the ticket pickup plays the state ") + TicketPickup::kPickupStateName + ", which map.pickup-state does not list");
        return nullptr;
    }
    return writer.NewAnimatorController(path, states);
}

void WritePickupPrefab(GameContentWriter& writer, const Ref<NuvroEngine::RuntimeAnimatorController>& controller)
{
    const std::string path = writer.Manifest().Text("map.pickup-prefab");
    if (controller == nullptr)
        return;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<GameObject> holder = GameContentWriter::NewChild(root, "MarkerHolder");
    Ref<GameObject> marker = GameContentWriter::NewChild(holder, "Marker");
    Ref<TicketPickup> pickup = root->AddComponent<TicketPickup>();
    Ref<Game::Map::MapMarker> reference = marker->AddComponent<Game::Map::MapMarker>();
    if (pickup == nullptr || reference == nullptr)
        return writer.Fail("the prefab " + path + " lacks its pickup behaviour or its marker");
    reference->MarkerObject = marker;
    pickup->Marker = reference;
    pickup->Animator = root->AddComponent<NuvroEngine::Animator>();
    if (pickup->Animator == nullptr)
        return writer.Fail("the prefab " + path + " lacks its animator");
    pickup->Animator->set_runtimeAnimatorController(controller);
    writer.LoadFirst(root.Get(), controller.Get());
}
void WriteDestinationMarkerPrefab(GameContentWriter& writer)
{
    using Game::Map::DestinationMarker;
    constexpr float kIdleSeconds = 1.0f;
    constexpr float kVanishSeconds = 0.3f;
    const std::string path = Game::Map::MapPathfinder::kTargetMarkerPath;
    Ref<NuvroEngine::AnimationClip> vanish = writer.NewAnimationClip(path + "/" + DestinationMarker::kVanishState, kVanishSeconds, false,
                                                                     {{kVanishSeconds, "ForwardEvent", DestinationMarker::kVanishEndText}});
    Ref<NuvroEngine::RuntimeAnimatorController> controller =
        vanish != nullptr ? writer.NewAnimatorController(path + "Controller", {{"Idle", kIdleSeconds, ""}, {DestinationMarker::kVanishState, kVanishSeconds, "", vanish}})
                          : nullptr;
    if (controller == nullptr)
        return;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<DestinationMarker> marker = root->AddComponent<DestinationMarker>();
    Ref<NuvroEngine::Animator> animator = root->AddComponent<NuvroEngine::Animator>();
    Ref<Game::Core::AnimatorHelper> relay = root->AddComponent<Game::Core::AnimatorHelper>();
    if (marker == nullptr || animator == nullptr || relay == nullptr)
        return writer.Fail("the prefab " + path + " lacks its marker, its animator or their relay");
    animator->set_runtimeAnimatorController(controller);
    marker->animator = animator;
    marker->animationEvents = relay;
    writer.LoadFirst(root.Get(), controller.Get());
}

// Builds the district's walkable graph from the manifest under the root that makeRoot
// gives once every line is checked (so that a bad line leaves nothing made), the nodes in
// the manifest's order (into madeNodes, when given); false, with the failure noted, when a
// line does not fit. owner names the prefab or scene in messages. With a look, each ground
// piece is drawn as a block in its kind's colour (a kind without one fails), and each node
// gets a mark: a flat block on the ground in the nodes' colour.
bool BuildDistrictGraph(GameContentWriter& writer, const std::function<Ref<GameObject>()>& makeRoot, const std::string& owner,
                        std::vector<Ref<Game::Map::MapNode>>* madeNodes, const DistrictLook* look)
{
    ContentManifest& manifest = writer.Manifest();
    // Every key is read before any line is checked, also when one fails.
    const std::vector<std::string> nodeTexts = manifest.List("map.node");
    const std::vector<std::string> edgeTexts = manifest.List("map.edge");
    const std::vector<std::string> groundTexts = manifest.List("map.ground");
    struct NodeLine
    {
        std::string name;
        float x, z;
        bool stop, closed;
        std::string scene;
    };
    std::vector<NodeLine> nodeLines;
    std::map<std::string, size_t> index;
    for (const std::string& line : nodeTexts)
    {
        std::istringstream fields(line);
        NodeLine node{};
        std::string flag;
        if (!(fields >> node.name >> node.x >> node.z) || index.count(node.name) != 0)
            return FailMapLine(writer, "the manifest's map.node \"" + line + "\" is not \"<name> <x> <z> [flags]\" of a name of its own");
        while (fields >> flag)
        {
            if (flag == "stop")
                node.stop = true;
            else if (flag == "closed")
                node.closed = true;
            else if (flag.rfind("scene=", 0) == 0 && flag.size() > 6)
                node.scene = flag.substr(6);
            else
                return FailMapLine(writer, "the manifest's map.node \"" + line + "\" has the flag " + flag + ", which is none of stop, closed and scene=<name>");
        }
        index[node.name] = nodeLines.size();
        nodeLines.push_back(node);
    }
    std::vector<std::pair<size_t, size_t>> edges;
    for (const std::string& line : edgeTexts)
    {
        std::istringstream fields(line);
        std::string a, b, extra;
        if (!(fields >> a >> b) || fields >> extra || index.count(a) == 0 || index.count(b) == 0 || a == b)
            return FailMapLine(writer, "the manifest's map.edge \"" + line + "\" does not name two of the map.node lines");
        edges.push_back({index[a], index[b]});
    }
    struct GroundLine
    {
        std::string name;
        int32_t kind;
        float x, z, width, depth;
    };
    std::vector<GroundLine> grounds;
    for (const std::string& line : groundTexts)
    {
        std::istringstream fields(line);
        GroundLine ground{};
        std::string extra;
        if (!(fields >> ground.name >> ground.kind >> ground.x >> ground.z >> ground.width >> ground.depth) || fields >> extra || ground.kind < 1 ||
            ground.kind > 3 || !(ground.width > 0.0f) || !(ground.depth > 0.0f))
            return FailMapLine(writer, "the manifest's map.ground \"" + line + "\" is not \"<name> <kind 1 to 3> <x> <z> <width> <depth>\" of a positive size");
        grounds.push_back(ground);
    }

    Ref<GameObject> root = makeRoot();
    if (root == nullptr)
        return false;
    std::vector<Ref<Game::Map::MapNode>> nodes;
    for (const NodeLine& line : nodeLines)
    {
        Ref<GameObject> object = GameContentWriter::NewChild(root, line.name);
        object->transform()->set_localPosition({line.x, 0.0f, line.z});
        Ref<Game::Map::MapNode> node = object->AddComponent<Game::Map::MapNode>();
        if (node == nullptr)
            return FailMapLine(writer, owner + " lacks the map node " + line.name);
        node->IsStop = line.stop;
        node->IsAccessible = !line.closed;
        node->ChangesScene = !line.scene.empty();
        node->TargetScene = System::String::New(line.scene);
        nodes.push_back(node);
        if (look == nullptr)
            continue;
        // The mark has no collider: taps go through it to the ground below.
        constexpr float kMarkWidth = 0.5f, kMarkHeight = 0.04f;
        Ref<GameObject> mark = GameContentWriter::NewChild(object, "NodeMark");
        if (!ContentLook::DrawAsBlock(mark, look->block, look->node))
            return FailMapLine(writer, owner + " lacks the mark of the map node " + line.name);
        mark->transform()->set_localPosition({0.0f, 0.5f * kMarkHeight, 0.0f});
        mark->transform()->set_localScale({kMarkWidth, kMarkHeight, kMarkWidth});
    }
    for (const auto& edge : edges)
    {
        nodes[edge.first]->Neighbours->Add(nodes[edge.second]);
        nodes[edge.second]->Neighbours->Add(nodes[edge.first]);
    }
    // The ground pieces lie just below the paths, thin enough that a tap ray meets their
    // top at the walking height.
    constexpr float kGroundThickness = 0.1f;
    for (const GroundLine& ground : grounds)
    {
        Ref<GameObject> object = GameContentWriter::NewChild(root, ground.name);
        object->set_layer(Game::Map::MapPathfinder::kGroundLayer);
        object->transform()->set_localPosition({ground.x, -0.5f * kGroundThickness, ground.z});
        // The collider keeps its unit box; the piece's scale gives it its size.
        object->transform()->set_localScale({ground.width, kGroundThickness, ground.depth});
        Ref<NuvroEngine::BoxCollider> collider = object->AddComponent<NuvroEngine::BoxCollider>();
        Ref<Game::Map::GroundSurface> surface = object->AddComponent<Game::Map::GroundSurface>();
        if (surface == nullptr || collider == nullptr)
            return FailMapLine(writer, owner + " lacks the ground " + ground.name);
        surface->Kind = ground.kind;
        if (look == nullptr)
            continue;
        const auto material = look->grounds.find(ground.kind);
        if (material == look->grounds.end())
            return FailMapLine(writer, "the manifest's map.scene-ground-colour lists no colour for the ground kind " + std::to_string(ground.kind) + " of " +
                                           ground.name);
        if (!ContentLook::DrawAsBlock(object, look->block, material->second))
            return FailMapLine(writer, owner + " lacks the ground " + ground.name + "'s renderer");
    }
    if (madeNodes != nullptr)
        *madeNodes = nodes;
    return true;
}

void WriteDistrictGraph(GameContentWriter& writer)
{
    const std::string path = writer.Manifest().Text("map.graph-prefab");
    BuildDistrictGraph(writer, [&] { return writer.NewPrefab(path); }, "the prefab " + path, nullptr, nullptr);
}

void WriteAvatarVisuals(GameContentWriter& writer)
{
    for (int32_t kind : {1, 2, 4, 8, 16})
    {
        const std::string path = Game::Map::MapPathfinder::AvatarResourcePath(kind);
        Ref<GameObject> root = writer.NewPrefab(path);
        if (root == nullptr)
            continue;
        root->set_name(System::String::New(Game::Map::MapPathfinder::AvatarVisualName(kind)));
        // The player drives the toolkit's animation component beside it, which draws
        // nothing until it has an asset and a collection. Its entries are the animations
        // the walk plays by name, idle first (the default), each looping.
        Ref<Game::Core::ToolkitSpriteAnimationState> state = root->AddComponent<Game::Core::ToolkitSpriteAnimationState>();
        Ref<Game::Core::SpriteAnimationPlayer> player = root->AddComponent<Game::Core::SpriteAnimationPlayer>();
        if (state == nullptr || player == nullptr)
            return writer.Fail("the prefab " + path + " lacks its sprite animation player");
        player->m_State = state;
        player->m_StoredEntries = ScriptRuntime::New<Game::Core::SpriteAnimationPlayer::EntryList>();
        int32_t entryId = 0;
        for (const char* name : {Game::Map::MapPathfinder::kIdleAnimation, Game::Map::MapPathfinder::kSideWalkAnimation,
                                 Game::Map::MapPathfinder::kUpWalkAnimation, Game::Map::MapPathfinder::kDownWalkAnimation})
        {
            Ref<Game::Core::SpriteAnimationEntry> entry = ScriptRuntime::New<Game::Core::SpriteAnimationEntry>();
            entry->EntryId = entryId++;
            entry->StoredName = System::String::New(name);
            entry->Loop = true;
            player->m_StoredEntries->Add(entry);
        }
        player->NextEntryId = entryId - 1;
    }
}

Ref<Game::Map::RandomTextList> LinesOf(std::vector<std::string>& names)
{
    Ref<Game::Map::RandomTextList> list = ScriptRuntime::New<Game::Map::RandomTextList>();
    list->Texts = ScriptRuntime::NewArray<Ref<System::String>>(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        list->set_Item(static_cast<int32_t>(i), System::String::New(names[i]));
    return list;
}

void WriteSoundTable(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("map.sound-table");
    static const char* const kLists[] = {"idle", "reaction", "arrival", "farewell", "morning", "evening"};
    // Entries in the order their ids first come; each list's names in line order.
    std::vector<int32_t> ids;
    std::map<int32_t, std::map<std::string, std::vector<std::string>>> lines;
    for (const std::string& line : manifest.List("map.voice"))
    {
        std::istringstream fields(line);
        int32_t id = 0;
        std::string list, name, extra;
        bool known = false;
        if (fields >> id >> list >> name && !(fields >> extra))
            for (const char* kind : kLists)
                known = known || list == kind;
        if (!known)
            return writer.Fail("the manifest's map.voice \"" + line + "\" is not \"<character id> <list> <sound name>\" of a known list");
        if (lines.count(id) == 0)
            ids.push_back(id);
        lines[id][list].push_back(name);
    }
    // Each name once, however many lists hold it.
    std::vector<std::string> names;
    for (const auto& [id, lists] : lines)
        for (const auto& [list, listed] : lists)
            names.insert(names.end(), listed.begin(), listed.end());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names)
        if (!writer.AddSilentAudioClip(name))
            return;
    Ref<Game::Map::CharacterSoundTable> table = writer.NewAsset<Game::Map::CharacterSoundTable>(path);
    if (table == nullptr)
        return;
    table->Entries = ScriptRuntime::NewArray<Ref<Game::Map::CharacterSoundEntry>>(static_cast<int32_t>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
    {
        Ref<Game::Map::CharacterSoundEntry> entry = ScriptRuntime::New<Game::Map::CharacterSoundEntry>();
        entry->CharacterId = ids[i];
        auto& of = lines[ids[i]];
        entry->IdleLines = LinesOf(of["idle"]);
        entry->ReactionLines = LinesOf(of["reaction"]);
        entry->ArrivalLines = LinesOf(of["arrival"]);
        entry->FarewellLines = LinesOf(of["farewell"]);
        entry->FirstHalfOfDayLines = LinesOf(of["morning"]);
        entry->SecondHalfOfDayLines = LinesOf(of["evening"]);
        (*table->Entries)[static_cast<int32_t>(i)] = entry;
    }
}

// The avatar's swipe sounds: the names into the game settings an area before wrote, and
// each a silent clip in the map's sound folder, where the path finder plays them from.
void WriteSwipeSounds(GameContentWriter& writer)
{
    const std::vector<std::string> names = writer.Manifest().List("map.swipe-sound");
    if (names.empty())
        return;
    Ref<Game::Core::GameSettings> settings = writer.AssetAt<Game::Core::GameSettings>(Game::Core::AssetRegistry::kGameSettingsPath);
    if (settings == nullptr || settings->m_SwipeSounds == nullptr)
        return writer.Fail("the swipe sounds have no game settings at " + std::string(Game::Core::AssetRegistry::kGameSettingsPath) + " to write into");
    for (const std::string& name : names)
    {
        if (name.find_first_of(" /") != std::string::npos || !writer.AddSilentAudioClip(std::string(Game::Map::MapPathfinder::kTapSoundPrefix) + name))
            return writer.Fail("the manifest's map.swipe-sound \"" + name + "\" is no sound name of its own");
        settings->m_SwipeSounds->Add(System::String::New(name));
    }
}


// The tap sounds of every ground, silent clips at the paths the path finder plays them
// from, so that a tap finds its sound.
void WriteTapSounds(GameContentWriter& writer)
{
    using List = Game::Map::MapPathfinder::TapSoundList;
    for (List list : {List::kDefault, List::kKind1, List::kKind2})
    {
        const char* const* names = Game::Map::MapPathfinder::TapSoundsOf(list);
        for (int i = 0; i < 4; ++i)
            if (!writer.AddSilentAudioClip(std::string(Game::Map::MapPathfinder::kTapSoundPrefix) + names[i]))
                return;
    }
}

// The zones' music: the table at the asset registry's path with an entry per zone and the
// default, and every track it names as a silent clip under the table's folder, so that
// each zone's music is found by day and by night. A manifest without a default track
// has no zone music.
void WriteZoneMusic(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    if (!manifest.Has("map.zone-music-default"))
        return;
    const std::string defaultPath = manifest.Text("map.zone-music-default");
    const std::string prefix = manifest.Has("map.zone-music-prefix") ? manifest.Text("map.zone-music-prefix") : std::string();
    struct Entry
    {
        int32_t zone;
        std::string first, second;
    };
    std::vector<Entry> entries;
    std::vector<std::string> tracks = {defaultPath};
    for (const std::string& line : manifest.List("map.zone-music"))
    {
        std::istringstream fields(line);
        Entry entry{0, {}, {}};
        std::string extra;
        if (!(fields >> entry.zone >> entry.first >> entry.second) || fields >> extra || entry.zone == 0)
            return writer.Fail("the manifest's map.zone-music \"" + line + "\" is not \"<zone id other than 0> <day track> <night track>\"");
        entries.push_back(entry);
        tracks.push_back(entry.first);
        tracks.push_back(entry.second);
    }
    if (Ref<Game::Map::ZoneMusicTable> table = writer.NewAsset<Game::Map::ZoneMusicTable>(Game::Core::AssetRegistry::kZoneMusicTablePath); table != nullptr)
    {
        table->DefaultPath = System::String::New(defaultPath);
        table->PathPrefix = System::String::New(prefix);
        if (table->Entries.Get() == nullptr)
            table->Entries = ScriptRuntime::New<Game::Map::ZoneMusicTable::EntryList>();
        for (const Entry& entry : entries)
        {
            Ref<Game::Map::ZoneMusicEntry> record = ScriptRuntime::New<Game::Map::ZoneMusicEntry>();
            record->ZoneId = entry.zone;
            record->FirstHalfPath = System::String::New(entry.first);
            record->SecondHalfPath = System::String::New(entry.second);
            table->Entries->Add(record);
        }
    }
    std::sort(tracks.begin(), tracks.end());
    tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
    for (const std::string& track : tracks)
        if (!writer.AddSilentAudioClip(prefix + track))
            return;
}


// The pads' controller: the manifest's states, which must hold the state a used pad plays.
Ref<NuvroEngine::RuntimeAnimatorController> WritePadController(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("map.scene-pad-controller");
    std::vector<GameContentWriter::AnimatorState> states;
    bool played = false;
    for (const std::string& line : manifest.List("map.scene-pad-state"))
    {
        std::istringstream fields(line);
        GameContentWriter::AnimatorState state;
        std::string extra;
        if (!(fields >> state.name >> state.seconds) || (fields >> state.next && fields >> extra))
        {
            writer.Fail("the manifest's map.scene-pad-state \"" + line + "\" is not \"<name> <seconds> [<next state>]\"");
            return nullptr;
        }
        played = played || state.name == Game::Map::GameContext::kPadUseState;
        states.push_back(state);
    }
    if (!played)
    {
        writer.Fail(std::string("a used pad plays the state ") + Game::Map::GameContext::kPadUseState + ", which map.scene-pad-state does not list");
        return nullptr;
    }
    return writer.NewAnimatorController(path, states);
}

// The map scene's look as the manifest gives it: the camera's background, the block mesh's
// path, the shader, a colour per ground kind, the avatar's and the nodes' colours, and the
// sun: its tilt down and turn about the vertical (degrees), its colour and intensity.
struct DistrictLookLines
{
    NuvroEngine::Color background{};
    std::string meshPath, shader;
    std::map<int32_t, NuvroEngine::Color> grounds;
    NuvroEngine::Color avatar{};
    NuvroEngine::Color node{};
    float sunTilt = 0.0f, sunTurn = 0.0f;
    NuvroEngine::Color sunColour{};
    float sunIntensity = 0.0f;
};

// Reads every look line before checking any; false, with the failure noted, when one does
// not fit.
bool ReadDistrictLook(GameContentWriter& writer, DistrictLookLines& lines)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string backgroundText = manifest.Text("map.scene-background");
    lines.meshPath = manifest.Text("map.scene-block-mesh");
    lines.shader = manifest.Text("map.scene-shader");
    const std::string avatarText = manifest.Text("map.scene-avatar-colour");
    const std::string nodeText = manifest.Text("map.scene-node-colour");
    const std::string sunText = manifest.Text("map.scene-light");
    const std::vector<std::string> groundTexts = manifest.List("map.scene-ground-colour");
    std::istringstream backgroundFields(backgroundText);
    if (!ContentLook::ParseColour(backgroundFields, lines.background))
        return FailMapLine(writer, "the manifest's map.scene-background \"" + backgroundText + "\" is not \"<red> <green> <blue> <alpha>\"");
    for (const std::string& line : groundTexts)
    {
        std::istringstream fields(line);
        int32_t kind = 0;
        NuvroEngine::Color colour{};
        if (!(fields >> kind) || !ContentLook::ParseColour(fields, colour) || kind < 1 || kind > 3 || lines.grounds.count(kind) != 0)
            return FailMapLine(writer, "the manifest's map.scene-ground-colour \"" + line + "\" is not \"<kind 1 to 3> <red> <green> <blue> <alpha>\" of a kind of its own");
        lines.grounds[kind] = colour;
    }
    std::istringstream avatarFields(avatarText);
    if (!ContentLook::ParseColour(avatarFields, lines.avatar))
        return FailMapLine(writer, "the manifest's map.scene-avatar-colour \"" + avatarText + "\" is not \"<red> <green> <blue> <alpha>\"");
    std::istringstream nodeFields(nodeText);
    if (!ContentLook::ParseColour(nodeFields, lines.node))
        return FailMapLine(writer, "the manifest's map.scene-node-colour \"" + nodeText + "\" is not \"<red> <green> <blue> <alpha>\"");
    std::istringstream sunFields(sunText);
    std::string extra;
    lines.sunColour.a = 1.0f;
    if (!(sunFields >> lines.sunTilt >> lines.sunTurn >> lines.sunColour.r >> lines.sunColour.g >> lines.sunColour.b >> lines.sunIntensity) ||
        sunFields >> extra || !(lines.sunTilt > 0.0f && lines.sunTilt <= 90.0f) || !(lines.sunIntensity > 0.0f))
        return FailMapLine(writer, "the manifest's map.scene-light \"" + sunText +
                                       "\" is not \"<tilt above 0 up to 90 degrees> <turn in degrees> <red> <green> <blue> <positive intensity>\"");
    return true;
}

// The block mesh and the materials of the grounds (into look) and of the avatar (into
// avatar), in the folder of the mesh's path; false, with the failure noted, when one cannot
// be made.
bool WriteDistrictLook(GameContentWriter& writer, const DistrictLookLines& lines, DistrictLook& look, Ref<NuvroEngine::Material>& avatar)
{
    look.block = writer.NewMeshOfPrimitive(lines.meshPath, NuvroEngine::PrimitiveType::Cube);
    if (look.block == nullptr)
        return false;
    const std::string folder = lines.meshPath.substr(0, lines.meshPath.rfind('/') + 1);
    for (const auto& [kind, colour] : lines.grounds)
    {
        look.grounds[kind] = writer.NewMaterial(folder + "Ground" + std::to_string(kind), lines.shader,
                                                {GameContentWriter::MaterialProperty::Colour(NuvroEngine::Material::kMainColorProperty, colour)});
        if (look.grounds[kind] == nullptr)
            return false;
    }
    avatar = writer.NewMaterial(folder + "Avatar", lines.shader,
                                {GameContentWriter::MaterialProperty::Colour(NuvroEngine::Material::kMainColorProperty, lines.avatar)});
    look.node = writer.NewMaterial(folder + "NodeMark", lines.shader,
                                   {GameContentWriter::MaterialProperty::Colour(NuvroEngine::Material::kMainColorProperty, lines.node)});
    return avatar != nullptr && look.node != nullptr;
}

// The district map's scene: its root holds the scene controller, which is given the
// touch camera rig with its camera, the avatar's path finder, the start node, the camera
// target, the tap marker, the two music sources (each on an object of its own) and the
// zones; under the root lie the district's graph (as the graph prefab has it), the avatar
// and the rig, whose pivot stands on the start node with the manifest's tilt and whose
// camera looks at it from the manifest's distance.
// The district HUD on the scene's "Hud" child: the hub with its slide's animator (playing
// a controller of its shown, hidden and notice states), its clock dial, the match
// badge's two texts, the pages, the task panel with its texts, the missions panel with its
// scroll area, the main entry, the side entries' template, the daily entry and the list's
// frame, the mission count, the letters panel with its texts and count, and the tracked-
// mission widget's root and title, the missions list's scrollbar and header, and the
// online session's count, and the extra page with its panel; the dial's task marker is a
// prefab where the hub loads it from. The panels and the extra page start hidden.
constexpr const char* kDistrictHudControllerPath = "Map/DistrictHudController";

bool WriteDistrictHud(GameContentWriter& writer, const Ref<GameObject>& root)
{
    using Game::Map::GameEvents;
    const auto fail = [&writer](const std::string& what) {
        writer.Fail("the district map's HUD lacks " + what);
        return false;
    };
    Ref<GameObject> markerPrefab = writer.NewPrefab(GameEvents::kTaskMarkerPath);
    if (markerPrefab == nullptr)
        return fail("its task marker prefab");
    Ref<GameObject> hudObject = GameContentWriter::NewChild(root, "Hud");
    Ref<GameEvents> hud = hudObject != nullptr ? hudObject->AddComponent<GameEvents>() : nullptr;
    if (hud == nullptr)
        return fail("its hub");
    // The hub slides in and out on its animator, shown at the start; a notice plays on it
    // and goes back to shown. States without clips: the slide has nothing to move here.
    constexpr float kHudStateSeconds = 0.3f;
    Ref<NuvroEngine::RuntimeAnimatorController> slide =
        writer.NewAnimatorController(kDistrictHudControllerPath, {{GameEvents::kHudShownState, kHudStateSeconds, ""},
                                                                  {GameEvents::kHudHiddenState, kHudStateSeconds, ""},
                                                                  {GameEvents::kHudNotifyState, kHudStateSeconds, GameEvents::kHudShownState}});
    hud->HudAnimator = hudObject->AddComponent<NuvroEngine::Animator>();
    if (slide == nullptr || hud->HudAnimator == nullptr)
        return fail("its slide's animator");
    hud->HudAnimator->set_runtimeAnimatorController(slide);
    const auto child = [&hudObject](const Ref<GameObject>& parent, const std::string& name) { return GameContentWriter::NewChild(parent != nullptr ? parent : hudObject, name); };
    const auto text = [&child](const Ref<GameObject>& parent, const std::string& name) -> Ref<RichText::RichTextBase> {
        Ref<GameObject> object = child(parent, name);
        return object != nullptr ? object->AddComponent<RichText::RichTextBase>() : nullptr;
    };
    const auto entry = [&child](const Ref<GameObject>& parent, const std::string& name) -> Ref<Game::Missions::MissionEntryWidget> {
        Ref<GameObject> object = child(parent, name);
        return object != nullptr ? object->AddComponent<Game::Missions::MissionEntryWidget>() : nullptr;
    };
    Ref<GameObject> dial = child(nullptr, "ClockDial");
    hud->ClockDial = dial != nullptr ? dial->transform() : nullptr;
    hud->BadgeText = text(nullptr, "MatchBadge");
    hud->BadgeLabel = text(nullptr, "MatchBadgeLabel");
    hud->TaskPage = child(nullptr, "TaskPage");
    hud->MessagePage = child(nullptr, "MessagePage");
    hud->MissionPage = child(nullptr, "MissionPage");
    hud->TaskPanel = child(hud->TaskPage, "TaskPanel");
    hud->TaskTitle = text(hud->TaskPanel, "TaskTitle");
    hud->TaskDescription = text(hud->TaskPanel, "TaskDescription");
    hud->MissionsPanel = child(nullptr, "MissionsPanel");
    Ref<GameObject> scroll = child(hud->MissionsPanel, "MissionScroll");
    hud->MissionScroll = scroll != nullptr ? scroll->AddComponent<Sprite2DToolkit::ScrollAreaComponent>() : nullptr;
    Ref<GameObject> content = child(scroll, "Content");
    hud->MainMissionEntry = entry(hud->MissionsPanel, "MainMission");
    Ref<Game::Missions::MissionEntryWidget> templateEntry = entry(content, "EntryTemplate");
    hud->EntryTemplate = templateEntry != nullptr ? templateEntry->gameObject() : nullptr;
    hud->DailyEntry = child(content, "DailyEntry");
    hud->MissionListFrame = child(hud->MissionsPanel, "ListFrame");
    hud->MissionCountLabel = text(hud->MissionPage, "MissionCountLabel");
    hud->MissionCountValue = text(hud->MissionPage, "MissionCountValue");
    hud->LettersPanel = child(nullptr, "LettersPanel");
    hud->LetterTitle = text(hud->LettersPanel, "LetterTitle");
    hud->LetterBody = text(hud->LettersPanel, "LetterBody");
    hud->LetterFooter = text(hud->LettersPanel, "LetterFooter");
    hud->LetterCountText = text(hud->LettersPanel, "LetterCount");
    hud->MessageCountGroup = child(hud->MessagePage, "MessageCount");
    hud->MessageCountValue = text(hud->MessageCountGroup, "MessageCountValue");
    hud->TrackerRoot = child(hud->MissionPage, "Tracker");
    hud->TrackerTitle = text(hud->TrackerRoot, "TrackerTitle");
    if (hud->ClockDial == nullptr || hud->BadgeText == nullptr || hud->BadgeLabel == nullptr || hud->TaskTitle == nullptr || hud->TaskDescription == nullptr ||
        hud->MissionScroll == nullptr || hud->MainMissionEntry == nullptr || hud->EntryTemplate == nullptr || hud->DailyEntry == nullptr ||
        hud->MissionListFrame == nullptr || hud->MissionCountValue == nullptr || hud->LetterBody == nullptr || hud->MessageCountValue == nullptr ||
        hud->TrackerTitle == nullptr)
        return fail("one of its pieces");
    // The missions list's view, in list units: two entries and a half, with its scrollbar
    // along it (a thumb of sliced sprite with its collider) and the header above it.
    hud->MissionScroll->m_VisibleLength = 300.0f;
    Ref<GameObject> bar = child(hud->MissionsPanel, "MissionScrollbar");
    hud->MissionScrollbar = bar != nullptr ? bar->AddComponent<Sprite2DToolkit::ScrollbarComponent>() : nullptr;
    Ref<GameObject> thumb = child(bar, "Thumb");
    if (hud->MissionScrollbar == nullptr || thumb == nullptr)
        return fail("its missions scrollbar");
    hud->MissionScrollbar->m_BarLength = 300.0f;
    hud->MissionScrollbar->m_Thumb = thumb->AddComponent<Sprite2DToolkit::SlicedSpriteComponent>();
    thumb->AddComponent<NuvroEngine::BoxCollider>();
    Ref<Game::Missions::MissionDistrictHeader> header = scroll->AddComponent<Game::Missions::MissionDistrictHeader>();
    Ref<GameObject> headerSprite = child(child(hud->MissionsPanel, "DistrictHeader"), "HeaderSprite");
    if (header == nullptr || headerSprite == nullptr)
        return fail("its missions header");
    header->HeaderSprite = headerSprite->transform();
    hud->SessionCountValue = text(hud->MissionPage, "SessionCountValue");
    hud->SessionCountLabel = text(hud->MissionPage, "SessionCountLabel");
    // The extra page and the panel it opens.
    hud->ExtraPage = child(nullptr, "ExtraPage");
    Ref<GameObject> extraPanel = child(nullptr, "ExtraPanel");
    hud->ExtraPanel = extraPanel != nullptr ? extraPanel->AddComponent<Game::FrontEnd::AnimatedPanel>() : nullptr;
    if (hud->ExtraPage == nullptr || hud->ExtraPanel == nullptr)
        return fail("its extra page");
    for (const Ref<GameObject>& hidden : {hud->TaskPanel, hud->MissionsPanel, hud->EntryTemplate, hud->LettersPanel, hud->ExtraPage, extraPanel})
        hidden->SetActive(false);
    return true;
}

void WriteDistrictMapScene(GameContentWriter& writer)
{
    using Game::Map::GameContext;
    ContentManifest& manifest = writer.Manifest();
    // A manifest without a start node has no map scene.
    if (!manifest.Has("map.scene-start-node"))
        return;
    const std::string startName = manifest.Text("map.scene-start-node");
    const std::string cameraText = manifest.Text("map.scene-camera");
    const std::vector<std::string> zoneTexts = manifest.List("map.scene-zone");
    DistrictLookLines lookLines;
    if (!ReadDistrictLook(writer, lookLines))
        return;
    struct PadLine
    {
        float x, z;
        std::string destination;
    };
    std::vector<PadLine> pads;
    for (const std::string& line : manifest.List("map.scene-pad"))
    {
        std::istringstream fields(line);
        PadLine pad{};
        std::string extra;
        // Pad A names its destination; pad B always sends the avatar to the start node.
        const bool wantsDestination = pads.empty();
        if (!(fields >> pad.x >> pad.z) || (wantsDestination && !(fields >> pad.destination)) || fields >> extra || pads.size() == 2)
            return writer.Fail("the manifest's map.scene-pad \"" + line + "\" is not \"<x> <z> <destination node>\" (pad A) or \"<x> <z>\" (pad B)");
        pads.push_back(pad);
    }
    float cameraTilt = 0.0f, cameraDistance = 0.0f;
    {
        std::istringstream fields(cameraText);
        std::string extra;
        if (!(fields >> cameraTilt >> cameraDistance) || fields >> extra || !(cameraTilt > 0.0f && cameraTilt < 90.0f) || !(cameraDistance > 0.0f))
            return writer.Fail("the manifest's map.scene-camera \"" + cameraText + "\" is not \"<tilt between 0 and 90 degrees> <positive distance>\"");
    }
    // The zones' boxes reach from the ground to kZoneHeight above it.
    constexpr float kZoneHeight = 4.0f;
    Ref<GameContext::ZoneArray> zones = ScriptRuntime::NewArray<Ref<Game::Map::MapZone>>(static_cast<int32_t>(zoneTexts.size()));
    for (size_t i = 0; i < zoneTexts.size(); ++i)
    {
        std::istringstream fields(zoneTexts[i]);
        int32_t id = 0;
        float x = 0.0f, z = 0.0f, width = 0.0f, depth = 0.0f;
        std::string extra;
        if (!(fields >> id >> x >> z >> width >> depth) || fields >> extra || id == 0 || !(width > 0.0f) || !(depth > 0.0f))
            return writer.Fail("the manifest's map.scene-zone \"" + zoneTexts[i] + "\" is not \"<zone id other than 0> <x> <z> <width> <depth>\" of a positive size");
        Ref<Game::Map::MapZone> zone = ScriptRuntime::New<Game::Map::MapZone>();
        zone->ZoneId = id;
        zone->Box = NuvroEngine::Bounds::New({x, 0.5f * kZoneHeight, z}, {width, kZoneHeight, depth});
        (*zones)[static_cast<int32_t>(i)] = zone;
    }

    DistrictLook look;
    Ref<NuvroEngine::Material> avatarMaterial;

    const std::string name = GameContext::kMapSceneName;
    Ref<GameObject> root;
    std::vector<Ref<Game::Map::MapNode>> nodes;
    if (!BuildDistrictGraph(
            writer,
            [&]() -> Ref<GameObject> {
                // The look's assets are made once the scene is.
                root = writer.NewScene(name);
                return root != nullptr && WriteDistrictLook(writer, lookLines, look, avatarMaterial) ? GameContentWriter::NewChild(root, "Graph") : nullptr;
            },
            "the scene " + name, &nodes, &look))
        return;
    Ref<Game::Map::MapNode> start;
    for (const Ref<Game::Map::MapNode>& node : nodes)
        if (node->gameObject()->name()->ToUtf8() == startName)
            start = node;
    if (start == nullptr)
        return writer.Fail("the manifest's map.scene-start-node " + startName + " is none of the map.node lines");

    Ref<GameContext> context = root->AddComponent<GameContext>();
    Ref<GameObject> avatar = GameContentWriter::NewChild(root, "Avatar");
    Ref<Game::Map::MapPathfinder> pathFinder = avatar != nullptr ? avatar->AddComponent<Game::Map::MapPathfinder>() : nullptr;
    // The avatar's body: a card standing on the avatar's feet, which the avatar's camera
    // facing turns square to the map camera once the path finder has started.
    constexpr float kBodyWidth = 0.8f, kBodyHeight = 1.6f, kBodyDepth = 0.1f;
    Ref<GameObject> body = avatar != nullptr ? GameContentWriter::NewChild(avatar, "Body") : nullptr;
    if (body == nullptr || !ContentLook::DrawAsBlock(body, look.block, avatarMaterial))
        return writer.Fail("the scene " + name + " lacks its avatar's body");
    body->transform()->set_localPosition({0.0f, 0.5f * kBodyHeight, 0.0f});
    body->transform()->set_localScale({kBodyWidth, kBodyHeight, kBodyDepth});
    Ref<GameObject> rigObject = GameContentWriter::NewChild(root, "CameraRig");
    Ref<Game::Map::TouchCameraController> rig = rigObject != nullptr ? rigObject->AddComponent<Game::Map::TouchCameraController>() : nullptr;
    Ref<GameObject> cameraObject = rigObject != nullptr ? GameContentWriter::NewChild(rigObject, "MapCamera") : nullptr;
    Ref<NuvroEngine::Camera> camera = cameraObject != nullptr ? cameraObject->AddComponent<NuvroEngine::Camera>() : nullptr;
    Ref<Game::FrontEnd::CameraFacing> facing = avatar->AddComponent<Game::FrontEnd::CameraFacing>();
    Ref<GameObject> marker = GameContentWriter::NewChild(root, "TapMarker");
    Ref<GameObject> target = GameContentWriter::NewChild(root, "CameraTarget");
    Ref<GameObject> musicA = GameContentWriter::NewChild(root, "MusicA");
    Ref<GameObject> musicB = GameContentWriter::NewChild(root, "MusicB");
    Ref<NuvroEngine::AudioSource> sourceA = musicA != nullptr ? musicA->AddComponent<NuvroEngine::AudioSource>() : nullptr;
    Ref<NuvroEngine::AudioSource> sourceB = musicB != nullptr ? musicB->AddComponent<NuvroEngine::AudioSource>() : nullptr;
    if (context == nullptr || pathFinder == nullptr || rig == nullptr || camera == nullptr || facing == nullptr || marker == nullptr || target == nullptr ||
        sourceA == nullptr || sourceB == nullptr)
        return writer.Fail("the scene " + name + " lacks its controller, avatar, avatar's facing, camera rig, camera, tap marker, camera target or music sources");
    // The rig is the facing's target and its camera the one faced (the scene's objects are
    // not active here, so the facing cannot look the camera up itself).
    facing->Target = rigObject->transform();
    facing->TargetCamera = camera;
    // The sun lights the grounds, the marks and the avatar from above the camera's side.
    Ref<GameObject> sun = GameContentWriter::NewChild(root, "Sun");
    sun->transform()->set_localRotation(ContentLook::TiltThenTurnRotation(lookLines.sunTilt, lookLines.sunTurn));
    if (!writer.AddDirectionalLight(sun, lookLines.sunColour, lookLines.sunIntensity))
        return;
    const NuvroEngine::Vector3 startPosition = start->transform()->localPosition();
    // The rig's pivot stands on the start node, tilted down; its camera looks at the pivot
    // from the distance behind it, which is the close view's zoom.
    rigObject->transform()->set_localPosition(startPosition);
    rigObject->transform()->set_localRotation(ContentLook::TiltRotation(cameraTilt));
    cameraObject->transform()->set_localPosition({0.0f, 0.0f, -cameraDistance});
    camera->set_clearFlags(2);  // a solid colour
    camera->set_backgroundColor(lookLines.background);
    KeepTutorialOverlayOffCamera(writer, camera);
    // The map camera is the scene's main camera, which the pointer on the ground and the
    // path finder look up; the pointer projects the front end's touches through it.
    Ref<GameObject> pointer = GameContentWriter::NewChild(root, "Pointer");
    if (!writer.SetTag(cameraObject, "MainCamera") || pointer == nullptr || pointer->AddComponent<Game::Map::PointerInput>() == nullptr)
        return writer.Fail("the scene " + name + " lacks its main camera's tag or its pointer on the ground");
    rig->Camera = camera;
    rig->CameraTransform = cameraObject->transform();
    rig->CloseMaxZ = -0.5f * cameraDistance;
    rig->CloseMinZ = -1.5f * cameraDistance;
    target->transform()->set_localPosition(startPosition);
    avatar->transform()->set_localPosition(startPosition);
    context->mapCamera = camera;
    context->TouchCamera = rig;
    context->TapMarkerObject = marker;
    context->PathFinder = pathFinder;
    context->AvatarObject = avatar;
    context->StartNode = start;
    context->CameraTarget = target->transform();
    context->MusicSourceA = sourceA;
    context->MusicSourceB = sourceB;
    context->MusicObjectA = musicA;
    context->MusicObjectB = musicB;
    context->Zones = zones;

    // The spots encounters appear at: each spot's marker and avatar spot on the start node
    // until the map's places are laid out.
    Ref<GameObject> spotsObject = GameContentWriter::NewChild(root, "EncounterSpots");
    Ref<Game::Map::MissionSpawnPoints> spots = spotsObject != nullptr ? spotsObject->AddComponent<Game::Map::MissionSpawnPoints>() : nullptr;
    if (spots == nullptr)
        return writer.Fail("the scene " + name + " lacks its encounter spots");
    spotsObject->transform()->set_localPosition(startPosition);
    ScriptRuntime::Ref<Game::Map::MissionSpawnPoint>* spotFields[] = {&spots->Spot1, &spots->Spot2, &spots->Spot3, &spots->Spot4, &spots->Spot5, &spots->Spot6};
    for (size_t i = 0; i < std::size(spotFields); ++i)
    {
        *spotFields[i] = ScriptRuntime::New<Game::Map::MissionSpawnPoint>();
        (*spotFields[i])->Marker = GameContentWriter::NewChild(spotsObject, "Spot" + std::to_string(i + 1) + "Marker");
        (*spotFields[i])->AvatarSpot = GameContentWriter::NewChild(spotsObject, "Spot" + std::to_string(i + 1) + "Avatar");
    }
    context->EncounterSpots = spots;
    // The places standing on the map, each with one stage that is always open.
    for (const std::string& line : manifest.List("map.scene-place"))
    {
        std::istringstream fields(line);
        int32_t id = 0;
        float x = 0.0f, z = 0.0f;
        if (!(fields >> id >> x >> z) || !(fields >> std::ws).eof())
            return writer.Fail("the manifest's map.scene-place \"" + line + "\" is not \"<place id> <x> <z>\"");
        Ref<GameObject> placeObject = GameContentWriter::NewChild(root, "Place" + std::to_string(id));
        Ref<Game::Map::MapLocation> location = placeObject != nullptr ? placeObject->AddComponent<Game::Map::MapLocation>() : nullptr;
        if (location == nullptr)
            return writer.Fail("the scene " + name + " lacks its place " + std::to_string(id));
        placeObject->transform()->set_localPosition({x, 0.0f, z});
        location->LocationId = id;
        Ref<Game::Map::MapLocationStage> open = ScriptRuntime::New<Game::Map::MapLocationStage>();
        open->Name = System::String::New("Open");
        location->Stages->Add(open);
    }
    // The shops' buildings, each with its marker of the shop's place, the marker's tap area
    // and its badge.
    for (const std::string& line : manifest.List("map.scene-marker"))
    {
        std::istringstream fields(line);
        int32_t code = 0;
        float x = 0.0f, z = 0.0f;
        if (!(fields >> code >> x >> z) || !(fields >> std::ws).eof())
            return writer.Fail("the manifest's map.scene-marker \"" + line + "\" is not \"<shop code> <x> <z>\"");
        Ref<GameObject> building = GameContentWriter::NewChild(root, "ShopMarker" + std::to_string(code));
        Ref<Sprite2DToolkit::UIItemComponent> tap = building->AddComponent<Sprite2DToolkit::UIItemComponent>();
        Ref<Game::Map::MapLocationMarker> marker = building->AddComponent<Game::Map::MapLocationMarker>();
        Ref<GameObject> badgeObject = GameContentWriter::NewChild(building, "Badge");
        Ref<Game::Map::LocationBadge> badge = badgeObject->AddComponent<Game::Map::LocationBadge>();
        Ref<RichText::RichTextBase> label = GameContentWriter::NewChild(badgeObject, "Label")->AddComponent<RichText::RichTextBase>();
        if (tap == nullptr || marker == nullptr || badge == nullptr || label == nullptr)
            return writer.Fail("the scene " + name + " lacks the marker of its shop " + std::to_string(code));
        building->transform()->set_localPosition({x, 0.0f, z});
        constexpr float kMarkerTapSide = 1.5f;
        tap->m_HitCorner = NuvroEngine::Vector2{-0.5f * kMarkerTapSide, -0.5f * kMarkerTapSide};
        tap->m_HitSize = NuvroEngine::Vector2{kMarkerTapSide, kMarkerTapSide};
        marker->LocationId = code;
        badge->Root = badgeObject;
        badge->Label = label;
        badge->Icon = GameContentWriter::NewChild(badgeObject, "Icon")->transform();
        badgeObject->transform()->set_localPosition({0.0f, 2.5f, 0.0f});
    }
    // The entrance with its variants.
    if (manifest.Has("map.scene-entrance"))
    {
        std::istringstream at(manifest.Text("map.scene-entrance"));
        float x = 0.0f, z = 0.0f;
        if (!(at >> x >> z) || !(at >> std::ws).eof())
            return writer.Fail("the manifest's map.scene-entrance \"" + manifest.Text("map.scene-entrance") + "\" is not \"<x> <z>\"");
        Ref<GameObject> entranceObject = GameContentWriter::NewChild(root, "Entrance");
        Ref<Game::Map::MapEntrance> entrance = entranceObject != nullptr ? entranceObject->AddComponent<Game::Map::MapEntrance>() : nullptr;
        if (entrance == nullptr)
            return writer.Fail("the scene " + name + " lacks its entrance");
        entranceObject->transform()->set_localPosition({x, 0.0f, z});
        for (const std::string& line : manifest.List("map.scene-entrance-variant"))
        {
            std::istringstream fields(line);
            std::string label, scene;
            int32_t required = 0, excluded = 0;
            if (!(fields >> label >> required >> excluded >> scene) || !(fields >> std::ws).eof())
                return writer.Fail("the manifest's map.scene-entrance-variant \"" + line + "\" is not \"<label> <required owned id> <excluded owned id> <scene or ->\"");
            Ref<Game::Map::MapEntranceVariant> variant = ScriptRuntime::New<Game::Map::MapEntranceVariant>();
            variant->Label = System::String::New(label);
            variant->RequiredOwnedId = required;
            variant->ExcludedOwnedId = excluded;
            variant->SceneName = System::String::New(scene == "-" ? "" : scene);
            entrance->Variants->Add(variant);
        }
    }
    // The encounters' music, a silent clip where the scene controller loads it.
    if (!writer.AddSilentAudioClip(GameContext::kEncounterMusicPath))
        return;
    // The encounter's place: a block standing on the place's spot, in the nodes' colour.
    if (manifest.Has("map.encounter-prefab"))
    {
        constexpr float kPlaceWidth = 1.2f, kPlaceHeight = 2.0f;
        const std::string prefabPath = manifest.Text("map.encounter-prefab");
        Ref<GameObject> place = writer.NewPrefab(prefabPath);
        Ref<GameObject> placeBody = place != nullptr ? GameContentWriter::NewChild(place, "Body") : nullptr;
        if (placeBody == nullptr || !ContentLook::DrawAsBlock(placeBody, look.block, look.node))
            return writer.Fail("the prefab " + prefabPath + " lacks its body");
        placeBody->transform()->set_localPosition({0.0f, 0.5f * kPlaceHeight, 0.0f});
        placeBody->transform()->set_localScale({kPlaceWidth, kPlaceHeight, kPlaceWidth});
    }

    // The ticket hunt: its settings, prefabs and sounds, its controller and its layouts.
    WriteMapHuntAssets(writer, look.block, look.node, look.node);
    if (!AddMapHunt(writer, root, nodes))
        return;

    if (!WriteDistrictHud(writer, root) || !AddMapGameHud(writer, root, camera, look.block, look.node, name) || !WriteSceneRewardScreen(writer, root, name) ||
        !WriteMapDailyMissionButton(writer, root, look.block, look.node, name))
        return;
    if (!AddTutorialOverlay(writer, root, name))
        return;

    if (pads.empty())
        return;
    Ref<NuvroEngine::RuntimeAnimatorController> padController = WritePadController(writer);
    if (padController == nullptr)
        return;
    for (size_t i = 0; i < pads.size(); ++i)
    {
        Ref<GameObject> object = GameContentWriter::NewChild(root, i == 0 ? "PadA" : "PadB");
        Ref<NuvroEngine::Animator> animator = object != nullptr ? object->AddComponent<NuvroEngine::Animator>() : nullptr;
        if (animator == nullptr)
            return writer.Fail("the scene " + name + " lacks a pad's animator");
        object->transform()->set_localPosition({pads[i].x, 0.0f, pads[i].z});
        animator->set_runtimeAnimatorController(padController);
        (i == 0 ? context->PadA : context->PadB) = animator;
    }
    for (const Ref<Game::Map::MapNode>& node : nodes)
        if (node->gameObject()->name()->ToUtf8() == pads[0].destination)
            context->PadADestination = node;
    if (context->PadADestination == nullptr)
        writer.Fail("the manifest's map.scene-pad destination " + pads[0].destination + " is none of the map.node lines");
}
} // namespace

void WriteMapContent(GameContentWriter& writer)
{
    WritePickupConfig(writer);
    WritePickupPrefab(writer, WritePickupController(writer));
    WriteDestinationMarkerPrefab(writer);
    WriteDistrictGraph(writer);
    WriteAvatarVisuals(writer);
    WriteSoundTable(writer);
    WriteTapSounds(writer);
    WriteSwipeSounds(writer);
    WriteZoneMusic(writer);
    WriteDistrictMapScene(writer);
}
