/*
 * Holds the state of the signed-in player's online session: profile, friends, friend requests,
 * battle invites and portraits. Each list is searched by comparing id text, and a change updates
 * the stored data first and raises its events afterwards, so handlers see the new state.
 * Operations that can alter the number of open notifications read the count before the change and
 * hand it to NotePendingCount at the end. Accepting a request feeds the friend list, and removing
 * a friend declines that friend's invite, so the events of one operation can sit inside those of
 * another.
 */
#include <string>

#include "Game/Online/OnlineSession.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

namespace
{
// Null and empty text compare as equal, so callers may pass either for a missing value. The
// comparison is by exact characters, with no folding of case.
bool SameText(const System::String* a, const System::String* b)
{
    const std::u16string_view left = a != nullptr ? a->View() : std::u16string_view();
    const std::u16string_view right = b != nullptr ? b->View() : std::u16string_view();
    return left == right;
}

bool IsEmptyText(const System::String* text)
{
    return text == nullptr || text->Length() == 0;
}

// Lets the constructor take null for an id or name and still store a string object, so the fields
// can be dereferenced right away.
Ref<System::String> TextOrEmpty(Ref<System::String> text)
{
    return text != nullptr ? std::move(text) : System::String::Empty();
}
} // namespace

MatchSession::MatchSession() : MatchSession(nullptr, nullptr) {}

MatchSession::MatchSession(Ref<System::String> ownId, Ref<System::String> displayName)
    : OwnId(TextOrEmpty(std::move(ownId))), DisplayName(TextOrEmpty(std::move(displayName))), Portrait(System::String::Empty())
{
    // The presented values start level with their sources. They are assigned directly, so no
    // change event is raised. From here on they move separately: a later change to Level leaves
    // PresentedLevel as it was until set_PresentedLevel is called.
    PresentedLevel = Level;
    PresentedXp = LevelXp;
    PresentedRating = Rating;
}

// Returns the stored entry itself, not a clone, so a change made through the result changes the
// session's friend. Null when no id matches.
Ref<FriendEntry> MatchSession::FindFriend(const System::String* playerId) const
{
    for (const Ref<FriendProfile>& profile : Friends)
        if (SameText(profile->id.Get(), playerId))
            return profile;
    return nullptr;
}

void MatchSession::SetDisplayName(Ref<System::String> name)
{
    // An equal name returns before the assignment, so the old string object stays and no event is
    // raised.
    if (SameText(DisplayName.Get(), name.Get()))
        return;
    DisplayName = std::move(name);
    DisplayNameChanged.Invoke();
}

void MatchSession::SetPortrait(Ref<System::String> portrait)
{
    if (SameText(Portrait.Get(), portrait.Get()))
        return;
    Portrait = std::move(portrait);
    PortraitChanged.Invoke();
}

void MatchSession::set_PresentedLevel(int32_t value)
{
    if (PresentedLevel == value)
        return;
    PresentedLevel = value;
    PresentedLevelChanged.Invoke();
}

void MatchSession::set_PresentedXp(int32_t value)
{
    // Logged ahead of the comparison, so a call that changes nothing still leaves a line in the
    // log.
    NuvroEngine::Debug::Log(System::String::New("Presented XP set to " + std::to_string(value)));
    if (PresentedXp == value)
        return;
    PresentedXp = value;
    PresentedXpChanged.Invoke();
}

// Makes a new profile at each call from the current values. It shares the strings with the
// session, but later changes to Level or Rating do not reach a profile already built.
Ref<FriendProfile> MatchSession::BuildOwnProfile() const
{
    Ref<FriendProfile> profile = ScriptRuntime::New<FriendProfile>();
    profile->id = OwnId;
    profile->name = DisplayName;
    profile->Portrait = Portrait;
    profile->Level = Level;
    profile->Rating = Rating;
    return profile;
}

// The player's own data in the form another player receives it: this player is the sender, and the
// request starts out pending.
Ref<FriendRequest> MatchSession::BuildOwnRequest() const
{
    Ref<FriendRequest> request = ScriptRuntime::New<FriendRequest>();
    request->senderId = OwnId;
    request->senderName = DisplayName;
    request->Portrait = Portrait;
    request->Level = Level;
    request->Rating = Rating;
    request->state = FriendRequest::kPending;
    return request;
}

