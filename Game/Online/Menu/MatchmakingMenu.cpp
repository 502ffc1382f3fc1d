/*
 * Runs the menu's online flows as coroutines over the shared connection manager: a search, an
 * invitation to a friend or nearby player, and the answer to a received invitation. The method
 * that begins a flow shows one panel and starts a routine, which awaits RegionRoutine and then
 * polls the manager frame by frame. Chat events reach the waiting routine through
 * IsWaitingForFriend and FriendAccepted. Cancelling sets IsCancelling, which stays set until
 * ResetState; that method also stops the routines and detaches the handlers, and OnDisable calls
 * it.
 */
#include "Game/Online/Menu/MatchmakingMenu.h"

#include <vector>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Online/FriendsChat.h"
#include "Game/Online/LobbyPlayerEntry.h"
#include "Game/Online/OnlineSession.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

namespace
{
// The UTF-16 code units of UTF-8 text; a malformed byte stands for U+FFFD.
std::vector<uint16_t> Utf16Units(const std::string& utf8)
{
    std::vector<uint16_t> units;
    for (size_t i = 0; i < utf8.size();)
    {
        const uint8_t lead = static_cast<uint8_t>(utf8[i]);
        // The lead byte's high bits give the sequence length; a stray continuation byte matches no
        // pattern and gets 0, which counts as malformed. For C3 A9 the length is 2, the lead
        // leaves 3, and (3 << 6) | 0x29 gives U+00E9.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        uint32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length != 0 && i + static_cast<size_t>(length) <= utf8.size();
        for (int k = 1; valid && k < length; ++k)
        {
            const uint8_t next = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        if (!valid)
        {
            units.push_back(0xFFFD);
            // Only one byte is skipped, so the bytes after a bad lead are decoded again on their
            // own: E2 41 becomes U+FFFD followed by "A".
            ++i;
            continue;
        }
        i += static_cast<size_t>(length);
        if (point >= 0x10000)
        {
            // Beyond the basic plane the code point is split into two surrogates of ten bits each,
            // so it counts as two units in the hash and in the comparison.
            point -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (point >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (point & 0x3FF)));
        }
        else
            units.push_back(static_cast<uint16_t>(point));
    }
    return units;
}

// Show, SetLabel and LabelText pass through this test before they touch an object. It uses the
// engine's conversion to bool and does not look at whether the object is active.
bool IsShown(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

void Show(const Ref<NuvroEngine::GameObject>& object, bool shown)
{
    if (IsShown(object.Get()))
        object->SetActive(shown);
}

void SetLabel(const Ref<RichText::RichTextBase>& label, const std::string& text)
{
    if (IsShown(label.Get()))
        label->set_text(System::String::New(text));
}

// A label that fails the test and a label without text both read as empty, so AnimateDots can
// append to the result without a check.
std::string LabelText(const Ref<RichText::RichTextBase>& label)
{
    return IsShown(label.Get()) && label->text() != nullptr ? label->text()->ToUtf8() : std::string();
}

std::string Localized(const char* key)
{
    return Game::Core::LocalizationService::GetText(key);
}

// The localized pattern with every "{0}" replaced by the name.
std::string Formatted(const char* key, const std::string& name)
{
    std::string text = Localized(key);
    // The search goes on behind the inserted name. Starting again at the same place would never
    // end for a name that itself contains "{0}".
    for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + name.size()))
        text.replace(at, 3, name);
    return text;
}

std::string Utf8(const Ref<System::String>& text)
{
    return text != nullptr ? text->ToUtf8() : std::string();
}

// The routines ask for the instance again after a yield instead of keeping the pointer, and check
// it for null, because it may have changed between frames.
OnlineConnectionManager* Manager()
{
    return OnlineConnectionManager::Instance();
}

// Without a manager this is false, so a routine looping on it keeps waiting rather than going on
// with no connection.
bool OnMasterAndReady()
{
    OnlineConnectionManager* manager = Manager();
    return manager != nullptr && manager->get_IsOnMasterServer() && manager->get_IsConnectedAndReady();
}

