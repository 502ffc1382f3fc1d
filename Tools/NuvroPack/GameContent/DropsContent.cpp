// The drops' content: the drop block of the game settings (the core services' area wrote
// the settings before this one), the capsule's and the token's prefabs with their
// animators' states. The manifest's lines:
//   drops.settings = <least heal> <heal share> <batteries> <type 6 count> <type 6 value>
//                    <type 7 value> <type 7 least> <type 8 value> <type 9 value> <type 9 count>
//   drops.level = <threshold> <value>         one step of the boost's level table
//   drops.weight = <drop type> <weight>       the capsule's draw, two types of weight at least
//   drops.capsule-prefab, drops.token-prefab  the prefabs' resource paths
//   drops.bonus-prefab                        a second token, the drop roll's bonus, at the
//                                             path the roll takes its bonus from
//   drops.icon-collection = <path> <texture name> <size in pixels>, the collection of the
//                                             capsule's type icons, one sprite a drop type
//   drops.capsule-controller, drops.token-controller, with their drops.capsule-state and
//   drops.token-state lines "<name> <seconds> [<next state>]", which hold every state the
//   capsule and the token play.

#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/App/GameSettings.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Drops/DropCapsule.h"
#include "Game/Battle/Drops/DropToken.h"
#include "Game/Core/Ui/TapInput.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "Tools/NuvroPack/GameContent/BattleRosterContent.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;
using Game::Battle::DropCapsule;
using Game::Battle::DropSettings;
using Game::Battle::DropToken;
// The side of a token's touch area in HUD units, and the message its click sends to its
// tap input.
constexpr float kTokenHitSide = 50.0f;
constexpr const char* kTokenTapMessage = "RaiseTapped";
// The capsule's part that holds its collider.
constexpr const char* kCapsuleHitName = "Hit";

void WriteDropSettings(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    Ref<Game::Core::GameSettings> settings = writer.AssetAt<Game::Core::GameSettings>(Game::Core::AssetRegistry::kGameSettingsPath);
    const std::string numbers = manifest.Text("drops.settings");
    const std::vector<std::string> levels = manifest.List("drops.level");
    const std::vector<std::string> weights = manifest.List("drops.weight");
    if (settings == nullptr || settings->DropSettings() == nullptr)
    {
        writer.Fail("the drops have no game settings at " + std::string(Game::Core::AssetRegistry::kGameSettingsPath) + " to write into");
        return;
    }
    DropSettings& drops = *settings->DropSettings().Get();
    std::istringstream fields(numbers);
    std::string extra;
    if (!(fields >> drops.minimumAmount >> drops.healFraction >> drops.batteryCount >> drops.typeSixCount >> drops.typeSixValue >> drops.typeSevenValue >>
          drops.typeSevenMinimum >> drops.typeEightValue >> drops.typeNineValue >> drops.typeNineCount) ||
        fields >> extra)
        writer.Fail("the manifest's drops.settings \"" + numbers + "\" is not its ten numbers");
    for (const std::string& line : levels)
    {
        std::istringstream step(line);
        Game::Battle::LevelValue value;
        if (!(step >> value.threshold >> value.value) || step >> extra)
        {
            writer.Fail("the manifest's drops.level \"" + line + "\" is not \"<threshold> <value>\"");
            continue;
        }
        drops.levelTable->Add(value);
    }
    std::set<int32_t> weighed;
    for (const std::string& line : weights)
    {
        std::istringstream entry(line);
        int32_t type = 0, weight = 0;
        if (!(entry >> type >> weight) || entry >> extra || type < 0 || type >= Game::Battle::DropDraw::kTypeCount)
        {
            writer.Fail("the manifest's drops.weight \"" + line + "\" is not \"<drop type 0 to 9> <weight>\"");
            continue;
        }
        Ref<Game::Battle::DropWeight> drop = ScriptRuntime::New<Game::Battle::DropWeight>();
        drop->ctor(type, weight);
        drops.weights->Add(drop);
        if (weight > 0 && type != Game::Battle::DropDraw::kBatteryType)
            weighed.insert(type);
    }
    // Without an accessory the batteries cannot come up; the roulette needs two others.
    if (weighed.size() < 2)
        writer.Fail("drops.weight gives fewer than two drop types besides the batteries a weight above 0");
}

// The animator controller of the manifest's states, which must hold every played one.
Ref<NuvroEngine::RuntimeAnimatorController> WriteDropController(GameContentWriter& writer, const std::string& pathKey, const std::string& stateKey,
                                                                const std::vector<const char*>& played)
{
    const std::string path = writer.Manifest().Text(pathKey);
    std::vector<GameContentWriter::AnimatorState> states;
    for (const std::string& line : writer.Manifest().List(stateKey))
    {
        std::istringstream fields(line);
        GameContentWriter::AnimatorState state;
        std::string extra;
        if (!(fields >> state.name >> state.seconds) || (fields >> state.next && fields >> extra))
        {
            writer.Fail("the manifest's " + stateKey + " \"" + line + "\" is not \"<name> <seconds> [<next state>]\"");
            return nullptr;
        }
        states.push_back(state);
    }
    for (const char* name : played)
    {
        bool found = false;
        for (const GameContentWriter::AnimatorState& state : states)
            found = found || state.name == name;
        if (!found)
        {
            writer.Fail(std::string("the drops play the state ") + name + ", which " + stateKey + " does not list");
            return nullptr;
        }
    }
    return writer.NewAnimatorController(path, states);
}

