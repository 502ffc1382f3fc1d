/*
 * Runs two hosts of one library against a test provider to show that handshakes, messages and
 * foreign datagrams pass through the encryption hook, and that packets it refuses are dropped with
 * a log line. The provider is set before the hosts are added, the clock is moved by hand, and each
 * reactor turn is run by the test itself, so the provider's records can be read between turns.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/ConnectionTestSupport.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Networking/TransportRandom.h"

namespace NNET
{
namespace
{
// Milliseconds the library sees as the time. Both tests share it, so each sets it to 7000 before
// building its library.
uint32_t g_EncryptionTestNow = 0;

uint32_t EncryptionTestClock()
{
    return g_EncryptionTestNow;
}

HostTopology EncryptionTopology()
{
    ConnectionConfig config;
    config.AddChannel(kQosReliable);
    return HostTopology(config, 2);
}

// Hosts are added with port 0, so the system picks the port and it has to be read back from the
// socket.
uint16_t EncryptionTestPort(NetLibraryManager& library, int host)
{
    return GetSocketPort(library.Hosts().Slot(host).host->socketLayer->socket->GetHandle());
}

ConnectionTable& EncryptionTestConnections(NetLibraryManager& library, int host)
{
    return *library.Hosts().Slot(host).host->connections;
}

// Turns the library; how many connect events each of the two hosts took.
std::pair<int, int> TurnAndTakeConnects(NetLibraryManager& library, int a, int b, int turns)
{
    std::pair<int, int> connects;
    for (int turn = 0; turn < turns; ++turn)
    {
        g_EncryptionTestNow += 10;
        library.RunReactorTurn();
        uint16_t connection = 0;
        uint8_t channel = 0, error = 0;
        size_t size = 0;
        // One event is taken from each host per turn. Any other kind of event is consumed and not
        // counted, since the comparison adds 1 only for a connect.
        connects.first += EncryptionTestConnections(library, a).Receive(connection, channel, nullptr, 0, size, error) == kNetworkEventConnect;
        connects.second += EncryptionTestConnections(library, b).Receive(connection, channel, nullptr, 0, size, error) == kNetworkEventConnect;
    }
    return connects;
}
} // namespace

TEST(EncryptionHook, HostsConnectAndExchangeMessagesThroughTheProvider)
{
    g_EncryptionTestNow = 7000;
    GetTransportRandom().Seed(9, 8, 7, 6);
    // Declared before the library, so it is still alive while the library is destroyed.
    TestEncryptionProvider provider;
    NetLibraryManager library(HandTurnedConfig(), &EncryptionTestClock);
    library.SetEncryptionProvider(&provider);
    const int a = library.Hosts().AddHost(EncryptionTopology(), "127.0.0.1", 0);
    const int b = library.Hosts().AddHost(EncryptionTopology(), "127.0.0.1", 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    uint8_t error = 0;
    const uint16_t id = EncryptionTestConnections(library, a).Connect("127.0.0.1", EncryptionTestPort(library, b), 0, error, g_EncryptionTestNow);
    ASSERT_NE(id, 0);
    // The clock covers 20 turns of 10 ms; a pair of (1, 1) also rules out a second connect event
    // on either side.
    EXPECT_EQ(TurnAndTakeConnects(library, a, b, 20), std::make_pair(1, 1));
    // The accepting side's slot was announced with the key handle of its connect request;
    // the plain connect request went out flagged, from the connecting slot.
    EXPECT_EQ(provider.established, (std::vector<std::pair<int32_t, uint16_t>>{{TestEncryptionProvider::kKeyHandle, 1}}));
    ASSERT_FALSE(provider.encrypted.empty());
    EXPECT_EQ(provider.encrypted.front(), std::make_pair(id, true));
    EXPECT_EQ(provider.safeMaxSizeQueries, 2);

    const std::string text = "through the provider";
    ASSERT_TRUE(EncryptionTestConnections(library, a).Send(id, 0, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error));
    EncryptionTestConnections(library, a).NotifySend(id, error);
    std::string arrived;
    // The data may need several turns; the loop stops at the first one that brings it.
    for (int turn = 0; turn < 10 && arrived.empty(); ++turn)
    {
        g_EncryptionTestNow += 10;
        library.RunReactorTurn();
        uint16_t connection = 0;
        uint8_t channel = 0, buffer[64];
        size_t size = 0;
        if (EncryptionTestConnections(library, b).Receive(connection, channel, buffer, sizeof(buffer), size, error) == kNetworkEventData)
            arrived.assign(reinterpret_cast<const char*>(buffer), size);
    }
    EXPECT_EQ(arrived, text);

    // A datagram the provider cannot decrypt is dropped without a word, even one too short
    // for any header.
    const int injector = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(EncryptionTestPort(library, b));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const uint8_t garbage[3] = {1, 2, 3};
    ASSERT_EQ(sendto(injector, garbage, sizeof(garbage), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)), 3);
    close(injector);
    // The capture starts after the datagram is sent, so it holds only what this one turn prints.
    LogCapture log;
    g_EncryptionTestNow += 10;
    library.RunReactorTurn();
    EXPECT_EQ(log.ConsoleText(), "");
}

TEST(EncryptionHook, PacketsTheProviderCannotTakeAreDroppedWithALine)
{
    struct Case
    {
        bool failEncryption;
        size_t safeMaxSize;
        const char* line;
    };
    // The first row's limit of 1000 leaves the size check out of play. In the second the 19-byte
    // packet is one byte over the limit of 18.
    const Case cases[] = {
        {true, 1000, "Log: Encryption returned error -1, dropping packet\n"},
        {false, 18, "Log: Packet for connection ID 0 is too big to be safely encrypted (19 bytes), dropping it\n"},
    };
    for (const Case& c : cases)
    {
        g_EncryptionTestNow = 7000;
        TestEncryptionProvider provider;
        provider.failEncryption = c.failEncryption;
        provider.safeMaxSize = c.safeMaxSize;
        NetLibraryManager library(HandTurnedConfig(), &EncryptionTestClock);
        library.SetEncryptionProvider(&provider);
        const int a = library.Hosts().AddHost(EncryptionTopology(), "127.0.0.1", 0);
        const int b = library.Hosts().AddHost(EncryptionTopology(), "127.0.0.1", 0);
        ASSERT_GE(b, 0);
        uint8_t error = 0;
        // Connect still hands out an id: the packet is dropped later, when a turn tries to send
        // it.
        ASSERT_NE(EncryptionTestConnections(library, a).Connect("127.0.0.1", EncryptionTestPort(library, b), 0, error, g_EncryptionTestNow), 0);
        LogCapture log;
        EXPECT_EQ(TurnAndTakeConnects(library, a, b, 3), std::make_pair(0, 0)) << c.line;
        // Searched for, not compared whole, since other lines or repeats of this one may be
        // printed too.
        EXPECT_NE(log.ConsoleText().find(c.line), std::string::npos) << log.ConsoleText();
        EXPECT_TRUE(provider.established.empty());
    }
}
} // namespace NNET
