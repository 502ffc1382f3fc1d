// Two players' friends services on the room server's chat, each with its own session, the
// chat clients' sender workers on their own threads: connecting once, and the exchanges of
// an accepted and of a declined friend request carried through to their acknowledgements.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Game/Online/FriendsChat.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/SocialRecords.h"
#include "Platform/Realtime/ChatClient.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Tools/RealtimeServer/RealtimeTestSupport.h"

namespace
{
using Game::Online::FriendProfile;
using Game::Online::FriendRequest;
using Game::Online::FriendsChat;
using Game::Online::MatchSession;
using ScriptRuntime::Ref;

constexpr std::chrono::milliseconds kChatPassBudget{2000};

struct ChatPlayer
{
    ChatPlayer(RealtimeServer::LoopbackRealtime& realtime, const std::string& id) : session(System::String::New(id), System::String::New(id))
    {
        chat.SetSession(&session);
        chat.SendInterval = std::chrono::milliseconds(2);
        chat.ChatLinks = [&realtime] {
            auto [clientEnd, serverEnd] = Realtime::MakeLoopbackLinks();
            realtime.server.Accept(serverEnd);
            return clientEnd;
        };
        this->id = id;
    }
    std::string id;
    MatchSession session;
    FriendsChat chat;
};

class FriendsChatTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Realtime = std::make_unique<RealtimeServer::LoopbackRealtime>();
        a = std::make_unique<ChatPlayer>(*m_Realtime, "AAAAAAAAAAAA");
        b = std::make_unique<ChatPlayer>(*m_Realtime, "BBBBBBBBBBBB");
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
        m_Realtime.reset();
        ScriptLoopTest::TearDown();
    }
    // Rounds of: the server answers, every worker takes two passes, every service reads.
    void Settle(int rounds = 6)
    {
        for (int round = 0; round < rounds; ++round)
        {
            m_Realtime->Settle(1);
            for (ChatPlayer* player : {a.get(), b.get()})
            {
                if (player->chat.Client() != nullptr)
                {
                    ASSERT_TRUE(player->chat.Client()->WaitForPass(kChatPassBudget));
                }
            }
            m_Realtime->server.Pump();
            for (ChatPlayer* player : {a.get(), b.get()})
                if (player->chat.Client() != nullptr)
                {
                    ASSERT_TRUE(player->chat.Client()->WaitForPass(kChatPassBudget));
                    player->chat.Update();
                }
        }
    }
    void Reconnect(ChatPlayer& player)
    {
        player.chat.Disconnect();
        Settle();
        ASSERT_FALSE(player.chat.get_IsChatActive());
        player.chat.Connect(player.id);
        Settle();
    }
    static Ref<FriendProfile> Profile(const std::string& id, bool confirmed)
    {
        Ref<FriendProfile> profile = ScriptRuntime::New<FriendProfile>();
        profile->id = System::String::New(id);
        profile->name = System::String::New(id);
        profile->Confirmed = confirmed;
        return profile;
    }
    static Ref<FriendRequest> Request(const std::string& id, int32_t state)
    {
        Ref<FriendRequest> request = ScriptRuntime::New<FriendRequest>();
        request->senderId = System::String::New(id);
        request->senderName = System::String::New(id);
        request->state = state;
        return request;
    }

    std::unique_ptr<RealtimeServer::LoopbackRealtime> m_Realtime;
    std::unique_ptr<ChatPlayer> a;
    std::unique_ptr<ChatPlayer> b;
};

TEST_F(FriendsChatTest, ASecondConnectKeepsTheClientEvenForAnotherId)
{
    a->chat.Connect(a->id);
    Realtime::ChatClient* client = a->chat.Client();
    ASSERT_NE(client, nullptr);
    a->chat.Connect("OTHEROTHER00");
    EXPECT_EQ(a->chat.Client(), client);
    Settle();
    EXPECT_TRUE(a->session.ChatReady);
    EXPECT_EQ(a->chat.OwnChatUserId(), a->id);
    EXPECT_EQ(client->OwnStatus(), FriendsChat::kPresenceOnline);
}

TEST_F(FriendsChatTest, AnAcceptedRequestEndsConfirmedWithTheRequestGone)
{
    // A asked B; B accepted (A is B's confirmed friend, the request answered).
    a->session.AddFriend(Profile(b->id, false));
    b->session.AddFriend(Profile(a->id, true));
    b->session.AddFriendRequest(Request(a->id, FriendRequest::kAccepted));
    a->chat.Connect(a->id);
    Settle();
    b->chat.Connect(b->id);
    Settle();
    ASSERT_NE(a->session.FindFriend(System::String::New(b->id).Get()), nullptr);
    EXPECT_TRUE(a->session.FindFriend(System::String::New(b->id).Get())->Confirmed);
    EXPECT_FALSE(b->session.HasFriendRequest(System::String::New(a->id).Get()));
    EXPECT_TRUE(b->session.IsFriend(System::String::New(a->id).Get()));
}

TEST_F(FriendsChatTest, ADeclinedRequestEndsTheFriendshipAndItsNoticeIsRepeatedUntilAcknowledged)
{
    a->session.AddFriend(Profile(b->id, false));
    b->session.AddFriendRequest(Request(a->id, FriendRequest::kDeclined));
    a->chat.Connect(a->id);
    Settle();
    b->chat.Connect(b->id);
    Settle();
    // A removed B with notice; B's request went with A's acknowledgement.
    EXPECT_FALSE(a->session.IsFriend(System::String::New(b->id).Get()));
    ASSERT_EQ(a->session.PendingUnfriends.size(), 1u);
    EXPECT_FALSE(b->session.HasFriendRequest(System::String::New(a->id).Get()));

    // B has no friendship to end, so it does not acknowledge, and A tells it again.
    Reconnect(*a);
    EXPECT_EQ(a->session.PendingUnfriends.size(), 1u);
    // Once B counts A as a friend, the notice ends it and B's acknowledgement clears A's.
    b->session.AddFriend(Profile(a->id, true));
    Reconnect(*a);
    EXPECT_TRUE(a->session.PendingUnfriends.empty());
    EXPECT_FALSE(b->session.IsFriend(System::String::New(a->id).Get()));
}
} // namespace
