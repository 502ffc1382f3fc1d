// The district HUD's missions panel: the mission count, the list of the main mission and
// the open side missions with the daily entry, its order, the panel's opening, closing
// and scroll to an entry, and the answer to a mission's progress.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameEvents.h"

#include "Game/Map/MapStoryLink.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Game/Map/MapPopupGate.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Map
{
using Game::Missions::MissionDefinition;
using Game::Missions::MissionEntry;
using Game::Missions::MissionEntryWidget;
using ScriptRuntime::Ref;

namespace
{
constexpr NuvroEngine::Color kCountWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Marks a count of missions waiting to be claimed; the plain count of open missions stays white.
constexpr NuvroEngine::Color kCountYellow{1.0f, 0.92f, 0.016f, 1.0f};

// Returns null both when no mission list is installed and when the list lacks the id, so callers
// treat the two alike, as a mission that is not known.
Ref<MissionDefinition> ListedMission(int32_t id)
{
    Ref<Game::Missions::MissionList> list = Game::Missions::MissionListServices::InstalledList();
    return list.Get() != nullptr ? list->GetMission(id) : nullptr;
}

// The story link is optional: without an installed one the request is dropped without a trace.
void StartFixedHintSequence()
{
    if (MapStoryLink* story = MapStoryLink::Installed(); story != nullptr)
        story->StartFixedHintSequence();
}

// A mission can be claimed between meeting its goal and being completed. Started and met gives
// true; met but not started, or already completed, gives false.
bool ToClaim(const MissionEntry& entry)
{
    return entry.IsStarted && entry.IsMet && !entry.IsCompleted;
}

void SetPanning(const Ref<GameContext>& context, bool enabled)
{
    if (context != nullptr && context->TouchCamera != nullptr)
        context->TouchCamera->set_PanEnabled(enabled);
}
} // namespace

// A panel that is playing its closing state still counts as open until that state reaches
// kPanelFreeFrom, although its object may stay active longer. Without an animator there is no
// closing state to look at, so an active panel is an open one.
bool GameEvents::get_IsMissionPanelOpen()
{
    if (MissionsPanel == nullptr || !MissionsPanel->activeInHierarchy())
        return false;
    if (MissionsPanelAnimator == nullptr || !Core::AnimatorHelper::IsInState(MissionsPanelAnimator, System::String::New(kMissionsClosingState)))
        return true;
    return Core::AnimatorHelper::GetNormalizedTime(MissionsPanelAnimator) < kPanelFreeFrom;
}

// Here a closing panel counts as closed at once, unlike the missions panel, which counts as open
// for part of its closing state.
bool GameEvents::get_IsExtraPanelOpen()
{
    return ExtraPanel != nullptr && ExtraPanel->gameObject()->activeInHierarchy() && !ExtraPanel->IsClosing();
}

// Shared by the missions panel and the unread letters, which differ in the sprite they pass. The
// badge is activated before its animator plays, and a badge without an animator still gets its
// sprite.
void GameEvents::PulseBadge(const char* sprite)
{
    if (Badge == nullptr)
        return;
    Badge->gameObject()->SetActive(true);
    if (Ref<NuvroEngine::Animator> animator = Badge->GetComponent<NuvroEngine::Animator>(); animator != nullptr)
        animator->Play(System::String::New(kBadgePulseState));
    Badge->Sprite().SetSprite(sprite);
}

// Shows one of two numbers: the missions to claim if there are some, otherwise all entries the
// player has. With three entries of which one is met and not completed, the text is "1" in yellow
// with the singular done label, and the badge pulses; with none met it is "3" in white with the
// plural label.
void GameEvents::RefreshMissionCounter()
{
    const Ref<System::Collections::Generic::List<Ref<MissionEntry>>>& entries = Game::Figures::PlayerData::Instance()->get_ActiveMissions();
    const int32_t open = entries.Get() != nullptr ? entries->Count() : 0;
    int32_t toClaim = 0;
    for (int32_t i = 0; i < open; ++i)
        if (const Ref<MissionEntry>& entry = (*entries)[i]; entry.Get() != nullptr && entry->IsMet && !entry->IsCompleted)
            ++toClaim;
    std::string value;
    std::string label;
    NuvroEngine::Color colour = kCountWhite;
    if (open <= 0)
    {
        // Zero takes the plural label, the same key as two or more.
        value = kMissionCountZero;
        label = Core::LocalizationService::GetText(kMissionsManyKey);
    }
    else if (toClaim <= 0)
    {
        value = std::to_string(open);
        label = Core::LocalizationService::GetText(open > 1 ? kMissionsManyKey : kMissionsOneKey);
    }
    else
    {
        value = std::to_string(toClaim);
        label = Core::LocalizationService::GetText(toClaim > 1 ? kMissionsDoneManyKey : kMissionsDoneOneKey);
        colour = kCountYellow;
        PulseBadge(kMissionsBadgeSprite);
    }
    if (MissionCountValue != nullptr)
    {
        MissionCountValue->set_text(System::String::New(value));
        MissionCountValue->set_color(colour);
    }
    if (MissionCountLabel != nullptr)
        MissionCountLabel->set_text(System::String::New(label));
}

namespace
{
// The list's order of two entries whose missions are found.
int32_t CompareListed(const MissionEntry& a, const MissionDefinition& first, const MissionEntry& b, const MissionDefinition& second)
{
    // A main mission comes before everything else, and two main missions tie. Neither tracking nor
    // district is looked at once a main mission is involved.
    const bool firstMain = first.category == Game::Missions::MissionCategory::kMain;
    const bool secondMain = second.category == Game::Missions::MissionCategory::kMain;
    if (firstMain || secondMain)
        return firstMain == secondMain ? 0 : (firstMain ? -1 : 1);
    // Between two missions that are not main, the tracked one goes first, whatever the districts.
    if (a.IsTracked != b.IsTracked)
        return a.IsTracked ? -1 : 1;
    if (first.district == second.district)
        return 0;
    // A mission of a single district goes before one for all districts. Two different single
    // districts tie, so district 2 and district 5 stay in the order they came in; the stable sort
    // in BuildMissionList relies on this to keep the player data's order.
    if (first.district != GameEvents::kAllDistricts)
        return second.district == GameEvents::kAllDistricts ? -1 : 0;
    return 1;
}
} // namespace

// Looks up both missions and then applies the same order as the list's sort. An entry that is null
// or whose mission is not found ties with everything, which is why BuildMissionList drops such
// entries before it sorts instead of calling this.
int32_t GameEvents::CompareMissionEntries(Ref<MissionEntry> a, Ref<MissionEntry> b)
{
    const Ref<MissionDefinition> first = a.Get() != nullptr ? ListedMission(a->Id) : nullptr;
    const Ref<MissionDefinition> second = b.Get() != nullptr ? ListedMission(b->Id) : nullptr;
    if (first.Get() == nullptr || second.Get() == nullptr)
        return 0;
    return CompareListed(*a.Get(), *first.Get(), *b.Get(), *second.Get());
}

// Rebuilds the whole panel from the player data: old widgets go, the main entry and the side
// entries are filled in, the scroll length follows from what was placed, and then conversations of
// finished missions are started. Widgets found before a call are destroyed by it, so callers look
// them up again afterwards.
void GameEvents::BuildMissionList(int32_t district)
{
    RefreshMissionCounter();
    for (int32_t i = 0; i < MissionEntries->Count(); ++i)
    {
        // The scroll hook goes before the widget's object is destroyed; a hook left behind would
        // go on calling OnListScrolled on a widget that is no longer in the list. Zero means no
        // hook, so the field is reset even if there is no scroll to remove it from.
        const Ref<MissionEntryWidget>& entry = (*MissionEntries)[i];
        if (entry.Get() != nullptr && entry->ScrollHook != 0 && MissionScroll != nullptr)
            MissionScroll->Area().OnScroll.Remove(entry->ScrollHook);
        if (entry.Get() != nullptr)
            entry->ScrollHook = 0;
        if (NuvroEngine::Object::op_Implicit(entry.Get()))
            NuvroEngine::Object::Destroy(entry->gameObject().Get());
    }
    if (MissionDistrictHeader != nullptr)
        MissionDistrictHeader->SetDistrict(district);
    MissionEntries->Clear();
    int64_t created = 0;
    // Without an installed progress object there is no daily set, and the daily entry is hidden
    // further down.
    MapPlayerProgress* progress = MapPlayerProgress::Installed();
    const bool daily = progress != nullptr && progress->CurrentDailySetCreated(created);

    // The entries whose mission the list has, in the player data's order, sorted so that
    // equal entries keep that order.
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    std::vector<std::pair<Ref<MissionEntry>, Ref<MissionDefinition>>> listed;
    if (const Ref<System::Collections::Generic::List<Ref<MissionEntry>>>& entries = player->get_ActiveMissions(); entries.Get() != nullptr)
        for (int32_t i = 0; i < entries->Count(); ++i)
            if (const Ref<MissionEntry>& entry = (*entries)[i]; entry.Get() != nullptr)
                if (Ref<MissionDefinition> mission = ListedMission(entry->Id); mission.Get() != nullptr)
                    listed.emplace_back(entry, mission);
    // Each entry's mission is found once, not again in every comparison.
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
        return CompareListed(*a.first.Get(), *a.second.Get(), *b.first.Get(), *b.second.Get()) < 0;
    });

    float y = kFirstEntryY;
    int32_t placed = 0;
    int32_t openSide = 0;
    Ref<GameContext> context = Context();
    for (const auto& [entry, mission] : listed)
    {
        const bool main = mission->category == Game::Missions::MissionCategory::kMain;
        const bool side = mission->category == Game::Missions::MissionCategory::kSide;
        // The main mission has a fixed widget of its own, so it is shown for whatever district is
        // asked and takes no place in the column of clones.
        if (main && entry->IsStarted && !entry->IsCompleted && MainMissionEntry != nullptr)
        {
            MainMissionEntry->SetMission(mission->id);
            // The reveal coroutine runs on this object, so the object is activated before the
            // coroutine starts.
            if (!gameObject()->activeInHierarchy())
                gameObject()->SetActive(true);
            StartCoroutine(RevealEntry(MainMissionEntry));
        }
        // Counted before the district filter, so this is the number of open side missions
        // everywhere, not of those listed. It decides below whether the list is empty.
        if (side && entry->IsStarted && !entry->IsCompleted)
            ++openSide;
        if (!side || !entry->IsStarted || entry->IsCompleted)
            continue;
        // A side mission is left out only if a single district is asked, the mission belongs to a
        // different single district and the entry is not a daily one. Asking for district 3 skips
        // a mission of district 2, but keeps one for all districts.
        if (district != kAllDistricts && mission->district != kAllDistricts && district != mission->district && !entry->IsDaily)
            continue;
        // A daily mission uses the alternative template if there is one and falls back to the
        // usual one; with neither, the mission takes no place in the column.
        const Ref<NuvroEngine::GameObject> source = mission->daily && AltEntryTemplate != nullptr ? AltEntryTemplate : EntryTemplate;
        if (source == nullptr)
            continue;
        Ref<NuvroEngine::GameObject> clone = NuvroEngine::Object::Instantiate(source);
        clone->SetActive(true);
        Ref<NuvroEngine::Transform> placedAt = clone->transform();
        // Place, scale and parent come from the usual template even when the alternative one was
        // cloned, so both kinds line up in one column. Position and scale are written after the
        // parent because they are relative to it.
        const Ref<NuvroEngine::Transform> model = EntryTemplate != nullptr ? EntryTemplate->transform() : source->transform();
        placedAt->SetParent(model->parent(), true);
        const NuvroEngine::Vector3 modelPlace = model->localPosition();
        placedAt->set_localPosition(NuvroEngine::Vector3{modelPlace.x, y, modelPlace.z});
        placedAt->set_localScale(model->localScale());
        Ref<MissionEntryWidget> widget = clone->GetComponent<MissionEntryWidget>();
        if (widget != nullptr)
        {
            widget->SetMission(mission->id);
            // The list holds the entry while it hears the scroll; the rebuild lets it go.
            if (MissionScroll != nullptr)
                widget->ScrollHook = MissionScroll->Area().OnScroll.Add([widget](Sprite2D::ScrollArea& area) { widget->OnListScrolled(area.Value()); });
            MissionEntries->Add(widget);
            // The reveals of side entries run on the context, not on this object; without a
            // context the entries are listed but not revealed.
            if (context != nullptr)
                context->StartCoroutine(RevealEntry(widget));
        }
        // The column grows downwards: the first entry sits at kFirstEntryY, the third at
        // kFirstEntryY minus two steps. After the loop y is the next free place, which the daily
        // entry uses.
        y -= kEntryStep;
        ++placed;
    }
    if (DailyEntry != nullptr)
    {
        DailyEntry->SetActive(daily);
        if (daily)
        {
            Ref<NuvroEngine::Transform> dailyPlace = DailyEntry->transform();
            NuvroEngine::Vector3 place = dailyPlace->localPosition();
            place.y = y + kDailyAboveNext;
            dailyPlace->set_localPosition(place);
        }
    }
    float length = kEmptyListLength;
    // The list is empty only with no daily set and no open side mission in any district. With one
    // open side mission in district 2 and the list built for district 3, nothing is placed, yet
    // the frame and header stay visible and the length is kListBaseLength.
    const bool empty = !daily && openSide < 1;
    if (MissionListFrame != nullptr)
        MissionListFrame->SetActive(!empty);
    if (MissionDistrictHeader != nullptr && MissionDistrictHeader->HeaderSprite != nullptr)
        if (Ref<NuvroEngine::Transform> holder = MissionDistrictHeader->HeaderSprite->transform()->parent(); holder != nullptr)
            holder->gameObject()->SetActive(!empty);
    // Three placed entries and a daily set give three steps plus the base length plus the daily
    // length.
    if (!empty)
        length = static_cast<float>(placed) * kEntryStep + kListBaseLength + (daily ? kDailyLength : 0.0f);
    if (MissionScroll != nullptr)
        MissionScroll->SetContentLength(std::max(0.0f, length));
    // Has to follow SetContentLength, since the thumb's size is worked out from the content
    // length.
    FitScrollbarThumb();

    // The conversations of the completed entries, then of the completed missions.
    std::vector<int32_t> finished;
    if (const Ref<System::Collections::Generic::List<Ref<MissionEntry>>>& entries = player->get_ActiveMissions(); entries.Get() != nullptr)
        for (int32_t i = 0; i < entries->Count(); ++i)
            if (const Ref<MissionEntry>& entry = (*entries)[i]; entry.Get() != nullptr && entry->IsMet)
                finished.push_back(entry->Id);
    if (const auto& records = player->get_CompletedMissions(); records.Get() != nullptr)
        for (int32_t i = 0; i < records->Count(); ++i)
            if (const Ref<Game::Missions::CompletedMission>& record = (*records)[i]; record.Get() != nullptr)
                finished.push_back(record->Id);
    // The ids are gathered first, so the walk does not depend on the two lists while conversations
    // start. The same ids come round at each rebuild; PlayMissionConversation turns away those
    // already seen or played.
    for (int32_t id : finished)
        PlayMissionConversation(id);

    // Read after the finished missions on purpose: a mission conversation that starts clears the
    // pending name, so the pending one is loaded here only if none of them took its place.
    const std::string pending = PendingConversation();
    if (!pending.empty())
    {
        Ref<NuvroEngine::Object> conversation = NuvroEngine::Resources::Load(System::String::New(std::string(kConversationFolder) + pending));
        if (NuvroEngine::Object::op_Implicit(conversation.Get()) && context != nullptr)
            context->PlayConversation(conversation);
        // Cleared whether or not the conversation was found and played, so a name is tried once
        // and not at each rebuild.
        SetPendingConversation("");
    }
    // The rest applies once the closing mission is among the completed ones: main missions still
    // open are completed and the main entry shows that there is none.
    if (player->FindCompletedMission(kClosingMissionId).Get() == nullptr)
        return;
    // Completing an entry takes it off the list, so the walk reads the list afresh each
    // time instead of stepping past the entry that moves into its place.
    for (bool completedOne = true; completedOne;)
    {
        // Each pass completes at most one entry and starts over; a pass that finds none ends the
        // loop. This relies on CompleteEntry either removing the entry or marking it completed, as
        // otherwise the same entry would be found for ever.
        completedOne = false;
        const Ref<System::Collections::Generic::List<Ref<MissionEntry>>>& entries = player->get_ActiveMissions();
        for (int32_t i = 0; entries.Get() != nullptr && i < entries->Count(); ++i)
        {
            // A reference of its own, not one into the list, so the entry stays valid while
            // CompleteEntry changes the list.
            const Ref<MissionEntry> entry = (*entries)[i];
            const Ref<MissionDefinition> mission = entry.Get() != nullptr ? ListedMission(entry->Id) : nullptr;
            if (mission.Get() == nullptr || mission->category != Game::Missions::MissionCategory::kMain || !entry->IsStarted || entry->IsCompleted)
                continue;
            player->CompleteEntry(entry->Id, true);
            completedOne = true;
            break;
        }
    }
    if (MainMissionEntry != nullptr)
        MainMissionEntry->ShowNoMission();
}

