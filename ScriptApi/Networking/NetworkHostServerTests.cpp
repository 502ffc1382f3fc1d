// The host server over the recording transport: initialisation once with the default
// topology, connections indexed by transport connection id, the normal and the error
// path of a disconnect, data routing, and the default error hooks that write at any
// log level.

#include "ScriptApi/Networking/NetworkHostServer.h"

#include <gtest/gtest.h>

#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"
#include "ScriptApi/Networking/RecordingTransportLayer.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

// Globals because the counting handlers are plain functions; SetUp zeroes them, so no count
// carries over from one test to the next.
int g_Connects = 0;
int g_Disconnects = 0;
int g_Data = 0;
void CountConnect(Ref<NetworkMessage>) { ++g_Connects; }
void CountDisconnect(Ref<NetworkMessage>) { ++g_Disconnects; }
void CountData(Ref<NetworkMessage>) { ++g_Data; }

// Gives each test a new host over a new recording transport, with counting handlers for connect,
// disconnect and type 100. The host is not listening yet, so each test chooses how it is opened.
class NetworkHostServerTest : public NetworkingScriptTest
{
protected:
    void SetUp() override
    {
        NetworkingScriptTest::SetUp();
        m_Transport = ScriptRuntime::New<RecordingTransportLayer>();
        // The host fetches its transport from NetworkManager at each use, so the recording one has
        // to be active before a test opens the host.
        NetworkManager::set_ActiveTransport(m_Transport);
        m_Host = ScriptRuntime::New<NetworkHostServer>();
        // Registration works before Listen because the constructor already made the handler table.
        // Connect and Disconnect go through the user route here, which would refuse them if their
        // types were below 32.
        m_Host->RegisterHandler(NetworkMessageType::Connect, NetworkMessageCallback::Of(NetworkMessageCallback::Function(&CountConnect), "CountConnect"));
        m_Host->RegisterHandler(NetworkMessageType::Disconnect, NetworkMessageCallback::Of(NetworkMessageCallback::Function(&CountDisconnect), "CountDisconnect"));
        m_Host->RegisterHandler(100, NetworkMessageCallback::Of(NetworkMessageCallback::Function(&CountData), "CountData"));
        g_Connects = g_Disconnects = g_Data = 0;
    }
    void TearDown() override
    {
        m_Host = nullptr;
        m_Transport = nullptr;
        NetworkingScriptTest::TearDown();
    }
    // Sets only the id and skips Initialize, so the connection has no host behind it. That is
    // enough for SetConnectionAtIndex and the default error hooks.
    static Ref<NetworkConnection> ConnectionWithId(int32_t id)
    {
        Ref<NetworkConnection> conn = ScriptRuntime::New<NetworkConnection>();
        conn->m_ConnectionId = id;
        return conn;
    }

    Ref<RecordingTransportLayer> m_Transport;
    Ref<NetworkHostServer> m_Host;
};

TEST_F(NetworkHostServerTest, ListeningTwiceInitialisesOnceAndTakesTheSecondHost)
{
    ASSERT_TRUE(m_Host->Listen(nullptr, 7777));
    // The recording transport numbers its hosts from 0, so a first host has an id that must not be
    // taken for "none".
    EXPECT_EQ(0, m_Host->serverHostId());
    ASSERT_TRUE(m_Host->Listen(System::String::New("127.0.0.1"), 7778));
    EXPECT_EQ(1, m_Host->serverHostId());
    EXPECT_EQ(7778, m_Host->listenPort());
    EXPECT_EQ(1, m_Transport->CountCalls("Init"));
    EXPECT_EQ(2, m_Transport->CountCalls("AddHost"));
    ASSERT_NE(nullptr, m_Host->messageBuffer().Get());
    EXPECT_EQ(65535, m_Host->messageBuffer()->Length());

    // Configure was never called, so this is the default topology: eight connections and two
    // channels in the order they were added.
    Ref<HostTopology> topology = m_Host->hostTopology();
    EXPECT_EQ(8, topology->MaxDefaultConnections());
    ASSERT_EQ(2, topology->DefaultConfig()->ChannelCount());
    EXPECT_EQ(QosKind::ReliableSequenced, topology->DefaultConfig()->GetChannel(0));
    EXPECT_EQ(QosKind::Unreliable, topology->DefaultConfig()->GetChannel(1));
}

