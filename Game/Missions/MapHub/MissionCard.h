#pragma once
// One row of the district map's mission list: the mission's objective, kind icon,
// progress, requirement slots, rewards and state markers, kept up to date from the player
// data's completion and tracking events. The player tracks the mission from the card,
// travels to its map target and claims it once it is complete; the claim runs on the map's
// scene context so that it outlives the card, and a mission is claimed once however often
// the claim is pressed.

#include <cstdint>
#include <string>

#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/Model/MissionDefinition.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Map
{
class GameContext;
} // namespace Game::Map

namespace Game::Missions
{
// A slot of a requirement row: the requirement's or figure's icon, its done mark, name,
// remaining count and the highlight a lone group slot shows.
class MissionCardSlot : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> icon;
    ScriptRuntime::Ref<NuvroEngine::GameObject> doneMark;
    ScriptRuntime::Ref<RichText::RichTextBase> nameText;
    ScriptRuntime::Ref<RichText::RichTextBase> remainingText;
    ScriptRuntime::Ref<RichText::RichTextBase> effect;
};

class MissionCard : public NuvroEngine::NovaBehaviour
{
public:
    using ObjectArray = ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    static constexpr int32_t kRequirementRows = 5;
    static constexpr float kHiddenAboveY = 300.0f;
    static constexpr float kTravelSeconds = 0.6f;
    static constexpr float kSlideInX = 400.0f;
    static constexpr float kSlideInUntil = 0.7f;
    static constexpr float kFigureNameY = -22.4f;
    static constexpr float kFigureNameMinSize = 4.0f;
    static constexpr Sprite2D::Vector3 kFigureIconScale{0.5f, 0.5f, 1.0f};
    static constexpr Sprite2D::Color kTravelBlockedColour{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr const char* kTrackedSprite = "card_tracked";
    static constexpr const char* kUntrackedSprite = "card_untracked";
    static constexpr const char* kDistrictSprites[] = {"card_district_town", "card_district_harbour", "card_district_tower"};
    static constexpr const char* kEveryDistrictKey = "mission_card_every_district";
    static constexpr const char* kDailyDistrictKey = "mission_card_daily";
    static constexpr const char* kCoinRewardFormat = "<sprite name=coin>{0}";
    static constexpr const char* kSecondCurrencyFormat = "<sprite name=gem>{0}";
    static constexpr const char* kFigureBadge = "card_reward_figure";
    static constexpr const char* kItemBadge = "card_reward_item";
    static constexpr const char* kTaskListIcon = "card_kind_tasks";
    static constexpr const char* kRequirementsIcon = "card_kind_requirements";
    static constexpr const char* kDailyIcon = "card_kind_daily";
    static constexpr const char* kLockedKey = "mission_card_locked";
    static constexpr const char* kLockIcon = "card_locked";
    static constexpr const char* kFiguresCaptionKey = "mission_card_figures";
    static constexpr const char* kProgressSeparator = "/";
    static constexpr const char* kRemainingPlaceholder = "{remaining}";
    static constexpr const char* kCountdownFormat = "%02d";
    static constexpr const char* kCountdownSeparator = ":";
    static constexpr const char* kExpiredKey = "mission_card_expired";
    static constexpr const char* kFinalState = "CardShown";
    static constexpr const char* kSideAppearState = "CardSideAppear";
    static constexpr const char* kAppearState = "CardAppear";
    static constexpr const char* kTrackSound = "mission_card_track";
    static constexpr const char* kRevealSound = "mission_card_reveal";
    static constexpr const char* kCountdownRoutine = "Countdown";
    static constexpr const char* kFiguresLog = "MissionCard: figure mission ";
    // The icons the figure group values 0 to 6 show in a requirement slot.
    static constexpr const char* kGroupSprites[] = {"group_0", "group_1", "group_2", "group_3", "group_4", "group_5", "group_6"};

    void ctor() { missionId = -1; }
    void OnEnable();
    void OnDisable();

    void Setup(int32_t id);
    void SetLocked();
    void Track();
    void GoToTarget();
    void Claim();
    bool CompleteDirectly();
    void PlayReveal();
    void Refresh();
    void ApplyVisibility();
    void OnMissionCompleted(int32_t id);
    void OnTrackedChanged(int32_t id);
    int32_t get_MissionId() const { return missionId; }

    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator ClaimSequence(int32_t id);
    ScriptRuntime::IEnumerator SlideIn();
    ScriptRuntime::IEnumerator Countdown();
    // Whole hours, minutes and seconds joined by the separator; the expired text at 0 s or
    // below.
    static std::string CountdownText(int32_t secondsLeft);

    ScriptRuntime::Ref<NuvroEngine::Animator> revealAnimator;
    bool snapWhenNoMainMission;
    ScriptRuntime::Ref<RichText::RichTextBase> objectiveText;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> districtIcon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> districtIconCopy;
    ScriptRuntime::Ref<RichText::RichTextBase> rewardText;
    ScriptRuntime::Ref<RichText::RichTextBase> rewardTextCopy;
    ScriptRuntime::Ref<RichText::RichTextBase> districtText;
    ScriptRuntime::Ref<RichText::RichTextBase> districtTextCopy;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> kindIcon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> trackedMarker;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> taskIcon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> rewardBadge;
    ScriptRuntime::Ref<NuvroEngine::GameObject> claimableGroup;
    ScriptRuntime::Ref<NuvroEngine::GameObject> unrevealedMarker;
    ScriptRuntime::Ref<NuvroEngine::GameObject> noRewardGroup;
    ScriptRuntime::Ref<NuvroEngine::GameObject> rewardGroup;
    ScriptRuntime::Ref<NuvroEngine::GameObject> rewardExtras;
    ScriptRuntime::Ref<NuvroEngine::GameObject> completedMarker;
    ScriptRuntime::Ref<NuvroEngine::GameObject> goToButton;
    ScriptRuntime::Ref<ObjectArray> requirementRows;
    ScriptRuntime::Ref<NuvroEngine::GameObject> taskDetails;
    ScriptRuntime::Ref<RichText::RichTextBase> remainingText;
    ScriptRuntime::Ref<RichText::RichTextBase> progressText;
    ScriptRuntime::Ref<RichText::RichTextBase> captionText;
    ScriptRuntime::Ref<RichText::RichTextBase> countdownText;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> goToControl;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> goToSprite;
    ScriptRuntime::Ref<NuvroEngine::Collider> goToCollider;
    bool locked;
    int32_t missionId;

private:
    void FindTravelParts();
    // Where the travel button takes the camera, by the mission's target kind (1 to 4);
    // false when the target is missing or a screen opened for it instead.
    static bool FindTravelTarget(const MissionDefinition& mission, Game::Map::GameContext& context, NuvroEngine::Vector3& point);
    void ShowTravel(const MissionDefinition& mission);
    void ShowStateMarkers(const MissionDefinition& mission, const MissionEntry& entry);
    void ShowProgress(const MissionDefinition& mission, MissionEntry& entry);
    // Shows the row for the count (the first row for counts outside 1 to 5) and fills its
    // slots from the requirements; figure missions mark done slots without a count.
    void FillRequirementRow(const MissionDefinition& mission, MissionEntry& entry, bool figureMission);
    void WriteObjective(const MissionDefinition& mission, bool replaceInFallback, int32_t remaining);

    int m_ClickHandler = 0;
};
} // namespace Game::Missions
