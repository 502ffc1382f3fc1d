#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/ConnectionTestSupport.h"
#include "Runtime/Networking/Connections.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/PacketFormat.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Networking/TransportRandom.h"

namespace NNET
{
namespace
{
typedef std::vector<uint8_t> Bytes;

struct Endpoint
{
    Endpoint(uint16_t port, const HostTopology& hostTopology, const GlobalConfig& libraryConfig = HandTurnedConfig())
        : library(libraryConfig), port(port), address(LoopbackAddress(port)), topology(hostTopology), table(topology, link, AF_INET, library, -1, 0)
    {
    }
    NetLibraryManager library;
    uint16_t port;
    Bytes address;
    RecordingLink link;
    RuntimeHostTopology topology;
    ConnectionTable table;
};

struct Received
{
    NetworkEventType type;
    uint16_t connection;
    uint8_t channel;
    std::string bytes;
    uint8_t error;
};

Received ReceiveOne(ConnectionTable& table, size_t bufferSize = 2000)
{
    std::vector<uint8_t> buffer(bufferSize);
    Received result{};
    size_t size = 0;
    result.type = table.Receive(result.connection, result.channel, buffer.data(), buffer.size(), size, result.error);
    result.bytes.assign(reinterpret_cast<const char*>(buffer.data()), std::min(size, buffer.size()));
    if (result.error != 0)
        result.bytes = std::to_string(size);
    return result;
}

std::vector<Received> ReceiveAll(ConnectionTable& table)
{
    std::vector<Received> all;
    for (Received r = ReceiveOne(table); r.type != kNetworkEventNothing; r = ReceiveOne(table))
        all.push_back(r);
    return all;
}

// Two hosts whose datagrams pass through a relay that drops, duplicates and reorders them
// by a seeded pattern; the test turns both sides by hand on a fake clock.
struct Pair
{
    Pair(const HostTopology& topology, int lossPercent = 0, uint32_t seed = 1, const GlobalConfig& libraryConfig = HandTurnedConfig())
        : a(41001, topology, libraryConfig), b(41002, topology, libraryConfig), random(seed), loss(lossPercent)
    {
        GetTransportRandom().Seed(seed, 2, 3, 4);
    }

    void Relay(Endpoint& from, Endpoint& to)
    {
        std::vector<RecordedDatagram> sent;
        sent.swap(from.link.sent);
        std::vector<Bytes> arriving;
        for (auto& datagram : sent)
        {
            EXPECT_LE(datagram.bytes.size(), from.topology.defaultConfig.m_ProtocolRequired.PacketSize);
            largest = std::max(largest, datagram.bytes.size());
            if (datagram.to != to.address)
                continue;
            const int roll = int(random() % 100);
            if (roll < loss)
                continue;
            arriving.push_back(datagram.bytes);
            if (loss > 0 && roll >= 95)
                arriving.push_back(datagram.bytes);  // duplicated
        }
        if (loss > 0 && arriving.size() > 1 && random() % 4 == 0)
            std::swap(arriving.front(), arriving.back());  // reordered
        for (const Bytes& bytes : arriving)
            to.table.HandleDatagram(bytes.data(), bytes.size(), from.address.data(), int32_t(from.address.size()), now);
    }

    void Turn(uint32_t step = 10)
    {
        now += step;
        for (Endpoint* endpoint : {&a, &b})
        {
            endpoint->table.HandleRequests(now);
            endpoint->table.RunTimers(now);
        }
        Relay(a, b);
        Relay(b, a);
    }

    // Connects a to b; a's connection id.
    uint16_t Connect()
    {
        uint8_t error = 0;
        const uint16_t id = a.table.Connect("127.0.0.1", b.port, 0, error, now);
        for (int turn = 0; turn < 500 && !(connectedA && connectedB); ++turn)
        {
            Turn();
            connectedA |= ReceiveOne(a.table).type == kNetworkEventConnect;
            connectedB |= ReceiveOne(b.table).type == kNetworkEventConnect;
        }
        EXPECT_TRUE(connectedA && connectedB);
        return id;
    }

    Endpoint a, b;
    std::mt19937 random;
    int loss;
    uint32_t now = 0;
    size_t largest = 0;
    bool connectedA = false, connectedB = false;
};

HostTopology TopologyWith(std::vector<uint8_t> channels, uint16_t packetSize = 1500)
{
    ConnectionConfig config;
    for (uint8_t kind : channels)
        config.AddChannel(kind);
    config.SetPacketSize(packetSize);
    return HostTopology(config, 2);
}

// Two hosts with one channel of the kind, whose sends go out at once within a budget that
// refills at the rate into a bucket of one second's bytes.
HostTopology TopologyAtRate(uint8_t kind, uint32_t bytesPerSecond)
{
    ConnectionConfig config;
    config.AddChannel(kind);
    config.m_ProtocolOptional.m_InitialBandwidth = bytesPerSecond;
    config.m_ProtocolOptional.m_SendDelay = 0;
    config.m_ProtocolOptional.m_BandwidthPeakFactor = 1.0f;
    return HostTopology(config, 2);
}

bool SendText(ConnectionTable& table, uint16_t id, uint8_t channel, const std::string& text, uint8_t& error)
{
    return table.Send(id, channel, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error);
}

// A user packet of the connection: at least its header, and not a system packet (connection
// id 0).
bool IsUserPacket(const RecordedDatagram& datagram, const Connection& connection)
{
    return datagram.bytes.size() >= connection.headerLength && !(datagram.bytes[0] == 0 && datagram.bytes[1] == 0);
}

bool ContainsUserPacket(const std::vector<RecordedDatagram>& sent, const Connection& connection)
{
    for (const RecordedDatagram& datagram : sent)
        if (IsUserPacket(datagram, connection))
            return true;
    return false;
}

std::vector<std::pair<int, int>> g_ReadyForSend;

void RecordReadyForSend(int host, int connection)
{
    g_ReadyForSend.push_back({host, connection});
}

// Every event and buffer of both sides is back in its pool.
void ExpectEverythingGivenBack(Pair& pair)
{
    for (Endpoint* side : {&pair.a, &pair.b})
    {
        EXPECT_EQ(side->table.SentEventPool().InUse(), 0u);
        EXPECT_EQ(side->table.ReceivedEventPool().InUse(), 0u);
        EXPECT_EQ(side->library.SentMessages().InUse(), 0u);
        EXPECT_EQ(side->library.ReceivedMessages().InUse(), 0u);
        EXPECT_EQ(side->library.SentPackets().InUse(), 0u);
    }
}

// A host (b) with two peers, a and c, each with a library of its own; the packets a sends
// pass a tamper that may rewrite them or keep them back (false). The test turns all three
// by hand on a fake clock.
struct HostWithTwoPeers
{
    explicit HostWithTwoPeers(const HostTopology& topology) : a(41021, topology), b(41022, topology), c(41023, topology)
    {
        GetTransportRandom().Seed(5, 6, 7, 8);
    }

    void Relay(Endpoint& from)
    {
        std::vector<RecordedDatagram> sent;
        sent.swap(from.link.sent);
        for (RecordedDatagram& datagram : sent)
            for (Endpoint* to : {&a, &b, &c})
                if (to != &from && datagram.to == to->address)
                {
                    if (&from == &a && tamper && !tamper(datagram.bytes))
                        continue;
                    to->table.HandleDatagram(datagram.bytes.data(), datagram.bytes.size(), from.address.data(), int32_t(from.address.size()), now);
                }
    }

    void Turn()
    {
        now += 10;
        for (Endpoint* endpoint : {&a, &b, &c})
        {
            endpoint->table.HandleRequests(now);
            endpoint->table.RunTimers(now);
        }
        for (Endpoint* endpoint : {&a, &b, &c})
            Relay(*endpoint);
    }

    // Connects the peer to b: the peer's connection id and b's.
    std::pair<uint16_t, uint16_t> Connect(Endpoint& peer)
    {
        uint8_t error = 0;
        const uint16_t id = peer.table.Connect("127.0.0.1", b.port, 0, error, now);
        uint16_t accepted = 0;
        bool connected = false;
        for (int turn = 0; turn < 500 && !(connected && accepted != 0); ++turn)
        {
            Turn();
            connected |= ReceiveOne(peer.table).type == kNetworkEventConnect;
            const Received r = ReceiveOne(b.table);
            if (r.type == kNetworkEventConnect)
                accepted = r.connection;
        }
        EXPECT_TRUE(connected && accepted != 0);
        return {id, accepted};
    }

    Endpoint a, b, c;
    std::function<bool(Bytes&)> tamper;
    uint32_t now = 0;
};
} // namespace

TEST(ConnectionMessages, SendChecksItsArguments)
{
    Pair pair(TopologyWith({kQosUnreliable, kQosReliable}, 200));
    const uint16_t id = pair.Connect();
    const Bytes fits(200 - 38, 'x'), tooLong(200 - 38 + 1, 'x');
    struct Case
    {
        const char* name;
        uint16_t connection;
        uint8_t channel;
        const Bytes* data;
        bool sent;
        uint8_t error;
        const char* log;
    };
    const Case cases[] = {
        {"PacketSize - 38 bytes", id, 0, &fits, true, kNetworkErrorOk, nullptr},
        {"one more", id, 0, &tooLong, false, kNetworkErrorMessageTooLong,
         "Channel {0} for connection {1} does not support fragmented messages; MTU: {200}, message length: {163}, max length {162} "},
        {"no data", id, 0, nullptr, false, kNetworkErrorWrongOperation, "Data buffer is not initialized"},
        {"a connection outside the table", 9, 0, &fits, false, kNetworkErrorWrongConnection, nullptr},
        {"a connection not connected", 2, 0, &fits, false, kNetworkErrorWrongConnection, "Attempt to send to not connected connection {2}"},
        {"a channel beyond the configuration", id, 2, &fits, false, kNetworkErrorWrongChannel, "Wrong channelId {2} for connectionId {1}"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        uint8_t error = 255;
        EXPECT_EQ(pair.a.table.Send(c.connection, c.channel, c.data ? c.data->data() : nullptr, c.data ? c.data->size() : 0, error), c.sent) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        if (c.log != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.log)) << c.name;
        }
    }
    uint8_t error = 0;
    EXPECT_TRUE(pair.a.table.NotifySend(id, error));
    EXPECT_FALSE(pair.a.table.NotifySend(2, error));
    EXPECT_EQ(error, kNetworkErrorWrongConnection);
    for (int turn = 0; turn < 10; ++turn)
        pair.Turn();
    const std::vector<Received> received = ReceiveAll(pair.b.table);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].bytes, std::string(fits.begin(), fits.end()));
    EXPECT_LE(pair.largest, 200u);
}

TEST(ConnectionMessages, SmallMessagesShareAPacketAndArriveOneByOne)
{
    Pair pair(TopologyWith({kQosUnreliable, kQosUnreliableSequenced}));
    const uint16_t id = pair.Connect();
    uint8_t error = 0;
    for (const char* text : {"one", "two", "three"})
        ASSERT_TRUE(SendText(pair.a.table, id, 0, text, error));
    ASSERT_TRUE(SendText(pair.a.table, id, 1, "sequenced", error));
    pair.a.table.NotifySend(id, error);
    pair.a.link.sent.clear();
    pair.a.table.HandleRequests(pair.now);
    pair.a.table.RunTimers(pair.now + 9);
    EXPECT_TRUE(pair.a.link.sent.empty());  // m_SendDelay (10 ms) gathers what is queued
    pair.now += 10;
    pair.a.table.RunTimers(pair.now);
    ASSERT_EQ(pair.a.link.sent.size(), 1u);
    // One combined message of three, then the sequenced one.
    const Bytes& packet = pair.a.link.sent[0].bytes;
    EXPECT_EQ(packet[kUserPacketHeaderSize], kCombinedMessageMarker);
    // The same packet from another address, or with another session, is not the peer's.
    {
        LogCapture log;
        const Bytes stranger = LoopbackAddress(41009);
        Bytes otherSession = packet;
        otherSession[4] ^= 1;
        pair.b.table.HandleDatagram(packet.data(), packet.size(), stranger.data(), int32_t(stranger.size()), pair.now);
        pair.b.table.HandleDatagram(otherSession.data(), otherSession.size(), pair.a.address.data(), int32_t(pair.a.address.size()), pair.now);
        EXPECT_EQ(log.ConsoleText(), "Warning: received user packet belongs to wrong session\nWarning: received user packet belongs to wrong session\n");
        EXPECT_EQ(ReceiveOne(pair.b.table).type, kNetworkEventNothing);
    }
    pair.Relay(pair.a, pair.b);
    const std::vector<Received> received = ReceiveAll(pair.b.table);
    ASSERT_EQ(received.size(), 4u);
    const char* expected[] = {"one", "two", "three", "sequenced"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(received[i].type, kNetworkEventData);
        EXPECT_EQ(received[i].bytes, expected[i]);
        EXPECT_EQ(received[i].channel, i < 3 ? 0 : 1);
    }
}

