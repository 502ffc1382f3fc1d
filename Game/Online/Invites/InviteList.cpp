#include "Game/Online/Invites/InviteList.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Online
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
std::function<std::string(const System::String&)>& NearbyNameSource()
{
    static std::function<std::string(const System::String&)> source;
    return source;
}

bool IsLiveRowPart(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

MatchSession* ListSession()
{
    return MatchSession::Current();
}
} // namespace

void InviteRow::SetNearbyNameSource(std::function<std::string(const System::String& playerId)> source)
{
    NearbyNameSource() = std::move(source);
}

void InviteRow::OnEnable()
{
    // The row unhooks itself when it is switched off, so the handlers hold it without a
    // count.
    if (IsLiveRowPart(AcceptButton.Get()))
    {
        Sprite2D::UIItem& item = AcceptButton->Item();
        m_AcceptHook = item.OnClick.Add([this] { OnAcceptPressed(); });
        m_AcceptAlive = item.AliveToken();
    }
    if (IsLiveRowPart(DeclineButton.Get()))
    {
        Sprite2D::UIItem& item = DeclineButton->Item();
        m_DeclineHook = item.OnClick.Add([this] { OnDeclinePressed(); });
        m_DeclineAlive = item.AliveToken();
    }
}

void InviteRow::OnDisable()
{
    if (m_AcceptAlive != nullptr && *m_AcceptAlive && IsLiveRowPart(AcceptButton.Get()))
        AcceptButton->Item().OnClick.Remove(m_AcceptHook);
    if (m_DeclineAlive != nullptr && *m_DeclineAlive && IsLiveRowPart(DeclineButton.Get()))
        DeclineButton->Item().OnClick.Remove(m_DeclineHook);
    m_AcceptAlive = nullptr;
    m_DeclineAlive = nullptr;
}

void InviteRow::ShowTitle(const char* key, const Ref<NuvroEngine::Material>& material, const char* icon)
{
    if (IsLiveRowPart(TitleText.Get()))
    {
        TitleText->set_text(System::String::New(Game::Core::LocalizationService::GetText(key)));
        if (material != nullptr)
            TitleText->set_fontSharedMaterial(material);
    }
    if (IsLiveRowPart(Icon.Get()))
        Icon->Sprite().SetSprite(icon);
}

void InviteRow::ShowInvite(Ref<BattleInvite> invite)
{
    Kind = 0;
    Invite = invite;
    ShowTitle(kInviteTitleKey, InviteTitleMaterial, kInviteIcon);
    if (!IsLiveRowPart(NameText.Get()) || invite == nullptr)
        return;
    std::string name;
    if (invite->FromNearbyPlayer)
    {
        if (NearbyNameSource() && invite->senderId != nullptr)
            name = NearbyNameSource()(*invite->senderId.Get());
        if (name.empty())
            name = kNearbyFallbackName;
    }
    else if (MatchSession* session = ListSession())
    {
        if (Ref<FriendEntry> friendEntry = session->FindFriend(invite->senderId.Get()); friendEntry != nullptr && friendEntry->name != nullptr)
            name = friendEntry->name->ToUtf8();
    }
    NameText->set_text(System::String::New(name));
}

void InviteRow::ShowRequest(Ref<FriendRequest> request)
{
    Kind = 1;
    Request = request;
    ShowTitle(kRequestTitleKey, RequestTitleMaterial, kRequestIcon);
    if (IsLiveRowPart(NameText.Get()) && request != nullptr)
        NameText->set_text(request->senderName != nullptr ? request->senderName : System::String::New(""));
}

void InviteRow::OnAcceptPressed()
{
    if (Kind == 1)
        AcceptRequestClicked.Invoke(Request, Ref<InviteRow>(this));
    else
        AcceptInviteClicked.Invoke(Invite, Ref<InviteRow>(this));
}

void InviteRow::OnDeclinePressed()
{
    if (Kind == 1)
        DeclineRequestClicked.Invoke(Request, Ref<InviteRow>(this));
    else
        DeclineInviteClicked.Invoke(Invite, Ref<InviteRow>(this));
}

void InviteList::ctor()
{
    Rows = ScriptRuntime::New<RowList>();
}

void InviteList::OnEnable()
{
    if (MatchSession* session = ListSession())
    {
        session->InvitesChanged.Add(ScriptRuntime::InterlockedEvent<>::Handler(Ref<InviteList>(this), &InviteList::RefreshIfIdle));
        session->FriendRequestsChanged.Add(ScriptRuntime::InterlockedEvent<>::Handler(Ref<InviteList>(this), &InviteList::RefreshIfIdle));
    }
}

void InviteList::OnDisable()
{
    if (Relayout != nullptr)
        StopCoroutine(Relayout);
    Relayout = nullptr;
    // A stopped slide would leave the list busy for good.
    IsBusy = false;
    for (int32_t i = 0; i < Rows->Count(); ++i)
    {
        Ref<InviteRow> row = (*Rows)[i];
        if (!IsLiveRowPart(row.Get()))
            continue;
        Unhook(*row.Get());
        Game::Core::ObjectPool::Release(row->gameObject());
    }
    Rows->Clear();
    if (MatchSession* session = ListSession())
    {
        session->InvitesChanged.Remove(ScriptRuntime::InterlockedEvent<>::Handler(Ref<InviteList>(this), &InviteList::RefreshIfIdle));
        session->FriendRequestsChanged.Remove(ScriptRuntime::InterlockedEvent<>::Handler(Ref<InviteList>(this), &InviteList::RefreshIfIdle));
    }
}

