// The district HUD's tracked-mission widget: the routine that waits for the missions
// panel's opening and the widget's animator, then fills the widget with the tracked
// mission by its kind.

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapTuning.h"
#include "Game/Map/TrackerSlot.h"
#include "Game/Missions/Model/MissionDefinition.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using Game::Missions::MissionDefinition;
using Game::Missions::MissionEntry;
using ScriptRuntime::Ref;

namespace
{
// Fills the tracked-mission widget in two stages: a coroutine waits until the widget's animator
// can take new contents, then one synchronous call writes them. A run ends early, leaving the
// title and slots as they were, when there are no entries, no tracked entry, no definition for it
// or an animator in another state. The fill first hides what an earlier mission may have shown,
// then turns on the parts its own branch needs. Slots are reused between missions, so a branch
// must also reset what another one changed on them.
constexpr const char* kTrackerRoutineName = "RunTrackerRoutine";
constexpr float kPanelOpenedFrom = 0.95f;
constexpr float kTrackerSettledAt = 0.98f;
// Has to stay above kTrackerReadyFrom: the routine jumps to the idle state at 0.91 and, a frame
// later, requires more than 0.9 before it fills.
constexpr float kTrackerIdleFrom = 0.91f;
constexpr float kTrackerReadyFrom = 0.9f;
constexpr float kFigureNameY = -22.4f;
constexpr float kFigureNameMinimumSize = 4.0f;

// A missing animator counts as being in no state. Callers test this before Played, which has no
// null check of its own.
bool InState(const Ref<NuvroEngine::Animator>& animator, const char* state)
{
    return animator != nullptr && Core::AnimatorHelper::IsInState(animator, System::String::New(state));
}

float Played(const Ref<NuvroEngine::Animator>& animator)
{
    return Core::AnimatorHelper::GetNormalizedTime(animator);
}

void ShowObject(const Ref<NuvroEngine::GameObject>& object, bool shown)
{
    if (object != nullptr)
        object->SetActive(shown);
}

// The localization key wins; the plain text is used only when the key is empty.
std::string MissionText(const Ref<System::String>& key, const Ref<System::String>& plain)
{
    const std::string keyText = System::String::Utf8Of(key);
    return keyText.empty() ? System::String::Utf8Of(plain) : Core::LocalizationService::GetText(keyText);
}

// Subtracts in 64 bits so extreme values cannot overflow, and stops at zero: target 5 with 7 done
// gives "0", with 2 done gives "3".
std::string Remaining(int32_t target, int32_t done)
{
    return std::to_string(std::max<int64_t>(0, static_cast<int64_t>(target) - done));
}

// The figure's icon and name on the slot, laid out for a figure.
void ShowFigure(TrackerSlot& slot, int32_t figureId)
{
    MapTuning* tuning = MapTuning::Installed();
    Ref<Game::Core::FigureCatalog> catalog = tuning != nullptr ? tuning->FigureCatalog() : nullptr;
    Ref<Game::Figures::FigureDefinition> figure = catalog.Get() != nullptr ? catalog->GetFigure(figureId) : nullptr;
    if (slot.Icon != nullptr)
    {
        if (figure.Get() != nullptr)
            slot.Icon->Sprite().SetSprite(System::String::Utf8Of(figure->IconSpriteName));
        slot.Icon->transform()->set_localScale(NuvroEngine::Vector3{0.5f, 0.5f, 1.0f});
    }
    if (slot.Name == nullptr)
        return;
    // A figure that cannot be found gives an empty name, so a reused slot does not keep the name
    // of an earlier figure.
    slot.Name->set_text(System::String::New(figure.Get() != nullptr ? Core::LocalizationService::GetText(System::String::Utf8Of(figure->DisplayNameKey))
                                                                    : std::string()));
    Ref<NuvroEngine::Transform> name = slot.Name->transform();
    NuvroEngine::Vector3 place = name->localPosition();
    place.y = kFigureNameY;
    name->set_localPosition(place);
    slot.Name->set_enableWordWrapping(true);
    slot.Name->set_fontSizeMin(kFigureNameMinimumSize);
}

// Passes true so that inactive slots are found too. A null group gives an empty list, which lets
// callers loop without checking the group again.
std::vector<Ref<TrackerSlot>> SlotsOf(const Ref<NuvroEngine::GameObject>& group)
{
    std::vector<Ref<TrackerSlot>> slots;
    if (group == nullptr)
        return slots;
    Ref<ScriptRuntime::Array<Ref<TrackerSlot>>> found = group->GetComponentsInChildren<TrackerSlot>(true);
    for (int32_t i = 0; found.Get() != nullptr && i < found->Length(); ++i)
        slots.push_back((*found)[i]);
    return slots;
}
} // namespace

