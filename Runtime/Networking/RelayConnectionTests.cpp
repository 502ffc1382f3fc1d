/*
 * Drives one host's connection table through relay registration with no real socket, using a
 * hand-set clock and a link that records what is sent. The tests open a connection through a
 * relay, turn the table so that requests and timers run, then check the recorded datagrams byte by
 * byte. Answers are built by hand and fed in with a chosen source address. Log text and the
 * disconnect event taken from the table show how a connection ended.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/ConnectionTestSupport.h"
#include "Runtime/Networking/Connections.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/PacketFormat.h"
#include "Runtime/Networking/TransportRandom.h"

namespace NNET
{
namespace
{
typedef std::vector<uint8_t> PeerBytes;

// Its eight bytes all differ, so a swapped or lost byte would show when the network is read back
// from the request.
constexpr uint64_t kPeerNetwork = 0x0A0B0C0D0E0F1011ull;

// A host's connection table with an IPv4 socket's addresses, sending into a recording.
struct RelayedSide
{
    RelayedSide() : library(HandTurnedConfig()), topology(MakeTopology()), table(topology, link, AF_INET, library, -1, 0) {}
    static HostTopology MakeTopology()
    {
        ConnectionConfig config;
        config.AddChannel(kQosReliable);
        return HostTopology(config, 2);
    }
    // The clock moves first, so requests and timers both run at the same new time.
    void Turn(uint32_t step)
    {
        now += step;
        table.HandleRequests(now);
        table.RunTimers(now);
    }
    void FromRelay(const PeerBytes& bytes, const PeerBytes& source)
    {
        table.HandleDatagram(bytes.data(), bytes.size(), source.data(), int32_t(source.size()), now);
    }
    // Members are built in declaration order: the table's constructor is given the library, link
    // and topology, so it must stay below them.
    NetLibraryManager library;
    RecordingLink link;
    RuntimeHostTopology topology;
    ConnectionTable table;
    uint32_t now = 0;
};

PeerBytes AnswerFor(uint16_t connection, uint8_t error, uint16_t first, uint16_t second)
{
    // Ids go high byte first: connection 0x0102 becomes 1, 2. The test below sees the first node
    // become the connection's own and the second its peer's.
    return {0, 0, kRequestRelayConnect, error, uint8_t(connection >> 8), uint8_t(connection), uint8_t(first >> 8), uint8_t(first), uint8_t(second >> 8),
            uint8_t(second)};
}

// Whether the user is told of the connection's end (the reactor side releases the slot
// in between), with its error.
bool TakeDisconnect(RelayedSide& side, uint8_t& error)
{
    for (int round = 0; round < 5; ++round)
    {
        uint16_t connection = 0;
        uint8_t channel = 0;
        size_t size = 0;
        // Cleared each round, so on success the error comes from the disconnect itself and not
        // from an earlier poll.
        error = 0;
        if (side.table.Receive(connection, channel, nullptr, 0, size, error) == kNetworkEventDisconnect)
            return true;
        side.Turn(10);
    }
    return false;
}
} // namespace

TEST(RelayConnection, ASilentRelayGetsNineRegistrationsThenTheFallbackTenThenTheConnectionEnds)
{
    GetTransportRandom().Seed(3, 4, 5, 6);
    RelayedSide side;
    const PeerBytes relay = LoopbackAddress(41080);
    uint8_t error = 0;
    const uint16_t id = side.table.ConnectToNetworkPeer("127.0.0.1", 41080, 0, 0, kPeerNetwork, 0x55, 12, 0, 0.0f, error, side.now);
    ASSERT_NE(id, 0);
    LogCapture log;
    std::string destinations;
    for (int step = 0; step < 25; ++step)
    {
        // The step of 1 sends the first request; the later, long steps let each wait run out.
        // Turning on past the 19 expected sends would expose an extra one.
        side.Turn(step == 0 ? 1 : 5000);
        for (const RecordedDatagram& datagram : side.link.sent)
        {
            ASSERT_EQ(datagram.bytes.size(), kRelayConnectRequestSize);
            EXPECT_EQ(datagram.bytes[2], kRequestRelayConnect);
            EXPECT_EQ(datagram.bytes[24], 12);  // the node id
            EXPECT_EQ(datagram.bytes[26], id);  // the connection id
            // One letter per datagram lets a single string check both count and order. 28 bytes is
            // the size of an IPv6 socket address on Linux, and anything else becomes '?' and fails
            // the comparison.
            destinations += datagram.to == relay ? 'r' : datagram.to.size() == 28 ? 'f' : '?';
        }
        side.link.sent.clear();
    }
    EXPECT_EQ(destinations, std::string(9, 'r') + std::string(10, 'f'));
    EXPECT_NE(log.ConsoleText().find("Log: cannot connect to relay server after 10 attempt to address {::ffff:127.0.0.1:41080}\n"), std::string::npos)
        << log.ConsoleText();
    EXPECT_TRUE(TakeDisconnect(side, error));
    EXPECT_EQ(error, kNetworkErrorTimeout);
}

TEST(RelayConnection, TheRelaysAnswerStartsTheConnectRequestThroughTheRelay)
{
    GetTransportRandom().Seed(3, 4, 5, 6);
    RelayedSide side;
    const PeerBytes relay = LoopbackAddress(41081);
    uint8_t error = 0;
    const uint16_t id = side.table.ConnectToNetworkPeer("127.0.0.1", 41081, 0, 0, kPeerNetwork, 0x55, 12, 0, 0.0f, error, side.now);
    side.Turn(1);
    ASSERT_EQ(side.link.sent.size(), 1u);
    side.link.sent.clear();
    LogCapture log;
    // Another address's answer is not the relay's; then the relay assigns node 7 and names
    // the peer's node 9.
    side.FromRelay(AnswerFor(id, 0, 7, 9), LoopbackAddress(41082));
    EXPECT_TRUE(side.link.sent.empty());
    side.FromRelay(AnswerFor(id, 0, 7, 9), relay);
    // A reference, so the check after the second answer reads the slot's current state.
    const Connection& connection = side.table.Slot(id);
    EXPECT_EQ(connection.relayState, 12);
    EXPECT_EQ(connection.ownRelayNode, 7);
    EXPECT_EQ(connection.peerRelayNode, 9);
    ASSERT_EQ(side.link.sent.size(), 1u);
    const PeerBytes& request = side.link.sent[0].bytes;
    EXPECT_EQ(side.link.sent[0].to, relay);
    ASSERT_EQ(request.size(), kRelayPrefixSize + kConnectViaRelayRequestSize);
    // The prefix holds the destination node, 9, then the sender's, 7, each high byte first; the
    // connect request starts right behind it.
    EXPECT_EQ(PeerBytes(request.begin(), request.begin() + 4), (PeerBytes{0, 9, 0, 7}));
    ConnectRequest read;
    ASSERT_TRUE(ReadConnectRequest(request.data() + 4, request.size() - 4, read));
    EXPECT_EQ(read.header.type, kRequestConnectViaRelay);
    EXPECT_EQ(read.relayNetwork, kPeerNetwork);
    // A second answer once registered changes nothing.
    side.link.sent.clear();
    // Nodes 1 and 1 differ from 7 and 9, so an overwrite would be visible.
    side.FromRelay(AnswerFor(id, 0, 1, 1), relay);
    EXPECT_EQ(connection.ownRelayNode, 7);
    EXPECT_TRUE(side.link.sent.empty());
    EXPECT_EQ(log.ConsoleText(), "");

    // A direct connection to the same address never registers: an answer for it is in the
    // wrong state. A refusal ends the registering one.
    const uint16_t direct = side.table.Connect("127.0.0.1", 41081, 0, error, side.now);
    // The expected lines below spell out connections 1 and 2, so they rely on these two ids.
    ASSERT_EQ(direct, id + 1);
    struct Case
    {
        PeerBytes answer;
        const char* line;
    };
    const Case refusals[] = {
        {AnswerFor(direct, 0, 7, 9), "Error: receive relay packet for connection {2} which in the wrong state {1}\n"},
        {AnswerFor(id, 3, 7, 9), "Error: relay connection request for connection {1} failed with error code {3}\n"},
    };
    for (const Case& c : refusals)
    {
        LogCapture refused;
        side.FromRelay(c.answer, relay);
        EXPECT_EQ(refused.ConsoleText(), c.line);
    }
    EXPECT_TRUE(TakeDisconnect(side, error));
}
} // namespace NNET
