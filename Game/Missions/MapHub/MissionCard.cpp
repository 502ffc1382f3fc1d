/*
 * Draws one mission's card and turns its buttons into tracking, travelling and claiming. Setup
 * stores the mission id and fills the card from two sources: the mission definition gives texts,
 * rewards and targets, and the player's entry gives progress and state. The later actions start
 * from that stored id. While enabled, the card listens to the player data, so its markers follow
 * changes made elsewhere. A claim runs as a coroutine on the map context instead of on the card,
 * and the tracker's m_Claiming list holds its id until the entry has been completed.
 */
#include "Game/Missions/MapHub/MissionCard.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Missions/Daily/DailyMissionManager.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Missions/RewardScreen.h"
#include "Game/Missions/ScreenParts.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using Game::Figures::PlayerData;
using Game::Map::GameContext;
using Game::Map::GameEvents;
using ScriptRuntime::Ref;
using ScreenParts::CountAt;
using ScreenParts::IsEmptyText;
using ScreenParts::LocalizedText;
using ScreenParts::ShowComponent;
using ScreenParts::ShowPart;
using ScreenParts::WriteText;

namespace
{
void SetSprite(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, const std::string& name)
{
    if (sprite != nullptr)
        sprite->Sprite().SetSprite(name);
}

// Replaces every occurrence. The search goes on behind the inserted value, so a value that
// contains the placeholder is not expanded again and the loop ends.
std::string Replaced(std::string text, const std::string& placeholder, const std::string& value)
{
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

std::string Progress(int32_t done, int32_t required)
{
    return std::to_string(done) + MissionCard::kProgressSeparator + std::to_string(required);
}

// A missing array sums to 0, which reads as no progress yet.
int32_t SumOf(const Ref<ScriptRuntime::Array<int32_t>>& counts)
{
    int32_t sum = 0;
    if (counts.Get() != nullptr)
        for (int32_t i = 0; i < counts->Length(); ++i)
            sum += (*counts)[i];
    return sum;
}

// False for one state only: the goal is met but the entry is not completed. That is the state in
// which the card shows its claimable look; a completed entry counts as open.
bool IsOpen(const MissionEntry& entry)
{
    return !entry.IsMet || entry.IsCompleted;
}
} // namespace

void MissionCard::OnEnable()
{
    Ref<PlayerData> player = PlayerData::Instance();
    // OnDisable must mirror both subscriptions, since the player data outlives the card's enabled
    // time.
    player->add_TrackedMissionChanged(PlayerData::TrackedMissionChangedHandler(this, &MissionCard::OnTrackedChanged));
    player->add_MissionCompleted(PlayerData::MissionCompletedHandler(this, &MissionCard::OnMissionCompleted));
    FindTravelParts();
    // A handler number of 0 means none is attached, so enabling again does not make one click
    // travel twice.
    if (goToControl != nullptr && m_ClickHandler == 0)
        m_ClickHandler = goToControl->Item().OnClick.Add([this] { GoToTarget(); });
    if (snapWhenNoMainMission)
    {
        // Stops at the first active main mission. An entry that is null or has no installed
        // definition does not count as one.
        bool anyMain = false;
        if (const auto& active = player->get_ActiveMissions(); active.Get() != nullptr)
            for (int32_t i = 0; i < active->Count() && !anyMain; ++i)
                if (const Ref<MissionDefinition> mission = (*active)[i].Get() != nullptr ? MissionListServices::InstalledMission((*active)[i]->Id) : nullptr; mission.Get() != nullptr)
                    anyMain = mission->category == MissionCategory::kMain;
        // With no main mission active the card goes straight to rest: x at 0, animator off, final
        // state asked for. PlayReveal leaves an acknowledged main mission in the same condition.
        if (!anyMain)
        {
            NuvroEngine::Vector3 position = transform()->localPosition();
            position.x = 0.0f;
            transform()->set_localPosition(position);
            if (revealAnimator != nullptr)
            {
                revealAnimator->set_enabled(false);
                revealAnimator->Play(System::String::New(kFinalState), 0, 0.0f);
            }
        }
    }
    // -1 stands for a card that has no mission, which has nowhere to travel to.
    if (missionId == -1)
        ShowPart(goToButton, false);
    // Stopping the routine by the name it is started with leaves one countdown on the card,
    // however often it is enabled.
    StopCoroutine(System::String::New(kCountdownRoutine));
    StartCoroutine(System::String::New(kCountdownRoutine));
}

void MissionCard::OnDisable()
{
    Ref<PlayerData> player = PlayerData::Instance();
    // The handlers are built anew here, so removal relies on two handlers with the same object and
    // method counting as equal.
    player->remove_TrackedMissionChanged(PlayerData::TrackedMissionChangedHandler(this, &MissionCard::OnTrackedChanged));
    player->remove_MissionCompleted(PlayerData::MissionCompletedHandler(this, &MissionCard::OnMissionCompleted));
    if (goToControl != nullptr && m_ClickHandler != 0)
        goToControl->Item().OnClick.Remove(m_ClickHandler);
    // Reset even when the control is gone, so that the next OnEnable can attach again.
    m_ClickHandler = 0;
}

// Looks up only the parts that are still null, so repeated calls are cheap. ShowTravel calls it as
// well, which lets Setup run before the card has been enabled.
void MissionCard::FindTravelParts()
{
    if (goToButton == nullptr)
        return;
    if (goToControl == nullptr)
        goToControl = goToButton->GetComponent<Sprite2DToolkit::UIItemComponent>();
    if (goToSprite == nullptr)
        goToSprite = goToButton->GetComponent<Sprite2DToolkit::SpriteComponent>();
    if (goToCollider == nullptr)
        goToCollider = goToButton->GetComponent<NuvroEngine::Collider>();
}

void MissionCard::ShowTravel(const MissionDefinition& mission)
{
    // Kind 0 means the mission has no place on the map, so the button goes away altogether.
    if (mission.mapTargetKind == 0)
    {
        ShowPart(goToButton, false);
        return;
    }
    ShowPart(goToButton, true);
    FindTravelParts();
    const Ref<GameContext> context = GameContext::Instance();
    // Without a map context district 0 is taken as the current one.
    const int32_t current = context != nullptr ? context->get_CurrentZone() : 0;
    // Example: in zone 1, a mission of district 1 or of all districts is reachable and one of
    // district 2 is not. Blocked input makes every mission unreachable.
    const bool reachable = (mission.district == current || mission.district == GameEvents::kAllDistricts) && !(context != nullptr && context->InputBlocked);
    if (goToSprite != nullptr)
        goToSprite->Sprite().SetColor(reachable ? Sprite2D::Color{} : kTravelBlockedColour);
    // An unreachable target keeps its button in view, tinted, but with the collider off it takes
    // no presses.
    if (goToCollider != nullptr)
        goToCollider->set_enabled(reachable);
}

// An id without an installed definition leaves the card as it was, its stored id included. The
// order matters: the shared parts are drawn first, then the id is stored, then the parts that need
// the player's entry.
void MissionCard::Setup(int32_t id)
{
    const Ref<MissionDefinition> mission = MissionListServices::InstalledMission(id);
    if (mission.Get() == nullptr)
        return;
    ShowTravel(*mission);

    // Hidden here and shown again by WriteObjective. Kinds that do not call it, such as a task
    // list that is not text only, keep the text hidden.
    ShowComponent(objectiveText, false);
    WriteText(objectiveText, !IsEmptyText(mission->objectiveKey) ? LocalizedText(mission->objectiveKey) : System::String::Utf8Of(mission->objective));

    ShowComponent(districtText, false);
    ShowComponent(districtTextCopy, false);
    std::string districtSprite;
    // Districts 0 to 2 have a sprite of their own; any other value is told in words. District 1
    // shows the icons with sprite 1 and no label, while district 3 hides the icons and writes the
    // daily or every-district text.
    if (mission->district >= 0 && mission->district < 3)
        districtSprite = kDistrictSprites[mission->district];
    else
    {
        const std::string text = Game::Core::LocalizationService::GetText(mission->daily ? kDailyDistrictKey : kEveryDistrictKey);
        for (const auto& label : {districtText, districtTextCopy})
        {
            WriteText(label, text);
            ShowComponent(label, true);
        }
    }
    // An empty sprite name means the labels were used above, so icons and labels are not shown
    // together.
    for (const auto& icon : {districtIcon, districtIconCopy})
    {
        ShowComponent(icon, !districtSprite.empty());
        if (!districtSprite.empty())
            SetSprite(icon, districtSprite);
    }

    // One currency is shown, not both. With 250 coins and a second-currency reward of 0 the coin
    // format gets 250; with a second-currency reward of 2 that format gets 2 and the coins are not
    // mentioned.
    const std::string reward = mission->secondCurrencyReward < 1 ? Replaced(kCoinRewardFormat, "{0}", std::to_string(mission->coinReward))
                                                                 : Replaced(kSecondCurrencyFormat, "{0}", std::to_string(mission->secondCurrencyReward));
    WriteText(rewardText, reward);
    WriteText(rewardTextCopy, reward);

    // Stored before the entry is looked up, so the card knows its mission even when the player has
    // no entry for it.
    missionId = id;
    const Ref<MissionEntry> entry = PlayerData::Instance()->FindEntry(id);
    if (entry.Get() == nullptr)
        return;
    SetSprite(trackedMarker, entry->IsTracked ? kTrackedSprite : kUntrackedSprite);
    ShowStateMarkers(*mission, *entry);
    ShowProgress(*mission, *entry);
}

// Switches the marker groups between two looks, open and claimable. The groups share space on the
// card, so each branch also turns off what the other one turned on.
void MissionCard::ShowStateMarkers(const MissionDefinition& mission, const MissionEntry& entry)
{
    if (IsOpen(entry))
    {
        // A card can be set up more than once, so the state groups are cleared before the right
        // ones come back on.
        for (const auto& part : {unrevealedMarker, completedMarker, noRewardGroup, rewardGroup, claimableGroup})
            ShowPart(part, false);
        ShowComponent(countdownText, true);
        // Figure rewards take precedence over a reward item in the choice of badge; a negative
        // item id means there is no item.
        const bool figures = mission.figureRewards.Get() != nullptr && mission.figureRewards->Count() > 0;
        if (figures || mission.rewardItemId >= 0)
        {
            ShowPart(noRewardGroup, false);
            ShowPart(rewardGroup, true);
            ShowComponent(rewardBadge, true);
            SetSprite(rewardBadge, figures ? kFigureBadge : kItemBadge);
        }
        else
        {
            ShowPart(noRewardGroup, true);
            ShowPart(rewardGroup, false);
            ShowPart(rewardExtras, false);
        }
        // The marker stays until PlayReveal marks the entry as acknowledged.
        ShowPart(unrevealedMarker, !entry.IsAcknowledged);
        return;
    }
    // The goal is met and the reward still waits. OnMissionCompleted switches the same groups when
    // the change arrives as an event.
    ShowPart(unrevealedMarker, false);
    ShowPart(completedMarker, true);
    ShowPart(noRewardGroup, false);
    ShowPart(rewardGroup, false);
    ShowPart(claimableGroup, true);
    ShowComponent(countdownText, false);
}

// Writes the objective with the remaining count in place of its placeholder, and shows the text
// that Setup hid. A localized text has the placeholder replaced in any case, the plain fallback
// only when replaceInFallback is set.
void MissionCard::WriteObjective(const MissionDefinition& mission, bool replaceInFallback, int32_t remaining)
{
    // Progress may pass the target: 7 of 5 leaves -2, which is shown as 0.
    const std::string count = std::to_string(std::max(0, remaining));
    std::string text;
    if (!IsEmptyText(mission.objectiveKey))
        text = Replaced(LocalizedText(mission.objectiveKey), kRemainingPlaceholder, count);
    else
    {
        text = System::String::Utf8Of(mission.objective);
        if (replaceInFallback)
            text = Replaced(text, kRemainingPlaceholder, count);
    }
    WriteText(objectiveText, text);
    ShowComponent(objectiveText, true);
}

// Chooses icon, progress and objective by the mission's kind. A kind not listed here changes
// nothing, so its objective stays hidden as Setup left it.
void MissionCard::ShowProgress(const MissionDefinition& mission, MissionEntry& entry)
{
    // Without a sprite name the icon is hidden, so it cannot keep the picture of an earlier
    // mission.
    const auto kindIconFromMission = [&] {
        ShowComponent(kindIcon, !IsEmptyText(mission.iconSprite));
        if (!IsEmptyText(mission.iconSprite))
            SetSprite(kindIcon, mission.iconSprite->ToUtf8());
    };
    switch (mission.kind)
    {
    // This kind shows no count, and its objective only when the mission is text only.
    case MissionKind::kKeyedTarget:
        ShowComponent(progressText, false);
        if (mission.textOnly)
        {
            WriteObjective(mission, false, 0);
            ShowPart(taskDetails, false);
        }
        return;
    case MissionKind::kKind5:
    case MissionKind::kKind6:
    case MissionKind::kKind7:
    case MissionKind::kKind11:
        // Only the daily form of this kind has a fixed icon; the other missions in this group
        // bring their own.
        if (mission.daily && mission.kind == MissionKind::kKind6)
        {
            ShowComponent(kindIcon, true);
            SetSprite(kindIcon, kDailyIcon);
        }
        else
            kindIconFromMission();
        WriteObjective(mission, false, 0);
        if (objectiveText != nullptr)
            objectiveText->set_enabled(true);
        ShowPart(taskDetails, false);
        ShowComponent(progressText, false);
        return;
    case MissionKind::kCountedEvent:
    case MissionKind::kCollectPickups:
    case MissionKind::kDistinctFigures:
    case MissionKind::kCompleteMissions:
    case MissionKind::kEventCount:
    case MissionKind::kTalkToCharacters:
        kindIconFromMission();
        WriteText(progressText, Progress(entry.Progress, mission.targetCount));
        // Example: target 10 and progress 3 give 3 and 10 in the progress text and 7 as the
        // remaining count. Only the talk missions also replace the placeholder in the fallback
        // text.
        WriteObjective(mission, mission.kind == MissionKind::kTalkToCharacters, mission.targetCount - entry.Progress);
        return;
    case MissionKind::kTaskList:
    {
        SetSprite(kindIcon, kTaskListIcon);
        // The mission's own target and progress hold unless it lists tasks, whose sums then
        // replace both. Tasks needing 2 and 3 with counts 1 and 3 give 4 of 5, with 1 remaining.
        int32_t required = mission.targetCount;
        int32_t done = entry.Progress;
        if (mission.TaskCount() > 0)
        {
            required = 0;
            // A null task adds nothing to the sum.
            for (int32_t t = 0; t < mission.tasks->Length(); ++t)
                required += (*mission.tasks)[t].Get() != nullptr ? (*mission.tasks)[t]->requiredCount : 0;
            done = SumOf(entry.get_TaskCounts());
        }
        // A single step has no progress worth counting, so the text appears from 2 on.
        ShowComponent(progressText, required >= 2);
        if (required >= 2)
            WriteText(progressText, Progress(done, required));
        if (mission.textOnly)
        {
            WriteObjective(mission, false, required - done);
            ShowPart(taskDetails, false);
            return;
        }
        ShowPart(taskDetails, true);
        if (!IsEmptyText(mission.iconCaptionKey))
            WriteText(captionText, LocalizedText(mission.iconCaptionKey));
        // Without a sprite name the icon keeps both its picture and its scale, since the scale
        // belongs to the sprite.
        if (taskIcon != nullptr && !IsEmptyText(mission.iconSprite))
        {
            taskIcon->Sprite().SetSprite(mission.iconSprite->ToUtf8());
            taskIcon->Sprite().SetScale({mission.iconScale.x, mission.iconScale.y, mission.iconScale.z});
        }
        WriteText(remainingText, std::to_string(std::max(0, required - done)));
        return;
    }
    case MissionKind::kCollectRequirements:
    {
        SetSprite(kindIcon, kRequirementsIcon);
        int32_t required = 0;
        for (int32_t r = 0; r < mission.RequirementCount(); ++r)
            required += (*mission.requirements)[r].Get() != nullptr ? (*mission.requirements)[r]->requiredCount : 0;
        const int32_t done = SumOf(entry.get_RequirementCounts());
        // Capped at the requirement: counts that add up to 6 with 5 required show 5 of 5.
        WriteText(progressText, Progress(std::min(required, done), required));
        if (!mission.textOnly)
        {
            ShowPart(taskDetails, false);
            FillRequirementRow(mission, entry, false);
        }
        return;
    }
    case MissionKind::kObtainFigures:
    {
        NuvroEngine::Debug::Log(System::String::New(kFiguresLog + std::to_string(mission.id)));
        ShowPart(taskDetails, false);
        // The last argument selects figure mode, in which the slots name the figures and leave the
        // remaining count empty.
        FillRequirementRow(mission, entry, true);
        int32_t required = 0;
        for (int32_t r = 0; r < mission.RequirementCount(); ++r)
            required += (*mission.requirements)[r].Get() != nullptr ? (*mission.requirements)[r]->requiredCount : 0;
        WriteText(progressText, Progress(SumOf(entry.get_RequirementCounts()), required));
        WriteText(captionText, Game::Core::LocalizationService::GetText(kFiguresCaptionKey));
        return;
    }
    default:
        return;
    }
}

// Shows the row made for this number of requirements and fills its slots by position: slot s
// belongs to requirement s and to count s. Missing rows, slots or requirements are passed over.
void MissionCard::FillRequirementRow(const MissionDefinition& mission, MissionEntry& entry, bool figureMission)
{
    if (requirementRows.Get() == nullptr || requirementRows->Length() == 0)
        return;
    const int32_t count = mission.RequirementCount();
    // Rows are ordered by how many slots they serve, so two requirements use index 1 when the
    // limit allows two. No requirements, or more than the limit, fall back to index 0.
    const int32_t rowIndex = count >= 1 && count <= kRequirementRows ? count - 1 : 0;
    // The bound array may be shorter than the limit, so the index is checked against its real
    // length as well.
    if (rowIndex >= requirementRows->Length() || (*requirementRows)[rowIndex] == nullptr)
        return;
    const Ref<NuvroEngine::GameObject> row = (*requirementRows)[rowIndex];
    ShowPart(row, true);
    if (count == 0)
        return;
    const Ref<FigureCriteria> firstCriteria = (*mission.requirements)[0].Get() != nullptr ? (*mission.requirements)[0]->figureCriteria : nullptr;
    // The first requirement's criteria set the style for the whole row; -1 means it has none, and
    // then no icon or name is written.
    const int32_t style = firstCriteria.Get() != nullptr ? firstCriteria->criteriaKind : -1;
    // In figure mode only criteria that name a single figure can be drawn; otherwise the row is
    // shown but its slots are not filled.
    if (figureMission && style != FigureCriteria::kFigureId)
        return;
    // The argument includes inactive children, so slots that are switched off are found and keep
    // their place in the order.
    const auto slots = row->GetComponentsInChildren<MissionCardSlot>(true);
    const Ref<ScriptRuntime::Array<int32_t>> counts = entry.get_RequirementCounts();
    // Bounded by both sides: spare slots stay untouched and surplus requirements are not drawn.
    for (int32_t s = 0; s < slots->Length() && s < count; ++s)
    {
        const Ref<MissionCardSlot>& slot = (*slots)[s];
        const Ref<MissionRequirement>& requirement = (*mission.requirements)[s];
        if (slot.Get() == nullptr || requirement.Get() == nullptr)
            continue;
        // Switched off first because a row is reused; only the single-slot case below turns it on
        // again.
        if (slot->effect != nullptr)
            slot->effect->set_enabled(false);
        const int32_t value = FigureCriteria::FirstValueOf(requirement->figureCriteria);
        if (style == FigureCriteria::kDefinitionValueA)
        {
            // A value outside the sprite table leaves the icon as it is instead of reading past
            // the end.
            if (value >= 0 && value < static_cast<int32_t>(std::size(kGroupSprites)))
                SetSprite(slot->icon, kGroupSprites[value]);
            if (slot->icon != nullptr)
                slot->icon->Sprite().SetScale({1.0f, 1.0f, 1.0f});
            WriteText(slot->nameText, std::string());
            // The effect is for a row with a single slot only.
            if (slots->Length() == 1 && slot->effect != nullptr)
                slot->effect->set_enabled(true);
        }
        else if (style == FigureCriteria::kFigureId)
        {
            if (const Ref<Game::Figures::FigureDefinition> figure = Game::Figures::PlayerDataSources::Current().GetFigure(value); figure.Get() != nullptr)
            {
                if (!IsEmptyText(figure->IconSpriteName))
                    SetSprite(slot->icon, figure->IconSpriteName->ToUtf8());
                // The localized name is preferred, and the figure's plain name stands in when it
                // has no key.
                WriteText(slot->nameText, !IsEmptyText(figure->DisplayNameKey) ? LocalizedText(figure->DisplayNameKey) : System::String::Utf8Of(figure->Name));
            }
            if (slot->icon != nullptr)
                slot->icon->Sprite().SetScale(kFigureIconScale);
            if (slot->nameText != nullptr)
            {
                NuvroEngine::Vector3 position = slot->nameText->transform()->localPosition();
                // Only the height changes, so the text keeps the x and z it was laid out with.
                position.y = kFigureNameY;
                slot->nameText->transform()->set_localPosition(position);
                slot->nameText->set_enableWordWrapping(true);
                slot->nameText->set_fontSizeMin(kFigureNameMinSize);
            }
        }
        // Example: with 3 required, a count of 1 writes 2 as remaining and hides the mark; a count
        // of 3 or more shows the mark and clears the text.
        const int32_t have = CountAt(counts, s);
        const bool finished = have >= requirement->requiredCount;
        ShowPart(slot->doneMark, finished);
        if (figureMission)
            WriteText(slot->remainingText, std::string());
        else
            WriteText(slot->remainingText, finished ? std::string() : std::to_string(requirement->requiredCount - have));
    }
}

// Turns the card into a placeholder for a mission that is not available yet. The flag set here
// makes Track return at once, and the parts that offer travel or rewards are hidden.
void MissionCard::SetLocked()
{
    WriteText(objectiveText, Game::Core::LocalizationService::GetText(kLockedKey));
    ShowComponent(trackedMarker, false);
    locked = true;
    for (const auto& part : {goToButton, noRewardGroup, rewardGroup, unrevealedMarker})
        ShowPart(part, false);
    SetSprite(kindIcon, kLockIcon);
}

// Makes this mission the tracked one. The marker changes at once, and the player data is only told
// when another mission, or none, was tracked.
void MissionCard::Track()
{
    if (locked)
        return;
    SetSprite(trackedMarker, kTrackedSprite);
    Ref<PlayerData> player = PlayerData::Instance();
    const Ref<MissionEntry> tracked = player->GetTrackedEntry();
    const Ref<GameEvents> hub = GameEvents::Current();
    // Pressing the card of the mission already tracked makes no sound and no new tracking, but the
    // list below is still rebuilt.
    if (tracked.Get() == nullptr || tracked->Id != missionId)
    {
        player->TrackMission(missionId);
        Game::Core::PlayOneShotEffect(kTrackSound);
        if (hub != nullptr)
            hub->RefreshTracker();
    }
    if (hub != nullptr)
        hub->RebuildMissionList();
}

// Travels to the mission's target on the map. The steps build on each other: tracking first, then
// the list, then either a message or a camera move with a marker.
void MissionCard::GoToTarget()
{
    if (missionId == -1)
        return;
    const Ref<MissionEntry> tracked = PlayerData::Instance()->GetTrackedEntry();
    // Another tracked mission gives way to this one; when nothing is tracked, tracking is left
    // alone.
    if (tracked.Get() != nullptr && tracked->Id != missionId && missionId >= 0)
        Track();
    if (const Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
        hub->RebuildMissionList();
    const Ref<MissionDefinition> mission = MissionListServices::InstalledMission(missionId);
    if (mission.Get() == nullptr)
        return;
    // Kind 5 is answered by a message to whoever registered for it, so it needs no map context and
    // moves no camera.
    if (mission->mapTargetKind == 5)
    {
        if (mission->mapEventArgument.Get() != nullptr)
            Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<Game::Core::MapTargetMessage>(mission->mapEventArgument));
        return;
    }
    const Ref<GameContext> context = GameContext::Instance();
    if (context == nullptr)
        return;
    // Holds a usable position only when FindTravelTarget answers true.
    NuvroEngine::Vector3 point;
    if (!FindTravelTarget(*mission, *context, point))
        return;
    // The camera and the marker are independent: without one, the other still goes to the point.
    if (const Ref<NuvroEngine::Camera> camera = context->MapCamera(); camera != nullptr)
        Tweening::Move(camera->transform(), point, kTravelSeconds);
    if (context->TapMarkerObject != nullptr)
        context->ShowMarkerAt(point);
}

// Turns the mission's target into a world position. Kind 1 is a position written as text, 2 an
// object by name, 3 a node by number and 4 an object by reference. False means there is nowhere to
// move, either because nothing was found or because a screen was opened instead.
bool MissionCard::FindTravelTarget(const MissionDefinition& mission, GameContext& context, NuvroEngine::Vector3& point)
{
    // A map object is travelled to unless its panel belongs to a screen, which opens instead.
    auto travelTo = [&context, &point](const Ref<NuvroEngine::GameObject>& target) {
        if (target == nullptr || context.OpenOwningScreen(target))
            return false;
        point = target->transform()->position();
        return true;
    };
    switch (mission.mapTargetKind)
    {
    case 1:
        return !IsEmptyText(mission.mapPointName) && GameContext::TryParseVector3(mission.mapPointName->ToUtf8(), point);
    case 2:
        return !IsEmptyText(mission.mapObjectName) && travelTo(context.FindNamedObject(mission.mapObjectName->ToUtf8()));
    case 3:
        if (mission.mapNodeId < 0)
            return false;
        // The first node with the number decides; if its object opens a screen, no further node is
        // tried.
        if (const Ref<GameContext::NodeList>& nodes = context.get_MapNodes(); nodes.Get() != nullptr)
            for (int32_t i = 0; i < nodes->Count(); ++i)
                if (const Ref<Game::Map::MapNodeBase>& node = (*nodes)[i]; node != nullptr && node->Number == mission.mapNodeId)
                    return travelTo(node->gameObject());
        return false;
    case 4:
        if (mission.mapTargetObject.Get() == nullptr || context.SelectableObjects.Get() == nullptr)
            return false;
        for (int32_t i = 0; i < context.SelectableObjects->Count(); ++i)
        {
            const Ref<NuvroEngine::Component>& selectable = (*context.SelectableObjects)[i];
            if (selectable == nullptr)
                continue;
            const Ref<NuvroEngine::GameObject> holder = selectable->gameObject();
            // The wanted reference may be the selectable component itself or the object that holds
            // it, so both are compared by identity.
            const ScriptRuntime::Object* wanted = mission.mapTargetObject.Get();
            if (selectable.Get() == wanted || holder.Get() == wanted)
                return travelTo(holder);
        }
        return false;
    default:
        return false;
    }
}

// Starts the claim of this mission. Every check comes before the sound, so a refused claim is
// silent and leaves the tracker's list alone.
void MissionCard::Claim()
{
    if (PlayerData::Instance()->FindEntry(missionId).Get() == nullptr)
        return;
    const Ref<GameContext> context = GameContext::Instance();
    const Ref<MissionTracker> tracker = MissionTracker::Instance();
    if (context == nullptr)
        return;
    // The tracker's guard: a mission whose claim runs already is not claimed again.
    if (tracker != nullptr && std::find(tracker->m_Claiming.begin(), tracker->m_Claiming.end(), missionId) != tracker->m_Claiming.end())
        return;
    Game::Core::SoundPlayRequest request;
    request.name = MissionTracker::kCompletionSound;
    request.volume = 1.0f;
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance())
        sounds->Play(request);
    // Must come before the start below. A coroutine runs at once up to its first wait, and one
    // with no map object to reveal has no wait at all: it would remove the id before it was added,
    // and the mission would count as being claimed from then on.
    if (tracker != nullptr)
        tracker->m_Claiming.push_back(missionId);
    // The context owns the coroutine, so a card that is switched off or rebuilt during the claim
    // does not stop it. This is also why the id is passed along instead of being read from the
    // card later.
    context->StartCoroutine(ClaimSequence(missionId));
}

