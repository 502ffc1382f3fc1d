/*
 * Decides whether a place on the map is available and shows or hides its objects to match. Refresh
 * checks the ticket hunt, the time of day and then the stages against the player data, picks the
 * current stage and its conversation, and ends in Show or Hide. OnEnable and OnDisable attach and
 * detach the handlers on the player data, the game context and the touch camera; those on the
 * event hub and the button last from Start to OnDestroy. Show and Hide also keep the game
 * context's list of shown places up to date.
 */
#include "Game/Map/MapLocation.h"

#include <algorithm>
#include <cmath>

#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapTuning.h"
#include "Game/Map/TicketHuntController.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// One counter shared by the places, from which Start hands out CheckStagger; the generation tells
// which run of the script runtime the count belongs to.
struct StaggerStatics
{
    int32_t counter = 0;
    uint64_t generation = 0;
};
StaggerStatics s_Stagger;

StaggerStatics& Stagger()
{
    // A count left from an earlier run is dropped on the first access in the new one, so numbering
    // begins at 0 again.
    if (s_Stagger.generation != ScriptRuntime::RuntimeGeneration())
    {
        s_Stagger = StaggerStatics();
        s_Stagger.generation = ScriptRuntime::RuntimeGeneration();
    }
    return s_Stagger;
}

// Uses the engine's own test rather than a null comparison, because a reference can still be set
// after the object behind it was destroyed.
bool LocationPartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

void SetLocationPartActive(const Ref<NuvroEngine::GameObject>& object, bool active)
{
    if (LocationPartExists(object.Get()))
        object->SetActive(active);
}

// In progress: there and not completed.
bool EntryInProgress(const Ref<Game::Missions::MissionEntry>& entry)
{
    return entry != nullptr && !entry->IsCompleted;
}

// A key missing from the save reads as 0, so in ChooseConversation it passes both the "not 1" and
// the "equals 0" test.
int32_t SaveInt(const std::string& key)
{
    return Game::Figures::SaveSystem::GetIntOrDefault(key, 0);
}
} // namespace

void MapLocationStage::ctor()
{
    Name = System::String::New("");
    // Refresh tests keys and entry ids with >= 0, so -1 stands for none. Left at 0, a new stage
    // would ask for key 0; with both keys at -1 it qualifies without any condition.
    RequiredKey = -1;
    ActiveEntryId = -1;
    ExcludedKey = -1;
    SaveKey = System::String::New("");
    // Refresh and UseFollowUpOrPool count Options and ConversationPool without a null test, so the
    // lists must start empty rather than null.
    IconOptions = ScriptRuntime::New<OptionList>();
    ConversationPool = ScriptRuntime::New<ObjectList>();
    Options = ScriptRuntime::New<OptionList>();
    MissionConversations = ScriptRuntime::New<ObjectList>();
}

void MapLocation::ResetStatics()
{
    s_Stagger = StaggerStatics();
    s_Stagger.generation = ScriptRuntime::RuntimeGeneration();
}

void MapLocation::ctor()
{
    KeySuffix = System::String::New("");
    // Refresh counts this list without a null test. A place with no stages finds nothing that
    // makes it available and is hidden.
    Stages = ScriptRuntime::New<StageList>();
    InteractDistance = 0.5f;
    ViewportRange = NuvroEngine::Vector2{-0.2f, 1.2f};
    CheckIntervalScale = 1.0f;
}

void MapLocation::Awake()
{
    // A button already assigned is kept. The place's own item is the fallback and may be missing
    // too, which is why later uses test the button.
    if (Button == nullptr)
        Button = GetComponent<Sprite2DToolkit::UIItemComponent>();
}