// A user packet is the peer's only from the socket address the connection knows it at, every
// part of it: family, port, address and, for IPv6, the scope. The accepting side b learns a's
// address from a's connect request, at an IPv4 or an IPv6 address; the packet arrives first
// from the changed address (refused, nothing delivered), then from the peer's own.
TEST(ConnectionMessages, AUserPacketIsThePeersOnlyFromItsWholeSocketAddress)
{
    struct Case
    {
        const char* name;
        bool ipv6;
        void (*change)(sockaddr_in&, sockaddr_in6&);
    };
    const Case cases[] = {
        {"IPv4: another port", false, [](sockaddr_in& v4, sockaddr_in6&) { v4.sin_port = htons(uint16_t(ntohs(v4.sin_port) + 1)); }},
        {"IPv4: another address", false, [](sockaddr_in& v4, sockaddr_in6&) { v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1); }},
        {"IPv4: another family", false, [](sockaddr_in& v4, sockaddr_in6&) { v4.sin_family = AF_INET6; }},
        {"IPv6: another port", true, [](sockaddr_in&, sockaddr_in6& v6) { v6.sin6_port = htons(uint16_t(ntohs(v6.sin6_port) + 1)); }},
        {"IPv6: another address, its last byte", true, [](sockaddr_in&, sockaddr_in6& v6) { v6.sin6_addr.s6_addr[15] = 2; }},
        {"IPv6: another address, its first byte", true, [](sockaddr_in&, sockaddr_in6& v6) { v6.sin6_addr.s6_addr[0] = 0xfe; }},
        {"IPv6: another scope", true, [](sockaddr_in&, sockaddr_in6& v6) { v6.sin6_scope_id = 1; }},
        {"IPv6: another family", true, [](sockaddr_in&, sockaddr_in6& v6) { v6.sin6_family = AF_INET; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pair pair(TopologyWith({kQosUnreliable}));
        if (c.ipv6)
        {
            Bytes area(kPacketAddressAreaSize);
            const int length = ResolveAddress("::1", pair.a.port, area.data(), int(area.size()), AF_INET6);
            ASSERT_EQ(length, int(sizeof(sockaddr_in6)));
            area.resize(size_t(length));
            pair.a.address = area;
        }
        const uint16_t id = pair.Connect();
        ASSERT_NE(id, 0);
        ASSERT_EQ(pair.b.table.Slot(1).peerAddressLength, int32_t(pair.a.address.size()));
        uint8_t error = 0;
        ASSERT_TRUE(SendText(pair.a.table, id, 0, "hello", error));
        pair.a.table.NotifySend(id, error);
        pair.a.link.sent.clear();
        pair.a.table.HandleRequests(pair.now);
        pair.now += 10;
        pair.a.table.RunTimers(pair.now);
        ASSERT_EQ(pair.a.link.sent.size(), 1u);
        ASSERT_TRUE(IsUserPacket(pair.a.link.sent[0], pair.a.table.Slot(id)));
        const Bytes packet = pair.a.link.sent[0].bytes;
        Bytes changed = pair.a.address;
        sockaddr_in v4{};
        sockaddr_in6 v6{};
        std::memcpy(c.ipv6 ? static_cast<void*>(&v6) : static_cast<void*>(&v4), changed.data(), changed.size());
        c.change(v4, v6);
        std::memcpy(changed.data(), c.ipv6 ? static_cast<const void*>(&v6) : static_cast<const void*>(&v4), changed.size());
        ASSERT_NE(changed, pair.a.address);
        {
            LogCapture log;
            pair.b.table.HandleDatagram(packet.data(), packet.size(), changed.data(), int32_t(changed.size()), pair.now);
            EXPECT_EQ(log.ConsoleText(), "Warning: received user packet belongs to wrong session\n");
            EXPECT_EQ(ReceiveOne(pair.b.table).type, kNetworkEventNothing);
        }
        pair.b.table.HandleDatagram(packet.data(), packet.size(), pair.a.address.data(), int32_t(pair.a.address.size()), pair.now);
        const std::vector<Received> received = ReceiveAll(pair.b.table);
        EXPECT_EQ(received.size(), 1u);
        if (!received.empty())
        {
            EXPECT_EQ(received[0].type, kNetworkEventData);
            EXPECT_EQ(received[0].bytes, "hello");
        }
        ExpectEverythingGivenBack(pair);
    }
}

// A packet takes the queued messages while their encoded bytes fit its limit exactly, and
// the first that would carry it a byte beyond goes in the next packet. Sizes are relative to
// the room R behind the header: a plain message is channel, length and payload; a combined
// one 0xFE, channel, length and its sub-messages each with a length; a reliable unit 0xFF,
// length, 16-bit id and its messages. A length of 128 or more takes two bytes.
TEST(ConnectionMessages, APacketTakesMessagesUpToItsLimitByTheirEncodedSizes)
{
    struct Message
    {
        uint8_t channel;  // 0 and 1 unreliable, 2 reliable
        int size;         // payload bytes: this many, or R plus this when negative
    };
    struct Case
    {
        const char* name;
        std::vector<Message> messages;
        std::vector<int> packets;  // each user packet's bytes behind the header; R plus it when not positive
    };
    const Case cases[] = {
        {"two combined fill the packet", {{0, 100}, {0, -106}}, {0}},
        {"a byte more: the second goes next", {{0, 100}, {0, -105}}, {102, -103}},
        {"a combined length of 127 takes one byte", {{1, -133}, {0, 60}, {0, 65}}, {-1}},
        {"a combined length of 128 takes two", {{1, -133}, {0, 60}, {0, 66}}, {-69, 68}},
        {"a reliable unit fills the packet", {{2, 100}, {2, -111}}, {0}},
        {"a reliable unit a byte over", {{2, 100}, {2, -110}}, {106, -104}},
        {"unreliable and reliable share the packet", {{0, 100}, {2, -108}}, {0}},
        {"unreliable and reliable a byte over", {{0, 100}, {2, -107}}, {102, -101}},
    };
    const uint16_t limit = 200;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pair pair(TopologyWith({kQosUnreliable, kQosUnreliable, kQosReliable}, limit));
        const uint16_t id = pair.Connect();
        ASSERT_NE(id, 0);
        const Connection& connection = pair.a.table.Slot(id);
        const int room = int(limit) - int(connection.headerLength);
        uint8_t error = 0;
        std::vector<std::string> sentTexts;
        for (const Message& message : c.messages)
        {
            const int size = message.size < 0 ? room + message.size : message.size;
            ASSERT_TRUE(size > 0 && size < 128) << "a case's payload of " << size << " bytes";
            sentTexts.push_back(std::string(size_t(size), char('a' + sentTexts.size())));
            ASSERT_TRUE(SendText(pair.a.table, id, message.channel, sentTexts.back(), error));
        }
        pair.a.table.NotifySend(id, error);
        pair.a.link.sent.clear();
        pair.a.table.HandleRequests(pair.now);
        pair.now += 10;  // m_SendDelay gathers what is queued into one pass
        pair.a.table.RunTimers(pair.now);
        std::vector<size_t> sizes, expected;
        for (const RecordedDatagram& datagram : pair.a.link.sent)
            if (IsUserPacket(datagram, connection))
                sizes.push_back(datagram.bytes.size());
        for (int bytes : c.packets)
            expected.push_back(connection.headerLength + size_t(bytes > 0 ? bytes : room + bytes));
        EXPECT_EQ(sizes, expected);
        pair.Relay(pair.a, pair.b);
        std::vector<std::string> receivedTexts;
        for (const Received& r : ReceiveAll(pair.b.table))
            receivedTexts.push_back(r.bytes);
        std::sort(receivedTexts.begin(), receivedTexts.end());
        std::sort(sentTexts.begin(), sentTexts.end());
        EXPECT_EQ(receivedTexts, sentTexts);
    }
}

// In packets longer than a length field can say (32,767), a combined message and a reliable
// unit still stay within that length: two messages of a channel that would pass it go in
// two packets. Combined, two messages of n bytes are 2n + 4 bytes (their two-byte lengths);
// a unit of them adds its marker, length, id, the combined marker, channel and length: 6.
TEST(ConnectionMessages, CombinedMessagesAndReliableUnitsStayWithinTheLongestLength)
{
    struct Case
    {
        const char* name;
        uint8_t channel;  // 0 unreliable, 1 reliable
        size_t size;      // of each of the two messages
        size_t packets;
    };
    const Case cases[] = {
        {"combined at the longest length", 0, 16381, 1},        // 32,766
        {"combined past it", 0, 16382, 2},                       // 32,768
        {"a reliable unit at the longest length", 1, 16378, 1},  // 32,760 + 6
        {"a reliable unit past it", 1, 16379, 2},                // 32,762 + 6
    };
    const uint16_t packetSize = 60000;
    GlobalConfig library = HandTurnedConfig();
    library.m_MaxPacketSize = packetSize;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pair pair(TopologyWith({kQosUnreliable, kQosReliable}, packetSize), 0, 1, library);
        const uint16_t id = pair.Connect();
        ASSERT_NE(id, 0);
        const Connection& connection = pair.a.table.Slot(id);
        uint8_t error = 0;
        const std::vector<std::string> texts = {std::string(c.size, 'a'), std::string(c.size, 'b')};
        for (const std::string& text : texts)
            ASSERT_TRUE(SendText(pair.a.table, id, c.channel, text, error));
        pair.a.table.NotifySend(id, error);
        pair.a.link.sent.clear();
        pair.a.table.HandleRequests(pair.now);
        pair.now += 10;  // m_SendDelay gathers what is queued into one pass
        pair.a.table.RunTimers(pair.now);
        size_t packets = 0;
        for (const RecordedDatagram& datagram : pair.a.link.sent)
            packets += IsUserPacket(datagram, connection) ? 1 : 0;
        EXPECT_EQ(packets, c.packets);
        pair.Relay(pair.a, pair.b);
        std::vector<std::string> received;
        for (Received r = ReceiveOne(pair.b.table, packetSize); r.type != kNetworkEventNothing; r = ReceiveOne(pair.b.table, packetSize))
            if (r.type == kNetworkEventData)
                received.push_back(r.bytes);
        EXPECT_EQ(received, texts);
    }
}

// In packets longer than a length field can say (32,767), a message whose encoded content
// would pass that length is refused by Send instead of accepted and never sent. Content is
// the message, its channel header (a sequence number: 1) and for a message acknowledged on
// its own its reliable id (2); a reliable unit holds its id (2) and the message's channel
// and length (3) within the length too. A fragmented channel cuts its fragments short
// enough, whatever fragment size is configured.
TEST(ConnectionMessages, AMessageTooLongForALengthFieldIsRefusedNotLost)
{
    struct Case
    {
        const char* name;
        uint8_t channel;
        size_t size;
        bool sent;
    };
    // Channels: 0 unreliable, 1 unreliable sequenced, 2 reliable, 3 all-cost, 4 reliable
    // fragmented and 5 unreliable fragmented, these two with fragments of 40,000 configured.
    const Case cases[] = {
        {"unreliable at the longest length", 0, 32767, true},
        {"sequenced at the longest length", 1, 32766, true},
        {"sequenced past it", 1, 32767, false},
        {"reliable at the longest unit", 2, 32762, true},
        {"reliable past it", 2, 32763, false},
        {"all-cost at the longest length", 3, 32765, true},
        {"all-cost past it", 3, 32766, false},
        {"reliable fragmented", 4, 40000, true},
        {"unreliable fragmented", 5, 40000, true},
    };
    const uint16_t packetSize = 60000;
    GlobalConfig library = HandTurnedConfig();
    library.m_MaxPacketSize = packetSize;
    ConnectionConfig config;
    for (uint8_t kind : {kQosUnreliable, kQosUnreliableSequenced, kQosReliable, kQosAllCostDelivery, kQosReliableFragmented, kQosUnreliableFragmented})
        config.AddChannel(kind);
    config.SetPacketSize(packetSize);
    config.m_ProtocolRequired.m_FragmentSize = 40000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pair pair(HostTopology(config, 2), 0, 1, library);
        const uint16_t id = pair.Connect();
        ASSERT_NE(id, 0);
        ReceiveAll(pair.a.table);
        ReceiveAll(pair.b.table);
        uint8_t error = 0;
        const std::string text(c.size, 'm');
        EXPECT_EQ(SendText(pair.a.table, id, c.channel, text, error), c.sent);
        EXPECT_EQ(error, c.sent ? kNetworkErrorOk : kNetworkErrorMessageTooLong);
        pair.a.table.NotifySend(id, error);
        std::vector<std::string> received;
        for (int turn = 0; turn < 20; ++turn)
        {
            pair.Turn();
            for (Received r = ReceiveOne(pair.b.table, packetSize); r.type != kNetworkEventNothing; r = ReceiveOne(pair.b.table, packetSize))
                if (r.type == kNetworkEventData)
                    received.push_back(r.bytes);
        }
        EXPECT_EQ(received, c.sent ? std::vector<std::string>{text} : std::vector<std::string>());
    }
}

