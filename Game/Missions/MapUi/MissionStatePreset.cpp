/*
 * Keeps mission state in one live preset component and fills a panel with the side missions of the
 * installed list. Awake puts the preset into a shared slot, and the static methods reach it
 * through Instance, so they find nothing before Awake has run. Starting and finishing look the id
 * up in the installed mission list, then move it between the main slot, the side list and the
 * finished list; the build methods turn those ids into new records. The panel does not use the
 * preset: it takes its missions from the installed list and their finished state from the player
 * data.
 */
#include "Game/Missions/MapUi/MissionStatePreset.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameContext.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Missions
{
using ScriptRuntime::Ref;

namespace
{
// The one slot behind the static queries. It can still hold a preset that has been destroyed, so
// read it through Instance, which checks for that.
ScriptRuntime::RunObject<MissionStatePreset> s_Preset;

// A missing list counts as an empty one.
bool Holds(const Ref<MissionStatePreset::IntList>& list, int32_t id)
{
    return list.Get() != nullptr && list->Contains(id);
}

// Keeps an id from standing twice in a list and leaves the order of first adding. With no list the
// id is dropped without notice.
void AddOnce(const Ref<MissionStatePreset::IntList>& list, int32_t id)
{
    if (list.Get() != nullptr && !list->Contains(id))
        list->Add(id);
}

// Gives null when no list is installed, so callers need one null check for both a missing list and
// an unknown id.
Ref<MissionDefinition> ListedMission(int32_t missionId)
{
    const Ref<MissionList> list = MissionListServices::InstalledList();
    return list.Get() != nullptr ? list->GetMission(missionId) : nullptr;
}

std::string Utf8(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text);
}

// Ordinal equality, under which two missing keys are equal.
bool SameKey(const Ref<System::String>& a, const Ref<System::String>& b)
{
    // A missing key equals only another missing key; it differs from an empty one.
    if (a.Get() == nullptr || b.Get() == nullptr)
        return a.Get() == b.Get();
    // The UTF-8 text is compared exactly, so "Gate" and "gate" are different keys.
    return a->ToUtf8() == b->ToUtf8();
}
} // namespace

void MissionStatePreset::ctor()
{
    // -1 stands for no current main mission. BuildEntries tests for 0 or more, so 0 is a valid
    // mission id.
    currentMainMission = -1;
    sideMissions = ScriptRuntime::New<IntList>();
    finishedMissions = ScriptRuntime::New<IntList>();
    targets = ScriptRuntime::New<TargetList>();
    presetFlag = false;
}

void MissionStatePreset::Awake()
{
    // A preset that wakes later takes the slot over from an earlier one.
    s_Preset.Set(Ref<MissionStatePreset>(this));
}

Ref<MissionStatePreset> MissionStatePreset::Instance()
{
    MissionStatePreset* preset = s_Preset.Get();
    // The engine's own conversion to bool tells whether the object still lives. A plain null check
    // would hand out a destroyed preset still held in the slot.
    return NuvroEngine::Object::op_Implicit(preset) ? Ref<MissionStatePreset>(preset) : nullptr;
}

void MissionStatePreset::ResetStatics()
{
    // The slot is static and outlives a scene or a test, so it is emptied by hand between runs.
    s_Preset.Clear();
}

bool MissionStatePreset::IsFinished(int32_t missionId)
{
    const Ref<MissionStatePreset> preset = Instance();
    return preset != nullptr && Holds(preset->finishedMissions, missionId);
}

Ref<CompletedMission> MissionStatePreset::FinishedRecord(int32_t missionId)
{
    if (!IsFinished(missionId))
        return nullptr;
    // Each call makes a new record, so a caller changing it does not change the preset.
    Ref<CompletedMission> record = ScriptRuntime::New<CompletedMission>();
    record->Id = missionId;
    // The preset stores finished ids and nothing else about them, so the day and the stats are
    // zero.
    record->Day = record->Stat0 = record->Stat1 = record->Stat2 = 0;
    return record;
}

void MissionStatePreset::StartMission(int32_t missionId)
{
    const Ref<MissionStatePreset> preset = Instance();
    // Without a preset the list is not asked at all. An id the list does not know ends here, so
    // the preset gains only listed missions through this method.
    const Ref<MissionDefinition> mission = preset != nullptr ? ListedMission(missionId) : nullptr;
    if (mission.Get() == nullptr)
        return;
    // A newly started main mission replaces the current one, which is not recorded as finished:
    // starting 2 while 1 is current leaves 2 current and 1 in no list. A mission of another
    // category changes nothing.
    if (mission->category == MissionCategory::kMain)
        preset->currentMainMission = missionId;
    else if (mission->category == MissionCategory::kSide)
        AddOnce(preset->sideMissions, missionId);
}

