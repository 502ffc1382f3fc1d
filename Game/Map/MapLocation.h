#pragma once
// A place on the district map, a character's or a building's. Its look comes from its
// entry in the game's configuration (the prefab of its visual, its seen key), its state
// from an ordered list of stages that Refresh evaluates against the player's keys and
// missions, the save flags and the map clock: whether the place is there at all, which
// stage is current and which conversation it offers now.
//
// Shown, it takes its visual (made from the prefab on the first show), enables its tap
// target, shows its children and joins the map controller's shown places; hidden, it
// shows the current stage's stand-in object instead, hides its visual (at once, or after
// the disappear effect) and leaves the list. While shown it keeps its visual inactive
// when it is outside the map camera's view, checking only every few frames (each place in
// its own slot), and a tap walks the avatar to its node and meets it there.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapNodeBase;

// One state of a place: the keys that make it qualify (negative for none), the save
// flags and delay that switch its conversation, whether it comes and goes with an effect,
// the object that stands in for the place while it is hidden, the marker it stands at and
// its conversations.
class MapLocationStage : public ScriptRuntime::Object
{
public:
    using ObjectList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Object>>;
    using OptionList = System::Collections::Generic::List<ScriptRuntime::Ref<ScriptRuntime::Object>>;

    // No keys: -1 each; empty lists.
    void ctor();

    ScriptRuntime::Ref<System::String> Name;
    int32_t RequiredKey;
    int32_t ActiveEntryId;
    int32_t ExcludedKey;
    int32_t DelayDays;
    bool UseFlagObject;
    bool UseSaveKey;
    bool UseDelay;
    ScriptRuntime::Ref<System::String> SaveKey;
    bool AppearWithEffect;
    bool DisappearWithEffect;
    bool Relocates;
    ScriptRuntime::Ref<NuvroEngine::GameObject> AlternateObject;
    ScriptRuntime::Ref<NuvroEngine::GameObject> PositionMarker;
    ScriptRuntime::Ref<OptionList> IconOptions;
    ScriptRuntime::Ref<NuvroEngine::Object> FlagObject;
    ScriptRuntime::Ref<NuvroEngine::Object> FollowUpConversation;
    ScriptRuntime::Ref<NuvroEngine::Object> MainConversation;
    ScriptRuntime::Ref<NuvroEngine::Object> ActiveConversation;
    ScriptRuntime::Ref<NuvroEngine::Object> RewardConversation;
    ScriptRuntime::Ref<ObjectList> ConversationPool;
    ScriptRuntime::Ref<OptionList> Options;
    ScriptRuntime::Ref<ObjectList> MissionConversations;
};

// An element of a place's configuration entry that holds a stage the place may take.
class MapLocationPreset : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> Name;
    ScriptRuntime::Ref<MapLocationStage> Stage;
};

class MapLocation : public NuvroEngine::NovaBehaviour
{
public:
    using StageList = System::Collections::Generic::List<ScriptRuntime::Ref<MapLocationStage>>;

    // The prefab of a place without a configuration entry, and the names of the visual's
    // children that announce an available mission.
    static constexpr const char* kDefaultPrefabPath = "Locations/Default";
    static constexpr const char* kAlertChildName = "Alert";
    // The puff a place appears and disappears in, placed and sized under the place.
    static constexpr const char* kEffectPrefabPath = "Effects/LocationPuff";
    static constexpr NuvroEngine::Vector3 kEffectPosition{0.027f, 0.239f, -0.145f};
    static constexpr float kEffectScale = 0.01f;
    static constexpr float kAppearWait = 0.1f;
    static constexpr float kDisappearWait = 0.0325f;
    static constexpr float kHoldSeconds = 3.0f;
    // The save int that opens location 38 to taps (1 or more), and the tap's state and sound.
    static constexpr const char* kLocation38Key = "Location38Open";
    static constexpr const char* kTapState = "Tap";
    static constexpr const char* kTapSound = "location_tap";
    // Places that are never refreshed / never culled.
    static constexpr int32_t kFixedLocationId = 8;
    static constexpr int32_t kNeverCulledIds[] = {6, 74, 8};
    static constexpr int32_t kSuffixedKeyLocationId = 5;
    static constexpr int32_t kTapGatedLocationId = 38;
    // The viewport check's slot length, and how much slower it runs far outside the view.
    static constexpr float kSlotSeconds = 0.016f;
    static constexpr float kFarFactor = 6.0f;
    static constexpr float kFarIntervalScale = 4.0f;
    static constexpr float kNearNodeDistance = 0.1f;
    // The stagger slots: 0 to 12 for the first places, then 2 to 12 again and again.
    static constexpr int32_t kStaggerEnd = 13;
    static constexpr int32_t kStaggerRestart = 2;
    // Time of day: 1 only by day, 2 only at night, anything else any time.
    static constexpr int32_t kDayOnly = 1;
    static constexpr int32_t kNightOnly = 2;
    static constexpr const char* kHoldRoutine = "HoldRoutine";
    static constexpr const char* kShowHoldRoutine = "ShowHoldRoutine";
    static constexpr const char* kIconRefreshRoutine = "IconRefreshRoutine";
    static constexpr const char* kAppearRoutine = "AppearRoutine";
    static constexpr const char* kDisappearRoutine = "DisappearRoutine";

