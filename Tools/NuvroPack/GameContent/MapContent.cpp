// The district map's ticket pickup and its settings:
// - the pickup settings at the asset registry's path: whether a pickup shows and adds its
//   bonus, and the bonus amount;
// - the pickup prefab: the pickup behaviour and its animator (playing the pickup
//   controller) on the root; "MarkerHolder" holding "Marker", the pickup's map marker;
// - the pickup controller: one layer of states without clips, which must hold the state
//   the pickup plays when it is collected.
//
// Manifest lines: map.pickup-shows-bonus (1 or 0), map.pickup-bonus (a number);
// map.pickup-prefab and map.pickup-controller (paths); map.pickup-state
// "<name> <seconds> [<next state>]", one per state, the first the default.

#include <sstream>
#include <string>
#include <vector>

#include "Game/AbilityEffects/TicketPickup.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Map/MapCollectible.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using Game::AbilityEffects::TicketPickup;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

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
} // namespace

void WriteMapContent(GameContentWriter& writer)
{
    WritePickupConfig(writer);
    WritePickupPrefab(writer, WritePickupController(writer));
}
