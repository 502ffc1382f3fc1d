/*
 * Turns obtained figures and items, and the player data's mission events, into mission views on
 * one shared panel. Things obtained take the queued path: a handler picks a mission, Enqueue
 * stores the pair, and the ProcessQueue coroutine later calls the requirement or figure view,
 * which raises the count and then draws it. Progress and completion events take the direct path,
 * where ShowProgress and ShowCompletion draw counts that were raised elsewhere. Both paths write
 * the same labels, icons and animator, so the view written last is the one seen. Definitions and
 * entries are looked up again by mission id at each step, and ClaimMission is the common end of
 * both paths.
 */
#include "Game/Missions/Popup/MissionPopup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Battle/BattleManager.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/CurrencyDisplay.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Figures/Shop/BlindBoxMachine.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Missions/ScreenParts.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using Game::Items::ItemDefinition;
using ScriptRuntime::Ref;
using ScreenParts::CountAt;
using ScreenParts::IsEmptyText;
using ScreenParts::LocalizedText;
using ScreenParts::ShowComponent;
using ScreenParts::ShowPart;
using ScreenParts::WriteText;

namespace
{
// An active mission's entry, not met yet, with the listed mission it stands for.
struct OpenMission
{
    Ref<MissionEntry> entry;
    Ref<MissionDefinition> mission;
};

// A copy of the open entries, so that what a handler does to the entries cannot disturb
// the walk; entries whose mission is not listed are left out.
std::vector<OpenMission> OpenListedMissions()
{
    // Entries stay in the order of the active list, and that order decides which mission gets a
    // thing that several of them want. A missing active list gives an empty result.
    std::vector<OpenMission> open;
    const Ref<PlayerData> player = PlayerData::Instance();
    if (const auto& active = player->get_ActiveMissions(); active.Get() != nullptr)
        for (int32_t i = 0; i < active->Count(); ++i)
        {
            const Ref<MissionEntry>& entry = (*active)[i];
            if (entry.Get() == nullptr || entry->IsMet)
                continue;
            if (Ref<MissionDefinition> mission = MissionListServices::InstalledMission(entry->Id); mission.Get() != nullptr)
                open.push_back({entry, std::move(mission)});
        }
    return open;
}

// Whether a collection mission has a requirement of the kind, not yet met, that takes
// what was obtained.
template<typename Takes>
bool WantsUnmet(const OpenMission& open, int32_t requirementKind, Takes takes)
{
    // The count is tested before the caller's predicate, so a filled requirement is passed by and
    // a later one of the same kind can still match. With required counts 2 and 3 and held counts 2
    // and 1, only the second requirement is offered. Nothing is changed here; the count is raised
    // later by ShowRequirementProgress.
    const MissionDefinition& mission = *open.mission;
    if (mission.kind != MissionKind::kCollectRequirements || mission.requirements.Get() == nullptr)
        return false;
    const Ref<ScriptRuntime::Array<int32_t>> counts = open.entry->get_RequirementCounts();
    for (int32_t r = 0; r < mission.requirements->Length(); ++r)
    {
        const Ref<MissionRequirement>& requirement = (*mission.requirements)[r];
        if (requirement.Get() != nullptr && requirement->requirementKind == requirementKind && CountAt(counts, r) < requirement->requiredCount &&
            takes(*requirement))
            return true;
    }
    return false;
}

// Serves both as a membership test (above 0) and as a count of repeats: the list 4, 7, 4 gives 2
// for id 4 and 0 for id 5. A null list gives 0.
int32_t Occurrences(const Ref<System::Collections::Generic::List<int32_t>>& ids, int32_t id)
{
    int32_t found = 0;
    if (ids.Get() != nullptr)
        for (int32_t i = 0; i < ids->Count(); ++i)
            found += (*ids)[i] == id ? 1 : 0;
    return found;
}

// Neither number is clamped: 3 and 5 give "3 / 5", and a count past its target is written as it
// is.
std::string Counter(int32_t count, int32_t target)
{
    return std::to_string(count) + MissionPopup::kCounterSeparator + std::to_string(target);
}

// Replaces each placeholder in its own copy of the text: "{remaining} of {remaining}" with 2
// becomes "2 of 2". A text without the placeholder comes back unchanged.
std::string Replaced(std::string text, int32_t remaining)
{
    const std::string placeholder = MissionPopup::kCountPlaceholder;
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
    {
        const std::string value = std::to_string(remaining);
        text.replace(at, placeholder.size(), value);
        // The search goes on behind the inserted digits, so inserted text is not scanned again.
        at += value.size();
    }
    return text;
}

// Both views test the result for null before they read a sprite name or a display name from it.
Ref<Game::Figures::FigureDefinition> CatalogueFigure(int32_t id)
{
    return Game::Figures::PlayerDataSources::Current().GetFigure(id);
}

} // namespace

// The queue has to exist before the first Enqueue, and busy has to start false, or that Enqueue
// would start no run.
void MissionPopup::ctor()
{
    queue = ScriptRuntime::New<QueueList>();
    busy = false;
}