    // The stagger counter starts again (the script runtime's restart).
    static void ResetStatics();

    void ctor();
    // Takes the tap target from its own object when none is set.
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    ScriptRuntime::IEnumerator Start();
    void Update();

    bool get_AvailableByDay() const { return TimeOfDay == 0 || TimeOfDay == kDayOnly; }
    bool get_AvailableAtNight() const { return TimeOfDay == 0 || TimeOfDay == kNightOnly; }
    bool get_IsAvailable() const { return IsAvailable; }
    void set_IsAvailable(bool value) { IsAvailable = value; }
    // The prefab of the place's entry in the configuration, else the default one.
    std::string PrefabPath() const;
    // The entry's seen key (empty without one), with KeySuffix after it for location 5.
    std::string get_SeenKey() const;
    // The map camera: the touch camera's with a scene controller, else the main camera.
    ScriptRuntime::Ref<NuvroEngine::Camera> get_Camera();

    void Refresh();
    void Show();
    void Hide();
    // The tap target's click.
    void OnTapped();
    // The avatar has arrived (or stood there already).
    void Interact();
    void RestartHold();

    ScriptRuntime::IEnumerator HoldRoutine();
    ScriptRuntime::IEnumerator ShowHoldRoutine();
    ScriptRuntime::IEnumerator IconRefreshRoutine();
    ScriptRuntime::IEnumerator AppearRoutine();
    ScriptRuntime::IEnumerator DisappearRoutine();

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Button;
    ScriptRuntime::Ref<ScriptRuntime::Object> OptionChoice;
    bool IsSeen;
    ScriptRuntime::Ref<NuvroEngine::GameObject> AlertObject;
    int32_t LocationId;
    ScriptRuntime::Ref<System::String> KeySuffix;
    int32_t TimeOfDay;
    ScriptRuntime::Ref<StageList> Stages;
    bool Mirrored;
    ScriptRuntime::Ref<MapLocationStage> CurrentStage;
    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    bool DayAtRefresh;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Visual;
    float InteractDistance;
    ScriptRuntime::Ref<MapNodeBase> TargetNode;
    NuvroEngine::Vector2 ViewportRange;
    int32_t CheckStagger;
    bool IsCulled;
    float LastCheckTime;
    float CheckIntervalScale;
    bool IsHeld;
    ScriptRuntime::Ref<NuvroEngine::Object> Conversation;
    ScriptRuntime::Ref<NuvroEngine::Camera> CachedCamera;
    bool IsAvailable;
    bool AppearEffectPlayed;
    bool IsAnimating;

private:
    void OnRefreshEvent() { Refresh(); }
    void OnMissionEvent(int32_t) { Refresh(); }
    void OnMissionStarted(int32_t, bool) { Refresh(); }
    void OnKeyEvent(ScriptRuntime::Ref<System::String>) { Refresh(); }
    // Stage S qualified with its main conversation: Conversation follows the save flags
    // and the delay of the stage.
    void ChooseConversation(const ScriptRuntime::Ref<MapLocationStage>& stage);
    void UseFollowUpOrPool(const ScriptRuntime::Ref<MapLocationStage>& stage);
    void Subscribe(bool add);
    bool NeverCulled() const;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MakeEffect();

    int32_t m_TapHandler;
};
} // namespace Game::Map
