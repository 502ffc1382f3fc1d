/*
 * Runs the daily reward calendar, from waiting for a free screen to handing out the day's reward.
 * Show hides the map's HUD unless told to keep it and starts RevealRoutine, which opens the panel,
 * sets each slot from the number of completed daily sets and, for a new day, plays the slot's fill
 * and shows the reward. KeepHud, set by Show, later tells Close whether the HUD has to come back.
 * Reopen runs the same routine without a grant. Start makes the subscriptions and OnDestroy takes
 * them back.
 */
#include "Game/Map/DailyReward/DailyRewardPopup.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/DailyRewardConfig.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapHud.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Game/Map/MapPopupGate.h"
#include "Game/Map/MapTuning.h"
#include "Game/Missions/DailyMissionEvents.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// The popup that woke last. Awake sets it, and OnDestroy clears it only if it still points to the
// popup being destroyed.
ScriptRuntime::RunObject<DailyRewardPopup> s_DailyRewardPopup;

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

// The calendar day of a time, the time of day dropped.
int64_t DayOf(int64_t seconds)
{
    // Rounds down for times before zero too: -1 gives day -1, where plain division would give 0
    // and put it on the same day as second 1.
    return seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
}

// Throws when the tuning or its config is missing, so callers use the result unchecked. Its
// Entries may still be null, which they treat as no entries.
Ref<Game::Core::DailyRewardConfig> RewardConfig()
{
    MapTuning* tuning = MapTuning::Installed();
    Ref<Game::Core::DailyRewardConfig> config = tuning != nullptr ? tuning->DailyRewards() : nullptr;
    if (config == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return config;
}

void Log(const char* text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}

void PlayState(const Ref<NuvroEngine::Animator>& animator, const Ref<System::String>& state)
{
    animator->Play(state);
}

// Puts the day number in place of the first {0} of the localized text. A text without the
// placeholder is returned as it is.
std::string DayLabel(int32_t day)
{
    std::string text = Game::Core::LocalizationService::GetText(DailyRewardPopup::kDayLabelKey);
    const std::string placeholder = "{0}";
    if (size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), std::to_string(day));
    return text;
}
} // namespace

Ref<DailyRewardPopup> DailyRewardPopup::Instance()
{
    return Ref<DailyRewardPopup>(s_DailyRewardPopup.Get());
}

void DailyRewardPopup::ResetStatics()
{
    s_DailyRewardPopup.Clear();
}

void DailyRewardPopup::Awake()
{
    s_DailyRewardPopup.Set(Ref<DailyRewardPopup>(this));
}

// Subscribes to the player data, the missions, the buttons and the animation events, and puts the
// panel in its closed state with the glow invisible. The ids of the button handlers are kept
// because OnDestroy can only remove them by id.
void DailyRewardPopup::Start()
{
    if (Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance(); data != nullptr)
        data->add_Changed(Game::Figures::PlayerData::ChangeHandler(this, &DailyRewardPopup::OnPlayerDataChanged));
    if (Game::Missions::DailyMissionManager* missions = Game::Missions::DailyMissionManager::Instance(); missions != nullptr)
        missions->SetCompleted.Add(ScriptRuntime::Delegate<void()>(this, &DailyRewardPopup::OnDailySetCompleted));
    m_ShowHandler = ShowButton->Item().OnClick.Add([this] { Reopen(); });
    ShowButtonSprite = ShowButton->gameObject()->GetComponentInChildren<Sprite2DToolkit::SpriteComponent>(true);
    GlowSprites = GlowRoot->gameObject()->GetComponentsInChildren<Sprite2DToolkit::SpriteComponent>(true);
    // Starts the closed state at its end, so the panel does not play a closing motion when the map
    // loads. The Update(0) below applies that pose at once.
    PanelAnimator->Play(System::String::New(kClosedState), 0, 1.0f);
    if (AnimatorHelper != nullptr)
        AnimatorHelper->add_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &DailyRewardPopup::OnAnimationEvent));
    PanelAnimator->Update(0.0f);
    for (int32_t i = 0; i < GlowSprites->Length(); ++i)
        (*GlowSprites)[i]->Sprite().SetColor(Sprite2D::Color{1.0f, 1.0f, 1.0f, 0.0f});
    // Both close buttons close the calendar the way that gives the map its HUD back.
    m_CloseHandlerA = CloseButtonA->Item().OnClick.Add([this] { Close(); });
    m_CloseHandlerB = CloseButtonB->Item().OnClick.Add([this] { Close(); });
}