// Only these three events are subscribed here; OnFigureObtained and OnItemObtained are entered by
// direct calls. The player data must already exist when the component is enabled.
void MissionPopup::OnEnable()
{
    Ref<PlayerData> player = PlayerData::Instance();
    player->add_FigureAdded(PlayerData::FigureAddedHandler(this, &MissionPopup::OnFigureAdded));
    player->add_MissionUpdated(PlayerData::MissionUpdatedHandler(this, &MissionPopup::ShowProgress));
    player->add_MissionCompleted(PlayerData::MissionCompletedHandler(this, &MissionPopup::ShowCompletion));
}

// Mirrors OnEnable pair by pair. Each handler is built anew from the same object and method, so a
// handler added there needs its matching removal here, or a disabled pop-up would go on receiving
// the event.
void MissionPopup::OnDisable()
{
    Ref<PlayerData> player = PlayerData::Instance();
    player->remove_FigureAdded(PlayerData::FigureAddedHandler(this, &MissionPopup::OnFigureAdded));
    player->remove_MissionUpdated(PlayerData::MissionUpdatedHandler(this, &MissionPopup::ShowProgress));
    player->remove_MissionCompleted(PlayerData::MissionCompletedHandler(this, &MissionPopup::ShowCompletion));
}

void MissionPopup::OnFigureAdded(Ref<FigureInstance> figure)
{
    // Without a BlindBoxMachine, or without an entry for kMachineMission, the event is dropped,
    // and a figure reaches the queue only through a direct call of OnFigureObtained. The entry
    // only has to exist; whether it is already met is not asked.
    if (Game::Figures::Shop::BlindBoxMachine::get_Instance() == nullptr || PlayerData::Instance()->FindEntry(kMachineMission).Get() == nullptr)
        return;
    OnFigureObtained(figure);
}

// Stores one thing with the mission chosen for it; callers pass either a figure or an item and
// null for the other, which is how the requirement view tells them apart.
void MissionPopup::Enqueue(int32_t missionId, Ref<FigureInstance> figure, Ref<ItemDefinition> item)
{
    Ref<PopupQueueItem> queued = ScriptRuntime::New<PopupQueueItem>();
    queued->missionId = missionId;
    queued->figure = std::move(figure);
    queued->item = std::move(item);
    queue->Add(queued);
    // ProcessQueue sets busy ahead of its first yield, so things queued while it waits or shows an
    // item join that run instead of starting another.
    if (!busy)
        StartCoroutine(System::String::New("ProcessQueue"));
}

// A figure goes to one mission at most, since the walk returns at the first match. No count
// changes here, so two figures queued before the run gets to them can both pick the same last open
// requirement; the view checks again, and the second one then shows nothing.
void MissionPopup::OnFigureObtained(Ref<FigureInstance> figure)
{
    if (figure.Get() == nullptr)
        return;
    for (const OpenMission& open : OpenListedMissions())
    {
        // A figure mission counts every obtained figure of a listed id, repeats included.
        if (open.mission->kind == MissionKind::kObtainFigures && figure->Definition.Get() != nullptr &&
            Occurrences(open.mission->idList, figure->Definition->Id) > 0)
        {
            Enqueue(open.entry->Id, figure, nullptr);
            return;
        }
        if (WantsUnmet(open, MissionRequirement::kFigure, [&](const MissionRequirement& requirement) {
                return requirement.figureCriteria.Get() != nullptr && requirement.figureCriteria->Matches(figure);
            }))
        {
            Enqueue(open.entry->Id, figure, nullptr);
            return;
        }
    }
}

// Works like OnFigureObtained, but only collection missions take items, so there is no figure list
// to test. The null figure makes the requirement view match by item.
void MissionPopup::OnItemObtained(Ref<ItemDefinition> item)
{
    if (item.Get() == nullptr)
        return;
    for (const OpenMission& open : OpenListedMissions())
        if (WantsUnmet(open, MissionRequirement::kItem, [&](const MissionRequirement& requirement) { return requirement.CountsItem(item->get_Id()); }))
        {
            Enqueue(open.entry->Id, nullptr, item);
            return;
        }
}

