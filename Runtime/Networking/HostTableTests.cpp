/*
 * Drives a host table through a NetLibraryManager, using sockets bound to loopback. The
 * HostTableTest cases build the library with HandTurnedConfig, which starts no reactor thread, so
 * a removal stays half done until the test calls RunReactorTurn and the states in between can be
 * checked. Refusals are checked twice, by the returned value and by the logged text, so rewording
 * a message breaks a test. A LogCapture has to exist before the call whose message it is asked
 * for. One case runs the library with its own reactor thread instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/ConnectionTestSupport.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/Sockets/Sockets.h"

namespace NNET
{
namespace
{
// One reliable channel and room for one connection: a small topology that AddHost accepts, for
// tests where only the slot matters.
HostTopology OneConnectionTopology()
{
    ConnectionConfig config;
    config.AddChannel(kQosReliable);
    return HostTopology(config, 1);
}

// Adds a host on a port the system chooses, on loopback only.
int AddLoopbackHost(HostTable& hosts, const HostTopology& topology = OneConnectionTopology())
{
    return hosts.AddHost(topology, "127.0.0.1", 0);
}
} // namespace

TEST(HostTableTest, SixteenHostsFitAndOneMoreIsRefusedWhileTheyStay)
{
    NetLibraryManager library(HandTurnedConfig());
    HostTable& hosts = library.Hosts();
    // Ids are handed out from the lowest slot up, so the loop index is also the expected id.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(AddLoopbackHost(hosts), i);
    LogCapture log;
    EXPECT_EQ(AddLoopbackHost(hosts), -1);
    EXPECT_TRUE(log.Contains("maximum hosts cannot exceed {16}"));
    EXPECT_EQ(hosts.ActiveCount(), 16);
    // The refused seventeenth host must not have disturbed the sixteen already there.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(hosts.CheckHost(i, false)) << i;
}

// Removal has two stages. RemoveHost only marks the slot and sends a notice to the worker; the
// reactor turn then frees the slot. Until then the id can't be handed out again.
TEST(HostTableTest, ARemovedHostsIdIsReusedOnceTheReactorAndTheWorkersLetGo)
{
    NetLibraryManager library(HandTurnedConfig());
    HostTable& hosts = library.Hosts();
    ASSERT_EQ(AddLoopbackHost(hosts), 0);
    ASSERT_EQ(AddLoopbackHost(hosts), 1);
    ASSERT_TRUE(hosts.RemoveHost(0));
    EXPECT_EQ(hosts.Slot(0).state.load(), kHostSlotBeingRemoved);
    // The notice to the worker comes from the worker-command allocator and goes back there.
    ThreadsafeLinearAllocator& commands = library.WorkerCommandAllocator();
    // One live element in the allocator's current block is the notice still on its way. It drops
    // to 0 after the turn, which shows that the notice was returned.
    EXPECT_EQ(commands.GetBlockLiveCount(commands.GetCurrentBlockIndex()), 1u);
    EXPECT_EQ(AddLoopbackHost(hosts), 2) << "slot 0 is still held";
    // Read before the turn, because freeing the slot raises the generation.
    const uint8_t generation = hosts.Slot(0).generation;

    library.RunReactorTurn();
    EXPECT_EQ(commands.GetBlockLiveCount(commands.GetCurrentBlockIndex()), 0u);
    EXPECT_EQ(hosts.Slot(0).state.load(), kHostSlotFree);
    EXPECT_EQ(hosts.Slot(0).host, nullptr);
    // The cast keeps the comparison in eight bits: a generation of 255 is followed by 0, while the
    // plain sum would be the int 256.
    EXPECT_EQ(hosts.Slot(0).generation, uint8_t(generation + 1));
    // Hosts 1 and 2 are left; the freed slot no longer counts.
    EXPECT_EQ(hosts.ActiveCount(), 2);
    EXPECT_EQ(AddLoopbackHost(hosts), 0);

    LogCapture log;
    ASSERT_TRUE(hosts.RemoveHost(1));
    // No reactor turn has run since the first call, so slot 1 is still being removed. A second
    // removal and a check both fail then, each with its own message.
    EXPECT_FALSE(hosts.RemoveHost(1));
    EXPECT_TRUE(log.Contains("host id {1} out of bound or host has been already removed"));
    EXPECT_FALSE(hosts.CheckHost(1, false));
    EXPECT_TRUE(log.Contains("host id {1} has been already deleted"));
}

TEST(HostTableTest, RefusedHostsTakeNoSlot)
{
    NetLibraryManager library(HandTurnedConfig());
    HostTable& hosts = library.Hosts();

    LogCapture log;
    ConnectionConfig config;
    // A topology without connections is refused before a socket is opened, so the log holds just
    // this one record.
    EXPECT_EQ(hosts.AddHost(HostTopology(config, 0), "127.0.0.1", 0), -1);
    EXPECT_TRUE(log.Contains("maximum hosts connections cannot be 0"));
    EXPECT_EQ(log.Records().size(), 1u) << "no socket was tried";

    // A port another socket holds.
    int family = 0;
    // Port 0 lets the system choose a free port. Keeping the socket open until after AddHost is
    // what makes the second bind fail.
    const int holder = CreateDualStackBoundSocket("127.0.0.1", 0, &family);
    ASSERT_GE(holder, 0);
    const uint16_t port = GetSocketPort(holder);
    EXPECT_EQ(hosts.AddHost(OneConnectionTopology(), "127.0.0.1", port), -1);
    EXPECT_TRUE(log.Contains("Cannot open socket on ip {127.0.0.1} and port {" + std::to_string(port) +
        "}; check please your network, most probably port has been already occupied"));
    close(holder);
    EXPECT_EQ(hosts.UsedSlotCount(), 0);
    EXPECT_EQ(hosts.ActiveCount(), 0);

    EXPECT_EQ(hosts.AddWsHost(OneConnectionTopology(), "127.0.0.1", 0), -1);
    EXPECT_TRUE(log.Contains("web socket server has not been supported for this platform"));
    // The three refusals used up no id, so the first host that succeeds still gets 0.
    EXPECT_EQ(AddLoopbackHost(hosts), 0);
}

TEST(HostTableTest, IdsOutsideTheTableAndTheWebSocketIdFailTheCheck)
{
    NetLibraryManager library(HandTurnedConfig());
    HostTable& hosts = library.Hosts();
    ASSERT_EQ(AddLoopbackHost(hosts), 0);
    LogCapture log;
    EXPECT_FALSE(hosts.CheckHost(-1, false));
    EXPECT_TRUE(log.Contains("host id out of bound id {-1} max id should be greater 0 and less than {1}"));
    // The upper bound is the number of slots used so far, not the table's capacity: with one host
    // added, id 1 is already out of range.
    EXPECT_FALSE(hosts.CheckHost(1, false));
    EXPECT_TRUE(log.Contains("host id out of bound id {1} max id should be greater 0 and less than {1}"));
    EXPECT_FALSE(hosts.CheckHost(kWebSocketHostId, true));
    EXPECT_TRUE(log.Contains("web socket host doesn't exist"));
}

TEST(HostTableTest, AHostWhoseSocketFailedIsRemovedByTheNextCallThatNamesIt)
{
    NetLibraryManager library(HandTurnedConfig());
    HostTable& hosts = library.Hosts();
    ASSERT_EQ(AddLoopbackHost(hosts), 0);
    hosts.MarkHostFailed(0);
    LogCapture log;
    // The check itself starts the removal of a failed host, so it changes state as well as
    // answering. The slot still needs a reactor turn before it is free.
    EXPECT_FALSE(hosts.CheckHost(0, false));
    EXPECT_TRUE(log.Contains("host id {0} invoked wrong io operation and will be deleted"));
    EXPECT_EQ(hosts.Slot(0).state.load(), kHostSlotBeingRemoved);
    library.RunReactorTurn();
    EXPECT_EQ(hosts.Slot(0).state.load(), kHostSlotFree);
}

TEST(HostTableTest, PacketSizesAboveTheLibrarysLargestAreCutWithAWarning)
{
    NetLibraryManager library(HandTurnedConfig());
    ConnectionConfig big;
    big.AddChannel(kQosUnreliable);
    big.SetPacketSize(2500);
    HostTopology topology(big, 2);
    // The same oversized config is both the default and a special one, so each gives its own
    // warning, which makes the two counted below.
    topology.AddSpecialConnectionConfig(big);
    LogCapture log;
    const int id = library.Hosts().AddHost(topology, "127.0.0.1", 0);
    ASSERT_EQ(id, 0);
    EXPECT_TRUE(log.Contains("Topology default config PacketSize {2500} is greater than global config MaxPacketSize {2000} and will be decreased to {2000}"));
    EXPECT_TRUE(log.Contains("Topology exception config {0} PacketSize {2500} is greater than global config MaxPacketSize {2000} and will be decreased to {2000}"));
    EXPECT_EQ(log.CountOfType(kLogTypeWarning), 2);
    const Host& host = *library.Hosts().Slot(id).host;
    // The cut to 2000 has to reach the runtime topology and the socket layer alike, as both keep a
    // largest packet size.
    EXPECT_EQ(host.topology.largestPacketSize, 2000);
    EXPECT_EQ(host.socketLayer->largestPacketSize, 2000);
    EXPECT_EQ(host.socketLayer->socket->GetAddressFamily(), AF_INET);
}

TEST(NetLibraryManagerTest, TheReactorThreadIsNamedAndSleepsWithoutHosts)
{
    GlobalConfig config;
    // A pool of four is asked for, yet one worker is expected, because MakeLibraryGlobalConfig
    // cuts larger pools to 1.
    config.m_ThreadPoolSize = 4;
    LogCapture log;
    NetLibraryManager library(config);
    EXPECT_EQ(library.WorkerCount(), 1u);
    EXPECT_EQ(library.State(), 1);
    ASSERT_NE(library.ReactorThread(), nullptr);
    EXPECT_EQ(library.ReactorThread()->GetName(), "NNET");
    EXPECT_FALSE(library.IsReactorRunning());
    const int id = library.Hosts().AddHost(HostTopology(ConnectionConfig(), 1), "127.0.0.1", 0);
    ASSERT_EQ(id, 0);
    EXPECT_TRUE(library.IsReactorRunning());
    EXPECT_GE(library.BroadcastAddressCount(), -1);
    // Destroying the library stops the thread and removes the host.
}

TEST(NetLibraryManagerTest, ConnectionsGoToTheLeastLoadedWorker)
{
    NetLibraryManager library(HandTurnedConfig());
    // The call picks a worker and also counts the connection on it, so two calls leave worker 0
    // with 2.
    EXPECT_EQ(library.AssignConnectionToWorker(), 0u);
    EXPECT_EQ(library.AssignConnectionToWorker(), 0u);
    EXPECT_EQ(library.Worker(0).assignedConnections, 2u);
    EXPECT_EQ(library.ReactorThread(), nullptr);
}
} // namespace NNET
