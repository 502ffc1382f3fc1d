#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Networking/ConnectionTestSupport.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Networking/TransportRandom.h"

namespace NNET
{
namespace
{
uint32_t g_ReactorTestNow = 0;

uint32_t ReactorTestClock()
{
    return g_ReactorTestNow;
}

// The select step without waiting: the time-out passes on the test's clock at once.
int TimeOutAtOnce(const int*, int count, uint32_t timeoutMs, bool* readable)
{
    for (int i = 0; i < count; ++i)
        readable[i] = false;
    g_ReactorTestNow += timeoutMs;
    return 0;
}

GlobalConfig ReactorTestConfig()
{
    GlobalConfig config;
    config.m_ReactorModel = 2;  // the test turns the reactor
    return config;
}

HostTopology ReliableTopology(uint16_t connections)
{
    ConnectionConfig config;
    config.AddChannel(kQosReliableSequenced);
    config.AddChannel(kQosUnreliable);
    return HostTopology(config, connections);
}

uint16_t PortOf(NetLibraryManager& library, int host)
{
    return GetSocketPort(library.Hosts().Slot(host).host->socketLayer->socket->GetHandle());
}

class ReactorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_ReactorTestNow = 5000;
        GetTransportRandom().Seed(5, 6, 7, 8);
    }
    void TearDown() override { NetLibraryManager::SetWaitForSockets(nullptr); }
};

// A plain UDP socket on loopback that sends hand-made datagrams.
struct Injector
{
    Injector() : handle(socket(AF_INET, SOCK_DGRAM, 0)) {}
    ~Injector() { close(handle); }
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

// Turns a hand-turned library until a's connection to b is connected on both sides; a's id
// for it, and b's in accepted when asked.
uint16_t ConnectHosts(NetLibraryManager& library, int a, int b, uint16_t* accepted = nullptr)
{
    uint8_t error = 0;
    const uint16_t id = ConnectionsOf(library, a).Connect("127.0.0.1", PortOf(library, b), 0, error, g_ReactorTestNow);
    bool connectedA = false, connectedB = false;
    for (int turn = 0; turn < 100 && !(connectedA && connectedB); ++turn)
    {
        g_ReactorTestNow += 10;
        library.RunReactorTurn();
        uint16_t connection = 0;
        uint8_t channel = 0;
        size_t size = 0;
        connectedA |= ConnectionsOf(library, a).Receive(connection, channel, nullptr, 0, size, error) == kNetworkEventConnect;
        if (ConnectionsOf(library, b).Receive(connection, channel, nullptr, 0, size, error) == kNetworkEventConnect)
        {
            connectedB = true;
            if (accepted != nullptr)
                *accepted = connection;
        }
    }
    EXPECT_TRUE(connectedA && connectedB);
    return id;
}

// Sends count messages of 32 bytes from a to b, one a turn on each channel in turn, and
// takes them at b; how many arrived.
int SendAndTake(NetLibraryManager& library, int a, int b, uint16_t id, int count)
{
    int arrived = 0;
    uint8_t message[32] = {};
    for (int turn = 0; turn < count * 4 && arrived < count; ++turn)
    {
        uint8_t error = 0;
        if (turn < count)
        {
            message[0] = uint8_t(turn);
            ConnectionsOf(library, a).Send(id, uint8_t(turn % 2), message, sizeof(message), error);
            ConnectionsOf(library, a).NotifySend(id, error);
        }
        g_ReactorTestNow += 10;
        library.RunReactorTurn();
        uint16_t connection = 0;
        uint8_t channel = 0, buffer[64];
        size_t size = 0;
        for (NetworkEventType type; (type = ConnectionsOf(library, b).Receive(connection, channel, buffer, sizeof(buffer), size, error)) != kNetworkEventNothing;)
            arrived += type == kNetworkEventData;
        while (ConnectionsOf(library, a).Receive(connection, channel, buffer, sizeof(buffer), size, error) != kNetworkEventNothing)
        {
        }
    }
    return arrived;
}

std::mutex g_ReactorEventLock;
std::condition_variable g_ReactorEventSignal;
int g_ReactorEventCount = 0;

void SignalReactorEvent(int)
{
    std::lock_guard<std::mutex> lock(g_ReactorEventLock);
    ++g_ReactorEventCount;
    g_ReactorEventSignal.notify_all();
}
} // namespace

