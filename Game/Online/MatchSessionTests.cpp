// The match session: its defaults, the profile setters that raise only on a change, the
// friends with their guards and the order of the events of a removal, friend requests and
// their answers, battle invites, the badge count, the portraits' marks, and the copy the
// player data saves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Online/OnlineSession.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Online::BattleInvite;
using Game::Online::FriendProfile;
using Game::Online::FriendRequest;
using Game::Online::MatchSession;
using ScriptRuntime::Ref;

// The handlers are static functions with no access to the test object, so their records go to this
// shared list. The expected lists below therefore check the order across different events as well
// as their number.
std::vector<std::string> s_Events;

void Record(const char* name)
{
    s_Events.push_back(name);
}

// Writes the name, a space and the id, as in "FriendAdded A", so one string comparison checks both
// the event and whom it concerns.
void RecordId(const char* name, const Ref<System::String>& id)
{
    s_Events.push_back(std::string(name) + " " + System::String::Utf8Of(id));
}

// The session counts its saves, so a test sees which operations save the player data.
class SavingSession : public MatchSession
{
public:
    using MatchSession::MatchSession;
    int saves = 0;
    // One counter for requests and invites together; a test that reads it has to know which of
    // them it added.
    int announced = 0;

protected:
    // The overrides count and do nothing else, so a test can compare the numbers before and after
    // an operation.
    void SaveProfile() override { ++saves; }
    void AnnounceFriendRequest(const Ref<FriendRequest>&) override { ++announced; }
    void AnnounceInvite(const Ref<BattleInvite>&) override { ++announced; }
};

class MatchSessionTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // Clears what an earlier test recorded, since the list outlives the fixture.
        s_Events.clear();
        // The id given here is the one that the friend test later expects to be refused as the
        // player's own.
        m_Session = std::make_unique<SavingSession>(Text("OWNCODE00000"), Text("Me"));
        Listen(*m_Session);
    }
    void TearDown() override
    {
        // The session holds script strings and objects, so it is released before the base fixture
        // takes down what it set up.
        m_Session.reset();
        ScriptLoopTest::TearDown();
    }

    static Ref<System::String> Text(const char* text) { return System::String::New(text); }

// One name yields both the handler and the recorded text: FriendsChanged becomes OnFriendsChanged,
// which records "FriendsChanged". The two cannot drift apart that way. A further event needs a
// line below and a subscription in Listen.
#define NUVRO_SESSION_EVENT(Name) \
    static void On##Name() { Record(#Name); }
// The same for events that pass an id, which is recorded after the name.
#define NUVRO_SESSION_ID_EVENT(Name) \
    static void On##Name(Ref<System::String> id) { RecordId(#Name, id); }
    NUVRO_SESSION_EVENT(DisplayNameChanged)
    NUVRO_SESSION_EVENT(PortraitChanged)
    NUVRO_SESSION_EVENT(PortraitUnlocked)
    NUVRO_SESSION_EVENT(PortraitSeenMarksChanged)
    NUVRO_SESSION_EVENT(PresentedLevelChanged)
    NUVRO_SESSION_EVENT(PresentedXpChanged)
    NUVRO_SESSION_EVENT(FriendsChanged)
    NUVRO_SESSION_EVENT(FriendRequestsChanged)
    NUVRO_SESSION_EVENT(InvitesChanged)
    NUVRO_SESSION_EVENT(InviteSelected)
    NUVRO_SESSION_EVENT(PendingCountChanged)
    NUVRO_SESSION_ID_EVENT(FriendAdded)
    NUVRO_SESSION_ID_EVENT(FriendRemoved)
    NUVRO_SESSION_ID_EVENT(FriendRequestRemoved)
    NUVRO_SESSION_ID_EVENT(InviteRemoved)
    NUVRO_SESSION_ID_EVENT(FriendRequestAccepted)
    NUVRO_SESSION_ID_EVENT(FriendRequestDeclined)
    NUVRO_SESSION_ID_EVENT(InviteDeclined)