// Makes the thumb's share of the bar equal to the view's share of the content. A bar of 8 with 4
// visible out of 16 gives a thumb of 2, unless kMinimumThumbLength is larger.
void GameEvents::FitScrollbarThumb()
{
    if (MissionScrollbar == nullptr || MissionScroll == nullptr)
        return;
    Ref<Sprite2DToolkit::SlicedSpriteComponent> thumb = MissionScrollbar->m_Thumb;
    if (thumb != nullptr)
    {
        // The content is never shorter than an empty list's, so the share is defined.
        const float share = MissionScrollbar->BarLength() * MissionScroll->VisibleLength() / MissionScroll->ContentLength();
        const float height = std::max(kMinimumThumbLength, share);
        const Sprite2D::Vector2 size = thumb->Sprite().Dimensions();
        thumb->Sprite().SetDimensions({size.x, height});
        if (Ref<NuvroEngine::BoxCollider> collider = thumb->GetComponent<NuvroEngine::BoxCollider>(); collider != nullptr)
        {
            // The collider hangs down from the thumb's origin: for a height of 2 its centre is at
            // -1 and it reaches from 0 to -2. It is resized with the sprite so that the touch area
            // matches what is drawn; its depth is kept.
            collider->set_center(NuvroEngine::Vector3{0.0f, -height / 2.0f, collider->center().z});
            collider->set_size(NuvroEngine::Vector3{size.x, height, collider->size().z});
        }
    }
    MissionScrollbar->SetValue(MissionScrollbar->Value());
}

