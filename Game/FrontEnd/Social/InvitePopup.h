#pragma once
// The notification of a friend's battle invitation or of another player's friend request:
// a small tappable notice that opens the invite window with the sender's name and Accept
// and Decline, then, where the answer needs one, a confirmation window with one or two
// buttons. There is one pop-up at a time, taken from the object pool and kept as the
// instance until it is released back. A tap on the district map opens the map's social
// requests panel instead.

#include <cstdint>

#include "Game/Online/SocialRecords.h"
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
class SpriteComponent;
}
namespace Game::Core
{
class AnimatorHelper;
}

namespace Game::FrontEnd
{
class PauseMenu;
class SocialRequestsPanel;

class InvitePopup : public NuvroEngine::NovaBehaviour
{
public:
    using TextRef = ScriptRuntime::Ref<RichText::RichTextBase>;
    using ButtonRef = ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>;
    using RelayRef = ScriptRuntime::Ref<Game::Core::AnimatorHelper>;

    static constexpr const char* kPrefabPath = "Popups/InvitePopup";
    static constexpr const char* kShowState = "Show";
    // The notification's hide state when it is showing, and when it is anywhere else.
    static constexpr const char* kHideFromShowState = "HideFromShow";
    static constexpr const char* kHideState = "Hide";
    static constexpr const char* kWindowHideState = "Hide";
    static constexpr const char* kHideFinishedEvent = "HideFinished";
    static constexpr const char* kInviteTitleKey = "INVITE_BATTLE_TITLE";
    static constexpr const char* kInviteMessageKey = "INVITE_BATTLE_MESSAGE";
    static constexpr const char* kFriendRequestTitleKey = "INVITE_FRIEND_TITLE";
    static constexpr const char* kFriendRequestMessageKey = "INVITE_FRIEND_MESSAGE";
    // The confirmations: a friend added, a window that cannot open now, an accept to confirm.
    static constexpr const char* kFriendAddedKey = "INVITE_CONFIRM_FRIEND_ADDED";
    static constexpr const char* kNotNowKey = "INVITE_CONFIRM_NOT_NOW";
    static constexpr const char* kConfirmAcceptKey = "INVITE_CONFIRM_ACCEPT";
    static constexpr int32_t kFriendAddedConfirm = 0;
    static constexpr int32_t kNotNowConfirm = 1;
    static constexpr int32_t kAcceptConfirm = 2;
    static constexpr float kBackdropAlpha = 0.5f;
    static constexpr float kBackdropInTime = 0.33f;
    static constexpr float kBackdropOutTime = 0.15f;

    static ScriptRuntime::Ref<InvitePopup> get_Instance();
    static void ShowBattleInvite(ScriptRuntime::Ref<Game::Online::BattleInvitation> invitation);
    static void ShowFriendRequest(ScriptRuntime::Ref<Game::Online::FriendRequest> request);
    static bool IsOpen();
    static bool CanShow();
    static bool CanOpenNow();
    // Forgets the instance (the script runtime's restart).
    static void ResetStatics();

    void Init(ScriptRuntime::Ref<Game::Online::BattleInvitation> invitation, ScriptRuntime::Ref<Game::Online::FriendRequest> request);
    virtual void OnEnable();
    virtual void OnDisable();

    void OnOpenTapped();
    void OpenInviteWindow();
    void OpenConfirm(int32_t type);
    void HideNotification();
    void OnAccept();
    void OnDecline();
    void CloseInviteWindow();
    void OnConfirmOk();
    void OnConfirmYes();
    void OnConfirmNo();
    void CloseConfirm();
    void Dismiss();
    void Release();
    void OnNotificationEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    void OnInviteWindowEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    void OnConfirmWindowEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);

    ScriptRuntime::Ref<NuvroEngine::GameObject> inviteContent;
    ScriptRuntime::Ref<NuvroEngine::GameObject> friendRequestContent;
    ButtonRef openButton;
    ScriptRuntime::Ref<NuvroEngine::Animator> rootAnimator;
    RelayRef rootEvents;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> backdrop;
    ScriptRuntime::Ref<NuvroEngine::GameObject> inviteWindow;
    ScriptRuntime::Ref<NuvroEngine::Animator> inviteWindowAnimator;
    RelayRef inviteWindowEvents;
    TextRef senderNameText;
    TextRef messageText;
    TextRef titleText;
    ButtonRef acceptButton;
    ButtonRef declineButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> confirmWindow;
    ScriptRuntime::Ref<NuvroEngine::Animator> confirmWindowAnimator;
    RelayRef confirmWindowEvents;
    TextRef confirmText;
    ButtonRef confirmOkButton;
    ButtonRef confirmYesButton;
    ButtonRef confirmNoButton;
    ScriptRuntime::Ref<Game::Online::BattleInvitation> invitation;
    ScriptRuntime::Ref<Game::Online::FriendRequest> friendRequest;
    bool isOpen;
    bool pendingInviteAccept;
    // The pause menu and the social panel whose events this pop-up listens to.
    ScriptRuntime::Ref<PauseMenu> m_ListenedPauseMenu;
    ScriptRuntime::Ref<SocialRequestsPanel> m_ListenedSocialPanel;

private:
    static void Show(ScriptRuntime::Ref<Game::Online::BattleInvitation> invitation, ScriptRuntime::Ref<Game::Online::FriendRequest> request);
    void Subscribe(bool subscribe);
    void FadeBackdrop(float alpha, float duration);

    int m_OpenHandler = 0;
    int m_AcceptHandler = 0;
    int m_DeclineHandler = 0;
    int m_OkHandler = 0;
    int m_YesHandler = 0;
    int m_NoHandler = 0;
};
} // namespace Game::FrontEnd
