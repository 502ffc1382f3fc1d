// The friends service's messages: every token against every state the receiver may hold of
// its sender, the records with their sender check, the connection's re-sends, friends'
// presence, the private messages' two kinds, and the friend entry's own operations.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Online/FriendsChat.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/SocialRecords.h"
#include "Game/Online/TestOnlineSession.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Online::BattleInvite;
using Game::Online::FriendProfile;
using Game::Online::FriendRequest;
using Game::Online::FriendsChat;
using Game::Online::MatchSession;
using Game::Online::TestFriendsChat;
using ScriptRuntime::Ref;
using ChatLines = std::vector<std::string>;

// Drives a TestFriendsChat against a session that counts its saves, without a chat server. Each
// test puts friends, requests, pending unfriends or invitations into the session, calls a handler
// of the service directly, then compares what the session holds with the lines the chat double
// recorded as sent. Held condenses the session's view of one player into a string, so a whole
// state is checked in one comparison. Events are noted in a list at file scope, which SetUp clears
// so that no test sees another's.
constexpr const char* kChatPeer = "PEERPEERPEER";

// At file scope because the handlers below are plain functions and have no fixture to write to.
ChatLines s_ChatEvents;
void OnChatStatus()
{
    s_ChatEvents.push_back("Status");
}
// The profile itself is not looked at; the different label shows which of the two events fired and
// in what order.
void OnChatStatusOf(Ref<FriendProfile>)
{
    s_ChatEvents.push_back("Status profile");
}
void OnChatOnline()
{
    s_ChatEvents.push_back("Online");
}
void OnChatOnlineOf(Ref<FriendProfile>)
{
    s_ChatEvents.push_back("Online profile");
}
// Notes the id as well, so a test can tell whose event was raised, as in "peer A".
void OnChatPeer(Ref<System::String> id)
{
    s_ChatEvents.push_back("peer " + System::String::Utf8Of(id));
}

// Overrides the session's saving step with a counter, so a test can see whether a handler saved.
class ChatSavingSession : public MatchSession
{
public:
    using MatchSession::MatchSession;
    int saves = 0;

protected:
    void SaveProfile() override { ++saves; }
};

class FriendsChatMessagesTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        s_ChatEvents.clear();
        m_Session = std::make_unique<ChatSavingSession>(Text("OWNCODE00000"), Text("Me"));
        // The chat double gets no session handed to it, so this one is installed before any
        // handler runs.
        MatchSession::Install(m_Session.get());
        m_Chat = std::make_unique<TestFriendsChat>();
    }
    void TearDown() override
    {
        // Undone in reverse: the chat goes first, then the session is uninstalled before it is
        // destroyed, so no installed pointer outlives it.
        m_Chat.reset();
        MatchSession::Install(nullptr);
        m_Session.reset();
        ScriptLoopTest::TearDown();
    }

    static Ref<System::String> Text(const std::string& text) { return System::String::New(text); }
    // Leaves Confirmed untouched, which Held reports as "friend;" rather than "friend confirmed;".
    static Ref<FriendProfile> Profile(const std::string& id)
    {
        Ref<FriendProfile> profile = ScriptRuntime::New<FriendProfile>();
        profile->id = Text(id);
        profile->name = Text("name of " + id);
        return profile;
    }
    // The state shows up as a number in Held: 0 is pending, 1 accepted, 2 declined.
    static Ref<FriendRequest> Request(const std::string& id, int32_t state = FriendRequest::kPending)
    {
        Ref<FriendRequest> request = ScriptRuntime::New<FriendRequest>();
        request->senderId = Text(id);
        request->senderName = Text("name of " + id);
        request->state = state;
        return request;
    }
    // The room name is always "room", which lets a test tell this invitation from a later one with
    // another name.
    static Ref<BattleInvite> Invite(const std::string& id, bool nearby)
    {
        Ref<BattleInvite> invite = ScriptRuntime::New<BattleInvite>();
        invite->senderId = Text(id);
        invite->RoomName = Text("room");
        invite->FromNearbyPlayer = nearby;
        return invite;
    }
    // What the session holds of the peer.
    std::string Held(const std::string& id) const
    {
        // Parts are added in a fixed order: friend, request, pending unfriend, invitation. A
        // friend with an invitation reads "friend;invite;", and an empty string means the session
        // holds nothing of that id.
        std::string held;
        if (Ref<FriendProfile> profile = m_Session->FindFriend(Text(id).Get()))
            held += profile->Confirmed ? "friend confirmed;" : "friend;";
        if (Ref<FriendRequest> request = m_Session->FindFriendRequest(Text(id).Get()))
            held += "request " + std::to_string(request->state) + ";";
        for (const Ref<System::String>& pending : m_Session->PendingUnfriends)
            if (System::String::Utf8Of(pending) == id)
                held += "pending;";
        if (m_Session->HasInviteFrom(Text(id).Get()))
            held += "invite;";
        return held;
    }

    std::unique_ptr<ChatSavingSession> m_Session;
    std::unique_ptr<TestFriendsChat> m_Chat;
};