// Starts the conversation named after the mission's linked asset, at most once. Main missions
// qualify as they are; side missions must also announce their completion, reveal a map object and
// have an id from kFirstSideConversationId up. Other categories have none.
void GameEvents::PlayMissionConversation(int32_t missionId)
{
    const Ref<MissionDefinition> mission = ListedMission(missionId);
    if (mission.Get() == nullptr)
        return;
    const bool main = mission->category == Game::Missions::MissionCategory::kMain;
    const bool side = mission->category == Game::Missions::MissionCategory::kSide && mission->announceCompletion && mission->revealMapObject &&
                      mission->id >= kFirstSideConversationId;
    const Ref<NuvroEngine::Object> named = NuvroEngine::AsCast<NuvroEngine::Object>(mission->linkedAsset.Get());
    if (!(main || side) || !NuvroEngine::Object::op_Implicit(named.Get()))
        return;
    const Ref<System::String> name = named->name();
    if (System::String::Utf8Of(name).empty())
        return;
    Ref<NuvroEngine::Object> conversation = NuvroEngine::Resources::Load(System::String::New(std::string(kConversationFolder) + System::String::Utf8Of(name)));
    Ref<GameContext> context = Context();
    if (!NuvroEngine::Object::op_Implicit(conversation.Get()) || Game::Figures::PlayerData::Instance()->WasConversationSeen(conversation) ||
        context == nullptr)
        return;
    // A second guard beside WasConversationSeen: it stops a rebuild from starting a conversation
    // this object has already started. Names are compared by their text, not by reference.
    for (int32_t i = 0; i < PlayedConversations->Count(); ++i)
        if (System::String::Utf8Of((*PlayedConversations)[i]) == System::String::Utf8Of(name))
            return;
    PlayedConversations->Add(name);
    // A main mission's conversation starts without delay, a side mission's after
    // kSideConversationDelay.
    context->PlayConversation(conversation, main ? 0.0f : kSideConversationDelay);
    SetPendingConversation("");
}