// Builds a plain MatchSession whatever the type of this one. Fields are assigned directly, so
// nothing is raised or saved while copying. Invites, the selected invite and event subscribers are
// left out. A new field that has to survive a copy must be added here by hand.
std::unique_ptr<MatchSession> MatchSession::Copy() const
{
    auto copy = std::make_unique<MatchSession>();
    copy->OwnId = OwnId;
    copy->DisplayName = DisplayName;
    copy->Level = Level;
    copy->LevelXp = LevelXp;
    copy->Rating = Rating;
    copy->Portrait = Portrait;
    // Friends and requests are cloned, so an update to an entry in one session does not show in
    // the other.
    for (const Ref<FriendProfile>& profile : Friends)
        copy->Friends.push_back(profile->Clone());
    for (const Ref<FriendRequest>& request : FriendRequestList)
        copy->FriendRequestList.push_back(request->Clone());
    copy->PendingUnfriends = PendingUnfriends;
    copy->UnlockedPortraits = UnlockedPortraits;
    copy->PortraitSeenMarks = PortraitSeenMarks;
    copy->FiredTriggerIds = FiredTriggerIds;
    copy->WinStreak = WinStreak;
    copy->LastBattleLost = LastBattleLost;
    copy->OnlineBattleInProgress = OnlineBattleInProgress;
    copy->InProgressBattleKind = InProgressBattleKind;
    // The constructor has already set these from the default level, XP and rating, so they must be
    // copied too. With Rating 1800 and PresentedRating 1750, the copy would otherwise present the
    // default rating.
    copy->PresentedLevel = PresentedLevel;
    copy->PresentedXp = PresentedXp;
    copy->PresentedRating = PresentedRating;
    copy->TotalBaseXp = TotalBaseXp;
    copy->TotalBonusXp = TotalBonusXp;
    copy->TotalStreakXp = TotalStreakXp;
    copy->BattlePoints = BattlePoints;
    copy->ChatReady = ChatReady;
    copy->ConnectChatAtLaunch = ConnectChatAtLaunch;
    return copy;
}

// Reports each reference the session holds to the script runtime's visitor. A new field or list of
// script references, or a new event, has to be added here as well, or the visitor will not learn
// of what it holds.
void MatchSession::VisitReferences(ScriptRuntime::ReferenceVisitor& visitor)
{
    // Passes the address of the reference rather than the object, so the visitor works on the slot
    // itself. The cast relies on a Ref being laid out as a single object pointer.
    auto visit = [&visitor](auto& reference) { visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&reference)); };
    auto visitAll = [&visit](auto& references) {
        for (auto& reference : references)
            visit(reference);
    };
    visit(SelectedInvite);
    visit(OwnId);
    visit(DisplayName);
    visit(Portrait);
    visitAll(Friends);
    visitAll(FriendRequestList);
    visitAll(PendingUnfriends);
    visitAll(UnlockedPortraits);
    visitAll(PortraitSeenMarks);
    visitAll(m_Invites);
    // Events are grouped by signature, because one loop can only run over pointers of one type.
    // Those without arguments come first, then those that pass an id; the last two have argument
    // types of their own.
    for (ScriptRuntime::InterlockedEvent<>* event :
         {&InviteSelected, &PendingCountChanged, &DisplayNameChanged, &PortraitChanged, &PortraitUnlocked, &PortraitSeenMarksChanged,
          &PresentedLevelChanged, &PresentedXpChanged, &FriendsChanged, &FriendRequestsChanged, &InvitesChanged})
        event->VisitReferences(visitor);
    for (IdEvent* event : {&FriendAdded, &FriendRemoved, &FriendRequestRemoved, &InviteRemoved, &FriendRequestAccepted, &FriendRequestDeclined, &InviteDeclined})
        event->VisitReferences(visitor);
    FriendRequestAdded.VisitReferences(visitor);
    InviteAdded.VisitReferences(visitor);
}

bool MatchSession::IsPortraitUnlocked(const System::String* name) const
{
    for (const Ref<System::String>& unlocked : UnlockedPortraits)
        if (SameText(unlocked.Get(), name))
            return true;
    return false;
}

void MatchSession::UnlockPortrait(Ref<System::String> name)
{
    // Unlocking a portrait twice neither adds a second entry nor raises the event again.
    if (IsPortraitUnlocked(name.Get()))
        return;
    UnlockedPortraits.push_back(std::move(name));
    PortraitUnlocked.Invoke();
}

