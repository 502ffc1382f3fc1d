#pragma once
// The list of what other players sent the player and still waits for an answer: the
// session's battle invitations, then its friend requests still pending, one row each,
// RowSpacing apart from the template's place. A row's accept or decline takes the row away
// at once, slides the rest into place (while it runs the list is busy: presses and the
// session's change events are ignored) and hands the answer to the session; the slide ends
// with a rebuild. A rebuild returns rows beyond the entries to the pool.

#include <cstdint>
#include <functional>
#include <string>

#include "Game/Online/SocialRecords.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Online
{
class InviteRow : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kInviteTitleKey = "InviteRow_BattleInvite";
    static constexpr const char* kRequestTitleKey = "InviteRow_FriendRequest";
    static constexpr const char* kInviteIcon = "Icon_BattleInvite";
    static constexpr const char* kRequestIcon = "Icon_FriendRequest";
    static constexpr const char* kNearbyFallbackName = "Nearby Player";

    using InviteEvent = ScriptRuntime::Event<ScriptRuntime::Ref<BattleInvite>, ScriptRuntime::Ref<InviteRow>>;
    using RequestEvent = ScriptRuntime::Event<ScriptRuntime::Ref<FriendRequest>, ScriptRuntime::Ref<InviteRow>>;

    // The name of a nearby player by its id as the local lobby's discovery and the
    // low-energy link know it (empty: neither does); installed by the lobby's layer.
    static void SetNearbyNameSource(std::function<std::string(const System::String& playerId)> source);

    void OnEnable();
    void OnDisable();
    void ShowInvite(ScriptRuntime::Ref<BattleInvite> invite);
    void ShowRequest(ScriptRuntime::Ref<FriendRequest> request);
    void OnAcceptPressed();
    void OnDeclinePressed();
    int32_t get_Kind() const { return Kind; }
    void set_Kind(int32_t value) { Kind = value; }

    InviteEvent AcceptInviteClicked;
    InviteEvent DeclineInviteClicked;
    RequestEvent AcceptRequestClicked;
    RequestEvent DeclineRequestClicked;
    ScriptRuntime::Ref<RichText::RichTextBase> TitleText;
    ScriptRuntime::Ref<RichText::RichTextBase> NameText;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> AcceptButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> DeclineButton;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Icon;
    ScriptRuntime::Ref<NuvroEngine::Material> InviteTitleMaterial;
    ScriptRuntime::Ref<NuvroEngine::Material> RequestTitleMaterial;
    // 0: the row shows Invite; 1: Request.
    int32_t Kind;
    ScriptRuntime::Ref<BattleInvite> Invite;
    ScriptRuntime::Ref<FriendRequest> Request;

private:
    void ShowTitle(const char* key, const ScriptRuntime::Ref<NuvroEngine::Material>& material, const char* icon);

    std::shared_ptr<const bool> m_AcceptAlive;
    std::shared_ptr<const bool> m_DeclineAlive;
    int m_AcceptHook = 0;
    int m_DeclineHook = 0;
};

class InviteList : public NuvroEngine::NovaBehaviour
{
public:
    using RowList = System::Collections::Generic::List<ScriptRuntime::Ref<InviteRow>>;
    static constexpr const char* kInviteRowPrefix = "InviteRow_";
    static constexpr const char* kRequestRowPrefix = "RequestRow_";
    // The wait before the rows slide, and the slide's ease (back out).
    static constexpr float kRelayoutDelaySeconds = 0.2f;
    static constexpr int32_t kRelayoutEase = 27;

    void ctor();
    void OnEnable();
    void OnDisable();
    // Rebuilds the rows from the session's invitations and pending requests.
    virtual void Refresh();
    void RefreshIfIdle();
    bool get_IsBusy() const { return IsBusy; }
    static bool IsWaitingRequest(const FriendRequest& request) { return request.state == FriendRequest::kPending; }

    void OnAcceptInvite(ScriptRuntime::Ref<BattleInvite> invite, ScriptRuntime::Ref<InviteRow> row);
    void OnDeclineInvite(ScriptRuntime::Ref<BattleInvite> invite, ScriptRuntime::Ref<InviteRow> row);
    void OnAcceptRequest(ScriptRuntime::Ref<FriendRequest> request, ScriptRuntime::Ref<InviteRow> row);
    void OnDeclineRequest(ScriptRuntime::Ref<FriendRequest> request, ScriptRuntime::Ref<InviteRow> row);

    ScriptRuntime::Ref<NuvroEngine::Component> EmptyMarker;
    ScriptRuntime::Ref<InviteRow> RowTemplate;
    ScriptRuntime::Ref<Sprite2DToolkit::ScrollAreaComponent> ScrollArea;
    float RowSpacing;
    float RelayoutSeconds;
    ScriptRuntime::Ref<RowList> Rows;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> Relayout;
    bool IsBusy;

private:
    ScriptRuntime::Ref<InviteRow> RowAt(int32_t index, const char* prefix, int32_t kind);
    void Hook(InviteRow& row, int32_t kind);
    void Unhook(InviteRow& row);
    // Takes the row away and starts the slide; false while busy.
    bool TakeRow(const ScriptRuntime::Ref<InviteRow>& row);
    ScriptRuntime::IEnumerator RelayoutRows();
    NuvroEngine::Vector3 RowPlace(int32_t index) const;
};
} // namespace Game::Online