TEST_F(NetworkHostServerTest, AHostTheTransportCannotOpenFailsSilently)
{
    // Makes AddHost report failure, which reaches Listen as the id -1.
    m_Transport->m_AddHostFails = true;
    EXPECT_FALSE(m_Host->Listen(nullptr, 7777));
    EXPECT_EQ(-1, m_Host->serverHostId());
    EXPECT_TRUE(m_Log.empty());
    m_Host->Update();
    EXPECT_EQ(0, m_Transport->CountCalls("ReceiveFromHost")) << "no host, no receive pass";
}

TEST_F(NetworkHostServerTest, AConnectionTakesTheEntryOfItsTransportIdAndEarlierEntriesStayEmpty)
{
    ASSERT_TRUE(m_Host->Listen(nullptr, 7777));
    // Id 5 arrives on an empty list: HandleConnect adds six null entries, 0 to 5, and fills the
    // last.
    m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 5);
    m_Host->Update();
    ASSERT_EQ(6, m_Host->connections()->Count());
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(nullptr, m_Host->FindConnection(i).Get()) << i;
    ASSERT_NE(nullptr, m_Host->FindConnection(5).Get());
    EXPECT_EQ(5, m_Host->FindConnection(5)->connectionId());
    EXPECT_EQ("127.0.0.1", System::String::Utf8Of(m_Host->FindConnection(5)->address()));
    // 6 equals the list's count and -1 lies below it, so both bounds of FindConnection are tried.
    EXPECT_EQ(nullptr, m_Host->FindConnection(6).Get());
    EXPECT_EQ(nullptr, m_Host->FindConnection(-1).Get());
    EXPECT_EQ(1, g_Connects);
    EXPECT_EQ(2, m_Host->FindConnection(5)->ChannelCount()) << "the connection follows the host's topology";
}

TEST_F(NetworkHostServerTest, ADisconnectThatTimedOutClosesNormallyAndOtherErrorsTakeTheErrorPath)
{
    ASSERT_TRUE(m_Host->Listen(nullptr, 7777));
    m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 1);
    m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 2);
    m_Host->Update();
    // Forgets the calls made while connecting, so the counts below cover the disconnects only.
    m_Transport->m_Calls.clear();

    // Error 6 is kTimeoutError: the connection is disconnected, its entry nulled and the
    // Disconnect handler called, just as for error 0.
    m_Transport->QueueEvent(TransportEventKind::DisconnectEvent, 1, 0, {}, 6);
    m_Host->Update();
    EXPECT_EQ(nullptr, m_Host->FindConnection(1).Get());
    EXPECT_EQ(1, m_Transport->CountCalls("Disconnect host 0 connection 1"));
    EXPECT_EQ(1, g_Disconnects);

    // Error 2 takes the other path: the entry is nulled too, but the Disconnect handler is not
    // called and its count stays at 1.
    m_Transport->QueueEvent(TransportEventKind::DisconnectEvent, 2, 0, {}, 2);
    m_Host->Update();
    EXPECT_EQ(nullptr, m_Host->FindConnection(2).Get());
    EXPECT_EQ(0, m_Transport->CountCalls("Disconnect host 0 connection 2")) << "the error path does not disconnect";
    EXPECT_EQ(1, g_Disconnects);
    EXPECT_TRUE(LogHas(0, "disconnect error 2"));

    // The list has three entries after ids 1 and 2, so 7 is out of range and HandleDisconnect
    // returns before it reaches a hook.
    m_Transport->QueueEvent(TransportEventKind::DisconnectEvent, 7, 0, {}, 0);
    m_Host->Update();
    EXPECT_EQ(1, g_Disconnects) << "an unknown connection is ignored";
}

