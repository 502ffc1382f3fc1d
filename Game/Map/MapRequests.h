#pragma once
// What the map's objects publish on the game's message hub for the scene controller to
// answer while it is enabled: a conversation trigger or a sign tapped, a battle with a
// map encounter, another scene to go to, an object to open in the item scene and a
// teleport. A tapped trigger or sign is
// a usable map object: the node the avatar uses it from (none for one that is used from
// wherever the avatar stands) and what using it does. The battle scene's and the item
// scene's sides are the hand-overs their controllers install.

#include <string>
#include <utility>

#include "Game/Core/Services/GameMessages.h"
#include "Game/Map/MapPlaceCatalog.h"
#include "Game/Map/MapSceneParts.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
// A map object the avatar walks to and then uses: a conversation trigger fires, a sign
// opens. The key names a conversation trigger among those the scene controller keeps. The
// base form does nothing when used.
class MapUsable : public NuvroEngine::NovaBehaviour
{
public:
    virtual void Use() {}

    ScriptRuntime::Ref<MapNodeBase> Node;
    ScriptRuntime::Ref<System::String> Key;
};

class TriggerTappedMessage : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<MapUsable> tapped) { trigger = std::move(tapped); }
    ScriptRuntime::Ref<MapUsable> trigger;
};

class SignTappedMessage : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<MapUsable> tapped) { sign = std::move(tapped); }
    ScriptRuntime::Ref<MapUsable> sign;
};

// One variant of an encounter: while enabled and the player holds a record of its task,
// its arena replaces the encounter's, the highest priority winning.
class MapEncounterVariant : public ScriptRuntime::Object
{
public:
    bool enabled;
    int32_t taskId;
    int32_t priority;
    ScriptRuntime::Ref<NuvroEngine::GameObject> arena;
};

// What an encounter is: its number (the place a map task names), its arena and its
// variants.
class MapEncounterDefinition : public ScriptRuntime::Object
{
public:
    using VariantList = System::Collections::Generic::List<ScriptRuntime::Ref<MapEncounterVariant>>;
    void ctor() { variants = ScriptRuntime::New<VariantList>(); }

    int32_t number;
    ScriptRuntime::Ref<NuvroEngine::GameObject> arena;
    ScriptRuntime::Ref<VariantList> variants;
};

// A map encounter asks for its battle: its own arena (none takes the definition's) and
// its definition.
class BattleRequest : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::GameObject> ownArena, ScriptRuntime::Ref<MapEncounterDefinition> encounter)
    {
        arena = std::move(ownArena);
        definition = std::move(encounter);
    }
    ScriptRuntime::Ref<NuvroEngine::GameObject> arena;
    ScriptRuntime::Ref<MapEncounterDefinition> definition;
};

// The scene to load, the object the avatar starts at there (empty for none) and whether
// it starts on the start node.
class SceneChangeRequest : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<System::String> scene, ScriptRuntime::Ref<System::String> spawnObject, bool atStartNode)
    {
        sceneName = std::move(scene);
        spawnObjectName = std::move(spawnObject);
        startedAtStartNode = atStartNode;
    }
    ScriptRuntime::Ref<System::String> sceneName;
    ScriptRuntime::Ref<System::String> spawnObjectName;
    bool startedAtStartNode;
};

class ItemSceneRequest : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::Object> handed) { item = std::move(handed); }
    ScriptRuntime::Ref<NuvroEngine::Object> item;
};

// The node the avatar is put on, and whether a running walk is stopped first.
class TeleportRequest : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<MapNodeBase> target, bool stop)
    {
        node = std::move(target);
        stopFirst = stop;
    }
    ScriptRuntime::Ref<MapNodeBase> node;
    bool stopFirst;
};

// The battle scene as an encounter of the map opens it: the arena it is fought in and the
// encounter, with whether it counts as cleared and the map task it belongs to (-1 for
// none), kept by the battle scene's controller across the load. Without one installed
// the map starts no encounter battle.
class BattleSceneHandOver
{
public:
    virtual ~BattleSceneHandOver() = default;
    virtual void SetArena(ScriptRuntime::Ref<NuvroEngine::GameObject> arena) = 0;
    virtual void SetEncounter(ScriptRuntime::Ref<MapEncounterDefinition> definition, bool cleared, int32_t taskId) = 0;

    static BattleSceneHandOver* Installed();
    // Installs the hand-over (null removes it); the caller keeps ownership.
    static void Install(BattleSceneHandOver* handOver);
};

// The item scene as the map opens it: its scene's name and the hand-over of the object it
// opens with, kept by the item scene's controller across the load. Without one installed
// the map opens no item scene.
class ItemSceneHandOver
{
public:
    virtual ~ItemSceneHandOver() = default;
    virtual std::string SceneName() = 0;
    // The object the item scene opens with (none clears it) and whether the map's
    // collection opened it.
    virtual void SetItem(ScriptRuntime::Ref<NuvroEngine::Object> item) = 0;
    virtual void SetOpenedFromMap(bool openedFromMap) = 0;

    static ItemSceneHandOver* Installed();
    // Installs the hand-over (null removes it); the caller keeps ownership.
    static void Install(ItemSceneHandOver* handOver);
};
// The shop scene as a place of the map opens it: its scene's name and the hand-over of
// the content it opens with, the place and the place's running task (-1 for none), kept
// by the shop scene across the load. Without one installed the map's places open nothing.
class ShopSceneHandOver
{
public:
    virtual ~ShopSceneHandOver() = default;
    virtual std::string SceneName() = 0;
    virtual void SetContent(ScriptRuntime::Ref<NuvroEngine::Object> content) = 0;
    virtual void SetPlace(ScriptRuntime::Ref<MapPlace> place) = 0;
    virtual void SetRunningTask(int32_t taskId) = 0;

    static ShopSceneHandOver* Installed();
    // Installs the hand-over (null removes it); the caller keeps ownership.
    static void Install(ShopSceneHandOver* handOver);
};
} // namespace Game::Map