#undef NUVRO_SESSION_EVENT
#undef NUVRO_SESSION_ID_EVENT
    static void OnFriendRequestAdded(Ref<FriendRequest> request) { RecordId("FriendRequestAdded", request->senderId); }
    static void OnInviteAdded(Ref<BattleInvite> invite) { RecordId("InviteAdded", invite->senderId); }

    // Subscribes to the session's events so that an unexpected one also shows up and breaks the
    // comparison. Sessions a test creates itself are not listened to unless it calls this.
    static void Listen(MatchSession& session)
    {
        session.DisplayNameChanged.Add(&OnDisplayNameChanged);
        session.PortraitChanged.Add(&OnPortraitChanged);
        session.PortraitUnlocked.Add(&OnPortraitUnlocked);
        session.PortraitSeenMarksChanged.Add(&OnPortraitSeenMarksChanged);
        session.PresentedLevelChanged.Add(&OnPresentedLevelChanged);
        session.PresentedXpChanged.Add(&OnPresentedXpChanged);
        session.FriendsChanged.Add(&OnFriendsChanged);
        session.FriendAdded.Add(&OnFriendAdded);
        session.FriendRemoved.Add(&OnFriendRemoved);
        session.FriendRequestsChanged.Add(&OnFriendRequestsChanged);
        session.FriendRequestAdded.Add(&OnFriendRequestAdded);
        session.FriendRequestRemoved.Add(&OnFriendRequestRemoved);
        session.InvitesChanged.Add(&OnInvitesChanged);
        session.InviteAdded.Add(&OnInviteAdded);
        session.InviteRemoved.Add(&OnInviteRemoved);
        session.FriendRequestAccepted.Add(&OnFriendRequestAccepted);
        session.FriendRequestDeclined.Add(&OnFriendRequestDeclined);
        // Subscribed through the accessor instead of the field. The accept test expects
        // "InviteSelected", so it also checks that the accessor leads to the event AcceptInvite
        // raises.
        session.InviteAccepted().Add(&OnInviteSelected);
        session.InviteDeclined.Add(&OnInviteDeclined);
        session.PendingCountChanged.Add(&OnPendingCountChanged);
    }

    // Level 7 and rating 2100 differ from a new profile's 1 and 2500, so a test can tell values
    // copied from the request from defaults.
    static Ref<FriendRequest> Request(const char* id, int32_t state = FriendRequest::kPending)
    {
        Ref<FriendRequest> request = ScriptRuntime::New<FriendRequest>();
        request->senderId = Text(id);
        request->senderName = Text("Name of " + std::string(id));
        request->Portrait = Text("portrait");
        request->Level = 7;
        request->Rating = 2100;
        request->state = state;
        return request;
    }
    // The room name contains the inviter's id, so a test can see that the invite it finds is the
    // right one.
    static Ref<BattleInvite> Invite(const char* inviter)
    {
        Ref<BattleInvite> invite = ScriptRuntime::New<BattleInvite>();
        invite->senderId = Text(inviter);
        invite->Region = Text("eu");
        invite->RoomName = Text("room of " + std::string(inviter));
        return invite;
    }
    static Ref<System::String> Text(const std::string& text) { return System::String::New(text); }

    std::unique_ptr<SavingSession> m_Session;
};

TEST_F(MatchSessionTest, ANewSessionStartsAtLevelOneAndRating2500WithPresentedValuesFromTheirSources)
{
    // A separate session from the default constructor, since the fixture's already has an id and a
    // name. Its texts are compared through the pointers, which also shows that they are empty
    // strings and not null.
    MatchSession session;
    EXPECT_EQ("", session.OwnId->ToUtf8());
    EXPECT_EQ("", session.DisplayName->ToUtf8());
    EXPECT_EQ(1, session.Level);
    EXPECT_EQ(0, session.LevelXp);
    EXPECT_EQ(2500, session.Rating);
    // The three presented values must equal the level, XP and rating checked just above.
    EXPECT_EQ(1, session.PresentedLevel);
    EXPECT_EQ(0, session.PresentedXp);
    EXPECT_EQ(2500, session.PresentedRating);
    EXPECT_TRUE(session.GetInvites().empty());
    EXPECT_EQ(0, session.PendingCount());
    EXPECT_EQ("Me", m_Session->PlayerName()->ToUtf8());
}

TEST_F(MatchSessionTest, ProfileSettersRaiseOnlyWhenTheValueChanges)
{
    // Each call passes the value the session already has: the fixture's name, the empty portrait,
    // level 1 and XP 0. All four must return before raising anything.
    m_Session->SetDisplayName(Text("Me"));
    m_Session->SetPortrait(Text(""));
    m_Session->set_PresentedLevel(1);
    m_Session->set_PresentedXp(0);
    EXPECT_TRUE(s_Events.empty());

    m_Session->SetDisplayName(Text("Other"));
    m_Session->SetPortrait(Text("fox"));
    m_Session->set_PresentedLevel(3);
    m_Session->set_PresentedXp(40);
    // Four changed values give four events, in the order of the calls.
    EXPECT_EQ((std::vector<std::string>{"DisplayNameChanged", "PortraitChanged", "PresentedLevelChanged", "PresentedXpChanged"}), s_Events);
    EXPECT_EQ("Other", m_Session->get_DisplayName()->ToUtf8());
    EXPECT_EQ(40, m_Session->get_PresentedXp());
}