// Adds or removes one and the same set of handlers, so a new event has to go into both branches.
// The handlers are built anew on each call, so a removal depends on matching by object and method,
// not on a kept handle.
void MapLocation::Subscribe(bool add)
{
    using Game::Figures::PlayerData;
    // Taking the handlers out never makes the player data (a scene that unloads after it
    // was forgotten must not load it again).
    Ref<PlayerData> player = add || PlayerData::HasInstance() ? PlayerData::Instance() : nullptr;
    const PlayerData::ChangeHandler changed(this, &MapLocation::OnRefreshEvent);
    const PlayerData::MissionUpdatedHandler updated(this, &MapLocation::OnMissionEvent);
    const PlayerData::MissionCompletedHandler completed(this, &MapLocation::OnMissionEvent);
    const PlayerData::MissionStartedHandler started(this, &MapLocation::OnMissionStarted);
    const PlayerData::KeyUnlockedHandler unlocked(this, &MapLocation::OnKeyEvent);
    if (player != nullptr && add)
    {
        player->add_Changed(changed);
        player->add_MissionUpdated(updated);
        player->add_MissionCompleted(completed);
        player->add_MissionStarted(started);
        player->add_KeyUnlocked(unlocked);
    }
    else if (player != nullptr)
    {
        player->remove_Changed(changed);
        player->remove_MissionUpdated(updated);
        player->remove_MissionCompleted(completed);
        player->remove_MissionStarted(started);
        player->remove_KeyUnlocked(unlocked);
    }
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr)
    {
        const GameContext::Handler ended(Ref<MapLocation>(this), &MapLocation::OnRefreshEvent);
        add ? context->add_ConversationEnded(ended) : context->remove_ConversationEnded(ended);
        // The touch camera can be absent while the context exists; then there is nothing to attach
        // to or to detach from.
        if (LocationPartExists(context->TouchCamera.Get()))
        {
            const TouchCameraController::Handler closeView(Ref<MapLocation>(this), &MapLocation::OnRefreshEvent);
            add ? context->TouchCamera->add_CloseViewStarted(closeView) : context->TouchCamera->remove_CloseViewStarted(closeView);
        }
    }
}

void MapLocation::OnEnable()
{
    Subscribe(true);
    IsAnimating = false;
}

void MapLocation::OnDisable()
{
    Subscribe(false);
}

void MapLocation::OnDestroy()
{
    // The place can be destroyed while it is still shown, without a Hide before it, so it leaves
    // the list here too.
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr)
        context->ShownLocations->Remove(Ref<MapLocation>(this));
    // These were added in Start, not in OnEnable, so they stay attached while the place is merely
    // disabled.
    if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
    {
        hub->remove_ScreenEvent(GameEvents::Handler(Ref<MapLocation>(this), &MapLocation::OnRefreshEvent));
        hub->remove_StateEvent(GameEvents::Handler(Ref<MapLocation>(this), &MapLocation::OnRefreshEvent));
    }
    // The click handler captures a bare this and must not outlive the place. A handle of 0 means
    // that none was added, and a button already destroyed is skipped.
    if (m_TapHandler != 0 && LocationPartExists(Button.Get()))
        Button->Item().OnClick.Remove(m_TapHandler);
    m_TapHandler = 0;
}

ScriptRuntime::IEnumerator MapLocation::Start()
{
    if (GameContext::Instance() != nullptr)
        if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
        {
            hub->add_ScreenEvent(GameEvents::Handler(Ref<MapLocation>(this), &MapLocation::OnRefreshEvent));
            hub->add_StateEvent(GameEvents::Handler(Ref<MapLocation>(this), &MapLocation::OnRefreshEvent));
        }
    if (LocationPartExists(Button.Get()))
    {
        // Taken out again when the place is destroyed.
        m_TapHandler = Button->Item().OnClick.Add([this] { OnTapped(); });
        // Must come before the first Refresh, where Show turns the button on again for an
        // available place; in the other order that place would be left with its button off.
        Button->set_enabled(false);
    }
    Refresh();
    StaggerStatics& stagger = Stagger();
    // Takes the value before the increment, so the first place gets 0. On reaching kStaggerEnd the
    // counter jumps to kStaggerRestart, which keeps the numbers bounded however many places start.
    CheckStagger = stagger.counter;
    if (++stagger.counter == kStaggerEnd)
        stagger.counter = kStaggerRestart;
    // Searched for after Refresh, because Show may only then have put the visual, and an animator
    // inside it, under this place.
    Animator = GetComponentInChildren<NuvroEngine::Animator>();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}

// A path configured for the location id wins, even an empty one, for which Show loads nothing. The
// default applies without a tuning or when its lookup fails.
std::string MapLocation::PrefabPath() const
{
    std::string path;
    if (MapTuning* tuning = MapTuning::Installed(); tuning != nullptr && tuning->LocationPrefabPath(LocationId, path))
        return path;
    return kDefaultPrefabPath;
}

