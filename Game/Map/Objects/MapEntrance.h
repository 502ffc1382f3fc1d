#pragma once
// A tappable place of the district map that leads somewhere: into another scene, into a
// conversation or into a challenge of the tower screen. Of its variants, in priority
// order, the first whose ownership conditions hold in the player data is current; without
// one the entrance takes no taps. A tap walks the avatar to the entrance's node; on
// arrival the variant's progress entry is completed and its destination entered. A
// challenge closed in the current half of the day shows why on the entrance's badge and
// is entered like a scene or conversation entrance.

#include <cstdint>

#include "Game/Map/MapEvent.h"
#include "Game/Map/Objects/LocationBadge.h"
#include "Game/Tower/TowerScreenEntry.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapNodeBase;

class MapEntranceVariant : public ScriptRuntime::Object
{
public:
    // No ids: -1 each.
    void ctor();

    ScriptRuntime::Ref<System::String> Label;
    int32_t RequiredOwnedId;
    int32_t ExcludedOwnedId;
    int32_t EntryId;
    ScriptRuntime::Ref<NuvroEngine::Object> Conversation;
    ScriptRuntime::Ref<Game::Tower::TowerLocation> Challenge;
    bool HideChildrenWhenExcluded;
    bool HideObjectWhileCurrent;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Object;
    ScriptRuntime::Ref<System::String> SceneName;
};

class MapEntrance : public NuvroEngine::NovaBehaviour
{
public:
    using VariantList = System::Collections::Generic::List<ScriptRuntime::Ref<MapEntranceVariant>>;
    using StateHandler = MapEvent<bool, ScriptRuntime::Ref<MapEntranceVariant>>::Handler;
    using AvailabilityHandler = MapEvent<bool>::Handler;

    static constexpr const char* kIdleState = "EntranceIdle";
    static constexpr const char* kTapState = "EntranceTap";
    static constexpr const char* kTapSound = "entrance_tap";
    static constexpr const char* kTapLog = "MapEntrance: tapped";
    static constexpr const char* kNoAnimatorLog = "MapEntrance: no animator to play the tap";
    static constexpr const char* kEnableRoutine = "EnableRoutine";
    // The conversation that tells the player a challenge needs a full team, and the team's size.
    static constexpr const char* kTooFewFiguresConversation = "Conversations/Map/ChallengeNeedsFullTeam";
    static constexpr int32_t kChallengeTeamSize = 6;
    // A challenge's time of day: 1 open only in the first half, 2 only in the second.
    static constexpr int32_t kFirstHalfChallenge = 1;
    static constexpr int32_t kSecondHalfChallenge = 2;

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    ScriptRuntime::IEnumerator Start();
    ScriptRuntime::IEnumerator EnableRoutine();

    void Initialise();
    void Refresh();
    void RaiseAvailabilityChanged();
    void EnableTap();
    void DisableTap();
    // Destroys the entrance's marker component when it has one.
    void RemoveMarker();
    void PlayIdle();
    void FreezeIdle();
    void PlayTap();
    void OnTap();
    void OnArrived();

    ScriptRuntime::Ref<NuvroEngine::Animator> get_Animator();
    void set_Animator(ScriptRuntime::Ref<NuvroEngine::Animator> animator);
    bool get_IsAvailable() const { return IsAvailable; }
    void set_IsAvailable(bool value) { IsAvailable = value; }
    void add_StateChanged(const StateHandler& handler) { m_StateChanged.Add(handler); }
    void remove_StateChanged(const StateHandler& handler) { m_StateChanged.Remove(handler); }
    void add_AvailabilityChanged(const AvailabilityHandler& handler) { m_AvailabilityChanged.Add(handler); }
    void remove_AvailabilityChanged(const AvailabilityHandler& handler) { m_AvailabilityChanged.Remove(handler); }

    ScriptRuntime::Ref<VariantList> Variants;
    MapEvent<bool, ScriptRuntime::Ref<MapEntranceVariant>> m_StateChanged;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> TapItem;
    ScriptRuntime::Ref<MapEntranceVariant> CurrentVariant;
    ScriptRuntime::Ref<MapNodeBase> Node;
    ScriptRuntime::Ref<LocationBadge> Badge;
    ScriptRuntime::Ref<Game::Tower::TowerLocation> Challenge;
    bool BlockedByTime;
    bool Initialised;
    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    bool IsAvailable;
    MapEvent<bool> m_AvailabilityChanged;

private:
    void OnEntryEvent(int32_t) { Refresh(); }
    void HideChildren();
    void SetBadgeShown(bool shown);
    // Leaves the map for the scene: the place and clock saved, the clock moved on.
    bool LeaveMap(bool withScene);

    int32_t m_TapHandler;
};
} // namespace Game::Map