TEST_F(MatchSessionTest, AddFriendByIdIgnoresEmptyOwnAndKnownIds)
{
    m_Session->AddFriendById(Text("FRIEND000001"));
    EXPECT_EQ((std::vector<std::string>{"FriendAdded FRIEND000001", "FriendsChanged"}), s_Events);
    // One save for one added friend; the count has to stay at 1 through the refused calls further
    // down.
    EXPECT_EQ(1, m_Session->saves);
    Ref<FriendProfile> added = m_Session->FindFriend(Text("FRIEND000001").Get());
    ASSERT_NE(nullptr, added);
    // AddFriendById sets no level, rating or confirmation, so these are the defaults of a new
    // profile.
    EXPECT_EQ(1, added->Level);
    EXPECT_EQ(2500, added->Rating);
    EXPECT_FALSE(added->Confirmed);

    s_Events.clear();
    // One id for each guard: empty, the player's own, and one that is already a friend. None may
    // raise an event, add an entry or save.
    for (const char* id : {"", "OWNCODE00000", "FRIEND000001"})
        m_Session->AddFriendById(Text(id));
    // Null is treated like an empty id.
    m_Session->AddFriendById(nullptr);
    EXPECT_TRUE(s_Events.empty());
    EXPECT_EQ(1u, m_Session->Friends.size());
    EXPECT_EQ(1, m_Session->saves);
}

TEST_F(MatchSessionTest, RemovingAFriendDeclinesTheFriendsInviteFirstAndNotifyKeepsTheId)
{
    m_Session->AddFriendById(Text("A"));
    m_Session->AddInvite(Invite("A"));
    // Drops the records of the setup, so the list below starts with the removal itself.
    s_Events.clear();

    m_Session->RemoveFriend(Text("A").Get(), true);
    // The first four come from declining the invite: taking it out lowers the count from 1 to 0,
    // and then the answer is raised. Just after that does the friend leave the list.
    EXPECT_EQ((std::vector<std::string>{"InviteRemoved A", "InvitesChanged", "PendingCountChanged", "InviteDeclined A", "FriendRemoved A", "FriendsChanged"}),
              s_Events);
    // With notify set the id remains after the friend is gone.
    ASSERT_EQ(1u, m_Session->PendingUnfriends.size());
    EXPECT_EQ("A", m_Session->PendingUnfriends[0]->ToUtf8());

    // Added again, the friend is no longer one to tell.
    m_Session->AddFriendById(Text("A"));
    EXPECT_TRUE(m_Session->PendingUnfriends.empty());

    s_Events.clear();
    // An unknown id must have no effect even with notify set.
    m_Session->RemoveFriend(Text("unknown").Get(), true);
    EXPECT_TRUE(s_Events.empty());
}

TEST_F(MatchSessionTest, RemoveAllFriendsWalksFromTheLastAndSavesNothing)
{
    m_Session->AddFriendById(Text("A"));
    m_Session->AddFriendById(Text("B"));
    // Two friends were added, so two saves are already counted; the comparison below shows that
    // removing them adds none.
    const int saves = m_Session->saves;
    s_Events.clear();
    m_Session->RemoveAllFriends();
    // B was added last and leaves first. FriendsChanged comes once for the whole operation, not
    // once per friend.
    EXPECT_EQ((std::vector<std::string>{"FriendRemoved B", "FriendRemoved A", "FriendsChanged"}), s_Events);
    EXPECT_EQ(saves, m_Session->saves);
    // Unlike a single removal with notify, clearing the list keeps no ids to pass on.
    EXPECT_TRUE(m_Session->PendingUnfriends.empty());

    s_Events.clear();
    // The second call finds an empty list and must return before FriendsChanged.
    m_Session->RemoveAllFriends();
    EXPECT_TRUE(s_Events.empty());
}