// Empty when no key is configured. The suffix counts for one location id only, so places that
// share this id can be marked apart: a key "seen" with the suffix "2" becomes "seen2".
std::string MapLocation::get_SeenKey() const
{
    std::string key;
    if (MapTuning* tuning = MapTuning::Installed(); tuning == nullptr || !tuning->LocationSeenKey(LocationId, key))
        return "";
    if (LocationId == kSuffixedKeyLocationId && KeySuffix != nullptr)
        key += KeySuffix->ToUtf8();
    return key;
}

// Keeps the camera until it is destroyed, then looks it up again. A context without a touch camera
// leaves the cached reference as it was, so the result may be null or a destroyed camera and
// callers have to test it.
Ref<NuvroEngine::Camera> MapLocation::get_Camera()
{
    if (LocationPartExists(CachedCamera.Get()))
        return CachedCamera;
    Ref<GameContext> context = GameContext::Instance();
    if (context == nullptr)
        CachedCamera = NuvroEngine::Camera::main();
    else if (LocationPartExists(context->TouchCamera.Get()))
        CachedCamera = context->TouchCamera->ViewCamera();
    return CachedCamera;
}

void MapLocation::Refresh()
{
    // This one location is exempt: its availability and its objects stay as they were set
    // elsewhere.
    if (LocationId == kFixedLocationId)
        return;
    IsAvailable = false;
    if (TicketHuntController::IsHuntRunning())
    {
        // CurrentStage is still the one an earlier refresh chose. If it has an alternate object,
        // the place is only marked unavailable and its objects are left alone; otherwise it is
        // hidden for the hunt.
        if (CurrentStage != nullptr && LocationPartExists(CurrentStage->AlternateObject.Get()))
            return;
        IsAvailable = false;
        Hide();
        return;
    }
    // Without a game context it counts as day, so a night-only place is then hidden and a day-only
    // one goes on to its stages.
    DayAtRefresh = GameContext::Instance() != nullptr ? GameEvents::FirstHalfOfDay() : true;
    if ((TimeOfDay == kDayOnly && !DayAtRefresh) || (TimeOfDay == kNightOnly && DayAtRefresh))
    {
        IsAvailable = false;
        Hide();
        return;
    }
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    IsSeen = player->IsKeyMarked(get_SeenKey());
    // The flag is not reset between stages: once one qualifies, the later ones do too
    // unless their excluded key is owned, so the last qualifying stage is current.
    for (int32_t i = 0; i < Stages->Count(); ++i)
    {
        // Take stage 0 with both keys at -1, then stage 1 with an excluded key 7 that the player
        // owns. Stage 0 becomes current, stage 1 clears the flag and is skipped, and the place
        // ends up unavailable with stage 0 still current, whose alternate object is then shown.
        const Ref<MapLocationStage>& stage = (*Stages)[i];
        if (stage == nullptr)
            continue;
        // A running entry is enough by itself, even if the required key below is not met.
        if (stage->ActiveEntryId >= 0 && EntryInProgress(player->FindEntry(stage->ActiveEntryId)))
            IsAvailable = true;
        if (stage->RequiredKey >= 0)
        {
            // Either proof will do: the key among the owned missions, or its entry marked as
            // completed.
            Ref<Game::Missions::MissionEntry> entry = player->FindEntry(stage->RequiredKey);
            if (player->FindOwned(stage->RequiredKey) != nullptr || (entry != nullptr && entry->IsCompleted))
                IsAvailable = true;
        }
        else if (stage->RequiredKey == -1)
            IsAvailable = true;
        // Tested after the grounds for availability, so an owned excluded key overrules both the
        // running entry and the required key.
        if (stage->ExcludedKey >= 0 && player->HasOwned(stage->ExcludedKey))
            IsAvailable = false;
        if (stage->RequiredKey == -1 && stage->ExcludedKey == -1)
            IsAvailable = true;
        else if (!IsAvailable)
            continue;
        CurrentStage = stage;
        // A stage without a main conversation leaves Conversation as an earlier stage or refresh
        // set it.
        if (LocationPartExists(stage->MainConversation.Get()))
            ChooseConversation(stage);
    }
    if (IsAvailable)
    {
        Show();
        if (CurrentStage != nullptr)
        {
            // Has to follow Show, which activates the place's direct children and would switch an
            // alternate object among them back on.
            SetLocationPartActive(CurrentStage->AlternateObject, false);
            const int32_t options = CurrentStage->Options->Count();
            // The upper bound is excluded: with 3 options the index is 0, 1 or 2. An empty list
            // clears the choice of the last refresh.
            OptionChoice = options > 0 ? (*CurrentStage->Options)[NuvroEngine::Random::Range(0, options)] : nullptr;
        }
        // Coroutines are started by name here, so renaming a routine means changing its constant
        // and its Method entry as well.
        StartCoroutine(System::String::New(kIconRefreshRoutine));
    }
    else
    {
        Hide();
        // Repeats what Hide does only when a visual exists, and comes after it because Hide
        // switches off the direct children, the alternate object possibly among them.
        if (CurrentStage != nullptr)
            SetLocationPartActive(CurrentStage->AlternateObject, true);
    }
}