// Shows the queued things one after another and ends when no untaken item is left. Several runs
// may overlap, so which item belongs to which run is settled by the taken flag and not by busy.
ScriptRuntime::IEnumerator MissionPopup::ProcessQueue()
{
    busy = true;
    // The wait lets things obtained later in the same frame join the queue before the first one is
    // shown.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    for (;;)
    {
        // The first item no other run is showing; a run that started while this one
        // showed an item leaves that item to this run.
        Ref<PopupQueueItem> current;
        for (int32_t i = 0; i < queue->Count() && current.Get() == nullptr; ++i)
            if ((*queue)[i].Get() != nullptr && !(*queue)[i]->taken)
                current = (*queue)[i];
        if (current.Get() == nullptr)
        {
            // Cleared before the run ends; if it stayed set, no later Enqueue would start a run.
            busy = false;
            co_return;
        }
        // Set before the next yield, because the item stays in the list while it is shown and
        // another run could otherwise pick it as well.
        current->taken = true;
        // Both are looked up now because the mission may have changed since the thing was queued.
        // If either is gone, nothing is drawn, but the item is still removed below, so the queue
        // moves on.
        const Ref<MissionEntry> entry = PlayerData::Instance()->FindEntry(current->missionId);
        const Ref<MissionDefinition> mission = MissionListServices::InstalledMission(current->missionId);
        // Done ahead of the views because ShowSlots switches on only the layout it needs; a layout
        // left from the previous mission would stay beside it.
        HideSlotGroups();
        bool shown = false;
        if (entry.Get() != nullptr && mission.Get() != nullptr)
        {
            if (mission->kind == MissionKind::kCollectRequirements)
                shown = ShowRequirementProgress(entry, mission, current->figure, current->item);
            else if (mission->kind == MissionKind::kObtainFigures && current->figure.Get() != nullptr &&
                     current->figure->Definition.Get() != nullptr && Occurrences(mission->idList, current->figure->Definition->Id) > 0)
                shown = ShowFigureProgress(entry, mission, current->figure);
            // Runs after the view, so for daily text-only missions this text replaces the
            // objective the view has just written. The localized text is preferred, and the
            // definition's own text is used when that comes out empty.
            if (mission->daily && mission->textOnly &&
                (mission->kind == MissionKind::kCollectRequirements || mission->kind == MissionKind::kObtainFigures))
                WriteText(objectiveLabel, LocalizedText(mission->objectiveKey).empty() ? System::String::Utf8Of(mission->objective) : LocalizedText(mission->objectiveKey));
        }
        // The two frames give the animator time to enter the state the view has just played; read
        // too early, the time could still be that of a finished earlier state and end the wait
        // below at once.
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
        // The mission may be read here because shown is true only when the lookup above found one.
        // A quiet mission plays no state from these views, so there is nothing to wait for. The
        // animator is tested each frame, as it can be gone before the state ends.
        if (shown && !mission->quietPopup)
            while (animator != nullptr && Game::Core::AnimatorHelper::GetNormalizedTime(animator) < kFinishedAt)
                co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
        queue->Remove(current);
        // From here an Enqueue starts a run of its own even though this one goes on looking for
        // the next item; the taken flag keeps the two from showing the same thing.
        busy = false;
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    }
}

void MissionPopup::HideSlotGroups()
{
    if (slotGroups.Get() != nullptr)
        for (int32_t i = 0; i < slotGroups->Length(); ++i)
            ShowPart((*slotGroups)[i], false);
}

// The result can hold fewer slots than the count, or none when the layout is missing, but no more
// than the count. Callers therefore loop over the result and can use its index for the mission's
// requirements or ids.
std::vector<Ref<MissionPopupSlot>> MissionPopup::ShowSlots(int32_t count)
{
    std::vector<Ref<MissionPopupSlot>> slots;
    // Counts 2 to 5 map to index 1 to 4, so 3 slots use index 2. Counts such as 1 or 7 use index
    // 0, where a count of 7 shows as many slots as that layout has.
    const int32_t layout = count >= 2 && count <= kSlotGroupCount ? count - 1 : 0;
    if (slotGroups.Get() == nullptr || layout >= slotGroups->Length() || (*slotGroups)[layout] == nullptr)
        return slots;
    const Ref<NuvroEngine::GameObject>& group = (*slotGroups)[layout];
    group->SetActive(true);
    // Inactive slots are asked for as well: a slot hidden for an earlier, smaller count must be
    // found again to be switched back on.
    if (Ref<ScriptRuntime::Array<Ref<MissionPopupSlot>>> found = group->GetComponentsInChildren<MissionPopupSlot>(true); found.Get() != nullptr)
        for (int32_t i = 0; i < found->Length(); ++i)
        {
            // Slots beyond the mission's count show nothing.
            (*found)[i]->gameObject()->SetActive(i < count);
            if (i < count)
                slots.push_back((*found)[i]);
        }
    return slots;
}

void MissionPopup::SetStatus(const char* sprite)
{
    if (statusIcon != nullptr)
        statusIcon->Sprite().SetSprite(sprite);
}

// An empty sprite name leaves the status icon as the previous view set it.
void MissionPopup::SetStatusFromMission(const MissionDefinition& mission)
{
    if (statusIcon != nullptr && !IsEmptyText(mission.iconSprite))
        statusIcon->Sprite().SetSprite(mission.iconSprite->ToUtf8());
}

// Sprite and scale change together; with an empty sprite name both stay as they were, so a scale
// is not applied to another mission's picture.
void MissionPopup::SetMissionIcon(const MissionDefinition& mission)
{
    if (missionIcon == nullptr || IsEmptyText(mission.iconSprite))
        return;
    missionIcon->Sprite().SetSprite(mission.iconSprite->ToUtf8());
    missionIcon->Sprite().SetScale({mission.iconScale.x, mission.iconScale.y, mission.iconScale.z});
}

void MissionPopup::ShowObjective(const MissionDefinition& mission, int32_t remaining)
{
    // Only the localized text has its placeholder filled: "Find {remaining} more" with 2 reads
    // "Find 2 more". The definition's own text, used when the mission has no key, is written as it
    // stands.
    const std::string text = !IsEmptyText(mission.objectiveKey) ? Replaced(LocalizedText(mission.objectiveKey), remaining) : System::String::Utf8Of(mission.objective);
    WriteText(objectiveLabel, text);
    ShowComponent(objectiveLabel, true);
}

// Starts the state on layer 0 at time 0, so a state that is already playing begins again. For two
// queued things in a row this replays the animation, and it gives ProcessQueue a time that runs
// from the start.
void MissionPopup::PlayState(const char* state)
{
    if (animator != nullptr)
        animator->Play(System::String::New(state), 0, 0.0f);
}