TEST_F(ReactorTest, TwoHostsConnectAndExchangeMessagesOverLoopback)
{
    NetLibraryManager library(ReactorTestConfig(), &ReactorTestClock);
    const int a = library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0);
    const int b = library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    uint8_t error = 0;
    const uint16_t id = ConnectionsOf(library, a).Connect("127.0.0.1", PortOf(library, b), 0, error, g_ReactorTestNow);
    ASSERT_NE(id, 0);
    std::vector<std::string> received;
    bool connectedA = false, connectedB = false;
    int sent = 0;
    for (int turn = 0; turn < 400 && received.size() < 20; ++turn)
    {
        g_ReactorTestNow += 10;
        library.RunReactorTurn();
        for (int host : {a, b})
        {
            uint16_t connection = 0;
            uint8_t channel = 0;
            uint8_t buffer[256];
            size_t size = 0;
            uint8_t receiveError = 0;
            NetworkEventType type;
            while ((type = ConnectionsOf(library, host).Receive(connection, channel, buffer, sizeof(buffer), size, receiveError)) != kNetworkEventNothing)
            {
                if (type == kNetworkEventConnect)
                    (host == a ? connectedA : connectedB) = true;
                else if (type == kNetworkEventData && host == b)
                    received.push_back(std::string(reinterpret_cast<const char*>(buffer), size));
            }
        }
        if (connectedA && sent < 20)
        {
            const std::string text = "message " + std::to_string(sent);
            if (ConnectionsOf(library, a).Send(id, 0, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error))
                ++sent;
            ConnectionsOf(library, a).NotifySend(id, error);
        }
    }
    EXPECT_TRUE(connectedA);
    EXPECT_TRUE(connectedB);
    ASSERT_EQ(received.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(received[size_t(i)], "message " + std::to_string(i));
    EXPECT_GT(library.Statistics().packetsReceived.load(), 20u);
}

TEST_F(ReactorTest, MalformedDatagramsFromTheWireAreDroppedWithTheirWarning)
{
    NetLibraryManager library(ReactorTestConfig(), &ReactorTestClock);
    const int host = library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0);  // slots 0-2
    ASSERT_GE(host, 0);
    const uint16_t port = PortOf(library, host);
    Injector injector;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string console;
    };
    const std::string shortPacket = "Warning: Received packet has size less than Packet header, possible hack attack\n";
    const Case cases[] = {
        {"5 bytes", {0, 1, 0, 0, 0}, shortPacket},
        {"6 bytes for a free slot", {0, 1, 0, 0, 0, 0}, ""},
        {"a user packet beyond the slots", {0, 3, 0, 0, 0, 0}, "Warning: wrong connectionId in received user packet\n"},
        {"a ping for a slot beyond them", {0, 0, 4, 0, 1, 0, 0, 0, 1, 0, 3}, "Warning: received system packet has wrong connection id\n"},
        {"a connect request cut short", {0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0}, ""},
        {"a ping for a free slot", std::vector<uint8_t>(27, 0), ""},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = c.bytes;
        if (std::string(c.name) == "a ping for a free slot")
        {
            bytes[2] = kRequestPing;
            bytes[10] = 1;
        }
        LogCapture log;
        injector.SendTo(port, bytes);
        g_ReactorTestNow += 10;
        library.RunReactorTurn();
        EXPECT_EQ(log.ConsoleText(), c.console) << c.name;
        EXPECT_EQ(ConnectionsOf(library, host).Slot(1).state.load(), kConnectionFree) << c.name;
    }
    EXPECT_TRUE(library.Hosts().CheckHost(host, false));
}