// Reveals the map object, shows the rewards and then completes the entry, in that order. The id
// leaves the tracker's list last, so a second claim is held off until the entry is complete.
ScriptRuntime::IEnumerator MissionCard::ClaimSequence(int32_t id)
{
    const Ref<MissionDefinition> mission = MissionListServices::InstalledMission(id);
    // Only a mission with a map object waits here; the others go straight to the rewards.
    if (mission.Get() != nullptr && mission->mapObject.Get() != nullptr)
        if (const Ref<GameContext> context = GameContext::Instance(); context != nullptr)
            co_yield context->StartCoroutine(context->RevealSequence(mission->mapObject));
    if (RewardScreen* screen = RewardScreen::Instance())
        screen->ShowMissionRewards(id);
    PlayerData::Instance()->CompleteEntry(id, true);
    // The tracker is fetched again because the reveal may have taken many frames.
    if (const Ref<MissionTracker> tracker = MissionTracker::Instance(); tracker != nullptr)
        tracker->m_Claiming.erase(std::remove(tracker->m_Claiming.begin(), tracker->m_Claiming.end(), id), tracker->m_Claiming.end());
}

// Marks the goal as met without its progress being made. The answer says whether the player has an
// entry for the mission, not whether the entry was completed.
bool MissionCard::CompleteDirectly()
{
    Ref<PlayerData> player = PlayerData::Instance();
    const Ref<MissionEntry> entry = player->FindEntry(missionId);
    if (entry.Get() == nullptr)
        return false;
    // Both flags are set before the notification, so listeners read the new state.
    entry->completedDirectly = true;
    entry->IsMet = true;
    player->NotifyEntryUpdated(missionId);
    const Ref<MissionDefinition> mission = MissionListServices::InstalledMission(missionId);
    // A side mission that does not announce its completion stops here: this method leaves it met
    // but not completed, which the card shows as claimable.
    if (mission.Get() != nullptr && mission->category == MissionCategory::kSide && !mission->announceCompletion)
        return true;
    player->CompleteEntry(missionId, true);
    return true;
}