TEST(ConnectionMessages, AShortBufferKeepsTheMessageForTheNextCall)
{
    Pair pair(TopologyWith({kQosUnreliable}));
    const uint16_t id = pair.Connect();
    uint8_t error = 0;
    ASSERT_TRUE(SendText(pair.a.table, id, 0, "hello there", error));
    ASSERT_TRUE(SendText(pair.a.table, id, 0, "and again", error));
    pair.a.table.NotifySend(id, error);
    for (int turn = 0; turn < 5; ++turn)
        pair.Turn();
    for (int call = 0; call < 2; ++call)
    {
        const Received tooSmall = ReceiveOne(pair.b.table, 10);
        EXPECT_EQ(tooSmall.type, kNetworkEventData);
        EXPECT_EQ(tooSmall.error, kNetworkErrorMessageTooLong);
        EXPECT_EQ(tooSmall.bytes, "11");  // the size it needs
    }
    EXPECT_EQ(ReceiveOne(pair.b.table).bytes, "hello there");
    EXPECT_EQ(ReceiveOne(pair.b.table).bytes, "and again");
    EXPECT_EQ(ReceiveOne(pair.b.table).type, kNetworkEventNothing);
}

TEST(ConnectionMessages, LatestOnlyChannelsSendTheNewestOfSeveral)
{
    for (uint8_t kind : {kQosStateUpdate, kQosReliableStateUpdate})
    {
        Pair pair(TopologyWith({kind}));
        const uint16_t id = pair.Connect();
        uint8_t error = 0;
        for (const char* text : {"first", "second", "third"})
            ASSERT_TRUE(SendText(pair.a.table, id, 0, text, error));
        pair.a.table.NotifySend(id, error);
        for (int turn = 0; turn < 10; ++turn)
            pair.Turn();
        const std::vector<Received> received = ReceiveAll(pair.b.table);
        ASSERT_EQ(received.size(), 1u) << int(kind);
        EXPECT_EQ(received[0].bytes, "third") << int(kind);
    }
}

TEST(ConnectionMessages, FullQueuesAndPoolsRefuseWithError4UntilTheyEmpty)
{
    struct Case
    {
        const char* name;
        uint16_t queueSize;
        uint16_t sentEvents;
        const char* log;
        bool readyForSend;
    };
    const Case cases[] = {
        // The queue refuses without a word, and the host hears once room is back.
        {"the outgoing queue", 2, 1024, nullptr, true},
        {"the sent events", 1024, 2, "no free events for message in the pool", false},
    };
    for (const Case& c : cases)
    {
        ConnectionConfig config;
        config.AddChannel(kQosReliable);
        config.m_ProtocolOptional.m_MaxSentMessageQueueSize = c.queueSize;
        HostTopology topology(config, 2);
        topology.m_SentMessagePoolSize = c.sentEvents;
        GlobalConfig library = HandTurnedConfig();
        library.readyForSend = &RecordReadyForSend;
        g_ReadyForSend.clear();
        Pair pair(topology, 0, 1, library);
        const uint16_t id = pair.Connect();
        uint8_t error = 0;
        ASSERT_TRUE(SendText(pair.a.table, id, 0, "one", error)) << c.name;
        ASSERT_TRUE(SendText(pair.a.table, id, 0, "two", error)) << c.name;
        {
            LogCapture log;
            EXPECT_FALSE(SendText(pair.a.table, id, 0, "three", error)) << c.name;
            EXPECT_EQ(error, kNetworkErrorNoResources) << c.name;
            EXPECT_EQ(c.log != nullptr, log.Contains(c.log != nullptr ? c.log : "")) << c.name;
        }
        pair.a.table.NotifySend(id, error);
        for (int turn = 0; turn < 20; ++turn)
            pair.Turn();
        const std::vector<std::pair<int, int>> heard = c.readyForSend ? std::vector<std::pair<int, int>>{{-1, int(id)}} : std::vector<std::pair<int, int>>();
        EXPECT_EQ(g_ReadyForSend, heard) << c.name;
        // Sent and acknowledged: the pools take messages again.
        ASSERT_TRUE(SendText(pair.a.table, id, 0, "three", error)) << c.name;
        pair.a.table.NotifySend(id, error);
        for (int turn = 0; turn < 20; ++turn)
            pair.Turn();
        std::vector<std::string> texts;
        for (const Received& r : ReceiveAll(pair.b.table))
            texts.push_back(r.bytes);
        EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three"})) << c.name;
        ExpectEverythingGivenBack(pair);
    }
}

TEST(ConnectionMessages, TrafficCountersCountPacketsBytesAndMessages)
{
    Pair pair(TopologyWith({kQosUnreliable, kQosReliable}));
    const uint16_t id = pair.Connect();
    const Connection& connection = pair.a.table.Slot(id);
    const uint32_t packetsBefore = connection.traffic.packetsSent.load(), bytesBefore = connection.traffic.bytesSent.load();
    EXPECT_GT(packetsBefore, 0u);  // connect request and pings count too
    uint8_t error = 0;
    for (const char* text : {"one", "two", "three"})
        ASSERT_TRUE(SendText(pair.a.table, id, 0, text, error));
    ASSERT_TRUE(SendText(pair.a.table, id, 1, "reliable", error));
    pair.a.table.NotifySend(id, error);
    pair.a.link.sent.clear();
    pair.now += 10;
    pair.a.table.HandleRequests(pair.now);
    pair.a.table.RunTimers(pair.now + 10);
    ASSERT_EQ(pair.a.link.sent.size(), 1u);
    for (const TrafficCounters* counters : {&connection.traffic, &pair.a.table.HostTraffic()})
    {
        EXPECT_EQ(counters->messagesSent.load(), 4u);
        EXPECT_EQ(counters->userBytesSent.load(), 3u + 3u + 5u + 8u);
        EXPECT_EQ(counters->bytesSentWithHeaders.load(), counters->bytesSent.load() + 28u * counters->packetsSent.load());
    }
    EXPECT_EQ(connection.traffic.packetsSent.load(), packetsBefore + 1);
    EXPECT_EQ(connection.traffic.bytesSent.load(), bytesBefore + pair.a.link.sent[0].bytes.size());
}

TEST(ConnectionMessages, UserPacketsFindingTheReceiveBusFullAreDroppedAndCounted)
{
    GlobalConfig library = HandTurnedConfig();
    library.m_ReactorMaximumReceivedMessages = 3;
    Pair pair(TopologyWith({kQosUnreliable}), 0, 1, library);
    const uint16_t id = pair.Connect();
    uint8_t error = 0;
    // One message a packet; the receiver takes none, so each delivered one holds its datagram.
    for (int i = 0; i < 6; ++i)
    {
        ASSERT_TRUE(SendText(pair.a.table, id, 0, "message " + std::to_string(i), error));
        pair.a.table.NotifySend(id, error);
        pair.Turn();
        pair.Turn();
    }
    EXPECT_EQ(pair.b.library.Overflow().dropped.load(), 4u);
    std::vector<std::string> texts;
    for (const Received& r : ReceiveAll(pair.b.table))
        texts.push_back(r.bytes);
    EXPECT_EQ(texts, (std::vector<std::string>{"message 0", "message 1"}));
    ExpectEverythingGivenBack(pair);
}

TEST(ConnectionMessages, FragmentedSendsSplitByTheFragmentSizeWithinTheQueueAndFormat)
{
    struct Case
    {
        size_t length;
        uint16_t queueSize;
        bool sent;
        uint32_t fragments;
        uint8_t error;
        const char* log;
    };
    const Case cases[] = {
        {1, 1024, true, 1, kNetworkErrorOk, nullptr},
        {500, 1024, true, 1, kNetworkErrorOk, nullptr},
        {501, 1024, true, 2, kNetworkErrorOk, nullptr},
        {1000, 1024, true, 2, kNetworkErrorOk, nullptr},
        {1001, 1024, true, 3, kNetworkErrorOk, nullptr},
        {64000, 1024, true, 128, kNetworkErrorOk, nullptr},
        {64001, 1024, false, 0, kNetworkErrorNoResources, "no free events for long message in the pool"},
        {64000, 100, false, 0, kNetworkErrorMessageTooLong, "Number of fragments {128} is greater than maximum allowed {100}"},
    };
    for (const Case& c : cases)
    {
        ConnectionConfig config;
        config.AddChannel(kQosReliableFragmented);
        config.m_ProtocolOptional.m_MaxSentMessageQueueSize = c.queueSize;
        Pair pair(HostTopology(config, 2));
        const uint16_t id = pair.Connect();
        const Bytes message(c.length, 'f');
        LogCapture log;
        uint8_t error = 255;
        EXPECT_EQ(pair.a.table.Send(id, 0, message.data(), message.size(), error), c.sent) << c.length;
        EXPECT_EQ(error, c.error) << c.length;
        EXPECT_EQ(pair.a.table.Slot(id).outgoing.Count(), c.fragments) << c.length;
        if (c.log != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.log)) << c.length;
        }
    }
}

TEST(ConnectionMessages, FragmentsArrivingInReverseMakeOneMessageInSequenceOrder)
{
    // Fragments of 100 bytes, at most one whole one a packet: two messages of 350 and 250
    // bytes go out in five packets or more, which arrive last first.
    for (uint8_t kind : {kQosUnreliableFragmented, kQosReliableFragmented, kQosUnreliableFragmentedSequenced, kQosReliableFragmentedSequenced})
    {
        ConnectionConfig config;
        config.AddChannel(kind);
        config.SetPacketSize(200);
        config.m_ProtocolRequired.m_FragmentSize = 100;
        Pair pair(HostTopology(config, 2));
        const uint16_t id = pair.Connect();
        std::string first(350, 'a'), second(250, 'b');
        for (size_t i = 0; i < first.size(); ++i)
            first[i] = char('a' + i % 26);
        uint8_t error = 0;
        ASSERT_TRUE(SendText(pair.a.table, id, 0, first, error));
        ASSERT_TRUE(SendText(pair.a.table, id, 0, second, error));
        pair.a.table.NotifySend(id, error);
        pair.a.link.sent.clear();
        for (int turn = 0; turn < 3; ++turn)
        {
            pair.now += 10;
            pair.a.table.HandleRequests(pair.now);
            pair.a.table.RunTimers(pair.now);
        }
        std::vector<RecordedDatagram> sent;
        for (RecordedDatagram& datagram : pair.a.link.sent)
            if (datagram.bytes[0] != 0 || datagram.bytes[1] != 0)
                sent.push_back(datagram);
        pair.a.link.sent.clear();
        ASSERT_GE(sent.size(), 5u) << int(kind);
        // All but the first packet: the first message lacks its first fragment, and on a
        // sequenced channel it holds the second one back.
        std::vector<std::string> early;
        for (size_t i = sent.size() - 1; i > 0; --i)
        {
            pair.b.table.HandleDatagram(sent[i].bytes.data(), sent[i].bytes.size(), pair.a.address.data(), int32_t(pair.a.address.size()), pair.now);
            for (const Received& r : ReceiveAll(pair.b.table))
                early.push_back(r.bytes);
        }
        const bool sequenced = kind == kQosUnreliableFragmentedSequenced || kind == kQosReliableFragmentedSequenced;
        const std::vector<std::string> earlyExpected = sequenced ? std::vector<std::string>() : std::vector<std::string>{second};
        EXPECT_EQ(early, earlyExpected) << int(kind);
        pair.b.table.HandleDatagram(sent[0].bytes.data(), sent[0].bytes.size(), pair.a.address.data(), int32_t(pair.a.address.size()), pair.now);
        std::vector<std::string> texts = early;
        for (const Received& r : ReceiveAll(pair.b.table))
            texts.push_back(r.bytes);
        const std::vector<std::string> expected = sequenced ? std::vector<std::string>{first, second} : std::vector<std::string>{second, first};
        EXPECT_EQ(texts, expected) << int(kind);
        for (int turn = 0; turn < 50; ++turn)
            pair.Turn();
        ReceiveAll(pair.a.table);
        ExpectEverythingGivenBack(pair);
    }
}

