#pragma once
// A tappable building or sign of the district map: the story state sets whether it takes
// taps and how its marker shows, and what a tap does. A tap (outside a drag of the map)
// plays the tapped pose and sound and is announced with a BuildingTappedMessage; the map
// scene answers it by running the state's tap action.

#include <cstdint>

#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Map/MapInteractable.h"
#include "Game/Map/MapTimedEvent.h"
#include "Game/Story/Map/MapStoryObject.h"
#include "Game/Story/Map/StoryRequests.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"

namespace Game::Story
{
class MapBuildingLook : public ScriptRuntime::Object
{
public:
    void ctor() {}

    bool useInteractable;
    bool interactable;
    bool useMarker;
    int32_t markerMode;
};

class MapTapAction : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kConversation = 1;
    static constexpr int32_t kShop = 2;
    static constexpr int32_t kScreen = 3;
    static constexpr int32_t kEventList = 4;
    static constexpr int32_t kOpen = 5;
    static constexpr int32_t kLocation = 6;

    void ctor() {}

    int32_t kind;
    ScriptRuntime::Ref<NuvroEngine::Object> conversation;
    int32_t shopEntryId;
    int64_t shopNumber;
    ScriptRuntime::Ref<System::String> requestName;
    ScriptRuntime::Ref<System::String> requestArgument;
    ScriptRuntime::Ref<NuvroEngine::Events::NuvroEvent<>> eventList;
    ScriptRuntime::Ref<NuvroEngine::Object> openTarget;
    ScriptRuntime::Ref<NuvroEngine::Object> locationTarget;
    ScriptRuntime::Ref<System::String> soundName;
};

class MapBuildingState : public MapStoryState
{
public:
    void ctor();
    void ctor(ScriptRuntime::Ref<System::String> stateLabel);

    ScriptRuntime::Ref<MapBuildingLook> look;
    ScriptRuntime::Ref<MapTapAction> tapAction;
};

class MapBuilding;

class BuildingTappedMessage : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<MapBuilding> tapped);
    ScriptRuntime::Ref<MapBuilding> building;
};

class MapBuilding : public MapStoryObject
{
public:
    static constexpr const char* kTappedState = "Tapped";
    static constexpr const char* kTapSound = "Sfx_MapBuildingTap";
    static constexpr const char* kHighlightErrorPrefix = "MapBuilding: no tap action for a timed event on ";
    static constexpr const char* kNoTapActionText = " (its state has none)";
    static constexpr const char* kNoStateText = ", state ";
    static constexpr const char* kNoStateName = "(none)";
    static constexpr NuvroEngine::Vector3 kHighlightPosition{0.0f, 0.0f, -0.01f};

    void ctor();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    void ApplyState(ScriptRuntime::Ref<MapStoryState> state) override;
    void ApplyNoState() override;
    ScriptRuntime::Ref<StateList> GetStates() override { return states; }

    // Plays the tapped pose and sound and announces the tap, unless the map is dragged.
    void OnTap();
    // Runs the current state's tap action.
    void OnTapAction();
    // A timed event of the state's shop entry: the label's caption and, when the event
    // counts down, the highlight with the time left; both go when the event ends.
    void OnTimedEventStarted(ScriptRuntime::Ref<ScriptRuntime::Object> timedEvent);
    void OnTimedEventEnded(ScriptRuntime::Ref<ScriptRuntime::Object> timedEvent);

    ScriptRuntime::Ref<StateList> states;
    ScriptRuntime::Ref<Game::Map::MapInteractable> interactable;
    ScriptRuntime::Ref<MapBuildingLook> defaultLook;
    ScriptRuntime::Ref<Game::FrontEnd::MenuPanel> label;
    float savedLabelScale;
    ScriptRuntime::Ref<NuvroEngine::GameObject> highlight;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> countdown;

private:
    // The tap action of the current state when it is the shop entry of the event.
    const MapTapAction* TimedEventAction(const Game::Map::MapTimedEvent& timedEvent) const;
    bool m_HubSubscribed = false;
    void ApplyLook(const MapBuildingLook* stateLook);
    int m_TapHandler = 0;
};
} // namespace Game::Story