void DailyRewardPopup::OnDestroy()
{
    if (Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance(); data != nullptr)
        data->remove_Changed(Game::Figures::PlayerData::ChangeHandler(this, &DailyRewardPopup::OnPlayerDataChanged));
    if (Game::Missions::DailyMissionManager* missions = Game::Missions::DailyMissionManager::Instance(); missions != nullptr)
        missions->SetCompleted.Remove(ScriptRuntime::Delegate<void()>(this, &DailyRewardPopup::OnDailySetCompleted));
    if (AnimatorHelper != nullptr)
        AnimatorHelper->remove_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &DailyRewardPopup::OnAnimationEvent));
    // An id of 0 means that Start never added the handler. The handlers capture this popup, so a
    // button that outlives it must not keep them.
    if (ShowButton != nullptr && m_ShowHandler != 0)
        ShowButton->Item().OnClick.Remove(m_ShowHandler);
    if (CloseButtonA != nullptr && m_CloseHandlerA != 0)
        CloseButtonA->Item().OnClick.Remove(m_CloseHandlerA);
    if (CloseButtonB != nullptr && m_CloseHandlerB != 0)
        CloseButtonB->Item().OnClick.Remove(m_CloseHandlerB);
    m_ShowHandler = m_CloseHandlerA = m_CloseHandlerB = 0;
    // Another popup may have registered itself in its Awake by now; its entry must stay.
    if (s_DailyRewardPopup.Get() == this)
        s_DailyRewardPopup.Clear();
}

void DailyRewardPopup::Update()
{
#if NUVRO_DEVELOPMENT_TOOLS
    // A development shortcut that replays a granting run: never in a release build.
    if (NuvroEngine::Input::GetKey(NuvroEngine::KeyCode::RightShift) && NuvroEngine::Input::GetKeyDown(NuvroEngine::KeyCode::Keypad0))
        StartGrantRoutine();
#endif
}

// Raises m_Finished when the panel's animation reaches the event that carries the completion
// marker. Events with another text or none are ignored.
void DailyRewardPopup::OnAnimationEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    Ref<System::String> marker = animationEvent->stringParameter();
    if (marker != nullptr && marker->ToUtf8() == kCompletionMarker && !m_Finished.IsEmpty())
        m_Finished.Invoke();
}

void DailyRewardPopup::PlaySound(const Ref<NuvroEngine::AudioClip>& clip)
{
    // A missing clip plays nothing, as the sound player would refuse it.
    if (clip == nullptr)
        return;
    Ref<Game::Core::SoundPlayer> player = Game::Core::SoundPlayer::Instance();
    if (player != nullptr)
        player->PlayClip(clip, false, kSoundPriority, Game::Core::SoundPlayer::kEffectsGroup, false, 1.0f, 0.0f);
}

void DailyRewardPopup::StartGrantRoutine()
{
    StartCoroutine(WaitAndGrantRoutine());
}

// Waits frame by frame for the game context, because Show hides the HUD through SetMapHudShown,
// which throws without one.
ScriptRuntime::IEnumerator DailyRewardPopup::WaitAndGrantRoutine()
{
    while (GameContext::Instance() == nullptr)
        co_yield nullptr;
    Show(false, true);
}

