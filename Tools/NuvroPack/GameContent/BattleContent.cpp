// The battle's assets: the arena catalog at the registry's path, one entry per arena line
// of the manifest ("<id> <prefab path> <sound name or -> <label to the end of the line>"),
// in the manifest's order, and the catalog's next id; and the pickups the battle scene
// pools (BattleSceneContent.cpp): the battery (battle.battery-prefab, at the path a drop
// roll spawns its extras from, named as the token spawner takes it), the heal and boost
// pickups of an ability's find (battle.heal-prefab and battle.boost-prefab, at the paths
// the abilities spawn them from) and the drop roll's coin (battle.coin-prefab, at the path
// the roll spawns it from), each prefab holding its pickup behaviour, its tap input, the touch item that
// feeds it the player's taps and an animator on battle.battery-controller's states
// (battle.battery-state "<name> <seconds> [<next state>]", the collection's among them);
// and the phrases a type-advantage hit's popup
// draws among for the hitting figure's class, in the game settings (battle.class-phrase
// "<class 0-5> <text key of the fixed texts' table>", every class at least one).

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Battle/Arenas/ArenaCatalog.h"
#include "Game/Battle/BatteryPickup.h"
#include "Game/Battle/BoostPickup.h"
#include "Game/Battle/CoinPickup.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/HealPickup.h"
#include "Game/Battle/StatusKind4Effect.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/App/AssetRegistry.h"
#include "Game/App/ClassPhraseEntry.h"
#include "Game/App/GameSettings.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
// "-" stands for an arena without a sound of its own.
constexpr const char* kNoArenaSound = "-";
// The side of a pickup's touch area in HUD units, and the message its click sends to its
// tap input.
constexpr float kPickupHitSide = 50.0f;
constexpr const char* kPickupTapMessage = "RaiseTapped";

bool ParseArenaId(const std::string& text, int32_t& id)
{
    std::istringstream stream(text);
    stream >> id;
    return !stream.fail() && stream.eof();
}

// The controller of the pickups' animators, on battle.battery-state's states, or null
// with the error noted.
ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController> WriteBattlePickupController(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string controllerPath = manifest.Text("battle.battery-controller");
    std::vector<GameContentWriter::AnimatorState> states;
    bool collects = false;
    for (const std::string& line : manifest.List("battle.battery-state"))
    {
        std::istringstream fields(line);
        GameContentWriter::AnimatorState state;
        std::string extra;
        if (!(fields >> state.name >> state.seconds) || (fields >> state.next && fields >> extra))
        {
            writer.Fail("the manifest's battle.battery-state \"" + line + "\" is not \"<name> <seconds> [<next state>]\"");
            return nullptr;
        }
        collects = collects || state.name == Game::Battle::BattlePickup::kCollectState;
        states.push_back(state);
    }
    if (!collects)
    {
        writer.Fail(std::string("a pickup plays the state ") + Game::Battle::BattlePickup::kCollectState + " as it is collected, which battle.battery-state does not list");
        return nullptr;
    }
    return writer.NewAnimatorController(controllerPath, states);
}

// A pickup's prefab at the path of the manifest's key: the pickup behaviour of the kind,
// its tap input, the touch item that feeds it the player's taps and its animator; null
// with the error noted. The battle spawns it by the wanted name (the path's file name) or,
// when byPath is set, from the wanted path.
template<typename Pickup>
ScriptRuntime::Ref<NuvroEngine::GameObject> WriteBattlePickupPrefab(GameContentWriter& writer, const std::string& key, const std::string& wanted, bool byPath,
                                                              const ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController>& controller)
{
    using ScriptRuntime::Ref;
    const std::string path = writer.Manifest().Text(key);
    if (controller == nullptr)
        return nullptr;
    if ((byPath ? path : path.substr(path.find_last_of('/') + 1)) != wanted)
    {
        writer.Fail("the battle spawns the pickup of " + key + (byPath ? " from " : " by the name ") + wanted + ", not the prefab " + path);
        return nullptr;
    }
    Ref<NuvroEngine::GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return nullptr;
    Ref<Pickup> pickup = root->AddComponent<Pickup>();
    Ref<Game::Core::TapInput> tap = root->AddComponent<Game::Core::TapInput>();
    Ref<NuvroEngine::Animator> animator = root->AddComponent<NuvroEngine::Animator>();
    if (pickup == nullptr || tap == nullptr || animator == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its pickup, its tap input or its animator");
        return nullptr;
    }
    animator->set_runtimeAnimatorController(controller);
    pickup->Animator = animator;
    pickup->Tap = tap;
    // The player taps the pickup in an area about it in the HUD's world (whose camera the
    // pickup takes when launched); the area goes once it is collected.
    Ref<Sprite2DToolkit::UIItemComponent> touch = root->AddComponent<Sprite2DToolkit::UIItemComponent>();
    if (touch == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its touch item");
        return nullptr;
    }
    touch->m_HitCorner = NuvroEngine::Vector2{-0.5f * kPickupHitSide, -0.5f * kPickupHitSide};
    touch->m_HitSize = NuvroEngine::Vector2{kPickupHitSide, kPickupHitSide};
    touch->m_MessageTarget = root;
    touch->m_ClickMethod = System::String::New(kPickupTapMessage);
    pickup->Hitbox = touch;
    return writer.LoadFirst(root.Get(), controller.Get()) ? root : nullptr;
}