bool InRoom()
{
    OnlineConnectionManager* manager = Manager();
    return manager != nullptr && manager->get_InRoom();
}
} // namespace

// For "AB" the accumulators become (5381 * 33) ^ 65 = 177636 and (5381 * 33) ^ 66 = 177639. With
// an odd number of units the last one goes into the first accumulator only.
int32_t MatchmakingMenu::StringHash(const std::string& utf8)
{
    const std::vector<uint16_t> units = Utf16Units(utf8);
    uint32_t first = 5381;
    uint32_t second = 5381;
    for (size_t i = 0; i < units.size(); i += 2)
    {
        first = (first * 33u) ^ units[i];
        if (i + 1 == units.size())
            break;
        second = (second * 33u) ^ units[i + 1];
    }
    return static_cast<int32_t>(first + second * 1566083941u);
}

// Both clients must reach opposite answers from the same two ids, so the comparison uses nothing
// but the ids. Identical ids give false on both sides.
bool MatchmakingMenu::AcceptsCrossingInvite(const std::string& ownId, const std::string& inviterId)
{
    const int32_t own = StringHash(ownId);
    const int32_t inviter = StringHash(inviterId);
    if (own != inviter)
        return own < inviter;
    // Equal hashes would leave both sides waiting for the other.
    return Utf16Units(ownId) < Utf16Units(inviterId);
}

void MatchmakingMenu::OnDisable()
{
    ResetState();
    // ResetState detaches the chat handlers only while m_WaitHandlersAdded is set; this call
    // detaches them whatever the flag says.
    ReleaseChatHandlers();
}

// Shows the panel that is the same object as the group and hides the other five, so at most one of
// these states is visible at a time.
void MatchmakingMenu::ShowGroup(const Ref<NuvroEngine::GameObject>& group)
{
    for (const Ref<NuvroEngine::GameObject>* panel :
         {&SearchingPanel, &NoInternetPanel, &BattleCpuPanel, &MatchFoundPanel, &WaitingForFriendPanel, &AcceptingRequestPanel})
        Show(*panel, panel->Get() == group.Get());
}

void MatchmakingMenu::OfferComputerBattle()
{
    if (BattleLobby* lobby = BattleLobby::Instance())
        lobby->OfferComputerBattle();
}

void MatchmakingMenu::StartSearching()
{
    ShowGroup(SearchingPanel);
    // Started by name because CancelSearchRoutine stops it by that same name.
    StartCoroutine(System::String::New(kSearchingRoutine));
}

void MatchmakingMenu::ShowNoInternet()
{
    ShowGroup(NoInternetPanel);
    OfferComputerBattle();
}

void MatchmakingMenu::InviteFriend(Ref<FriendProfile> invited, bool fromNearbyPlayer)
{
    // The friend is stored before the routine starts, since the routine and the event handlers
    // read InvitedFriend rather than take it as an argument.
    InvitedFriend = std::move(invited);
    ShowGroup(WaitingForFriendPanel);
    StartCoroutine(WaitForFriendRoutine(fromNearbyPlayer));
}

void MatchmakingMenu::ShowBattleRequest(Ref<BattleInvite> invite)
{
    // Stored first because AcceptRequestRoutine takes the region and the room name from here.
    AcceptedInvite = std::move(invite);
    ShowGroup(AcceptingRequestPanel);
    const std::string name = AcceptedInvite != nullptr ? InviterName(*AcceptedInvite.Get()) : std::string();
    // The suffix is joined to the pattern before the name goes in. An inviter without a known name
    // leaves the placeholder replaced by nothing.
    std::string pattern = Localized(kWaitingKey) + kJoiningSuffix;
    for (size_t at = pattern.find("{0}"); at != std::string::npos; at = pattern.find("{0}", at + name.size()))
        pattern.replace(at, 3, name);
    SetLabel(JoiningText, pattern);
    StartCoroutine(System::String::New(kAcceptRequestRoutine));
}

