/*
 * Checks the relay registration at three levels. The first tests drive a bare HostRelay with a
 * recording sink, handmade packets and a counted clock, so every interval and state change is
 * exact. The next runs a real host against a plain loopback socket. The last ones turn two hosts
 * and a relay server together, covering registration, messages through the relay, refusal and
 * silence. The real hosts take their time from one global, which the tests advance between turns.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/ConnectionTestSupport.h"
#include "Runtime/Networking/HostRelay.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/PacketFormat.h"
#include "Runtime/Networking/TransportRandom.h"
#include "Tools/TestServers/RelayTestServer.h"

namespace NNET
{
namespace
{
typedef std::vector<uint8_t> RelayBytes;

// Eight different bytes, so reading them in the wrong order would give another number.
constexpr uint64_t kRelayTestNetwork = 0x0102030405060708ull;

// Byte 2 holds the request kind, byte 3 the error, and bytes 6 to 9 the two node ids, high byte
// first: node 7 becomes 0, 7. The registration succeeds only with error 0 and equal nodes.
RelayBytes ConnectAnswer(uint8_t error, uint16_t first, uint16_t second)
{
    return {0, 0, kRequestRelayConnect, error, 0, 0, uint8_t(first >> 8), uint8_t(first), uint8_t(second >> 8), uint8_t(second)};
}

// The network id follows the kind byte, low byte first, so the test network starts with 8, 7, 6.
// Header and id make 11 bytes; a length of 10 cuts off the id's last byte and makes the packet
// malformed.
RelayBytes DisconnectFromRelay(uint64_t network, size_t length = kRelayDisconnectAnswerSize)
{
    RelayBytes bytes = {0, 0, kRequestRelayDisconnect};
    for (int i = 0; i < 8; ++i)
        bytes.push_back(uint8_t(network >> (8 * i)));
    bytes.resize(length);
    return bytes;
}

void Deliver(HostRelay& relay, const RelayBytes& bytes, const RelayBytes& from)
{
    // HandlePacket goes by the kind found here, not by the bytes alone.
    const ReceivedPacketClass sorted = ClassifyReceivedPacket(bytes.data(), bytes.size(), 1, 1500);
    relay.HandlePacket(sorted, bytes.data(), bytes.size(), from.data(), int32_t(from.size()));
}

// A relay whose host socket is IPv4, so that the relay address (16 bytes) and its
// IPv4-mapped fallback (28 bytes) differ on the wire.
struct RelayFixture
{
    // Ten attempts, and 5000 ms for both the retry and the ping interval. The registration starts
    // at 1000, so the first request is due at 1001, not before.
    explicit RelayFixture(uint16_t relayPort) : relayAddress(LoopbackAddress(relayPort)), relay(link, AF_INET, 10, 5000, 5000)
    {
        uint8_t error = 0;
        relay.ConnectAsNetworkHost("127.0.0.1", relayPort, kRelayTestNetwork, 0x99, 3, error, now);
        EXPECT_EQ(error, 0);
    }
    RelayBytes relayAddress;
    // The relay keeps a reference to the link, so the link is declared first and destroyed after
    // it.
    RecordingLink link;
    HostRelay relay;
    uint32_t now = 1000;
};
} // namespace

TEST(HostRelay, ASilentRelayGetsNineRequestsThenTheFallbackTenThenTheHostGivesUp)
{
    RelayFixture fixture(41070);
    HostRelay& relay = fixture.relay;
    EXPECT_EQ(relay.State(), kRelayRegistering);
    std::string destinations;  // r: the relay's address, f: the fallback
    LogCapture log;
    // Twenty steps settle it: nine requests to the relay, ten to the fallback and one that gives
    // up. The five left over show that nothing is sent after the failure.
    for (int step = 0; step < 25; ++step)
    {
        // Exactly the retry interval after the last request (or the start) is not yet
        // more than it.
        relay.Upkeep(fixture.now);
        EXPECT_TRUE(fixture.link.sent.empty()) << step;
        fixture.now += 1;
        relay.Upkeep(fixture.now);
        fixture.now += 5000;  // the next step starts one interval after this one's request
        for (const RecordedDatagram& datagram : fixture.link.sent)
        {
            EXPECT_EQ(datagram.bytes.size(), kRelayConnectRequestSize);
            EXPECT_EQ(datagram.bytes[2], kRequestRelayConnect);
            // An IPv6 socket address has 28 bytes. A datagram to anywhere else adds a '?' and
            // fails the comparison below.
            destinations += datagram.to == fixture.relayAddress ? 'r' : datagram.to.size() == 28 ? 'f' : '?';
        }
        fixture.link.sent.clear();
    }
    EXPECT_EQ(destinations, std::string(9, 'r') + std::string(10, 'f'));
    EXPECT_TRUE(relay.FallbackUsed());
    EXPECT_EQ(relay.State(), kRelayFailed);
    // The line names the configured attempts, 10, not the 19 requests sent.
    EXPECT_EQ(log.ConsoleText(), "Warning: Cannot connect to relay server after {10} attempt\n");
    // The user takes the failure once; the record is free for a new registration.
    EXPECT_EQ(relay.ReceiveRelayEvent(), kRelayEventFailed);
    EXPECT_EQ(relay.State(), kRelayNone);
    EXPECT_EQ(relay.ReceiveRelayEvent(), kRelayEventNothing);
    uint8_t error = 0;
    // Registering again resolves the address anew and clears the fallback flag, so the relay's own
    // address is tried first.
    relay.ConnectAsNetworkHost("127.0.0.1", 41070, kRelayTestNetwork, 0x99, 3, error, fixture.now);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(relay.State(), kRelayRegistering);
    EXPECT_FALSE(relay.FallbackUsed());
}

TEST(HostRelay, ASecondRegistrationOrAnUnresolvableRelayIsRefused)
{
    RelayFixture fixture(41071);
    LogCapture log;
    uint8_t error = 0;
    fixture.relay.ConnectAsNetworkHost("127.0.0.1", 41071, kRelayTestNetwork, 0x99, 3, error, fixture.now);
    EXPECT_EQ(error, kNetworkErrorNoResources);
    EXPECT_TRUE(log.Contains("Network host has been already existed state={4}"));
    RecordingLink link;
    HostRelay other(link, AF_INET, 10, 5000, 5000);
    error = 0;
    other.ConnectAsNetworkHost("not an address", 41071, kRelayTestNetwork, 0x99, 3, error, fixture.now);
    EXPECT_EQ(error, kNetworkErrorWrongOperation);
    // A failed lookup leaves the state at none, so the same object can try again at once.
    EXPECT_EQ(other.State(), kRelayNone);
}

TEST(HostRelay, TheRelaysAnswersToTheRegistration)
{
    struct Case
    {
        RelayBytes answer;
        bool fromRelay;
        int32_t state;
        uint16_t ownNode;
        const char* console;
    };
    const Case cases[] = {
        {ConnectAnswer(0, 7, 7), true, kRelayRegistered, 7, ""},
        {ConnectAnswer(3, 7, 7), true, kRelayFailed, 0, "Error: host connection request failed with error code {3}\n"},
        {ConnectAnswer(0, 7, 8), true, kRelayFailed, 0, "Error: host connection request failed host nodeid assignment\n"},
        // Someone else's datagram in the relay's form changes nothing.
        {ConnectAnswer(0, 7, 7), false, kRelayRegistering, 0, ""},
        {ConnectAnswer(3, 7, 7), false, kRelayRegistering, 0, ""},
    };
    for (const Case& c : cases)
    {
        // Each row needs a registration still waiting for its answer, hence a new fixture.
        RelayFixture fixture(41072);
        LogCapture log;
        // The other sender has the same loopback address and differs only in its port, which is
        // enough to be refused.
        Deliver(fixture.relay, c.answer, c.fromRelay ? fixture.relayAddress : LoopbackAddress(41073));
        EXPECT_EQ(fixture.relay.State(), c.state) << c.console;
        EXPECT_EQ(fixture.relay.OwnNode(), c.ownNode) << c.console;
        EXPECT_EQ(log.ConsoleText(), c.console);
    }
}

TEST(HostRelay, ARegisteredHostPingsIgnoresLaterAnswersAndEndsOnTheRelaysDisconnect)
{
    RelayFixture fixture(41074);
    HostRelay& relay = fixture.relay;
    // 1000 plus 5001 is 6001, so the first request goes out and sets the last send time to 6001.
    // The ping interval counts from there, not from the answer: no ping is due at 11001, one is at
    // 11002.
    fixture.now += 5001;
    relay.Upkeep(fixture.now);
    fixture.link.sent.clear();
    Deliver(relay, ConnectAnswer(0, 7, 7), fixture.relayAddress);
    ASSERT_EQ(relay.State(), kRelayRegistered);
    // An answer in state 8 is ignored.
    Deliver(relay, ConnectAnswer(0, 9, 9), fixture.relayAddress);
    EXPECT_EQ(relay.OwnNode(), 7);
    EXPECT_EQ(relay.State(), kRelayRegistered);
    EXPECT_EQ(relay.ReceiveRelayEvent(), kRelayEventRegistered);
    EXPECT_EQ(relay.State(), kRelayReported);
    EXPECT_EQ(relay.ReceiveRelayEvent(), kRelayEventNothing);

    // Pings carry the own node, once the ping interval has passed.
    fixture.now += 5000;
    relay.Upkeep(fixture.now);
    EXPECT_TRUE(fixture.link.sent.empty());
    fixture.now += 1;
    relay.Upkeep(fixture.now);
    ASSERT_EQ(fixture.link.sent.size(), 1u);
    EXPECT_EQ(fixture.link.sent[0].to, fixture.relayAddress);
    // The own node, 7, goes high byte first.
    EXPECT_EQ(fixture.link.sent[0].bytes, (RelayBytes{0, 0, kRequestRelayPing, 0, 7}));

    struct Case
    {
        RelayBytes packet;
        bool fromRelay;
        const char* console;
        int32_t state;
    };
    // The rows run in order on one relay. The first three must leave it running for the fourth to
    // end it, and the fifth finds it ended. The network numbers print in hexadecimal without
    // leading zeros.
    const Case disconnects[] = {
        {DisconnectFromRelay(kRelayTestNetwork, 10), true, "Log: malformed disconnection packet from relay come in\n", kRelayReported},
        {DisconnectFromRelay(0x1111), true, "Log: disconnection packet for network {1111} doesn't match host network {102030405060708}\n", kRelayReported},
        {DisconnectFromRelay(kRelayTestNetwork), false, "", kRelayReported},
        {DisconnectFromRelay(kRelayTestNetwork), true, "", kRelayFailed},
        {DisconnectFromRelay(kRelayTestNetwork), true, "Log: host has been already disconnected\n", kRelayFailed},
    };
    for (const Case& c : disconnects)
    {
        LogCapture log;
        Deliver(relay, c.packet, c.fromRelay ? fixture.relayAddress : LoopbackAddress(41075));
        EXPECT_EQ(log.ConsoleText(), c.console);
        EXPECT_EQ(relay.State(), c.state) << c.console;
    }
    // The failed state stays until the user takes it, whatever packets came after.
    EXPECT_EQ(relay.ReceiveRelayEvent(), kRelayEventFailed);
}

namespace
{
// The library reads its time through RelayTestClock, so moving this makes intervals pass without
// waiting.
uint32_t g_RelayTestNow = 0;

uint32_t RelayTestClock()
{
    return g_RelayTestNow;
}
} // namespace

TEST(HostRelay, AHostRegistersWithARelayOverLoopback)
{
    // The relay is a plain socket on loopback; the host's dual-stack socket sees it as
    // ::ffff:127.0.0.1, as it resolved the relay's address.
    const int relaySocket = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(relaySocket, 0);
    sockaddr_in relayAddress{};
    relayAddress.sin_family = AF_INET;
    relayAddress.sin_port = htons(41076);
    relayAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(relaySocket, reinterpret_cast<const sockaddr*>(&relayAddress), sizeof(relayAddress)), 0);
    g_RelayTestNow = 50000;
    {
        // The block destroys the library before the relay's socket is closed.
        NetLibraryManager library(HandTurnedConfig(), &RelayTestClock);
        const int host = library.Hosts().AddHost(HostTopology(ConnectionConfig(), 2), nullptr, 0);
        ASSERT_GE(host, 0);
        HostRelay& relay = *library.Hosts().Slot(host).host->relay;
        uint8_t error = 0;
        relay.ConnectAsNetworkHost("127.0.0.1", 41076, kRelayTestNetwork, 0x42, 5, error, g_RelayTestNow);
        ASSERT_EQ(error, 0);
        // One millisecond is enough: the registration sets its last send time a whole retry
        // interval back.
        g_RelayTestNow += 1;
        library.RunReactorTurn();
        uint8_t request[64];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof(from);
        // Without waiting: if the turn sent nothing, the call fails at once and the test does not
        // hang.
        const ssize_t received = recvfrom(relaySocket, request, sizeof(request), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        ASSERT_EQ(received, ssize_t(kRelayConnectRequestSize));
        EXPECT_EQ(request[2], kRequestRelayConnect);
        EXPECT_EQ(request[23], 0);
        EXPECT_EQ(request[24], 5);  // the node id
        const RelayBytes answer = ConnectAnswer(0, 11, 11);
        // Sent from the bound socket, so its source is the address the host registered with; from
        // another socket the answer would be ignored.
        ASSERT_EQ(sendto(relaySocket, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&from), fromLength), ssize_t(answer.size()));
        g_RelayTestNow += 1;
        library.RunReactorTurn();
        EXPECT_EQ(relay.State(), kRelayRegistered);
        EXPECT_EQ(relay.OwnNode(), 11);
        EXPECT_EQ(relay.ReceiveRelayEvent(), kRelayEventRegistered);
    }
    close(relaySocket);
}

namespace
{
// Also read by the tests for the default relay intervals, so those match what the hosts run with.
HostTopology RelayedTopology()
{
    ConnectionConfig config;
    config.AddChannel(kQosReliable);
    return HostTopology(config, 2);
}

HostRelay& RelayOf(NetLibraryManager& library, int host)
{
    return *library.Hosts().Slot(host).host->relay;
}

// Two hosts of one hand-turned library and a relay server, turned together: each round
// the clock moves by step, the library's reactor turns, then the server.
struct RelayedHosts
{
    RelayedHosts()
        : library(HandTurnedConfig(), &RelayTestClock),
          host(library.Hosts().AddHost(RelayedTopology(), "127.0.0.1", 0)),
          peer(library.Hosts().AddHost(RelayedTopology(), "127.0.0.1", 0))
    {
        // A fixed start time and seed let each run repeat the same course.
        g_RelayTestNow = 50000;
        GetTransportRandom().Seed(9, 8, 7, 6);
    }
    void Round(uint32_t step = 10)
    {
        g_RelayTestNow += step;
        // The server turns last, so whatever it sends is read by the hosts at the next round at
        // the earliest. A registration therefore needs two: the request goes out in the first, the
        // answer comes in during the second.
        library.RunReactorTurn();
        server.Turn();
    }
    // Rounds until the host's registration has an outcome.
    RelayEventType RegisterHost(uint16_t node)
    {
        uint8_t error = 0;
        RelayOf(library, host).ConnectAsNetworkHost("127.0.0.1", server.Port(), kRelayTestNetwork, 0x42, node, error, g_RelayTestNow);
        EXPECT_EQ(error, 0);
        for (int round = 0; round < 20; ++round)
        {
            Round();
            const RelayEventType event = RelayOf(library, host).ReceiveRelayEvent();
            if (event != kRelayEventNothing)
                return event;
        }
        // Reached when 20 rounds, 200 ms on the clock, bring no outcome; callers compare it with
        // the event they expect.
        return kRelayEventNothing;
    }
    // Every event of one host this round: connects, data as text, disconnects.
    std::vector<std::string> Events(int which)
    {
        std::vector<std::string> events;
        uint16_t connection = 0;
        uint8_t channel = 0, error = 0;
        uint8_t buffer[256];
        size_t size = 0;
        // Takes events until none is left. They are gone afterwards, so a caller must look for
        // everything it needs in the one list returned.
        for (NetworkEventType type; (type = ConnectionsOf(library, which).Receive(connection, channel, buffer, sizeof(buffer), size, error)) != kNetworkEventNothing;)
        {
            if (type == kNetworkEventConnect)
                events.push_back("connect");
            else if (type == kNetworkEventDisconnect)
                events.push_back("disconnect " + std::to_string(error));
            else if (type == kNetworkEventData)
                events.push_back(std::string(reinterpret_cast<const char*>(buffer), size));
        }
        return events;
    }
    RelayTestServer server;
    NetLibraryManager library;
    int host;
    int peer;
};

bool Contains(const std::vector<std::string>& events, const std::string& event)
{
    // Compares whole strings: "disconnect" would not match an entry that carries an error number.
    return std::find(events.begin(), events.end(), event) != events.end();
}
} // namespace

TEST(HostRelay, AHostAndAPeerMeetThroughARelayServerAndExchangeMessages)
{
    RelayedHosts hosts;
    ASSERT_GE(hosts.host, 0);
    ASSERT_GE(hosts.peer, 0);
    // Must come before the peer's request, which the relay refuses while the network has no host.
    ASSERT_EQ(hosts.RegisterHost(3), kRelayEventRegistered);
    EXPECT_EQ(RelayOf(hosts.library, hosts.host).OwnNode(), 3);
    ASSERT_NE(hosts.server.FindNode(3), nullptr);
    EXPECT_TRUE(hosts.server.FindNode(3)->host);

    // The peer asks for the host's node; the relay gives it a node of its own.
    uint8_t error = 0;
    const uint16_t id = ConnectionsOf(hosts.library, hosts.peer)
                            .ConnectToNetworkPeer("127.0.0.1", hosts.server.Port(), 0, 0, kRelayTestNetwork, 0x55, 3, 0, 0.0f, error, g_RelayTestNow);
    ASSERT_NE(id, 0);
    bool hostConnected = false, peerConnected = false;
    for (int round = 0; round < 100 && !(hostConnected && peerConnected); ++round)
    {
        hosts.Round();
        // Each call empties the host's queue and the two sides may connect in different rounds, so
        // what was seen is kept in the flags.
        hostConnected |= Contains(hosts.Events(hosts.host), "connect");
        peerConnected |= Contains(hosts.Events(hosts.peer), "connect");
    }
    ASSERT_TRUE(hostConnected && peerConnected);
    const Connection& outgoing = ConnectionsOf(hosts.library, hosts.peer).Slot(id);
    EXPECT_TRUE(outgoing.relayed);
    EXPECT_EQ(outgoing.peerRelayNode, 3);
    const RelayTestServer::Node* peerNode = hosts.server.FindNode(outgoing.ownRelayNode);
    ASSERT_NE(peerNode, nullptr);
    EXPECT_FALSE(peerNode->host);
    EXPECT_EQ(peerNode->connectionId, id);
    // The host's side of the connection knows the peer by its relay node.
    const Connection& incoming = ConnectionsOf(hosts.library, hosts.host).Slot(1);
    EXPECT_TRUE(incoming.relayed);
    EXPECT_EQ(incoming.peerRelayNode, outgoing.ownRelayNode);
    EXPECT_EQ(incoming.ownRelayNode, 3);

    // Messages both ways pass through the relay, which takes the prefix off.
    const std::string toHost = "to the host", toPeer = "to the peer";
    ASSERT_TRUE(ConnectionsOf(hosts.library, hosts.peer).Send(id, 0, reinterpret_cast<const uint8_t*>(toHost.data()), toHost.size(), error));
    ConnectionsOf(hosts.library, hosts.peer).NotifySend(id, error);
    ASSERT_TRUE(ConnectionsOf(hosts.library, hosts.host).Send(1, 0, reinterpret_cast<const uint8_t*>(toPeer.data()), toPeer.size(), error));
    ConnectionsOf(hosts.library, hosts.host).NotifySend(1, error);
    const uint32_t forwardedBefore = hosts.server.Forwarded();
    bool hostGot = false, peerGot = false;
    for (int round = 0; round < 100 && !(hostGot && peerGot); ++round)
    {
        hosts.Round();
        hostGot |= Contains(hosts.Events(hosts.host), toHost);
        peerGot |= Contains(hosts.Events(hosts.peer), toPeer);
    }
    EXPECT_TRUE(hostGot);
    EXPECT_TRUE(peerGot);
    // At least two, one for each message; other packets of the connection may be forwarded as
    // well.
    EXPECT_GE(hosts.server.Forwarded(), forwardedBefore + 2);
    EXPECT_EQ(hosts.server.Dropped(), 0u);

    // The registered host keeps its registration alive; the relay's end of the network
    // reaches it.
    hosts.Round(RelayedTopology().defaultConfig.m_ProtocolRequired.RelayPingInterval + 1);
    hosts.Round();
    EXPECT_GE(hosts.server.FindNode(3)->keepAlives, 1u);
    ASSERT_TRUE(hosts.server.EndNetwork(kRelayTestNetwork));
    // The server has announced the end outside a round, so one more turn lets the host read it.
    hosts.Round();
    EXPECT_EQ(RelayOf(hosts.library, hosts.host).ReceiveRelayEvent(), kRelayEventFailed);
    EXPECT_EQ(hosts.server.NodeCount(), 0u);
}

TEST(HostRelay, ARefusingRelayEndsTheRegistrationsAndASilentOneIsGivenUp)
{
    {
        // Each block builds its own hosts and server, so no state carries over from one case to
        // the next.
        RelayedHosts hosts;
        hosts.server.RefuseRegistrations(7);
        LogCapture log;
        EXPECT_EQ(hosts.RegisterHost(3), kRelayEventFailed);
        EXPECT_NE(log.ConsoleText().find("Error: host connection request failed with error code {7}\n"), std::string::npos) << log.ConsoleText();
    }
    {
        // A peer naming a network without a host is refused by the relay; its
        // connection ends.
        RelayedHosts hosts;
        LogCapture log;
        uint8_t error = 0;
        const uint16_t id = ConnectionsOf(hosts.library, hosts.peer)
                                .ConnectToNetworkPeer("127.0.0.1", hosts.server.Port(), 0, 0, kRelayTestNetwork, 0x55, 3, 0, 0.0f, error, g_RelayTestNow);
        ASSERT_NE(id, 0);
        bool ended = false;
        for (int round = 0; round < 20 && !ended; ++round)
        {
            hosts.Round();
            // The entry ends in an error number, so only its beginning is compared.
            for (const std::string& event : hosts.Events(hosts.peer))
                ended |= event.rfind("disconnect", 0) == 0;
        }
        EXPECT_TRUE(ended);
        const std::string refusal = "Error: relay connection request for connection {" + std::to_string(id) + "} failed with error code {" +
                                    std::to_string(RelayTestServer::kErrorUnknownNetwork) + "}\n";
        EXPECT_NE(log.ConsoleText().find(refusal), std::string::npos) << log.ConsoleText();
    }
    {
        // A silent relay reads every request and answers none: the host gives up after
        // its attempts (the fall-back address is IPv6, which its IPv4 socket cannot
        // reach), then registers once the relay answers again.
        RelayedHosts hosts;
        hosts.server.SetSilent(true);
        uint8_t error = 0;
        HostRelay& relay = RelayOf(hosts.library, hosts.host);
        relay.ConnectAsNetworkHost("127.0.0.1", hosts.server.Port(), kRelayTestNetwork, 0x42, 3, error, g_RelayTestNow);
        const uint32_t retry = RelayedTopology().defaultConfig.m_ProtocolRequired.RelayConnectRetryInterval;
        LogCapture log;
        int read = 0;
        RelayEventType event = kRelayEventNothing;
        for (int round = 0; round < 40 && event == kRelayEventNothing; ++round)
        {
            // One retry interval and a millisecond make each round one attempt. The rounds are
            // turned by hand because the server's count of packets read is needed, which Round
            // drops.
            g_RelayTestNow += retry + 1;
            hosts.library.RunReactorTurn();
            read += hosts.server.Turn();
            event = relay.ReceiveRelayEvent();
        }
        EXPECT_EQ(event, kRelayEventFailed);
        // Nine requests reach the server; the tenth attempt switches to the fallback, whose ten
        // requests never arrive. The twentieth gives up, well inside the 40 rounds.
        EXPECT_EQ(read, 9);
        EXPECT_EQ(log.ConsoleText(), "Warning: Cannot connect to relay server after {10} attempt\n");
        EXPECT_EQ(hosts.server.NodeCount(), 0u);
        hosts.server.SetSilent(false);
        // Possible because taking the failed event returned the record to none.
        EXPECT_EQ(hosts.RegisterHost(3), kRelayEventRegistered);
    }
}
} // namespace NNET