// Stops a run still waiting before starting the next, so repeated calls do not leave two routines
// driving the same animator. Both calls must use the same name, since the stop finds the routine
// by it.
void GameEvents::RunTracker()
{
    StopCoroutine(System::String::New(kTrackerRoutineName));
    StartCoroutine(System::String::New(kTrackerRoutineName));
}

// Group i is laid out for i + 1 slots, so a count of 3 picks index 2. A count of 0, 1 or more than
// the group count falls back to index 0. It hides no other group; FillTracker has to do that
// first.
Ref<NuvroEngine::GameObject> GameEvents::ShowSlotGroup(int32_t count)
{
    const int32_t index = count >= 2 && count <= kTrackerSlotGroupCount ? count - 1 : 0;
    if (TrackerSlotGroups.Get() == nullptr || index >= TrackerSlotGroups->Length())
        return nullptr;
    Ref<NuvroEngine::GameObject> group = (*TrackerSlotGroups)[index];
    ShowObject(group, true);
    return group;
}

ScriptRuntime::IEnumerator GameEvents::RunTrackerRoutine()
{
    // Waiting for the end of the frame lets mission changes made earlier in the same frame be seen
    // by the checks below.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const Ref<System::Collections::Generic::List<Ref<MissionEntry>>>& entries = player->get_ActiveMissions();
    if (entries.Get() == nullptr || entries->Count() == 0)
    {
        ShowObject(TrackerRoot, false);
        co_return;
    }
    ShowObject(TrackerRoot, true);
    // The missions panel's opening goes first.
    while (MissionsPanel != nullptr && MissionsPanel->activeSelf() && InState(MissionsPanelAnimator, kMissionsOpenState) &&
           Played(MissionsPanelAnimator) < kPanelOpenedFrom && InState(TrackerAnimator, kTrackerShowState) && Played(TrackerAnimator) < kPanelOpenedFrom)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // With the show animation past 0.95, the idle state plays from its start and is waited out to
    // 0.98. Otherwise the routine cuts straight to 0.91 of the idle state, which costs one frame.
    if (InState(TrackerAnimator, kTrackerShowState))
    {
        if (Played(TrackerAnimator) > kPanelOpenedFrom)
        {
            TrackerAnimator->Play(System::String::New(kTrackerIdleState));
            // Play takes effect when the animator next updates, so without this yield the loop
            // below could still see the show state and end at once.
            co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
            while (InState(TrackerAnimator, kTrackerIdleState) && Played(TrackerAnimator) < kTrackerSettledAt)
                co_yield nullptr;
        }
        else
        {
            TrackerAnimator->Play(System::String::New(kTrackerIdleState), 0, kTrackerIdleFrom);
            co_yield nullptr;
        }
    }
    // A widget without an animator skips this check and is filled directly. With one, only a
    // nearly finished idle state or the fill state may go on.
    if (TrackerAnimator != nullptr &&
        !((InState(TrackerAnimator, kTrackerIdleState) && Played(TrackerAnimator) > kTrackerReadyFrom) || InState(TrackerAnimator, kTrackerFillState)))
        co_return;
    const Ref<MissionEntry> tracked = player->GetTrackedEntry();
    if (tracked.Get() == nullptr)
        co_return;
    Ref<Game::Missions::MissionList> list = Game::Missions::MissionListServices::InstalledList();
    const Ref<MissionDefinition> mission = list.Get() != nullptr ? list->GetMission(tracked->Id) : nullptr;
    if (mission.Get() == nullptr)
        co_return;
    FillTracker(*mission.Get(), *tracked.Get());
}