void MatchmakingMenu::CancelSearch()
{
    // A second press would start a second cancel routine; the flag blocks it until ResetState
    // clears it.
    if (IsCancelling)
        return;
    IsCancelling = true;
    SetLabel(SearchingText, Localized(kCancellingKey));
    StartCoroutine(CancelSearchRoutine());
}

void MatchmakingMenu::CancelFriendInvite()
{
    if (IsCancelling)
        return;
    IsCancelling = true;
    // Detached before the invitation is withdrawn, so a late answer from the friend no longer
    // changes the flags. IsWaitingForFriend is left as it is, and a running wait loop goes on
    // animating the cancelling text.
    RemoveWaitHandlers();
    if (FriendsChat* chat = FriendsChat::Instance(); chat != nullptr && InvitedFriend != nullptr)
        chat->WithdrawInvite(Utf8(InvitedFriend->id));
    SetLabel(WaitingText, Localized(kCancellingKey));
    StartCoroutine(LeaveRoomRoutine());
}

// Returns the menu to its idle state and can be called at any time, as each handler group is
// detached only if its flag says it was added. AcceptedInvite is not cleared here.
void MatchmakingMenu::ResetState()
{
    // The routines are stopped before the fields they read are cleared; WaitForFriendRoutine, for
    // one, uses InvitedFriend after its waits.
    StopAllCoroutines();
    RemoveWaitHandlers();
    if (m_JoinFailedHooked)
    {
        if (OnlineConnectionManager* manager = Manager())
            manager->JoinRandomFailed.Remove(ScriptRuntime::InterlockedEvent<>::Handler(Ref<MatchmakingMenu>(this), &MatchmakingMenu::OnJoinFailed));
        m_JoinFailedHooked = false;
    }
    InvitedFriend = nullptr;
    IsWaitingForFriend = false;
    FriendAccepted = false;
    IsCancelling = false;
}

// Covers the two chat events only. The session's InviteAdded and the flag m_WaitHandlersAdded
// belong to RemoveWaitHandlers.
void MatchmakingMenu::ReleaseChatHandlers()
{
    FriendsChat* chat = FriendsChat::Instance();
    if (chat == nullptr)
        return;
    chat->PeerAcceptedInvite.Remove(ScriptRuntime::InterlockedEvent<Ref<System::String>>::Handler(Ref<MatchmakingMenu>(this), &MatchmakingMenu::OnPeerAccepted));
    chat->PeerDeclinedInvite.Remove(ScriptRuntime::InterlockedEvent<Ref<System::String>>::Handler(Ref<MatchmakingMenu>(this), &MatchmakingMenu::OnPeerDeclined));
}

// The flag keeps a repeated call from subscribing twice, which would run the handlers twice for
// one event. Each handler added here needs its counterpart in RemoveWaitHandlers or
// ReleaseChatHandlers, built from the same object and method.
void MatchmakingMenu::AddWaitHandlers()
{
    if (m_WaitHandlersAdded)
        return;
    m_WaitHandlersAdded = true;
    if (MatchSession* session = MatchSession::Current())
        session->InviteAdded.Add(ScriptRuntime::InterlockedEvent<Ref<BattleInvite>>::Handler(Ref<MatchmakingMenu>(this), &MatchmakingMenu::OnInviteAdded));
    if (FriendsChat* chat = FriendsChat::Instance())
    {
        chat->PeerAcceptedInvite.Add(ScriptRuntime::InterlockedEvent<Ref<System::String>>::Handler(Ref<MatchmakingMenu>(this), &MatchmakingMenu::OnPeerAccepted));
        chat->PeerDeclinedInvite.Add(ScriptRuntime::InterlockedEvent<Ref<System::String>>::Handler(Ref<MatchmakingMenu>(this), &MatchmakingMenu::OnPeerDeclined));
    }
}