// The sound does not depend on the animator, so it is heard even when there is none to play the
// state.
void MissionPopup::PlayCompletion()
{
    Game::Core::PlayOneShotEffect(kCompletionSound);
    PlayState(kCompletionState);
}

// The remaining number stops at 0 while the counter shows the true count: 6 of 5 gives "0" and "6
// / 5".
void MissionPopup::ShowCounter(int32_t count, int32_t target)
{
    ShowPart(counterPanel, true);
    WriteText(remainingLabel, std::to_string(std::max(0, target - count)));
    WriteText(counterLabel, Counter(count, target));
}

// Picks the first unmet requirement that takes the thing, raises its count by one and draws the
// result. It returns false before raising or showing anything when no requirement takes it, and
// ProcessQueue then skips the animation wait.
bool MissionPopup::ShowRequirementProgress(Ref<MissionEntry> entry, Ref<MissionDefinition> mission, Ref<FigureInstance> figure, Ref<ItemDefinition> item)
{
    if ((figure.Get() == nullptr && item.Get() == nullptr) || entry.Get() == nullptr || mission.Get() == nullptr || mission->requirements.Get() == nullptr)
        return false;
    const int32_t requirementCount = mission->requirements->Length();
    // An entry made without its counters (as the story's plain entry creation makes them)
    // gets one per requirement, keeping what it counted, instead of dropping the thing.
    if (Ref<ScriptRuntime::Array<int32_t>> held = entry->get_RequirementCounts(); held->Length() < requirementCount)
    {
        // New elements start at 0, so held counts of 2 with three requirements become 2, 0, 0.
        Ref<ScriptRuntime::Array<int32_t>> grown = ScriptRuntime::NewArray<int32_t>(requirementCount);
        for (int32_t i = 0; i < held->Length(); ++i)
            (*grown)[i] = (*held)[i];
        entry->set_RequirementCounts(grown);
    }
    // Fetched after the growth step, because that step may have put a new array in the entry.
    const Ref<ScriptRuntime::Array<int32_t>> counts = entry->get_RequirementCounts();
    // Both totals run over all the requirements, so the loop goes on after one is chosen. With
    // required counts 2 and 3 and held counts 2 and 1, required is 5, done is 3, and only the
    // second requirement can be chosen.
    int32_t required = 0;
    int32_t done = 0;
    int32_t chosen = -1;
    for (int32_t r = 0; r < requirementCount; ++r)
    {
        const Ref<MissionRequirement>& requirement = (*mission->requirements)[r];
        if (requirement.Get() == nullptr)
            continue;
        required += requirement->requiredCount;
        done += CountAt(counts, r);
        if (chosen >= 0 || CountAt(counts, r) >= requirement->requiredCount)
            continue;
        // An item, when given, decides alone and the figure is ignored. A requirement without
        // specificItem takes whatever item comes; one without figure criteria takes no figure.
        const bool accepts = item.Get() != nullptr ? (!requirement->specificItem || requirement->itemId == item->get_Id())
                                                    : requirement->figureCriteria.Get() != nullptr && requirement->figureCriteria->Matches(figure);
        if (accepts)
            chosen = r;
    }
    if (chosen < 0 || done > required)
        return false;
    // Raised before drawing so that the slots below read the new count. The total in done still
    // lacks this one, which is why the code below uses done + 1 and required - done - 1: with done
    // 3 of 5 the labels read "4 / 5" and 1.
    ++(*counts)[chosen];

    // A quiet mission keeps the panel hidden, yet its count, labels and completion are handled
    // like those of others.
    ShowPart(panel, !mission->quietPopup);
    ShowComponent(missionIcon, false);
    if (mission->textOnly)
    {
        ShowPart(counterPanel, false);
        ShowObjective(*mission, std::max(0, required - done - 1));
    }
    else
    {
        const std::vector<Ref<MissionPopupSlot>> slots = ShowSlots(requirementCount);
        // Element 0 exists, since a mission without requirements has already returned with nothing
        // chosen. Its criteria kind sets the style of all slots; the value shown in each slot
        // comes from that slot's own requirement.
        const Ref<MissionRequirement>& first = (*mission->requirements)[0];
        const int32_t style = first.Get() != nullptr && first->figureCriteria.Get() != nullptr ? first->figureCriteria->criteriaKind : -1;
        for (size_t i = 0; i < slots.size(); ++i)
        {
            const Ref<MissionRequirement>& requirement = (*mission->requirements)[static_cast<int32_t>(i)];
            const Ref<MissionPopupSlot>& slot = slots[i];
            if (requirement.Get() == nullptr)
                continue;
            const int32_t value = FigureCriteria::FirstValueOf(requirement->figureCriteria);
            // The value indexes kGroupSprites, so it must lie between 0 and 6. One outside that
            // range leaves the slot's icon and name untouched, while its tick and remaining count
            // are still written.
            if (style == FigureCriteria::kDefinitionValueA && value >= 0 && value < static_cast<int32_t>(std::size(kGroupSprites)))
            {
                if (slot->icon != nullptr)
                {
                    slot->icon->Sprite().SetSprite(kGroupSprites[value]);
                    slot->icon->Sprite().SetScale({1.0f, 1.0f, 1.0f});
                }
                WriteText(slot->nameLabel, "");
                // The highlight belongs to a slot standing alone; with two or more slots it is
                // switched off.
                ShowPart(slot->highlight, slots.size() == 1);
            }
            else if (style == FigureCriteria::kFigureId)
            {
                if (const Ref<Game::Figures::FigureDefinition> shown = CatalogueFigure(value); shown.Get() != nullptr)
                {
                    if (slot->icon != nullptr && !IsEmptyText(shown->IconSpriteName))
                        slot->icon->Sprite().SetSprite(shown->IconSpriteName->ToUtf8());
                    WriteText(slot->nameLabel, LocalizedText(shown->DisplayNameKey));
                }
                if (slot->icon != nullptr)
                    slot->icon->Sprite().SetScale({0.5f, 0.5f, 0.5f});
            }
            const int32_t count = CountAt(counts, static_cast<int32_t>(i));
            // A filled requirement shows its tick and an empty text in place of a number; with 2
            // of 3 the slot shows 1 and no tick.
            const bool finished = count >= requirement->requiredCount;
            ShowPart(slot->tick, finished);
            WriteText(slot->remainingLabel, finished ? std::string() : std::to_string(requirement->requiredCount - count));
        }
    }
    SetStatus(kRequirementSprite);
    WriteText(remainingLabel, std::to_string(std::max(0, required - done - 1)));
    WriteText(counterLabel, Counter(done + 1, required));

    // A mission with a location key is not completed here even at its last requirement; it falls
    // to the branch below and plays the progress state.
    if (done + 1 >= required && IsEmptyText(mission->locationKey))
    {
        const Ref<PlayerData> player = PlayerData::Instance();
        // The entry is marked for every category, but only main missions and announced side
        // missions go on to the claim.
        player->SetEntryCompleted(mission->id, false);
        if (mission->category == MissionCategory::kMain)
        {
            // A single requirement of one would only read "1 / 1", so the counter is hidden.
            if (required <= 1)
                ShowComponent(counterLabel, false);
            ClaimMission(mission);
        }
        else if (mission->category == MissionCategory::kSide && mission->announceCompletion)
            ClaimMission(mission);
        if (!mission->quietPopup)
            PlayCompletion();
    }
    else if (!mission->quietPopup)
        PlayState(kProgressState);
    return true;
}

