/*
 * Turns the manifest's ticket hunt entries into the hunt's assets and into its objects in the map
 * scene. WriteMapHuntAssets makes the settings asset, the ticket, pickup, countdown and
 * last-seconds prefabs and their silent sound clips, while AddMapHunt puts the controller and the
 * layouts of spawn points under the scene's root. Both do nothing when the manifest has no
 * map.hunt-settings entry, so that entry decides whether there is a hunt at all. State names,
 * sound names and most paths come from the game's own classes, so the two sides share one
 * spelling. The first part that cannot be made ends the work.
 */
#include "Tools/NuvroPack/GameContent/MapHuntContent.h"

#include <iterator>
#include <sstream>

#include "Game/App/AssetRegistry.h"
#include "Game/Map/Hunt/HuntTicket.h"
#include "Game/Map/Hunt/SpeedPickup.h"
#include "Game/Map/Hunt/TicketHuntLayouts.h"
#include "Game/Map/HuntCountdownDisplay.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Map/TicketHuntController.h"
#include "Game/Map/TicketHuntSettings.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "Tools/NuvroPack/GameContent/ContentLook.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using Game::Map::TicketHuntController;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

constexpr const char* kCountdownController = "Map/HuntCountdownStates";
constexpr const char* kLastSecondsController = "Map/HuntLastSecondsStates";
constexpr const char* kPickupController = "Map/SpeedPickupStates";
// Used by AddMapHunt and not by WriteHuntSounds, because the controller in the scene holds this
// clip by reference.
constexpr const char* kHuntMusicPath = "Music/TicketHunt";
// The hunt's objects are drawn about as tall as the avatar's knees.
constexpr float kObjectWidth = 0.5f, kObjectHeight = 0.5f;

// Gives back false every time, so that a caller can note the failure and leave in one return
// statement.
bool HuntFailure(GameContentWriter& writer, const std::string& message)
{
    writer.Fail(message);
    return false;
}

// A block, and the collider of a unit box round the node on the trigger layer the avatar's
// overlap test reads, beside the trigger it finds there.
bool AddHuntBody(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<NuvroEngine::Mesh>& block, const Ref<NuvroEngine::Material>& material,
                 const std::string& path)
{
    Ref<GameObject> body = GameContentWriter::NewChild(root, "Body");
    body->set_layer(Game::Map::MapPathfinder::kTriggerLayer);
    // 0.5 * 0.5 = 0.25 up, so that a block centred on its own origin stands on the root's height
    // instead of sinking halfway below it. The offset follows kObjectHeight if that changes.
    body->transform()->set_localPosition({0.0f, 0.5f * kObjectHeight, 0.0f});
    // The scale sits on the child and not on the root, since a scaled root would also shrink the
    // collider added to it below.
    body->transform()->set_localScale({kObjectWidth, kObjectHeight, kObjectWidth});
    root->set_layer(Game::Map::MapPathfinder::kTriggerLayer);
    Ref<NuvroEngine::BoxCollider> collider = root->AddComponent<NuvroEngine::BoxCollider>();
    if (collider == nullptr || !ContentLook::DrawAsBlock(body, block, material))
        return HuntFailure(writer, "the prefab " + path + " lacks its body or its collider");
    return true;
}

// Makes the controller first and adds the animator only once there is one, so a null result covers
// both failures and an object never keeps an animator without states. It notes nothing itself; the
// callers name the prefab in their own message.
Ref<NuvroEngine::Animator> AddStates(GameContentWriter& writer, const Ref<GameObject>& object, const std::string& path,
                                     const std::vector<GameContentWriter::AnimatorState>& states)
{
    Ref<NuvroEngine::RuntimeAnimatorController> controller = writer.NewAnimatorController(path, states);
    Ref<NuvroEngine::Animator> animator = controller != nullptr ? object->AddComponent<NuvroEngine::Animator>() : nullptr;
    if (animator == nullptr)
        return nullptr;
    animator->set_runtimeAnimatorController(controller);
    return animator;
}

