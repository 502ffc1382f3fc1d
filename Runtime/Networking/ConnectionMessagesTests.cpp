#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/ConnectionTestSupport.h"
#include "Runtime/Networking/Connections.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Networking/TransportRandom.h"

namespace NNET
{
namespace
{
typedef std::vector<uint8_t> Bytes;

struct Endpoint
{
    Endpoint(uint16_t port, const HostTopology& hostTopology)
        : port(port), address(LoopbackAddress(port)), topology(hostTopology), table(topology, link, AF_INET, 0)
    {
    }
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
    Pair(const HostTopology& topology, int lossPercent = 0, uint32_t seed = 1)
        : a(41001, topology), b(41002, topology), random(seed), loss(lossPercent)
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

bool SendText(ConnectionTable& table, uint16_t id, uint8_t channel, const std::string& text, uint8_t& error)
{
    return table.Send(id, channel, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error);
}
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