void MatchmakingMenu::RemoveWaitHandlers()
{
    if (!m_WaitHandlersAdded)
        return;
    // Cleared before the handlers go, so a nested call returns at once.
    m_WaitHandlersAdded = false;
    if (MatchSession* session = MatchSession::Current())
        session->InviteAdded.Remove(ScriptRuntime::InterlockedEvent<Ref<BattleInvite>>::Handler(Ref<MatchmakingMenu>(this), &MatchmakingMenu::OnInviteAdded));
    ReleaseChatHandlers();
}

// A nearby player is looked up in the lobby and falls back to a fixed name; any other inviter is
// looked up among the session's friends and gives an empty name when not found there.
std::string MatchmakingMenu::InviterName(const BattleInvite& invite) const
{
    if (invite.FromNearbyPlayer)
    {
        BattleLobby* lobby = BattleLobby::Instance();
        const std::string nearby = lobby != nullptr ? lobby->NearbyPlayerName(Utf8(invite.senderId)) : std::string();
        return nearby.empty() ? std::string(kNearbyFallbackName) : nearby;
    }
    MatchSession* session = MatchSession::Current();
    Ref<FriendProfile> known = session != nullptr ? session->FindFriend(invite.senderId.Get()) : nullptr;
    return known != nullptr ? Utf8(known->name) : std::string();
}

std::string MatchmakingMenu::FriendName() const
{
    return InvitedFriend != nullptr ? Utf8(InvitedFriend->name) : std::string();
}

// The label's own text is the animation state: each time the timer runs out one suffix is added,
// and once the text contains the marker it starts over from the base. The caller keeps the timer,
// so each routine has its own pace.
void MatchmakingMenu::AnimateDots(const Ref<RichText::RichTextBase>& label, float& timer, const std::string& base)
{
    timer -= NuvroEngine::Time::deltaTime();
    if (timer > 0.0f)
        return;
    timer = kDotSeconds;
    std::string text = LabelText(label) + kDotSuffix;
    // While cancelling, the restart goes to the cancelling text; the caller's base would otherwise
    // overwrite what CancelSearch or CancelFriendInvite has put there.
    if (text.find(kDotMarker) != std::string::npos)
        text = IsCancelling ? Localized(kCancellingKey) : base;
    SetLabel(label, text);
}

// Brings the client to the master server, connecting if needed, and then moves it to the region
// asked for. An empty region means any will do, as the search and the friend invitation ask. The
// region is taken by value so that the text lives in the coroutine across its yields.
ScriptRuntime::IEnumerator MatchmakingMenu::RegionRoutine(std::string region)
{
    OnlineConnectionManager* manager = Manager();
    if (manager == nullptr)
        co_return;
    MatchSession* session = MatchSession::Current();
    const std::string ownId = session != nullptr ? Utf8(session->OwnId) : std::string();
    if (!manager->get_IsConnected())
    {
        OnlineConnectionManager::Log("Matchmaking menu: connecting");
        // The nickname is set before connecting, from the session's display name.
        if (manager->Service() != nullptr && session != nullptr)
            manager->Service()->SetNickname(Utf8(session->get_DisplayName()));
        manager->ConnectWithUserId(ownId, std::string());
        while (!OnMasterAndReady())
            co_yield nullptr;
    }
    manager = Manager();
    if (manager != nullptr && !region.empty() && region != manager->get_CloudRegion())
    {
        OnlineConnectionManager::Log("Matchmaking menu: moving to region " + region);
        manager->Disconnect();
        // The old connection must be gone before the new one is asked for; the wait also ends if
        // the manager disappears.
        while (Manager() != nullptr && Manager()->get_IsConnected())
            co_yield nullptr;
        // An accepted invitation's region takes precedence over the argument, and it is read after
        // the wait for the disconnect.
        if (Manager() != nullptr)
            Manager()->ConnectWithUserId(ownId, AcceptedInvite != nullptr ? Utf8(AcceptedInvite->Region) : region);
        while (!OnMasterAndReady())
            co_yield nullptr;
        OnlineConnectionManager::Log("Matchmaking menu: in region " + region);
        co_return;
    }
    OnlineConnectionManager::Log("Matchmaking menu: connected");
    OnlineConnectionManager::Log("Matchmaking menu: no region change");
}