// Plays the entrance of a newly received mission once. An entry acknowledged earlier goes straight
// to its final look, without a sound.
void MissionCard::PlayReveal()
{
    const Ref<MissionEntry> entry = PlayerData::Instance()->FindEntry(missionId);
    const Ref<MissionDefinition> mission = MissionListServices::InstalledMission(missionId);
    if (entry.Get() == nullptr || mission.Get() == nullptr)
        return;
    if (entry->IsAcknowledged)
    {
        if (mission->category == MissionCategory::kMain && revealAnimator != nullptr)
        {
            NuvroEngine::Vector3 position = transform()->localPosition();
            position.x = 0.0f;
            transform()->set_localPosition(position);
            revealAnimator->set_enabled(false);
        }
        if (revealAnimator != nullptr)
            revealAnimator->Play(System::String::New(kFinalState), 0, 0.0f);
        return;
    }
    // Set before the animation starts, so a second call during the slide takes the branch above.
    entry->IsAcknowledged = true;
    // Main missions slide in by coroutine and side missions play their own state; a mission of
    // another category only gets the sound.
    if (mission->category == MissionCategory::kMain)
        StartCoroutine(SlideIn());
    else if (mission->category == MissionCategory::kSide && revealAnimator != nullptr)
    {
        revealAnimator->Play(System::String::New(kSideAppearState), 0, 0.0f);
        // A step of zero time applies the state's first pose now, so the old pose is not drawn for
        // a frame.
        revealAnimator->Update(0.0f);
    }
    Game::Core::PlayOneShotEffect(kRevealSound);
}