TEST_F(MatchSessionTest, FriendRequestAnswersFollowTheirState)
{
    m_Session->AddFriendRequest(Request("A"));
    // The second request from the same sender is dropped, so there is one set of events, one
    // announcement and a count of 1.
    m_Session->AddFriendRequest(Request("A"));
    EXPECT_EQ((std::vector<std::string>{"FriendRequestAdded A", "FriendRequestsChanged", "PendingCountChanged"}), s_Events);
    EXPECT_EQ(1, m_Session->announced);
    EXPECT_EQ(1, m_Session->get_PendingNotificationCount());

    s_Events.clear();
    m_Session->AcceptFriendRequest(Text("A").Get());
    // Adding the friend happens inside the accept, so its events come before
    // FriendRequestAccepted. The count then falls from 1 to 0, which adds the last event.
    EXPECT_EQ((std::vector<std::string>{"FriendAdded A", "FriendsChanged", "FriendRequestAccepted A", "PendingCountChanged"}), s_Events);
    Ref<FriendProfile> friendProfile = m_Session->FindFriend(Text("A").Get());
    ASSERT_NE(nullptr, friendProfile);
    // A friend gained through a request is confirmed, unlike one added by id, and takes over the
    // request's level, rating and portrait.
    EXPECT_TRUE(friendProfile->Confirmed);
    EXPECT_EQ(7, friendProfile->Level);
    EXPECT_EQ(2100, friendProfile->Rating);
    EXPECT_EQ("portrait", friendProfile->Portrait->ToUtf8());
    // The answered request stays in the list with its new state.
    EXPECT_EQ(FriendRequest::kAccepted, m_Session->FindFriendRequest(Text("A").Get())->state);

    // An accepted request may still be declined; a declined one is not accepted.
    s_Events.clear();
    m_Session->DeclineFriendRequest(Text("A").Get());
    EXPECT_EQ(FriendRequest::kDeclined, m_Session->FindFriendRequest(Text("A").Get())->state);
    m_Session->AcceptFriendRequest(Text("A").Get());
    m_Session->AcceptFriendRequest(Text("unknown").Get());
    m_Session->DeclineFriendRequest(Text("unknown").Get());
    // Of the four calls just the first has an effect. The request was already accepted and not
    // counted, so declining it leaves the count at 0 and PendingCountChanged is absent.
    EXPECT_EQ((std::vector<std::string>{"FriendRequestDeclined A"}), s_Events);
    EXPECT_EQ(1u, m_Session->FriendRequestList.size());
    EXPECT_EQ(0, m_Session->get_PendingNotificationCount());
}

TEST_F(MatchSessionTest, ThePendingCountTakesInvitesAndOnlyUnansweredRequests)
{
    m_Session->AddFriendRequest(Request("A"));
    // B and C arrive already answered: they are stored but do not count.
    m_Session->AddFriendRequest(Request("B", FriendRequest::kAccepted));
    m_Session->AddFriendRequest(Request("C", FriendRequest::kDeclined));
    m_Session->AddInvite(Invite("D"));
    m_Session->AddInvite(Invite("E"));
    m_Session->AddInvite(Invite("E"));
    // A is the one pending request, and D and E are the invites; the second E is dropped. That
    // makes 1 + 2 = 3.
    EXPECT_EQ(3, m_Session->get_PendingNotificationCount());
    EXPECT_EQ(3, m_Session->PendingCount());
    EXPECT_EQ(2u, m_Session->PendingInvitations().size());

    s_Events.clear();
    m_Session->RemoveFriendRequest(Text("A").Get());
    m_Session->RemoveAllFriendRequests();
    // Removing A lowers the count from 3 to 2 and raises PendingCountChanged. Clearing the rest
    // takes C before B and leaves the count at 2, so the last call ends with
    // FriendRequestsChanged.
    EXPECT_EQ((std::vector<std::string>{"FriendRequestRemoved A", "FriendRequestsChanged", "PendingCountChanged", "FriendRequestRemoved C",
                                        "FriendRequestRemoved B", "FriendRequestsChanged"}),
              s_Events);
    s_Events.clear();
    m_Session->RemoveAllInvites();
    // The invites leave from the last to the first, and the fall from 2 to 0 is reported once, at
    // the end.
    EXPECT_EQ((std::vector<std::string>{"InviteRemoved E", "InviteRemoved D", "InvitesChanged", "PendingCountChanged"}), s_Events);
    EXPECT_EQ(0, m_Session->get_PendingNotificationCount());
}

