/*
 * Tests broadcast discovery end to end over loopback sockets, from Start through the reactor to
 * the events a listener takes. Most tests replace the clock and run reactor turns by hand with
 * TurnAt, so send times are exact; one uses the reactor's own thread and the real clock. An
 * announcement sent in one turn is read in the next, which is why turns often come in pairs. The
 * fixture sets a global broadcast address source for the length of each test, and
 * BroadcastInjector sends hand-made datagrams where a real broadcaster would not do.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Networking/BroadcastDiscovery.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/Sockets/Sockets.h"

namespace NNET
{
namespace
{
// Global because the library takes its clock as a plain function, which can carry no state of its
// own.
uint32_t g_BroadcastTestNow = 0;

uint32_t BroadcastTestClock()
{
    return g_BroadcastTestNow;
}

// Replaces the lookup of the machine's real broadcast addresses, so the tests do not depend on its
// network interfaces and their datagrams stay on loopback.
int LoopbackBroadcastOnly(uint32_t* addresses, int capacity)
{
    if (capacity < 1)
        return 0;
    addresses[0] = htonl(0x7FFFFFFFu);  // 127.255.255.255
    return 1;
}

// A count of zero is what makes Start refuse with its missing address message.
int NoBroadcastAddress(uint32_t*, int)
{
    return 0;
}

// With this reactor model the tests run the turns themselves, on the test's own thread.
GlobalConfig BroadcastTestConfig()
{
    GlobalConfig config;
    config.m_ReactorModel = 2;
    return config;
}

// The pool size bounds how many received events can wait in a host; the flood test lowers it to 4
// to reach that bound.
HostTopology BroadcastTopology(uint16_t receivedPoolSize = 128)
{
    ConnectionConfig config;
    config.AddChannel(kQosUnreliable);
    HostTopology topology(config, 2);
    topology.m_ReceivedMessagePoolSize = receivedPoolSize;
    return topology;
}

// A plain UDP socket on loopback for hand-made datagrams.
struct BroadcastInjector
{
    BroadcastInjector() : handle(socket(AF_INET, SOCK_DGRAM, 0)) {}
    ~BroadcastInjector() { close(handle); }
    // Returns void because ASSERT_EQ needs it. A failure leaves this function only, not the
    // calling test.
    void SendTo(uint16_t port, const std::vector<uint8_t>& bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(sendto(handle, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)), ssize_t(bytes.size()));
    }
    int handle;
};

// A datagram as a broadcaster writes it.
std::vector<uint8_t> Announcement(uint16_t hostPort, uint32_t key, uint32_t version, uint32_t subVersion, const std::string& payload)
{
    // The vector starts zeroed, which already gives connection id 0 and the 32 zero bytes after
    // the key. The layout is written out by hand instead of through the library's store functions,
    // so a changed offset or byte order in Receive makes the injected datagrams fail.
    std::vector<uint8_t> bytes(kBroadcastHeaderSize + payload.size());
    bytes[2] = kRequestBroadcast;
    bytes[3] = uint8_t(hostPort >> 8);
    bytes[4] = uint8_t(hostPort);
    const uint32_t fields[3] = {key, version, subVersion};
    const size_t offsets[3] = {5, 41, 45};
    // Highest byte first: for 0x1234567 the shifts 24, 16, 8 and 0 give 01 23 45 67.
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[offsets[i] + size_t(b)] = uint8_t(fields[i] >> (24 - 8 * b));
    std::memcpy(bytes.data() + kBroadcastHeaderSize, payload.data(), payload.size());
    return bytes;
}

// Each test starts at clock 10000, so an interval of 1000 makes the first announcement due at
// 11000. The address source is global and outlives the test, which is why TearDown clears it
// again.
class BroadcastDiscoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_BroadcastTestNow = 10000;
        SetBroadcastAddressSource(&LoopbackBroadcastOnly);
    }
    void TearDown() override { SetBroadcastAddressSource(nullptr); }

    // Follows the slot's pointers unchecked, so the host must have been added successfully first.
    static ConnectionTable& ConnectionsOf(NetLibraryManager& library, int host) { return *library.Hosts().Slot(host).host->connections; }
    static uint16_t PortOf(NetLibraryManager& library, int host)
    {
        return GetSocketPort(library.Hosts().Slot(host).host->socketLayer->socket->GetHandle());
    }
    // Takes every event of the host; how many were broadcasts.
    static int TakeBroadcasts(NetLibraryManager& library, int host)
    {
        int broadcasts = 0;
        uint16_t connection = 0;
        uint8_t channel = 0, error = 0;
        size_t size = 0;
        // Drains the queue until it reports nothing. The null buffer is enough because only the
        // event type matters here; the comparison adds 1 for a broadcast and 0 for anything else.
        for (NetworkEventType type; (type = ConnectionsOf(library, host).Receive(connection, channel, nullptr, 0, size, error)) != kNetworkEventNothing;)
            broadcasts += type == kNetworkEventBroadcast;
        return broadcasts;
    }
    static void TurnAt(NetLibraryManager& library, uint32_t now)
    {
        // The clock moves first, since the turn reads it to decide whether a send is due.
        g_BroadcastTestNow = now;
        library.RunReactorTurn();
    }
};
} // namespace

// Walks through a whole session on one clock: waiting, sending, reading, a credential mismatch and
// the stop.
TEST_F(BroadcastDiscoveryTest, AListenerWithTheSameCredentialsGetsOneEventPerAnnouncement)
{
    NetLibraryManager library(BroadcastTestConfig(), &BroadcastTestClock);
    // Port 0 lets the system choose the broadcaster's port, while the listener needs the fixed one
    // that Start is given.
    const int broadcaster = library.Hosts().AddHost(BroadcastTopology(), nullptr, 0);
    const int listener = library.Hosts().AddHost(BroadcastTopology(), nullptr, 47777);
    ASSERT_GE(broadcaster, 0);
    ASSERT_GE(listener, 0);
    const int32_t key = 0x1234567;
    // A value no call here is expected to return, so an error left unwritten would show.
    uint8_t error = 255;
    library.Broadcast().SetCredentials(listener, key, 1, 1, error);
    EXPECT_EQ(error, kNetworkErrorOk);
    const std::string payload = "twenty bytes payload";
    ASSERT_EQ(payload.size(), 20u);
    ASSERT_TRUE(library.Broadcast().Start(broadcaster, 47777, key, 1, 1, reinterpret_cast<const uint8_t*>(payload.data()), int32_t(payload.size()),
                                          1000, error));
    EXPECT_EQ(error, kNetworkErrorOk);
    ASSERT_NE(library.Broadcast().Record(), nullptr);
    // The 49-byte header and 20 bytes of payload.
    EXPECT_EQ(library.Broadcast().Record()->packetLength, 69);

    // Nothing before the interval has passed; one datagram per interval after it. A
    // datagram sent at the end of a turn is read at the next one.
    TurnAt(library, 10999);
    // The second turn would read a datagram that the first had sent too early.
    TurnAt(library, 10999);
    EXPECT_EQ(TakeBroadcasts(library, listener), 0);
    // Exactly due: 10000 + 1000. The turn at 11500 reads the datagram and is itself too early for
    // another.
    TurnAt(library, 11000);
    TurnAt(library, 11500);
    ASSERT_EQ(TakeBroadcasts(library, listener), 1);
    // One short of the next due time, 12000, as the last send was at 11000.
    TurnAt(library, 11999);
    EXPECT_EQ(TakeBroadcasts(library, listener), 0);
    TurnAt(library, 12000);
    TurnAt(library, 12001);

    // The event stays current for its getters: the broadcaster's host port, not the port
    // its broadcast socket sends from, and the payload.
    uint16_t connection = 9;
    uint8_t channel = 9;
    size_t size = 0;
    // Taken with a single Receive instead of TakeBroadcasts, which would read on past the event
    // and leave the getters nothing current.
    EXPECT_EQ(ConnectionsOf(library, listener).Receive(connection, channel, nullptr, 0, size, error), kNetworkEventBroadcast);
    EXPECT_EQ(connection, 0);
    int32_t port = 0;
    // The IPv4 sender appears in its IPv6-mapped form.
    EXPECT_EQ(library.Broadcast().GetConnectionInfo(listener, port, error), "::ffff:127.0.0.1");
    EXPECT_EQ(error, kNetworkErrorOk);
    // Passes only because Receive replaced the sender's port with the one carried in the datagram.
    EXPECT_EQ(port, PortOf(library, broadcaster));
    char message[32] = {};
    int32_t received = 0;
    library.Broadcast().GetConnectionMessage(listener, reinterpret_cast<uint8_t*>(message), sizeof(message), received, error);
    EXPECT_EQ(error, kNetworkErrorOk);
    EXPECT_EQ(std::string(message, size_t(received)), payload);
    // Too small a buffer: the length, and the buffer untouched.
    char small[8];
    std::memset(small, '#', sizeof(small));
    // Cleared so that the 20 below must come from this call and not the one before.
    received = 0;
    library.Broadcast().GetConnectionMessage(listener, reinterpret_cast<uint8_t*>(small), sizeof(small), received, error);
    EXPECT_EQ(error, kNetworkErrorMessageTooLong);
    EXPECT_EQ(received, 20);
    EXPECT_EQ(std::string(small, sizeof(small)), std::string(8, '#'));
    EXPECT_EQ(TakeBroadcasts(library, listener), 0);

    // Other credentials: no event, a console line per datagram.
    library.Broadcast().SetCredentials(listener, key + 1, 1, 1, error);
    LogCapture log;
    // Sends one datagram. The turn at 14000 reads it and sends a second, which the turn at 14001
    // reads, hence two console lines.
    TurnAt(library, 13000);
    TurnAt(library, 14000);
    TurnAt(library, 14001);
    EXPECT_EQ(TakeBroadcasts(library, listener), 0);
    EXPECT_EQ(log.ConsoleText(), "incoming broadcast packet has wrong credentials\nincoming broadcast packet has wrong credentials\n");

    // Stopped: the next turn ends the sending.
    library.Broadcast().Stop();
    // This turn only changes the state from stop requested to stopped; it sends nothing.
    TurnAt(library, 14002);
    EXPECT_EQ(library.Broadcast().Record()->state.load(), kBroadcastStopped);
    // Matching credentials again, otherwise a datagram still being sent would be rejected and the
    // zero below would prove nothing.
    library.Broadcast().SetCredentials(listener, key, 1, 1, error);
    // Well past 15000, when the next announcement would have been due.
    TurnAt(library, 20000);
    TurnAt(library, 20001);
    EXPECT_EQ(TakeBroadcasts(library, listener), 0);
}

// Runs each row against the same library, so a row that starts must also be stopped before the
// next one.
TEST_F(BroadcastDiscoveryTest, StartChecksItsParametersAndThePayloadLength)
{
    NetLibraryManager library(BroadcastTestConfig(), &BroadcastTestClock);
    const int host = library.Hosts().AddHost(BroadcastTopology(), nullptr, 0);
    ASSERT_GE(host, 0);
    const char* parameters = "check parameters, all parameters should be > 0 and broadcastPort < 0xFFFF, key, version, subversion < 0xFFFFFFFF";
    struct Case
    {
        int32_t port, key, version, subVersion, payloadLength;
        bool started;
        uint8_t error;
        const char* message;
    };
    // The payload rows sit on both sides of the packet limit: 1951 + 49 = 2000 is accepted, 1952 +
    // 49 = 2001 is not. The ports do the same at the ends of their range, and the second row shows
    // that zero credentials are allowed.
    const Case cases[] = {
        {47791, 5, 1, 1, 0, true, kNetworkErrorOk, nullptr},
        {47791, 0, 0, 0, 0, true, kNetworkErrorOk, nullptr},
        {1, 5, 1, 1, 1951, true, kNetworkErrorOk, nullptr},
        {0xFFFE, 5, 1, 1, 1952, false, kNetworkErrorMessageTooLong, "Broadcast message is too long to be sent"},
        {0, 5, 1, 1, 0, false, kNetworkErrorWrongOperation, parameters},
        {65535, 5, 1, 1, 0, false, kNetworkErrorWrongOperation, parameters},
        {-1, 5, 1, 1, 0, false, kNetworkErrorWrongOperation, parameters},
        {47791, -1, 1, 1, 0, false, kNetworkErrorWrongOperation, parameters},
        {47791, 5, -1, 1, 0, false, kNetworkErrorWrongOperation, parameters},
        {47791, 5, 1, int32_t(0x80000000u), 0, false, kNetworkErrorWrongOperation, parameters},
    };
    // Longer than the longest length in the table, so no row makes Start read past its end.
    const std::vector<uint8_t> payload(2000, 'p');
    for (const Case& c : cases)
    {
        // A new capture for each row, so a message from an earlier one cannot satisfy the check.
        LogCapture log;
        uint8_t error = 255;
        EXPECT_EQ(library.Broadcast().Start(host, c.port, c.key, c.version, c.subVersion, payload.data(), c.payloadLength, 1000, error), c.started)
            << c.port << " " << c.key << " " << c.payloadLength;
        EXPECT_EQ(error, c.error) << c.port << " " << c.key << " " << c.payloadLength;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.message;
        }
        if (c.started)
        {
            EXPECT_EQ(library.Broadcast().Record()->packetLength, c.payloadLength + 49);
            library.Broadcast().Stop();
            // Stop needs this reactor turn to take effect; without it the next valid row would be
            // refused as already running.
            TurnAt(library, g_BroadcastTestNow + 1);
        }
    }
    // An unknown host, and a machine without a broadcast address.
    LogCapture log;
    uint8_t error = 0;
    // No host was added under this id.
    EXPECT_FALSE(library.Broadcast().Start(host + 1, 47791, 5, 1, 1, nullptr, 0, 1000, error));
    EXPECT_EQ(error, kNetworkErrorWrongHost);
    SetBroadcastAddressSource(&NoBroadcastAddress);
    // The address lookup comes before the existing record is considered, so having started
    // successfully earlier does not help.
    EXPECT_FALSE(library.Broadcast().Start(host, 47791, 5, 1, 1, nullptr, 0, 1000, error));
    EXPECT_EQ(error, kNetworkErrorWrongOperation);
    EXPECT_TRUE(log.Contains("By some reason host doesn't have broadcast addreses"));
}

// Covers the states that refuse a start: running, and stop requested but not yet seen by the
// reactor.
TEST_F(BroadcastDiscoveryTest, ASecondStartIsRefusedUntilTheReactorHasStoppedTheFirst)
{
    NetLibraryManager library(BroadcastTestConfig(), &BroadcastTestClock);
    const int host = library.Hosts().AddHost(BroadcastTopology(), nullptr, 0);
    ASSERT_GE(host, 0);
    LogCapture log;
    // Before the first start there is no record, so this only logs.
    library.Broadcast().Stop();
    EXPECT_TRUE(log.Contains("Broadcasting socket doesn't exist"));
    uint8_t error = 0;
    ASSERT_TRUE(library.Broadcast().Start(host, 47792, 5, 1, 1, nullptr, 0, 1000, error));
    const char* running = "Broadcast discovery has been already running. Stop discovery first before repeat this call";
    EXPECT_FALSE(library.Broadcast().Start(host, 47792, 5, 1, 1, nullptr, 0, 1000, error));
    EXPECT_EQ(error, kNetworkErrorWrongOperation);
    library.Broadcast().Stop();
    // Still refused, since no reactor turn has run since Stop.
    EXPECT_FALSE(library.Broadcast().Start(host, 47792, 5, 1, 1, nullptr, 0, 1000, error));
    EXPECT_EQ(error, kNetworkErrorWrongOperation);
    EXPECT_EQ(log.Count(running), 2);
    // One turn is enough for SendStep to complete the stop, and the existing record and socket are
    // then reused.
    TurnAt(library, g_BroadcastTestNow + 1);
    EXPECT_TRUE(library.Broadcast().Start(host, 47792, 5, 1, 1, nullptr, 0, 1000, error));
    EXPECT_EQ(error, kNetworkErrorOk);
}

TEST_F(BroadcastDiscoveryTest, GettersWithoutABroadcastAndDatagramsThatAreNoAnnouncement)
{
    NetLibraryManager library(BroadcastTestConfig(), &BroadcastTestClock);
    const int listener = library.Hosts().AddHost(BroadcastTopology(4), nullptr, 47793);
    ASSERT_GE(listener, 0);
    uint8_t error = 0;
    library.Broadcast().SetCredentials(listener, 7, 1, 2, error);
    {
        LogCapture log;
        // Odd starting values show what a failing getter leaves alone: received must still be 456
        // afterwards.
        int32_t port = 123, received = 456;
        uint8_t buffer[4] = {1, 2, 3, 4};
        EXPECT_EQ(library.Broadcast().GetConnectionInfo(listener, port, error), "");
        EXPECT_EQ(error, kNetworkErrorWrongOperation);
        library.Broadcast().GetConnectionMessage(listener, buffer, sizeof(buffer), received, error);
        EXPECT_EQ(error, kNetworkErrorWrongOperation);
        EXPECT_EQ(log.Count("No diecovery message received"), 2);
        EXPECT_EQ(received, 456);
        // An id that CheckHost itself rejects, with its own log message, so the missing-event text
        // is not logged a third time.
        EXPECT_EQ(library.Broadcast().GetConnectionInfo(kWebSocketHostId, port, error), "");
        EXPECT_EQ(error, kNetworkErrorWrongHost);
        EXPECT_TRUE(log.Contains("web socket host doesn't exist"));
    }
    BroadcastInjector injector;
    // 48 bytes of request type 9: dropped without a word.
    {
        std::vector<uint8_t> cut = Announcement(1234, 7, 1, 2, "");
        // With an empty payload the announcement is exactly the 49-byte header, so removing one
        // byte makes it too short for Receive.
        cut.pop_back();
        LogCapture log;
        injector.SendTo(47793, cut);
        TurnAt(library, g_BroadcastTestNow + 10);
        EXPECT_EQ(TakeBroadcasts(library, listener), 0);
        EXPECT_EQ(log.ConsoleText(), "");
        EXPECT_TRUE(log.Records().empty());
    }
    // A flood: the host's received-event pool (4) bounds the events waiting, the rest are
    // dropped and counted.
    for (int i = 0; i < 10; ++i)
        injector.SendTo(47793, Announcement(1234, 7, 1, 2, "flood " + std::to_string(i)));
    // One turn reads all ten datagrams: four fill the pool and the other six go to the drop
    // counter.
    TurnAt(library, g_BroadcastTestNow + 10);
    EXPECT_EQ(TakeBroadcasts(library, listener), 4);
    EXPECT_EQ(library.Statistics().broadcastEventsDropped.load(), 6u);
    // After the drain both pools must be empty again; a count above zero would mean that taken or
    // dropped events kept their entries.
    EXPECT_EQ(ConnectionsOf(library, listener).ReceivedEventPool().InUse(), 0u);
    EXPECT_EQ(library.ReceivedMessages().InUse(), 0u);
    // A 49-byte announcement carries an empty payload.
    injector.SendTo(47793, Announcement(4321, 7, 1, 2, ""));
    TurnAt(library, g_BroadcastTestNow + 10);
    uint16_t connection = 0;
    uint8_t channel = 0;
    size_t size = 0;
    ASSERT_EQ(ConnectionsOf(library, listener).Receive(connection, channel, nullptr, 0, size, error), kNetworkEventBroadcast);
    int32_t port = 0, received = 99;
    EXPECT_EQ(library.Broadcast().GetConnectionInfo(listener, port, error), "::ffff:127.0.0.1");
    // 4321 is 0x10E1, sent as bytes 10 E1 and copied by Receive unchanged, as both the datagram
    // and the socket address hold the port in network order.
    EXPECT_EQ(port, 4321);
    // A null buffer of size 0 is accepted because there is nothing to copy; received must go from
    // 99 to 0.
    library.Broadcast().GetConnectionMessage(listener, nullptr, 0, received, error);
    EXPECT_EQ(error, kNetworkErrorOk);
    EXPECT_EQ(received, 0);
}
namespace
{
// Shared between the callback and the waiting test; the callback has no parameter through which a
// test could pass its own state.
std::mutex g_BroadcastEventLock;
std::condition_variable g_BroadcastEventSignal;
int g_BroadcastEventCount = 0;

void CountBroadcastEvent(int)
{
    // The count changes under the lock that the waiter holds while testing it, so a signal cannot
    // fall between its test and its sleep.
    std::lock_guard<std::mutex> lock(g_BroadcastEventLock);
    ++g_BroadcastEventCount;
    g_BroadcastEventSignal.notify_all();
}
} // namespace

// Checks the handover between the two threads with real timing, so it asserts a least number of
// events instead of an exact one.
TEST_F(BroadcastDiscoveryTest, TheReactorThreadSendsAndTakesAnnouncementsWhileTheUserReadsThem)
{
    // The select model on its own thread and the real clock: the main thread starts, reads
    // and stops while the reactor sends and receives.
    g_BroadcastEventCount = 0;
    GlobalConfig config;
    config.eventAvailable = &CountBroadcastEvent;
    NetLibraryManager library(config);
    const int broadcaster = library.Hosts().AddHost(BroadcastTopology(), nullptr, 0);
    const int listener = library.Hosts().AddHost(BroadcastTopology(), nullptr, 47796);
    ASSERT_GE(broadcaster, 0);
    ASSERT_GE(listener, 0);
    uint8_t error = 0;
    library.Broadcast().SetCredentials(listener, 31, 2, 3, error);
    const std::string payload = "threaded";
    // A short interval of 5 keeps the three rounds quick.
    ASSERT_TRUE(library.Broadcast().Start(broadcaster, 47796, 31, 2, 3, reinterpret_cast<const uint8_t*>(payload.data()), int32_t(payload.size()), 5,
                                          error));
    int taken = 0;
    for (int round = 0; round < 3; ++round)
    {
        {
            // Held only for the wait: the block ends before events are read, so the callback can
            // go on counting meanwhile.
            std::unique_lock<std::mutex> lock(g_BroadcastEventLock);
            // A budget that fails the test instead of hanging it.
            ASSERT_TRUE(g_BroadcastEventSignal.wait_for(lock, std::chrono::seconds(20), [&] { return g_BroadcastEventCount > taken; }));
        }
        uint16_t connection = 0;
        uint8_t channel = 0;
        size_t size = 0;
        // Several announcements may have arrived since the last round. Taking them all brings
        // taken level with what was queued, so the next wait needs a new event.
        while (ConnectionsOf(library, listener).Receive(connection, channel, nullptr, 0, size, error) == kNetworkEventBroadcast)
        {
            ++taken;
            char message[16] = {};
            int32_t received = 0;
            library.Broadcast().GetConnectionMessage(listener, reinterpret_cast<uint8_t*>(message), sizeof(message), received, error);
            EXPECT_EQ(std::string(message, size_t(received)), payload);
        }
    }
    EXPECT_GE(taken, 3);
    library.Broadcast().Stop();
}
// Warms the library up first, then counts allocations over a longer run of the same work.
TEST_F(BroadcastDiscoveryTest, AnnouncementsAllocateNothingPerDatagramOnceWarm)
{
    NetLibraryManager library(BroadcastTestConfig(), &BroadcastTestClock);
    const int broadcaster = library.Hosts().AddHost(BroadcastTopology(), nullptr, 0);
    const int listener = library.Hosts().AddHost(BroadcastTopology(), nullptr, 47797);
    ASSERT_GE(broadcaster, 0);
    ASSERT_GE(listener, 0);
    uint8_t error = 0;
    library.Broadcast().SetCredentials(listener, 4, 5, 6, error);
    const std::string payload(100, 'w');
    ASSERT_TRUE(library.Broadcast().Start(broadcaster, 47797, 4, 5, 6, reinterpret_cast<const uint8_t*>(payload.data()), int32_t(payload.size()), 10,
                                          error));
    // One announcement sent a turn and read at the next; the user takes each with its payload.
    const auto announce = [&](int count) {
        int taken = 0;
        uint8_t message[128];
        // One turn more than count, because the first datagram is read only in the second turn:
        // 201 turns read 200. A later call also reads the one left over from the call before,
        // hence the checks for at least count.
        for (int turn = 0; turn < count + 1; ++turn)
        {
            // Steps by exactly the interval, so an announcement is due in every turn.
            TurnAt(library, g_BroadcastTestNow + 10);
            uint16_t connection = 0;
            uint8_t channel = 0;
            size_t size = 0;
            while (ConnectionsOf(library, listener).Receive(connection, channel, nullptr, 0, size, error) == kNetworkEventBroadcast)
            {
                int32_t received = 0;
                library.Broadcast().GetConnectionMessage(listener, message, sizeof(message), received, error);
                // Counts only events whose full 100-byte payload length was reported.
                taken += received == int32_t(payload.size());
            }
        }
        return taken;
    };
    ASSERT_GE(announce(200), 200);  // warm: pools and queue nodes
    // Opened after the warm-up, so allocations made while pools and queues grew are left out.
    AllocationCountScope allocations;
    EXPECT_GE(announce(2000), 2000);
    // Both the networking label and plain new and delete must stay at zero, whichever way a
    // datagram's path might allocate.
    EXPECT_EQ(allocations.Count(kMemNnet), 0u);
    EXPECT_EQ(allocations.Count(kMemNewDelete), 0u);
}
} // namespace NNET
