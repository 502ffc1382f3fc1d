// The battle's assets: the arena catalog at the registry's path, one entry per arena line
// of the manifest ("<id> <prefab path> <sound name or -> <label to the end of the line>"),
// in the manifest's order, and the catalog's next id; and the battle scene of the
// manifest's battle.scene name, whose root holds the battle manager and, under it, the
// pause fader's overlay (inactive, fading on unscaled time) and the scene's object pool,
// which makes battle.token-pool clones of the drops' token prefab (drops.token-prefab,
// written by the drops' area before this one) at its start, the pool the token spawner
// takes its tokens from.

#include <sstream>

#include "Game/Battle/Arenas/ArenaCatalog.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/ScreenFader.h"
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

// The scene's pool on a child of its own: a second pool destroys its game object, which
// must not be the scene's root.
bool AddTokenPool(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::GameObject>& root, const std::string& path, const std::string& countText)
{
    using ScriptRuntime::Ref;
    int32_t count = 0;
    if (!ParseArenaId(countText, count) || count < 1)
    {
        writer.Fail("the manifest's battle.token-pool " + countText + " is no count above 0");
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
    return true;
}

void WriteBattleScene(GameContentWriter& writer)
{
    using ScriptRuntime::Ref;
    const std::string name = writer.Manifest().Text("battle.scene");
    const std::string tokenPath = writer.Manifest().Text("drops.token-prefab");
    const std::string tokenCount = writer.Manifest().Text("battle.token-pool");
    if (name.empty())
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
    AddTokenPool(writer, root, tokenPath, tokenCount);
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
