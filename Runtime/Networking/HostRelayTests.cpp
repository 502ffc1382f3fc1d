#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/ConnectionTestSupport.h"
#include "Runtime/Networking/HostRelay.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/PacketFormat.h"

namespace NNET
{
namespace
{
typedef std::vector<uint8_t> RelayBytes;

constexpr uint64_t kRelayTestNetwork = 0x0102030405060708ull;

RelayBytes ConnectAnswer(uint8_t error, uint16_t first, uint16_t second)
{
    return {0, 0, kRequestRelayConnect, error, 0, 0, uint8_t(first >> 8), uint8_t(first), uint8_t(second >> 8), uint8_t(second)};
}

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
    const ReceivedPacketClass sorted = ClassifyReceivedPacket(bytes.data(), bytes.size(), 1, 1500);
    relay.HandlePacket(sorted, bytes.data(), bytes.size(), from.data(), int32_t(from.size()));
}

// A relay whose host socket is IPv4, so that the relay address (16 bytes) and its
// IPv4-mapped fallback (28 bytes) differ on the wire.
struct RelayFixture
{
    explicit RelayFixture(uint16_t relayPort) : relayAddress(LoopbackAddress(relayPort)), relay(link, AF_INET, 10, 5000, 5000)
    {
        uint8_t error = 0;
        relay.ConnectAsNetworkHost("127.0.0.1", relayPort, kRelayTestNetwork, 0x99, 3, error, now);
        EXPECT_EQ(error, 0);
    }
    RelayBytes relayAddress;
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
            destinations += datagram.to == fixture.relayAddress ? 'r' : datagram.to.size() == 28 ? 'f' : '?';
        }
        fixture.link.sent.clear();
    }
    EXPECT_EQ(destinations, std::string(9, 'r') + std::string(10, 'f'));
    EXPECT_TRUE(relay.FallbackUsed());
    EXPECT_EQ(relay.State(), kRelayFailed);
    EXPECT_EQ(log.ConsoleText(), "Warning: Cannot connect to relay server after {10} attempt\n");
    // The user takes the failure once; the record is free for a new registration.
    EXPECT_EQ(relay.ReceiveRelayEvent(), kRelayEventFailed);
    EXPECT_EQ(relay.State(), kRelayNone);
    EXPECT_EQ(relay.ReceiveRelayEvent(), kRelayEventNothing);
    uint8_t error = 0;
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
        RelayFixture fixture(41072);
        LogCapture log;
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
    EXPECT_EQ(fixture.link.sent[0].bytes, (RelayBytes{0, 0, kRequestRelayPing, 0, 7}));

    struct Case
    {
        RelayBytes packet;
        bool fromRelay;
        const char* console;
        int32_t state;
    };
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
    EXPECT_EQ(relay.ReceiveRelayEvent(), kRelayEventFailed);
}

namespace
{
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
        NetLibraryManager library(HandTurnedConfig(), &RelayTestClock);
        const int host = library.Hosts().AddHost(HostTopology(ConnectionConfig(), 2), nullptr, 0);
        ASSERT_GE(host, 0);
        HostRelay& relay = *library.Hosts().Slot(host).host->relay;
        uint8_t error = 0;
        relay.ConnectAsNetworkHost("127.0.0.1", 41076, kRelayTestNetwork, 0x42, 5, error, g_RelayTestNow);
        ASSERT_EQ(error, 0);
        g_RelayTestNow += 1;
        library.RunReactorTurn();
        uint8_t request[64];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t received = recvfrom(relaySocket, request, sizeof(request), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        ASSERT_EQ(received, ssize_t(kRelayConnectRequestSize));
        EXPECT_EQ(request[2], kRequestRelayConnect);
        EXPECT_EQ(request[23], 0);
        EXPECT_EQ(request[24], 5);  // the node id
        const RelayBytes answer = ConnectAnswer(0, 11, 11);
        ASSERT_EQ(sendto(relaySocket, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&from), fromLength), ssize_t(answer.size()));
        g_RelayTestNow += 1;
        library.RunReactorTurn();
        EXPECT_EQ(relay.State(), kRelayRegistered);
        EXPECT_EQ(relay.OwnNode(), 11);
        EXPECT_EQ(relay.ReceiveRelayEvent(), kRelayEventRegistered);
    }
    close(relaySocket);
}
} // namespace NNET
