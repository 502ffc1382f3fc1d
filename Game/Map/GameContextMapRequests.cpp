// The scene controller's answers to the map objects' requests on the game's message hub,
// heard while it is enabled: tapped triggers and signs are walked to and used, a scene
// change, an item scene and an encounter's battle leave the map (once), a teleport
// request moves the avatar. The map's collection opens the item scene with its object, and
// an object for the online scene is left in the scene hand-over before that scene opens.

#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Game/Online/SceneHandOver.h"

namespace Game::Map
{
using Game::Core::GameAction;
using ScriptRuntime::Ref;

namespace
{
// Handlers are built anew for each call, so a removal has to match an earlier handler by its
// target and method, not by identity.
template<typename T>
void Listen(Game::Core::TypeKeyedRegistry& hub, bool listen, const GameAction<T>& handler)
{
    if (listen)
        hub.TryGet<T>(handler);
    else
        hub.TryRemove<T>(handler);
}

// A destroyed engine object can still sit behind a non-null reference. This conversion counts it
// as missing, which a plain null check would not.
bool Exists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}
} // namespace

// Enabling and disabling run through the same list, so a message type added here is both heard and
// dropped again. Called with true twice without a false between, it would ask the hub for a second
// set of handlers.
void GameContext::ListenToMapRequests(bool listen)
{
    Ref<Game::Core::TypeKeyedRegistry> hub = Game::Core::TypeKeyedRegistry::Instance();
    const Ref<GameContext> self(this);
    Listen(*hub, listen, GameAction<TriggerTappedMessage>(self, &GameContext::OnTriggerTapped));
    Listen(*hub, listen, GameAction<SignTappedMessage>(self, &GameContext::OnSignTapped));
    Listen(*hub, listen, GameAction<SceneChangeRequest>(self, &GameContext::OnSceneChangeRequested));
    Listen(*hub, listen, GameAction<ItemSceneRequest>(self, &GameContext::OnItemSceneRequested));
    Listen(*hub, listen, GameAction<TeleportRequest>(self, &GameContext::OnTeleportRequestReceived));
    Listen(*hub, listen, GameAction<BattleRequest>(self, &GameContext::OnBattleRequested));
}

void GameContext::OnTriggerTapped(Ref<TriggerTappedMessage> message)
{
    Ref<MapUsable> trigger = message->trigger;
    if (!Exists(trigger.Get()))
        return;
    // The false marks a usable that must be reached: far off and without a node of its own, it is
    // walked to by way of the nearest node.
    WalkToAndUse(trigger->transform(), trigger->Node, false, UseAction(trigger, &MapUsable::Use));
}

void GameContext::OnSignTapped(Ref<SignTappedMessage> message)
{
    Ref<MapUsable> sign = message->sign;
    if (!Exists(sign.Get()))
        return;
    // The true lets a sign without a node be used from where the avatar stands, however far away
    // it is.
    WalkToAndUse(sign->transform(), sign->Node, true, UseAction(sign, &MapUsable::Use));
}

// The guard against leaving twice is not here but behind ChangeScene, which ignores a request once
// the map is being left.
void GameContext::OnSceneChangeRequested(Ref<SceneChangeRequest> request)
{
    ChangeScene(request->sceneName, request->spawnObjectName, request->startedAtStartNode);
}

void GameContext::OnItemSceneRequested(Ref<ItemSceneRequest> request)
{
    ItemSceneHandOver* handOver = ItemSceneHandOver::Installed();
    // Everything is checked before the first side effect, so a refused request neither moves the
    // clock nor marks the map as left.
    if (Leaving || !Exists(request->item.Get()) || handOver == nullptr)
        return;
    LeaveWithClockMovedOn();
    // The object has to be in the hand-over before the load is asked for, because the scene about
    // to open takes it from there.
    handOver->SetItem(request->item);
    Game::FrontEnd::SceneLoader::LoadScene(handOver->SceneName(), true);
}

void GameContext::OnTeleportRequestReceived(Ref<TeleportRequest> request)
{
    OnTeleportRequested(request->node, request->stopFirst);
}