ScriptRuntime::IEnumerator MatchmakingMenu::SearchingRoutine()
{
    // The delay is loaded here but counts down only in the loop below, so time spent connecting
    // does not bring the computer battle closer.
    float countdown = CpuOfferDelay;
    float dots = kDotSeconds;
    SetLabel(SearchingText, Localized(kSearchingKey));
    co_yield StartCoroutine(RegionRoutine(std::string()));
    if (OnlineConnectionManager* manager = Manager())
        manager->StartMatchmaking();
    // The loop has no exit of its own: CancelSearchRoutine or ResetState ends it from outside.
    for (;;)
    {
        // The offer is made once, in the frame where the countdown crosses zero; after that this
        // test fails. A CpuOfferDelay of zero or less therefore makes no offer at all.
        if (countdown > 0.0f)
        {
            countdown -= NuvroEngine::Time::deltaTime();
            if (countdown <= 0.0f)
                OfferComputerBattle();
        }
        AnimateDots(SearchingText, dots, Localized(kSearchingKey));
        co_yield nullptr;
    }
}

ScriptRuntime::IEnumerator MatchmakingMenu::CancelSearchRoutine()
{
    // A cancel pressed while still connecting is held here until the manager reports a search,
    // because SearchingRoutine starts the matchmaking only after the connection stands. Without a
    // manager there is nothing to wait for.
    while (Manager() != nullptr && !Manager()->get_IsSearching())
        co_yield nullptr;
    StopCoroutine(System::String::New(kSearchingRoutine));
    if (OnlineConnectionManager* manager = Manager())
        manager->CancelMatchmaking();
}

// Makes a private room, sends the invitation and waits for an answer, then shows one of three
// outcomes. It looks for an invitation from the same friend twice, before and after the room is
// made, since one can arrive during either wait.
ScriptRuntime::IEnumerator MatchmakingMenu::WaitForFriendRoutine(bool fromNearbyPlayer)
{
    float dots = kDotSeconds;
    Show(WaitingWindow, true);
    Show(AcceptedWindow, false);
    Show(UnavailableWindow, false);
    SetLabel(WaitingText, Formatted(kWaitingKey, FriendName()));
    co_yield StartCoroutine(RegionRoutine(std::string()));
    MatchSession* session = MatchSession::Current();
    if (session == nullptr || InvitedFriend == nullptr)
        co_return;
    // The friend's own invitation may be here already, before this side made its room.
    if (session->HasInviteFrom(InvitedFriend->id.Get()))
    {
        // IsWaitingForFriend is still false, so OnInviteAdded skips the tie-break and accepts at
        // once: this side has sent no invitation that could cross.
        OnInviteAdded(session->FindInvite(InvitedFriend->id.Get()));
        co_return;
    }
    // The name joins the own id and the friend's id, in that order, so two players inviting each
    // other ask for different rooms.
    const std::string roomName = Utf8(session->OwnId) + kRoomNameSeparator + Utf8(InvitedFriend->id);
    if (OnlineConnectionManager* manager = Manager())
        manager->CreatePrivateRoom(Utf8(InvitedFriend->id), roomName);
    while (!InRoom())
        co_yield nullptr;
    session = MatchSession::Current();
    if (session != nullptr && session->HasInviteFrom(InvitedFriend->id.Get()))
    {
        // Here the own room already exists, so AcceptFriendInviteRoutine leaves it before it
        // accepts.
        OnInviteAdded(session->FindInvite(InvitedFriend->id.Get()));
        co_return;
    }
    // The handlers are added before the invitation goes out, so that a quick answer finds them in
    // place.
    AddWaitHandlers();
    if (FriendsChat* chat = FriendsChat::Instance())
        chat->SendInvite(Utf8(InvitedFriend->id), roomName, fromNearbyPlayer);
    IsWaitingForFriend = true;
    // Evaluated anew on each call, so a friend who goes offline or starts playing ends the wait.
    // For a nearby player this state is not consulted, and only an answer ends it.
    const auto friendAvailable = [this] { return InvitedFriend != nullptr && InvitedFriend->IsOnline && !InvitedFriend->IsPlaying; };
    while (IsWaitingForFriend && (fromNearbyPlayer || friendAvailable()))
    {
        AnimateDots(WaitingText, dots, Formatted(kWaitingKey, FriendName()));
        co_yield nullptr;
    }
    Show(WaitingWindow, false);
    // Availability is tested before the answer: a friend who accepted but is offline or playing by
    // now is shown as unavailable.
    if (!fromNearbyPlayer && !friendAvailable())
    {
        Show(UnavailableWindow, true);
        SetLabel(UnavailableText, Localized(kUnavailableKey));
    }
    else if (FriendAccepted)
    {
        Show(AcceptedWindow, true);
        SetLabel(AcceptedText, Formatted(kAcceptedKey, FriendName()));
    }
    else
    {
        Show(UnavailableWindow, true);
        SetLabel(UnavailableText, Formatted(kDeclinedKey, FriendName()));
    }
}