// Draws one slot per listed id, adds the figure to the counted ids and ticks the slots those ids
// cover. ProcessQueue has already checked that the figure's id is listed; it is not checked again
// here.
bool MissionPopup::ShowFigureProgress(Ref<MissionEntry> entry, Ref<MissionDefinition> mission, Ref<FigureInstance> figure)
{
    if (entry.Get() == nullptr || mission.Get() == nullptr || figure.Get() == nullptr || figure->Definition.Get() == nullptr ||
        mission->idList.Get() == nullptr)
        return false;
    ShowPart(panel, !mission->quietPopup);
    SetStatus(kRequirementSprite);
    const int32_t idCount = mission->idList->Count();
    const std::vector<Ref<MissionPopupSlot>> slots = ShowSlots(idCount);
    // Remembers which slots are ticked, so that an id listed twice needs two counted figures to
    // tick both of its slots.
    std::vector<bool> marked(slots.size(), false);
    for (size_t k = 0; k < slots.size(); ++k)
    {
        // Slots are reused between missions, so an old tick is cleared before the new ones are
        // set.
        ShowPart(slots[k]->tick, false);
        if (const Ref<Game::Figures::FigureDefinition> shown = CatalogueFigure((*mission->idList)[static_cast<int32_t>(k)]); shown.Get() != nullptr)
        {
            if (slots[k]->icon != nullptr && !IsEmptyText(shown->IconSpriteName))
                slots[k]->icon->Sprite().SetSprite(shown->IconSpriteName->ToUtf8());
            WriteText(slots[k]->nameLabel, LocalizedText(shown->DisplayNameKey));
        }
        if (slots[k]->icon != nullptr)
            slots[k]->icon->Sprite().SetScale({0.5f, 0.5f, 0.5f});
    }
    // Ticks the first unticked slot with the id. For the list 5, 5, 8, the first 5 ticks slot 0,
    // the second ticks slot 1, and a third finds no slot and changes nothing.
    const auto mark = [&](int32_t id) {
        for (size_t k = 0; k < slots.size(); ++k)
            if (!marked[k] && (*mission->idList)[static_cast<int32_t>(k)] == id)
            {
                marked[k] = true;
                ShowPart(slots[k]->tick, true);
                return;
            }
    };
    const Ref<System::Collections::Generic::List<int32_t>> counted = entry->get_CountedIds();
    for (int32_t i = 0; i < counted->Count(); ++i)
        mark((*counted)[i]);
    // Added after the earlier ids have been marked, so the new figure takes the next free slot;
    // adding it before that loop would mark it twice.
    counted->Add(figure->Definition->Id);
    mark(figure->Definition->Id);

    // Progress goes by the number of counted ids and not by ticks: for the list 5, 8, two figures
    // with id 5 give "2 / 2" with one slot ticked.
    const int32_t countedCount = counted->Count();
    WriteText(remainingLabel, std::to_string(std::max(0, idCount - countedCount)));
    WriteText(counterLabel, Counter(countedCount, idCount));
    if (countedCount >= idCount)
    {
        if (mission->category == MissionCategory::kMain || (mission->category == MissionCategory::kSide && mission->announceCompletion))
            ClaimMission(mission);
        // The claim above comes first, so a quiet mission is still claimed; only the sound and the
        // animation are left out.
        if (mission->quietPopup)
        {
            NuvroEngine::Debug::Log(System::String::New(std::string(kQuietLog) + std::to_string(mission->id)));
            return true;
        }
        // A daily mission returns without the completion effect, which ShowCompletion plays in its
        // own view. A text-only one swaps its slots for the objective with 0 remaining.
        if (mission->daily)
        {
            if (mission->textOnly)
            {
                HideSlotGroups();
                ShowObjective(*mission, 0);
            }
            return true;
        }
        PlayCompletion();
    }
    else if (!mission->quietPopup)
        PlayState(kProgressState);
    return true;
}