TEST(ConnectionMessages, FragmentsThatDisagreeWithTheirMessageNeverCompleteItWithAGap)
{
    // A message of three 100-byte fragments ('a', 'b', 'c'), one a packet. After fragment 0
    // a forged copy of fragment 2 arrives claiming index 1 of 2 (or a repeated index 0),
    // under a packet number of its own: it must not complete the message.
    struct Case
    {
        uint8_t forgedIndex;
        uint8_t forgedCount;
    };
    const Case forgeries[] = {{1, 2}, {0, 3}, {1, 4}};
    for (uint8_t kind : {kQosUnreliableFragmented, kQosReliableFragmented, kQosUnreliableFragmentedSequenced, kQosReliableFragmentedSequenced})
        for (const Case& forgery : forgeries)
        {
            ConnectionConfig config;
            config.AddChannel(kind);
            config.SetPacketSize(200);
            config.m_ProtocolRequired.m_FragmentSize = 100;
            Pair pair(HostTopology(config, 2));
            const uint16_t id = pair.Connect();
            const std::string whole = std::string(100, 'a') + std::string(100, 'b') + std::string(100, 'c');
            uint8_t error = 0;
            ASSERT_TRUE(SendText(pair.a.table, id, 0, whole, error));
            pair.a.table.NotifySend(id, error);
            pair.a.link.sent.clear();
            for (int turn = 0; turn < 3; ++turn)
            {
                pair.now += 10;
                pair.a.table.HandleRequests(pair.now);
                pair.a.table.RunTimers(pair.now);
            }
            // The packet of each fragment, found by its payload.
            Bytes byFragment[3];
            for (RecordedDatagram& datagram : pair.a.link.sent)
                for (int i = 0; i < 3; ++i)
                    if (std::search_n(datagram.bytes.begin(), datagram.bytes.end(), 100, uint8_t('a' + i)) != datagram.bytes.end())
                        byFragment[i] = datagram.bytes;
            pair.a.link.sent.clear();
            ASSERT_FALSE(byFragment[0].empty() || byFragment[1].empty() || byFragment[2].empty()) << int(kind);
            Bytes forged = byFragment[2];
            const size_t header = size_t(std::search_n(forged.begin(), forged.end(), 100, uint8_t('c')) - forged.begin()) - 3;
            forged[header + 1] = forgery.forgedIndex;
            forged[header + 2] = forgery.forgedCount;
            const uint16_t number = uint16_t((forged[2] << 8 | forged[3]) + 5);
            forged[2] = uint8_t(number >> 8);
            forged[3] = uint8_t(number);
            std::vector<std::string> texts;
            const auto deliver = [&](const Bytes& bytes) {
                pair.b.table.HandleDatagram(bytes.data(), bytes.size(), pair.a.address.data(), int32_t(pair.a.address.size()), pair.now);
                for (const Received& r : ReceiveAll(pair.b.table))
                    texts.push_back(r.bytes);
            };
            deliver(byFragment[0]);
            deliver(forged);
            EXPECT_TRUE(texts.empty()) << int(kind) << " " << int(forgery.forgedIndex) << "/" << int(forgery.forgedCount);
            // The genuine fragments still make the whole message, delivered once.
            deliver(byFragment[1]);
            deliver(byFragment[2]);
            for (const std::string& text : texts)
                EXPECT_EQ(text, whole);
            // A reliable channel took the forged packet's unit id for the genuine one's, so
            // only the unreliable ones see the genuine fragment 2.
            const bool reliable = kind == kQosReliableFragmented || kind == kQosReliableFragmentedSequenced;
            if (reliable)
                continue;
            EXPECT_EQ(texts, std::vector<std::string>{whole}) << int(kind) << " " << int(forgery.forgedIndex) << "/" << int(forgery.forgedCount);
            for (int turn = 0; turn < 50; ++turn)
                pair.Turn();
            ReceiveAll(pair.a.table);
            ExpectEverythingGivenBack(pair);
        }
}

TEST(ConnectionMessages, FragmentedChannelsThroughALossyRelay)
{
    // Reliable fragmented channels deliver every message whole (the sequenced one in
    // order); the unreliable ones deliver whole messages or none, never one twice, and a
    // message missing a fragment never holds the channel.
    ConnectionConfig config;
    for (uint8_t kind : {kQosReliableFragmented, kQosReliableFragmentedSequenced, kQosUnreliableFragmented, kQosUnreliableFragmentedSequenced})
        config.AddChannel(kind);
    config.SetPacketSize(600);
    config.m_ProtocolRequired.m_FragmentSize = 200;
    Pair pair(HostTopology(config, 2), 15, 11);
    LogCapture log;  // duplicates are logged
    const uint16_t id = pair.Connect();
    ASSERT_NE(id, 0);
    const int count = 60;
    const auto text = [](int channel, int i) {
        std::string message = std::to_string(channel) + ":" + std::to_string(i) + ":";
        for (size_t k = message.size(); k < size_t(1 + (i * 97) % 1500); ++k)
            message += char('a' + (k + size_t(i)) % 26);
        return message;
    };
    int queued[4] = {};
    std::vector<std::string> arrived[4];
    for (int turn = 0; turn < 3000; ++turn)
    {
        uint8_t error = 0;
        for (uint8_t channel = 0; channel < 4; ++channel)
            if (queued[channel] < count && queued[channel] < turn / 2 && SendText(pair.a.table, id, channel, text(channel, queued[channel]), error))
                ++queued[channel];
        pair.a.table.NotifySend(id, error);
        pair.Turn();
        for (Received r = ReceiveOne(pair.b.table, 4000); r.type != kNetworkEventNothing; r = ReceiveOne(pair.b.table, 4000))
            if (r.type == kNetworkEventData)
                arrived[r.channel].push_back(r.bytes);
        ReceiveAll(pair.a.table);
        if (queued[3] == count && arrived[0].size() == size_t(count) && arrived[1].size() == size_t(count))
            break;
    }
    std::vector<std::string> all[4];
    for (int channel = 0; channel < 4; ++channel)
        for (int i = 0; i < count; ++i)
            all[channel].push_back(text(channel, i));
    EXPECT_EQ(arrived[1], all[1]);
    std::vector<std::string> sorted = arrived[0];
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = all[0];
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    for (int channel : {2, 3})
    {
        std::set<std::string> whole(all[channel].begin(), all[channel].end());
        std::set<std::string> seen;
        for (const std::string& message : arrived[channel])
        {
            EXPECT_EQ(whole.count(message), 1u) << channel;  // never a broken message
            EXPECT_TRUE(seen.insert(message).second) << channel;
        }
        EXPECT_LT(arrived[channel].size(), size_t(count)) << channel;
        EXPECT_GT(arrived[channel].size(), 0u) << channel;
    }
    // The sequenced unreliable one keeps the order of what it delivers.
    for (size_t i = 1; i < arrived[3].size(); ++i)
        EXPECT_LT(std::stoi(arrived[3][i - 1].substr(2)), std::stoi(arrived[3][i].substr(2)));
}

TEST(ConnectionMessages, FragmentsThatNeverMakeAMessageLeaveEveryConnectionReading)
{
    // Channels 0 to 3 fragmented (unreliable, unreliable sequenced, reliable, reliable
    // sequenced), 4 unreliable and 5 reliable; fragments of 24 bytes, one a packet. Peer a
    // sends messages of 128 fragments whose last one never counts (on the way its index
    // becomes a repeat of fragment 0): one for each sequence number of the window on the
    // unreliable fragmented channels, nine on each reliable one. Without a bound the held
    // fragments would keep thousands of b's received buffers.
    ConnectionConfig config;
    for (uint8_t kind : {kQosUnreliableFragmented, kQosUnreliableFragmentedSequenced, kQosReliableFragmented, kQosReliableFragmentedSequenced,
                         kQosUnreliable, kQosReliable})
        config.AddChannel(kind);
    config.SetPacketSize(64);
    config.m_ProtocolRequired.m_FragmentSize = 24;
    config.m_ProtocolOptional.m_InitialBandwidth = 2000000;
    HostWithTwoPeers hosts(HostTopology(config, 2));
    const auto [attacker, attacked] = hosts.Connect(hosts.a);
    const auto [other, second] = hosts.Connect(hosts.c);
    ASSERT_NE(attacked, second);
    hosts.tamper = [](Bytes& bytes) {
        const auto last = std::search_n(bytes.begin(), bytes.end(), 24, uint8_t('Z'));
        if (last != bytes.end())
            *(last - 2) = 0;  // the fragment header's index, behind its sequence number
        return true;
    };
    const std::string unfinished = std::string(127 * 24, 'u') + std::string(24, 'Z');
    const size_t window = hosts.b.table.Slot(attacked).channels[0].reassemblySize;
    const size_t attacks[4] = {window, window, 9, 9};
    size_t sent[4] = {};
    const Connection& sender = hosts.a.table.Slot(attacker);
    uint32_t mostBuffersHeld = 0;
    int turn = 0;
    for (; turn < 1000; ++turn)
    {
        uint8_t error = 0;
        for (uint8_t channel = 0; channel < 4; ++channel)
            if (sent[channel] < attacks[channel] && sender.outgoing.Count() + 128 <= 1024 &&
                hosts.a.table.SentEventPool().InUse() + 128 <= hosts.a.table.SentEventPool().Limit())
            {
                ASSERT_TRUE(SendText(hosts.a.table, attacker, channel, unfinished, error));
                ++sent[channel];
            }
        hosts.a.table.NotifySend(attacker, error);
        hosts.Turn();
        mostBuffersHeld = std::max(mostBuffersHeld, hosts.b.library.ReceivedMessages().InUse());
        for (const Received& r : ReceiveAll(hosts.b.table))
            EXPECT_NE(r.type, kNetworkEventData) << int(r.channel);
        ReceiveAll(hosts.a.table);
        ReceiveAll(hosts.c.table);
        if (std::equal(sent, sent + 4, attacks) && sender.outgoing.Count() == 0 && sender.pending == nullptr &&
            sender.sendWindow.FreeIds() == 8 * sender.sendWindow.ByteCount())
            break;
    }
    EXPECT_LT(turn, 1000);  // b read the attacker's acknowledgements all along
    // Each fragmented channel held at most one message's worth, and b read every packet.
    EXPECT_LE(mostBuffersHeld, 4u * 128u);
    EXPECT_EQ(hosts.b.library.Overflow().dropped.load(), 0u);

    // Every channel of both connections still delivers: at once, or on the sequenced
    // fragmented channels once the unfinished messages ahead of it are given up.
    std::map<std::pair<uint16_t, uint8_t>, std::vector<std::string>> arrived;
    std::map<std::pair<uint16_t, uint8_t>, std::vector<std::string>> expected;
    uint8_t error = 0;
    for (const auto& [peer, id, there] : {std::tuple{&hosts.a, attacker, attacked}, std::tuple{&hosts.c, other, second}})
    {
        for (uint8_t channel = 0; channel < 6; ++channel)
        {
            // A message of three fragments on the fragmented channels, a short one else.
            const std::string text = std::to_string(there) + ":" + std::to_string(channel) + ":" + std::string(channel < 4 ? 60 : 10, 'm');
            ASSERT_TRUE(SendText(peer->table, id, channel, text, error)) << int(channel);
            expected[{there, channel}].push_back(text);
        }
        peer->table.NotifySend(id, error);
    }
    const uint32_t giveUpBy = hosts.now + config.m_ProtocolRequired.m_DisconnectTimeout + 2 * config.m_ProtocolRequired.m_PingTimeout;
    while (hosts.now < giveUpBy && arrived != expected)
    {
        hosts.Turn();
        for (const Received& r : ReceiveAll(hosts.b.table))
            if (r.type == kNetworkEventData)
                arrived[{r.connection, r.channel}].push_back(r.bytes);
        ReceiveAll(hosts.a.table);
        ReceiveAll(hosts.c.table);
    }
    EXPECT_EQ(arrived, expected);
    // The given-up fragments went back with their buffers and events.
    for (int more = 0; more < 20; ++more)
        hosts.Turn();
    ReceiveAll(hosts.b.table);
    EXPECT_EQ(hosts.b.library.ReceivedMessages().InUse(), 0u);
    EXPECT_EQ(hosts.b.table.ReceivedEventPool().InUse(), 0u);
    for (uint8_t channel = 0; channel < 4; ++channel)
        EXPECT_EQ(hosts.b.table.Slot(attacked).channels[channel].heldFragments, 0u) << int(channel);
}