TEST_F(FriendsChatMessagesTest, EveryTokenAgainstEveryStateOfTheSender)
{
    // What the session holds of the sender before the token arrives, one state per case; the
    // invitation is added on top in each.
    enum Holding
    {
        kFriend,
        kRequest,
        kPending,
        kNothing
    };
    // One row per token and state. An empty reply means nothing may be sent, and saved tells
    // whether the token has to reach the session's save.
    const struct
    {
        const char* token;
        Holding holding;
        const char* heldAfter;
        const char* reply;
        bool saved;
    } cases[] = {
        // Removing the friend declines its invitation too.
        {FriendsChat::kFriendshipEndedNotice, kFriend, "", "FriendshipEndedAck", true},
        {FriendsChat::kFriendshipEndedNotice, kRequest, "invite;", "", true},
        {FriendsChat::kFriendshipEndedNotice, kPending, "pending;invite;", "", false},
        {FriendsChat::kFriendshipEndedNotice, kNothing, "invite;", "", false},
        {FriendsChat::kFriendshipEndedAck, kFriend, "friend;invite;", "", false},
        {FriendsChat::kFriendshipEndedAck, kRequest, "request 1;invite;", "", false},
        {FriendsChat::kFriendshipEndedAck, kPending, "invite;", "", true},
        {FriendsChat::kFriendshipEndedAck, kNothing, "invite;", "", false},
        {FriendsChat::kRequestAcceptedNotice, kFriend, "friend confirmed;invite;", "AnswerReceived", true},
        {FriendsChat::kRequestAcceptedNotice, kRequest, "request 1;invite;", "", false},
        {FriendsChat::kRequestAcceptedNotice, kPending, "pending;invite;", "", false},
        {FriendsChat::kRequestAcceptedNotice, kNothing, "invite;", "", false},
        {FriendsChat::kRequestDeclinedNotice, kFriend, "pending;", "AnswerReceived", true},
        {FriendsChat::kRequestDeclinedNotice, kRequest, "request 1;invite;", "", false},
        {FriendsChat::kRequestDeclinedNotice, kPending, "pending;invite;", "", false},
        {FriendsChat::kRequestDeclinedNotice, kNothing, "invite;", "", false},
        {FriendsChat::kAnswerReceivedAck, kFriend, "friend;invite;", "", false},
        {FriendsChat::kAnswerReceivedAck, kRequest, "invite;", "", true},
        {FriendsChat::kAnswerReceivedAck, kPending, "pending;invite;", "", false},
        {FriendsChat::kAnswerReceivedAck, kNothing, "invite;", "", false},
        {FriendsChat::kInviteWithdrawnNotice, kFriend, "friend;", "", false},
        {FriendsChat::kInviteWithdrawnNotice, kNothing, "", "", false},
        {FriendsChat::kInviteAcceptedNotice, kNothing, "invite;", "", false},
        {FriendsChat::kInviteDeclinedNotice, kPending, "pending;invite;", "", false},
        {"NotAToken", kFriend, "friend;invite;", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.token) + " " + std::to_string(c.holding));
        // All cases share one session, so each starts by emptying the four lists that Held reads.
        m_Session->RemoveAllFriends();
        m_Session->RemoveAllFriendRequests();
        m_Session->PendingUnfriends.clear();
        m_Session->RemoveAllInvites();
        if (c.holding == kFriend)
            m_Session->AddFriend(Profile(kChatPeer));
        // Accepted rather than pending, because AnswerReceived removes answered requests only; a
        // pending one would stay and the row could not show the removal.
        if (c.holding == kRequest)
            m_Session->AddFriendRequest(Request(kChatPeer, FriendRequest::kAccepted));
        if (c.holding == kPending)
            m_Session->PendingUnfriends.push_back(Text(kChatPeer));
        // Put straight into the session, past HandleRecord's checks, so each row also shows
        // whether the token touches the invitation.
        m_Session->AddInvite(Invite(kChatPeer, true));
        // Reset after the preparation, so that saves made while filling the session are not
        // counted for the token.
        m_Session->saves = 0;
        m_Chat->sent.clear();
        m_Chat->HandleToken(kChatPeer, c.token);
        EXPECT_EQ(Held(kChatPeer), c.heldAfter);
        // The double records a send as the recipient, a colon and the token, for example
        // "PEERPEERPEER: FriendshipEndedAck".
        EXPECT_EQ(m_Chat->sent, std::string(c.reply).empty() ? ChatLines{} : ChatLines{std::string(kChatPeer) + ": " + c.reply});
        // Only whether a save happened is compared, not how many there were.
        EXPECT_EQ(m_Session->saves > 0, c.saved);
    }
    // This list is not cleared between cases, so one entry after the whole table proves that just
    // the acknowledgement with a pending unfriend removed the chat friend.
    EXPECT_EQ(m_Chat->removedChatFriends, (ChatLines{kChatPeer}));
}

