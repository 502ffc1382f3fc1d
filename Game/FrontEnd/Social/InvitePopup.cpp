/*
 * Shows one pooled pop-up for a battle invitation or a friend request and carries the player's
 * answer to the online session. Control starts in the static show calls, which drop the request
 * unless the current screen allows it, then spawn or reuse the instance and fill it. A tap on the
 * notice leads to the invite window, to a one-button refusal or to the map's social panel. From
 * there the animations drive the flow: a window is closed by playing its hide state, and the end
 * event of that state decides whether a confirmation follows or the pop-up goes back to the pool.
 * The isOpen flag tells the notice's own hide event whether a window has taken over, so it must be
 * set before the notice is hidden.
 */
#include "Game/FrontEnd/Social/InvitePopup.h"

#include <string>

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/FrontEnd/Social/SocialRequestsPanel.h"
#include "Game/FrontEnd/Social/SocialScreens.h"
#include "Game/FrontEnd/Social/SocialWidgets.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Tower/TowerScreenEntry.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::FrontEnd
{
using Online::HasSender;
using ScriptRuntime::Ref;
using SocialWidgets::Listen;
using SocialWidgets::PlayState;
using SocialWidgets::Relay;
using SocialWidgets::SetLocalText;
using SocialWidgets::SetOutsideText;

namespace
{
constexpr const char* kOpeningInviteLog = "InvitePopup: opening a battle invitation";
constexpr const char* kOpeningFriendRequestLog = "InvitePopup: opening a friend request";
constexpr const char* kNoPopupLog = "InvitePopup: the pop-up could not be spawned";

// The pop-up now in use, or null. Show sets it, Release clears it when the released object is the
// one held, and ResetStatics clears it unconditionally.
ScriptRuntime::RunObject<InvitePopup> s_InvitePopupInstance;

// The set-up modes and tutorial step kinds of multiplayer battles, which no pop-up
// interrupts, and the ones in which the window may open at once.
bool IsMultiplayerKind(int32_t kind)
{
    // Kind 2 lies in neither this range nor the one below, so a notice may appear there but a tap
    // on it ends in the not-now confirmation.
    return kind >= 3 && kind <= 5;
}
bool OpensAtOnce(int32_t kind)
{
    return kind == 0 || kind == 1;
}

// Sets both the component's flag and the flag of the UI item behind it, so the two never disagree
// after a call. A missing button is ignored.
void SetButtonEnabled(const InvitePopup::ButtonRef& button, bool enabled)
{
    if (button == nullptr)
        return;
    button->set_enabled(enabled);
    button->Item().SetEnabled(enabled);
}

void SetShown(const InvitePopup::ButtonRef& button, bool shown)
{
    if (button != nullptr)
        button->gameObject()->SetActive(shown);
}

void SetActive(const Ref<NuvroEngine::GameObject>& gameObject, bool active)
{
    if (gameObject != nullptr)
        gameObject->SetActive(active);
}

// The animator's object starts at zero scale. Nothing in this class scales it up again, so growing
// the window is left to its animation.
void ScaleToNothing(const Ref<NuvroEngine::Animator>& animator)
{
    if (animator != nullptr)
        animator->transform()->set_localScale(NuvroEngine::Vector3{});
}

bool IsHideFinished(const Ref<NuvroEngine::AnimationEvent>& animationEvent)
{
    return SocialWidgets::IsMarker(animationEvent, InvitePopup::kHideFinishedEvent);
}

bool BattleRuns()
{
    return IFrontEndContext::Current().BattleMode() != IFrontEndContext::kNoBattle;
}

} // namespace

// Gives a null reference while no pop-up is out, so callers outside Show have to test it.
Ref<InvitePopup> InvitePopup::get_Instance()
{
    return Ref<InvitePopup>(s_InvitePopupInstance.Get());
}

void InvitePopup::ResetStatics()
{
    s_InvitePopupInstance.Clear();
}

void InvitePopup::ShowBattleInvite(Ref<Online::BattleInvitation> invitation)
{
    Show(std::move(invitation), nullptr);
}

void InvitePopup::ShowFriendRequest(Ref<Online::FriendRequest> request)
{
    Show(nullptr, std::move(request));
}

// Both callers pass exactly one of the two records and null for the other. A request that arrives
// where CanShow refuses is dropped here, with no queue to show it later.
void InvitePopup::Show(Ref<Online::BattleInvitation> invitation, Ref<Online::FriendRequest> request)
{
    if (!CanShow())
        return;
    // A pop-up already out is reused, so a second request replaces the first in the same object.
    // For example, an invitation followed by a friend request leaves only the friend request on
    // display.
    if (s_InvitePopupInstance.Get() == nullptr)
    {
        Ref<InvitePopup> spawned = Core::ObjectPool::Spawn<InvitePopup>(System::String::New(kPrefabPath), NuvroEngine::Vector3{}, true);
        if (spawned == nullptr)
        {
            NuvroEngine::Debug::LogError(System::String::New(kNoPopupLog));
            return;
        }
        s_InvitePopupInstance.Set(spawned);
    }
    get_Instance()->Init(std::move(invitation), std::move(request));
}

// False while only the notice is showing. It turns true once the invite window or the not-now
// confirmation has opened.
bool InvitePopup::IsOpen()
{
    const InvitePopup* popup = s_InvitePopupInstance.Get();
    return popup != nullptr && popup->isOpen;
}

// Decides whether the notice may appear at all. Loading scenes and the battle lobby refuse first,
// whatever else is open; after that one screen that allows it is enough. A map blocked by its
// panel or by the title transition does not refuse by itself, it falls through to the later
// checks.
bool InvitePopup::CanShow()
{
    const ISocialScreens& screens = ISocialScreens::Current();
    if (!SceneLoader::SceneReady() || screens.BattleLobbyExists())
        return false;
    if (screens.HasMapScene() && screens.HasMapMenuHost())
    {
        Ref<SocialRequestsPanel> panel = screens.MapSocialPanel();
        const bool panelShown = panel != nullptr && panel->gameObject()->activeInHierarchy();
        const ITitleTransitionManager* title = ITitleTransitionManager::Instance();
        if (!panelShown && (title == nullptr || !title->IsTransitioning()))
            return true;
    }
    // The no-battle value is tested on its own because IsMultiplayerKind only knows the range 3 to
    // 5 and would not exclude it. Mode 0 passes, mode 4 goes on to the next check.
    const int32_t mode = IFrontEndContext::Current().BattleMode();
    if (mode != IFrontEndContext::kNoBattle && !IsMultiplayerKind(mode))
        return true;
    const int32_t step = screens.TutorialStepKind();
    if (step != ISocialScreens::kNoTutorialStep && !IsMultiplayerKind(step))
        return true;
    return screens.TowerScreenOpen() || screens.LoadoutHubOpen() || screens.BlindBoxMachineOpen() || screens.FigureViewerOpen();
}

// Stricter than CanShow: it is asked at the tap and decides between the invite window and the
// not-now confirmation. The screen may have changed since the notice appeared, so the answer given
// by CanShow is not enough.
bool InvitePopup::CanOpenNow()
{
    // A running tutorial step overrules every screen below, so this test has to stay first.
    const ISocialScreens& screens = ISocialScreens::Current();
    if (screens.TutorialRunsStep())
        return false;
    if (screens.HasMapScene() && !screens.MapWindowOpen() && !screens.HudBusy() && !screens.MapOverlayBusy())
        return true;
    const int32_t mode = IFrontEndContext::Current().BattleMode();
    if (mode != IFrontEndContext::kNoBattle && OpensAtOnce(mode))
        return true;
    const int32_t step = screens.TutorialStepKind();
    if (step != ISocialScreens::kNoTutorialStep && OpensAtOnce(step))
        return true;
    if (screens.TowerScreenOpen())
        return true;
    // A hub being dragged does not count as open here, but the checks after it can still allow the
    // window.
    if (screens.LoadoutHubOpen() && !screens.LoadoutHubDragging())
        return true;
    return screens.BlindBoxMachineOpen() || screens.FigureViewerOpen();
}

// Puts the pop-up into its starting state for a new record. It does not subscribe to anything, as
// that belongs to OnEnable, so it can run again on a pop-up that is already active without
// doubling the listeners.
void InvitePopup::Init(Ref<Online::BattleInvitation> invitation_, Ref<Online::FriendRequest> request)
{
    isOpen = false;
    // A pop-up taken again starts without the earlier invitation's answer.
    pendingInviteAccept = false;
    // Both flags are read before the moves below, since the parameters should not be relied on
    // once moved from.
    const bool withRequest = request != nullptr;
    const bool withInvitation = invitation_ != nullptr;
    invitation = std::move(invitation_);
    friendRequest = std::move(request);
    SetActive(friendRequestContent, withRequest);
    SetActive(inviteContent, withInvitation);
    // Layer 0 and time 0 start the show state from its beginning, also when a reused pop-up is
    // already in it.
    if (rootAnimator != nullptr)
        rootAnimator->Play(System::String::New(kShowState), 0, 0.0f);
}

void InvitePopup::OnEnable()
{
    Subscribe(true);
    // A pop-up coming back from the pool may still have its backdrop active from the last use. It
    // is made transparent and switched off until FadeBackdrop needs it.
    if (backdrop != nullptr)
    {
        backdrop->Sprite().SetColor(Sprite2D::Color{0.0f, 0.0f, 0.0f, 0.0f});
        backdrop->gameObject()->SetActive(false);
    }
}

void InvitePopup::OnDisable()
{
    Subscribe(false);
}

// Adds or removes all listeners through one list, so that both directions stay matched. A new
// button or relay belongs here once and is then covered by OnEnable and OnDisable alike.
void InvitePopup::Subscribe(bool subscribe)
{
    // HideNotification leaves this button disabled, so a pop-up taken from the pool again needs it
    // switched back on.
    if (subscribe)
        SetButtonEnabled(openButton, true);
    // Lambdas cannot be compared with each other, so each button passes its own integer member
    // along to identify its listener.
    Listen(subscribe, openButton, m_OpenHandler, [this] { OnOpenTapped(); });
    Relay(subscribe, rootEvents, Core::AnimatorHelper::SoundEventHandler(this, &InvitePopup::OnNotificationEvent));
    Relay(subscribe, inviteWindowEvents, Core::AnimatorHelper::SoundEventHandler(this, &InvitePopup::OnInviteWindowEvent));
    Relay(subscribe, confirmWindowEvents, Core::AnimatorHelper::SoundEventHandler(this, &InvitePopup::OnConfirmWindowEvent));
    Listen(subscribe, acceptButton, m_AcceptHandler, [this] { OnAccept(); });
    Listen(subscribe, declineButton, m_DeclineHandler, [this] { OnDecline(); });
    Listen(subscribe, confirmOkButton, m_OkHandler, [this] { OnConfirmOk(); });
    Listen(subscribe, confirmYesButton, m_YesHandler, [this] { OnConfirmYes(); });
    Listen(subscribe, confirmNoButton, m_NoHandler, [this] { OnConfirmNo(); });

    // This handler is built anew on each call, so removing it relies on a match by object and
    // method and not on keeping the first copy.
    const PauseMenu::Handler dismiss(this, &InvitePopup::Dismiss);
    if (subscribe)
    {
        // The menu and panel are stored when they are subscribed to, because the screens may hand
        // out other objects, or none, by the time the pop-up is disabled. Removal then goes to the
        // same objects that got the handler.
        const ISocialScreens& screens = ISocialScreens::Current();
        if (screens.HasHud())
            if ((m_ListenedPauseMenu = screens.HudPauseMenu()) != nullptr)
                m_ListenedPauseMenu->add_TitleRequested(dismiss);
        if (screens.HasMapMenuHost())
            if ((m_ListenedSocialPanel = screens.MapSocialPanel()) != nullptr)
                m_ListenedSocialPanel->add_Opened(SocialRequestsPanel::Handler(this, &InvitePopup::Dismiss));
        return;
    }
    if (m_ListenedPauseMenu != nullptr)
        m_ListenedPauseMenu->remove_TitleRequested(dismiss);
    if (m_ListenedSocialPanel != nullptr)
        m_ListenedSocialPanel->remove_Opened(SocialRequestsPanel::Handler(this, &InvitePopup::Dismiss));
    m_ListenedPauseMenu = nullptr;
    m_ListenedSocialPanel = nullptr;
}

// Chooses among three outcomes: the map's social panel, the invite window, or the not-now
// confirmation.
void InvitePopup::OnOpenTapped()
{
    ISocialScreens& screens = ISocialScreens::Current();
    // On the map nothing is hidden and isOpen stays false. The notice goes away through Dismiss
    // when the listened panel reports that it opened. An active dialogue skips this branch and
    // uses the pop-up's own windows.
    if (screens.HasHud() && screens.HasMapMenuHost() && !screens.DialogueActive())
    {
        Ref<PauseMenu> pauseMenu = screens.HudPauseMenu();
        if (pauseMenu != nullptr && pauseMenu->gameObject()->activeInHierarchy())
            pauseMenu->Resume();
        screens.OpenSocialRequests();
        return;
    }
    if (BattleRuns())
        if (Ref<Core::PersistentAppManager> manager = Core::PersistentAppManager::Instance(); manager != nullptr)
            manager->Pause();
    if (CanOpenNow())
        OpenInviteWindow();
    else
        OpenConfirm(kNotNowConfirm);
}

// Fades from the sprite's present alpha, so a call in the middle of another fade continues from
// where that one stood.
void InvitePopup::FadeBackdrop(float alpha, float duration)
{
    if (backdrop == nullptr)
        return;
    backdrop->gameObject()->SetActive(true);
    Sprite2D::Sprite& sprite = backdrop->Sprite();
    // The earlier fade on this sprite has to end first, or a fade in and a fade out would both
    // write the alpha.
    Tweening::TweenHost::Manager().Kill(&sprite);
    // Unscaled time lets the fade run while the game is paused. At time scale 0 a scaled fade
    // would never leave its starting value.
    if (Tweening::FadeTween fade = Tweening::Fade(sprite, alpha, duration))
        fade->SetUnscaled(true);
}

void InvitePopup::OpenInviteWindow()
{
    // Set before HideNotification, since the end of the notice's hide releases any pop-up that is
    // not marked open.
    isOpen = true;
    SetActive(inviteWindow, true);
    ScaleToNothing(inviteWindowAnimator);
    FadeBackdrop(kBackdropAlpha, kBackdropInTime);
    HideNotification();
    // The invitation is looked at before the friend request, in the same order as in the answer
    // methods. With no sender in either record the texts keep what they had.
    if (HasSender(invitation.Get()))
    {
        NuvroEngine::Debug::Log(System::String::New(kOpeningInviteLog));
        const Online::MatchSession* session = Online::MatchSession::Current();
        Ref<Online::FriendEntry> sender = session != nullptr ? session->FindFriend(invitation->senderId.Get()) : nullptr;
        // A sender not among the friends shows by its id.
        SetOutsideText(senderNameText, sender != nullptr ? sender->name : invitation->senderId);
        SetLocalText(messageText, kInviteMessageKey);
        SetLocalText(titleText, kInviteTitleKey);
    }
    else if (HasSender(friendRequest.Get()))
    {
        NuvroEngine::Debug::Log(System::String::New(kOpeningFriendRequestLog));
        // Names come from other players and go through SetOutsideText, which shows them as
        // written. The title and message are keys for the game's own texts and use SetLocalText.
        SetOutsideText(senderNameText, friendRequest->senderName);
        SetLocalText(messageText, kFriendRequestMessageKey);
        SetLocalText(titleText, kFriendRequestTitleKey);
    }
}

// Opens the confirmation window for types 0 to 2 and raises an exception for others, such as -1 or
// 3, before anything is shown. The type picks the text, the buttons and whether the backdrop has
// to be faded in.
void InvitePopup::OpenConfirm(int32_t type)
{
    if (type < kFriendAddedConfirm || type > kAcceptConfirm)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", "Specified argument was out of the range of valid values.\nParameter name: type");
    SetActive(confirmWindow, true);
    ScaleToNothing(confirmWindowAnimator);
    const char* key = kFriendAddedKey;
    switch (type)
    {
    // The backdrop needs no fade here, because CloseInviteWindow left it up for this case.
    case kFriendAddedConfirm:
        break;
    // This type is reached straight from the tap, without the invite window. It therefore has to
    // mark the pop-up open and hide the notice itself, in that order.
    case kNotNowConfirm:
        isOpen = true;
        FadeBackdrop(kBackdropAlpha, kBackdropInTime);
        HideNotification();
        key = kNotNowKey;
        break;
    // Only the accept confirmation reaches this, given the range check above. CloseInviteWindow
    // has already sent the backdrop towards zero by now, so it is faded in again.
    default:
        FadeBackdrop(kBackdropAlpha, kBackdropInTime);
        key = kConfirmAcceptKey;
        break;
    }
    const bool twoButtons = type == kAcceptConfirm;
    SetShown(confirmOkButton, !twoButtons);
    SetShown(confirmYesButton, twoButtons);
    SetShown(confirmNoButton, twoButtons);
    SetLocalText(confirmText, key);
}

void InvitePopup::HideNotification()
{
    if (rootAnimator != nullptr)
    {
        // The hide state depends on where the animator is: from the show state it plays the
        // matching hide, from anywhere else the general one.
        const bool showing = Core::AnimatorHelper::IsInState(rootAnimator, System::String::New(kShowState));
        rootAnimator->Play(System::String::New(showing ? kHideFromShowState : kHideState));
    }
    SetButtonEnabled(openButton, false);
}

// Sends the answer, except for an invitation during a tower battle. That one is only remembered,
// and OnConfirmYes sends it after the player has agreed in the second window.
void InvitePopup::OnAccept()
{
    Online::MatchSession* session = Online::MatchSession::Current();
    if (HasSender(invitation.Get()))
    {
        if (Tower::TowerScreen::IsTowerBattle())
            pendingInviteAccept = true;
        else if (session != nullptr)
            session->AcceptInvitation(invitation->senderId.Get());
    }
    else if (HasSender(friendRequest.Get()) && session != nullptr)
        session->AcceptFriendRequest(friendRequest->senderId.Get());
    CloseInviteWindow();
}

// The answer is sent before the window closes because CloseInviteWindow reads the request's state
// to choose whether the backdrop fades. Without a session the window still closes.
void InvitePopup::OnDecline()
{
    if (Online::MatchSession* session = Online::MatchSession::Current())
    {
        if (HasSender(invitation.Get()))
            session->DeclineInvitation(invitation->senderId.Get());
        else if (HasSender(friendRequest.Get()))
            session->DeclineFriendRequest(friendRequest->senderId.Get());
    }
    CloseInviteWindow();
}

void InvitePopup::CloseInviteWindow()
{
    // An answered friend request that was not declined keeps the backdrop for the
    // confirmation that follows.
    if (!(HasSender(friendRequest.Get()) && friendRequest->state != Online::FriendRequest::kDeclined))
        FadeBackdrop(0.0f, kBackdropOutTime);
    // The window stays active while it hides. OnInviteWindowEvent switches it off and picks the
    // next step when the hide state ends.
    PlayState(inviteWindowAnimator, kWindowHideState);
}

void InvitePopup::OnConfirmOk()
{
    CloseConfirm();
}

// Sends the acceptance only if OnAccept held one back.
void InvitePopup::OnConfirmYes()
{
    if (HasSender(invitation.Get()) && pendingInviteAccept)
        if (Online::MatchSession* session = Online::MatchSession::Current())
            session->AcceptInvitation(invitation->senderId.Get());
    CloseConfirm();
}

// Turns the held acceptance into a decline. This button is shown only for the accept confirmation,
// so no check of the held flag is needed.
void InvitePopup::OnConfirmNo()
{
    if (HasSender(invitation.Get()))
        if (Online::MatchSession* session = Online::MatchSession::Current())
            session->DeclineInvitation(invitation->senderId.Get());
    CloseConfirm();
}

void InvitePopup::CloseConfirm()
{
    FadeBackdrop(0.0f, kBackdropOutTime);
    PlayState(confirmWindowAnimator, kWindowHideState);
}

// Called when the pause menu asks for the title or the social panel opens. It only starts the
// hide; the release follows from the notice's end event, and only if no window is open.
void InvitePopup::Dismiss()
{
    HideNotification();
}

void InvitePopup::OnNotificationEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    // An open pop-up is released by its windows, not by the notification's hide.
    if (IsHideFinished(animationEvent) && !isOpen)
        Release();
}