// Holds the card at its starting x until the missions panel has opened far enough, then lets the
// animator bring it in.
ScriptRuntime::IEnumerator MissionCard::SlideIn()
{
    // While it is off, the animator cannot overwrite the position set below.
    if (revealAnimator != nullptr)
        revealAnimator->set_enabled(false);
    NuvroEngine::Vector3 position = transform()->localPosition();
    position.x = kSlideInX;
    transform()->set_localPosition(position);
    // Waits once before the first look, so a panel opened in this same frame has time to enter its
    // opening state.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // The hub is looked up on each call, so one that goes away ends the wait. Leaving the opening
    // state ends it too.
    const auto opening = [] {
        const Ref<GameEvents> hub = GameEvents::Current();
        if (hub == nullptr || hub->MissionsPanelAnimator == nullptr)
            return false;
        const NuvroEngine::AnimatorStateInfo state = hub->MissionsPanelAnimator->GetCurrentAnimatorStateInfo(0);
        return state.IsName(System::String::New(GameEvents::kMissionsOpenState)) && state.normalizedTime() < kSlideInUntil;
    };
    while (opening())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (revealAnimator != nullptr)
    {
        // Switched on again before the state is played, undoing the switch at the start.
        revealAnimator->set_enabled(true);
        revealAnimator->Play(System::String::New(kAppearState), 0, 0.0f);
    }
}