// Reads the nine numbers straight into the fields of the new asset, so a line that breaks off
// halfway leaves the earlier fields filled and the rest as the asset was made.
bool WriteHuntSettings(GameContentWriter& writer)
{
    const std::string line = writer.Manifest().Text("map.hunt-settings");
    std::istringstream fields(line);
    Ref<Game::Map::TicketHuntSettings> settings = writer.NewAsset<Game::Map::TicketHuntSettings>(Game::Core::AssetRegistry::kTicketHuntSettingsPath);
    if (settings == nullptr)
        return false;
    // The order here is the order of the numbers in the manifest line and must stay in step with
    // the message below: the first number goes to duration, the fourth to boostSpeed, the ninth to
    // slowPatrolSpeed.
    float* values[] = {&settings->duration,      &settings->secondsPerTicket, &settings->normalSpeed,      &settings->boostSpeed,     &settings->slowSpeed,
                       &settings->boostDuration, &settings->slowDuration,     &settings->boostPatrolSpeed, &settings->slowPatrolSpeed};
    // The test is written as "not greater than zero" so that a NaN is refused along with zero and
    // negative numbers.
    for (float* value : values)
        if (!(fields >> *value) || !(*value > 0.0f))
            return HuntFailure(writer, "the manifest's map.hunt-settings \"" + line +
                                           "\" is not nine positive numbers (<seconds> <seconds per ticket> <normal speed> <boost speed> <slow speed> "
                                           "<boost seconds> <slow seconds> <boost patrol speed> <slow patrol speed>)");
    // Skips trailing blanks and then asks for the end of the line rather than for a good stream,
    // which would already have failed if the ninth number ended the line. A tenth word, or letters
    // stuck to the ninth number as in "1.5x", leaves something unread and is refused.
    if (!(fields >> std::ws).eof())
        return HuntFailure(writer, "the manifest's map.hunt-settings \"" + line + "\" has more than nine numbers");
    settings->randomPlacement = false;
    return true;
}

bool WriteTicketPrefab(GameContentWriter& writer, const Ref<NuvroEngine::Mesh>& block, const Ref<NuvroEngine::Material>& material)
{
    const std::string path = Game::Map::TicketHuntLayouts::kTicketPath;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return false;
    if (root->AddComponent<Game::Map::HuntTicket>() == nullptr)
        return HuntFailure(writer, "the prefab " + path + " lacks its ticket");
    return AddHuntBody(writer, root, block, material, path);
}

bool WritePickupPrefab(GameContentWriter& writer, const Ref<NuvroEngine::Mesh>& block, const Ref<NuvroEngine::Material>& material)
{
    using Game::Map::SpeedPickup;
    const std::string path = Game::Map::TicketHuntLayouts::kPickupPath;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return false;
    Ref<SpeedPickup> pickup = root->AddComponent<SpeedPickup>();
    // The animator is tried only when the pickup exists, so the one null test below stands for
    // either being absent.
    Ref<NuvroEngine::Animator> animator =
        pickup != nullptr ? AddStates(writer, root, kPickupController, {{SpeedPickup::kIdleState, 1.0f, ""}, {SpeedPickup::kBoostCollectState, 0.4f, ""},
                                                                       {SpeedPickup::kSlowDownCollectState, 0.4f, ""}})
                          : nullptr;
    if (animator == nullptr)
        return HuntFailure(writer, "the prefab " + path + " lacks its pickup or its animator");
    pickup->animator = animator;
    writer.LoadFirst(root.Get(), animator->runtimeAnimatorController().Get());
    return AddHuntBody(writer, root, block, material, path);
}

bool WriteCountdownPrefab(GameContentWriter& writer)
{
    using Game::Map::HuntCountdownDisplay;
    const std::string path = TicketHuntController::kCountdownPath;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return false;
    Ref<HuntCountdownDisplay> display = root->AddComponent<HuntCountdownDisplay>();
    Ref<RichText::RichTextBase> text = GameContentWriter::NewChild(root, "Count")->AddComponent<RichText::RichTextBase>();
    // The count state takes its number from the controller's kCountdownStep, so the two cannot
    // drift apart when the step is changed.
    Ref<NuvroEngine::Animator> animator =
        display != nullptr ? AddStates(writer, root, kCountdownController,
                                       {{HuntCountdownDisplay::kCountState, TicketHuntController::kCountdownStep, ""}, {HuntCountdownDisplay::kStartState, 0.5f, ""}})
                           : nullptr;
    if (text == nullptr || animator == nullptr)
        return HuntFailure(writer, "the prefab " + path + " lacks its display, its text or its animator");
    display->CountText = text;
    display->DisplayAnimator = animator;
    writer.LoadFirst(root.Get(), animator->runtimeAnimatorController().Get());
    return true;
}