// Switches everything that belongs to the map's HUD in one direction, so Show and Close stay exact
// opposites. The context and the hub are checked before anything changes; a missing MapHud is just
// skipped.
void DailyRewardPopup::SetMapHudShown(bool shown)
{
    Ref<GameContext> context = GameContext::Instance();
    Ref<GameEvents> hub = GameEvents::Current();
    if (context == nullptr || hub == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    context->SetHudVisible(shown);
    Game::Core::PersistentAppManager::Instance()->SetActiveState(shown);
    // The tag and the dimming take the opposite value of the rest: they are on while the calendar
    // covers the map. SetPanelOpen follows the HUD, so it gets false when the calendar opens.
    hub->SetTag(!shown);
    hub->SetPanelOpen(shown, true);
    context->SetInterfaceObjectsActive(shown);
    if (Ref<MapHud> hud = MapHud::Instance(); hud != nullptr)
        hud->SetWidgetDimmed(!shown);
}

void DailyRewardPopup::Show(bool keepHud, bool grantNewDay)
{
    // Stored before the routine starts, since RevealRoutine reads it after its wait and Close
    // reads it when the player leaves.
    KeepHud = keepHud;
    if (!keepHud)
        SetMapHudShown(false);
    StartCoroutine(RevealRoutine(grantNewDay));
}

// True when no title transition, dialogue, busy screen, HUD panel or other bar stands in the way.
// A service that does not exist blocks nothing, so the popup does not wait forever for one that is
// absent.
bool DailyRewardPopup::ScreenIsFree() const
{
    if (FrontEnd::ITitleTransitionManager* titles = FrontEnd::ITitleTransitionManager::Instance(); titles != nullptr && titles->IsTransitioning())
        return false;
    if (MapPopupGate::DialogueShown())
        return false;
    if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr && hub->IsScreenBusy())
        return false;
    if (Ref<MapHud> hud = MapHud::Instance(); hud != nullptr && (hud->BarsPopups || (hud->panelObject != nullptr && hud->panelObject->activeInHierarchy())))
        return false;
    return !MapPopupGate::ControllerBarsPopups();
}