// Splits the seconds into hours, minutes and seconds: 3725 gives 1, 2 and 5. Zero or less gives
// the expired text.
std::string MissionCard::CountdownText(int32_t secondsLeft)
{
    if (secondsLeft <= 0)
        return Game::Core::LocalizationService::GetText(kExpiredKey);
    std::string text;
    // Only minutes and seconds wrap at 60; the hours run on, so 90000 seconds give 25 hours.
    for (const int32_t part : {secondsLeft / 3600, secondsLeft / 60 % 60, secondsLeft % 60})
    {
        char number[16];
        std::snprintf(number, sizeof number, kCountdownFormat, part);
        // The separator goes in front of each part but the first, so none is left at either end.
        text += (text.empty() ? "" : kCountdownSeparator) + std::string(number);
    }
    return text;
}

// Rewrites the text once a second for as long as the card has one. The time is that of the current
// daily mission; without one the text stays as it is and the loop keeps asking.
ScriptRuntime::IEnumerator MissionCard::Countdown()
{
    while (countdownText != nullptr)
    {
        if (Daily::DailyMissionManager::Instance() != nullptr)
            if (const Ref<DailyMission> daily = Daily::DailyMissionManager::CurrentDailyMission(); daily.Get() != nullptr)
                WriteText(countdownText, CountdownText(daily->SecondsRemaining()));
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.0f);
    }
}