// The follow-up takes precedence over a random pick from the pool. With neither, Conversation
// keeps the main one set by ChooseConversation.
void MapLocation::UseFollowUpOrPool(const Ref<MapLocationStage>& stage)
{
    if (LocationPartExists(stage->FollowUpConversation.Get()))
        Conversation = stage->FollowUpConversation;
    else if (const int32_t pool = stage->ConversationPool->Count(); pool > 0)
        Conversation = (*stage->ConversationPool)[NuvroEngine::Random::Range(0, pool)];
}

// Starts from the main conversation and lets three independent tests replace it in turn, so when
// several apply the last one decides; the delay test therefore outranks the other two.
void MapLocation::ChooseConversation(const Ref<MapLocationStage>& stage)
{
    Conversation = stage->MainConversation;
    if (stage->UseFlagObject && LocationPartExists(stage->FlagObject.Get()) && SaveInt(System::String::Utf8Of(stage->FlagObject->name())) != 1)
        UseFollowUpOrPool(stage);
    // The follow-up is known to exist at this point, so the call takes it and does not reach the
    // pool.
    if (stage->UseSaveKey && LocationPartExists(stage->FollowUpConversation.Get()) && SaveInt(System::String::Utf8Of(stage->SaveKey)) == 0)
        UseFollowUpOrPool(stage);
    if (stage->UseDelay && LocationPartExists(stage->FollowUpConversation.Get()))
    {
        Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        // Counts from the day stored with the owned mission: with Day 3 and DelayDays 2 the
        // follow-up is used from day index 5 on. If the mission is not owned, the choice made so
        // far stands.
        if (Ref<Game::Missions::CompletedMission> owned = player->FindOwned(stage->RequiredKey);
            owned != nullptr && player->get_DayIndex() >= owned->Day + stage->DelayDays)
            Conversation = stage->FollowUpConversation;
    }
}

// May run again while the place is already shown, since each Refresh that finds it available calls
// it. The visual is therefore created only when there is none, and the steps below have to bear
// repetition.
void MapLocation::Show()
{
    // Anything but a game object at the path counts as no prefab.
    if (!LocationPartExists(Visual.Get()))
        if (const std::string path = PrefabPath(); !path.empty())
            if (Ref<NuvroEngine::GameObject> prefab = NuvroEngine::AsCast<NuvroEngine::GameObject>(NuvroEngine::Resources::Load(System::String::New(path)).Get());
                LocationPartExists(prefab.Get()))
                Visual = NuvroEngine::Object::Instantiate(prefab);
    if (LocationPartExists(Visual.Get()))
    {
        Ref<NuvroEngine::Transform> visual = Visual->transform();
        // With false the visual keeps its local values instead of its place in the world. Position
        // and rotation are then zeroed so that it sits exactly on the place, while the prefab's
        // own scale remains.
        visual->SetParent(transform(), false);
        visual->set_localPosition(NuvroEngine::Vector3{});
        visual->set_localRotation(NuvroEngine::Quaternion::identity());
        for (int32_t i = 0; i < visual->childCount(); ++i)
            if (Ref<NuvroEngine::GameObject> child = visual->GetChild(i)->gameObject(); System::String::Utf8Of(child->name()) == kAlertChildName)
                AlertObject = child;
    }
    if (LocationPartExists(Button.Get()))
        Button->set_enabled(true);
    Ref<NuvroEngine::Transform> own = transform();
    // The visual is a direct child by now, so this also brings it back after a Hide. An alert
    // object directly under the place keeps its state.
    for (int32_t i = 0; i < own->childCount(); ++i)
        if (Ref<NuvroEngine::GameObject> child = own->GetChild(i)->gameObject(); child.Get() != AlertObject.Get())
            child->SetActive(true);
    if (LocationPartExists(Visual.Get()))
    {
        // Comes after the loop above, which would turn the visual on again: with the effect it has
        // to stay off until the appear routine takes over.
        if (CurrentStage != nullptr && CurrentStage->AppearWithEffect)
        {
            Visual->SetActive(false);
            StartCoroutine(System::String::New(kAppearRoutine));
        }
        else
        {
            // Stopped first, so that a repeated Show restarts the hold instead of running a second
            // one beside it.
            StopCoroutine(System::String::New(kShowHoldRoutine));
            StartCoroutine(System::String::New(kShowHoldRoutine));
        }
    }
    // The Contains test keeps a repeated Show from listing the place twice; Hide and OnDestroy
    // each make a single Remove call.
    if (Ref<GameContext> context = GameContext::Instance(); LocationPartExists(context.Get()) && !context->ShownLocations->Contains(Ref<MapLocation>(this)))
        context->ShownLocations->Add(Ref<MapLocation>(this));
}