// Counts the slots to show as filled: the completed sets modulo the length of the cycle. If a
// cycle had 7 days, 9 sets would fill 2 slots. The test day count, when switched on, replaces all
// of this.
int32_t DailyRewardPopup::FilledCount(bool grantNewDay) const
{
    if (TestDayOverride)
        return TestDayCount;
    MapPlayerProgress* progress = MapPlayerProgress::Installed();
    if (progress == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const int32_t filled = progress->CompletedDailySetCount() % kDaysPerCycle;
    if (filled != 0)
        return filled;
    // A remainder of 0 is either a full calendar or an empty one. When a day is being granted, it
    // is the last day of the cycle, so all slots count.
    if (grantNewDay)
        return kDaysPerCycle;
    int64_t lastCreated = 0;
    int64_t currentCreated = 0;
    // Without a grant the full calendar stays up as long as the current set was created on the
    // same day as the last completed one. With a later set, or if either time is unknown, the new
    // cycle starts empty.
    if (progress->LastCompletedDailySetCreated(lastCreated) && progress->CurrentDailySetCreated(currentCreated) && DayOf(lastCreated) == DayOf(currentCreated))
        return kDaysPerCycle;
    return 0;
}

// The disabled button is also the lock that keeps Reopen from starting a second reveal during a
// grant; the grey is only its visible side.
void DailyRewardPopup::SetShowButtonEnabled(bool enabled)
{
    ShowButton->set_enabled(enabled);
    const float grey = enabled ? 1.0f : 0.5f;
    ShowButtonSprite->Sprite().SetColor(Sprite2D::Color{grey, grey, grey, 1.0f});
}

// A coroutine, so each co_yield hands control back to the game until a later frame. Without a new
// day it ends once the slots are set; with one it goes on to the fill animation and the reward.
ScriptRuntime::IEnumerator DailyRewardPopup::RevealRoutine(bool grantNewDay)
{
    Log(kRevealLogText);
    while (!ScreenIsFree())
        co_yield nullptr;
    if (!KeepHud)
        if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
            hub->SetPanelOpen(false, true);
    co_yield nullptr;

    Log(kOpenLogText);
    PanelAnimator->Play(System::String::New(kOpenState));
    PlaySound(OpenClip);
    for (int32_t i = 0; i < GlowSprites->Length(); ++i)
    {
        Sprite2D::Sprite& glow = (*GlowSprites)[i]->Sprite();
        // Close may have left a delayed fade-out on this sprite, which would work against the new
        // fade-in.
        Tweening::TweenHost::Manager().Kill(&glow);
        glow.SetColor(Sprite2D::Color{1.0f, 1.0f, 1.0f, 0.0f});
        Tweening::Fade(glow, 1.0f, kGlowSeconds)->SetEase(kLinearEase);
    }
    co_yield nullptr;

    Ref<Game::Core::DailyRewardConfig> config = RewardConfig();
    const int32_t entryCount = config->Entries != nullptr ? config->Entries->Length() : 0;
    const int32_t filled = FilledCount(grantNewDay);
    int32_t filledCount = 0;
    for (int32_t c = 0; c < Slots->Length(); ++c)
    {
        Ref<DailyRewardSlot> slot = (*Slots)[c];
        if (filledCount < filled)
        {
            // The slot being granted stays idle for now, as its fill is played further down. With
            // 3 filled days and a grant, slots 0 and 1 show as filled and slot 2 as idle; without
            // the grant all three are filled.
            const bool newest = filled == filledCount + 1 && grantNewDay;
            PlayState(slot->Animator, newest ? slot->IdleState : slot->FilledState);
            ++filledCount;
        }
        else
            PlayState(slot->Animator, slot->IdleState);
        // There may be more slots than config entries; those left over get the placeholder. The
        // amount label is optional, the day label is not.
        if (slot->AmountLabel != nullptr)
            slot->AmountLabel->Text().SetText(c < entryCount ? std::to_string((*config->Entries)[c]->Amount) : std::string(kAmountPlaceholder));
        slot->DayLabel->Text().SetText(DayLabel(c + 1));
    }
    if (filled < 1 || !grantNewDay)
        co_return;
    SetShowButtonEnabled(false);

    // The fill starts only when the opening animation is over, so the player sees it.
    while (Game::Core::AnimatorHelper::IsPlaying(PanelAnimator))
        co_yield nullptr;
    // After the loop, filledCount is the number of slots counted as filled, so the newest is one
    // below it: slot 2 for 3 days. The same index picks the config entry for the reward.
    FillingSlot = (*Slots)[filledCount - 1];
    PlayState(FillingSlot->Animator, FillingSlot->FillState);
    PlaySound(FillClip);
    // Gives the animator a frame to take up the fill state before it is asked whether it is still
    // playing.
    co_yield nullptr;

    while (Game::Core::AnimatorHelper::IsPlaying(FillingSlot->Animator))
        co_yield nullptr;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRewardDelay);

    PlaySound(RewardClip);
    Ref<Game::Core::DailyRewardEntry> entry = (*config->Entries)[filledCount - 1];
    Game::Missions::RewardPopups* popups = Game::Missions::RewardPopups::Instance();
    if (popups == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Every kind other than the amount kind is shown as a pack and also moves the achievement on;
    // the amount kind shows the entry's own amount.
    if (entry->Kind != Game::Core::DailyRewardEntry::kAmountKind)
    {
        popups->ShowPackReward(0);
        popups->AddAchievementProgress(kAchievementId, 0, 0.0f);
    }
    else
        popups->ShowReward(Game::Core::DailyRewardEntry::kAmountKind, 1, entry->Amount);
    // Reopen works again only now, after the reward has been handed to the popups.
    SetShowButtonEnabled(true);
    FillingSlot = nullptr;
}

void DailyRewardPopup::Close()
{
    Log(kCloseLogText);
    PanelAnimator->Play(System::String::New(kClosedState));
    PlaySound(CloseClip);
    // The glow sprites are collected in Start, so there are none to fade if Close is called
    // earlier.
    if (GlowSprites != nullptr)
        for (int32_t i = 0; i < GlowSprites->Length(); ++i)
        {
            Sprite2D::Sprite& glow = (*GlowSprites)[i]->Sprite();
            Tweening::TweenHost::Manager().Kill(&glow);
            Tweening::Fade(glow, 0.0f, kGlowSeconds)->SetDelay(kGlowCloseDelay);
        }
    // The HUD returns only if Show was the one to hide it.
    if (!KeepHud)
        SetMapHudShown(true);
}

// Jumps to the end of the closed state without sound or glow fade. Unlike Close it leaves the HUD
// as it is.
void DailyRewardPopup::SnapClosed()
{
    PanelAnimator->Play(System::String::New(kClosedState), 0, 1.0f);
    PanelAnimator->Update(0.0f);
}

// Plays the reveal again without a grant, but only while the panel is in its open state, has
// finished moving and no grant holds the button. It does not go through Show, so KeepHud and the
// HUD stay unchanged.
void DailyRewardPopup::Reopen()
{
    if (!Game::Core::AnimatorHelper::IsInState(PanelAnimator, System::String::New(kOpenState)) || Game::Core::AnimatorHelper::IsPlaying(PanelAnimator) ||
        !ShowButton->enabled())
        return;
    Log(kReopenLogText);
    StartCoroutine(RevealRoutine(false));
}

#if NUVRO_DEVELOPMENT_TOOLS
void DailyRewardPopup::DebugNextDay()
{
    TestDayOverride = true;
    Ref<Game::Core::DailyRewardConfig> config = RewardConfig();
    const int32_t entryCount = config->Entries != nullptr ? config->Entries->Length() : 0;
    // Counts up to the number of entries and then starts over: with 7 entries, 6 becomes 7 and 7
    // becomes 0. The override stays on, so FilledCount returns this number until DebugResetDay.
    TestDayCount = TestDayCount < entryCount ? TestDayCount + 1 : 0;
    Close();
    Show(false, true);
}

void DailyRewardPopup::DebugResetDay()
{
    TestDayOverride = false;
    TestDayCount = 0;
    Close();
    Show(false, false);
}
#endif
} // namespace Game::Map