TEST(ConnectionMessages, AnUnfinishedMessageIsGivenUpOnlyOnceItsFragmentsStopComing)
{
    // Fragments of 100 bytes, one a packet. The relay keeps back the packets whose fragment
    // the case names: first the last fragment of a message, for good; then, for a second
    // message, its two last ones, handed over by hand 1.5 s and 3 s after the first.
    for (uint8_t kind : {kQosUnreliableFragmented, kQosReliableFragmented, kQosUnreliableFragmentedSequenced, kQosReliableFragmentedSequenced})
    {
        ConnectionConfig config;
        config.AddChannel(kind);
        config.SetPacketSize(200);
        config.m_ProtocolRequired.m_FragmentSize = 100;
        HostWithTwoPeers hosts(HostTopology(config, 2));
        const auto [id, there] = hosts.Connect(hosts.a);
        const uint32_t patience = config.m_ProtocolRequired.m_DisconnectTimeout;
        const bool sequenced = kind == kQosUnreliableFragmentedSequenced || kind == kQosReliableFragmentedSequenced;
        std::map<char, Bytes> keptBack;
        std::string withheld = "c";
        hosts.tamper = [&](Bytes& bytes) {
            for (char part : withheld)
                if (std::search_n(bytes.begin(), bytes.end(), 100, uint8_t(part)) != bytes.end())
                {
                    keptBack.emplace(part, bytes);
                    return false;
                }
            return true;
        };
        std::vector<std::string> arrived;
        const auto turnFor = [&](uint32_t milliseconds) {
            for (const uint32_t until = hosts.now + milliseconds; hosts.now < until;)
            {
                hosts.Turn();
                for (const Received& r : ReceiveAll(hosts.b.table))
                    if (r.type == kNetworkEventData)
                        arrived.push_back(r.bytes);
                ReceiveAll(hosts.a.table);
            }
        };
        const ChannelRecord& channel = hosts.b.table.Slot(there).channels[0];
        uint8_t error = 0;
        ASSERT_TRUE(SendText(hosts.a.table, id, 0, std::string(100, 'a') + std::string(100, 'b') + std::string(100, 'c'), error));
        hosts.a.table.NotifySend(id, error);
        turnFor(50);
        ASSERT_EQ(channel.heldFragments, 2u) << int(kind);
        ASSERT_TRUE(SendText(hosts.a.table, id, 0, "next", error));
        hosts.a.table.NotifySend(id, error);
        // The unfinished message holds the sequenced kinds back until it is given up.
        turnFor(patience - 100);
        EXPECT_EQ(channel.heldFragments, sequenced ? 3u : 2u) << int(kind);
        EXPECT_EQ(arrived, sequenced ? std::vector<std::string>() : std::vector<std::string>{"next"}) << int(kind);
        turnFor(1000);
        EXPECT_EQ(channel.heldFragments, 0u) << int(kind);
        EXPECT_EQ(arrived, std::vector<std::string>{"next"}) << int(kind);

        // A message whose fragments keep coming stays, however long it takes in all.
        arrived.clear();
        keptBack.clear();
        withheld = "ef";
        const std::string slow = std::string(100, 'd') + std::string(100, 'e') + std::string(100, 'f');
        ASSERT_TRUE(SendText(hosts.a.table, id, 0, slow, error));
        hosts.a.table.NotifySend(id, error);
        for (char part : {'e', 'f'})
        {
            turnFor(patience * 3 / 4);
            ASSERT_EQ(keptBack.count(part), 1u) << int(kind);
            EXPECT_TRUE(arrived.empty()) << int(kind);
            const Bytes& bytes = keptBack[part];
            hosts.b.table.HandleDatagram(bytes.data(), bytes.size(), hosts.a.address.data(), int32_t(hosts.a.address.size()), hosts.now);
        }
        turnFor(50);
        EXPECT_EQ(arrived, std::vector<std::string>{slow}) << int(kind);
    }
}

TEST(ConnectionMessages, ChannelsOfASharedOrderGroupKeepOneOrder)
{
    // Channel 0 unreliable, channel 1 reliable, in one group. Each message goes out in a
    // packet of its own; the case says which packets reach the peer, in which order, before
    // the rest of the exchange runs without loss.
    struct Case
    {
        const char* name;
        std::vector<int> arriving;  // indices of the packets of R1, U1, R2, U2
        std::vector<std::string> first;
        std::vector<std::string> all;
    };
    const Case cases[] = {
        {"in order", {0, 1, 2, 3}, {"R1", "U1", "R2", "U2"}, {"R1", "U1", "R2", "U2"}},
        // An unreliable message waits for nothing: without the reliable one before it, it
        // is dropped; the reliable one comes again.
        {"the first reliable one lost", {1, 2, 3}, {}, {"R1", "R2"}},
        {"reliable ones reversed", {2, 0}, {"R1", "R2"}, {"R1", "R2"}},
    };
    for (const Case& c : cases)
    {
        ConnectionConfig config;
        config.AddChannel(kQosUnreliable);
        config.AddChannel(kQosReliable);
        const uint8_t members[] = {0, 1};
        ASSERT_TRUE(config.MakeChannelsSharedOrder(members, 2));
        config.m_ProtocolOptional.m_SendDelay = 0;
        Pair pair(HostTopology(config, 2));
        const uint16_t id = pair.Connect();
        std::vector<Bytes> packets;
        uint8_t error = 0;
        for (const auto& [channel, text] : std::vector<std::pair<uint8_t, std::string>>{{1, "R1"}, {0, "U1"}, {1, "R2"}, {0, "U2"}})
        {
            ASSERT_TRUE(SendText(pair.a.table, id, channel, text, error)) << c.name;
            pair.a.link.sent.clear();
            pair.a.table.NotifySend(id, error);
            pair.a.table.HandleRequests(pair.now);
            ASSERT_EQ(pair.a.link.sent.size(), 1u) << c.name;
            packets.push_back(pair.a.link.sent[0].bytes);
        }
        pair.a.link.sent.clear();
        // The reliable member's message is acknowledged on its own: channel, length, its
        // reliable id, then the group's sequence number.
        const size_t messageAt = pair.a.table.Slot(id).headerLength;
        EXPECT_EQ(Bytes(packets[0].begin() + long(messageAt), packets[0].end()), (Bytes{1, 5, 0, 1, 1, 'R', '1'})) << c.name;
        EXPECT_EQ(Bytes(packets[1].begin() + long(messageAt), packets[1].end()), (Bytes{0, 5, 1, 0, 1, 'U', '1'})) << c.name;
        for (int index : c.arriving)
            pair.b.table.HandleDatagram(packets[size_t(index)].data(), packets[size_t(index)].size(), pair.a.address.data(),
                                        int32_t(pair.a.address.size()), pair.now);
        std::vector<std::string> texts;
        for (const Received& r : ReceiveAll(pair.b.table))
            texts.push_back(r.bytes);
        EXPECT_EQ(texts, c.first) << c.name;
        for (int turn = 0; turn < 100; ++turn)
            pair.Turn();
        for (const Received& r : ReceiveAll(pair.b.table))
            texts.push_back(r.bytes);
        EXPECT_EQ(texts, c.all) << c.name;
        ReceiveAll(pair.a.table);
        ExpectEverythingGivenBack(pair);
    }
}

TEST(ConnectionMessages, AConnectionThroughTheRelayServerCarriesItsPrefix)
{
    // A connects to the relay server's address; the test plays the server: A's connect
    // request reaches B as a request via the relay (B's node 7, A's node 9), and B's packets
    // lose their prefix on the way back to A.
    Pair pair(TopologyWith({kQosReliable}));
    const Bytes relay = LoopbackAddress(41050);
    const uint64_t network = 0x1122334455667788ull;
    const Bytes prefix = {0, 9, 0, 7};  // B's view: peer node, own node
    bool checksumWrong = true;
    std::vector<uint16_t> userPacketIds;
    const auto toB = [&]() {
        for (const RecordedDatagram& datagram : pair.a.link.sent)
        {
            EXPECT_EQ(datagram.to, relay);
            Bytes bytes = datagram.bytes;
            ConnectRequest request;
            if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == kRequestConnect && ReadConnectRequest(bytes.data(), bytes.size(), request))
            {
                request.header.type = kRequestConnectViaRelay;
                request.peerRelayNode = 7;
                request.ownRelayNode = 9;
                request.relayNetwork = network;
                if (checksumWrong)
                    request.checksum ^= 1;
                bytes.resize(kConnectViaRelayRequestSize);
                WriteConnectRequest(bytes.data(), request);
            }
            pair.b.table.HandleDatagram(bytes.data(), bytes.size(), relay.data(), int32_t(relay.size()), pair.now);
        }
        pair.a.link.sent.clear();
    };
    std::vector<Bytes> fromB;
    const auto toA = [&]() {
        for (const RecordedDatagram& datagram : pair.b.link.sent)
        {
            EXPECT_EQ(datagram.to, relay);
            fromB.push_back(datagram.bytes);
            ASSERT_GT(datagram.bytes.size(), prefix.size());
            EXPECT_EQ(Bytes(datagram.bytes.begin(), datagram.bytes.begin() + 4), prefix);
            if ((datagram.bytes[4] | datagram.bytes[5]) != 0)
                userPacketIds.push_back(uint16_t(datagram.bytes[4] << 8 | datagram.bytes[5]));
            pair.a.table.HandleDatagram(datagram.bytes.data() + 4, datagram.bytes.size() - 4, relay.data(), int32_t(relay.size()), pair.now);
        }
        pair.b.link.sent.clear();
    };
    const auto turn = [&]() {
        pair.now += 10;
        for (Endpoint* side : {&pair.a, &pair.b})
        {
            side->table.HandleRequests(pair.now);
            side->table.RunTimers(pair.now);
        }
        toB();
        toA();
    };
    uint8_t error = 0;
    // A refusal through the relay goes back with the prefix as well.
    const uint16_t refused = pair.a.table.Connect("127.0.0.1", 41050, 0, error, pair.now);
    ASSERT_NE(refused, 0);
    turn();
    ASSERT_EQ(fromB.size(), 1u);
    EXPECT_EQ(fromB[0].size(), 4 + kDisconnectRequestSize);
    EXPECT_EQ(fromB[0][4 + 2], kRequestDisconnect);
    EXPECT_EQ(fromB[0][4 + 15], kNetworkErrorChannelConfigMismatch);
    ReceiveAll(pair.a.table);

    checksumWrong = false;
    const uint16_t id = pair.a.table.Connect("127.0.0.1", 41050, 0, error, pair.now);
    bool connectedA = false, connectedB = false;
    for (int round = 0; round < 100 && !(connectedA && connectedB); ++round)
    {
        turn();
        connectedA |= ReceiveOne(pair.a.table).type == kNetworkEventConnect;
        connectedB |= ReceiveOne(pair.b.table).type == kNetworkEventConnect;
    }
    ASSERT_TRUE(connectedA && connectedB);
    const Connection& theirs = pair.b.table.Slot(1);
    EXPECT_TRUE(theirs.relayed);
    EXPECT_EQ(theirs.peerRelayNode, 9);
    EXPECT_EQ(theirs.ownRelayNode, 7);
    EXPECT_EQ(theirs.relayNetwork, network);
    EXPECT_EQ(theirs.headerOffset, 4);
    EXPECT_EQ(theirs.headerLength, pair.a.table.Slot(id).headerLength + 4);
    ASSERT_TRUE(SendText(pair.a.table, id, 0, "from a", error));
    ASSERT_TRUE(SendText(pair.b.table, 1, 0, "from b", error));
    pair.a.table.NotifySend(id, error);
    pair.b.table.NotifySend(1, error);
    std::vector<std::string> atA, atB;
    for (int round = 0; round < 20; ++round)
    {
        turn();
        for (const Received& r : ReceiveAll(pair.a.table))
            atA.push_back(r.bytes);
        for (const Received& r : ReceiveAll(pair.b.table))
            atB.push_back(r.bytes);
    }
    EXPECT_EQ(atA, std::vector<std::string>{"from b"});
    EXPECT_EQ(atB, std::vector<std::string>{"from a"});
    // A relayed user packet names its receiver at offset 4 of the datagram.
    ASSERT_FALSE(userPacketIds.empty());
    for (uint16_t receiver : userPacketIds)
        EXPECT_EQ(receiver, id);
}