// Reached by the message that MapHubSequences sends to each card while the list scrolls, so the
// method's registered name matters to that caller.
void MissionCard::Refresh()
{
    if (const Ref<Sprite2DToolkit::UIItemComponent> button = GetComponent<Sprite2DToolkit::UIItemComponent>(); button != nullptr)
        button->Item().Release();
    ApplyVisibility();
}

void MissionCard::ApplyVisibility()
{
    // The card's own height is measured, but it is the animator's object that is switched. A card
    // exactly at the limit is still shown.
    if (revealAnimator != nullptr)
        revealAnimator->gameObject()->SetActive(transform()->position().y <= kHiddenAboveY);
}

void MissionCard::OnMissionCompleted(int32_t id)
{
    // The event reports every completed mission, so the other cards ignore it.
    if (id != missionId)
        return;
    ShowPart(completedMarker, true);
    ShowPart(noRewardGroup, false);
    ShowPart(rewardGroup, false);
    ShowPart(claimableGroup, true);
    if (countdownText != nullptr)
        countdownText->set_enabled(false);
}

// Runs on every card whichever mission was chosen: the new one gets its marker and the one tracked
// before loses it. The entry must agree that it is tracked, so the id alone is not enough.
void MissionCard::OnTrackedChanged(int32_t id)
{
    const Ref<MissionEntry> entry = PlayerData::Instance()->FindEntry(missionId);
    SetSprite(trackedMarker, id == missionId && entry.Get() != nullptr && entry->IsTracked ? kTrackedSprite : kUntrackedSprite);
}
} // namespace Game::Missions