// Completes the entry first and whatever the reward, so a mission without coins, or one claimed
// outside a battle and the machine, is still completed.
void MissionPopup::ClaimMission(Ref<MissionDefinition> mission)
{
    if (mission.Get() == nullptr)
        return;
    PlayerData::Instance()->CompleteEntry(mission->id, false);
    if (mission->coinReward <= 0)
        return;
    if (const Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance(); battle != nullptr)
    {
        Game::Core::PlayOneShotEffect(kRewardSound);
        // One route pays the reward: the battle's coin counter when there is one, otherwise the
        // player data directly. The machine is considered only when there is no battle.
        if (battle->m_CoinCounter != nullptr)
            battle->m_CoinCounter->AddAmount(mission->coinReward);
        else
            PlayerData::Instance()->AddCurrency(mission->coinReward);
    }
    else if (Game::Figures::Shop::BlindBoxMachine::get_Instance() != nullptr)
    {
        Game::Core::PlayOneShotEffect(kRewardSound);
        PlayerData::Instance()->AddCurrency(mission->coinReward);
    }
}

// For a collection mission the figure id plays no part and the whole target is returned. For a
// figure mission it is how often the id is listed: 5, 5, 8 gives 2 for id 5 and 0 for id 9.
// Unlisted missions and other kinds give 0.
int32_t MissionPopup::RequiredCountFor(int32_t missionId, int32_t figureId)
{
    const Ref<MissionDefinition> mission = MissionListServices::InstalledMission(missionId);
    if (mission.Get() == nullptr)
        return 0;
    if (mission->kind == MissionKind::kCollectRequirements)
        return mission->targetCount;
    if (mission->kind == MissionKind::kObtainFigures)
        return Occurrences(mission->idList, figureId);
    return 0;
}

int32_t MissionPopup::ProgressFor(int32_t missionId, int32_t figureId)
{
    const Ref<MissionDefinition> mission = MissionListServices::InstalledMission(missionId);
    // The entry is sought only for a listed mission, so the single null test below covers both
    // before the kind is read.
    const Ref<MissionEntry> entry = mission.Get() != nullptr ? PlayerData::Instance()->FindEntry(missionId) : nullptr;
    if (entry.Get() == nullptr)
        return 0;
    if (mission->kind == MissionKind::kCollectRequirements)
        return entry->Progress;
    // Repeats are counted, so this can exceed what RequiredCountFor gives for the same id: with 5
    // listed twice and counted three times, it is 3 against 2.
    if (mission->kind == MissionKind::kObtainFigures)
        return Occurrences(entry->get_CountedIds(), figureId);
    return 0;
}