// Works in a fixed order: refuse, save the way back, choose the arena, settle the running task,
// then mark the map as left and load. A refused request therefore leaves no return place behind.
void GameContext::OnBattleRequested(Ref<BattleRequest> request)
{
    BattleSceneHandOver* handOver = BattleSceneHandOver::Installed();
    const Ref<MapEncounterDefinition>& definition = request->definition;
    if (Leaving || definition == nullptr || handOver == nullptr)
        return;
    // The return place and camera angle are taken while the avatar still stands on this map.
    SetReturnState(PathFinder->transform()->position(), CameraAngleIndex);
    GameEvents::SaveClock(true);
    SaveAvatarPlace();

    // The encounter's own arena comes first and the definition's is the fallback. A variant found
    // below replaces either of them.
    Ref<NuvroEngine::GameObject> arena = Exists(request->arena.Get()) ? request->arena : definition->arena;
    if (definition->variants != nullptr)
    {
        MapPlayerProgress* progress = MapPlayerProgress::Installed();
        bool chosen = false;
        // This value counts only once a variant is chosen, so negative priorities can win: with -3
        // and then -5, the first is taken and the second is passed over.
        int32_t bestPriority = 0;
        for (const Ref<MapEncounterVariant>& variant : *definition->variants)
        {
            // A variant counts only if it is enabled, names a task the player has a record of, and
            // its arena still exists. Without installed progress no variant counts.
            if (variant == nullptr || !variant->enabled || variant->taskId < 0 || progress == nullptr || !progress->HasTaskRecord(variant->taskId) ||
                !Exists(variant->arena.Get()))
                continue;
            // An equal priority does not replace the earlier variant, so the order in the
            // definition decides ties.
            if (chosen && variant->priority <= bestPriority)
                continue;
            chosen = true;
            bestPriority = variant->priority;
            arena = variant->arena;
        }
    }
    handOver->SetArena(arena);

    Ref<GameEvents> hub = GameEvents::Current();
    int32_t taskId = -1;
    int32_t place = 0;
    // The task goes along only if its place is this encounter's number: for encounter 3, a task at
    // place 3 is handed over, while one at place 4 is ended and -1 is handed over instead.
    const bool samePlace = hub != nullptr && hub->CurrentTask(taskId, place) && place == definition->number;
    handOver->SetEncounter(definition, false, samePlace ? taskId : -1);
    if (!samePlace && hub != nullptr)
        hub->CompleteCurrentTask();
    // Marks the map as left, which makes later battle and item scene requests return early.
    RaiseLeaving();
    Game::FrontEnd::SceneLoader::LoadScene(kBattleSceneName, true);
}

void GameContext::RegisterTrigger(Ref<MapUsable> trigger)
{
    if (!Triggers->Contains(trigger))
        Triggers->Add(trigger);
}

// Matches the object itself, not its key; an unregistered trigger changes nothing.
void GameContext::UnregisterTrigger(Ref<MapUsable> trigger)
{
    const int32_t index = Triggers->IndexOf(trigger);
    if (index >= 0)
        Triggers->RemoveAt(index);
}

// Searches in order of registration, so the first of several triggers with the same key is
// returned, and null when none matches.
Ref<MapUsable> GameContext::FindTrigger(Ref<System::String> key)
{
    // Ordinal equality: two missing keys are equal, a missing key equals no text.
    for (const Ref<MapUsable>& trigger : *Triggers)
    {
        if (trigger == nullptr)
            continue;
        if (key == nullptr || trigger->Key == nullptr)
        {
            if (key == nullptr && trigger->Key == nullptr)
                return trigger;
            continue;
        }
        if (trigger->Key->ToUtf8() == key->ToUtf8())
            return trigger;
    }
    return nullptr;
}

// Takes a shorter way than the item scene request: it neither moves the clock nor marks the map as
// left, and sets the flag that tells the scene it was opened from the map.
void GameContext::OpenCollectionScene(Ref<NuvroEngine::Object> item)
{
    ItemSceneHandOver* handOver = ItemSceneHandOver::Installed();
    if (handOver == nullptr)
        return;
    handOver->SetItem(std::move(item));
    handOver->SetOpenedFromMap(true);
    Game::FrontEnd::SceneLoader::LoadScene(handOver->SceneName(), true);
}

void GameContext::OpenSceneWithObject(Ref<ScriptRuntime::Object> object)
{
    Game::Online::SceneHandOver::SetObject(std::move(object));
    Game::FrontEnd::SceneLoader::LoadScene(Game::Online::SceneHandOver::kOnlineSceneName, true);
}
} // namespace Game::Map
