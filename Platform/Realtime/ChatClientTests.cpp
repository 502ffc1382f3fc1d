// The chat client against the room server in the test's process, over loopback links the
// clients' sender workers use from their own threads: channels, the own presence state as
// friends see it, private messages between chat connections, the client's own limits, and
// requests queued from several threads at once.

#include "Platform/Realtime/ChatClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Tools/RealtimeServer/RealtimeTestSupport.h"

namespace Realtime
{
namespace
{
// A short send interval keeps the tests quick; the worker is the same.
constexpr std::chrono::milliseconds kTestInterval{2};
// A worker pass comes about every 2 ms here, so a wait reaches this bound when a worker is stuck,
// and the test then fails instead of hanging.
constexpr std::chrono::milliseconds kPassBudget{2000};

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes BytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Turns each callback into one line of text, so a test can compare a whole sequence of events,
// order included. The lines are written inside Service or Disconnect on the test's own thread, not
// by the worker, which is why they need no lock.
class ChatLines : public ChatListener
{
public:
    void OnConnected() override { lines.push_back("connected"); }
    void OnDisconnected() override { lines.push_back("disconnected"); }
    void OnSubscribed(const std::vector<std::string>& channels) override
    {
        std::string line = "subscribed";
        for (const std::string& channel : channels)
            line += " " + channel;
        lines.push_back(line);
    }
    void OnChannelMessage(const std::string& channel, const std::string& sender, const Bytes& body) override
    {
        lines.push_back(channel + " " + sender + ": " + Text(body));
    }
    void OnPrivateMessage(const std::string& sender, const Bytes& body) override { lines.push_back("private " + sender + ": " + Text(body)); }
    void OnStatusUpdate(const std::string& user, int32_t status, const std::string& message) override
    {
        // An empty message adds no trailing space: status 4 without a message gives "status bob
        // 4", status 3 with one gives "status bob 3 back soon".
        lines.push_back("status " + user + " " + std::to_string(status) + (message.empty() ? "" : " " + message));
    }
    // Leaves the record empty, so the next comparison sees just what happened since this call.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

    std::vector<std::string> lines;
};

// Ties a client to its recorder. The destructor removes the listener before either member goes,
// since lines, declared last, is destroyed before the client that would still point to it.
struct ChatUser
{
    ChatUser() { client.AddListener(&lines); }
    ~ChatUser() { client.RemoveListener(&lines); }
    ChatClient client{kTestInterval};
    ChatLines lines;
};

class ChatClientTest : public ::testing::Test
{
protected:
    ChatUser& AddUser(const std::string& userId)
    {
        // Held by pointer, so the references handed to the tests stay valid when a later user
        // makes the vector grow.
        users.push_back(std::make_unique<ChatUser>());
        Connect(*users.back(), userId);
        return *users.back();
    }
    // Returns void because the fatal ASSERT macros of GoogleTest need that; AddUser returns a
    // reference and so leaves the assertion to this method.
    void Connect(ChatUser& user, const std::string& userId)
    {
        auto [clientEnd, serverEnd] = MakeLoopbackLinks();
        // The server holds its end before the client starts to send, so the first frame already
        // has a receiver.
        realtime.server.Accept(serverEnd);
        ASSERT_TRUE(user.client.Connect(clientEnd, userId, userId));
    }
    // Rounds of: the server answers, every worker takes two passes, every owner reads.
    void Settle(int rounds = 4)
    {
        for (int round = 0; round < rounds; ++round)
        {
            realtime.Settle(1);
            // This pass puts the requests queued so far on the link, before the server is pumped
            // to answer them.
            for (const std::unique_ptr<ChatUser>& user : users)
                ASSERT_TRUE(user->client.WaitForPass(kPassBudget));
            realtime.server.Pump();
            for (const std::unique_ptr<ChatUser>& user : users)
            {
                // A second pass takes what the server has just sent; without it Service could find
                // nothing to read yet and the answers would slip to a later round.
                ASSERT_TRUE(user->client.WaitForPass(kPassBudget));
                user->client.Service();
            }
        }
    }