// Makes sure there is one mark for the name, starting as unseen. A mark that exists keeps its Seen
// value, so adding the name again does not turn a seen portrait back to unseen.
void MatchSession::AddPortraitSeenMark(Ref<System::String> name)
{
    bool known = false;
    for (const Ref<PortraitSeenMark>& mark : PortraitSeenMarks)
        known = known || SameText(mark->Name.Get(), name.Get());
    if (!known)
    {
        Ref<PortraitSeenMark> mark = ScriptRuntime::New<PortraitSeenMark>();
        mark->Name = std::move(name);
        mark->Seen = 0;
        PortraitSeenMarks.push_back(std::move(mark));
    }
    // Raised for a known name too, although the list has not changed then.
    PortraitSeenMarksChanged.Invoke();
}

// Changes an existing mark and never creates one: for a name without a mark nothing happens and no
// event is raised. For a known name the event is raised even if the value stays the same.
void MatchSession::SetPortraitSeen(const System::String* name, int32_t value)
{
    for (const Ref<PortraitSeenMark>& mark : PortraitSeenMarks)
        if (SameText(mark->Name.Get(), name))
        {
            mark->Seen = value;
            PortraitSeenMarksChanged.Invoke();
            return;
        }
}

bool MatchSession::IsPortraitSeen(const System::String* name) const
{
    for (const Ref<PortraitSeenMark>& mark : PortraitSeenMarks)
        if (SameText(mark->Name.Get(), name))
            return mark->Seen != 0;
    // A name without a mark counts as not seen.
    return false;
}

bool MatchSession::get_AllPortraitsSeen() const
{
    for (const Ref<PortraitSeenMark>& mark : PortraitSeenMarks)
        if (mark->Seen == 0)
            return false;
    // Reached with no marks at all as well, so an empty list counts as all seen.
    return true;
}

std::vector<Ref<System::String>> MatchSession::GetFriendIds() const
{
    std::vector<Ref<System::String>> ids;
    for (const Ref<FriendProfile>& profile : Friends)
        ids.push_back(profile->id);
    return ids;
}

// Adds a friend of whom just the id is known. Name and portrait start as empty strings rather than
// null, and the remaining fields keep the defaults of a new profile. UpdateFriend can fill in the
// details later.
void MatchSession::AddFriendById(Ref<System::String> id)
{
    if (IsEmptyText(id.Get()))
        return;
    Ref<FriendProfile> profile = ScriptRuntime::New<FriendProfile>();
    profile->id = std::move(id);
    profile->name = System::String::Empty();
    profile->Portrait = System::String::Empty();
    AddFriend(profile);
}