// Every datagram waiting at a host is read in one turn, however many there are and
// wherever empty ones stand among them (an empty datagram is skipped, not taken as the end
// of what is there), and no buffer stays counted in use once they are processed.
TEST_F(ReactorTest, EveryDatagramWaitingAtAHostIsReadInOneTurn)
{
    struct Case
    {
        const char* name;
        std::vector<size_t> sizes;  // in the order sent; 0 for an empty datagram
    };
    const std::vector<size_t> four(4, 6), five(5, 6), six(6, 6), seven(7, 6), twelve(12, 6), thirteen(13, 6), fourteen(14, 6), fifteen(15, 6),
        forty(40, 6);
    std::vector<size_t> emptiesBetween;
    for (int i = 0; i < 20; ++i)
        emptiesBetween.insert(emptiesBetween.end(), {size_t(6), size_t(i % 3 == 0 ? 0 : 7)});
    const Case cases[] = {
        {"one", {6}},
        {"two, two full single reads", {6, 6}},
        {"three", {6, 6, 6}},
        {"four", four},
        {"five", five},
        {"six, the single reads and a full batch", six},
        {"seven", seven},
        {"twelve", twelve},
        {"thirteen", thirteen},
        {"fourteen, the single reads and two full batches", fourteen},
        {"fifteen", fifteen},
        {"forty", forty},
        {"an empty one first", {0, 6, 6}},
        {"an empty one between", {6, 0, 6}},
        {"an empty one last", {6, 6, 0}},
        {"only an empty one", {0}},
        {"empty ones here and there among forty", emptiesBetween},
    };
    // Alone the host is read without asking after a turn that read something (the second
    // turn of each case); beside two other hosts every turn asks which sockets are readable.
    for (const int companions : {0, 2})
    {
        SCOPED_TRACE(companions);
        NetLibraryManager library(ReactorTestConfig(), &ReactorTestClock);
        for (int i = 0; i < companions; ++i)
            ASSERT_GE(library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0), 0);
        const int host = library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0);
        ASSERT_GE(host, 0);
        const uint16_t port = PortOf(library, host);
        Injector injector;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            uint32_t nonEmpty = 0;
            for (size_t size : c.sizes)
            {
                // A user packet for a free slot: counted as received, then dropped quietly.
                std::vector<uint8_t> bytes(size, 0);
                if (size > 1)
                    bytes[1] = 1;
                injector.SendTo(port, bytes);
                nonEmpty += size > 0;
            }
            const uint32_t before = library.Statistics().packetsReceived.load();
            LogCapture log;
            g_ReactorTestNow += 10;
            library.RunReactorTurn();
            EXPECT_EQ(library.Statistics().packetsReceived.load() - before, nonEmpty);
            EXPECT_EQ(library.ReceivedMessages().InUse(), 0u);
            EXPECT_EQ(log.ConsoleText(), "");
            g_ReactorTestNow += 10;
            library.RunReactorTurn();
            EXPECT_EQ(library.Statistics().packetsReceived.load() - before, nonEmpty) << "nothing was left for the next turn";
        }
        EXPECT_TRUE(library.Hosts().CheckHost(host, false));
    }
}

