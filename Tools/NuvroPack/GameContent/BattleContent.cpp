// The battle's assets: the arena catalog at the registry's path, one entry per arena line
// of the manifest ("<id> <prefab path> <sound name or -> <label to the end of the line>"),
// in the manifest's order, and the catalog's next id; and the battle scene of the
// manifest's battle.scene name, whose root holds the battle manager and, under it, the
// pause fader's overlay (inactive, fading on unscaled time) and the scene's object pool,
// which makes battle.token-pool clones of the drops' token prefab (drops.token-prefab,
// written by the drops' area before this one) at its start, the pool the token spawner
// takes its tokens from; and battle.battery-pool clones of the battery pickup, whose
// prefab (battle.battery-prefab, named as the spawner takes it) holds the pickup behaviour,
// its tap input and an animator on battle.battery-controller's states
// (battle.battery-state "<name> <seconds> [<next state>]", the collection's among them).

#include <sstream>
#include <string>
#include <vector>

#include "Game/Battle/Arenas/ArenaCatalog.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BatteryPickup.h"
#include "Game/Battle/ScreenFader.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Battle/Drops/DropToken.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
// "-" stands for an arena without a sound of its own.
constexpr const char* kNoArenaSound = "-";

constexpr const char* kPauseFaderName = "PauseFader";

bool ParseArenaId(const std::string& text, int32_t& id)
{
    std::istringstream stream(text);
    stream >> id;
    return !stream.fail() && stream.eof();
}

// The battery pickup the knock-outs and the gauges' drops release, or null with the
// error noted.
ScriptRuntime::Ref<NuvroEngine::GameObject> WriteBatteryPrefab(GameContentWriter& writer)
{
    using ScriptRuntime::Ref;
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("battle.battery-prefab");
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
        writer.Fail(std::string("a battery plays the state ") + Game::Battle::BattlePickup::kCollectState + " as it is collected, which battle.battery-state does not list");
        return nullptr;
    }
    if (path.substr(path.find_last_of('/') + 1) != Game::Battle::TokenSpawner::kBatteryPickupName)
    {
        writer.Fail("the token spawner takes the battery by the name " + std::string(Game::Battle::TokenSpawner::kBatteryPickupName) + ", not the prefab " + path);
        return nullptr;
    }
    Ref<NuvroEngine::RuntimeAnimatorController> controller = writer.NewAnimatorController(controllerPath, states);
    Ref<NuvroEngine::GameObject> root = controller != nullptr ? writer.NewPrefab(path) : nullptr;
    if (root == nullptr)
        return nullptr;
    Ref<Game::Battle::BatteryPickup> battery = root->AddComponent<Game::Battle::BatteryPickup>();
    Ref<Game::Core::TapInput> tap = root->AddComponent<Game::Core::TapInput>();
    Ref<NuvroEngine::Animator> animator = root->AddComponent<NuvroEngine::Animator>();
    if (battery == nullptr || tap == nullptr || animator == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its pickup, its tap input or its animator");
        return nullptr;
    }
    animator->set_runtimeAnimatorController(controller);
    battery->Animator = animator;
    battery->Tap = tap;
    return writer.LoadFirst(root.Get(), controller.Get()) ? root : nullptr;
}

// The scene's pool on a child of its own: a second pool destroys its game object, which
// must not be the scene's root.
bool AddTokenPool(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::GameObject>& root, const std::string& path, const std::string& countText,
                  const ScriptRuntime::Ref<NuvroEngine::GameObject>& battery, const std::string& batteryCountText)
{
    using ScriptRuntime::Ref;
    int32_t count = 0;
    if (!ParseArenaId(countText, count) || count < 1)
    {
        writer.Fail("the manifest's battle.token-pool " + countText + " is no count above 0");
        return false;
    }
    int32_t batteryCount = 0;
    if (!ParseArenaId(batteryCountText, batteryCount) || batteryCount < 1)
    {
        writer.Fail("the manifest's battle.battery-pool " + batteryCountText + " is no count above 0");
        return false;
    }
    Ref<NuvroEngine::GameObject> token = writer.PrefabAt(path);
    if (token == nullptr || token->name()->ToUtf8() != Game::Battle::DropToken::kPrefabName)
    {
        writer.Fail("the battle scene pools the drop token, which drops.token-prefab " + path + " does not hold");
        return false;
    }
    Ref<Game::Core::ObjectPool> pool =
        GameContentWriter::NewChild(root, Game::Core::ObjectPool::kPoolObjectName)->AddComponent<Game::Core::ObjectPool>();
    if (pool == nullptr)
        return false;
    pool->startupPools = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Core::PoolEntry>>>();
    pool->startupPools->Add(ScriptRuntime::New<Game::Core::PoolEntry>(token, count));
    if (battery != nullptr)
        pool->startupPools->Add(ScriptRuntime::New<Game::Core::PoolEntry>(battery, batteryCount));
    return true;
}

void WriteBattleScene(GameContentWriter& writer)
{
    using ScriptRuntime::Ref;
    const std::string name = writer.Manifest().Text("battle.scene");
    const std::string tokenPath = writer.Manifest().Text("drops.token-prefab");
    const std::string tokenCount = writer.Manifest().Text("battle.token-pool");
    const std::string batteryCount = writer.Manifest().Text("battle.battery-pool");
    Ref<NuvroEngine::GameObject> battery = WriteBatteryPrefab(writer);
    if (name.empty() || battery == nullptr)
        return;
    Ref<NuvroEngine::GameObject> root = writer.NewScene(name);
    if (root == nullptr)
        return;
    Ref<Game::Battle::BattleManager> manager = root->AddComponent<Game::Battle::BattleManager>();
    Ref<NuvroEngine::GameObject> overlay = GameContentWriter::NewChild(root, kPauseFaderName);
    Ref<Sprite2DToolkit::SpriteComponent> sprite = overlay != nullptr ? overlay->AddComponent<Sprite2DToolkit::SpriteComponent>() : nullptr;
    Ref<Game::Battle::ScreenFader> fader = overlay != nullptr ? overlay->AddComponent<Game::Battle::ScreenFader>() : nullptr;
    if (manager == nullptr || sprite == nullptr || fader == nullptr)
    {
        writer.Fail("the battle scene " + name + " lacks its manager or its pause fader");
        return;
    }
    fader->m_Sprite = sprite;
    fader->m_IgnoreTimeScale = true;
    overlay->SetActive(false);
    manager->m_PauseFader = fader;
    AddTokenPool(writer, root, tokenPath, tokenCount, battery, batteryCount);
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
    WriteBattleScene(writer);
}
