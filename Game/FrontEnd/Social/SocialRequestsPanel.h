/*
 * Declares a panel whose state is the view field, the closing flag and the two records being
 * answered. Callers open and close it and listen to its three events, while the animation relays
 * call the event handlers that move it from view to view. The references to texts, buttons,
 * animators and relays must be set before the panel is enabled, because that is when it subscribes
 * to them.
 */
#pragma once
// The social pop-up of the district map and the mission screens: a main view with the
// player's social summary and the pending requests, a request view that answers one battle
// invitation or friend request of the online session, and a result view after a friend
// request was accepted. A view opens by being activated and closes by playing its closing
// state; the closing animation's marker event says what shows next.

#include <cstdint>

#include "Game/Online/SocialRecords.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace RichText
{
class RichTextBase;
}
namespace Sprite2DToolkit
{
class UIItemComponent;
}
namespace Game::Core
{
class AnimatorHelper;
}
namespace Game::Online
{
class InviteList;
}

namespace Game::FrontEnd
{
// The public fields are open to script registration and to the code that sets the panel up; only
// the subscription helpers and handler ids are private.
class SocialRequestsPanel : public NuvroEngine::NovaBehaviour
{
public:
    using Handler = ScriptRuntime::Delegate<void()>;
    using TextRef = ScriptRuntime::Ref<RichText::RichTextBase>;
    using ButtonRef = ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>;
    using RelayRef = ScriptRuntime::Ref<Game::Core::AnimatorHelper>;

    static constexpr const char* kPrefabPath = "Popups/SocialRequestsPanel";
    static constexpr int32_t kMainView = 0;
    static constexpr int32_t kRequestView = 1;
    static constexpr int32_t kResultView = 2;
    static constexpr const char* kOpenState = "Open";
    // Name of the state the panel asks an animator to play, not to be confused with
    // kClosingMarker, the text that the animation sends back when it is done.
    static constexpr const char* kCloseState = "Close";
    static constexpr const char* kClosingMarker = "Closed";
    // The count's format: {0} is the count.
    static constexpr const char* kCountFormat = "{0}/50";
    static constexpr const char* kInviteTitleKey = "SOCIAL_INVITE_TITLE";
    static constexpr const char* kInviteBodyKey = "SOCIAL_INVITE_BODY";
    static constexpr const char* kFriendRequestTitleKey = "SOCIAL_FRIEND_REQUEST_TITLE";
    static constexpr const char* kFriendRequestBodyKey = "SOCIAL_FRIEND_REQUEST_BODY";
    static constexpr const char* kResultKey = "SOCIAL_FRIEND_ADDED";

    void Open();
    // With notify false the panel closes in the same way but Closed is not raised.
    void Close(bool notify);
    void ShowMain();
    void ShowRequest();
    void ShowResult();
    void Accept();
    void Decline();

    virtual void OnEnable();
    virtual void OnDisable();

    void add_ButtonPressed(const Handler& handler) { ButtonPressed.Add(handler); }
    void remove_ButtonPressed(const Handler& handler) { ButtonPressed.Remove(handler); }
    void add_Closed(const Handler& handler) { Closed.Add(handler); }
    void remove_Closed(const Handler& handler) { Closed.Remove(handler); }
    void add_Opened(const Handler& handler) { Opened.Add(handler); }
    void remove_Opened(const Handler& handler) { Opened.Remove(handler); }

    // Each handler reacts only to the closing marker and ignores the other events of its view's
    // animation.
    void OnMainViewEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    void OnRequestViewEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    void OnResultViewEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);

    ScriptRuntime::Event<> ButtonPressed;
    ScriptRuntime::Event<> Closed;
    ScriptRuntime::Event<> Opened;
    TextRef nameText;
    TextRef countText;
    TextRef numberText;
    ButtonRef closeButton;
    ButtonRef closeButtonAlt;
    ButtonRef extraButton;
    // The main view is held by its animator, and its object is reached through that; the other two
    // views hold object and animator separately.
    ScriptRuntime::Ref<NuvroEngine::Animator> mainView;
    RelayRef mainViewEvents;
    ScriptRuntime::Ref<Game::Online::InviteList> requestList;
    ScriptRuntime::Ref<NuvroEngine::GameObject> requestView;
    ScriptRuntime::Ref<NuvroEngine::Animator> requestViewAnimator;
    RelayRef requestViewEvents;
    TextRef senderText;
    TextRef titleText;
    TextRef bodyText;
    ButtonRef acceptButton;
    ButtonRef declineButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> resultView;
    ScriptRuntime::Ref<NuvroEngine::Animator> resultViewAnimator;
    RelayRef resultViewEvents;
    TextRef resultText;
    ButtonRef resultOkButton;
    // One of kMainView, kRequestView or kResultView. After a friend request is accepted it already
    // says kResultView while the request view is still playing its closing animation.
    int32_t view;
    // At most one of these two records carries the sender to answer. Both are replaced at each
    // ShowRequest, and either may then point at a record owned by the session, so it must not be
    // written through.
    ScriptRuntime::Ref<Game::Online::BattleInvitation> currentInvite;
    ScriptRuntime::Ref<Game::Online::FriendRequest> currentFriendRequest;
    // True from Close until the panel is disabled; it makes the next closing marker switch the
    // panel off.
    bool closing;

private:
    void Subscribe(bool subscribe);
    ScriptRuntime::Ref<NuvroEngine::Animator> CurrentViewAnimator() const;
    void Deactivate();

    // One id for each button subscription, passed to Listen both when subscribing and when
    // unsubscribing.
    int m_CloseHandler = 0;
    int m_CloseAltHandler = 0;
    int m_ExtraHandler = 0;
    int m_AcceptHandler = 0;
    int m_DeclineHandler = 0;
    int m_ResultOkHandler = 0;
};
} // namespace Game::FrontEnd