Ref<NuvroEngine::Animator> AddDropAnimator(GameContentWriter& writer, const Ref<NuvroEngine::GameObject>& root,
                                           const Ref<NuvroEngine::RuntimeAnimatorController>& controller)
{
    Ref<NuvroEngine::Animator> animator = root->AddComponent<NuvroEngine::Animator>();
    if (animator == nullptr)
        return nullptr;
    animator->set_runtimeAnimatorController(controller);
    return writer.LoadFirst(root.Get(), controller.Get()) ? animator : nullptr;
}

void WriteCapsulePrefab(GameContentWriter& writer, const Ref<NuvroEngine::RuntimeAnimatorController>& controller)
{
    const std::string path = writer.Manifest().Text("drops.capsule-prefab");
    if (controller == nullptr)
        return;
    if (path != DropCapsule::kPrefabPath)
    {
        writer.Fail("the tokens spawn the capsule from " + std::string(DropCapsule::kPrefabPath) + ", not drops.capsule-prefab " + path);
        return;
    }
    Ref<NuvroEngine::GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<DropCapsule> capsule = root->AddComponent<DropCapsule>();
    // The collider the tap's ray must hit is the unit box of the capsule's hit part, whose
    // scale the battle scene, which draws the type icon, sets to the icon's size.
    Ref<NuvroEngine::BoxCollider> collider = GameContentWriter::NewChild(root, kCapsuleHitName)->AddComponent<NuvroEngine::BoxCollider>();
    Ref<NuvroEngine::Animator> animator = AddDropAnimator(writer, root, controller);
    if (capsule == nullptr || collider == nullptr || animator == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its capsule, its collider or its animator");
        return;
    }
    capsule->animator = animator;
    capsule->typeIcon = GameContentWriter::NewChild(root, "TypeIcon")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    if (capsule->typeIcon == nullptr)
        return writer.Fail("the prefab " + path + " lacks its type icon");
    // The icon shows each drop type's sprite by name.
    const std::string icons =
        WriteNamedSpriteCollection(writer, "drops.icon-collection", std::vector<std::string>(std::begin(DropCapsule::kTypeIconNames), std::end(DropCapsule::kTypeIconNames)));
    if (!icons.empty())
        capsule->typeIcon->m_CollectionPath = System::String::New(icons);
}

// A token's prefab at the path of the manifest's key, which its spawner takes from the pool
// by the name (the path's file name) or, when byPath is set, from the wanted path.
void WriteTokenPrefab(GameContentWriter& writer, const Ref<NuvroEngine::RuntimeAnimatorController>& controller, const std::string& key,
                      const std::string& wanted, bool byPath)
{
    const std::string path = writer.Manifest().Text(key);
    if (controller == nullptr)
        return;
    if (byPath && path != wanted)
    {
        writer.Fail("the drop roll takes its bonus from " + wanted + ", not " + key + " " + path);
        return;
    }
    Ref<NuvroEngine::GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    if (!byPath && root->name()->ToUtf8() != wanted)
    {
        writer.Fail("the token spawner takes the token by the name " + wanted + ", not the prefab " + path);
        return;
    }
    Ref<DropToken> token = root->AddComponent<DropToken>();
    Ref<Game::Core::TapInput> touch = root->AddComponent<Game::Core::TapInput>();
    Ref<NuvroEngine::Animator> animator = AddDropAnimator(writer, root, controller);
    if (token == nullptr || touch == nullptr || animator == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its token, its tap input or its animator");
        return;
    }
    token->animator = animator;
    token->touchBehaviour = touch;
    // The player taps the token in an area about it in the HUD's world, whose camera the
    // token takes when it starts.
    Ref<Sprite2DToolkit::UIItemComponent> item = root->AddComponent<Sprite2DToolkit::UIItemComponent>();
    if (item == nullptr)
        return writer.Fail("the prefab " + path + " lacks its touch item");
    item->m_HitCorner = NuvroEngine::Vector2{-0.5f * kTokenHitSide, -0.5f * kTokenHitSide};
    item->m_HitSize = NuvroEngine::Vector2{kTokenHitSide, kTokenHitSide};
    item->m_MessageTarget = root;
    item->m_ClickMethod = System::String::New(kTokenTapMessage);
}
} // namespace

void WriteDropsContent(GameContentWriter& writer)
{
    WriteDropSettings(writer);
    const auto capsule = WriteDropController(writer, "drops.capsule-controller", "drops.capsule-state",
                                             {DropCapsule::kLockedState, DropCapsule::kUnlockedState, DropCapsule::kStepState, DropCapsule::kSettleState,
                                              DropCapsule::kOpenState});
    const auto token = capsule == nullptr ? nullptr : WriteDropController(writer, "drops.token-controller", "drops.token-state", {DropToken::kCollectState});
    if (token == nullptr)
    {
        // Every key is still read, so that only the controller's error is reported.
        for (const char* key : {"drops.token-controller", "drops.capsule-prefab", "drops.token-prefab", "drops.bonus-prefab", "drops.icon-collection"})
            writer.Manifest().Text(key);
        writer.Manifest().List("drops.token-state");
        return;
    }
    WriteCapsulePrefab(writer, capsule);
    WriteTokenPrefab(writer, token, "drops.token-prefab", DropToken::kPrefabName, false);
    WriteTokenPrefab(writer, token, "drops.bonus-prefab", Game::Battle::DropSpawner::kBonusPickupPath, true);
}