    RealtimeServer::LoopbackRealtime realtime;
    // Declared after the server, so the clients and their workers are gone before the server is
    // destroyed.
    std::vector<std::unique_ptr<ChatUser>> users;
};

TEST_F(ChatClientTest, ChannelsCarryMessagesToEverySubscriberInTheServersOrder)
{
    ChatUser& ann = AddUser("ann");
    ChatUser& bob = AddUser("bob");
    ChatUser& cid = AddUser("cid");
    // Requests need a held link, not a finished welcome, so these are queued before the first
    // Settle and "connected" is still expected ahead of "subscribed".
    ASSERT_TRUE(ann.client.Subscribe({"general", "trade"}));
    ASSERT_TRUE(bob.client.Subscribe({"general"}));
    ASSERT_TRUE(cid.client.Subscribe({"other"}));
    Settle();
    EXPECT_EQ(ann.lines.Take(), (std::vector<std::string>{"connected", "subscribed general trade"}));
    EXPECT_EQ(ann.client.Channels(), (std::vector<std::string>{"general", "trade"}));
    bob.lines.Take();
    cid.lines.Take();

    ASSERT_TRUE(ann.client.Publish("general", BytesOf("hi")));
    // Settling between the two messages fixes their order. Sent together, they would leave from
    // two workers and could reach the server either way round.
    Settle();
    ASSERT_TRUE(bob.client.Publish("general", BytesOf("yo")));
    Settle();
    // The sender is a subscriber too, so ann expects her own "hi" and bob his own "yo".
    const std::vector<std::string> both = {"general ann: hi", "general bob: yo"};
    EXPECT_EQ(ann.lines.Take(), both);
    EXPECT_EQ(bob.lines.Take(), both);
    EXPECT_TRUE(cid.lines.Take().empty());

    ASSERT_TRUE(bob.client.Unsubscribe({"general"}));
    Settle();
    ASSERT_TRUE(ann.client.Publish("general", BytesOf("gone?")));
    Settle();
    EXPECT_EQ(ann.lines.Take(), (std::vector<std::string>{"general ann: gone?"}));
    EXPECT_TRUE(bob.lines.Take().empty());
    EXPECT_TRUE(bob.client.Channels().empty());

    // Publishing where one is not subscribed is refused by the server.
    const uint64_t faults = realtime.server.FaultCount();
    // Publish returns true because the client checks the link and the wire's limits, not the
    // subscription. The refusal shows as one more fault on the server.
    ASSERT_TRUE(bob.client.Publish("general", BytesOf("sneaky")));
    Settle();
    EXPECT_EQ(realtime.server.FaultCount(), faults + 1);
    EXPECT_TRUE(ann.lines.Take().empty());
}

TEST_F(ChatClientTest, TheOwnPresenceStateReachesFriendsAndInvisibleLooksOffline)
{
    ChatUser& ann = AddUser("ann");
    ASSERT_TRUE(ann.client.AddFriends({"bob"}));
    Settle();
    // Bob has not connected yet, so adding him as a friend is answered at once with status 0.
    EXPECT_EQ(ann.lines.Take(), (std::vector<std::string>{"connected", "status bob 0"}));

    ChatUser& bob = AddUser("bob");
    Settle();
    EXPECT_EQ(bob.client.OwnStatus(), Wire::kChatOnline);
    struct Step
    {
        int32_t status;
        std::string message;
        // The one line ann must record for this step.
        std::string seen;
    };
    // The invisible step carries a message on purpose: ann must see plain "status bob 0", with
    // neither the real state nor "hidden" in it.
    const std::vector<Step> steps = {
        {Wire::kChatAway, "back soon", "status bob 3 back soon"},
        {Wire::kChatDoNotDisturb, "", "status bob 4"},
        {Wire::kChatLookingForGroup, "duel?", "status bob 5 duel?"},
        {Wire::kChatPlaying, "", "status bob 6"},
        {Wire::kChatInvisible, "hidden", "status bob 0"},
        {Wire::kChatOnline, "", "status bob 2"},
    };
    // Takes the line caused by bob's connection, so each step below starts from an empty record.
    EXPECT_EQ(ann.lines.Take(), (std::vector<std::string>{"status bob 2"}));
    for (const Step& step : steps)
    {
        ASSERT_TRUE(bob.client.SetOnlineStatus(step.status, step.message));
        // Checked before Settle, as the own state follows the request and does not wait for the
        // server.
        EXPECT_EQ(bob.client.OwnStatus(), step.status);
        Settle();
        // Comparing with a list of one line also catches a status that is delivered twice.
        EXPECT_EQ(ann.lines.Take(), (std::vector<std::string>{step.seen})) << step.status;
    }

    // A friend added while invisible is seen offline too.
    ChatUser& cid = AddUser("cid");
    ASSERT_TRUE(bob.client.SetOnlineStatus(Wire::kChatInvisible, ""));
    Settle();
    ASSERT_TRUE(cid.client.AddFriends({"bob"}));
    Settle();
    EXPECT_EQ(cid.lines.Take(), (std::vector<std::string>{"connected", "status bob 0"}));

    // Makes bob visible again, so that ann's last line is a change from away to offline.
    ASSERT_TRUE(bob.client.SetOnlineStatus(Wire::kChatAway, ""));
    Settle();
    ann.lines.Take();
    bob.client.Disconnect();
    // Disconnect tells its listeners itself, so the line is there without a Settle.
    EXPECT_EQ(bob.lines.Take().back(), "disconnected");
    EXPECT_EQ(bob.client.OwnStatus(), Wire::kChatOffline);
    Settle();
    EXPECT_EQ(ann.lines.Take(), (std::vector<std::string>{"status bob 0"}));
}

TEST_F(ChatClientTest, PrivateMessagesGoBetweenChatConnectionsUnderTheSendersKnownId)
{
    // The room connection of a user is separate: it keeps its own user id binding.
    Client& room = realtime.AddClient("bob");
    ChatUser& ann = AddUser("ann");
    ChatUser& bob = AddUser("bob");
    Settle();
    ASSERT_TRUE(room.IsConnectedAndReady());
    EXPECT_TRUE(bob.client.IsConnected()) << "a chat connection beside the room connection of one user";

    // Attached after the connections have settled, so whatever it records would come from the
    // chat.
    RealtimeServer::RecordingListener roomLines(room);
    ASSERT_TRUE(ann.client.SendPrivateMessage("bob", BytesOf("psst")));
    Settle();
    // "connected" is still in the list because bob's lines were not taken before.
    EXPECT_EQ(bob.lines.Take(), (std::vector<std::string>{"connected", "private ann: psst"}));
    EXPECT_TRUE(roomLines.Take().empty()) << "the room connection hears nothing of the chat";

    // A second chat connection under one user id is refused.
    ChatUser& again = AddUser("bob");
    Settle();
    EXPECT_FALSE(again.client.IsConnected());
    EXPECT_EQ(again.client.RefusedReason(), "The user id is already connected");
    EXPECT_TRUE(bob.client.IsConnected());
}

TEST_F(ChatClientTest, RequestsBreakingTheWiresLimitsAreRefusedAndQueueNothing)
{
    ChatUser& ann = AddUser("ann");
    Settle();
    // One byte over the limit, the smallest name that must be refused.
    const std::string longName(Wire::kMaxNameBytes + 1, 'n');
    struct Case
    {
        const char* what;
        bool sent;
    };
    // The requests run while this list is built, each just past a limit or outside the range 1 to
    // 6; the loop below then names the case that was wrongly accepted.
    const std::vector<Case> cases = {
        {"33 channels", ann.client.Subscribe(std::vector<std::string>(Wire::kMaxChannels + 1, "c"))},
        {"an empty channel", ann.client.Subscribe({""})},
        {"a long channel name", ann.client.Subscribe({longName})},
        {"a long body", ann.client.Publish("general", Bytes(Wire::kMaxMessageBytes + 1))},
        {"a long user id", ann.client.SendPrivateMessage(longName, BytesOf("x"))},
        {"status offline", ann.client.SetOnlineStatus(Wire::kChatOffline, "")},
        {"status 7", ann.client.SetOnlineStatus(Wire::kChatPlaying + 1, "")},
        {"a long status message", ann.client.SetOnlineStatus(Wire::kChatAway, std::string(Wire::kMaxStatusBytes + 1, 'm'))},
        {"1025 friends", ann.client.AddFriends(std::vector<std::string>(Wire::kMaxFriendIds + 1, "f"))},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.sent) << c.what;
    // A refused status must leave the own state as it was.
    EXPECT_EQ(ann.client.OwnStatus(), Wire::kChatOnline);
    Settle();
    // No fault on the server confirms that none of the refused requests reached it as a bad frame.
    EXPECT_EQ(realtime.server.FaultCount(), 0u);

    // Without a link nothing is queued.
    ChatClient idle(kTestInterval);
    EXPECT_FALSE(idle.Subscribe({"general"}));
    EXPECT_FALSE(idle.Connect(nullptr, "x", "x"));
}

TEST_F(ChatClientTest, RequestsFromSeveralThreadsAllArriveInEachThreadsOrder)
{
    ChatUser& ann = AddUser("ann");
    ChatUser& bob = AddUser("bob");
    ASSERT_TRUE(ann.client.Subscribe({"general"}));
    ASSERT_TRUE(bob.client.Subscribe({"general"}));
    Settle();
    // Drops the connection lines, which would upset both the count and the parsing below.
    ann.lines.Take();
    bob.lines.Take();

    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing its own.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ann, t] {
            for (int i = 0; i < kEach; ++i)
                ann.client.Publish("general", BytesOf(std::to_string(t) + "." + std::to_string(i)));
        });
    // The server and the owners keep going while the threads queue.
    for (int round = 0; round < 3; ++round)
        Settle(1);
    // Joined before the last Settle, so all 100 messages are queued when its rounds begin.
    for (std::thread& thread : threads)
        thread.join();
    Settle();

    const std::vector<std::string> lines = bob.lines.Take();
    ASSERT_EQ(lines.size(), size_t(kThreads * kEach));
    // The number expected next from each thread. "general ann: 2.17" gives the body "2.17", so
    // next[2] must be 17 and then becomes 18. How the threads interleave is left open; a lost,
    // repeated or swapped message of one thread fails.
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines)
    {
        const std::string body = line.substr(std::string("general ann: ").size());
        const int thread = std::stoi(body.substr(0, body.find('.')));
        EXPECT_EQ(std::stoi(body.substr(body.find('.') + 1)), next[size_t(thread)]++) << line;
    }
    EXPECT_EQ(ann.lines.Take(), lines) << "the sender hears its channel in the server's order too";
}
} // namespace
} // namespace Realtime