void GameEvents::FillTracker(const MissionDefinition& mission, const MissionEntry& entry)
{
    if (TrackerTitle != nullptr)
        TrackerTitle->set_text(mission.ShownTitle());
    // Since the fill leaves the widget in its show state, a RunTracker soon afterwards goes
    // through the idle step above before filling again.
    if (TrackerAnimator != nullptr)
        TrackerAnimator->Play(System::String::New(kTrackerShowState));
    if (TrackerBadge != nullptr)
        TrackerBadge->Sprite().SetSprite(kTrackerBadgeSprite);
    if (TrackerDescription != nullptr)
        ShowObject(TrackerDescription->gameObject(), false);
    ShowObject(TrackerIconGroup, false);
    // Without this reset, going from a three-requirement mission to a two-requirement one would
    // leave both groups visible.
    for (int32_t i = 0; TrackerSlotGroups.Get() != nullptr && i < TrackerSlotGroups->Length(); ++i)
        ShowObject((*TrackerSlotGroups)[i], false);

    const int32_t kind = mission.kind;
    // Tested before the kind, so a text-only mission of any kind shows its description and no icon
    // or slots.
    if (mission.textOnly)
    {
        if (TrackerDescription == nullptr)
            return;
        ShowObject(TrackerDescription->gameObject(), true);
        std::string text = MissionText(mission.objectiveKey, mission.objective);
        // Only these two kinds have the placeholder replaced, and only its first occurrence. A
        // text without it is shown unchanged.
        if (kind == 3 || kind == 10)
            if (const size_t at = text.find(kTrackerCountPlaceholder); at != std::string::npos)
                text.replace(at, std::string(kTrackerCountPlaceholder).size(), Remaining(mission.targetCount, entry.Progress));
        TrackerDescription->set_text(System::String::New(text));
        return;
    }
    if (kind == 4)
    {
        ShowObject(TrackerIconGroup, true);
        if (TrackerIcon != nullptr)
        {
            // The group being active is not enough: kinds 6 and 7 switch off the icon's own
            // object, so it has to be switched on again here.
            ShowObject(TrackerIcon->gameObject(), true);
            TrackerIcon->Sprite().SetSprite(System::String::Utf8Of(mission.iconSprite));
            TrackerIcon->transform()->set_localScale(mission.iconScale);
        }
        if (TrackerCountValue != nullptr)
            TrackerCountValue->set_text(System::String::New(Remaining(mission.targetCount, entry.Progress)));
        if (TrackerCountLabel != nullptr)
            TrackerCountLabel->set_text(System::String::New(Core::LocalizationService::GetText(System::String::Utf8Of(mission.iconCaptionKey))));
        if (TrackerCountBackground != nullptr)
            ShowObject(TrackerCountBackground->gameObject(), false);
        return;
    }
    if (kind == 6 || kind == 7)
    {
        if (TrackerIcon != nullptr)
            ShowObject(TrackerIcon->gameObject(), false);
        return;
    }
    if (kind == Game::Missions::MissionKind::kCollectRequirements)
    {
        if (TrackerCountLabel != nullptr)
            TrackerCountLabel->set_text(System::String::New(Core::LocalizationService::GetText(kTrackerRequirementKey)));
        const int32_t requirements = mission.RequirementCount();
        const Ref<NuvroEngine::GameObject> group = ShowSlotGroup(requirements);
        const int32_t counts = entry.TypeZeroProgress.Get() != nullptr ? entry.TypeZeroProgress->Length() : 0;
        const std::vector<Ref<TrackerSlot>> slots = SlotsOf(group);
        // Compares the group itself rather than the count, so it also holds when six requirements
        // fall back to the first group.
        const bool single = group.Get() != nullptr && TrackerSlotGroups->Length() > 0 && group.Get() == (*TrackerSlotGroups)[0].Get();
        // Bounded by slots, progress values and requirements together. Six requirements in the
        // one-slot group therefore show only the first, and a null progress array fills no slot.
        for (int32_t j = 0; j < static_cast<int32_t>(slots.size()) && j < counts && j < requirements; ++j)
        {
            TrackerSlot& slot = *slots[j].Get();
            const Ref<Game::Missions::MissionRequirement>& requirement = (*mission.requirements)[j];
            // Hidden for each slot first; only an item in the single-slot group turns it back on
            // below.
            ShowObject(slot.RendererHolder, false);
            const int32_t have = (*entry.TypeZeroProgress)[j];
            const int32_t need = requirement->requiredCount;
            if (requirement->requirementKind == Game::Missions::MissionRequirement::kItem)
            {
                std::string sprite;
                if (MapTuning* tuning = MapTuning::Installed(); slot.Icon != nullptr && tuning != nullptr && tuning->RequirementSprite(requirement->itemId, sprite))
                    slot.Icon->Sprite().SetSprite(sprite);
                // Restores full size, because ShowFigure leaves the same icon at half scale.
                if (slot.Icon != nullptr)
                    slot.Icon->transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
                if (slot.Name != nullptr)
                    slot.Name->set_text(System::String::Empty());
                if (single)
                    ShowObject(slot.RendererHolder, true);
            }
            else
            {
                const Ref<Game::Missions::FigureCriteria>& criteria = requirement->figureCriteria;
                // Only the first criteria value picks the figure shown; -1 stands for a
                // requirement that names none.
                const int32_t figureId = criteria.Get() != nullptr && criteria->values.Get() != nullptr && criteria->values->Length() > 0 ? (*criteria->values)[0] : -1;
                ShowFigure(slot, figureId);
            }
            ShowObject(slot.Tick, have >= need);
            // Shows what is missing, not what is held: 1 of 3 gives "2". Once the need is met the
            // text is cleared and the tick takes its place.
            if (slot.Count != nullptr)
                slot.Count->set_text(have < need ? System::String::New(std::to_string(need - have)) : System::String::Empty());
        }
        return;
    }
    if (kind == Game::Missions::MissionKind::kObtainFigures)
    {
        const int32_t figures = mission.idList.Get() != nullptr ? mission.idList->Count() : 0;
        const std::vector<Ref<TrackerSlot>> slots = SlotsOf(ShowSlotGroup(figures));
        // Keeps the loops below inside both the id list and the slots found: six figures fall back
        // to one slot, so only the first id is shown and can be ticked.
        const int32_t shown = std::min<int32_t>(figures, static_cast<int32_t>(slots.size()));
        std::vector<bool> ticked(static_cast<size_t>(shown), false);
        for (int32_t i = 0; i < shown; ++i)
        {
            ShowFigure(*slots[i].Get(), (*mission.idList)[i]);
            ShowObject(slots[i]->Tick, false);
        }
        // Each figure handed in ticks the first slot of that figure not ticked yet.
        for (int32_t n = 0; entry.CreditedIds.Get() != nullptr && n < entry.CreditedIds->Count(); ++n)
            for (int32_t i = 0; i < shown; ++i)
                if (!ticked[i] && (*mission.idList)[i] == (*entry.CreditedIds)[n])
                {
                    // For the list 7, 9, 7, a first credited 7 ticks slot 0 and a second one ticks
                    // slot 2. A third finds no free slot and changes nothing.
                    ticked[i] = true;
                    ShowObject(slots[i]->Tick, true);
                    // Ends the search so that one credited figure cannot tick both equal slots.
                    break;
                }
    }
}
} // namespace Game::Map