// A message sent between two hosts of one library goes out and is read in the same turn,
// each way and on every kind of channel, so that an exchange over loopback costs one turn a
// message.
TEST_F(ReactorTest, AMessageBetweenHostsOfOneLibraryArrivesInTheTurnThatSendsIt)
{
    const struct
    {
        const char* name;
        uint8_t kind;
    } cases[] = {
        {"unreliable", kQosUnreliable},
        {"reliable", kQosReliable},
        {"reliable sequenced", kQosReliableSequenced},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConnectionConfig config;
        config.AddChannel(c.kind);
        config.m_ProtocolOptional.m_SendDelay = 0;
        NetLibraryManager library(ReactorTestConfig(), &ReactorTestClock);
        const int a = library.Hosts().AddHost(HostTopology(config, 1), "127.0.0.1", 0);
        const int b = library.Hosts().AddHost(HostTopology(config, 1), "127.0.0.1", 0);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        uint16_t back = 0;
        const uint16_t there = ConnectHosts(library, a, b, &back);
        for (int round = 0; round < 3; ++round)
            for (const auto& [from, connection, to] : {std::tuple{a, there, b}, std::tuple{b, back, a}})
            {
                SCOPED_TRACE(round);
                const uint8_t message[16] = {uint8_t(round), uint8_t(from)};
                uint8_t error = 0;
                ASSERT_TRUE(ConnectionsOf(library, from).Send(connection, 0, message, sizeof(message), error));
                ASSERT_TRUE(ConnectionsOf(library, from).NotifySend(connection, error));
                g_ReactorTestNow += 1;
                library.RunReactorTurn();
                uint16_t received = 0;
                uint8_t channel = 0, buffer[64] = {};
                size_t size = 0;
                NetworkEventType type;
                while ((type = ConnectionsOf(library, to).Receive(received, channel, buffer, sizeof(buffer), size, error)) != kNetworkEventNothing &&
                       type != kNetworkEventData)
                {
                }
                ASSERT_EQ(type, kNetworkEventData);
                EXPECT_EQ(size, sizeof(message));
                EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + size), std::vector<uint8_t>(message, message + sizeof(message)));
            }
    }
}

// Turned by hand, a turn that reads without asking leaves a host that has just sent, and
// was read in the turn before, for the next turn; no socket is left two turns in a row, so a
// message from a host that sends every turn to one that also does arrives one turn late at
// most, and one to a host that does not send arrives in the turn that sends it.
TEST_F(ReactorTest, AHostThatSendsEveryTurnIsReadEveryOtherTurnAtLeast)
{
    const struct
    {
        const char* name;
        bool bothWays;
        int latest;  // turns after the sending one
    } cases[] = {
        {"one way", false, 0},
        {"both ways", true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConnectionConfig config;
        config.AddChannel(kQosUnreliable);
        config.m_ProtocolOptional.m_SendDelay = 0;
        NetLibraryManager library(ReactorTestConfig(), &ReactorTestClock);
        const int a = library.Hosts().AddHost(HostTopology(config, 1), "127.0.0.1", 0);
        const int b = library.Hosts().AddHost(HostTopology(config, 1), "127.0.0.1", 0);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        uint16_t back = 0;
        const uint16_t there = ConnectHosts(library, a, b, &back);
        const int turns = 20;
        int arrived[2] = {};
        for (int turn = 0; turn < turns + 2; ++turn)
        {
            for (const auto& [from, connection] : {std::pair{a, there}, std::pair{b, back}})
            {
                if (turn >= turns || (from == b && !c.bothWays))
                    continue;
                const uint8_t message[8] = {uint8_t(turn)};
                uint8_t error = 0;
                ASSERT_TRUE(ConnectionsOf(library, from).Send(connection, 0, message, sizeof(message), error));
                ASSERT_TRUE(ConnectionsOf(library, from).NotifySend(connection, error));
            }
            g_ReactorTestNow += 1;
            library.RunReactorTurn();
            for (const int to : {a, b})
            {
                uint16_t received = 0;
                uint8_t channel = 0, error = 0, buffer[64] = {};
                size_t size = 0;
                for (NetworkEventType type; (type = ConnectionsOf(library, to).Receive(received, channel, buffer, sizeof(buffer), size, error)) != kNetworkEventNothing;)
                    if (type == kNetworkEventData)
                    {
                        EXPECT_LE(turn - buffer[0], c.latest) << "at host " << to;
                        ++arrived[to == a ? 0 : 1];
                    }
            }
        }
        EXPECT_EQ(arrived[1], turns);
        EXPECT_EQ(arrived[0], c.bothWays ? turns : 0);
    }
}

// A host added in the slot of a removed one, whose socket is likely to get the closed
// socket's handle back, has its datagrams read like the first host's: alone, and beside two
// other hosts, where the turns go from asking which sockets are readable (three hosts) to
// reading without asking (two) and back.
TEST_F(ReactorTest, AHostInTheSlotOfARemovedOneIsReadLikeTheFirst)
{
    for (const int companions : {0, 2})
    {
        SCOPED_TRACE(companions);
        NetLibraryManager library(ReactorTestConfig(), &ReactorTestClock);
        for (int i = 0; i < companions; ++i)
            ASSERT_GE(library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0), 0);
        Injector injector;
        const std::vector<uint8_t> datagram = {0, 1, 0, 0, 0, 0};
        int first = -1;
        for (int round = 0; round < 4; ++round)
        {
            SCOPED_TRACE(round);
            const int host = library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0);
            ASSERT_GE(host, 0);
            if (round == 0)
                first = host;
            ASSERT_EQ(host, first) << "the slot is reused";
            const uint32_t before = library.Statistics().packetsReceived.load();
            injector.SendTo(PortOf(library, host), datagram);
            injector.SendTo(PortOf(library, host), datagram);
            g_ReactorTestNow += 10;
            library.RunReactorTurn();
            EXPECT_EQ(library.Statistics().packetsReceived.load() - before, 2u);
            ASSERT_TRUE(library.Hosts().RemoveHost(host));
            // The turn closes the socket and lets go of the host, which frees the slot.
            g_ReactorTestNow += 10;
            library.RunReactorTurn();
            ASSERT_EQ(library.Hosts().Slot(host).state.load(), kHostSlotFree);
        }
    }
}