namespace
{
// m_Finished is not among the fields registered below, so the references its handlers hold are
// reported to the runtime here.
void TraverseDailyRewardPopup(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Map::DailyRewardPopup*>(object)->m_Finished.VisitReferences(visitor);
}
} // namespace

// The script side knows this class and the popup under Game.Core, although the C++ types live in
// Game::Map.
NUVRO_SCRIPT_CLASS(Game::Map::DailyRewardSlot, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "DailyRewardSlot")
{
    using Game::Map::DailyRewardSlot;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Animator", &DailyRewardSlot::Animator);
    c.Field("AmountLabel", &DailyRewardSlot::AmountLabel);
    c.Field("DayLabel", &DailyRewardSlot::DayLabel);
    c.Field("IdleState", &DailyRewardSlot::IdleState);
    c.Field("FilledState", &DailyRewardSlot::FilledState);
    c.Field("FillState", &DailyRewardSlot::FillState);
}

NUVRO_SCRIPT_CLASS(Game::Map::DailyRewardPopup, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "DailyRewardPopup")
{
    using Game::Map::DailyRewardPopup;
    c.Traverse(&TraverseDailyRewardPopup);
    c.Field("PanelAnimator", &DailyRewardPopup::PanelAnimator);
    c.Field("GlowRoot", &DailyRewardPopup::GlowRoot);
    c.Field("AnimatorHelper", &DailyRewardPopup::AnimatorHelper);
    c.Field("ShowButton", &DailyRewardPopup::ShowButton);
    c.Field("Slots", &DailyRewardPopup::Slots);
    c.Field("OpenClip", &DailyRewardPopup::OpenClip);
    c.Field("CloseClip", &DailyRewardPopup::CloseClip);
    c.Field("FillClip", &DailyRewardPopup::FillClip);
    c.Field("RewardClip", &DailyRewardPopup::RewardClip);
    c.Field("CloseButtonA", &DailyRewardPopup::CloseButtonA);
    c.Field("CloseButtonB", &DailyRewardPopup::CloseButtonB);
    c.Field("GlowSprites", &DailyRewardPopup::GlowSprites);
    c.Field("ShowButtonSprite", &DailyRewardPopup::ShowButtonSprite);
    c.Field("KeepHud", &DailyRewardPopup::KeepHud);
    c.Field("TestDayOverride", &DailyRewardPopup::TestDayOverride);
    c.Field("TestDayCount", &DailyRewardPopup::TestDayCount);
    c.Field("FillingSlot", &DailyRewardPopup::FillingSlot);
    c.Method("Show", &DailyRewardPopup::Show);
    c.Method("Close", &DailyRewardPopup::Close);
    c.Method("SnapClosed", &DailyRewardPopup::SnapClosed);
    c.Method("Reopen", &DailyRewardPopup::Reopen);
    c.Method("StartGrantRoutine", &DailyRewardPopup::StartGrantRoutine);
    c.Method("OnAnimationEvent", &DailyRewardPopup::OnAnimationEvent);
    // The scripts reach the test day settings as properties, hence the get_ and set_ names in
    // place of the C++ ones.
    c.Method("get_TestDayOverride", &DailyRewardPopup::GetTestDayOverride);
    c.Method("set_TestDayOverride", &DailyRewardPopup::SetTestDayOverride);
    c.Method("get_TestDayCount", &DailyRewardPopup::GetTestDayCount);
    c.Method("set_TestDayCount", &DailyRewardPopup::SetTestDayCount);
    c.Method("Awake", &DailyRewardPopup::Awake);
    c.Method("Start", &DailyRewardPopup::Start);
    c.Method("Update", &DailyRewardPopup::Update);
    c.Method("OnDestroy", &DailyRewardPopup::OnDestroy);
}