TEST_F(NetworkHostServerTest, DataGoesToItsConnectionAndUnknownOrFailedDataIsReported)
{
    ASSERT_TRUE(m_Host->Listen(nullptr, 7777));
    m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 0);
    // The three data events carry the same bytes and differ only in connection id and error, so
    // those alone decide which one reaches the handler.
    m_Transport->QueueEvent(TransportEventKind::DataEvent, 0, 0, {0, 0, 100, 0}, 0);
    m_Transport->QueueEvent(TransportEventKind::DataEvent, 3, 0, {0, 0, 100, 0}, 0);
    m_Transport->QueueEvent(TransportEventKind::DataEvent, 0, 0, {0, 0, 100, 0}, 4);
    m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 1, 0, {}, 9);
    // One Update drains all five events in the order they were queued, so connection 0 exists by
    // the time its data arrives.
    m_Host->Update();
    EXPECT_EQ(1, g_Data) << "only the good data reaches the handler";
    EXPECT_TRUE(LogHas(0, "data for unknown connection 3"));
    EXPECT_TRUE(LogHas(0, "data error 4"));
    EXPECT_TRUE(LogHas(0, "connect error on connection 1, error 9"));
    EXPECT_EQ(nullptr, m_Host->FindConnection(1).Get()) << "a failed connect makes no connection";
    // The good frame set the last error to 0 and the failed one after it to 4; the failed connect
    // of id 1 does not touch connection 0.
    EXPECT_EQ(4, m_Host->FindConnection(0)->lastError());
}

TEST_F(NetworkHostServerTest, AnEntryIsSetOnlyWhenFreeAndRemovedByNulling)
{
    // Needs no listening host, since the list and the handler table exist from construction. Id 2
    // grows the list to three entries.
    Ref<NetworkConnection> first = ConnectionWithId(2);
    ASSERT_TRUE(m_Host->SetConnectionAtIndex(first));
    EXPECT_FALSE(m_Host->SetConnectionAtIndex(ConnectionWithId(2)));
    EXPECT_EQ(first.Get(), m_Host->FindConnection(2).Get());
    // The connection holds the host's own dictionary, so a handler registered later is there for
    // it as well.
    EXPECT_EQ(m_Host->m_HandlerTable->GetHandlers().Get(), first->m_HandlerDictionary.Get());
    // 3 is the first index past the list and -1 lies below it; both are refused.
    EXPECT_FALSE(m_Host->RemoveConnectionAtIndex(3));
    EXPECT_FALSE(m_Host->RemoveConnectionAtIndex(-1));
    EXPECT_TRUE(m_Host->RemoveConnectionAtIndex(2));
    EXPECT_EQ(3, m_Host->connections()->Count()) << "the list never shrinks";
    EXPECT_EQ(nullptr, m_Host->FindConnection(2).Get());
}

TEST_F(NetworkHostServerTest, ARelayHostOpensOnTheLastListenPortAndPollsTheRelayEachUpdate)
{
    // The relay host takes the stored listen port and passes a null address, which the transport
    // records as "none".
    m_Host->ListenRelay(System::String::New("10.0.0.1"), 9000, MatchNetworkId(5), MatchSourceId(6), MatchNodeId(7));
    EXPECT_EQ(1, m_Transport->CountCalls("AddHost port 0 ip none")) << "no Listen before it: port 0";
    EXPECT_EQ(1, m_Transport->CountCalls("ConnectAsNetworkHost"));
    EXPECT_EQ(0, m_Host->relaySlotId());
    // ListenRelay already ran one Update, before the slot was set. Clearing the calls leaves only
    // the poll made by the Update below.
    m_Transport->m_Calls.clear();
    m_Host->Update();
    EXPECT_EQ(1, m_Transport->CountCalls("ReceiveRelayEventFromHost 0"));
    m_Host->Stop();
    EXPECT_EQ(-1, m_Host->serverHostId());
    EXPECT_EQ(0, m_Host->relaySlotId()) << "Stop leaves the relay slot";
}

TEST_F(NetworkHostServerTest, TheDefaultErrorHooksWriteEvenWithTheLogSilenced)
{
    // At this level the entries that ask LogFilter first stay out of the log. The hooks are called
    // directly, without a host or an event, so the three entries can only be their own.
    LogFilter::set_currentLogLevel(5);
    m_Host->OnConnectError(1, 3);
    m_Host->OnDataError(ConnectionWithId(1), 4);
    m_Host->OnDisconnectError(ConnectionWithId(1), 5);
    EXPECT_EQ(3, CountLog("0: "));
}
} // namespace