TEST(ConnectionMessages, ABroadcastEventIsReportedOnceWithItsPayload)
{
    Pair pair(TopologyWith({kQosUnreliable}));
    MessageBus& bus = pair.b.library.ReceivedMessages();
    PacketBuffer* packet = bus.Take();
    ASSERT_NE(packet, nullptr);
    bus.AddInUse();
    packet->length = 60;
    std::memset(packet->Bytes(), 'h', 49);
    std::memset(packet->Bytes() + 49, 'p', 11);
    pair.b.table.QueueBroadcastEvent(*packet, 49);
    bus.GiveBack(packet, false);
    uint16_t connection = 9;
    uint8_t channel = 9, error = 0, buffer[64];
    size_t size = 0;
    EXPECT_EQ(pair.b.table.Receive(connection, channel, buffer, sizeof(buffer), size, error), kNetworkEventBroadcast);
    EXPECT_EQ(connection, 0);
    const MessageEvent* broadcast = pair.b.table.CurrentBroadcast();
    ASSERT_NE(broadcast, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(broadcast->data), broadcast->length), std::string(11, 'p'));
    EXPECT_EQ(pair.b.table.Receive(connection, channel, buffer, sizeof(buffer), size, error), kNetworkEventNothing);
    EXPECT_EQ(pair.b.table.CurrentBroadcast(), nullptr);
    ExpectEverythingGivenBack(pair);
}

TEST(ConnectionMessages, ReliableChannelsDeliverEveryMessageOnceThroughALossyRelay)
{
    // Loss 20%, some duplicates and reorders; the packet size keeps a few messages per packet.
    Pair pair(TopologyWith({kQosReliable, kQosReliableSequenced, kQosUnreliable, kQosAllCostDelivery}, 300), 20, 7);
    LogCapture log;  // duplicates are logged
    const uint16_t id = pair.Connect();
    ASSERT_NE(id, 0);
    const int count = 300;
    int queued[4] = {};
    std::map<uint8_t, std::vector<int>> arrived;
    for (int turn = 0; turn < 4000; ++turn)
    {
        uint8_t error = 0;
        for (uint8_t channel = 0; channel < 4; ++channel)
            while (queued[channel] < count && queued[channel] < turn * 2)
            {
                const std::string text = std::to_string(queued[channel]) + std::string(size_t(queued[channel] % 40), '.');
                if (!SendText(pair.a.table, id, channel, text, error))
                    break;
                ++queued[channel];
            }
        pair.a.table.NotifySend(id, error);
        pair.Turn();
        for (Received r = ReceiveOne(pair.b.table); r.type != kNetworkEventNothing; r = ReceiveOne(pair.b.table))
        {
            ASSERT_EQ(r.type, kNetworkEventData);
            arrived[r.channel].push_back(std::stoi(r.bytes));
        }
        while (ReceiveOne(pair.a.table).type != kNetworkEventNothing)
        {
        }
        if (arrived[0].size() == count && arrived[1].size() == count && arrived[3].size() == count)
            break;
    }
    EXPECT_LE(pair.largest, 300u);
    for (uint8_t channel : {0, 1, 3})
    {
        std::vector<int> sorted = arrived[channel];
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> all(count);
        for (int i = 0; i < count; ++i)
            all[i] = i;
        EXPECT_EQ(sorted, all) << "channel " << int(channel);  // every message once
    }
    // The sequenced reliable channel keeps the order; the unreliable one never repeats.
    std::vector<int> inOrder(count);
    for (int i = 0; i < count; ++i)
        inOrder[i] = i;
    EXPECT_EQ(arrived[1], inOrder);
    std::vector<int> unreliable = arrived[2];
    std::sort(unreliable.begin(), unreliable.end());
    EXPECT_EQ(std::adjacent_find(unreliable.begin(), unreliable.end()), unreliable.end());
    EXPECT_LT(unreliable.size(), size_t(count));
    EXPECT_EQ(pair.a.table.Slot(id).state.load(), kConnectionConnected);
    // Once the last acknowledgements came, everything is back in its pool.
    for (int turn = 0; turn < 200; ++turn)
        pair.Turn();
    while (ReceiveOne(pair.b.table).type != kNetworkEventNothing || ReceiveOne(pair.a.table).type != kNetworkEventNothing)
    {
    }
    EXPECT_EQ(pair.a.table.SentEventPool().InUse(), 0u);
    EXPECT_EQ(pair.a.library.SentMessages().InUse(), 0u);
    EXPECT_EQ(pair.b.table.ReceivedEventPool().InUse(), 0u);
    EXPECT_EQ(pair.b.library.ReceivedMessages().InUse(), 0u);
}

namespace
{
// Records every reliable id a packet's units carry.
class ReliableIdRecorder : public ReliableIdFilter
{
public:
    std::vector<uint16_t> ids;
    bool OfferReliableId(uint16_t id) override
    {
        ids.push_back(id);
        return true;
    }
};

// What one side's user packets held: packets of acknowledgements alone, and reliable ids
// (of units and of all-cost messages) that went out again.
struct UserPacketTally
{
    int acknowledgementsAlone = 0;
    int resent = 0;
    std::set<uint16_t> ids;

    void Count(const std::vector<RecordedDatagram>& sent, const Connection& connection)
    {
        for (const RecordedDatagram& datagram : sent)
        {
            const Bytes& bytes = datagram.bytes;
            if (bytes.size() < connection.headerLength || (bytes[0] == 0 && bytes[1] == 0))
                continue;  // a system packet
            if (bytes.size() == connection.headerLength)
            {
                ++acknowledgementsAlone;
                continue;
            }
            ReliableIdRecorder recorder;
            MessageParser parser(bytes.data() + connection.headerLength, bytes.size() - connection.headerLength, uint8_t(connection.channelCount - 1),
                                 &recorder);
            while (ParseNextMessage(parser) == kParseMessage)
            {
                // An all-cost message carries its own reliable id in front of its payload.
                if ((connection.channels[parser.channel].flags & kQosFlagAllCost) != 0 && parser.payloadLength >= 2)
                    recorder.ids.push_back(LoadBigEndian16(parser.payload));
            }
            EXPECT_EQ(parser.error, 0);
            for (uint16_t id : recorder.ids)
                resent += ids.insert(id).second ? 0 : 1;
        }
    }
};
} // namespace