void MissionStatePreset::FinishMission(int32_t missionId)
{
    const Ref<MissionStatePreset> preset = Instance();
    const Ref<MissionDefinition> mission = preset != nullptr ? ListedMission(missionId) : nullptr;
    if (mission.Get() == nullptr)
        return;
    if (mission->category == MissionCategory::kMain)
    {
        // Only the current mission clears the slot. Finishing 2 while 1 is current keeps 1 current
        // and still records 2, because a mission need not have been started to be finished.
        if (preset->currentMainMission == missionId)
            preset->currentMainMission = -1;
        AddOnce(preset->finishedMissions, missionId);
    }
    else if (mission->category == MissionCategory::kSide)
    {
        // Removing an id that is not in the list does nothing, so a side mission that was never
        // started can be finished too.
        if (preset->sideMissions.Get() != nullptr)
            preset->sideMissions->Remove(missionId);
        AddOnce(preset->finishedMissions, missionId);
    }
}

Ref<MissionStatePreset::EntryList> MissionStatePreset::BuildEntries()
{
    // Callers get an empty list, not null, when there is no preset.
    Ref<EntryList> entries = ScriptRuntime::New<EntryList>();
    const Ref<MissionStatePreset> preset = Instance();
    if (preset == nullptr)
        return entries;
    const auto add = [&entries](int32_t id) {
        Ref<MissionEntry> entry = ScriptRuntime::New<MissionEntry>();
        entry->Id = id;
        entry->IsStarted = true;
        entries->Add(entry);
    };
    // The main mission is added before the side missions, and callers may rely on that order: main
    // 1 with sides 10 and 11 gives 1, 10, 11.
    if (preset->currentMainMission >= 0)
        add(preset->currentMainMission);
    if (preset->sideMissions.Get() != nullptr)
        for (int32_t i = 0; i < preset->sideMissions->Count(); ++i)
            add((*preset->sideMissions)[i]);
    return entries;
}

Ref<MissionStatePreset::FinishedList> MissionStatePreset::BuildFinished()
{
    Ref<FinishedList> finished = ScriptRuntime::New<FinishedList>();
    const Ref<MissionStatePreset> preset = Instance();
    if (preset == nullptr || preset->finishedMissions.Get() == nullptr)
        return finished;
    // The records follow the order in which the missions were finished.
    for (int32_t i = 0; i < preset->finishedMissions->Count(); ++i)
    {
        Ref<CompletedMission> record = ScriptRuntime::New<CompletedMission>();
        record->Id = (*preset->finishedMissions)[i];
        record->Day = record->Stat0 = record->Stat1 = record->Stat2 = 0;
        finished->Add(record);
    }
    return finished;
}

Ref<MissionTargetRecord> MissionStatePreset::FindTarget(Ref<ProgressTarget> target)
{
    const Ref<MissionStatePreset> preset = Instance();
    // A null target finds nothing, unlike a target without a key, which goes on to the comparison
    // below.
    if (preset == nullptr || preset->targets.Get() == nullptr || target.Get() == nullptr)
        return nullptr;
    for (int32_t i = 0; i < preset->targets->Count(); ++i)
    {
        const Ref<ProgressTarget>& known = (*preset->targets)[i];
        // The scan stops at the first match, so of several known targets with one key the earliest
        // answers. Empty places in the list are skipped.
        if (known.Get() != nullptr && SameKey(known->key, target->key))
        {
            // The caller gets a new record carrying the key, not the known target itself.
            Ref<MissionTargetRecord> record = ScriptRuntime::New<MissionTargetRecord>();
            record->key = known->key;
            return record;
        }
    }
    return nullptr;
}

bool MissionStatePreset::Flag()
{
    const Ref<MissionStatePreset> preset = Instance();
    return preset != nullptr && preset->presetFlag;
}