TEST_F(MatchSessionTest, AcceptingAnInviteRemovesItAndRaisesTheAcceptedEventWithIt)
{
    m_Session->AddInvite(Invite("A"));
    EXPECT_EQ("room of A", m_Session->FindInvite(Text("A").Get())->RoomName->ToUtf8());
    s_Events.clear();
    // Accepting or declining an invite that does not exist must stay silent.
    m_Session->AcceptInvite(Text("unknown").Get());
    m_Session->DeclineInvite(Text("unknown").Get());
    EXPECT_TRUE(s_Events.empty());

    m_Session->AcceptInvitation(Text("A").Get());
    // The removal is complete before InviteSelected, so a handler of that event no longer finds
    // the invite in the list.
    EXPECT_EQ((std::vector<std::string>{"InviteRemoved A", "InvitesChanged", "PendingCountChanged", "InviteSelected"}), s_Events);
    // The cast holds because AcceptInvite stores the BattleInvite it took from the list. Reading
    // its region shows that the selection keeps the invite alive after its removal.
    auto* accepted = static_cast<BattleInvite*>(m_Session->SelectedInvite.Get());
    ASSERT_NE(nullptr, accepted);
    EXPECT_EQ("A", accepted->senderId->ToUtf8());
    EXPECT_EQ("eu", accepted->Region->ToUtf8());
    EXPECT_FALSE(m_Session->HasInviteFrom(Text("A").Get()));
}

TEST_F(MatchSessionTest, PortraitMarksAreKeptOncePerName)
{
    m_Session->UnlockPortrait(Text("fox"));
    m_Session->UnlockPortrait(Text("fox"));
    m_Session->AddPortraitSeenMark(Text("fox"));
    m_Session->AddPortraitSeenMark(Text("fox"));
    // The second unlock is silent, while the second AddPortraitSeenMark raises its event again
    // without adding a mark. Hence one unlock event and two mark events.
    EXPECT_EQ((std::vector<std::string>{"PortraitUnlocked", "PortraitSeenMarksChanged", "PortraitSeenMarksChanged"}), s_Events);
    EXPECT_EQ(1u, m_Session->PortraitSeenMarks.size());
    EXPECT_TRUE(m_Session->IsPortraitUnlocked(Text("fox").Get()));
    // A new mark starts as unseen, and a single unseen mark is enough to make the check over all
    // of them fail.
    EXPECT_FALSE(m_Session->IsPortraitSeen(Text("fox").Get()));
    EXPECT_FALSE(m_Session->get_AllPortraitsSeen());

    s_Events.clear();
    // No mark exists for "owl", and setting it must neither create one nor raise an event.
    m_Session->SetPortraitSeen(Text("owl").Get(), 1);
    EXPECT_TRUE(s_Events.empty());
    m_Session->SetPortraitSeen(Text("fox").Get(), 1);
    EXPECT_TRUE(m_Session->IsPortraitSeen(Text("fox").Get()));
    EXPECT_TRUE(m_Session->get_AllPortraitsSeen());
}

TEST_F(MatchSessionTest, TheCopyKeepsTheSavedStateAndDropsInvitesAndSubscribers)
{
    m_Session->AddFriendById(Text("A"));
    // Declined rather than pending, so the check on the copy proves that the state was carried
    // over and not set anew.
    m_Session->AddFriendRequest(Request("B", FriendRequest::kDeclined));
    m_Session->AddInvite(Invite("C"));
    m_Session->FiredTriggerIds = {4, 9};
    m_Session->Rating = 1800;
    // Differs from Rating on purpose: a copy that derived the presented rating from the rating
    // would show 1800 instead of 1750.
    m_Session->PresentedRating = 1750;
    m_Session->WinStreak = 3;
    m_Session->ChatReady = true;

    std::unique_ptr<MatchSession> copy = m_Session->Copy();
    EXPECT_EQ("OWNCODE00000", copy->OwnId->ToUtf8());
    EXPECT_EQ((std::vector<int32_t>{4, 9}), copy->FiredTriggerIds);
    ASSERT_EQ(1u, copy->Friends.size());
    // A different object with the same data: friends are cloned, not shared.
    EXPECT_NE(m_Session->Friends[0].Get(), copy->Friends[0].Get());
    ASSERT_EQ(1u, copy->FriendRequestList.size());
    EXPECT_EQ(FriendRequest::kDeclined, copy->FriendRequestList[0]->state);
    // The original still holds the invite from C; invites are not part of the copy.
    EXPECT_TRUE(copy->GetInvites().empty());
    EXPECT_EQ(1800, copy->Rating);
    EXPECT_EQ(1750, copy->PresentedRating);
    EXPECT_EQ(3, copy->WinStreak);
    EXPECT_TRUE(copy->ChatReady);

    s_Events.clear();
    // Both calls do change the copy and raise its events, but the fixture's handlers belong to the
    // original session, so nothing may be recorded.
    copy->SetDisplayName(Text("Copy"));
    copy->AddFriendById(Text("D"));
    EXPECT_TRUE(s_Events.empty());
}
} // namespace