// Handles the first side mission the player has not acknowledged and then stops. It does not mark
// the entry as acknowledged, so a later call finds the same one until something else does.
void GameEvents::FocusNewSideMission()
{
    const Ref<System::Collections::Generic::List<Ref<MissionEntry>>>& entries = Game::Figures::PlayerData::Instance()->get_ActiveMissions();
    for (int32_t i = 0; entries.Get() != nullptr && i < entries->Count(); ++i)
    {
        const Ref<MissionEntry> entry = (*entries)[i];
        if (entry.Get() == nullptr || entry->Id < 0 || entry->IsAcknowledged)
            continue;
        const Ref<MissionDefinition> mission = ListedMission(entry->Id);
        if (mission.Get() == nullptr || mission->category != Game::Missions::MissionCategory::kSide)
            continue;
        if (Page != kMissionPage)
            ShowMissionPage();
        // OpenMissionPanel works as a toggle, so calling it with the panel already open would
        // close it.
        if (!get_IsMissionPanelOpen())
            OpenMissionPanel();
        // Looked up after the opening, which replaces the widgets. If the mission is not in the
        // list the lookup gives null and the scroll stays where it is.
        ScrollToEntry(FindListedEntry(entry->Id));
        AnnounceSideMissionPanel(entry->Id);
        return;
    }
}