bool WriteLastSecondsPrefab(GameContentWriter& writer)
{
    const std::string path = TicketHuntController::kLastSecondsPath;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return false;
    // No component of this prefab is given the text, unlike the countdown's display; the child's
    // name, taken from the controller, is what marks it out.
    Ref<RichText::RichTextBase> text = GameContentWriter::NewChild(root, TicketHuntController::kLastSecondsTextName)->AddComponent<RichText::RichTextBase>();
    Ref<NuvroEngine::Animator> animator =
        AddStates(writer, root, kLastSecondsController, {{TicketHuntController::kLastSecondsOpenState, 0.5f, ""}, {TicketHuntController::kSecondState, 0.5f, ""}});
    if (text == nullptr || animator == nullptr)
        return HuntFailure(writer, "the prefab " + path + " lacks its text or its animator");
    writer.LoadFirst(root.Get(), animator->runtimeAnimatorController().Get());
    return true;
}

// Stops at the first clip that cannot be made. The ambient clips' paths are built from the
// controller's prefix and names, so a name added to that list gets its clip without a change here.
bool WriteHuntSounds(GameContentWriter& writer)
{
    const char* sounds[] = {TicketHuntController::kIntroSound,        TicketHuntController::kTickSound,       TicketHuntController::kStartSound,
                            TicketHuntController::kTimeUpSound,       TicketHuntController::kRevealSound,     TicketHuntController::kLastSecondsSound,
                            TicketHuntController::kSecondSound,       Game::Map::SpeedPickup::kBoostCollectSound, Game::Map::SpeedPickup::kSlowDownCollectSound,
                            Game::Map::HuntTicket::kCollectSound,     Game::Map::MapPathfinder::kBoostSound};
    for (const char* sound : sounds)
        if (!writer.AddSilentAudioClip(sound))
            return false;
    for (const char* ambient : TicketHuntController::kAmbientNames)
        if (!writer.AddSilentAudioClip(std::string(TicketHuntController::kAmbientPrefix) + ambient))
            return false;
    return true;
}

// Looks through the nodes in order, so of two nodes with the same name the first is taken. Gives
// null when none has the name.
Ref<Game::Map::MapNode> NodeNamed(const std::vector<Ref<Game::Map::MapNode>>& nodes, const std::string& name)
{
    for (const Ref<Game::Map::MapNode>& node : nodes)
        if (System::String::Utf8Of(node->gameObject()->name()) == name)
            return node;
    return nullptr;
}

// One point of a layout line under the layout, or false when the point does not fit.
bool AddLayoutPoint(const Ref<GameObject>& layout, const std::string& point, const std::vector<Ref<Game::Map::MapNode>>& nodes)
{
    // Splits at the first "@", so a later one belongs to the node's name.
    const size_t at = point.find('@');
    if (at == std::string::npos)
        return false;
    const std::string kind = point.substr(0, at);
    std::vector<std::string> names;
    std::istringstream path(point.substr(at + 1));
    // "boost@a>b>c" gives the names a, b and c. A ">" at the very end adds no name, while ">>" in
    // the middle adds an empty one, which then has to match a node like any other.
    for (std::string name; std::getline(path, name, '>');)
        names.push_back(name);
    // The first name is where the object stands and the rest are its waypoints. Two names would
    // mean a patrol with a single waypoint, so they are refused for every kind; a ticket takes no
    // waypoints at all.
    if (names.empty() || (kind == "ticket" && names.size() != 1) || names.size() == 2)
        return false;
    Ref<Game::Map::MapNode> node = NodeNamed(nodes, names[0]);
    if (node == nullptr)
        return false;
    Ref<GameObject> object = GameContentWriter::NewChild(layout, point);
    if (kind == "ticket")
    {
        object->AddComponent<Game::Map::TicketSpawnPoint>()->node = node;
        return true;
    }
    if (kind != "boost" && kind != "slow")
        return false;
    Ref<Game::Map::PickupSpawnPoint> spawn = object->AddComponent<Game::Map::PickupSpawnPoint>();
    spawn->node = node;
    // The kind is known to be "boost" or "slow" by now, so anything but "boost" is the slow one.
    spawn->kind = static_cast<uint8_t>(kind == "boost" ? Game::Map::SpeedPickup::kBoost : Game::Map::SpeedPickup::kSlowDown);
    // One name means a pickup that stays put; three or more mean at least two waypoints.
    spawn->patrols = names.size() > 2;
    for (size_t i = 1; i < names.size(); ++i)
    {
        Ref<Game::Map::MapNode> waypoint = NodeNamed(nodes, names[i]);
        if (waypoint == nullptr)
            return false;
        spawn->waypoints->Add(waypoint);
    }
    // A path is a loop when its first and last waypoints are the same: "boost@a>b>c>b" has the
    // waypoints b, c, b and loops, while "boost@a>b>c" goes back and forth between b and c. The
    // standing node a does not count. Testing patrols first keeps names[1] from being read when
    // there is only one name.
    const bool closed = spawn->patrols && names[1] == names.back();
    spawn->waypointMode = closed ? Game::Map::SpeedPickup::kLoopMode : Game::Map::SpeedPickup::kBackAndForthMode;
    return true;
}
} // namespace