// Both events share one handler, so the ids A and B are what tell them apart.
TEST_F(FriendsChatMessagesTest, TheInviteAnswersRaiseTheirEvents)
{
    m_Chat->PeerAcceptedInvite.Add(&OnChatPeer);
    m_Chat->PeerDeclinedInvite.Add(&OnChatPeer);
    m_Chat->HandleToken("A", FriendsChat::kInviteAcceptedNotice);
    m_Chat->HandleToken("B", FriendsChat::kInviteDeclinedNotice);
    EXPECT_EQ(s_ChatEvents, (ChatLines{"peer A", "peer B"}));
}

TEST_F(FriendsChatMessagesTest, AProfileMakesAnUnconfirmedFriendOrUpdatesOne)
{
    m_Chat->HandleRecord(kChatPeer, Profile(kChatPeer).Get(), "");
    EXPECT_EQ(Held(kChatPeer), "friend;");
    Ref<FriendProfile> renamed = Profile(kChatPeer);
    renamed->name = Text("New");
    renamed->Level = 9;
    // The sender is a friend by now, so this profile takes the update path: name and level change
    // and the list stays at one entry.
    m_Chat->HandleRecord(kChatPeer, renamed.Get(), "");
    EXPECT_EQ(System::String::Utf8Of(m_Session->FindFriend(Text(kChatPeer).Get())->name), "New");
    EXPECT_EQ(m_Session->FindFriend(Text(kChatPeer).Get())->Level, 9);
    EXPECT_EQ(m_Session->Friends.size(), 1u);

    // Empty ids, the own id and a record naming someone else than its sender change nothing.
    m_Chat->HandleRecord("", Profile("").Get(), "");
    // Here sender and id agree, so the sender check lets the record through and it is the session
    // that declines its own id. The next record names another player and already fails that check.
    m_Chat->HandleRecord("OWNCODE00000", Profile("OWNCODE00000").Get(), "");
    m_Chat->HandleRecord(kChatPeer, Profile("OTHEROTHER00").Get(), "");
    EXPECT_EQ(m_Session->Friends.size(), 1u);
    // Receiving a profile never causes a reply, not even for the ones that were taken.
    EXPECT_TRUE(m_Chat->sent.empty());
}

// Covers the three ways a request can go: new, repeated while pending, and repeated after an
// answer.
TEST_F(FriendsChatMessagesTest, ARequestTwiceIsKeptOnceAndAnsweredEachTimeWithTheOwnProfile)
{
    // Carries the declined state on purpose; it must be stored as pending all the same.
    Ref<FriendRequest> first = Request(kChatPeer, FriendRequest::kDeclined);
    m_Chat->HandleRecord(kChatPeer, first.Get(), "");
    Ref<FriendRequest> again = Request(kChatPeer);
    again->senderName = Text("Renamed");
    m_Chat->HandleRecord(kChatPeer, again.Get(), "");
    ASSERT_EQ(m_Session->FriendRequestList.size(), 1u);
    // A received request waits for this player's answer, whatever state it carried.
    EXPECT_EQ(Held(kChatPeer), "request 0;");
    EXPECT_EQ(System::String::Utf8Of(m_Session->FriendRequestList[0]->senderName), "Renamed");
    // One line for each arrival: the repeat is answered too, since the requester may have missed
    // the first profile.
    EXPECT_EQ(m_Chat->sent, (ChatLines{"PEERPEERPEER: FriendProfile OWNCODE00000", "PEERPEERPEER: FriendProfile OWNCODE00000"}));

    // Once answered, a repeated request gets the answer again instead of the own profile.
    m_Chat->sent.clear();
    // Stands in for the player declining. The repeat below carries pending, yet the stored 2 must
    // survive it.
    m_Session->FriendRequestList[0]->state = FriendRequest::kDeclined;
    m_Chat->HandleRecord(kChatPeer, Request(kChatPeer).Get(), "");
    EXPECT_EQ(Held(kChatPeer), "request 2;");
    EXPECT_EQ(m_Chat->sent, (ChatLines{"PEERPEERPEER: RequestDeclined"}));

    // A request naming another player than its sender is refused unanswered.
    m_Chat->sent.clear();
    m_Chat->HandleRecord(kChatPeer, Request("OTHEROTHER00").Get(), "");
    EXPECT_EQ(m_Session->FriendRequestList.size(), 1u);
    EXPECT_TRUE(m_Chat->sent.empty());
}