// The acknowledgement timer (half of m_AckDelay, 16 ms) sends acknowledgements in a packet
// of their own only when no data packet carried them: a side that only receives gets them
// from the timer in time, a side that also sends takes them along. Data that arrives after
// a side's data packet is acknowledged at the timer's next firing all the same, in time for
// an all-cost channel's short resend timeout (m_AllCostTimeout, 20 ms).
TEST(ConnectionMessages, AcknowledgementsGoAloneOnlyWhenNoDataPacketCarriesThem)
{
    struct Case
    {
        const char* name;
        uint8_t qos;
        uint32_t step;  // ms a turn
        uint32_t sendDelay;  // m_SendDelay: 0 sends in the turn's request pass, else by a timer
        int bEvery;  // b sends a message every so many turns; 0: never
        int loneFromBWhileFlowing;  // -1: some
    };
    const Case cases[] = {
        {"a to b only", kQosReliable, 10, 0, 0, -1},
        {"a to b only, sends delayed", kQosReliable, 10, 10, 0, -1},
        {"both ways every turn", kQosReliable, 10, 0, 1, 0},
        {"both ways every turn, sends delayed", kQosReliable, 10, 10, 1, 0},
        {"b every other turn", kQosReliable, 10, 0, 2, 0},
        {"b every fifth turn", kQosReliable, 10, 0, 5, -1},
        // b's data packets are 25 ms apart: a's data that arrives after one of them, if left
        // for a second timer period, would be acknowledged past the 20 ms and resent.
        {"all-cost, b every 25 turns of 1 ms", kQosAllCostDelivery, 1, 0, 25, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConnectionConfig config;
        config.AddChannel(c.qos);
        config.m_ProtocolOptional.m_SendDelay = c.sendDelay;
        Pair pair(HostTopology(config, 2));
        const uint16_t id = pair.Connect();
        ASSERT_NE(id, 0);
        while (ReceiveOne(pair.a.table).type != kNetworkEventNothing || ReceiveOne(pair.b.table).type != kNetworkEventNothing)
        {
        }
        pair.a.link.sent.clear();
        pair.b.link.sent.clear();
        UserPacketTally fromA, fromB;
        int toB = 0, toA = 0, sentToA = 0;
        const int flowing = 100;
        for (int turn = 0; turn < flowing + 60; ++turn)
        {
            uint8_t error = 0;
            if (turn < flowing)
            {
                ASSERT_TRUE(SendText(pair.a.table, id, 0, "to b " + std::to_string(turn), error));
                pair.a.table.NotifySend(id, error);
                if (c.bEvery > 0 && turn % c.bEvery == 0)
                {
                    ASSERT_TRUE(SendText(pair.b.table, 1, 0, "to a " + std::to_string(turn), error));
                    pair.b.table.NotifySend(1, error);
                    ++sentToA;
                }
            }
            if (turn == flowing)
            {
                if (c.loneFromBWhileFlowing >= 0)
                    EXPECT_EQ(fromB.acknowledgementsAlone, c.loneFromBWhileFlowing);
                else
                    EXPECT_GT(fromB.acknowledgementsAlone, 0);
                EXPECT_EQ(fromA.acknowledgementsAlone, 0);  // a sends every turn
            }
            pair.now += c.step;
            for (Endpoint* side : {&pair.a, &pair.b})
            {
                side->table.HandleRequests(pair.now);
                side->table.RunTimers(pair.now);
            }
            fromA.Count(pair.a.link.sent, pair.a.table.Slot(id));
            fromB.Count(pair.b.link.sent, pair.b.table.Slot(1));
            pair.Relay(pair.a, pair.b);
            pair.Relay(pair.b, pair.a);
            for (const Received& r : ReceiveAll(pair.b.table))
                toB += r.type == kNetworkEventData ? 1 : 0;
            for (const Received& r : ReceiveAll(pair.a.table))
                toA += r.type == kNetworkEventData ? 1 : 0;
        }
        EXPECT_EQ(toB, flowing);
        EXPECT_EQ(toA, sentToA);
        // Every unit was acknowledged before its resend timer ran out, also the last ones,
        // which only the timer's packets acknowledge once the data stopped.
        EXPECT_EQ(fromA.resent, 0);
        EXPECT_EQ(fromB.resent, 0);
        EXPECT_GT(fromA.acknowledgementsAlone + fromB.acknowledgementsAlone, 0);
        ExpectEverythingGivenBack(pair);
    }
}

// A data packet that fails to go out carried no acknowledgements: the timer's next firing
// (half of m_AckDelay after the data arrived) still sends them.
TEST(ConnectionMessages, AFailedDataPacketDoesNotHoldBackTheAcknowledgements)
{
    struct Case
    {
        const char* name;
        int bSendsFailing;  // b's data packets that fail to go out
    };
    const Case cases[] = {
        {"b's data packet goes out", 0},
        {"b's data packet fails", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConnectionConfig config;
        config.AddChannel(kQosReliable);
        config.AddChannel(kQosUnreliable);
        Pair pair(HostTopology(config, 2));
        const uint16_t id = pair.Connect();
        ASSERT_NE(id, 0);
        while (ReceiveOne(pair.a.table).type != kNetworkEventNothing || ReceiveOne(pair.b.table).type != kNetworkEventNothing)
        {
        }
        for (int turn = 0; turn < 60; ++turn)
            pair.Turn(1);
        uint8_t error = 0;
        ASSERT_TRUE(SendText(pair.a.table, id, 0, "to b", error));
        pair.a.table.NotifySend(id, error);
        size_t arrived = 0;
        for (int turn = 0; turn < 50 && arrived == 0; ++turn)
        {
            pair.Turn(1);
            arrived = ReceiveAll(pair.b.table).size();
        }
        ASSERT_EQ(arrived, 1u);
        ASSERT_TRUE(SendText(pair.b.table, 1, 1, "to a", error));
        pair.b.table.NotifySend(1, error);
        pair.b.link.failNext = c.bSendsFailing;
        const int timerPeriod = int(config.m_ProtocolOptional.m_AckDelay / 2);
        int turns = 0;
        for (; turns < 4 * timerPeriod && pair.a.table.SentEventPool().InUse() != 0; ++turns)
            pair.Turn(1);
        EXPECT_LE(turns, timerPeriod);
        EXPECT_EQ(pair.b.link.failNext, 0);
        ReceiveAll(pair.a.table);
        ExpectEverythingGivenBack(pair);
    }
}

namespace
{
// A ping from b's side to a's connection, the next of b's packet numbers, whose echoed and
// held times make a's measure of the round trip (arrival - echoed - held) the given one.
void PingFromB(Pair& pair, uint16_t id, int32_t roundTrip)
{
    const Connection& ours = pair.a.table.Slot(id);
    PingRequest request;
    request.header = {kRequestPing, uint16_t(ours.packetWindow.newest + 1), ours.peerSession, ours.peerId, id};
    request.sendTime = pair.now;
    request.holdTime = 10;
    request.echoedTime = uint32_t(int64_t(pair.now) - 10 - roundTrip);
    request.peerSession = ours.session.load();
    Bytes packet(kPingRequestSize);
    WritePingRequest(packet.data(), request);
    pair.a.table.HandleDatagram(packet.data(), packet.size(), pair.b.address.data(), int32_t(pair.b.address.size()), pair.now);
}
} // namespace

// A reliable unit waits for its acknowledgement two timer steps, 1.14 round trips and 1.5
// acknowledgement delays (truncated), at most the configured resend timeout, reckoned from
// the round trip the newest ping measured: none before the first ping, and none again once
// the slot is connected anew. The wait ends in a send pass a timer step later.
TEST(ConnectionMessages, AReliableUnitIsResentAfterTheTimeoutOfTheLatestRoundTrip)
{
    constexpr int32_t kReconnect = INT32_MIN;  // the slot disconnects and connects again
    struct Case
    {
        const char* name;
        uint32_t minTimerTimeout;
        uint32_t ackDelay;
        uint32_t resendTimeout;
        std::vector<int32_t> steps;  // round trips measured in turn, or kReconnect
        uint32_t expected;
    };
    const Case cases[] = {
        {"no round trip yet", 1, 33, 1200, {}, 51},                               // 2 + 49.5
        {"one round trip", 1, 33, 1200, {80}, 142},                               // 2 + 91.2 + 49.5
        {"the later of two", 1, 33, 1200, {80, 200}, 279},                        // 2 + 228 + 49.5
        {"a shorter one after a longer one", 1, 33, 1200, {200, 10}, 62},         // 2 + 11.4 + 49.5
        {"a late ping's negative measure is none", 1, 33, 1200, {80, -5}, 51},
        {"no more than the configured timeout", 1, 33, 300, {400}, 300},          // 507.5
        {"just under the configured timeout", 1, 33, 143, {80}, 142},
        {"a longer acknowledgement delay", 1, 100, 1200, {80}, 243},              // 2 + 91.2 + 150
        {"a longer timer step", 2, 33, 1200, {80}, 144},                          // 4 + 91.2 + 49.5
        {"connected anew", 1, 33, 1200, {80, kReconnect}, 51},
        {"connected anew and measured", 1, 33, 1200, {80, kReconnect, 200}, 279},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConnectionConfig config;
        config.AddChannel(kQosReliable);
        config.m_ProtocolOptional.m_SendDelay = 0;
        config.m_ProtocolOptional.m_AckDelay = c.ackDelay;
        config.m_ProtocolRequired.m_ResendTimeout = c.resendTimeout;
        GlobalConfig library = HandTurnedConfig();
        library.m_MinTimerTimeout = c.minTimerTimeout;
        Pair pair(HostTopology(config, 1), 0, 1, library);
        const uint16_t id = pair.Connect();
        ASSERT_NE(id, 0);
        ReceiveAll(pair.a.table);
        ReceiveAll(pair.b.table);
        for (const int32_t step : c.steps)
        {
            if (step != kReconnect)
            {
                pair.now += 100;  // the echoed times stay after the clock's start
                PingFromB(pair, id, step);
                continue;
            }
            uint8_t error = 0;
            ASSERT_TRUE(pair.a.table.Disconnect(id, error));
            for (int turn = 0; turn < 300; ++turn)
            {
                pair.Turn();
                ReceiveAll(pair.a.table);
                ReceiveAll(pair.b.table);
            }
            pair.connectedA = pair.connectedB = false;
            ASSERT_EQ(pair.Connect(), id);
            ReceiveAll(pair.a.table);
            ReceiveAll(pair.b.table);
        }
        // The unit goes out and is never acknowledged: b hears nothing more.
        const Connection& connection = pair.a.table.Slot(id);
        pair.a.link.sent.clear();
        uint8_t error = 0;
        ASSERT_TRUE(SendText(pair.a.table, id, 0, "waits", error));
        pair.a.table.NotifySend(id, error);
        const uint32_t sent = pair.now;
        pair.a.table.HandleRequests(sent);
        UserPacketTally tally;
        tally.Count(pair.a.link.sent, connection);
        ASSERT_EQ(tally.ids.size(), 1u);
        uint32_t resentAt = 0;
        for (uint32_t now = sent + 1; now <= sent + 2 * c.resendTimeout && resentAt == 0; ++now)
        {
            pair.a.link.sent.clear();
            pair.a.table.RunTimers(now);
            tally.Count(pair.a.link.sent, connection);
            if (tally.resent > 0)
                resentAt = now;
        }
        EXPECT_EQ(resentAt - sent, c.expected + c.minTimerTimeout);
    }
}

// A reliable unit keeps the bytes it first went out with and is resent as they were, and
// those bytes alone give the peer its messages: a unit of one plain message is put together
// in the room its buffer keeps in front of the message (10 bytes), a longer front or a unit
// of several messages in the packet. The front of one message is the unit's marker, length
// and id, and the message's channel, length and channel header; a length field past 127
// takes two bytes.
TEST(ConnectionMessages, AResentReliableUnitIsTheBytesFirstSentAndDeliversItsMessages)
{
    struct Message
    {
        uint8_t channel;
        size_t size;
    };
    struct Case
    {
        const char* name;
        std::vector<Message> messages;
    };
    // Channels: 0 reliable, 1 reliable sequenced, 2 reliable fragmented, 3 reliable latest-only.
    const Case cases[] = {
        {"a short plain message", {{0, 5}}},                      // front 6
        {"a long plain message", {{0, 300}}},                     // front 8
        {"a long sequenced message", {{1, 300}}},                 // front 9
        {"a short single fragment", {{2, 5}}},                    // front 9
        {"a single fragment that fills the room", {{2, 124}}},    // front 10
        {"a single fragment a byte past the room", {{2, 125}}},   // front 11
        {"a long single fragment", {{2, 300}}},                   // front 11
        {"a long latest-only message", {{3, 300}}},               // front 9
        {"two messages of a channel combined", {{0, 5}, {0, 300}}},
        {"messages of two channels", {{0, 300}, {1, 5}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pair pair(TopologyWith({kQosReliable, kQosReliableSequenced, kQosReliableFragmented, kQosReliableStateUpdate}));
        const uint16_t id = pair.Connect();
        ASSERT_NE(id, 0);
        ReceiveAll(pair.a.table);
        ReceiveAll(pair.b.table);
        const Connection& connection = pair.a.table.Slot(id);
        uint8_t error = 0;
        std::vector<std::string> texts;
        for (const Message& message : c.messages)
        {
            texts.push_back(std::string(message.size, char('a' + texts.size())));
            ASSERT_TRUE(SendText(pair.a.table, id, message.channel, texts.back(), error));
        }
        pair.a.table.NotifySend(id, error);
        // The packets with user messages sent from now until the given time; b hears none.
        const auto dataPackets = [&](uint32_t until) {
            std::vector<Bytes> packets;
            for (; pair.now < until; ++pair.now)
            {
                pair.a.link.sent.clear();
                pair.a.table.HandleRequests(pair.now);
                pair.a.table.RunTimers(pair.now);
                for (const RecordedDatagram& datagram : pair.a.link.sent)
                    if (IsUserPacket(datagram, connection) && datagram.bytes.size() > connection.headerLength)
                        packets.push_back(datagram.bytes);
                if (!packets.empty())
                    break;
            }
            return packets;
        };
        const std::vector<Bytes> first = dataPackets(pair.now + 20);  // m_SendDelay gathers the messages
        ASSERT_EQ(first.size(), 1u);
        ++pair.now;
        const std::vector<Bytes> resent = dataPackets(pair.now + 2000);
        ASSERT_EQ(resent.size(), 1u);
        const Bytes firstUnit(first[0].begin() + connection.headerLength, first[0].end());
        const Bytes resentUnit(resent[0].begin() + connection.headerLength, resent[0].end());
        EXPECT_EQ(resentUnit, firstUnit);
        pair.b.table.HandleDatagram(resent[0].data(), resent[0].size(), pair.a.address.data(), int32_t(pair.a.address.size()), pair.now);
        std::vector<std::string> received;
        for (const Received& r : ReceiveAll(pair.b.table))
            if (r.type == kNetworkEventData)
                received.push_back(r.bytes);
        EXPECT_EQ(received, texts);
    }
}

// A burst of messages beyond the bandwidth budget goes out as the budget refills. The turns
// are the timer wheel's 1 ms, so every retry runs just when its wait for the budget ends; a
// pass that sends nothing must not keep the header's bytes it took, or each retry finds the
// budget short by them again and the rest of the burst never goes.
TEST(ConnectionMessages, ABurstBeyondTheBandwidthBudgetGoesOutAsTheBudgetRefills)
{
    struct Case
    {
        uint32_t bytesPerSecond;  // m_InitialBandwidth, with a bucket of one second
    };
    const Case cases[] = {
        {1000},
        {1500},
        {2000},
        {150000},  // the burst fits the budget
    };
    const int burst = 8;
    const std::string text(400, 'x');
    const int packets = 3;  // three such messages fit a 1,500-byte packet
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytesPerSecond);
        ConnectionConfig config;
        config.AddChannel(kQosUnreliable);
        config.m_ProtocolOptional.m_InitialBandwidth = c.bytesPerSecond;
        config.m_ProtocolOptional.m_BandwidthPeakFactor = 1.0f;
        Pair pair(HostTopology(config, 2));
        const uint16_t id = pair.Connect();
        ASSERT_NE(id, 0);
        while (ReceiveOne(pair.a.table).type != kNetworkEventNothing || ReceiveOne(pair.b.table).type != kNetworkEventNothing)
        {
        }
        // Every message delivered within the time the rate needs for the burst beyond the
        // full bucket, charged at most: each message its bytes and reserve, each packet its
        // header and network headers. The time is ((charged - bucket) * 1000 / rate) ms;
        // the limit adds 5% and 20 turns for the retries that the 1 ms wheel rounds.
        const uint32_t charged = uint32_t(burst * (text.size() + kPacketReserve) +
                                          packets * (pair.a.table.Slot(id).headerLength + ConnectionBandwidth::kPacketHeaderBytes));
        const int refillMs = charged > c.bytesPerSecond ? int(uint64_t(charged - c.bytesPerSecond) * 1000 / c.bytesPerSecond) : 0;
        const int withinTurns = refillMs + refillMs / 20 + 20;
        uint8_t error = 0;
        for (int m = 0; m < burst; ++m)
            ASSERT_TRUE(SendText(pair.a.table, id, 0, text, error));
        pair.a.table.NotifySend(id, error);
        int delivered = 0, turns = 0;
        for (; turns < 4 * withinTurns && delivered < burst; ++turns)
        {
            pair.Turn(1);
            for (const Received& r : ReceiveAll(pair.b.table))
                delivered += r.type == kNetworkEventData && r.bytes == text ? 1 : 0;
        }
        EXPECT_EQ(delivered, burst);
        EXPECT_LE(turns, withinTurns);
        ExpectEverythingGivenBack(pair);
    }
}

// Every user packet costs the connection's budget its bytes and the network headers: also a
// message that overflows into the next packet of a pass, that packet's header, and a unit
// resent after its packet was lost.
TEST(ConnectionMessages, EveryUserPacketIsChargedItsBytesAndNetworkHeaders)
{
    struct Case
    {
        const char* name;
        uint8_t qos;
        int messages;  // of 400 bytes, queued for one pass; three fit a packet
        bool resent;   // the pass's packets are lost, and the pass that resends them is checked
    };
    const Case cases[] = {
        {"one packet", kQosUnreliable, 2, false},
        {"eight messages in three packets", kQosUnreliable, 8, false},
        {"eight reliable messages in three packets", kQosReliable, 8, false},
        {"a resent unit", kQosReliable, 1, true},
        {"three resent units", kQosReliable, 8, true},
    };
    const std::string text(400, 'x');
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pair pair(TopologyAtRate(c.qos, 150000));  // never short here
        const uint16_t id = pair.Connect();
        ASSERT_NE(id, 0);
        const Connection& connection = pair.a.table.Slot(id);
        // What a's user packets of a pass cost; the bucket is full again at the pass's start.
        const auto expectPassCharged = [&](const char* pass) {
            SCOPED_TRACE(pass);
            uint32_t expected = 0;
            int packets = 0;
            for (const RecordedDatagram& datagram : pair.a.link.sent)
                if (IsUserPacket(datagram, connection))
                {
                    expected += uint32_t(datagram.bytes.size()) + ConnectionBandwidth::kPacketHeaderBytes;
                    ++packets;
                }
            EXPECT_EQ(packets, (c.messages + 2) / 3);
            EXPECT_EQ(connection.bandwidth.capacity - connection.bandwidth.tokens, expected);
            pair.a.link.sent.clear();
        };
        pair.now += 20;
        uint8_t error = 0;
        for (int m = 0; m < c.messages; ++m)
            ASSERT_TRUE(SendText(pair.a.table, id, 0, text, error));
        pair.a.table.NotifySend(id, error);
        pair.a.table.HandleRequests(pair.now);
        expectPassCharged("the first pass");
        if (!c.resent)
            continue;
        // Nothing reaches b; a's timers run until its resend timers have sent the units again.
        bool resent = false;
        for (int ms = 0; ms < 1000 && !resent; ++ms)
        {
            pair.now += 1;
            pair.a.table.RunTimers(pair.now);
            for (const RecordedDatagram& datagram : pair.a.link.sent)
                resent |= IsUserPacket(datagram, connection) && datagram.bytes.size() > connection.headerLength;
            if (!resent)
                pair.a.link.sent.clear();
        }
        ASSERT_TRUE(resent);
        expectPassCharged("the resending pass");
    }
}

// A message whose bytes the budget lacks waits for them, also when it lacks fewer than a
// millisecond's refill, and goes out charged in full: a pass that sent it without taking its
// bytes would give them back when its packet was finished, leaving the budget fuller than the
// packet's cost allows.
TEST(ConnectionMessages, AMessageTheBudgetIsShortOfWaitsUntilItsBytesAreThere)
{
    struct Case
    {
        uint32_t shortBy;  // bytes the bucket lacks for the message's charge once the header's are taken
        int sentAfterMs;
    };
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {149, 1},  // less than a millisecond's 150 bytes
        {150, 1},
        {151, 2},  // the 1 ms that the truncated wait names is a byte short
        {1000, 7},
    };
    const uint32_t bytesPerMs = 150;
    const std::string text(1000, 'x');
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shortBy);
        Pair pair(TopologyAtRate(kQosUnreliable, bytesPerMs * 1000));
        const uint16_t id = pair.Connect();
        ASSERT_NE(id, 0);
        pair.now += 20;
        Connection& connection = pair.a.table.Slot(id);
        const uint32_t start = connection.headerLength + uint32_t(text.size() + kPacketReserve) - c.shortBy;
        connection.bandwidth.tokens = start;
        connection.bandwidth.lastRefill = pair.now;
        pair.a.link.sent.clear();
        uint8_t error = 0;
        ASSERT_TRUE(SendText(pair.a.table, id, 0, text, error));
        pair.a.table.NotifySend(id, error);
        pair.a.table.HandleRequests(pair.now);
        int ms = 0;
        for (; ms < 100 && !ContainsUserPacket(pair.a.link.sent, connection); ++ms)
        {
            pair.a.link.sent.clear();
            pair.now += 1;
            pair.a.table.RunTimers(pair.now);
        }
        EXPECT_EQ(ms, c.sentAfterMs);
        // Charged its bytes and the network headers, as far as the bucket holds them; the
        // passes that waited kept nothing. The bucket refills 150 bytes a millisecond.
        int64_t left = int64_t(start) + int64_t(bytesPerMs) * ms;
        for (const RecordedDatagram& datagram : pair.a.link.sent)
            if (IsUserPacket(datagram, connection))
                left -= int64_t(datagram.bytes.size() + ConnectionBandwidth::kPacketHeaderBytes);
        EXPECT_EQ(connection.bandwidth.tokens, uint32_t(std::max<int64_t>(left, 0)));
    }
}

