// The district HUD's slide in and out on its animator, the panels put back to rest as it
// goes or a page changes, the tracker's contents hidden once the slide's clip has played,
// the badge's click, the refreshes of the shown page, the extra panel, and the count of
// the online session's pending items.

#include <initializer_list>
#include <string>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Online/OnlineSession.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// A null animator counts as being in none of the states, so callers can pass an optional animator
// unguarded. The search stops at the first state that matches.
bool InAnyOf(const Ref<NuvroEngine::Animator>& animator, std::initializer_list<const char*> states)
{
    if (animator == nullptr)
        return false;
    for (const char* state : states)
        if (Core::AnimatorHelper::IsInState(animator, System::String::New(state)))
            return true;
    return false;
}

// Switches off the part's whole game object, not just the component. A part that isn't set is
// skipped.
void Hide(const Ref<NuvroEngine::Component>& part)
{
    if (part != nullptr)
        part->gameObject()->SetActive(false);
}
} // namespace

// The animator's current state decides whether a call does anything. Showing a HUD that is already
// shown, or hiding one already hidden, returns before any play, refresh or coroutine.
void GameEvents::SetHudShown(bool shown, bool immediately)
{
    // A HUD without its animator slides the map's head-up display instead.
    if (HudAnimator == nullptr)
    {
        // This branch moves only the head-up display and then returns, so the badge, the panels
        // and the tracker keep their state.
        if (Ref<GameHud> hud = GameHud::Instance(); hud != nullptr)
        {
            const float fade = immediately ? 0.0f : GameHud::kFadeSeconds;
            shown ? hud->Show(fade) : hud->Hide(fade);
        }
        return;
    }
    // A normalized time of 1.0 on layer 0 enters the state at its end, so an immediate change
    // skips the visible slide.
    const auto play = [&](const char* state) {
        if (immediately)
            HudAnimator->Play(System::String::New(state), 0, 1.0f);
        else
            HudAnimator->Play(System::String::New(state));
    };
    if (shown)
    {
        if (!InAnyOf(HudAnimator, {kHudHiddenState, kHudNotifyState}))
            return;
        play(kHudShownState);
        // Hiding switched off the badge, its frame and the tracker's contents, so each showing is
        // followed by these refreshes.
        RefreshMessageBadge();
        RefreshMissionCounter();
        RestartTrackerIfShown();
        return;
    }
    // The notify state is in this list and in the one for showing, so from there the HUD can go
    // either way.
    if (!InAnyOf(HudAnimator, {kHudShownState, kHudNotifyState}))
        return;
    play(kHudHiddenState);
    // The badge and its frame are hidden directly because the quiet close in ResetPanelAnimators
    // does not announce itself, and so does not lead to OnExtraPanelClosing.
    Hide(BadgeFrame);
    Hide(Badge);
    ResetPanelAnimators();
    StartCoroutine(HideTrackerAfterClip());
}

// Plays a resting or closing state only on panels found open or opening. A panel already closing
// is left alone, as playing the state again would restart its clip.
void GameEvents::ResetPanelAnimators()
{
    // Opening the extra panel turns panning off, and a quiet close does not reach the handler that
    // turns it back on, so it is restored here.
    if (Ref<GameContext> context = Context(); context != nullptr && context->TouchCamera != nullptr)
        context->TouchCamera->set_PanEnabled(true);
    if (InAnyOf(MissionsPanelAnimator, {kMissionsOpenState, kMissionsShownState}))
        MissionsPanelAnimator->Play(System::String::New(kMissionsClosingState));
    if (InAnyOf(TrackerAnimator, {kTrackerShowState, kTrackerFillState}))
        TrackerAnimator->Play(System::String::New(kTrackerIdleState));
    if (InAnyOf(TaskPanelAnimator, {kTaskPanelOpenState, kTaskPanelShownState}))
        TaskPanelAnimator->Play(System::String::New(kTaskPanelClosingState));
    if (InAnyOf(LettersPanelAnimator, {kLettersOpenState, kLettersShownState}))
        LettersPanelAnimator->Play(System::String::New(kLettersClosingState));
    // The extra panel closes quietly: its closing is not announced.
    if (get_IsExtraPanelOpen())
        ExtraPanel->Close(false);
}

void GameEvents::OnBadgeClicked()
{
    if (Badge == nullptr)
        return;
    // Sprite and animator are read anew at each call, so the second test below sees whatever the
    // first branch left. A sprite without the pulse state does not count.
    const auto pulsesWith = [this](const char* sprite) {
        const Sprite2D::SpriteDefinition* shown = Badge->Sprite().CurrentDefinition();
        Ref<NuvroEngine::Animator> animator = Badge->GetComponent<NuvroEngine::Animator>();
        return shown != nullptr && shown->name == sprite && InAnyOf(animator, {kBadgePulseState});
    };
    if (pulsesWith(kMissionsBadgeSprite))
    {
        ShowMissionPage();
        OpenMissionPanel();
    }
    if (pulsesWith(kLetterBadgeSprite))
    {
        ShowMessagePage();
        OpenLettersPanel();
    }
}

void GameEvents::RefreshCurrentPage()
{
    // The page must be both the current one and active; otherwise nothing is refreshed.
    if (Page == kMissionPage && MissionPage != nullptr && MissionPage->activeSelf())
    {
        ResetTrackerAnimator();
        RunTracker();
    }
    if (Page == kTaskPage && TaskPage != nullptr && TaskPage->activeSelf())
        OpenTaskPanel();
}