// Decides what follows once the invite window is gone: the friend-added text for an accepted
// request, the question for a held acceptance, or the release. Other animation events are ignored.
void InvitePopup::OnInviteWindowEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (!IsHideFinished(animationEvent))
        return;
    SetActive(inviteWindow, false);
    if (HasSender(friendRequest.Get()) && friendRequest->state == Online::FriendRequest::kAccepted)
        OpenConfirm(kFriendAddedConfirm);
    else if (HasSender(invitation.Get()) && pendingInviteAccept && Tower::TowerScreen::IsTowerBattle())
        OpenConfirm(kAcceptConfirm);
    else
        Release();
}

void InvitePopup::OnConfirmWindowEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (!IsHideFinished(animationEvent))
        return;
    SetActive(confirmWindow, false);
    Release();
}

// Ends the pop-up's use. The instance is cleared at once, so the next request spawns from the pool
// instead of reusing an object on its way back.
void InvitePopup::Release()
{
    isOpen = false;
    Core::ObjectPool::Release(gameObject());
    // The comparison keeps a pop-up that is no longer the instance from clearing the entry of its
    // successor.
    if (s_InvitePopupInstance.Get() == this)
        s_InvitePopupInstance.Clear();
}
} // namespace Game::FrontEnd

// Registers the class with the script runtime by name. The strings are separate from the C++
// identifiers, as with IsOpen, which is registered as get_IsOpen, so renaming a member does not
// rename its entry.
NUVRO_SCRIPT_CLASS(Game::FrontEnd::InvitePopup, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "InvitePopup")
{
    using Game::FrontEnd::InvitePopup;
    // Marks state that belongs to one showing, such as the records and the flags, as private and
    // not serialized. The fields registered without it are the references to the pop-up's objects
    // and components.
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("inviteContent", &InvitePopup::inviteContent);
    c.Field("friendRequestContent", &InvitePopup::friendRequestContent);
    c.Field("openButton", &InvitePopup::openButton);
    c.Field("rootAnimator", &InvitePopup::rootAnimator);
    c.Field("rootEvents", &InvitePopup::rootEvents);
    c.Field("backdrop", &InvitePopup::backdrop);
    c.Field("inviteWindow", &InvitePopup::inviteWindow);
    c.Field("inviteWindowAnimator", &InvitePopup::inviteWindowAnimator);
    c.Field("inviteWindowEvents", &InvitePopup::inviteWindowEvents);
    c.Field("senderNameText", &InvitePopup::senderNameText);
    c.Field("messageText", &InvitePopup::messageText);
    c.Field("titleText", &InvitePopup::titleText);
    c.Field("acceptButton", &InvitePopup::acceptButton);
    c.Field("declineButton", &InvitePopup::declineButton);
    c.Field("confirmWindow", &InvitePopup::confirmWindow);
    c.Field("confirmWindowAnimator", &InvitePopup::confirmWindowAnimator);
    c.Field("confirmWindowEvents", &InvitePopup::confirmWindowEvents);
    c.Field("confirmText", &InvitePopup::confirmText);
    c.Field("confirmOkButton", &InvitePopup::confirmOkButton);
    c.Field("confirmYesButton", &InvitePopup::confirmYesButton);
    c.Field("confirmNoButton", &InvitePopup::confirmNoButton);
    c.Field("invitation", &InvitePopup::invitation, kRunState);
    c.Field("friendRequest", &InvitePopup::friendRequest, kRunState);
    c.Field("isOpen", &InvitePopup::isOpen, kRunState);
    c.Field("pendingInviteAccept", &InvitePopup::pendingInviteAccept, kRunState);
    c.Field("m_ListenedPauseMenu", &InvitePopup::m_ListenedPauseMenu, kRunState);
    c.Field("m_ListenedSocialPanel", &InvitePopup::m_ListenedSocialPanel, kRunState);
    c.Method("get_Instance", &InvitePopup::get_Instance);
    c.Method("ShowBattleInvite", &InvitePopup::ShowBattleInvite);
    c.Method("ShowFriendRequest", &InvitePopup::ShowFriendRequest);
    c.Method("get_IsOpen", &InvitePopup::IsOpen);
    c.Method("CanShow", &InvitePopup::CanShow);
    c.Method("CanOpenNow", &InvitePopup::CanOpenNow);
    c.Method("Init", &InvitePopup::Init);
    c.Method("OnEnable", &InvitePopup::OnEnable).Virtual();
    c.Method("OnDisable", &InvitePopup::OnDisable).Virtual();
    c.Method("OnOpenTapped", &InvitePopup::OnOpenTapped);
    c.Method("OnAccept", &InvitePopup::OnAccept);
    c.Method("OnDecline", &InvitePopup::OnDecline);
    c.Method("OnConfirmOk", &InvitePopup::OnConfirmOk);
    c.Method("OnConfirmYes", &InvitePopup::OnConfirmYes);
    c.Method("OnConfirmNo", &InvitePopup::OnConfirmNo);
    c.Method("Dismiss", &InvitePopup::Dismiss);
    c.Method("OpenConfirm", &InvitePopup::OpenConfirm);
    c.Method("OnNotificationEvent", &InvitePopup::OnNotificationEvent);
    c.Method("OnInviteWindowEvent", &InvitePopup::OnInviteWindowEvent);
    c.Method("OnConfirmWindowEvent", &InvitePopup::OnConfirmWindowEvent);
}