ScriptRuntime::IEnumerator GameEvents::FocusClaimableAfterDialogue()
{
    // At least one frame end passes before the dialogue is looked at, and the wait then lasts as
    // long as one is shown.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (MapPopupGate::DialogueShown())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    const Ref<MissionEntryWidget> claimable = FindListedEntry(-1);
    if (claimable == nullptr)
        co_return;
    // The id is kept rather than the widget, because the widget may be destroyed during the wait
    // or by the opening.
    const int32_t missionId = claimable->get_MissionId();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.0f);
    ShowMissionPage();
    OpenMissionPanel();
    // The opening builds the entries anew: the entry of the same mission is scrolled to.
    ScrollToEntry(FindListedEntry(missionId));
}

// The entry is taken by value so that the coroutine holds its own reference across the waits. A
// rebuild can destroy the widget meanwhile, hence the test again after each wait; a destroyed
// entry ends the coroutine without a reveal.
ScriptRuntime::IEnumerator GameEvents::RevealEntry(Ref<MissionEntryWidget> entry)
{
    if (!NuvroEngine::Object::op_Implicit(entry.Get()))
        co_return;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (!gameObject()->activeInHierarchy())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (NuvroEngine::Object::op_Implicit(entry.Get()) && !entry->gameObject()->activeInHierarchy())
        co_yield nullptr;
    if (NuvroEngine::Object::op_Implicit(entry.Get()))
        entry->PlayReveal();
}

