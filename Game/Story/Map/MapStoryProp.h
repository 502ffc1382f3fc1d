#pragma once
// A story prop of the district map: a group of scene objects switched on and off by the
// story state, and the state's story actions, run when the state is applied or when the
// prop is tapped. A tap (outside a drag of the map) is announced with a PropTappedMessage;
// the map scene answers it by running the state's tap actions.

#include <cstdint>

#include "Game/Story/Dialogue/ConversationRecords.h"
#include "Game/Story/Map/MapStoryObject.h"
#include "Game/Story/Map/StoryRequests.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Story
{
class MapStoryAction : public ScriptRuntime::Object
{
public:
    using Text = ScriptRuntime::Ref<System::String>;

    // The action kinds.
    static constexpr int32_t kEventList = 1;
    static constexpr int32_t kConversation = 2;
    static constexpr int32_t kShop = 3;
    static constexpr int32_t kScreen = 4;
    static constexpr int32_t kCreateEntry = 5;
    static constexpr int32_t kUnlock = 6;
    static constexpr int32_t kRewardItems = 7;
    static constexpr int32_t kLocation = 8;
    static constexpr int32_t kAnimation = 9;
    static constexpr int32_t kMissionProgress = 10;
    static constexpr int32_t kSave = 11;
    static constexpr int32_t kSound = 12;
    static constexpr int32_t kOpen = 13;
    static constexpr int32_t kCompleteEntry = 14;
    static constexpr int32_t kRecordObject = 15;
    // A "when" of 1 runs the action as the state is applied; any other value on a tap.
    static constexpr int32_t kOnApply = 1;

    void ctor() { volume = 1.0f; }

    int32_t when;
    int32_t kind;
    ScriptRuntime::Ref<NuvroEngine::Events::NuvroEvent<>> eventList;
    ScriptRuntime::Ref<NuvroEngine::Object> conversation;
    int32_t shopEntryId;
    Text requestName;
    Text requestArgument;
    int32_t entryId;
    Text missionKey;
    Text unlockKey;
    // The rewards shown on the mission reward pop-up, one after the other.
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<ConversationReward>>> itemList;
    ScriptRuntime::Ref<NuvroEngine::Object> locationTarget;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    Text animatorState;
    bool jumpToEndOnFirstShow;
    Text soundName;
    Text soundGroup;
    float volume;
    bool loop;
    ScriptRuntime::Ref<NuvroEngine::Object> openTarget;
};

class MapPropState : public MapStoryState
{
public:
    using ActionList = System::Collections::Generic::List<ScriptRuntime::Ref<MapStoryAction>>;

    void ctor();
    void ctor(ScriptRuntime::Ref<System::String> stateLabel);

    // One flag per object of the prop.
    ScriptRuntime::Ref<System::Collections::Generic::List<bool>> activeFlags;
    ScriptRuntime::Ref<MapStoryAction> entryAction;
    ScriptRuntime::Ref<ActionList> actions;
};

class MapStoryProp : public MapStoryObject
{
public:
    using ObjectList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    static constexpr const char* kUnknownListenerText = "MapStoryProp: the event list names a method its target does not have; nothing is invoked: ";
    static constexpr const char* kRecordedText = "MapStoryProp: recorded ";
    static constexpr const char* kRecordedInText = " in mission ";
    static constexpr const char* kRewardItemText = "MapStoryProp: showing a reward item";

    void ctor();
    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    void ApplyState(ScriptRuntime::Ref<MapStoryState> state) override;
    void ApplyNoState() override;
    ScriptRuntime::Ref<StateList> GetStates() override { return states; }

    // Announces the tap unless the map is being dragged.
    void OnTap();
    void RunAction(const ScriptRuntime::Ref<MapStoryAction>& action);
    // The current state's actions that wait for a tap, in order.
    void RunTapActions();

    // Invokes the event list only when every stored listener names a method its target
    // has; otherwise logs the first that does not and invokes nothing.
    static void InvokeEventList(const ScriptRuntime::Ref<NuvroEngine::Events::NuvroEvent<>>& events);
    // Shows each reward on the mission reward pop-up and waits until the player has
    // dismissed it; run on the map's scene context, so that it outlives the prop.
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator ShowRewardItems(ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<ConversationReward>>> items);

    ScriptRuntime::Ref<StateList> states;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> touchable;
    ScriptRuntime::Ref<NuvroEngine::Collider> collider;
    ScriptRuntime::Ref<ObjectList> objects;

private:
    int m_TapHandler = 0;
};
} // namespace Game::Story
