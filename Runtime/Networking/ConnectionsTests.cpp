/*
 * Drives connection tables in memory, with time as a plain millisecond argument, so a run needs
 * neither a network nor a real clock. Connect and Disconnect leave work in a command queue,
 * HandleRequests carries it out, RunTimers does what has come due, and Receive hands the user the
 * resulting events. What a table sends collects in its peer's link until a test delivers, drops or
 * inspects it; hand-written packets go straight into HandleDatagram. Most checks depend on that
 * order of calls: an event may stay hidden until HandleRequests has run. The random generator is
 * shared by all tables, so the fixture reseeds it before each test.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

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

HostTopology TestTopology(uint16_t connections, uint8_t channel = kQosReliable)
{
    ConnectionConfig config;
    config.AddChannel(channel);
    return HostTopology(config, connections);
}

// One host's connections over a recording link; no socket is opened.
struct Peer
{
    // The table is built from topology, link and library, and C++ initialises members in the order
    // they are declared, not the order written here. The table must therefore stay the last
    // member: it is then built after the things it is given, and destroyed before them.
    Peer(uint16_t port, const HostTopology& hostTopology, uint32_t now)
        : library(HandTurnedConfig()), address(LoopbackAddress(port)), topology(hostTopology), table(topology, link, AF_INET, library, -1, now)
    {
    }
    NetLibraryManager library;
    Bytes address;
    RecordingLink link;
    RuntimeHostTopology topology;
    ConnectionTable table;
};

// Hands what from sent to to's address over to to, as its receive step would.
void Deliver(Peer& from, Peer& to, uint32_t now)
{
    std::vector<RecordedDatagram> sent;
    // Swapping empties the sender's link first, so a datagram is delivered at most once. Those
    // meant for another address are dropped with the local vector instead of waiting for a later
    // call.
    sent.swap(from.link.sent);
    for (const RecordedDatagram& datagram : sent)
    {
        if (datagram.to != to.address)
            continue;
        to.table.HandleDatagram(datagram.bytes.data(), datagram.bytes.size(), from.address.data(), int32_t(from.address.size()), now);
    }
}

// Bypasses the links and lets the caller choose the source address, so a test can play a stranger
// or send a packet that no table would have written.
void Inject(Peer& to, const Bytes& packet, const Bytes& source, uint32_t now)
{
    to.table.HandleDatagram(packet.data(), packet.size(), source.data(), int32_t(source.size()), now);
}

enum ConnectionEventKind
{
    kConnectionEventNone,
    kConnectionEventConnect,
    kConnectionEventDisconnect,
};

// The returns below fill this with a braced list although its fields have default values, which
// needs C++14 or later. An empty list gives the "no event" value.
struct ConnectionEvent
{
    ConnectionEventKind kind = kConnectionEventNone;
    uint16_t connectionId = 0;
    uint8_t error = 0;
};

// The next connection event the user's receive call gives (these tests send no data).
ConnectionEvent TakeConnectionEvent(ConnectionTable& table)
{
    uint16_t id = 0;
    uint8_t channel = 0, error = 0;
    size_t received = 0;
    // No buffer is passed, so a data event could not be taken properly here; the check below fails
    // the test if one turns up. Types other than connect and disconnect come back as
    // kConnectionEventNone.
    const NetworkEventType type = table.Receive(id, channel, nullptr, 0, received, error);
    EXPECT_TRUE(type != kNetworkEventData && type != kNetworkEventBroadcast);
    if (type == kNetworkEventConnect)
        return {kConnectionEventConnect, id, error};
    if (type == kNetworkEventDisconnect)
        return {kConnectionEventDisconnect, id, error};
    return {};
}

// A connects to B and both take their connect events; A's slot id.
uint16_t Handshake(Peer& a, Peer& b, uint32_t now)
{
    uint8_t error = 0;
    // The port is fixed, so b must have been built with 40002. With another port Deliver would
    // find no datagram addressed to b and the handshake would stop at the first step.
    const uint16_t id = a.table.Connect("127.0.0.1", 40002, 0, error, now);
    EXPECT_NE(id, 0);
    // The request waits in the command queue of the worker record serving the connection,
    // and the connect timer then in that worker's wheel.
    Connection& connection = a.table.Slot(id);
    EXPECT_EQ(connection.worker, 0);  // the only worker record
    WorkerRecord& worker = a.library.Worker(0);
    EXPECT_EQ(worker.commands.Count(), 1u);
    a.table.HandleRequests(now);  // connect request
    EXPECT_EQ(worker.commands.Count(), 0u);
    // A bucket of 0 or more means the timer is in the wheel. It gets there when the queued request
    // is handled, so RunTimers has nothing to resend for this connection before HandleRequests has
    // run.
    EXPECT_GE(worker.timers.BucketOf(connection.timer.entry), 0);
    // The three deliveries must run in this order, since each carries what the one before it
    // caused to be sent. A is established after the second and B after the third.
    Deliver(a, b, now);           // accepted: B answers with a ping
    Deliver(b, a, now);           // established: A answers with a ping
    Deliver(a, b, now);           // established
    // Both connect events are taken here, so the next event a test reads belongs to what the test
    // itself did.
    EXPECT_EQ(TakeConnectionEvent(a.table).kind, kConnectionEventConnect);
    EXPECT_EQ(TakeConnectionEvent(b.table).kind, kConnectionEventConnect);
    return id;
}
// Sessions and packet counters come from the transport's generator: seeded per test.
class Connections : public ::testing::Test
{
protected:
    // The generator outlives a single test. Without the reseeding, sessions and packet numbers
    // would depend on which tests ran earlier in the process.
    void SetUp() override { GetTransportRandom().Seed(11, 22, 33, 44); }
};
} // namespace

TEST_F(Connections, HandshakePingsAndAnOrdinaryDisconnect)
{
    Peer a(40001, TestTopology(2), 1000), b(40002, TestTopology(2), 1000);
    const uint16_t id = Handshake(a, b, 1000);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(a.library.Worker(0).assignedConnections.load(), 1u);
    EXPECT_EQ(b.library.Worker(0).assignedConnections.load(), 1u);
    Connection& ours = a.table.Slot(id);
    Connection& theirs = b.table.Slot(1);
    EXPECT_EQ(ours.state.load(), kConnectionConnected);
    EXPECT_EQ(theirs.state.load(), kConnectionConnected);
    // Each side has learned the other's slot number and session. Both slot numbers are 1 here, so
    // the crossed session checks are the ones that would notice a side storing its own values.
    EXPECT_EQ(ours.peerId, 1);
    EXPECT_EQ(theirs.peerId, id);
    EXPECT_EQ(ours.peerSession, theirs.session);
    EXPECT_EQ(theirs.peerSession, ours.session);
    EXPECT_NE(ours.session, 0);

    // Pings every 500 ms after the first reduced 100 ms; the round trip is measured from
    // the echoed times less the peer's hold time: 30 ms there and back.
    for (uint32_t now = 1000; now <= 3000; now += 10)
    {
        a.table.RunTimers(now);
        b.table.RunTimers(now);
        // Datagrams move only when the clock is a multiple of 30: first at 1020, last at 3000. A
        // ping sent at 1030 waits until 1050, which gives the round trip something to measure.
        if (now % 30 == 0)
        {
            Deliver(a, b, now);
            Deliver(b, a, now);
        }
    }
    EXPECT_EQ(ours.state.load(), kConnectionConnected);
    EXPECT_LE(ours.roundTripTime, 30u);
    EXPECT_GT(ours.roundTripTime, 0u);
    // The equality holds exactly when the stored minimum is not above the current round trip.
    EXPECT_EQ(ours.minimumRoundTripTime, std::min(ours.minimumRoundTripTime, ours.roundTripTime));
    EXPECT_EQ(ours.bandwidth.allowedRate, ours.bandwidth.maximumRate);

    // A disconnects: B drops the connection, both report one disconnect without an error.
    uint8_t error = 0;
    ASSERT_TRUE(a.table.Disconnect(id, error));
    // The first call takes effect at once, before HandleRequests has sent anything, so a second
    // call already finds the connection no longer connected.
    EXPECT_FALSE(a.table.Disconnect(id, error));
    EXPECT_EQ(error, kNetworkErrorWrongConnection);
    // Copied by value because ours refers to the slot itself, whose session is replaced when the
    // connection ends. With a new session, a late datagram of the old connection no longer matches
    // the slot.
    const uint16_t oldSession = ours.session;
    a.table.HandleRequests(3000);
    ASSERT_EQ(a.link.OfType(kRequestDisconnect).size(), 1u);
    Deliver(a, b, 3000);
    const ConnectionEvent ourEvent = TakeConnectionEvent(a.table);
    EXPECT_EQ(ourEvent.kind, kConnectionEventDisconnect);
    EXPECT_EQ(ourEvent.error, kNetworkErrorOk);
    EXPECT_EQ(ours.state.load(), kConnectionFree);
    EXPECT_NE(ours.session, oldSession);
    EXPECT_NE(ours.session, 0);
    EXPECT_EQ(TakeConnectionEvent(b.table).kind, kConnectionEventNone);  // closing: acknowledged
    // B has handled the disconnect packet but holds its event back until this call. Reading the
    // event without it gives none, as the line above shows.
    b.table.HandleRequests(3000);
    const ConnectionEvent theirEvent = TakeConnectionEvent(b.table);
    EXPECT_EQ(theirEvent.kind, kConnectionEventDisconnect);
    EXPECT_EQ(theirEvent.connectionId, 1);
    EXPECT_EQ(theirs.state.load(), kConnectionFree);
    EXPECT_EQ(TakeConnectionEvent(a.table).kind, kConnectionEventNone);
}

TEST_F(Connections, ASilentPeerGetsNineRequestsThenTimesOut)
{
    Peer a(40001, TestTopology(1), 0);
    LogCapture log;
    uint8_t error = 0;
    const uint16_t id = a.table.Connect("127.0.0.1", 40009, 0, error, 0);
    ASSERT_EQ(id, 1);
    std::vector<uint32_t> sentAt;
    for (uint32_t now = 0; now <= 30000; now += 10)
    {
        // Handled once, at time 0, to send the first request and start the timer. It is not called
        // again in the loop, so the disconnect event is still held back when the loop ends.
        if (now == 0)
            a.table.HandleRequests(now);
        a.table.RunTimers(now);
        if (!a.link.sent.empty())
        {
            // Records the step, not the number of datagrams. Clearing the link afterwards lets the
            // next step see just what it sent itself.
            sentAt.push_back(now);
            a.link.sent.clear();
        }
        if (a.table.Slot(id).state.load() != kConnectionConnecting)
        {
            // Requests go out every 2000 ms from 0, so the ninth leaves at 16000 and its wait ends
            // at 18000. The tenth attempt, counted in the log message, falls due then and closes
            // the connection instead of sending.
            EXPECT_EQ(now, 18000u);  // m_ConnectTimeout after the ninth request
            break;
        }
    }
    EXPECT_EQ(sentAt, (std::vector<uint32_t>{0, 2000, 4000, 6000, 8000, 10000, 12000, 14000, 16000}));
    EXPECT_NE(log.ConsoleText().find("Log: cannot connect after {10} attempt address {127.0.0.1:40009}\n"), std::string::npos);
    // Exactly one disconnect event with error 6, and the slot can be used again.
    EXPECT_EQ(TakeConnectionEvent(a.table).kind, kConnectionEventNone);
    a.table.HandleRequests(18000);
    const ConnectionEvent event = TakeConnectionEvent(a.table);
    EXPECT_EQ(event.kind, kConnectionEventDisconnect);
    EXPECT_EQ(event.error, kNetworkErrorTimeout);
    EXPECT_EQ(TakeConnectionEvent(a.table).kind, kConnectionEventNone);
    // The table has a single default slot, so getting the same id back proves that the slot was
    // freed.
    EXPECT_EQ(a.table.Connect("127.0.0.1", 40009, 0, error, 18000), id);
}

TEST_F(Connections, RefusedRequests)
{
    // Requests written by hand to B (2 default slots), as a peer would send them.
    const Bytes requester = LoopbackAddress(40007);
    // A reason of kNetworkErrorOk marks a request that B must accept; other values are the reason
    // expected in its refusal.
    struct Case
    {
        const char* name;
        uint32_t version;
        bool rightChecksum;
        uint8_t reason;
    };
    // A refused case is wrong in one respect only, version or checksum, so the reason can't come
    // from the other check. 0x01000300 is 0x00030001 with its bytes reversed, and a requester that
    // writes the version that way is still accepted.
    const Case cases[] = {
        {"version 0", 0, true, kNetworkErrorVersionMismatch},
        {"another version", 0x00020001, true, kNetworkErrorVersionMismatch},
        {"the version byte-swapped", 0x01000300, true, kNetworkErrorOk},
        {"another channel configuration", kLibraryVersion, false, kNetworkErrorChannelConfigMismatch},
    };
    for (const Case& c : cases)
    {
        // A new table for each case, so an accepted request can't occupy slot 1 for the next.
        Peer b(40002, TestTopology(2), 0);
        ConnectRequest request;
        // The fields are type, packet number, session, sender's slot and receiver's slot. The
        // requester calls itself slot 5 and can't know B's slot yet, so it sends 0 there.
        request.header = {kRequestConnect, 77, 0x1234, 5, 0};
        request.version = c.version;
        request.checksum = c.rightChecksum ? b.topology.defaultConfig.ChannelConfigChecksum : 0x12345678;
        Bytes packet(kConnectRequestSize);
        WriteConnectRequest(packet.data(), request);
        Inject(b, packet, requester, 0);
        if (c.reason == kNetworkErrorOk)
        {
            EXPECT_EQ(b.table.Slot(1).state.load(), kConnectionAccepted) << c.name;
            EXPECT_EQ(b.link.OfType(kRequestPing).size(), 1u) << c.name;
            continue;
        }
        EXPECT_EQ(b.table.Slot(1).state.load(), kConnectionFree) << c.name;
        const std::vector<RecordedDatagram> answers = b.link.OfType(kRequestDisconnect);
        ASSERT_EQ(answers.size(), 1u) << c.name;
        EXPECT_EQ(answers[0].to, requester);
        DisconnectRequest refusal;
        ASSERT_TRUE(ReadDisconnectRequest(answers[0].bytes.data(), answers[0].bytes.size(), refusal));
        EXPECT_EQ(refusal.reason, c.reason) << c.name;
        // The refusal goes back to the requester's own slot, 5, taken from the request. Its
        // session is 0 because B has set up no connection to take one from.
        EXPECT_EQ(refusal.header.receiverId, 5) << c.name;
        EXPECT_EQ(refusal.header.session, 0) << c.name;
    }

    // A full table: reason 4 to the requester, with a warning.
    Peer b(40002, TestTopology(1), 0);
    ConnectRequest request;
    request.header = {kRequestConnect, 1, 0x1111, 3, 0};
    request.version = kLibraryVersion;
    request.checksum = b.topology.defaultConfig.ChannelConfigChecksum;
    Bytes packet(kConnectRequestSize);
    WriteConnectRequest(packet.data(), request);
    Inject(b, packet, requester, 0);
    EXPECT_EQ(b.table.Slot(1).state.load(), kConnectionAccepted);
    b.link.sent.clear();
    LogCapture log;
    // The same bytes from another port count as a new requester, not as a repeat of the first, and
    // the single slot is taken.
    Inject(b, packet, LoopbackAddress(40008), 0);
    EXPECT_EQ(log.ConsoleText(), "Warning: no free slot for incoming connection\n");
    const std::vector<RecordedDatagram> answers = b.link.OfType(kRequestDisconnect);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].to, LoopbackAddress(40008));
    // Read straight from the packet, which pins the reason's place on the wire; a round trip
    // through the read and write functions would miss a change made to both.
    EXPECT_EQ(answers[0].bytes[15], kNetworkErrorNoResources);
}

TEST_F(Connections, APeersRefusalEndsTheAttemptsUnlessItOffersToFallBack)
{
    const Bytes peer = LoopbackAddress(40002);
    // goesOn marks the refusal after which A keeps trying. For the rest, error is what the user's
    // disconnect event must carry, which for an unknown reason is kNetworkErrorBadMessage and not
    // the number received.
    struct Case
    {
        const char* name;
        uint8_t reason;
        uint32_t version;
        bool goesOn;
        uint8_t error;
        const char* console;
    };
    const Case cases[] = {
        {"version refused with the compatible version", kNetworkErrorVersionMismatch, kLibraryVersion, true, 0, ""},
        {"version refused", kNetworkErrorVersionMismatch, 0, false, kNetworkErrorVersionMismatch, "Log: Library version mismatch\n"},
        {"no resources", kNetworkErrorNoResources, 0, false, kNetworkErrorNoResources, "Log: Connected peer has not got free resources\n"},
        {"channels", kNetworkErrorChannelConfigMismatch, 0, false, kNetworkErrorChannelConfigMismatch, "Log: Channel configuration mismatch\n"},
        {"an unknown reason", 77, 0, false, kNetworkErrorBadMessage, "Error: Hack attack in disconnect packet\n"},
    };
    for (const Case& c : cases)
    {
        Peer a(40001, TestTopology(1), 0);
        uint8_t error = 0;
        const uint16_t id = a.table.Connect("127.0.0.1", 40002, 0, error, 0);
        a.table.HandleRequests(0);
        // HandleRequests sent the first request, and these two steps send the second and third: 10
        // - 3 = 7 attempts left.
        a.table.RunTimers(2000);
        a.table.RunTimers(4000);  // three requests sent: 7 attempts left
        ASSERT_EQ(a.table.Slot(id).attemptsLeft, 7) << c.name;
        DisconnectRequest refusal;
        // Session 0, as in a refusal from a peer that holds no connection. What ties it to the
        // attempt is the receiver's slot and the source address.
        refusal.header = {kRequestDisconnect, 0, 0, 0, id};
        refusal.version = c.version;
        refusal.reason = c.reason;
        Bytes packet(kDisconnectRequestSize);
        WriteDisconnectRequest(packet.data(), refusal);
        LogCapture log;
        Inject(a, packet, LoopbackAddress(40003), 4000);  // from another address: not the peer's
        EXPECT_EQ(a.table.Slot(id).attemptsLeft, 7) << c.name;
        Inject(a, packet, peer, 4000);
        // The leading warning comes from the packet sent from the wrong address; the case's own
        // text follows it, or nothing when A goes on.
        EXPECT_EQ(log.ConsoleText(), std::string("Warning: received system packet belongs to wrong session\n") + c.console) << c.name;
        if (c.goesOn)
        {
            EXPECT_EQ(a.table.Slot(id).state.load(), kConnectionConnecting) << c.name;
            // Falling back starts the count afresh, from 7 to the full 10.
            EXPECT_EQ(a.table.Slot(id).attemptsLeft, 10) << c.name;
            continue;
        }
        // Unlike after a timeout, the event is there at once: no HandleRequests is needed between
        // the refusal and this call.
        const ConnectionEvent event = TakeConnectionEvent(a.table);
        EXPECT_EQ(event.kind, kConnectionEventDisconnect) << c.name;
        EXPECT_EQ(event.error, c.error) << c.name;
    }
}

TEST_F(Connections, PingsOutOfOrderAndFromStrangers)
{
    Peer a(40001, TestTopology(1), 1000), b(40002, TestTopology(1), 1000);
    const uint16_t id = Handshake(a, b, 1000);
    Connection& theirs = b.table.Slot(1);
    Connection& ours = a.table.Slot(id);
    // The sum is computed as int, so the cast brings it back to 16 bits and lets 65535 be followed
    // by 0. The other packet numbers in this test are cast for the same reason.
    const uint16_t next = uint16_t(b.table.Slot(1).packetWindow.newest + 1);
    const auto ping = [&](uint16_t number, uint32_t sent, uint32_t echoed, uint32_t hold, uint16_t session) {
        PingRequest request;
        request.header = {kRequestPing, number, session, id, 1};
        request.sendTime = sent;
        request.echoedTime = echoed;
        request.holdTime = hold;
        request.peerSession = theirs.session;
        Bytes packet(kPingRequestSize);
        WritePingRequest(packet.data(), request);
        return packet;
    };
    // Number next + 1 first: the round trip 2000 - 1900 - 20 = 80.
    Inject(b, ping(uint16_t(next + 1), 1990, 1900, 20, ours.session), a.address, 2000);
    EXPECT_EQ(theirs.roundTripTime, 80u);
    EXPECT_EQ(theirs.minimumRoundTripTime, 80u);
    // Receive time less send time less half the round trip: 2000 - 1990 - 40 = -30, held as an
    // unsigned number that wraps to 4294967266.
    EXPECT_EQ(theirs.clockOffset, 2000u - 1990u - 40u);
    // The older number arrives late: counted, but the round trip stays.
    Inject(b, ping(next, 1995, 1990, 0, ours.session), a.address, 2001);
    // Had the late ping been measured, it would have given 2001 - 1990 - 0 = 11.
    EXPECT_EQ(theirs.roundTripTime, 80u);
    EXPECT_EQ(theirs.lastReceiveTime, 2001u);
    // Again: a duplicate.
    LogCapture log;
    Inject(b, ping(next, 1995, 1990, 0, ours.session), a.address, 2002);
    EXPECT_EQ(log.ConsoleText(), "Warning: Packet has been already received, connection {1}\n");
    // A duplicate doesn't move the last receive time, so repeating an old packet can't keep a
    // connection alive.
    EXPECT_EQ(theirs.lastReceiveTime, 2001u);
    // Another session, or the right session from another address: dropped.
    log.Clear();
    // Flipping the lowest bit gives a session that is sure to differ from the right one.
    Inject(b, ping(uint16_t(next + 2), 2000, 1990, 0, uint16_t(ours.session ^ 1)), a.address, 2003);
    Inject(b, ping(uint16_t(next + 2), 2000, 1990, 0, ours.session), LoopbackAddress(40005), 2003);
    EXPECT_EQ(log.ConsoleText(), "Warning: received system packet belongs to wrong session\nWarning: received system packet belongs to wrong session\n");
    EXPECT_EQ(theirs.lastReceiveTime, 2001u);
    // A ping of 28 bytes is counted, then dropped.
    Bytes longer = ping(uint16_t(next + 2), 2000, 1990, 0, ours.session);
    longer.push_back(0);
    log.Clear();
    // The number next + 2 was already used by the two dropped pings. It is accepted here, not
    // reported as a duplicate, so a packet refused for its session or address leaves the window
    // untouched.
    Inject(b, longer, a.address, 2004);
    EXPECT_EQ(log.ConsoleText(), "Warning: malformed ping received\n");
    // The time moves on because the packet was counted before its length was checked. Its contents
    // are ignored: they would have given a round trip of 14.
    EXPECT_EQ(theirs.lastReceiveTime, 2004u);
    EXPECT_EQ(theirs.roundTripTime, 80u);
    // 513 ahead: the connection ends with error 5.
    log.Clear();
    // The malformed ping made next + 2 the newest number, so the distance is counted from there.
    Inject(b, ping(uint16_t(next + 2 + 513), 2000, 1990, 0, ours.session), a.address, 2005);
    EXPECT_EQ(log.ConsoleText(), "Warning: From ping lost enormous amount of packet, connection {1} will be closed\n");
    EXPECT_EQ(theirs.state.load(), kConnectionClosing);
    EXPECT_EQ(theirs.error, kNetworkErrorBadMessage);
}

TEST_F(Connections, APingReportsTheLibrarysOverflowRateAsItIsWhenSent)
{
    // The rate is the library's measure, read when each ping goes: a table outside the host
    // slots (as these are) reports it too, and a change shows in the very next ping.
    Peer a(40001, TestTopology(1), 1000), b(40002, TestTopology(1), 1000);
    Handshake(a, b, 1000);
    // The values fall as well as rise and include 0, so a rate kept from an earlier ping, or a
    // highest value remembered, would show up.
    const float rates[] = {37.0f, 0.0f, 100.0f, 5.0f};
    uint32_t now = 1000;
    for (const float rate : rates)
    {
        a.library.Overflow().rate.store(rate);
        a.link.sent.clear();
        // Steps the clock until a ping appears, for at most 1000 ms, which covers the 500 ms
        // between pings. The outer now carries on from case to case and ends 10 ms past the ping.
        for (uint32_t until = now + 1000; now < until && a.link.OfType(kRequestPing).empty(); now += 10)
            a.table.RunTimers(now);
        const std::vector<RecordedDatagram> pings = a.link.OfType(kRequestPing);
        ASSERT_FALSE(pings.empty()) << rate;
        PingRequest ping;
        ASSERT_TRUE(ReadPingRequest(pings[0].bytes.data(), pings[0].bytes.size(), ping)) << rate;
        EXPECT_EQ(ping.overflowRate, uint8_t(rate)) << rate;
        // B's timers are never run in this test, so the second delivery brings back only what B
        // sent while handling datagrams.
        Deliver(a, b, now);
        Deliver(b, a, now);
    }
}

TEST_F(Connections, ATimeOutGivesOneDisconnectEventAndAFreeSlot)
{
    Peer a(40001, TestTopology(1), 1000), b(40002, TestTopology(1), 1000);
    const uint16_t id = Handshake(a, b, 1000);
    LogCapture log;
    // B goes silent; A's pings find nothing for m_DisconnectTimeout (2000 ms).
    uint32_t closedAt = 0;
    for (uint32_t now = 1000; now <= 5000 && closedAt == 0; now += 10)
    {
        a.table.RunTimers(now);
        // Discarding A's pings keeps B from answering, which is what makes it silent to A.
        a.link.sent.clear();
        if (a.table.Slot(id).state.load() == kConnectionClosing)
            closedAt = now;
    }
    EXPECT_GT(closedAt, 3000u);
    // A last heard from B at 1000, so the limit passes at 3000. The silence is noticed when a ping
    // falls due, up to 500 ms later, plus one 10 ms step of the loop.
    EXPECT_LE(closedAt, 3000u + 500u + 10u);
    EXPECT_NE(log.ConsoleText().find("Log: connection {1} has been disconnected by timeout; address {127.0.0.1:40002}"), std::string::npos);
    EXPECT_EQ(TakeConnectionEvent(a.table).kind, kConnectionEventNone);
    a.table.HandleRequests(closedAt);
    const ConnectionEvent event = TakeConnectionEvent(a.table);
    EXPECT_EQ(event.kind, kConnectionEventDisconnect);
    EXPECT_EQ(event.error, kNetworkErrorTimeout);
    EXPECT_EQ(TakeConnectionEvent(a.table).kind, kConnectionEventNone);
    // Running the timers long after the close shows that no timer left behind reports the ended
    // connection a second time.
    a.table.RunTimers(closedAt + 5000);
    EXPECT_EQ(TakeConnectionEvent(a.table).kind, kConnectionEventNone);
    uint8_t error = 0;
    EXPECT_EQ(a.table.Connect("127.0.0.1", 40002, 0, error, closedAt), id);
}

TEST_F(Connections, SlotAllocationAndConnectErrors)
{
    HostTopology topology = TestTopology(1);
    ConnectionConfig special;
    special.AddChannel(kQosUnreliable);
    topology.AddSpecialConnectionConfig(special);
    Peer a(40001, topology, 0);
    ASSERT_EQ(a.table.SlotCount(), 3);  // slot 0, one special, one default
    struct Case
    {
        const char* address;
        uint16_t special;
        uint16_t id;
        uint8_t error;
        const char* message;
    };
    // The cases share one table and depend on their order: the third takes special slot 1 so that
    // the fourth finds it in use, and the sixth takes the last default slot so that the seventh
    // finds none.
    const Case cases[] = {
        {"", 0, 0, kNetworkErrorWrongOperation, "Wrong ip address {} or port {40002}"},
        {"127.0.0.1", 2, 0, kNetworkErrorNoResources, "connection Id {2} greater then registered amount of connection exceptions"},
        {"127.0.0.1", 1, 1, kNetworkErrorOk, nullptr},
        {"127.0.0.1", 1, 0, kNetworkErrorNoResources, " Connection {1} has been already in use"},
        {"not an address", 0, 0, kNetworkErrorWrongOperation, "Wrong ip address {not an address} or port {40002}"},
        {"127.0.0.1", 0, 2, kNetworkErrorOk, nullptr},  // the slot the bad address gave back
        {"127.0.0.1", 0, 0, kNetworkErrorNoResources, "No free connection"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // Starts at a value that no case expects, so the check also proves that Connect writes the
        // error when it succeeds.
        uint8_t error = 255;
        EXPECT_EQ(a.table.Connect(c.address, 40002, c.special, error, 0), c.id) << c.address << " " << c.special;
        EXPECT_EQ(error, c.error) << c.address << " " << c.special;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.message;
        }
    }
    // Comparing addresses shows that the slots point into the peer's topology instead of holding
    // copies, so the topology must outlive the table.
    EXPECT_EQ(a.table.Slot(1).config, &a.topology.specialConfigs[0]);
    EXPECT_EQ(a.table.Slot(2).config, &a.topology.defaultConfig);
    uint8_t error = 0;
    // As long as an IPv4 socket address, but with family 0, which is not AF_INET.
    const Bytes notAnAddress(16, 0);
    LogCapture log;
    // Both usable slots are taken by now, yet the error is not kNetworkErrorNoResources: the
    // address is judged before a slot is looked for.
    EXPECT_EQ(a.table.ConnectToAddress(notAnAddress.data(), int32_t(notAnAddress.size()), 0, error, 0), 0);
    EXPECT_EQ(error, kNetworkErrorWrongOperation);
    EXPECT_TRUE(log.Contains("Invalid sockaddr object"));
    // Disconnect only in the connected state.
    EXPECT_FALSE(a.table.Disconnect(1, error));
    EXPECT_EQ(error, kNetworkErrorWrongConnection);
    EXPECT_FALSE(a.table.Disconnect(9, error));
}
} // namespace NNET
