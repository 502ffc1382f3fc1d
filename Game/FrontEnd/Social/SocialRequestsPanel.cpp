/*
 * Runs a pop-up that moves between a main, a request and a result view, with the view field naming
 * the current one and the closing flag saying that the whole panel is going away. Showing a view
 * activates and fills it at once, while leaving one only starts its closing animation, whose
 * marker event then decides what follows. Accept and Decline send their answer to the session
 * before that animation ends, and Accept picks the next view by changing the view field early.
 * Enabling the panel connects its buttons and animation relays; disabling it disconnects them and
 * clears the closing flag.
 */
#include "Game/FrontEnd/Social/SocialRequestsPanel.h"

#include <string>

#include "Game/FrontEnd/Social/SocialWidgets.h"
#include "Game/Online/Invites/InviteList.h"
#include "Game/Online/OnlineSession.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;
using SocialWidgets::Listen;
using SocialWidgets::PlayState;
using SocialWidgets::Relay;
using SocialWidgets::SetLocalText;
using SocialWidgets::SetOutsideText;
using SocialWidgets::SetText;

namespace
{
constexpr const char* kShowingInviteLog = "SocialRequestsPanel: showing a battle invitation";
constexpr const char* kShowingFriendRequestLog = "SocialRequestsPanel: showing a friend request";
constexpr const char* kAcceptInviteLog = "SocialRequestsPanel: accepting the battle invitation";
constexpr const char* kAcceptFriendLog = "SocialRequestsPanel: friend request accepted";
constexpr const char* kResultLog = "SocialRequestsPanel: showing the result";
constexpr const char* kBackToMainLog = "SocialRequestsPanel: back to the main view";
constexpr const char* kClosedLog = "SocialRequestsPanel: closed from the request view";

void Log(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}

// Switches a view's object on and shrinks it to zero scale, so nothing is visible until the
// opening animation scales it up. A null root is ignored, so callers may pass an unset reference.
void OpenView(NuvroEngine::GameObject* root)
{
    if (root == nullptr)
        return;
    root->SetActive(true);
    root->transform()->set_localScale(NuvroEngine::Vector3{});
}

// Tells the marker that ends a closing animation from the other events that come through the same
// relay.
bool IsClosingMarker(const Ref<NuvroEngine::AnimationEvent>& animationEvent)
{
    return SocialWidgets::IsMarker(animationEvent, SocialRequestsPanel::kClosingMarker);
}
} // namespace

// Opened is raised last, so its handlers find the main view active and its texts already filled.
void SocialRequestsPanel::Open()
{
    ShowMain();
    Opened.Invoke();
}

// Starts the closing animation of the current view and leaves the switch-off to that view's marker
// event. Closed is raised at once when notify is set, so its handlers run while the panel is still
// active and animating.
void SocialRequestsPanel::Close(bool notify)
{
    // An inactive panel has no animation to wait for. Setting the flag here anyway would leave it
    // standing until the next OnDisable, and the next view to finish closing would take the whole
    // panel down.
    if (gameObject()->activeInHierarchy())
    {
        closing = true;
        PlayState(CurrentViewAnimator(), kCloseState);
    }
    if (notify)
        Closed.Invoke();
}

// Maps the view field to the animator that has to play the closing state; a value other than the
// request or result view falls back to the main view.
Ref<NuvroEngine::Animator> SocialRequestsPanel::CurrentViewAnimator() const
{
    switch (view)
    {
    case kRequestView:
        return requestViewAnimator;
    case kResultView:
        return resultViewAnimator;
    default:
        return mainView;
    }
}