// A slot emptied and filled again while the turns read without asking (the other host gets
// a datagram every turn, so no turn is idle), so often that its generation comes round to the
// one it had when its socket was last watched, has its host's datagrams read once a third
// host makes the turns ask which sockets are readable. The slot is emptied by a turn that
// reads, which sees the host being removed, or by a turn that does not look at the sockets
// (a select turn stands in for a removal that lands after a turn's look, as a user thread's
// may beside the reactor thread), so that the reading turns only ever see the slot filled.
TEST_F(ReactorTest, AHostThatCameWhileTheTurnsReadUnaskedIsReadOnceTheyAsk)
{
    NetLibraryManager::SetWaitForSockets(&TimeOutAtOnce);
    const struct
    {
        const char* name;
        bool emptiedUnseen;
    } cases[] = {
        {"emptied by a reading turn", false},
        {"emptied by a turn that does not look", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetLibraryManager library(ReactorTestConfig(), &ReactorTestClock);
        Injector injector;
        const std::vector<uint8_t> datagram = {0, 1, 0, 0, 0, 0};
        const int busy = library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0);
        const int refilled = library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0);
        const int third = library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0);
        ASSERT_GE(busy, 0);
        ASSERT_GE(refilled, 0);
        ASSERT_GE(third, 0);
        auto busyTurn = [&] {
            const uint32_t before = library.Statistics().packetsReceived.load();
            injector.SendTo(PortOf(library, busy), datagram);
            g_ReactorTestNow += 10;
            library.RunReactorTurn();
            return library.Statistics().packetsReceived.load() - before;
        };
        // The slot is emptied and filled once first, so that the host watched is made where
        // the hosts of the refills after it are (the first one's memory may lie elsewhere).
        ASSERT_TRUE(library.Hosts().RemoveHost(refilled));
        ASSERT_EQ(busyTurn(), 1u);
        ASSERT_EQ(library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0), refilled);
        // Three hosts: every socket is watched. Then two, read without asking.
        ASSERT_EQ(busyTurn(), 1u);
        ASSERT_TRUE(library.Hosts().RemoveHost(third));
        ASSERT_EQ(busyTurn(), 1u);
        for (int round = 0; round < 256; ++round)
        {
            ASSERT_TRUE(library.Hosts().RemoveHost(refilled));
            if (c.emptiedUnseen)
                library.RunSelectTurn();
            else
                ASSERT_EQ(busyTurn(), 1u);
            ASSERT_EQ(library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0), refilled) << round;
            ASSERT_EQ(busyTurn(), 1u);
        }
        ASSERT_EQ(library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0), third);
        injector.SendTo(PortOf(library, refilled), datagram);
        injector.SendTo(PortOf(library, third), datagram);
        EXPECT_EQ(busyTurn(), 3u);
    }
}