// An id of zero or more finds the widget of that mission; a negative id finds the first one, in
// list order, whose mission can be claimed. The main mission's widget is not in MissionEntries, so
// it is not found here.
Ref<MissionEntryWidget> GameEvents::FindListedEntry(int32_t missionId)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    for (int32_t i = 0; i < MissionEntries->Count(); ++i)
    {
        const Ref<MissionEntryWidget> entry = (*MissionEntries)[i];
        if (!NuvroEngine::Object::op_Implicit(entry.Get()))
            continue;
        if (missionId >= 0)
        {
            if (entry->get_MissionId() == missionId)
                return entry;
            continue;
        }
        const Ref<MissionEntry> progress = player->FindEntry(entry->get_MissionId());
        if (progress.Get() != nullptr && ToClaim(*progress.Get()) && ListedMission(entry->get_MissionId()).Get() != nullptr)
            return entry;
    }
    return nullptr;
}

void GameEvents::ScrollToEntry(const Ref<MissionEntryWidget>& entry)
{
    if (entry == nullptr || MissionScroll == nullptr)
        return;
    // Content no longer than the view has no range to scroll over: it stays at the top.
    const float range = MissionScroll->ContentLength() - MissionScroll->VisibleLength();
    if (!(range > 0.0f))
    {
        MissionScroll->SetValue(0.0f);
        return;
    }
    // Entries lie at negative heights, so the distance from the top is the absolute value. With
    // content 10 and view 4 the range is 6: an entry at -3 gives 0.5, and one at -9 gives 1.5,
    // which is cut to 1.
    MissionScroll->SetValue(std::clamp(std::fabs(entry->transform()->localPosition().y) / range, 0.0f, 1.0f));
}

