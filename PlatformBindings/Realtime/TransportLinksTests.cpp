/*
 * Drives the realtime links end to end over real loopback sockets but on a hand-moved clock. The
 * fixture holds one listening and one client endpoint, and nothing travels unless a test turns
 * them, so each wait is a loop of passes that ends on a condition or a pass budget. Links taken
 * from the server collect in the fixture's accepted list, where the tests use them as the far end
 * of the client's link. RawPeer replaces the client endpoint with a bare transport connection to
 * send chunks that a real link would not. The port-in-use test stands outside the fixture and uses
 * the system clock.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Realtime/RealtimeWire.h"
#include "PlatformBindings/Realtime/TransportLinks.h"
#include "Runtime/Networking/Connections.h"
#include "Runtime/Networking/ConnectionTestSupport.h"
#include "Runtime/Networking/HostTable.h"
#include "Runtime/Networking/NetLibraryManager.h"

namespace Realtime
{
namespace
{
// The transport's clock of every host the tests make: each pass of the turns moves it on,
// so connect attempts, resends and lingering connections run out in passes, not in waits.
uint32_t s_TransportNow = 1000;
// A plain function because the endpoint takes its clock as a bare function pointer, which can
// carry no state; the time therefore lives in a global. It is not reset between tests, so it only
// moves forward.
uint32_t TestTransportClock()
{
    return s_TransportNow;
}
// At 5 ms a pass, the 2000 ms linger of a closed link takes 400 passes, and the default budget of
// 2000 passes covers 10000 ms of transport time.
constexpr uint32_t kMillisecondsPerPass = 5;

// A listening endpoint and a client endpoint on loopback, turned together. Waits are
// bounded in passes; a datagram sent on loopback is there for the next read.
class TransportLinksTest : public ::testing::Test
{
protected:
    // Port 0 lets the system pick a free port, so tests connect through server->Port(). The server
    // takes at most four connections.
    void SetUp() override
    {
        std::string error;
        server = TransportEndpoint::Listen("127.0.0.1", 0, 4, error, &TestTransportClock);
        ASSERT_NE(server, nullptr) << error;
        client = TransportEndpoint::ForClient("127.0.0.1", error, &TestTransportClock);
        ASSERT_NE(client, nullptr) << error;
    }

    // The clock moves first, so both ends see the same time within a pass. The client turns before
    // the server, so what it sends can be read by the server in the same pass, while an answer
    // waits for the client's next turn.
    void TurnBoth()
    {
        s_TransportNow += kMillisecondsPerPass;
        client->Turn();
        server->Turn();
        for (std::shared_ptr<Link>& link : server->TakeAccepted())
            accepted.push_back(std::move(link));
    }
    // Turns until the condition holds; false when the budget ran out first.
    bool TurnUntil(const std::function<bool()>& done, int budget = 2000)
    {
        // The condition is checked before each pass, so one that already holds costs no turn, and
        // once more after the last pass. It may have side effects: callers drain a link inside it.
        for (int turn = 0; turn < budget; ++turn)
        {
            if (done())
                return true;
            TurnBoth();
        }
        return done();
    }
    // Waits for the server's side only; the client's link may not yet know that it is connected
    // when this returns. A test that needs exactly one peer checks accepted.size() itself.
    std::shared_ptr<Link> ConnectOne()
    {
        std::shared_ptr<Link> link = client->Connect("127.0.0.1", server->Port());
        EXPECT_NE(link, nullptr);
        EXPECT_TRUE(TurnUntil([&] { return !accepted.empty(); }));
        return link;
    }
    // The frames the link received until count arrived or the budget ran out.
    std::vector<Bytes> ReceiveFrames(Link& link, size_t count)
    {
        std::vector<Bytes> frames;
        TurnUntil([&] {
            // Drains the link on every pass, so more than count frames can come back; callers
            // compare the size to catch extras.
            for (Bytes frame; link.Receive(frame);)
                frames.push_back(std::move(frame));
            return frames.size() >= count;
        });
        return frames;
    }

    std::unique_ptr<TransportEndpoint> server;
    std::unique_ptr<TransportEndpoint> client;
    std::vector<std::shared_ptr<Link>> accepted;
};

// Bytes that step by 7 and wrap at 256, so a shifted or cut frame differs: Pattern(3, 9) is 9, 16,
// 23. The seed tells frames of different sends apart.
Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

// The sizes sit on both sides of the chunk limit: 16383 and 16384 bytes fit one chunk, 16385 needs
// a second, and 3 * 16384 + 5 = 49157 needs a fourth. The empty frame must arrive as a frame too,
// and the largest allowed one must not be refused.
TEST_F(TransportLinksTest, FramesOfEverySizeArriveWholeAndInOrderBothWays)
{
    std::shared_ptr<Link> link = ConnectOne();
    ASSERT_EQ(accepted.size(), 1u);
    // Sent before the connection is up on the client side too: they wait for it.
    const std::vector<size_t> sizes = {0, 1, TransportEndpoint::kChunkBytes - 1, TransportEndpoint::kChunkBytes, TransportEndpoint::kChunkBytes + 1,
                                       3 * TransportEndpoint::kChunkBytes + 5, Wire::kMaxFrameBytes};
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        link->Send(Pattern(sizes[i], uint8_t(i)));
        // Seeds from 100 up keep the server's frames distinct from the client's, so a frame
        // delivered to the wrong end would not compare equal.
        accepted[0]->Send(Pattern(sizes[i], uint8_t(100 + i)));
    }
    const std::vector<Bytes> atServer = ReceiveFrames(*accepted[0], sizes.size());
    const std::vector<Bytes> atClient = ReceiveFrames(*link, sizes.size());
    ASSERT_EQ(atServer.size(), sizes.size());
    ASSERT_EQ(atClient.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        EXPECT_EQ(atServer[i], Pattern(sizes[i], uint8_t(i))) << "frame " << i << " of " << sizes[i] << " bytes";
        EXPECT_EQ(atClient[i], Pattern(sizes[i], uint8_t(100 + i))) << "frame " << i << " of " << sizes[i] << " bytes";
    }
    EXPECT_TRUE(accepted[0]->IsLoopback());
    EXPECT_TRUE(link->IsOpen());
}

TEST_F(TransportLinksTest, AFrameSentJustBeforeTheCloseArrivesThenTheOtherEndCloses)
{
    std::shared_ptr<Link> link = ConnectOne();
    ASSERT_EQ(accepted.size(), 1u);
    // Three chunks' worth is still to be sent when Close runs, with no turn in between, so it
    // arrives only because the connection lingers.
    link->Send(Pattern(3 * TransportEndpoint::kChunkBytes, 9));
    link->Close();
    EXPECT_FALSE(link->IsOpen());
    link->Send(Pattern(10, 1));
    std::vector<Bytes> frames;
    // Frames are drained before the open state is read, so a frame that arrives in the same pass
    // as the close is still collected. The budget of 5000 passes is 25000 ms, well beyond the
    // linger time.
    EXPECT_TRUE(TurnUntil([&] {
        for (Bytes frame; accepted[0]->Receive(frame);)
            frames.push_back(std::move(frame));
        return !accepted[0]->IsOpen();
    }, 5000));
    ASSERT_EQ(frames.size(), 1u) << "the frame sent after the close is dropped";
    EXPECT_EQ(frames[0], Pattern(3 * TransportEndpoint::kChunkBytes, 9));
}

// One byte over the limit closes the sender inside Send itself, before any turn; the server's end
// follows once the turns carry the disconnect.
TEST_F(TransportLinksTest, AFrameLargerThanTheWireTakesClosesTheSendingLink)
{
    std::shared_ptr<Link> link = ConnectOne();
    link->Send(Pattern(Wire::kMaxFrameBytes + 1, 3));
    EXPECT_FALSE(link->IsOpen());
    EXPECT_TRUE(TurnUntil([&] { return !accepted[0]->IsOpen(); }, 5000));
}

TEST_F(TransportLinksTest, ALinkToNoServerCloses)
{
    // A port nobody listens on: the transport's connect attempts run out.
    std::string error;
    // Listening first yields a port that was free a moment ago; destroying the endpoint gives it
    // up again. Connect itself still returns a link, since the failure shows only after the
    // attempts run out.
    std::unique_ptr<TransportEndpoint> silent = TransportEndpoint::Listen("127.0.0.1", 0, 1, error);
    ASSERT_NE(silent, nullptr);
    const uint16_t port = silent->Port();
    silent.reset();
    std::shared_ptr<Link> link = client->Connect("127.0.0.1", port);
    ASSERT_NE(link, nullptr);
    // A frame waiting for the connection must not keep the link open.
    link->Send(Pattern(4, 1));
    EXPECT_TRUE(TurnUntil([&] { return !link->IsOpen(); }, 5000));
}

// A peer that speaks the transport but not the link's chunks: the chunks it sends are
// written here by hand.
class RawPeer
{
public:
    // Adds a channel of the same kind as the links use and runs on the tests' clock, so its
    // timeouts pass in step with the server's. The topology allows a single connection.
    explicit RawPeer(uint16_t serverPort)
    {
        NNET::ConnectionConfig config;
        config.m_ProtocolRequired.m_ConnectTimeout = 500;
        config.m_ProtocolOptional.m_MaxConnectionAttempt = 5;
        channel = config.AddChannel(NNET::kQosReliableFragmentedSequenced);
        host = library.Hosts().AddHost(NNET::HostTopology(config, 1), "127.0.0.1", 0);
        uint8_t error = 0;
        id = Table().Connect("127.0.0.1", serverPort, 0, error, library.Now());
    }
    NNET::ConnectionTable& Table() { return NNET::ConnectionsOf(library, host); }
    // Turns the peer once; whether it is (still) connected.
    bool Turn()
    {
        // One reactor turn, then every pending event is taken until the table reports nothing.
        // Only connects and disconnects change the state; data is read and dropped.
        library.RunReactorTurn();
        uint16_t connection = 0;
        uint8_t channelId = 0, error = 0;
        size_t size = 0;
        uint8_t buffer[64];
        for (NNET::NetworkEventType type; (type = Table().Receive(connection, channelId, buffer, sizeof(buffer), size, error)) != NNET::kNetworkEventNothing; error = 0)
        {
            if (type == NNET::kNetworkEventConnect)
                connected = true;
            else if (type == NNET::kNetworkEventDisconnect)
                connected = false;
        }
        return connected;
    }
    void SendChunk(uint8_t flag, size_t size)
    {
        // The flag byte comes on top of the size: SendChunk(7, 10) sends 11 bytes, a 7 followed by
        // ten 0x41.
        Bytes chunk(size + 1, 0x41);
        chunk[0] = flag;
        uint8_t error = 0;
        ASSERT_TRUE(Table().Send(id, channel, chunk.data(), chunk.size(), error)) << int(error);
        Table().NotifySend(id, error);
    }

    NNET::NetLibraryManager library{NNET::HandTurnedConfig(), &TestTransportClock};
    int host = -1;
    uint8_t channel = 0;
    uint16_t id = 0;
    bool connected = false;
};

TEST_F(TransportLinksTest, APeerWhoseChunksBreakTheFrameRulesIsClosed)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<uint8_t, size_t>> chunks;
    };
    const size_t chunk = TransportEndpoint::kChunkBytes;
    // The second case sends one more full chunk than the largest frame has room for: (max / 16384
    // + 1) * 16384 exceeds max whatever its remainder. Every chunk says more follows, so the frame
    // is never completed and only its growth can break the rule.
    const std::vector<Case> cases = {
        {"an unknown flag byte", {{7, 10}}},
        {"a frame growing past the largest frame", std::vector<std::pair<uint8_t, size_t>>(Wire::kMaxFrameBytes / chunk + 1, {TransportEndpoint::kMoreFollows, chunk})},
    };
    for (const Case& c : cases)
    {
        // Drops the previous case's link, so accepted[0] is the link of this case's peer.
        accepted.clear();
        RawPeer peer(server->Port());
        // peer.Turn() stands first in the condition so that the peer is turned on every pass, even
        // while the server has accepted nothing.
        ASSERT_TRUE(TurnUntil([&] { return peer.Turn() && !accepted.empty(); })) << c.what;
        for (const auto& [flag, size] : c.chunks)
        {
            peer.SendChunk(flag, size);
            peer.Turn();
        }
        EXPECT_TRUE(TurnUntil([&] { return !accepted[0]->IsOpen(); })) << c.what;
        Bytes frame;
        // Nothing of the broken frame may be handed out.
        EXPECT_FALSE(accepted[0]->Receive(frame)) << c.what;
    }
}

// The first endpoint must stay alive through the second Listen, since it is what holds the port.
// The reason names the address and the port actually picked, not the 0 that was asked for.
TEST(TransportEndpointTest, AHostOnAPortInUseIsRefusedWithTheReason)
{
    std::string error;
    std::unique_ptr<TransportEndpoint> first = TransportEndpoint::Listen("127.0.0.1", 0, 1, error);
    ASSERT_NE(first, nullptr);
    std::unique_ptr<TransportEndpoint> second = TransportEndpoint::Listen("127.0.0.1", first->Port(), 1, error);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(error, "the transport could not open a host on 127.0.0.1:" + std::to_string(first->Port()));
}
} // namespace
} // namespace Realtime