// The counterpart of Show: the visual is switched off but kept, so the next Show reuses it without
// loading the prefab.
void MapLocation::Hide()
{
    if (LocationPartExists(Visual.Get()))
    {
        if (CurrentStage != nullptr)
        {
            SetLocationPartActive(CurrentStage->AlternateObject, true);
            // With the effect the visual is left active here, as the disappear routine still needs
            // it on screen.
            if (CurrentStage->DisappearWithEffect)
                StartCoroutine(System::String::New(kDisappearRoutine));
            else
                Visual->SetActive(false);
        }
        else
            Visual->SetActive(false);
    }
    if (LocationPartExists(Button.Get()))
        Button->set_enabled(false);
    Ref<NuvroEngine::Transform> own = transform();
    // Leaves out the visual, which was dealt with above; switching it off here would cut a running
    // disappear effect short.
    for (int32_t i = 0; i < own->childCount(); ++i)
        if (Ref<NuvroEngine::GameObject> child = own->GetChild(i)->gameObject(); child.Get() != Visual.Get())
            child->SetActive(false);
    if (Ref<GameContext> context = GameContext::Instance(); LocationPartExists(context.Get()))
        context->ShownLocations->Remove(Ref<MapLocation>(this));
}

ScriptRuntime::IEnumerator MapLocation::IconRefreshRoutine()
{
    co_yield nullptr;
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapLocationStage, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapLocationStage")
{
    using Game::Map::MapLocationStage;
    c.Flags(ScriptRuntime::kClassSerializable);
    // Sets the -1 keys and the empty lists that Refresh relies on.
    c.Method("ctor", &MapLocationStage::ctor);
    c.Field("Name", &MapLocationStage::Name);
    c.Field("RequiredKey", &MapLocationStage::RequiredKey);
    c.Field("ActiveEntryId", &MapLocationStage::ActiveEntryId);
    c.Field("ExcludedKey", &MapLocationStage::ExcludedKey);
    c.Field("DelayDays", &MapLocationStage::DelayDays);
    c.Field("UseFlagObject", &MapLocationStage::UseFlagObject);
    c.Field("UseSaveKey", &MapLocationStage::UseSaveKey);
    c.Field("UseDelay", &MapLocationStage::UseDelay);
    c.Field("SaveKey", &MapLocationStage::SaveKey);
    c.Field("AppearWithEffect", &MapLocationStage::AppearWithEffect);
    c.Field("DisappearWithEffect", &MapLocationStage::DisappearWithEffect);
    c.Field("Relocates", &MapLocationStage::Relocates);
    c.Field("AlternateObject", &MapLocationStage::AlternateObject);
    c.Field("PositionMarker", &MapLocationStage::PositionMarker);
    c.Field("IconOptions", &MapLocationStage::IconOptions);
    c.Field("FlagObject", &MapLocationStage::FlagObject);
    c.Field("FollowUpConversation", &MapLocationStage::FollowUpConversation);
    c.Field("MainConversation", &MapLocationStage::MainConversation);
    c.Field("ActiveConversation", &MapLocationStage::ActiveConversation);
    c.Field("RewardConversation", &MapLocationStage::RewardConversation);
    c.Field("ConversationPool", &MapLocationStage::ConversationPool);
    c.Field("Options", &MapLocationStage::Options);
    c.Field("MissionConversations", &MapLocationStage::MissionConversations);
}

// Has no ctor entry, so it gets no defaults of the kind that MapLocationStage sets for itself.
NUVRO_SCRIPT_CLASS(Game::Map::MapLocationPreset, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapLocationPreset")
{
    using Game::Map::MapLocationPreset;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Name", &MapLocationPreset::Name);
    c.Field("Stage", &MapLocationPreset::Stage);
}

// The click handle m_TapHandler has no entry, as it means something only to the live button it
// came from.
NUVRO_SCRIPT_CLASS(Game::Map::MapLocation, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapLocation")
{
    using Game::Map::MapLocation;
    c.Method("ctor", &MapLocation::ctor);
    c.Method("Awake", &MapLocation::Awake);
    c.Method("OnEnable", &MapLocation::OnEnable);
    c.Method("OnDisable", &MapLocation::OnDisable);
    c.Method("OnDestroy", &MapLocation::OnDestroy);
    c.Method("Start", &MapLocation::Start);
    c.Method("Update", &MapLocation::Update);
    c.Field("Button", &MapLocation::Button);
    c.Field("OptionChoice", &MapLocation::OptionChoice);
    c.Field("IsSeen", &MapLocation::IsSeen);
    c.Field("AlertObject", &MapLocation::AlertObject);
    c.Field("LocationId", &MapLocation::LocationId);
    c.Field("KeySuffix", &MapLocation::KeySuffix);
    c.Field("TimeOfDay", &MapLocation::TimeOfDay);
    c.Field("Stages", &MapLocation::Stages);
    c.Field("Mirrored", &MapLocation::Mirrored);
    c.Field("CurrentStage", &MapLocation::CurrentStage);
    c.Field("Animator", &MapLocation::Animator);
    c.Field("DayAtRefresh", &MapLocation::DayAtRefresh);
    c.Field("Visual", &MapLocation::Visual);
    c.Field("InteractDistance", &MapLocation::InteractDistance);
    c.Field("TargetNode", &MapLocation::TargetNode);
    c.Field("ViewportRange", &MapLocation::ViewportRange);
    c.Field("CheckStagger", &MapLocation::CheckStagger);
    c.Field("IsCulled", &MapLocation::IsCulled);
    c.Field("LastCheckTime", &MapLocation::LastCheckTime);
    c.Field("CheckIntervalScale", &MapLocation::CheckIntervalScale);
    c.Field("IsHeld", &MapLocation::IsHeld);
    c.Field("Conversation", &MapLocation::Conversation);
    c.Field("CachedCamera", &MapLocation::CachedCamera);
    c.Field("IsAvailable", &MapLocation::IsAvailable);
    c.Field("AppearEffectPlayed", &MapLocation::AppearEffectPlayed);
    c.Field("IsAnimating", &MapLocation::IsAnimating);
    c.Method("get_AvailableByDay", &MapLocation::get_AvailableByDay);
    c.Method("get_AvailableAtNight", &MapLocation::get_AvailableAtNight);
    c.Method("get_IsAvailable", &MapLocation::get_IsAvailable);
    c.Method("set_IsAvailable", &MapLocation::set_IsAvailable);
    c.Method("Refresh", &MapLocation::Refresh);
    c.Method("Show", &MapLocation::Show);
    c.Method("Hide", &MapLocation::Hide);
    c.Method("OnTapped", &MapLocation::OnTapped);
    c.Method("Interact", &MapLocation::Interact);
    c.Method("RestartHold", &MapLocation::RestartHold);
    c.Method("HoldRoutine", &MapLocation::HoldRoutine);
    // This routine and the three after it are the ones that Refresh, Show and Hide start by name.
    c.Method("ShowHoldRoutine", &MapLocation::ShowHoldRoutine);
    c.Method("IconRefreshRoutine", &MapLocation::IconRefreshRoutine);
    c.Method("AppearRoutine", &MapLocation::AppearRoutine);
    c.Method("DisappearRoutine", &MapLocation::DisappearRoutine);
}