void MatchmakingMenu::OnPeerAccepted(Ref<System::String> userId)
{
    (void)userId;
    // One answer is enough. The handlers go first, then the two flags are set together; the wait
    // loop sees them when it resumes and picks its window by FriendAccepted.
    RemoveWaitHandlers();
    IsWaitingForFriend = false;
    FriendAccepted = true;
}

void MatchmakingMenu::OnPeerDeclined(Ref<System::String> userId)
{
    (void)userId;
    RemoveWaitHandlers();
    IsWaitingForFriend = false;
    // With the wait ended and no acceptance, the routine shows the declined text, provided the
    // friend is still available.
    FriendAccepted = false;
}

// Reached both from the session's event and directly from WaitForFriendRoutine. Invitations from
// anyone but the invited friend are ignored.
void MatchmakingMenu::OnInviteAdded(Ref<BattleInvite> invite)
{
    if (invite == nullptr || InvitedFriend == nullptr || Utf8(invite->senderId) != Utf8(InvitedFriend->id))
        return;
    if (IsWaitingForFriend)
    {
        // Both invited each other: one side keeps its room and waits for the other.
        MatchSession* session = MatchSession::Current();
        const std::string ownId = session != nullptr ? Utf8(session->OwnId) : std::string();
        // The side that returns here keeps its handlers, its room and its invitation, and the
        // friend's client, which computes the opposite answer, comes over.
        if (!AcceptsCrossingInvite(ownId, Utf8(invite->senderId)))
            return;
    }
    // Detached before the routine starts, so that another invitation event cannot start it a
    // second time.
    RemoveWaitHandlers();
    StartCoroutine(AcceptFriendInviteRoutine());
}

ScriptRuntime::IEnumerator MatchmakingMenu::AcceptFriendInviteRoutine()
{
    // A copy keeps the same friend through the waits below, whatever happens to InvitedFriend
    // meanwhile.
    const Ref<FriendProfile> invited = InvitedFriend;
    if (FriendsChat* chat = FriendsChat::Instance(); chat != nullptr && invited != nullptr)
        chat->WithdrawInvite(Utf8(invited->id));
    // Withdraws from the own room first. If the wait has begun, the room is awaited before it is
    // left; with neither a wait nor a room, this step is skipped.
    if (IsWaitingForFriend || InRoom())
    {
        while (!InRoom())
            co_yield nullptr;
        if (OnlineConnectionManager* manager = Manager())
            manager->LeaveRoom();
    }
    // Accepting comes only once the client is back on the master server and ready, after any room
    // has been left.
    while (!OnMasterAndReady())
        co_yield nullptr;
    if (MatchSession* session = MatchSession::Current(); session != nullptr && invited != nullptr)
        session->AcceptInvite(invited->id.Get());
}