TEST_F(FriendsChatMessagesTest, RequestsFromStrangersAreBoundedButFriendsAlwaysGetThrough)
{
    // Traced with 2: the first stranger finds 0 kept, the second 1, the third 2 and is dropped.
    // The friend comes last, with the limit already reached, and is still kept.
    m_Chat->MaxStrangerRequests = 2;
    m_Session->AddFriend(Profile("FRIENDFRIEND"));
    for (const char* id : {"STRANGER0001", "STRANGER0002", "STRANGER0003", "FRIENDFRIEND"})
        m_Chat->HandleRecord(id, Request(id).Get(), "");
    EXPECT_EQ(Held("STRANGER0001"), "request 0;");
    EXPECT_EQ(Held("STRANGER0002"), "request 0;");
    EXPECT_EQ(Held("STRANGER0003"), "");
    // Both parts are expected, because a request from someone who is already a friend is stored
    // beside the friendship.
    EXPECT_EQ(Held("FRIENDFRIEND"), "friend;request 0;");
}

TEST_F(FriendsChatMessagesTest, InvitationsComeFromFriendsOrFromNearbyPlayersTheLobbyLists)
{
    m_Session->AddFriend(Profile("FRIENDFRIEND"));
    // Takes the place of the lobby's list and knows a single nearby player.
    m_Chat->IsNearbyPeer = [](const std::string& id) { return id == "NEARBYNEARBY"; };
    // The sender is the chat id the message came from, the inviter the id written in the record.
    // The last row has them differ, so it is refused although the inviter is a friend and the
    // sender is nearby.
    const struct
    {
        const char* sender;
        const char* inviter;
        bool nearby;
        bool kept;
    } cases[] = {
        {"FRIENDFRIEND", "FRIENDFRIEND", false, true},
        {"STRANGER0001", "STRANGER0001", false, false},
        {"STRANGER0001", "STRANGER0001", true, false},
        {"NEARBYNEARBY", "NEARBYNEARBY", true, true},
        {"NEARBYNEARBY", "FRIENDFRIEND", true, false},
    };
    for (const auto& c : cases)
    {
        // Without this an earlier invitation from the same inviter would make HandleRecord drop
        // the next one.
        m_Session->RemoveAllInvites();
        m_Chat->HandleRecord(c.sender, Invite(c.inviter, c.nearby).Get(), "");
        EXPECT_EQ(m_Session->GetInvites().size(), c.kept ? 1u : 0u) << c.sender << " " << c.inviter << " " << c.nearby;
    }
    // A second invitation of one inviter is dropped, the first kept.
    m_Chat->HandleRecord("NEARBYNEARBY", Invite("NEARBYNEARBY", true).Get(), "");
    // The last row of the table kept nothing, so the list held just the first invitation of this
    // inviter when the second one is sent.
    Ref<BattleInvite> second = Invite("NEARBYNEARBY", true);
    second->RoomName = Text("second room");
    m_Chat->HandleRecord("NEARBYNEARBY", second.Get(), "");
    ASSERT_EQ(m_Session->GetInvites().size(), 1u);
    EXPECT_EQ(System::String::Utf8Of(m_Session->GetInvites()[0]->RoomName), "room");
}