// Draws an entry's present count without raising it, then claims a main mission whose target is
// reached. The switch only fills in the view; showing the panel, claiming and animating are shared
// by all kinds after it.
void MissionPopup::ShowProgress(int32_t missionId)
{
    const Ref<MissionDefinition> mission = MissionListServices::InstalledMission(missionId);
    if (mission.Get() == nullptr)
        return;
    const Ref<MissionEntry> entry = PlayerData::Instance()->FindEntry(missionId);
    if (entry.Get() == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(std::string(kMissingEntryLog) + std::to_string(missionId)));
        return;
    }
    // A local copy, because a daily collection or figure mission is drawn under another kind while
    // its definition keeps its own.
    int32_t kind = mission->kind;
    if (kind == MissionKind::kCollectRequirements || kind == MissionKind::kObtainFigures)
    {
        // The queue views show these; only a daily one is shown here, as a counted event.
        if (!mission->daily)
            return;
        kind = MissionKind::kCountedEvent;
    }
    const int32_t count = entry->Progress;
    const int32_t target = mission->targetCount;
    // These start as the entry's progress and target; only a task list replaces them, and the
    // completion test after the switch uses them.
    int32_t shownCount = count;
    int32_t shownTarget = target;
    switch (kind)
    {
    case MissionKind::kCountedEvent:
        HideSlotGroups();
        SetStatusFromMission(*mission);
        if (mission->textOnly)
        {
            ShowObjective(*mission, std::max(0, target - count));
            WriteText(remainingLabel, std::to_string(std::max(0, target - count)));
            WriteText(counterLabel, Counter(count, target));
        }
        else
        {
            WriteText(captionLabel, LocalizedText(mission->iconCaptionKey));
            ShowCounter(count, target);
        }
        break;
    case MissionKind::kCollectPickups:
    case MissionKind::kDistinctFigures:
    case MissionKind::kCompleteMissions:
    case MissionKind::kEventCount:
    case MissionKind::kTalkToCharacters:
        SetStatusFromMission(*mission);
        SetMissionIcon(*mission);
        if (mission->textOnly)
        {
            ShowPart(counterPanel, false);
            WriteText(remainingLabel, std::to_string(std::max(0, target - count)));
            // Shows the count one lower first and then the present one: 3 of 5 reads "2 / 5" and
            // changes to "3 / 5" after the delay. At 0 it starts from "0 / 5" rather than a
            // negative number.
            StartCoroutine(CountChange(counterLabel, System::String::New(Counter(std::max(0, count - 1), target)),
                                       System::String::New(Counter(count, target)), kCountChangeDelay));
            ShowObjective(*mission, std::max(0, target - count));
        }
        else
        {
            WriteText(captionLabel, LocalizedText(mission->iconCaptionKey));
            ShowCounter(count, target);
        }
        break;
    case MissionKind::kTaskList:
    {
        SetStatus(kTaskListSprite);
        SetMissionIcon(*mission);
        if (mission->TaskCount() > 0)
        {
            // With tasks present, the totals come from them and the entry's own progress is
            // ignored: counts 2 and 1 against required 2 and 3 give "3 / 5". A task list without
            // tasks keeps the progress and target set above.
            shownCount = shownTarget = 0;
            const Ref<ScriptRuntime::Array<int32_t>> tasks = entry->get_TaskCounts();
            for (int32_t t = 0; t < mission->TaskCount(); ++t)
            {
                shownCount += CountAt(tasks, t);
                if ((*mission->tasks)[t].Get() != nullptr)
                    shownTarget += (*mission->tasks)[t]->requiredCount;
            }
        }
        if (mission->textOnly)
        {
            ShowObjective(*mission, std::max(0, shownTarget - shownCount));
            ShowComponent(counterLabel, shownTarget >= 1);
            if (shownTarget >= 1)
                WriteText(counterLabel, Counter(shownCount, shownTarget));
        }
        else
        {
            WriteText(captionLabel, LocalizedText(mission->iconCaptionKey));
            ShowCounter(shownCount, shownTarget);
        }
        break;
    }
    case MissionKind::kKind5:
    case MissionKind::kKind6:
    case MissionKind::kKind7:
        SetStatusFromMission(*mission);
        // A target of 0 means there is nothing to count, so the counter is hidden. The test after
        // the switch is then met at once, and completion is played rather than progress.
        if (target != 0)
            ShowCounter(count, target);
        else
            ShowPart(counterPanel, false);
        ShowObjective(*mission, std::max(0, target - count));
        break;
    case MissionKind::kKeyedTarget:
        SetStatus(kKeyedTargetSprite);
        if (mission->textOnly)
        {
            ShowObjective(*mission, std::max(0, target - count));
            ShowPart(counterPanel, false);
        }
        else
        {
            WriteText(captionLabel, LocalizedText(mission->iconCaptionKey));
            ShowCounter(count, target);
        }
        break;
    default:
        // Leaves before the shared part, so a kind without a case here shows no panel, claims
        // nothing and plays nothing.
        return;
    }
    ShowPart(panel, !mission->quietPopup);
    // These two kinds play their state and sound even for a quiet mission, whose panel stays
    // hidden.
    const bool alwaysPlays = kind == MissionKind::kTaskList || kind == MissionKind::kKeyedTarget;
    if (shownCount >= shownTarget)
    {
        // Quietness does not matter for the claim: a quiet main mission at 5 of 5 is claimed just
        // like a visible one.
        if (mission->category == MissionCategory::kMain)
            ClaimMission(mission);
        if (alwaysPlays || !mission->quietPopup)
            PlayCompletion();
    }
    else if (alwaysPlays || !mission->quietPopup)
        PlayState(kProgressState);
}

// Draws the finished view for the completion event. Kinds without a case of their own get only the
// panel, the daily part if it applies, and the completion effect at the end.
void MissionPopup::ShowCompletion(int32_t missionId)
{
    const Ref<MissionDefinition> mission = MissionListServices::InstalledMission(missionId);
    if (mission.Get() == nullptr)
        return;
    ShowPart(panel, !mission->quietPopup);
    if (mission->daily)
    {
        ShowComponent(counterLabel, false);
        // The icon's parent is hidden, so whatever else sits under that parent disappears along
        // with the icon.
        if (statusIcon != nullptr && statusIcon->transform()->parent() != nullptr)
            statusIcon->transform()->parent()->gameObject()->SetActive(false);
        ShowObjective(*mission, 0);
    }
    switch (mission->kind)
    {
    case MissionKind::kCollectPickups:
    case MissionKind::kKind5:
    case MissionKind::kKind6:
    case MissionKind::kKind7:
    case MissionKind::kKind11:
        ShowPart(counterPanel, false);
        ShowComponent(counterLabel, false);
        SetStatusFromMission(*mission);
        ShowObjective(*mission, 0);
        break;
    case MissionKind::kTaskList:
    {
        const Ref<MissionEntry> entry = PlayerData::Instance()->FindEntry(missionId);
        // The entry may be absent when the event arrives; progress then counts as 0, and the
        // target still comes from the definition.
        int32_t done = entry.Get() != nullptr ? entry->Progress : 0;
        int32_t required = mission->targetCount;
        if (mission->TaskCount() > 0)
        {
            done = required = 0;
            const Ref<ScriptRuntime::Array<int32_t>> tasks = entry.Get() != nullptr ? entry->get_TaskCounts() : nullptr;
            for (int32_t t = 0; t < mission->TaskCount(); ++t)
            {
                done += CountAt(tasks, t);
                if ((*mission->tasks)[t].Get() != nullptr)
                    required += (*mission->tasks)[t]->requiredCount;
            }
        }
        SetStatus(kTaskListSprite);
        SetMissionIcon(*mission);
        if (mission->textOnly)
        {
            ShowObjective(*mission, std::max(0, required - done));
            ShowComponent(counterLabel, false);
        }
        else
        {
            WriteText(captionLabel, LocalizedText(mission->iconCaptionKey));
            ShowCounter(done, required);
        }
        // The claim is tied to the counted total as well as to the event, so a main task list at 3
        // of 5 is drawn but not claimed here.
        if (done >= required)
        {
            if (mission->category == MissionCategory::kMain)
                ClaimMission(mission);
            PlayCompletion();
        }
        break;
    }
    default:
        break;
    }
    PlayCompletion();
}