// Joins the inviter's room and ends in one of three ways: the room is entered, the failure event
// calls OnJoinFailed, or the time runs out.
ScriptRuntime::IEnumerator MatchmakingMenu::AcceptRequestRoutine()
{
    Show(JoiningWindow, true);
    Show(JoinFailedWindow, false);
    co_yield StartCoroutine(RegionRoutine(AcceptedInvite != nullptr ? Utf8(AcceptedInvite->Region) : std::string()));
    OnlineConnectionManager* manager = Manager();
    if (manager == nullptr || AcceptedInvite == nullptr)
        co_return;
    // Hooked before JoinRoom so that an immediate failure is heard. The flag records the
    // subscription, so whichever of this routine, OnJoinFailed and ResetState comes first removes
    // it and the others skip it.
    manager->JoinRandomFailed.Add(ScriptRuntime::InterlockedEvent<>::Handler(Ref<MatchmakingMenu>(this), &MatchmakingMenu::OnJoinFailed));
    m_JoinFailedHooked = true;
    manager->JoinRoom(Utf8(AcceptedInvite->RoomName));
    bool timedOut = false;
    float timer = kJoinTimeoutSeconds;
    while (!InRoom())
    {
        // Counts frame time from the join request; the connecting done by RegionRoutine is not
        // part of the timeout.
        timer -= NuvroEngine::Time::deltaTime();
        if (timer <= 0.0f)
        {
            timedOut = true;
            break;
        }
        co_yield nullptr;
    }
    // Unhooked before the disconnect below, so that a failure event raised by it does not run
    // OnJoinFailed in addition to the direct call.
    if (OnlineConnectionManager* current = Manager(); current != nullptr && m_JoinFailedHooked)
        current->JoinRandomFailed.Remove(ScriptRuntime::InterlockedEvent<>::Handler(Ref<MatchmakingMenu>(this), &MatchmakingMenu::OnJoinFailed));
    m_JoinFailedHooked = false;
    if (!timedOut)
        co_return;
    if (OnlineConnectionManager* current = Manager())
        current->Disconnect();
    OnJoinFailed();
}

// Called by the failure event or at the end of a timeout. In the second case the flag is already
// clear and the unhooking is skipped.
void MatchmakingMenu::OnJoinFailed()
{
    if (m_JoinFailedHooked)
    {
        if (OnlineConnectionManager* manager = Manager())
            manager->JoinRandomFailed.Remove(ScriptRuntime::InterlockedEvent<>::Handler(Ref<MatchmakingMenu>(this), &MatchmakingMenu::OnJoinFailed));
        m_JoinFailedHooked = false;
    }
    // After a failure event the routine is still polling for the room; left running, it would
    // reach its timeout, disconnect and report the failure again.
    StopCoroutine(System::String::New(kAcceptRequestRoutine));
    Show(JoiningWindow, false);
    Show(JoinFailedWindow, true);
    SetLabel(JoinFailedText, Localized(kUnavailableKey));
    // The back button is shown so that the player can leave the failure window.
    if (BattleLobby* lobby = BattleLobby::Instance())
        lobby->SetBackButtonShown(true);
}

ScriptRuntime::IEnumerator MatchmakingMenu::LeaveRoomRoutine()
{
    // A cancel can come before the own room exists, so the routine waits to be in it before
    // leaving.
    while (!InRoom())
        co_yield nullptr;
    if (OnlineConnectionManager* manager = Manager())
        manager->LeaveRoom();
    // The routine finishes only when the client is on the master server again, so its end marks
    // the point where a new request can be made.
    while (!OnMasterAndReady())
        co_yield nullptr;
}
} // namespace Game::Online