// Opens the main view and fills it from the session. It serves both the first opening and each
// return from another view, so the summary and the list are brought up to date every time.
void SocialRequestsPanel::ShowMain()
{
    view = kMainView;
    if (mainView != nullptr)
        OpenView(mainView->gameObject().Get());
    PlayState(mainView, kOpenState);
    // Without a session the three texts keep what they showed before, but the view still opens and
    // the list is still refreshed.
    if (const Online::MatchSession* session = Online::MatchSession::Current())
    {
        SetText(nameText, session->PlayerName());
        std::string count = kCountFormat;
        // The 3 is the length of "{0}", so a count of 7 turns "{0}/50" into "7/50". The
        // placeholder must stay in the format: without it find returns npos and replace throws
        // std::out_of_range.
        count.replace(count.find("{0}"), 3, std::to_string(session->SummaryCount()));
        SetText(countText, System::String::New(count));
        SetText(numberText, System::String::New(std::to_string(session->SummaryNumber())));
    }
    if (requestList != nullptr)
        requestList->Refresh();
}

// Picks one record to answer and shows its sender and texts. A pending battle invitation goes
// before any friend request, and exactly the record left in currentInvite or currentFriendRequest
// is what Accept and Decline act on later.
void SocialRequestsPanel::ShowRequest()
{
    view = kRequestView;
    OpenView(requestView.Get());
    // Fresh blank records: the ones held last time may be the session's own, whose ids
    // must not be blanked.
    currentInvite = ScriptRuntime::New<Online::BattleInvitation>();
    currentInvite->senderId = System::String::New("");
    currentFriendRequest = ScriptRuntime::New<Online::FriendRequest>();
    currentFriendRequest->senderId = System::String::New("");
    const Online::MatchSession* session = Online::MatchSession::Current();
    // The view is already active here, so without a session it stays open with its previous texts.
    if (session == nullptr)
        return;
    const std::vector<Ref<Online::BattleInvitation>> invitations = session->PendingInvitations();
    if (invitations.empty())
    {
        // Cleared before the search, so that finding no pending request leaves null, which the
        // sender check below treats as nothing to show.
        currentFriendRequest = nullptr;
        for (const Ref<Online::FriendRequest>& request : session->FriendRequests())
            if (request != nullptr && request->state == Online::FriendRequest::kPending)
            {
                // The first pending request wins: with p-40 declined and p-42 pending, p-42 is
                // taken. This is the session's own record and not a copy.
                currentFriendRequest = request;
                break;
            }
    }
    else
        currentInvite = invitations.front();

    // No invitation was taken, so the friend request is tried; if that has no sender either, the
    // texts stay untouched.
    if (!Online::HasSender(currentInvite.Get()))
    {
        if (!Online::HasSender(currentFriendRequest.Get()))
            return;
        Log(kShowingFriendRequestLog);
        SetOutsideText(senderText, currentFriendRequest->senderName);
        SetLocalText(titleText, kFriendRequestTitleKey);
        SetLocalText(bodyText, kFriendRequestBodyKey);
        return;
    }
    Log(kShowingInviteLog);
    // A sender not among the friends shows by its id.
    Ref<Online::FriendEntry> sender = session->FindFriend(currentInvite->senderId.Get());
    // Names and ids come from other players, so they go through SetOutsideText, which shows tags
    // in them as written, while titles and bodies are looked up by key.
    SetOutsideText(senderText, sender != nullptr ? sender->name : currentInvite->senderId);
    SetLocalText(titleText, kInviteTitleKey);
    SetLocalText(bodyText, kInviteBodyKey);
}

void SocialRequestsPanel::ShowResult()
{
    Log(kResultLog);
    view = kResultView;
    OpenView(resultView.Get());
    SetLocalText(resultText, kResultKey);
}

// Answers the shown record and starts closing the request view. The view field tells
// OnRequestViewEvent where to go: an invitation leaves it at the request view, which leads back to
// the main view, while a friend request moves it on to the result view.
void SocialRequestsPanel::Accept()
{
    const bool holdsRequest = Online::HasSender(currentFriendRequest.Get());
    Log(std::string("SocialRequestsPanel: accepting, friend request held: ") + (holdsRequest ? "yes" : "no"));
    Online::MatchSession* session = Online::MatchSession::Current();
    // The invitation is tested first, in the same order as ShowRequest chose it.
    if (Online::HasSender(currentInvite.Get()))
    {
        Log(kAcceptInviteLog);
        if (session != nullptr)
            session->AcceptInvitation(currentInvite->senderId.Get());
    }
    else if (holdsRequest)
    {
        if (session != nullptr)
            session->AcceptFriendRequest(currentFriendRequest->senderId.Get());
        Log(kAcceptFriendLog);
        // Set before the animation ends, because OnRequestViewEvent reads it when the marker
        // arrives. The result view itself is not activated until then.
        view = kResultView;
    }
    PlayState(requestViewAnimator, kCloseState);
}