void MissionOverviewPanel::OnEnable()
{
    // A handler id of 0 means not subscribed. The check keeps a second enable without a disable
    // between from adding another click handler.
    if (closeButton != nullptr && m_CloseHandler == 0)
        m_CloseHandler = closeButton->Item().OnClick.Add([this] { Close(); });

    const Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    const int32_t mode = context != nullptr ? context->get_Mode() : 0;
    if (header != nullptr)
        header->set_text(System::String::New(std::string(kHeaderText) + std::to_string(mode)));

    // Each step down may be missing: no installed list, no side mission list or an empty place in
    // it only leaves fewer lines, and the labels are still set below.
    std::vector<Ref<MissionDefinition>> sides;
    if (const Ref<MissionList> list = MissionListServices::InstalledList(); list.Get() != nullptr)
        if (const Ref<MissionList::MissionDefinitionList> designed = list->GetSideMissions(false); designed.Get() != nullptr)
            for (int32_t i = 0; i < designed->Count(); ++i)
                if (const Ref<MissionDefinition>& mission = (*designed)[i]; mission.Get() != nullptr)
                    sides.push_back(mission);

    // Titles are ordered by the rules of the default locale. A collator that cannot be created is
    // left null, and the comparison below allows for that.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    // Each title is converted once here instead of at every comparison of the sort.
    std::vector<std::pair<icu::UnicodeString, Ref<MissionDefinition>>> titled;
    for (const Ref<MissionDefinition>& mission : sides)
        titled.emplace_back(icu::UnicodeString::fromUTF8(Utf8(mission->title)), mission);
    // The sort is stable, so missions with equal titles keep the order of the mission list.
    std::stable_sort(titled.begin(), titled.end(), [&collator](const auto& a, const auto& b) -> bool {
        // Without a collator the order is by code unit, which puts capitals first: "Cellar" comes
        // before "bridge", where English collation puts "bridge" first.
        if (collator == nullptr)
            return bool(a.first < b.first);
        UErrorCode compareStatus = U_ZERO_ERROR;
        return collator->compare(a.first, b.first, compareStatus) == UCOL_LESS;
    });

    std::string finished;
    std::string open;
    const Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    for (const auto& [title, mission] : titled)
    {
        const std::string name = Utf8(mission->title);
        // The 32 extra bytes hold everything but the title: two characters before the id, up to 11
        // for the id with its sign, two after it and the final zero make 16. The line is thus not
        // cut, however long the title.
        std::vector<char> line(name.size() + 32);
        // A mission goes to the finished text only when player data exists and holds its id;
        // without player data every mission is listed as open. Both texts keep the sorted order.
        std::snprintf(line.data(), line.size(), kLineFormat, name.c_str(), mission->id);
        (player != nullptr && player->HasOwned(mission->id) ? finished : open) += line.data();
    }
    // The text is replaced as a whole, even by an empty one, so enabling the panel again leaves no
    // old lines.
    if (finishedLabel != nullptr)
        finishedLabel->set_text(System::String::New(finished));
    if (openLabel != nullptr)
        openLabel->set_text(System::String::New(open));
}

void MissionOverviewPanel::OnDisable()
{
    if (closeButton != nullptr && m_CloseHandler != 0)
        closeButton->Item().OnClick.Remove(m_CloseHandler);
    // Back to 0 so that the next OnEnable subscribes again.
    m_CloseHandler = 0;
}

void MissionOverviewPanel::Close()
{
    // Hides the whole object, not just the labels. Activating it again refills the panel through
    // OnEnable.
    gameObject()->SetActive(false);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::MissionTargetRecord, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "MissionTargetRecord")
{
    using Game::Missions::MissionTargetRecord;
    c.Field("key", &MissionTargetRecord::key);
    c.Method("ctor", &MissionTargetRecord::ctor);
}

// Instance and ResetStatics are not registered here, so they are reached from C++ only. The
// strings are the names the runtime knows the members by and must stay in step with what refers to
// them.
NUVRO_SCRIPT_CLASS(Game::Missions::MissionStatePreset, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MissionStatePreset")
{
    using Game::Missions::MissionStatePreset;
    c.Field("currentMainMission", &MissionStatePreset::currentMainMission);
    c.Field("sideMissions", &MissionStatePreset::sideMissions);
    c.Field("finishedMissions", &MissionStatePreset::finishedMissions);
    c.Field("targets", &MissionStatePreset::targets);
    c.Field("presetFlag", &MissionStatePreset::presetFlag);
    c.Method("ctor", &MissionStatePreset::ctor);
    c.Method("Awake", &MissionStatePreset::Awake);
    c.Method("IsFinished", &MissionStatePreset::IsFinished);
    c.Method("FinishedRecord", &MissionStatePreset::FinishedRecord);
    c.Method("StartMission", &MissionStatePreset::StartMission);
    c.Method("FinishMission", &MissionStatePreset::FinishMission);
    c.Method("BuildEntries", &MissionStatePreset::BuildEntries);
    c.Method("BuildFinished", &MissionStatePreset::BuildFinished);
    c.Method("FindTarget", &MissionStatePreset::FindTarget);
    c.Method("Flag", &MissionStatePreset::Flag);
}

// The click handler's id is left out of the fields, as it has meaning only while the panel is
// enabled.
NUVRO_SCRIPT_CLASS(Game::Missions::MissionOverviewPanel, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MissionOverviewPanel")
{
    using Game::Missions::MissionOverviewPanel;
    c.Field("header", &MissionOverviewPanel::header);
    c.Field("finishedLabel", &MissionOverviewPanel::finishedLabel);
    c.Field("openLabel", &MissionOverviewPanel::openLabel);
    c.Field("closeButton", &MissionOverviewPanel::closeButton);
    c.Method("OnEnable", &MissionOverviewPanel::OnEnable);
    c.Method("OnDisable", &MissionOverviewPanel::OnDisable);
    c.Method("Close", &MissionOverviewPanel::Close);
}

// The marker has no fields or methods to list, but it needs its registration to exist as a
// component type.
NUVRO_SCRIPT_CLASS(Game::Missions::MissionSceneMarker, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MissionSceneMarker")
{
}