// Writes the old text, waits, then makes the label jump in size and writes the new text when that
// jump is over. It is static and works only on what it is given.
ScriptRuntime::IEnumerator MissionPopup::CountChange(Ref<RichText::RichTextBase> label, Ref<System::String> fromText, Ref<System::String> toText, float delay)
{
    if (label == nullptr)
        co_return;
    label->set_text(fromText);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(delay);
    // Tested again because the label can be destroyed during the wait.
    if (label == nullptr)
        co_return;
    std::shared_ptr<Tween::PunchTweener> punch = Tweening::PunchScale(label->transform(), {2.0f, 2.0f, 2.0f}, 0.1f, 10, 1.0f);
    // The callback runs after the coroutine has ended, so it holds its own references to the label
    // and the text, and it checks once more that the label still exists.
    punch->OnComplete([label, toText] {
        if (NuvroEngine::Object::op_Implicit(label.Get()))
            label->set_text(toText);
    });
}
} // namespace Game::Missions

// Ties each member to the name the script runtime knows it by. Renaming a member in C++ leaves
// these strings as they are; changing a string changes what the runtime looks up.
NUVRO_SCRIPT_CLASS(Game::Missions::PopupQueueItem, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "PopupQueueItem")
{
    using Game::Missions::PopupQueueItem;
    c.Field("missionId", &PopupQueueItem::missionId);
    c.Field("figure", &PopupQueueItem::figure);
    c.Field("item", &PopupQueueItem::item);
    // Left out of serialization, as it only tells the runs of the present queue which items are in
    // hand.
    c.Field("taken", &PopupQueueItem::taken, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &PopupQueueItem::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Missions::MissionPopupSlot, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MissionPopupSlot")
{
    using Game::Missions::MissionPopupSlot;
    c.Field("icon", &MissionPopupSlot::icon);
    c.Field("tick", &MissionPopupSlot::tick);
    c.Field("nameLabel", &MissionPopupSlot::nameLabel);
    c.Field("remainingLabel", &MissionPopupSlot::remainingLabel);
    c.Field("highlight", &MissionPopupSlot::highlight);
}

NUVRO_SCRIPT_CLASS(Game::Missions::MissionPopup, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MissionPopup")
{
    using Game::Missions::MissionPopup;
    c.Field("panel", &MissionPopup::panel);
    c.Field("animator", &MissionPopup::animator);
    c.Field("statusIcon", &MissionPopup::statusIcon);
    c.Field("missionIcon", &MissionPopup::missionIcon);
    c.Field("objectiveLabel", &MissionPopup::objectiveLabel);
    c.Field("captionLabel", &MissionPopup::captionLabel);
    c.Field("remainingLabel", &MissionPopup::remainingLabel);
    c.Field("counterLabel", &MissionPopup::counterLabel);
    c.Field("slotGroups", &MissionPopup::slotGroups);
    c.Field("counterPanel", &MissionPopup::counterPanel);
    c.Field("queue", &MissionPopup::queue);
    c.Field("busy", &MissionPopup::busy);
    c.Method("ctor", &MissionPopup::ctor);
    c.Method("OnEnable", &MissionPopup::OnEnable);
    c.Method("OnDisable", &MissionPopup::OnDisable);
    c.Method("OnFigureAdded", &MissionPopup::OnFigureAdded);
    c.Method("OnFigureObtained", &MissionPopup::OnFigureObtained);
    c.Method("OnItemObtained", &MissionPopup::OnItemObtained);
    // Enqueue starts the coroutine by this name, so the two strings have to stay the same.
    c.Method("ProcessQueue", &MissionPopup::ProcessQueue);
    c.Method("ShowProgress", &MissionPopup::ShowProgress);
    c.Method("ShowCompletion", &MissionPopup::ShowCompletion);
    c.Method("ClaimMission", &MissionPopup::ClaimMission);
    c.Method("RequiredCountFor", &MissionPopup::RequiredCountFor);
    c.Method("ProgressFor", &MissionPopup::ProgressFor);
}
