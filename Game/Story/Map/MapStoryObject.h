#pragma once
// The base of the district map's story objects (buildings, props, nodes, characters):
// an ordered list of story states, of which the last enabled one whose conditions all
// hold is applied; none holding applies the object's no-state look. The object looks
// again whenever something a condition reads may have changed: the map hub's screen,
// state and timed-event events, a finished guide step, the avatar's change and the
// player data's change events. What applying a state does is the kind's.

#include <cstdint>
#include <utility>

#include "Game/Core/Helpers/ScriptEvent.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Story/Map/MapStoryState.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class MapStoryObject : public NuvroEngine::NovaBehaviour
{
public:
    using StateList = System::Collections::Generic::List<ScriptRuntime::Ref<MapStoryState>>;
    using ChangedEvent = Game::Core::ScriptEvent<ScriptRuntime::Ref<MapStoryObject>>;

    // Once: takes the hub, the camera controller and the player data, then subscribes.
    void Initialise();
    // Nothing until initialised; else every handler, then one Refresh.
    void Subscribe();
    // Nothing until initialised; the same handlers in the same order, none of the player
    // data's when there is no player data.
    void Unsubscribe();
    // Selects the last enabled state whose conditions hold, or none; an empty list
    // changes nothing.
    void Refresh();
    // -1 applies the no-state look (every time); a valid index other than the current one
    // applies that state; anything else applies nothing. StateChanged is raised in every
    // case.
    void SelectState(int32_t index);
    bool ConditionsMet(const ScriptRuntime::Ref<MapStoryState>& state);

    void add_StateChanged(const ChangedEvent::Handler& handler) { StateChanged.Add(handler); }
    void remove_StateChanged(const ChangedEvent::Handler& handler) { StateChanged.Remove(handler); }

    const ScriptRuntime::Ref<System::String>& get_ObjectKey() const { return objectKey; }
    const ScriptRuntime::Ref<MapStoryState>& get_CurrentState() const { return currentState; }
    void set_CurrentState(ScriptRuntime::Ref<MapStoryState> state) { currentState = std::move(state); }
    int32_t get_CurrentIndex() const { return currentIndex; }
    void set_CurrentIndex(int32_t index) { currentIndex = index; }
    bool get_FirstApplication() const { return firstApplication; }
    void set_FirstApplication(bool value) { firstApplication = value; }
    bool IsInitialised() const { return initialised; }

    void ctor();

    // The kind's operations.
    virtual void ApplyState(ScriptRuntime::Ref<MapStoryState> state) { (void)state; }
    virtual void ApplyNoState() {}
    virtual void OnStateChanged();
    // The three player-data events a kind may answer in its own way; each refreshes.
    virtual void OnEntryCompleted(int32_t entryId);
    virtual void OnEntryChanged(int32_t entryId);
    virtual void OnConversationSeen(ScriptRuntime::Ref<NuvroEngine::Object> conversation);
    // The kind's own states; a kind without a list is a set-up error (null reference).
    virtual ScriptRuntime::Ref<StateList> GetStates() { return nullptr; }

    // The plain handlers, each a Refresh.
    void OnChanged() { Refresh(); }
    void OnTimedEventStarted(ScriptRuntime::Ref<ScriptRuntime::Object>) { Refresh(); }
    void OnStepCompleted(int32_t) { Refresh(); }
    void OnAmountChanged(int32_t) { Refresh(); }
    void OnKeyChanged(ScriptRuntime::Ref<System::String>) { Refresh(); }
    void OnMissionStarted(int32_t, bool) { Refresh(); }

    // Whether an owned-mission condition holds: owned (finished), recorded (under way),
    // and for flag false, mode 2 the days since it was finished.
    static bool OwnedHolds(const OwnedCondition& condition, bool owned, bool recorded, int32_t dayCounter, int32_t ownedDay);
    // Whether the avatar is allowed by the mask (0 or -1 allow any, a current avatar of 0
    // none).
    static bool AvatarAllowed(int32_t mask, int32_t avatar);
    // Whether a timed-event condition holds for the event running and done.
    static bool TimedEventHolds(const TimedEventCondition& condition, bool running, bool done);

    ChangedEvent StateChanged;
    ScriptRuntime::Ref<System::String> objectKey;
    bool initialised;
    ScriptRuntime::Ref<Game::Map::GameEvents> hub;
    ScriptRuntime::Ref<Game::Map::TouchCameraController> cameraController;
    ScriptRuntime::Ref<Game::Figures::PlayerData> playerData;
    int32_t selectionCount;
    ScriptRuntime::Ref<MapStoryState> currentState;
    int32_t currentIndex;
    bool firstApplication;

private:
    // SelectState over the list the index was found in.
    void SelectStateIn(int32_t index, const ScriptRuntime::Ref<StateList>& states);
    bool FigureCountHolds(const FigureCountCondition& condition);
    void SubscribePlayerData(bool subscribe);
};
void TraverseMapStoryObject(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);
} // namespace Game::Story