void InviteList::RefreshIfIdle()
{
    if (!IsBusy)
        Refresh();
}

Vector3 InviteList::RowPlace(int32_t index) const
{
    const Vector3 origin = IsLiveRowPart(RowTemplate.Get()) ? RowTemplate->transform()->localPosition() : Vector3{0, 0, 0};
    return Vector3{origin.x, origin.y + RowSpacing * static_cast<float>(index), origin.z};
}

void InviteList::Hook(InviteRow& row, int32_t kind)
{
    Ref<InviteList> self(this);
    if (kind == 0)
    {
        row.AcceptInviteClicked.Add(InviteRow::InviteEvent::Handler(self, &InviteList::OnAcceptInvite));
        row.DeclineInviteClicked.Add(InviteRow::InviteEvent::Handler(self, &InviteList::OnDeclineInvite));
    }
    else
    {
        row.AcceptRequestClicked.Add(InviteRow::RequestEvent::Handler(self, &InviteList::OnAcceptRequest));
        row.DeclineRequestClicked.Add(InviteRow::RequestEvent::Handler(self, &InviteList::OnDeclineRequest));
    }
}

void InviteList::Unhook(InviteRow& row)
{
    Ref<InviteList> self(this);
    row.AcceptInviteClicked.Remove(InviteRow::InviteEvent::Handler(self, &InviteList::OnAcceptInvite));
    row.DeclineInviteClicked.Remove(InviteRow::InviteEvent::Handler(self, &InviteList::OnDeclineInvite));
    row.AcceptRequestClicked.Remove(InviteRow::RequestEvent::Handler(self, &InviteList::OnAcceptRequest));
    row.DeclineRequestClicked.Remove(InviteRow::RequestEvent::Handler(self, &InviteList::OnDeclineRequest));
}

Ref<InviteRow> InviteList::RowAt(int32_t index, const char* prefix, int32_t kind)
{
    Ref<InviteRow> row;
    if (index < Rows->Count())
    {
        row = (*Rows)[index];
        if (row->Kind != kind)
        {
            Unhook(*row.Get());
            Hook(*row.Get(), kind);
        }
    }
    else
    {
        Ref<NuvroEngine::GameObject> made = Game::Core::ObjectPool::SpawnPrefab(RowTemplate->gameObject(), Vector3{0, 0, 0});
        row = made != nullptr ? made->GetComponent<InviteRow>() : nullptr;
        if (row == nullptr)
            return nullptr;
        made->set_name(System::String::New(prefix + std::to_string(index)));
        Hook(*row.Get(), kind);
        Rows->Add(row);
    }
    Ref<NuvroEngine::Transform> placed = row->transform();
    placed->SetParent(RowTemplate->transform()->parent(), false);
    placed->set_localPosition(RowPlace(index));
    placed->set_localScale(Vector3{1, 1, 1});
    return row;
}

void InviteList::Refresh()
{
    MatchSession* session = ListSession();
    if (!IsLiveRowPart(RowTemplate.Get()))
        return;
    if (Rows == nullptr)
        Rows = ScriptRuntime::New<RowList>();
    int32_t index = 0;
    if (session != nullptr)
    {
        for (const Ref<BattleInvite>& invite : session->PendingInvitations())
            if (Ref<InviteRow> row = RowAt(index, kInviteRowPrefix, 0))
            {
                row->ShowInvite(invite);
                ++index;
            }
        for (const Ref<FriendRequest>& request : session->FriendRequests())
            if (request != nullptr && IsWaitingRequest(*request.Get()))
                if (Ref<InviteRow> row = RowAt(index, kRequestRowPrefix, 1))
                {
                    row->ShowRequest(request);
                    ++index;
                }
    }
    // Rows beyond the entries would show answered ones: they go back to the pool.
    while (Rows->Count() > index)
    {
        Ref<InviteRow> extra = (*Rows)[Rows->Count() - 1];
        Rows->RemoveAt(Rows->Count() - 1);
        Unhook(*extra.Get());
        Game::Core::ObjectPool::Release(extra->gameObject());
    }
    if (IsLiveRowPart(ScrollArea.Get()))
        ScrollArea->Area().SetContentLength(std::abs(RowSpacing) * static_cast<float>(Rows->Count()));
    if (IsLiveRowPart(EmptyMarker.Get()))
        EmptyMarker->gameObject()->SetActive(Rows->Count() == 0);
    RowTemplate->gameObject()->SetActive(false);
}

bool InviteList::TakeRow(const Ref<InviteRow>& row)
{
    if (IsBusy || row == nullptr)
        return false;
    Rows->Remove(row);
    Unhook(*row.Get());
    Game::Core::ObjectPool::Release(row->gameObject());
    IsBusy = true;
    Relayout = StartCoroutine(RelayoutRows());
    return true;
}