// Members are registered under string names, so renaming one in C++ leaves its script name
// unchanged until the string is changed too. The two subscription flags, m_WaitHandlersAdded and
// m_JoinFailedHooked, are not registered.
NUVRO_SCRIPT_CLASS(Game::Online::MatchmakingMenu, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "MatchmakingMenu")
{
    using Game::Online::MatchmakingMenu;
    c.Field("SearchingPanel", &MatchmakingMenu::SearchingPanel);
    c.Field("SearchingText", &MatchmakingMenu::SearchingText);
    c.Field("CpuOfferDelay", &MatchmakingMenu::CpuOfferDelay);
    c.Field("NoInternetPanel", &MatchmakingMenu::NoInternetPanel);
    c.Field("BattleCpuPanel", &MatchmakingMenu::BattleCpuPanel);
    c.Field("MatchFoundPanel", &MatchmakingMenu::MatchFoundPanel);
    c.Field("WaitingForFriendPanel", &MatchmakingMenu::WaitingForFriendPanel);
    c.Field("WaitingWindow", &MatchmakingMenu::WaitingWindow);
    c.Field("WaitingText", &MatchmakingMenu::WaitingText);
    c.Field("AcceptedWindow", &MatchmakingMenu::AcceptedWindow);
    c.Field("AcceptedText", &MatchmakingMenu::AcceptedText);
    c.Field("UnavailableWindow", &MatchmakingMenu::UnavailableWindow);
    c.Field("UnavailableText", &MatchmakingMenu::UnavailableText);
    c.Field("AcceptingRequestPanel", &MatchmakingMenu::AcceptingRequestPanel);
    c.Field("JoiningWindow", &MatchmakingMenu::JoiningWindow);
    c.Field("JoiningText", &MatchmakingMenu::JoiningText);
    c.Field("JoinFailedWindow", &MatchmakingMenu::JoinFailedWindow);
    c.Field("JoinFailedText", &MatchmakingMenu::JoinFailedText);
    c.Field("InvitedFriend", &MatchmakingMenu::InvitedFriend);
    c.Field("AcceptedInvite", &MatchmakingMenu::AcceptedInvite);
    c.Field("IsWaitingForFriend", &MatchmakingMenu::IsWaitingForFriend);
    c.Field("FriendAccepted", &MatchmakingMenu::FriendAccepted);
    c.Field("IsCancelling", &MatchmakingMenu::IsCancelling);
    c.Method("ctor", &MatchmakingMenu::ctor);
    c.Method("OnDisable", &MatchmakingMenu::OnDisable);
    c.Method("StartSearching", &MatchmakingMenu::StartSearching);
    c.Method("ShowNoInternet", &MatchmakingMenu::ShowNoInternet);
    c.Method("InviteFriend", &MatchmakingMenu::InviteFriend);
    c.Method("ShowBattleRequest", &MatchmakingMenu::ShowBattleRequest);
    c.Method("CancelSearch", &MatchmakingMenu::CancelSearch);
    c.Method("CancelFriendInvite", &MatchmakingMenu::CancelFriendInvite);
    c.Method("get_IsCancelling", &MatchmakingMenu::get_IsCancelling);
    c.Method("ResetState", &MatchmakingMenu::ResetState);
    c.Method("ReleaseChatHandlers", &MatchmakingMenu::ReleaseChatHandlers);
    c.Method("SearchingRoutine", &MatchmakingMenu::SearchingRoutine);
    c.Method("CancelSearchRoutine", &MatchmakingMenu::CancelSearchRoutine);
    c.Method("WaitForFriendRoutine", &MatchmakingMenu::WaitForFriendRoutine);
    c.Method("AcceptFriendInviteRoutine", &MatchmakingMenu::AcceptFriendInviteRoutine);
    c.Method("AcceptRequestRoutine", &MatchmakingMenu::AcceptRequestRoutine);
    c.Method("LeaveRoomRoutine", &MatchmakingMenu::LeaveRoomRoutine);
    c.Method("OnPeerAccepted", &MatchmakingMenu::OnPeerAccepted);
    c.Method("OnPeerDeclined", &MatchmakingMenu::OnPeerDeclined);
    c.Method("OnInviteAdded", &MatchmakingMenu::OnInviteAdded);
    c.Method("OnJoinFailed", &MatchmakingMenu::OnJoinFailed);
}