// Two hosts read without asking for a long run of turns (a datagram to each every turn),
// long enough for the turns to let their sockets go, and then made to ask again, by an idle
// turn or by a third host: the sockets are watched again, and what comes to each host after
// that is read.
TEST_F(ReactorTest, HostsReadUnaskedForLongAreReadOnceTheTurnsAskAgain)
{
    const struct
    {
        const char* name;
        bool thirdHost;
    } cases[] = {
        {"after an idle turn", false},
        {"beside a third host", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetLibraryManager library(ReactorTestConfig(), &ReactorTestClock);
        Injector injector;
        const std::vector<uint8_t> datagram = {0, 1, 0, 0, 0, 0};
        std::vector<int> hosts = {library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0),
                                  library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0)};
        ASSERT_GE(hosts[0], 0);
        ASSERT_GE(hosts[1], 0);
        auto turn = [&] {
            const uint32_t before = library.Statistics().packetsReceived.load();
            g_ReactorTestNow += 10;
            library.RunReactorTurn();
            return library.Statistics().packetsReceived.load() - before;
        };
        // The first turn asks (none has read yet), which watches both sockets.
        for (int round = 0; round < 300; ++round)
        {
            for (int host : hosts)
                injector.SendTo(PortOf(library, host), datagram);
            ASSERT_EQ(turn(), 2u) << round;
        }
        if (c.thirdHost)
        {
            hosts.push_back(library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0));
            ASSERT_GE(hosts.back(), 0);
        }
        else
            ASSERT_EQ(turn(), 0u);
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(round);
            for (int host : hosts)
                injector.SendTo(PortOf(library, host), datagram);
            EXPECT_EQ(turn(), uint32_t(hosts.size()));
            ASSERT_EQ(turn(), 0u);
        }
    }
}

TEST_F(ReactorTest, TheSelectModelRunsTheTimerPassEveryWakeUpPeriod)
{
    NetLibraryManager::SetWaitForSockets(&TimeOutAtOnce);
    GlobalConfig config = ReactorTestConfig();
    config.m_ThreadAwakeTimeout = 10;
    NetLibraryManager library(config, &ReactorTestClock);
    ASSERT_GE(library.Hosts().AddHost(ReliableTopology(1), "127.0.0.1", 0), 0);
    std::vector<uint32_t> passes;
    for (int turn = 0; turn < 6; ++turn)
    {
        const uint32_t before = library.TimerPassCount();
        library.RunSelectTurn();
        if (library.TimerPassCount() != before)
            passes.push_back(g_ReactorTestNow);
    }
    ASSERT_EQ(passes.size(), 6u);
    for (size_t i = 1; i < passes.size(); ++i)
        EXPECT_EQ(passes[i] - passes[i - 1], 10u);
}