void GameEvents::RefreshTracker()
{
    if (MissionPage == nullptr || !MissionPage->activeSelf())
        return;
    const Ref<System::Collections::Generic::List<Ref<Game::Missions::MissionEntry>>>& entries = Game::Figures::PlayerData::Instance()->get_ActiveMissions();
    // A missing list is treated like an empty one: the tracker goes to idle instead of running.
    if (entries.Get() == nullptr || entries->Count() == 0)
        ResetTrackerAnimator();
    else
        RunTracker();
}

void GameEvents::ResetTrackerAnimator()
{
    if (TrackerAnimator != nullptr)
        TrackerAnimator->Play(System::String::New(kTrackerIdleState), 0, 1.0f);
}

void GameEvents::OpenExtraPanel()
{
    // The page is switched first, so the toggle decides between opening and closing by the panel's
    // state after the switch.
    ShowExtraPage();
    ToggleExtraPanel();
}

void GameEvents::ToggleExtraPanel()
{
    Ref<GameContext> context = Context();
    if (context != nullptr && context->PathFinder != nullptr)
        context->PathFinder->StopWalk(true, true);
    if (ExtraPanel == nullptr)
        return;
    // A panel still playing its closing counts as closed, so toggling during that time opens it
    // again.
    if (ExtraPanel->gameObject()->activeSelf() && !ExtraPanel->IsClosing())
    {
        ExtraPanel->Close(true);
        return;
    }
    ExtraPanel->Open();
    if (BadgeFrame != nullptr)
    {
        BadgeFrame->gameObject()->SetActive(true);
        BadgeFrame->Sprite().SetSprite(kExtraFrameSprite);
    }
    if (Badge != nullptr)
    {
        Badge->gameObject()->SetActive(true);
        Badge->Sprite().SetSprite(kExtraBadgeSprite);
        if (Ref<NuvroEngine::Animator> animator = Badge->GetComponent<NuvroEngine::Animator>(); animator != nullptr)
            animator->Play(System::String::New(kBadgeOpenPanelState));
    }
    PlayHudSound(kExtraOpenSound);
    // Panning stays off while the panel is open. OnExtraPanelClosing or ResetPanelAnimators turns
    // it on again.
    if (context != nullptr && context->TouchCamera != nullptr)
        context->TouchCamera->set_PanEnabled(false);
}

void GameEvents::OnExtraPanelClosing()
{
    if (ExtraPanel == nullptr || !ExtraPanel->gameObject()->activeInHierarchy())
        return;
    Hide(Badge);
    Hide(BadgeFrame);
    PlayHudSound(kExtraCloseSound);
    if (Ref<GameContext> context = Context(); context != nullptr && context->TouchCamera != nullptr)
        context->TouchCamera->set_PanEnabled(true);
}

void GameEvents::HearExtraPanel(bool hear)
{
    if (ExtraPanel == nullptr)
        return;
    // The closing's start hides what the opening showed; its end brings the counts back.
    const Handler started(this, &GameEvents::OnExtraPanelClosing);
    // Both handlers are built anew on each call, so removing relies on handlers for the same
    // object and method comparing equal.
    const Handler finished(this, &GameEvents::RefreshMessagesAndCounter);
    if (hear)
    {
        ExtraPanel->add_ClosingStarted(started);
        ExtraPanel->add_ClosingFinished(finished);
    }
    else
    {
        ExtraPanel->remove_ClosingStarted(started);
        ExtraPanel->remove_ClosingFinished(finished);
    }
}

ScriptRuntime::IEnumerator GameEvents::HideTrackerAfterClip()
{
    Ref<NuvroEngine::AnimationClip> clip;
    if (HudAnimator != nullptr)
        if (Ref<ScriptRuntime::Array<NuvroEngine::AnimatorClipInfo>> clips = HudAnimator->GetCurrentAnimatorClipInfo(0); clips != nullptr && clips->Length() > 0)
            clip = (*clips)[0].clip();
    // With no clip to measure, the wait is a single frame; a clip of 0.5 seconds gives a wait of
    // 0.5 seconds.
    if (clip == nullptr)
        co_yield nullptr;
    else
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(clip->length());
    Hide(TrackerDescription);
    // A null array ends the loop before its first pass, and empty entries are skipped.
    for (int32_t i = 0; TrackerSlotGroups != nullptr && i < TrackerSlotGroups->Length(); ++i)
        if (const Ref<NuvroEngine::GameObject>& group = (*TrackerSlotGroups)[i]; group != nullptr)
            group->SetActive(false);
}

void GameEvents::RestartTrackerIfShown()
{
    if (MissionPage != nullptr && MissionPage->activeSelf())
        RunTracker();
}

void GameEvents::RefreshSessionCounter()
{
    const Online::MatchSession* session = Online::MatchSession::Current();
    const int32_t pending = session != nullptr ? session->PendingCount() : 0;
    // No session and a negative count both end here, like zero. The number is only hidden, so its
    // old text stays until a positive count replaces it.
    if (pending <= 0)
    {
        Hide(SessionCountValue);
        if (SessionCountLabel != nullptr)
            SessionCountLabel->set_text(System::String::New(Core::LocalizationService::GetText(kSessionNoneKey)));
        return;
    }
    if (SessionCountValue != nullptr)
    {
        // An earlier count of zero may have switched the number off, so it is switched on before
        // its text is set.
        SessionCountValue->gameObject()->SetActive(true);
        SessionCountValue->set_text(System::String::New(std::to_string(pending)));
    }
    // The count is at least 1 here, so 1 takes the singular text and 2 or more the plural.
    if (SessionCountLabel != nullptr)
        SessionCountLabel->set_text(System::String::New(Core::LocalizationService::GetText(pending < 2 ? kSessionOneKey : kSessionManyKey)));
}
} // namespace Game::Map