// A pass whose next message would wait for the budget beyond the disconnect time-out ends
// the connection with a time-out, and sends nothing more: also not the packet it had begun
// with the messages placed before. The disconnect is reported and every event and buffer
// goes back.
TEST(ConnectionMessages, AWaitBeyondTheDisconnectTimeoutEndsTheConnectionWithoutSending)
{
    struct Case
    {
        const char* name;
        uint8_t qos;
        uint32_t bytesPerSecond;
        bool firstFits;  // the bucket holds the header and the first message, not the second
    };
    // Beyond the default disconnect time-out of 2 s: at 400 B/s the second message's
    // 1,000 bytes need 2.5 s, at 2 B/s the header's 6 bytes alone need 3 s.
    const Case cases[] = {
        {"the header waits", kQosUnreliable, 2, false},
        {"an unreliable message placed before", kQosUnreliable, 400, true},
        {"a reliable message placed before", kQosReliable, 400, true},
        {"an all-cost message placed before", kQosAllCostDelivery, 400, true},
    };
    const std::string first(100, 'a'), second(1000, 'b');
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pair pair(TopologyAtRate(c.qos, c.bytesPerSecond));
        const uint16_t id = pair.Connect();
        ASSERT_NE(id, 0);
        pair.now += 20;
        Connection& connection = pair.a.table.Slot(id);
        connection.bandwidth.tokens = c.firstFits ? connection.headerLength + uint32_t(first.size() + kPacketReserve) : 0;
        connection.bandwidth.lastRefill = pair.now;
        pair.a.link.sent.clear();
        uint8_t error = 0;
        ASSERT_TRUE(SendText(pair.a.table, id, 0, first, error));
        ASSERT_TRUE(SendText(pair.a.table, id, 0, second, error));
        pair.a.table.NotifySend(id, error);
        pair.a.table.HandleRequests(pair.now);
        EXPECT_FALSE(ContainsUserPacket(pair.a.link.sent, connection));
        bool disconnected = false;
        for (int turn = 0; turn < 20 && !disconnected; ++turn)
        {
            pair.Turn(1);
            for (const Received& r : ReceiveAll(pair.a.table))
                if (r.type == kNetworkEventDisconnect && r.connection == id)
                {
                    disconnected = true;
                    EXPECT_EQ(r.error, kNetworkErrorTimeout);
                }
            for (const Received& r : ReceiveAll(pair.b.table))
                EXPECT_NE(r.type, kNetworkEventData);
        }
        EXPECT_TRUE(disconnected);
        ExpectEverythingGivenBack(pair);
    }
}
} // namespace NNET

namespace NNET
{
TEST(ConnectionMessages, TwoHundredConnectionsOverALossyRelay)
{
    // Four client hosts open 50 connections each to one server host; the relay loses 10%
    // of the datagrams, duplicates some and reorders others. Every reliable message arrives
    // once and in order on its connection; no unreliable one arrives twice.
    LogCapture log;  // duplicates are logged
    GetTransportRandom().Seed(9, 8, 7, 6);
    const int clients = 4, perClient = 50, messages = 5;
    ConnectionConfig config;
    config.AddChannel(kQosReliableSequenced);
    config.AddChannel(kQosUnreliable);
    std::vector<std::unique_ptr<Endpoint>> hosts;
    hosts.push_back(std::make_unique<Endpoint>(43000, HostTopology(config, clients * perClient)));
    for (int i = 0; i < clients; ++i)
        hosts.push_back(std::make_unique<Endpoint>(uint16_t(43001 + i), HostTopology(config, perClient)));
    std::mt19937 random(99);
    uint32_t now = 0;
    const auto turn = [&]() {
        now += 10;
        std::vector<std::pair<Endpoint*, RecordedDatagram>> flying;
        for (auto& host : hosts)
        {
            host->table.HandleRequests(now);
            host->table.RunTimers(now);
            for (RecordedDatagram& datagram : host->link.sent)
                flying.push_back({host.get(), std::move(datagram)});
            host->link.sent.clear();
        }
        std::shuffle(flying.begin(), flying.end(), random);  // reordered
        for (auto& [from, datagram] : flying)
        {
            const int roll = int(random() % 100);
            if (roll < 10)
                continue;
            for (auto& to : hosts)
                if (to->address == datagram.to)
                    for (int copy = 0; copy < (roll >= 97 ? 2 : 1); ++copy)
                        to->table.HandleDatagram(datagram.bytes.data(), datagram.bytes.size(), from->address.data(), int32_t(from->address.size()), now);
        }
    };
    // Connect everything.
    std::vector<std::vector<uint16_t>> ids(clients);
    for (int c = 0; c < clients; ++c)
        for (int k = 0; k < perClient; ++k)
        {
            uint8_t error = 0;
            ids[c].push_back(hosts[size_t(c + 1)]->table.Connect("127.0.0.1", 43000, 0, error, now));
            ASSERT_NE(ids[c].back(), 0);
        }
    // Server side: messages by (client port, client connection id) in the first bytes.
    std::map<std::pair<int, int>, std::vector<int>> reliable, unreliable;
    std::vector<std::vector<int>> sent(clients, std::vector<int>(perClient, 0));
    int connected = 0;
    for (int round = 0; round < 3000; ++round)
    {
        turn();
        for (int c = 0; c < clients; ++c)
        {
            ConnectionTable& table = hosts[size_t(c + 1)]->table;
            uint16_t id = 0;
            uint8_t channel = 0, error = 0, buffer[64];
            size_t size = 0;
            for (NetworkEventType type; (type = table.Receive(id, channel, buffer, sizeof(buffer), size, error)) != kNetworkEventNothing;)
                connected += type == kNetworkEventConnect;
            for (int k = 0; k < perClient; ++k)
            {
                if (table.Slot(ids[c][size_t(k)]).state.load() != kConnectionConnected || sent[c][k] >= messages)
                    continue;
                const uint8_t message[3] = {uint8_t(c), uint8_t(k), uint8_t(sent[c][k])};
                if (table.Send(ids[c][size_t(k)], 0, message, 3, error) && table.Send(ids[c][size_t(k)], 1, message, 3, error))
                    ++sent[c][k];
                table.NotifySend(ids[c][size_t(k)], error);
            }
        }
        uint16_t id = 0;
        uint8_t channel = 0, error = 0, buffer[64];
        size_t size = 0;
        for (NetworkEventType type; (type = hosts[0]->table.Receive(id, channel, buffer, sizeof(buffer), size, error)) != kNetworkEventNothing;)
        {
            if (type != kNetworkEventData)
                continue;
            ASSERT_EQ(size, 3u);
            (channel == 0 ? reliable : unreliable)[{buffer[0], buffer[1]}].push_back(buffer[2]);
        }
        size_t complete = 0;
        for (const auto& entry : reliable)
            complete += entry.second.size() == size_t(messages);
        if (complete == size_t(clients * perClient))
            break;
    }
    EXPECT_EQ(connected, clients * perClient);
    ASSERT_EQ(reliable.size(), size_t(clients * perClient));
    for (const auto& entry : reliable)
        EXPECT_EQ(entry.second, (std::vector<int>{0, 1, 2, 3, 4})) << entry.first.first << " " << entry.first.second;
    for (const auto& entry : unreliable)
    {
        std::vector<int> seen = entry.second;
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    }
}
} // namespace NNET