ScriptRuntime::IEnumerator InviteList::RelayoutRows()
{
    IsBusy = true;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRelayoutDelaySeconds);
    for (int32_t i = 0; i < Rows->Count(); ++i)
    {
        Ref<InviteRow> row = (*Rows)[i];
        if (!IsLiveRowPart(row.Get()))
            continue;
        if (Tweening::Vector3Tween slide = Tweening::LocalMove(row->transform(), RowPlace(i), RelayoutSeconds))
            slide->SetEase(kRelayoutEase);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(RelayoutSeconds);
    }
    if (IsLiveRowPart(ScrollArea.Get()))
        ScrollArea->set_enabled(true);
    IsBusy = false;
    Relayout = nullptr;
    Refresh();
}

void InviteList::OnAcceptInvite(Ref<BattleInvite> invite, Ref<InviteRow> row)
{
    if (!TakeRow(row) || invite == nullptr)
        return;
    if (MatchSession* session = ListSession())
        session->AcceptInvitation(invite->senderId.Get());
}

void InviteList::OnDeclineInvite(Ref<BattleInvite> invite, Ref<InviteRow> row)
{
    if (!TakeRow(row) || invite == nullptr)
        return;
    if (MatchSession* session = ListSession())
        session->DeclineInvitation(invite->senderId.Get());
}

void InviteList::OnAcceptRequest(Ref<FriendRequest> request, Ref<InviteRow> row)
{
    if (!TakeRow(row) || request == nullptr)
        return;
    if (MatchSession* session = ListSession())
        session->AcceptFriendRequest(request->senderId.Get());
}

void InviteList::OnDeclineRequest(Ref<FriendRequest> request, Ref<InviteRow> row)
{
    if (!TakeRow(row) || request == nullptr)
        return;
    if (MatchSession* session = ListSession())
        session->DeclineFriendRequest(request->senderId.Get());
}
} // namespace Game::Online

namespace
{
void TraverseInviteRow(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* row = static_cast<Game::Online::InviteRow*>(object);
    row->AcceptInviteClicked.VisitReferences(visitor);
    row->DeclineInviteClicked.VisitReferences(visitor);
    row->AcceptRequestClicked.VisitReferences(visitor);
    row->DeclineRequestClicked.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Online::InviteRow, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "InviteRow")
{
    using Game::Online::InviteRow;
    c.Traverse(&TraverseInviteRow);
    c.Field("TitleText", &InviteRow::TitleText);
    c.Field("NameText", &InviteRow::NameText);
    c.Field("AcceptButton", &InviteRow::AcceptButton);
    c.Field("DeclineButton", &InviteRow::DeclineButton);
    c.Field("Icon", &InviteRow::Icon);
    c.Field("InviteTitleMaterial", &InviteRow::InviteTitleMaterial);
    c.Field("RequestTitleMaterial", &InviteRow::RequestTitleMaterial);
    c.Field("Kind", &InviteRow::Kind);
    c.Field("Invite", &InviteRow::Invite);
    c.Field("Request", &InviteRow::Request);
    c.Method("OnEnable", &InviteRow::OnEnable);
    c.Method("OnDisable", &InviteRow::OnDisable);
    c.Method("ShowInvite", &InviteRow::ShowInvite);
    c.Method("ShowRequest", &InviteRow::ShowRequest);
    c.Method("OnAcceptPressed", &InviteRow::OnAcceptPressed);
    c.Method("OnDeclinePressed", &InviteRow::OnDeclinePressed);
    c.Method("get_Kind", &InviteRow::get_Kind);
    c.Method("set_Kind", &InviteRow::set_Kind);
}

NUVRO_SCRIPT_CLASS(Game::Online::InviteList, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "InviteList")
{
    using Game::Online::InviteList;
    c.Field("EmptyMarker", &InviteList::EmptyMarker);
    c.Field("RowTemplate", &InviteList::RowTemplate);
    c.Field("ScrollArea", &InviteList::ScrollArea);
    c.Field("RowSpacing", &InviteList::RowSpacing);
    c.Field("RelayoutSeconds", &InviteList::RelayoutSeconds);
    c.Field("Rows", &InviteList::Rows);
    c.Field("Relayout", &InviteList::Relayout);
    c.Field("IsBusy", &InviteList::IsBusy);
    c.Method("ctor", &InviteList::ctor);
    c.Method("OnEnable", &InviteList::OnEnable);
    c.Method("OnDisable", &InviteList::OnDisable);
    c.Method("Refresh", &InviteList::Refresh).Virtual();
    c.Method("RefreshIfIdle", &InviteList::RefreshIfIdle);
    c.Method("get_IsBusy", &InviteList::get_IsBusy);
    c.Method("OnAcceptInvite", &InviteList::OnAcceptInvite);
    c.Method("OnDeclineInvite", &InviteList::OnDeclineInvite);
    c.Method("OnAcceptRequest", &InviteList::OnAcceptRequest);
    c.Method("OnDeclineRequest", &InviteList::OnDeclineRequest);
}