void GameEvents::ShowMissionsPanel()
{
    if (MissionsPanel != nullptr)
        MissionsPanel->SetActive(true);
    PulseBadge(kMissionsBadgeSprite);
    if (BadgeFrame != nullptr)
    {
        BadgeFrame->gameObject()->SetActive(true);
        BadgeFrame->Sprite().SetSprite(kMissionsFrameSprite);
    }
    if (MissionsPanelAnimator != nullptr)
        MissionsPanelAnimator->Play(System::String::New(kMissionsOpenState));
    // Comes after PulseBadge, which starts the pulse state on the same animator; in the other
    // order the pulse would replace the opening state.
    if (Badge != nullptr)
        if (Ref<NuvroEngine::Animator> animator = Badge->GetComponent<NuvroEngine::Animator>(); animator != nullptr)
            animator->Play(System::String::New(kBadgeOpenPanelState));
    PlayHudSound(kMissionsOpenSound);
    // Panning stays off while the panel is shown; CloseMissionPanel turns it on again.
    SetPanning(Context(), false);
}

// Works as a toggle: a panel that is shown and not closing is closed, while a hidden or closing
// one is rebuilt for the current zone and opened at the first mission to claim. The player's walk
// is stopped in both cases.
void GameEvents::OpenMissionPanel()
{
    Ref<GameContext> context = Context();
    if (context != nullptr && context->PathFinder != nullptr)
        context->PathFinder->StopWalk(true, true);
    if (MissionsPanel != nullptr && MissionsPanel->activeSelf() &&
        (MissionsPanelAnimator == nullptr || !Core::AnimatorHelper::IsInState(MissionsPanelAnimator, System::String::New(kMissionsClosingState))))
    {
        CloseMissionPanel();
        return;
    }
    // Listeners hear of the opening before the list is rebuilt, so the widgets they could find at
    // this point are still the old ones.
    m_MissionPanelOpening.Invoke();
    BuildMissionList(context != nullptr ? context->get_CurrentZone() : kAllDistricts);
    ShowMissionsPanel();
    ScrollToEntry(FindListedEntry(-1));
}