// Common path for adding by id and for accepting a request. An empty id, an existing friend and
// the player's own id are ignored without an event.
void MatchSession::AddFriend(const Ref<FriendProfile>& profile)
{
    const System::String* id = profile->id.Get();
    if (IsEmptyText(id) || IsFriend(id) || SameText(id, OwnId.Get()))
        return;
    // A friend added again must no longer be on the list of removals to pass on, so the id is
    // taken out. The loop stops at the first match, since erasing shifts the indices behind it.
    for (size_t i = 0; i < PendingUnfriends.size(); ++i)
        if (SameText(PendingUnfriends[i].Get(), id))
        {
            PendingUnfriends.erase(PendingUnfriends.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    // Stores a clone, so the caller may go on changing its profile without touching the session.
    // The save comes before the events, so it is done by the time handlers run.
    Friends.push_back(profile->Clone());
    SaveProfile();
    FriendAdded.Invoke(profile->id);
    FriendsChanged.Invoke();
}

// Copies the details into the stored friend and leaves its id and Confirmed flag alone. The
// entry's own Changed event is raised, not FriendsChanged, because the list keeps the same
// members. An unknown id is ignored.
void MatchSession::UpdateFriend(const Ref<FriendProfile>& profile)
{
    Ref<FriendProfile> stored = FindFriend(profile->id.Get());
    if (stored == nullptr)
        return;
    stored->name = profile->name;
    stored->Portrait = profile->Portrait;
    stored->Level = profile->Level;
    stored->Rating = profile->Rating;
    stored->Changed.Invoke(stored);
}

// Removes one friend, with that friend's invite declined first, so the invite events precede
// FriendRemoved. With notify set, the id is also kept in PendingUnfriends. An unknown id does
// nothing.
void MatchSession::RemoveFriend(const System::String* id, bool notify)
{
    for (size_t i = Friends.size(); i-- > 0;)
    {
        if (!SameText(Friends[i]->id.Get(), id))
            continue;
        // Holds the string by reference, because erasing the entry below drops the profile that
        // owned it while the events still need the id.
        const Ref<System::String> friendId = Friends[i]->id;
        DeclineInvite(friendId.Get());
        if (notify)
            PendingUnfriends.push_back(friendId);
        Friends.erase(Friends.begin() + static_cast<std::ptrdiff_t>(i));
        SaveProfile();
        FriendRemoved.Invoke(friendId);
        FriendsChanged.Invoke();
        return;
    }
}

// Empties the list from its end, declining each friend's invite on the way. Unlike RemoveFriend it
// neither saves nor fills PendingUnfriends, and FriendsChanged comes once at the end. An empty
// list raises nothing.
void MatchSession::RemoveAllFriends()
{
    if (Friends.empty())
        return;
    while (!Friends.empty())
    {
        const Ref<System::String> friendId = Friends.back()->id;
        DeclineInvite(friendId.Get());
        Friends.pop_back();
        FriendRemoved.Invoke(friendId);
    }
    FriendsChanged.Invoke();
}

Ref<FriendRequest> MatchSession::FindFriendRequest(const System::String* id) const
{
    for (const Ref<FriendRequest>& request : FriendRequestList)
        if (SameText(request->senderId.Get(), id))
            return request;
    return nullptr;
}

// Keeps one request per sender, whatever the state of the earlier one: an answered request still
// in the list also blocks a new one.
void MatchSession::AddFriendRequest(const Ref<FriendRequest>& request)
{
    if (HasFriendRequest(request->senderId.Get()))
        return;
    // Taken before the list changes. A request that arrives already answered is stored and
    // announced but does not count, so NotePendingCount then stays silent.
    const int32_t before = get_PendingNotificationCount();
    FriendRequestList.push_back(request->Clone());
    AnnounceFriendRequest(request);
    FriendRequestAdded.Invoke(request);
    FriendRequestsChanged.Invoke();
    NotePendingCount(before);
}

void MatchSession::UpdateFriendRequest(const Ref<FriendRequest>& request)
{
    Ref<FriendRequest> stored = FindFriendRequest(request->senderId.Get());
    if (stored == nullptr)
        return;
    // Of the request's data, just the sender's name is refreshed; an answer already given stays in
    // place.
    stored->senderName = request->senderName;
    stored->Changed.Invoke(stored);
}

// Turns a pending request into a confirmed friend. The request is not removed but stays in the
// list as accepted, which keeps a second accept from running.
void MatchSession::AcceptFriendRequest(const System::String* senderId)
{
    Ref<FriendRequest> request = FindFriendRequest(senderId);
    if (request == nullptr || request->state != FriendRequest::kPending)
        return;
    const int32_t before = get_PendingNotificationCount();
    Ref<FriendProfile> profile = ScriptRuntime::New<FriendProfile>();
    profile->id = request->senderId;
    profile->name = request->senderName;
    profile->Portrait = request->Portrait;
    profile->Level = request->Level;
    profile->Rating = request->Rating;
    profile->Confirmed = true;
    // Raises the friend events before the request's state changes, so their handlers still find it
    // pending. If the sender is already a friend, AddFriend returns early and the request is
    // marked accepted all the same.
    AddFriend(profile);
    request->state = FriendRequest::kAccepted;
    FriendRequestAccepted.Invoke(request->senderId);
    NotePendingCount(before);
}

// Works from any state, also after an accept, and leaves the friend list alone. Declining a
// pending request lowers the count by one; declining an answered one leaves it as it was, so
// PendingCountChanged is not raised.
void MatchSession::DeclineFriendRequest(const System::String* senderId)
{
    Ref<FriendRequest> request = FindFriendRequest(senderId);
    if (request == nullptr)
        return;
    const int32_t before = get_PendingNotificationCount();
    request->state = FriendRequest::kDeclined;
    FriendRequestDeclined.Invoke(request->senderId);
    NotePendingCount(before);
}

void MatchSession::RemoveFriendRequest(const System::String* id)
{
    for (size_t i = FriendRequestList.size(); i-- > 0;)
    {
        if (!SameText(FriendRequestList[i]->senderId.Get(), id))
            continue;
        const int32_t before = get_PendingNotificationCount();
        const Ref<System::String> requestId = FriendRequestList[i]->senderId;
        FriendRequestList.erase(FriendRequestList.begin() + static_cast<std::ptrdiff_t>(i));
        SaveProfile();
        FriendRequestRemoved.Invoke(requestId);
        FriendRequestsChanged.Invoke();
        NotePendingCount(before);
        return;
    }
}

// FriendRequestsChanged is raised even when the list was empty. PendingCountChanged follows just
// if one of the removed requests was still pending.
void MatchSession::RemoveAllFriendRequests()
{
    const int32_t before = get_PendingNotificationCount();
    while (!FriendRequestList.empty())
    {
        const Ref<System::String> requestId = FriendRequestList.back()->senderId;
        FriendRequestList.pop_back();
        FriendRequestRemoved.Invoke(requestId);
    }
    FriendRequestsChanged.Invoke();
    NotePendingCount(before);
}

Ref<BattleInvite> MatchSession::FindInvite(const System::String* inviterId) const
{
    for (const Ref<BattleInvite>& invite : m_Invites)
        if (SameText(invite->senderId.Get(), inviterId))
            return invite;
    return nullptr;
}

// Holds one invite per inviter; a second from the same player is dropped. The list gets a clone,
// while the announcement and InviteAdded get the caller's object.
void MatchSession::AddInvite(const Ref<BattleInvite>& invite)
{
    if (HasInviteFrom(invite->senderId.Get()))
        return;
    const int32_t before = get_PendingNotificationCount();
    m_Invites.push_back(invite->Clone());
    AnnounceInvite(invite);
    InviteAdded.Invoke(invite);
    InvitesChanged.Invoke();
    NotePendingCount(before);
}

// Shared by accepting, declining and removing: takes the invite out, raises the removal events and
// returns it. The caller adds its own event afterwards, so InviteRemoved precedes InviteSelected
// or InviteDeclined. Null means there was none, and no event was raised.
Ref<BattleInvite> MatchSession::TakeInvite(const System::String* inviterId)
{
    for (size_t i = m_Invites.size(); i-- > 0;)
    {
        if (!SameText(m_Invites[i]->senderId.Get(), inviterId))
            continue;
        const int32_t before = get_PendingNotificationCount();
        Ref<BattleInvite> removed = m_Invites[i];
        m_Invites.erase(m_Invites.begin() + static_cast<std::ptrdiff_t>(i));
        InviteRemoved.Invoke(removed->senderId);
        InvitesChanged.Invoke();
        NotePendingCount(before);
        return removed;
    }
    return nullptr;
}

void MatchSession::AcceptInvite(const System::String* inviterId)
{
    Ref<BattleInvite> accepted = TakeInvite(inviterId);
    if (accepted == nullptr)
        return;
    // InviteSelected carries no argument, so the invite must be stored before the event for
    // handlers to read it.
    SelectedInvite = accepted;
    InviteSelected.Invoke();
}

void MatchSession::DeclineInvite(const System::String* inviterId)
{
    Ref<BattleInvite> declined = TakeInvite(inviterId);
    if (declined != nullptr)
        InviteDeclined.Invoke(declined->senderId);
}

void MatchSession::RemoveInvite(const System::String* inviterId)
{
    // The result is dropped on purpose: the invite goes without counting as accepted or declined.
    TakeInvite(inviterId);
}

void MatchSession::RemoveAllInvites()
{
    const int32_t before = get_PendingNotificationCount();
    while (!m_Invites.empty())
    {
        const Ref<System::String> inviterId = m_Invites.back()->senderId;
        m_Invites.pop_back();
        InviteRemoved.Invoke(inviterId);
    }
    InvitesChanged.Invoke();
    NotePendingCount(before);
}

// Counts each invite, but a request just while it is unanswered. Two invites, one pending and one
// declined request give 2 + 1 = 3.
int32_t MatchSession::get_PendingNotificationCount() const
{
    int32_t count = static_cast<int32_t>(m_Invites.size());
    for (const Ref<FriendRequest>& request : FriendRequestList)
        if (request->state == FriendRequest::kPending)
            ++count;
    return count;
}

// Compares with the count the caller took before its change, so an operation raises the event once
// at most, and not at all if the total ends where it began.
void MatchSession::NotePendingCount(int32_t before)
{
    if (get_PendingNotificationCount() != before)
        PendingCountChanged.Invoke();
}
} // namespace Game::Online