// Registers the parts of one requirement slot, so that scene data can fill them and
// FillRequirementRow can find the slots by type.
NUVRO_SCRIPT_CLASS(Game::Missions::MissionCardSlot, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MissionCardSlot")
{
    using Game::Missions::MissionCardSlot;
    c.Field("icon", &MissionCardSlot::icon);
    c.Field("doneMark", &MissionCardSlot::doneMark);
    c.Field("nameText", &MissionCardSlot::nameText);
    c.Field("remainingText", &MissionCardSlot::remainingText);
    c.Field("effect", &MissionCardSlot::effect);
}

NUVRO_SCRIPT_CLASS(Game::Missions::MissionCard, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MissionCard")
{
    using Game::Missions::MissionCard;
    c.Field("revealAnimator", &MissionCard::revealAnimator);
    c.Field("snapWhenNoMainMission", &MissionCard::snapWhenNoMainMission);
    c.Field("objectiveText", &MissionCard::objectiveText);
    c.Field("districtIcon", &MissionCard::districtIcon);
    c.Field("districtIconCopy", &MissionCard::districtIconCopy);
    c.Field("rewardText", &MissionCard::rewardText);
    c.Field("rewardTextCopy", &MissionCard::rewardTextCopy);
    c.Field("districtText", &MissionCard::districtText);
    c.Field("districtTextCopy", &MissionCard::districtTextCopy);
    c.Field("kindIcon", &MissionCard::kindIcon);
    c.Field("trackedMarker", &MissionCard::trackedMarker);
    c.Field("taskIcon", &MissionCard::taskIcon);
    c.Field("rewardBadge", &MissionCard::rewardBadge);
    c.Field("claimableGroup", &MissionCard::claimableGroup);
    c.Field("unrevealedMarker", &MissionCard::unrevealedMarker);
    c.Field("noRewardGroup", &MissionCard::noRewardGroup);
    c.Field("rewardGroup", &MissionCard::rewardGroup);
    c.Field("rewardExtras", &MissionCard::rewardExtras);
    c.Field("completedMarker", &MissionCard::completedMarker);
    c.Field("goToButton", &MissionCard::goToButton);
    c.Field("requirementRows", &MissionCard::requirementRows);
    c.Field("taskDetails", &MissionCard::taskDetails);
    c.Field("remainingText", &MissionCard::remainingText);
    c.Field("progressText", &MissionCard::progressText);
    c.Field("captionText", &MissionCard::captionText);
    c.Field("countdownText", &MissionCard::countdownText);
    // These three are found at run time by FindTravelParts, so they are kept out of the serialized
    // data.
    c.Field("goToControl", &MissionCard::goToControl, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("goToSprite", &MissionCard::goToSprite, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("goToCollider", &MissionCard::goToCollider, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("locked", &MissionCard::locked);
    // Given by Setup at run time and not stored with the scene.
    c.Field("missionId", &MissionCard::missionId, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &MissionCard::ctor);
    c.Method("OnEnable", &MissionCard::OnEnable);
    c.Method("OnDisable", &MissionCard::OnDisable);
    c.Method("Setup", &MissionCard::Setup);
    c.Method("SetLocked", &MissionCard::SetLocked);
    c.Method("Track", &MissionCard::Track);
    c.Method("GoToTarget", &MissionCard::GoToTarget);
    c.Method("Claim", &MissionCard::Claim);
    c.Method("CompleteDirectly", &MissionCard::CompleteDirectly);
    c.Method("PlayReveal", &MissionCard::PlayReveal);
    c.Method("Refresh", &MissionCard::Refresh);
    c.Method("ApplyVisibility", &MissionCard::ApplyVisibility);
    c.Method("OnMissionCompleted", &MissionCard::OnMissionCompleted);
    c.Method("OnTrackedChanged", &MissionCard::OnTrackedChanged);
    c.Method("get_MissionId", &MissionCard::get_MissionId);
    // The two coroutines are registered like the other methods, which makes them known to the
    // script runtime by name.
    c.Method("SlideIn", &MissionCard::SlideIn);
    c.Method("Countdown", &MissionCard::Countdown);
}