// Unlike OpenMissionPanel, this leaves an open panel alone: it is not closed, rebuilt or scrolled.
// A request for all districts is narrowed to the current zone when there is a context.
void GameEvents::OpenMissionPanelAt(int32_t district, int32_t missionId)
{
    Ref<GameContext> context = Context();
    if (context != nullptr && context->PathFinder != nullptr)
        context->PathFinder->StopWalk(true, true);
    if (MissionsPanel != nullptr && MissionsPanel->activeSelf() &&
        (MissionsPanelAnimator == nullptr || !Core::AnimatorHelper::IsInState(MissionsPanelAnimator, System::String::New(kMissionsClosingState))))
        return;
    m_MissionPanelOpening.Invoke();
    if (district == kAllDistricts && context != nullptr)
        district = context->get_CurrentZone();
    BuildMissionList(district);
    ShowMissionsPanel();
    ScrollToEntry(FindListedEntry(missionId));
    AnnounceSideMissionPanel(missionId);
}

// Tells the story link of side missions only; a negative id, an unknown mission or another
// category is passed over.
void GameEvents::AnnounceSideMissionPanel(int32_t missionId)
{
    const Ref<MissionDefinition> mission = missionId >= 0 ? ListedMission(missionId) : Ref<MissionDefinition>();
    if (mission.Get() == nullptr || mission->category != Game::Missions::MissionCategory::kSide)
        return;
    if (MapStoryLink* story = MapStoryLink::Installed(); story != nullptr)
        story->SideMissionPanelOpened();
}

void GameEvents::CloseMissionPanel()
{
    PlayHudSound(kMissionsCloseSound);
    SetPanning(Context(), true);
    // The badge is shared with the letters: with unread ones left it changes to the letter sprite
    // and pulses instead of being hidden. The frame goes either way.
    if (UnreadMessages->Count() == 0)
    {
        if (Badge != nullptr)
            Badge->gameObject()->SetActive(false);
        if (BadgeFrame != nullptr)
            BadgeFrame->gameObject()->SetActive(false);
    }
    else
    {
        if (HudAnimator != nullptr)
            HudAnimator->Play(System::String::New(kHudNotifyState));
        PulseBadge(kLetterBadgeSprite);
        if (BadgeFrame != nullptr)
            BadgeFrame->gameObject()->SetActive(false);
    }
    // With an animator the panel's object stays active here and plays its closing state; without
    // one it is hidden at once.
    if (MissionsPanelAnimator != nullptr)
        MissionsPanelAnimator->Play(System::String::New(kMissionsClosingState));
    else if (MissionsPanel != nullptr)
        MissionsPanel->SetActive(false);
}

void GameEvents::OnMissionProgress(int32_t missionId, bool completed)
{
    if (HudAnimator != nullptr)
        HudAnimator->Play(System::String::New(kHudNotifyState));
    PulseBadge(kMissionsBadgeSprite);
    if (BadgeFrame != nullptr)
        BadgeFrame->gameObject()->SetActive(false);
    const Ref<MissionDefinition> mission = ListedMission(missionId);
    const bool main = mission.Get() != nullptr && mission->category == Game::Missions::MissionCategory::kMain;
    const bool side = mission.Get() != nullptr && mission->category == Game::Missions::MissionCategory::kSide;
    if (!completed)
    {
        // Progress short of completion refreshes the list for all districts without opening the
        // panel.
        BuildMissionList(kAllDistricts);
        if (side && Game::Figures::SaveSystem::GetInt(kHintShownKey) == 0)
            StartFixedHintSequence();
    }
    else if (main || side)
    {
        // A completed main or side mission brings up its page, and the panel opens at it unless it
        // is already shown and not closing. A completed mission that is unknown or of another
        // category gets the hint sequence instead.
        ShowMissionPage();
        if (MissionsPanel == nullptr || !MissionsPanel->activeSelf() ||
            (MissionsPanelAnimator != nullptr && Core::AnimatorHelper::IsInState(MissionsPanelAnimator, System::String::New(kMissionsClosingState))))
            OpenMissionPanelAt(mission->district, missionId);
    }
    else
        StartFixedHintSequence();
    // The main mission's widget cannot be reached through FindListedEntry, so the list is put back
    // to its start instead. This follows the opening, which may have set another scroll value.
    if (main && MissionScroll != nullptr)
        MissionScroll->SetValue(0.0f);
    OfferTasksForMission(missionId);
}
} // namespace Game::Map