// Works like Accept but leaves the view field alone, so the closing marker leads back to the main
// view after either kind of answer.
void SocialRequestsPanel::Decline()
{
    Online::MatchSession* session = Online::MatchSession::Current();
    if (session != nullptr)
    {
        if (Online::HasSender(currentInvite.Get()))
            session->DeclineInvitation(currentInvite->senderId.Get());
        else if (Online::HasSender(currentFriendRequest.Get()))
            session->DeclineFriendRequest(currentFriendRequest->senderId.Get());
    }
    // Played even when there was nothing to answer, so the button still takes the player out of
    // the view.
    PlayState(requestViewAnimator, kCloseState);
}

void SocialRequestsPanel::Deactivate()
{
    gameObject()->SetActive(false);
}

// Needs no look at the closing flag: in this class the main view plays its closing state only from
// Close, so its marker means that the whole panel goes off.
void SocialRequestsPanel::OnMainViewEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (IsClosingMarker(animationEvent))
        Deactivate();
}

// Hides the finished request view, then takes one of three ways: off with the whole panel, on to
// the result view, or back to the main view.
void SocialRequestsPanel::OnRequestViewEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (!IsClosingMarker(animationEvent))
        return;
    if (requestView != nullptr)
        requestView->SetActive(false);
    // Tested before the view field, so a panel being closed does not open another view.
    if (closing)
    {
        Log(kClosedLog);
        Deactivate();
        return;
    }
    if (view == kResultView)
        ShowResult();
    else
    {
        Log(kBackToMainLog);
        ShowMain();
    }
}

// The result view has one way on, back to the main view, unless the whole panel is closing.
void SocialRequestsPanel::OnResultViewEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (!IsClosingMarker(animationEvent))
        return;
    if (resultView != nullptr)
        resultView->SetActive(false);
    if (closing)
        Deactivate();
    else
        ShowMain();
}

void SocialRequestsPanel::OnEnable()
{
    Subscribe(true);
}

void SocialRequestsPanel::OnDisable()
{
    Subscribe(false);
    // Cleared here and not in Deactivate, so the flag is also reset when something else switches
    // the panel off in the middle of closing.
    closing = false;
}

// Connects or disconnects everything through one list, so that whatever OnEnable adds, OnDisable
// takes away again. A new button or relay belongs here, with a handler field of its own for a
// button.
void SocialRequestsPanel::Subscribe(bool subscribe)
{
    Listen(subscribe, closeButton, m_CloseHandler, [this] { Close(true); });
    Listen(subscribe, closeButtonAlt, m_CloseAltHandler, [this] { Close(true); });
    Listen(subscribe, extraButton, m_ExtraHandler, [this] { ButtonPressed.Invoke(); });
    Listen(subscribe, acceptButton, m_AcceptHandler, [this] { Accept(); });
    Listen(subscribe, declineButton, m_DeclineHandler, [this] { Decline(); });
    Listen(subscribe, resultOkButton, m_ResultOkHandler, [this] { PlayState(resultViewAnimator, kCloseState); });
    // The delegate is built anew on each call from the same object and method, for adding as well
    // as for removing.
    Relay(subscribe, mainViewEvents, Core::AnimatorHelper::SoundEventHandler(this, &SocialRequestsPanel::OnMainViewEvent));
    Relay(subscribe, requestViewEvents, Core::AnimatorHelper::SoundEventHandler(this, &SocialRequestsPanel::OnRequestViewEvent));
    Relay(subscribe, resultViewEvents, Core::AnimatorHelper::SoundEventHandler(this, &SocialRequestsPanel::OnResultViewEvent));
}
} // namespace Game::FrontEnd