// Returns nothing, so the caller learns of a failure through the writer alone. The chain stops at
// the first asset that fails, and the sounds are written only after all the others are there.
void WriteMapHuntAssets(GameContentWriter& writer, const Ref<NuvroEngine::Mesh>& block, const Ref<NuvroEngine::Material>& ticketMaterial,
                        const Ref<NuvroEngine::Material>& pickupMaterial)
{
    if (!writer.Manifest().Has("map.hunt-settings"))
        return;
    if (!WriteHuntSettings(writer) || !WriteTicketPrefab(writer, block, ticketMaterial) || !WritePickupPrefab(writer, block, pickupMaterial) ||
        !WriteCountdownPrefab(writer) || !WriteLastSecondsPrefab(writer))
        return;
    WriteHuntSounds(writer);
}

// Gives true for a map without a hunt, as that is no failure. The nodes must already carry their
// names, because the layout points find them by name.
bool AddMapHunt(GameContentWriter& writer, const Ref<GameObject>& root, const std::vector<Ref<Game::Map::MapNode>>& nodes)
{
    ContentManifest& manifest = writer.Manifest();
    if (!manifest.Has("map.hunt-settings"))
        return true;
    Ref<GameObject> huntObject = GameContentWriter::NewChild(root, "TicketHunt");
    Ref<TicketHuntController> hunt = huntObject->AddComponent<TicketHuntController>();
    if (hunt == nullptr)
        return HuntFailure(writer, "the map scene lacks its ticket hunt");
    hunt->HuntMusic = writer.NewSilentAudioClip(kHuntMusicPath);
    if (hunt->HuntMusic == nullptr)
        return false;
    Ref<GameObject> holder = GameContentWriter::NewChild(root, "HuntLayouts");
    if (holder->AddComponent<Game::Map::TicketHuntLayouts>() == nullptr)
        return HuntFailure(writer, "the map scene lacks the holder of its hunt's layouts");
    for (const std::string& line : manifest.List("map.hunt-layout"))
    {
        // A line is a layout's name followed by its points, parted by blanks: "north ticket@a
        // slow@b" makes the layout "north" with two points. Node names with blanks in them
        // therefore cannot be used in a point.
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name))
            return HuntFailure(writer, "the manifest's map.hunt-layout \"" + line + "\" has no name");
        Ref<GameObject> layoutObject = GameContentWriter::NewChild(holder, name);
        // The holder switches its layouts on, which then collect their points.
        layoutObject->SetActive(false);
        if (layoutObject->AddComponent<Game::Map::TicketHuntLayout>() == nullptr)
            return HuntFailure(writer, "the map scene lacks its hunt layout " + name);
        int points = 0;
        // The count rises only after a point has been accepted, since a refused one leaves the
        // method at once.
        for (std::string point; fields >> point; ++points)
            if (!AddLayoutPoint(layoutObject, point, nodes))
                return HuntFailure(writer, "the manifest's map.hunt-layout \"" + line + "\" has the point \"" + point +
                                               "\", which is not \"ticket@<node>\", \"boost@<node>\" or \"slow@<node>\" with \">\" and at least two waypoints "
                                               "after it, each a map.node");
        // Reached with zero when the line holds a name and no more.
        if (points == 0)
            return HuntFailure(writer, "the manifest's map.hunt-layout \"" + line + "\" places nothing");
    }
    return true;
}