TEST_F(ReactorTest, SteadyTrafficAllocatesNothingPerMessageOnceWarm)
{
    NetLibraryManager library(ReactorTestConfig(), &ReactorTestClock);
    const int a = library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0);
    const int b = library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const uint16_t id = ConnectHosts(library, a, b);
    ASSERT_EQ(SendAndTake(library, a, b, id, 300), 300);  // warm: pools, queue nodes, blocks
    AllocationCountScope allocations;
    ASSERT_EQ(SendAndTake(library, a, b, id, 300), 300);
    EXPECT_EQ(allocations.Count(kMemNnet), 0u);
    EXPECT_EQ(allocations.Count(kMemNewDelete), 0u);
    // The count is live: one allocation of the label shows.
    FreeLabeled(AllocateLabeled(16, kMemNnet, 16, __FILE__, __LINE__), kMemNnet);
    EXPECT_EQ(allocations.Count(kMemNnet), 1u);
}

TEST_F(ReactorTest, TheReactorThreadDrivesTwoHostsConnections)
{
    // The thread selects on the sockets on the real clock; the test thread only connects,
    // sends and takes events, waiting for the event-available callback (a budget fails it).
    GlobalConfig config;
    config.m_ReactorModel = 0;
    config.eventAvailable = &SignalReactorEvent;
    NetLibraryManager library(config);
    ASSERT_NE(library.ReactorThread(), nullptr);
    const int a = library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0);
    const int b = library.Hosts().AddHost(ReliableTopology(2), "127.0.0.1", 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    uint8_t error = 0;
    const uint16_t id = ConnectionsOf(library, a).Connect("127.0.0.1", PortOf(library, b), 0, error, library.Now());
    ASSERT_NE(id, 0);
    bool connectedA = false, connectedB = false, sent = false;
    std::vector<int> arrived;
    int seen = 0;
    for (int wait = 0; wait < 400 && arrived.size() < 20; ++wait)
    {
        {
            std::unique_lock<std::mutex> lock(g_ReactorEventLock);
            g_ReactorEventSignal.wait_for(lock, std::chrono::milliseconds(50), [&] { return g_ReactorEventCount != seen; });
            seen = g_ReactorEventCount;
        }
        for (int host : {a, b})
        {
            uint16_t connection = 0;
            uint8_t channel = 0, buffer[64];
            size_t size = 0;
            for (NetworkEventType type; (type = ConnectionsOf(library, host).Receive(connection, channel, buffer, sizeof(buffer), size, error)) != kNetworkEventNothing;)
            {
                if (type == kNetworkEventConnect)
                    (host == a ? connectedA : connectedB) = true;
                else if (type == kNetworkEventData && host == b && channel == 0)
                    arrived.push_back(buffer[0]);
            }
        }
        if (connectedA && !sent)
        {
            for (uint8_t i = 0; i < 20; ++i)
                ASSERT_TRUE(ConnectionsOf(library, a).Send(id, 0, &i, 1, error));
            ASSERT_TRUE(ConnectionsOf(library, a).NotifySend(id, error));
            sent = true;
        }
    }
    EXPECT_TRUE(connectedA && connectedB);
    ASSERT_EQ(arrived.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(arrived[size_t(i)], i);
    // The user disconnects; the thread tells the peer, and both report it.
    ASSERT_TRUE(ConnectionsOf(library, a).Disconnect(id, error));
    bool disconnectedA = false, disconnectedB = false;
    for (int wait = 0; wait < 400 && !(disconnectedA && disconnectedB); ++wait)
    {
        {
            std::unique_lock<std::mutex> lock(g_ReactorEventLock);
            g_ReactorEventSignal.wait_for(lock, std::chrono::milliseconds(50), [&] { return g_ReactorEventCount != seen; });
            seen = g_ReactorEventCount;
        }
        for (int host : {a, b})
        {
            uint16_t connection = 0;
            uint8_t channel = 0;
            size_t size = 0;
            for (NetworkEventType type; (type = ConnectionsOf(library, host).Receive(connection, channel, nullptr, 0, size, error)) != kNetworkEventNothing;)
                if (type == kNetworkEventDisconnect)
                    (host == a ? disconnectedA : disconnectedB) = true;
        }
    }
    EXPECT_TRUE(disconnectedA && disconnectedB);
}
} // namespace NNET