// The friend gets no message on connecting; its record goes out when its presence arrives through
// OnFriendStatus.
TEST_F(FriendsChatMessagesTest, ConnectingResendsAnswersAndNoticesInOrder)
{
    m_Session->AddFriend(Profile("FRIENDFRIEND"));
    m_Session->AddFriendRequest(Request("ASKER0000000"));
    m_Session->AddFriendRequest(Request("ACCEPTED0000", FriendRequest::kAccepted));
    m_Session->AddFriendRequest(Request("DECLINED0000", FriendRequest::kDeclined));
    // Two entries, so that their order among the sends can be checked as well.
    m_Session->PendingUnfriends = {Text("GONE00000001"), Text("GONE00000002")};
    m_Chat->OnChatConnected();
    EXPECT_TRUE(m_Session->ChatReady);
    EXPECT_EQ(m_Chat->presences, (std::vector<int32_t>{2}));
    // Friends come first, then the unfriended players whose acknowledgement is still missing.
    EXPECT_EQ(m_Chat->chatFriends, (ChatLines{"FRIENDFRIEND", "GONE00000001", "GONE00000002"}));
    // Requests are answered in list order, each according to its state, and the end notices follow
    // after all of them.
    EXPECT_EQ(m_Chat->sent, (ChatLines{"ASKER0000000: FriendProfile OWNCODE00000", "ACCEPTED0000: RequestAccepted", "DECLINED0000: RequestDeclined",
                                   "GONE00000001: FriendshipEnded", "GONE00000002: FriendshipEnded"}));
}

TEST_F(FriendsChatMessagesTest, PresenceSetsTheFlagsResendsTheOwnRecordAndDropsInvitesOfTheOffline)
{
    m_Session->AddFriend(Profile("FRIENDFRIEND"));
    Ref<FriendProfile> confirmed = Profile("CONFIRMED000");
    confirmed->Confirmed = true;
    m_Session->AddFriend(confirmed);
    // Held across the calls, so the flags are read from the same object that OnFriendStatus
    // changes.
    Ref<FriendProfile> friendProfile = m_Session->FindFriend(Text("FRIENDFRIEND").Get());
    m_Session->AddInvite(Invite("FRIENDFRIEND", false));

    // 6 is the playing presence and sets both flags; the 2 that follows keeps the friend online
    // and clears playing.
    m_Chat->OnFriendStatus("FRIENDFRIEND", 6);
    EXPECT_TRUE(friendProfile->IsOnline);
    EXPECT_TRUE(friendProfile->IsPlaying);
    m_Chat->OnFriendStatus("FRIENDFRIEND", 2);
    EXPECT_TRUE(friendProfile->IsOnline);
    EXPECT_FALSE(friendProfile->IsPlaying);
    m_Chat->OnFriendStatus("CONFIRMED000", 2);
    // Each status report sends again, even though the friend was online before the second one. The
    // unconfirmed friend gets the own request, the confirmed one the own profile.
    EXPECT_EQ(m_Chat->sent, (ChatLines{"FRIENDFRIEND: FriendRequest OWNCODE00000", "FRIENDFRIEND: FriendRequest OWNCODE00000",
                                   "CONFIRMED000: FriendProfile OWNCODE00000"}));
    m_Chat->sent.clear();
    // 1 is the highest presence that still counts as offline: the invitation goes and nothing is
    // sent.
    m_Chat->OnFriendStatus("FRIENDFRIEND", 1);
    EXPECT_FALSE(friendProfile->IsOnline);
    EXPECT_FALSE(m_Session->HasInviteFrom(Text("FRIENDFRIEND").Get()));
    EXPECT_TRUE(m_Chat->sent.empty());

    // A stranger seen online is told the friendship is over; offline, nothing.
    for (int32_t presence : {0, 1, 2})
        m_Chat->OnFriendStatus("STRANGER0001", presence);
    // Of the three reports only presence 2 is above 1, so a single notice is expected.
    EXPECT_EQ(m_Chat->sent, (ChatLines{"STRANGER0001: FriendshipEnded"}));
}