// The battery the knock-outs, the gauges' drops and the drop rolls' extras release, the
// heal and boost pickups an ability's find throws, and the drop rolls' coin.
void WriteBattlePickupPrefabs(GameContentWriter& writer)
{
    using Game::Battle::DropSpawner;
    using Game::Battle::StatusKind4Effect;
    // The token spawner takes the battery by the name the extras' path ends in.
    static_assert(std::string_view(DropSpawner::kExtraPickupPath).ends_with(Game::Battle::TokenSpawner::kBatteryPickupName));
    const ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController> controller = WriteBattlePickupController(writer);
    WriteBattlePickupPrefab<Game::Battle::BatteryPickup>(writer, "battle.battery-prefab", DropSpawner::kExtraPickupPath, true, controller);
    WriteBattlePickupPrefab<Game::Battle::HealPickup>(writer, "battle.heal-prefab", StatusKind4Effect::kSharePickupPath, true, controller);
    WriteBattlePickupPrefab<Game::Battle::BoostPickup>(writer, "battle.boost-prefab", StatusKind4Effect::kPlainPickupPath, true, controller);
    WriteBattlePickupPrefab<Game::Battle::CoinPickup>(writer, "battle.coin-prefab", DropSpawner::kCoinPickupPath, true, controller);
}

void WriteClassPhrases(GameContentWriter& writer)
{
    using Game::Core::GameSettings;
    ScriptRuntime::Ref<GameSettings> settings = writer.AssetAt<GameSettings>(Game::Core::AssetRegistry::kGameSettingsPath);
    const std::vector<std::string> lines = writer.Manifest().List("battle.class-phrase");
    if (settings.Get() == nullptr)
        return;
    for (const std::string& line : lines)
    {
        std::istringstream fields(line);
        int32_t figureClass = -1;
        std::string key, extra;
        if (!(fields >> figureClass >> key) || fields >> extra || figureClass < 0 || figureClass >= GameSettings::kClassCount)
        {
            writer.Fail("the manifest's battle.class-phrase \"" + line + "\" is not \"<class 0-5> <text key>\"");
            continue;
        }
        GameSettings::PhraseKeyList& list = settings->ClassPhraseKeys(figureClass);
        if (list.Get() == nullptr)
            list = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Core::ClassPhraseEntry>>>();
        ScriptRuntime::Ref<Game::Core::ClassPhraseEntry> entry = ScriptRuntime::New<Game::Core::ClassPhraseEntry>();
        entry->Name = System::String::New(key);
        entry->Key = System::String::New(key);
        list->Add(entry);
    }
    for (int32_t figureClass = 0; figureClass < GameSettings::kClassCount; ++figureClass)
        if (settings->ClassPhraseKeys(figureClass).Get() == nullptr || settings->ClassPhraseKeys(figureClass)->Count() == 0)
            writer.Fail("the figure class " + std::to_string(figureClass) +
                        " has no battle.class-phrase, which a type-advantage hit's popup draws among");
}
} // namespace

void WriteBattleContent(GameContentWriter& writer)
{
    using Game::Battle::ArenaEntry;
    using ScriptRuntime::Ref;
    ContentManifest& manifest = writer.Manifest();
    const std::vector<std::string> arenas = manifest.List("battle.arena");
    const std::string nextId = manifest.Text("battle.next-arena-id");
    Ref<Game::Battle::ArenaCatalog> catalog = writer.NewAsset<Game::Battle::ArenaCatalog>(Game::Core::AssetRegistry::kArenaCatalogPath);
    if (catalog.Get() == nullptr)
        return;
    catalog->OnEnable();
    for (const std::string& line : arenas)
    {
        std::istringstream fields(line);
        std::string id, prefab, sound, label;
        fields >> id >> prefab >> sound;
        std::getline(fields >> std::ws, label);
        Ref<ArenaEntry> entry = ScriptRuntime::New<ArenaEntry>();
        if (prefab.empty() || sound.empty() || label.empty() || !ParseArenaId(id, entry->m_Id))
        {
            writer.Fail("the manifest's battle.arena \"" + line + "\" is not \"<id> <prefab path> <sound name or -> <label>\"");
            continue;
        }
        entry->m_PrefabPath = System::String::New(prefab);
        entry->m_SoundName = System::String::New(sound == kNoArenaSound ? "" : sound);
        entry->m_Label = System::String::New(label);
        catalog->m_Arenas->Add(entry);
    }
    if (!ParseArenaId(nextId, catalog->m_NextId))
        writer.Fail("the manifest's battle.next-arena-id " + nextId + " is no number");
    WriteBattlePickupPrefabs(writer);
    WriteClassPhrases(writer);
}