namespace
{
// The three events are not registered as fields below, so this hands the references held by their
// handlers to the visitor. An event added to the panel needs a line here too.
void TraverseSocialRequestsPanel(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* panel = static_cast<Game::FrontEnd::SocialRequestsPanel*>(object);
    panel->ButtonPressed.VisitReferences(visitor);
    panel->Closed.VisitReferences(visitor);
    panel->Opened.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::FrontEnd::SocialRequestsPanel, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "SocialRequestsPanel")
{
    using Game::FrontEnd::SocialRequestsPanel;
    c.Field("nameText", &SocialRequestsPanel::nameText);
    c.Field("countText", &SocialRequestsPanel::countText);
    c.Field("numberText", &SocialRequestsPanel::numberText);
    c.Field("closeButton", &SocialRequestsPanel::closeButton);
    c.Field("closeButtonAlt", &SocialRequestsPanel::closeButtonAlt);
    c.Field("extraButton", &SocialRequestsPanel::extraButton);
    c.Field("mainView", &SocialRequestsPanel::mainView);
    c.Field("mainViewEvents", &SocialRequestsPanel::mainViewEvents);
    c.Field("requestList", &SocialRequestsPanel::requestList);
    c.Field("requestView", &SocialRequestsPanel::requestView);
    c.Field("requestViewAnimator", &SocialRequestsPanel::requestViewAnimator);
    c.Field("requestViewEvents", &SocialRequestsPanel::requestViewEvents);
    c.Field("senderText", &SocialRequestsPanel::senderText);
    c.Field("titleText", &SocialRequestsPanel::titleText);
    c.Field("bodyText", &SocialRequestsPanel::bodyText);
    c.Field("acceptButton", &SocialRequestsPanel::acceptButton);
    c.Field("declineButton", &SocialRequestsPanel::declineButton);
    c.Field("resultView", &SocialRequestsPanel::resultView);
    c.Field("resultViewAnimator", &SocialRequestsPanel::resultViewAnimator);
    c.Field("resultViewEvents", &SocialRequestsPanel::resultViewEvents);
    c.Field("resultText", &SocialRequestsPanel::resultText);
    c.Field("resultOkButton", &SocialRequestsPanel::resultOkButton);
    c.Field("view", &SocialRequestsPanel::view);
    // The records belong to the request being shown, so they are marked as not serialized, unlike
    // view and closing.
    c.Field("currentInvite", &SocialRequestsPanel::currentInvite, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("currentFriendRequest", &SocialRequestsPanel::currentFriendRequest, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("closing", &SocialRequestsPanel::closing);
    c.Traverse(&TraverseSocialRequestsPanel);
    c.Method("Open", &SocialRequestsPanel::Open);
    c.Method("Close", &SocialRequestsPanel::Close);
    c.Method("ShowMain", &SocialRequestsPanel::ShowMain);
    c.Method("ShowRequest", &SocialRequestsPanel::ShowRequest);
    c.Method("ShowResult", &SocialRequestsPanel::ShowResult);
    c.Method("Accept", &SocialRequestsPanel::Accept);
    c.Method("Decline", &SocialRequestsPanel::Decline);
    c.Method("OnEnable", &SocialRequestsPanel::OnEnable).Virtual();
    c.Method("OnDisable", &SocialRequestsPanel::OnDisable).Virtual();
    c.Method("OnMainViewEvent", &SocialRequestsPanel::OnMainViewEvent);
    c.Method("OnRequestViewEvent", &SocialRequestsPanel::OnRequestViewEvent);
    c.Method("OnResultViewEvent", &SocialRequestsPanel::OnResultViewEvent);
    c.Method("add_ButtonPressed", &SocialRequestsPanel::add_ButtonPressed);
    c.Method("remove_ButtonPressed", &SocialRequestsPanel::remove_ButtonPressed);
    c.Method("add_Closed", &SocialRequestsPanel::add_Closed);
    c.Method("remove_Closed", &SocialRequestsPanel::remove_Closed);
    c.Method("add_Opened", &SocialRequestsPanel::add_Opened);
    c.Method("remove_Opened", &SocialRequestsPanel::remove_Opened);
}