TEST_F(FriendsChatMessagesTest, PrivateMessagesOfBothKindsAndTheOwnOnesIgnored)
{
    // OnPrivateMessage compares senders with this id to recognise the player's own messages.
    m_Chat->ownUserId = "OWNCODE00000";
    m_Session->AddFriend(Profile(kChatPeer));
    m_Chat->OnPrivateMessage(kChatPeer, FriendsChat::TokenMessage(FriendsChat::kRequestAcceptedNotice));
    EXPECT_EQ(Held(kChatPeer), "friend confirmed;");
    m_Chat->OnPrivateMessage(kChatPeer, FriendsChat::RecordMessage(Invite(kChatPeer, false).Get()));
    EXPECT_EQ(Held(kChatPeer), "friend confirmed;invite;");
    // From the peer this token would remove the invitation, so its survival shows the message was
    // ignored.
    m_Chat->OnPrivateMessage("OWNCODE00000", FriendsChat::TokenMessage(FriendsChat::kInviteWithdrawnNotice));
    EXPECT_EQ(Held(kChatPeer), "friend confirmed;invite;");

    // Damaged or foreign bodies change nothing.
    std::vector<uint8_t> cut = FriendsChat::RecordMessage(Request("OTHER0000000").Get());
    // Keeps the kind byte and loses the end of the record, so the body is recognised as a record
    // but cannot be read.
    cut.resize(cut.size() / 2);
    Ref<Game::Online::PendingAction> action = ScriptRuntime::New<Game::Online::PendingAction>(Game::Online::SyncActionKind::UseAbility);
    for (const std::vector<uint8_t>& body : {std::vector<uint8_t>{}, std::vector<uint8_t>{9, 1, 2}, cut, std::vector<uint8_t>{2, 0, 1, 0}})
        m_Chat->OnPrivateMessage("OTHER0000000", body);
    EXPECT_TRUE(m_Session->FriendRequestList.empty());
    std::string error;
    // Called without a kind byte, which OnPrivateMessage strips beforehand; no bytes at all must
    // give null together with a reason.
    EXPECT_EQ(FriendsChat::BytesToRecord(std::vector<uint8_t>{}, error).Get(), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(FriendsChatMessagesTest, WithdrawingRaisesTheEventEvenWhenNothingIsSent)
{
    FriendsChat::Install(nullptr);
    m_Chat->InviteWithdrawn.Add(&OnChatPeer);
    // Called on the service object itself, so neither the notice nor the event depends on an
    // installed instance.
    m_Chat->WithdrawInvite(kChatPeer);
    EXPECT_EQ(m_Chat->sent, (ChatLines{"PEERPEERPEER: InviteWithdrawn"}));
    EXPECT_EQ(s_ChatEvents, (ChatLines{"peer PEERPEERPEER"}));
}

TEST_F(FriendsChatMessagesTest, TheFriendEntryRaisesOnChangesOnlyAndEqualsById)
{
    Ref<FriendProfile> profile = Profile(kChatPeer);
    profile->StatusChanged.Add(&OnChatStatus);
    profile->StatusChangedWithProfile.Add(&OnChatStatusOf);
    profile->OnlineChanged.Add(&OnChatOnline);
    profile->OnlineChangedWithProfile.Add(&OnChatOnlineOf);
    // A new entry is already offline and not playing, so setting the same values must raise
    // nothing.
    profile->SetOnline(false);
    profile->SetPlaying(false);
    EXPECT_TRUE(s_ChatEvents.empty());
    profile->SetOnline(true);
    // Going online raises the status pair before the online pair, and in each the plain event
    // comes before the one with the profile.
    EXPECT_EQ(s_ChatEvents, (ChatLines{"Status", "Status profile", "Online", "Online profile"}));
    s_ChatEvents.clear();
    profile->SetPlaying(true);
    // Playing is part of the status only, so the online pair stays silent.
    EXPECT_EQ(s_ChatEvents, (ChatLines{"Status", "Status profile"}));

    profile->Confirmed = true;
    // Cloned while both flags are set: Confirmed carries over, but the copy starts offline and not
    // playing.
    Ref<FriendProfile> copy = profile->Clone();
    EXPECT_TRUE(copy->Confirmed);
    EXPECT_FALSE(copy->IsOnline);
    EXPECT_FALSE(copy->IsPlaying);
    s_ChatEvents.clear();
    // A real change on the copy, yet no event arrives, so the clone does not take over the
    // original's handlers.
    copy->SetOnline(true);
    EXPECT_TRUE(s_ChatEvents.empty());

    // The two differ in their playing flag and still count as equal, because the id decides; equal
    // entries must also share a hash code.
    EXPECT_TRUE(profile->Equals(copy.Get()));
    EXPECT_EQ(profile->GetHashCode(), copy->GetHashCode());
    EXPECT_FALSE(profile->Equals(Profile("OTHER0000000").Get()));
    // Same id but another class, so the id alone does not make different kinds of record equal.
    EXPECT_FALSE(profile->Equals(Request(kChatPeer).Get()));
    EXPECT_FALSE(profile->Equals(nullptr));
}
} // namespace
