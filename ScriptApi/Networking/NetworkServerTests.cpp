// The server on the real player loop over the recording transport: listening and its
// nine handlers, sending to ready connections and to observers, the writer size limit,
// the object update with its sweep every hundredth update, errors turned into a type-34
// dispatch, and a fresh server after a shutdown.

#include "ScriptApi/Networking/NetworkServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

// Gives the tests the list of registered handler types and a message without content, for cases
// where delivery matters and the body does not.
class NetworkServerTest : public NetworkObjectTest
{
protected:
    // Keeps the order of the handler table's entries, so a comparison with the result checks the
    // order as well as the set of types.
    static std::vector<int16_t> HandlerTypes()
    {
        std::vector<int16_t> types;
        for (const auto& entry : NetworkServer::handlers()->Entries())
            types.push_back(entry.key);
        return types;
    }
    static Ref<NetworkMessageBase> Empty() { return ScriptRuntime::New<EmptyMessage>(); }
};

// A refused host must leave nothing half done: Listen returns false, the server stays inactive and
// the handler table is empty.
TEST_F(NetworkServerTest, ListeningOnAPortTheTransportRefusesLeavesTheServerInactive)
{
    m_Transport->m_AddHostFails = true;
    EXPECT_FALSE(NetworkServer::Listen(7777));
    EXPECT_FALSE(NetworkServer::active());
    EXPECT_EQ(0, NetworkServer::handlers()->Count());
}

// Listens twice, on different ports, to show that the second call neither adds handlers nor
// replaces the ones in place.
TEST_F(NetworkServerTest, ListeningRegistersTheNineHandlersOnce)
{
    ASSERT_TRUE(NetworkServer::Listen(7777));
    EXPECT_TRUE(NetworkServer::active());
    EXPECT_EQ((std::vector<int16_t>{35, 5, 6, 16, 38, 40, 41, 42, 17}), HandlerTypes());
    // The callback addresses are taken before the second Listen. Comparing them afterwards, entry
    // by entry, catches a handler that was replaced by an equal one, which the count of nine would
    // miss.
    std::vector<NetworkMessageCallback*> first;
    for (const auto& entry : NetworkServer::handlers()->Entries())
        first.push_back(entry.value.Get());
    ASSERT_TRUE(NetworkServer::Listen(7778));
    ASSERT_EQ(9, NetworkServer::handlers()->Count());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], NetworkServer::handlers()->Entries()[i].value.Get()) << "the same callback objects";
}

// Contrasts two broadcasts over the same connections: SendToReady without an object returns true
// despite a failed send, while SendToAll reports the failure.
TEST_F(NetworkServerTest, SendingToReadyConnectionsWithoutAnObjectIgnoresFailedSends)
{
    StartServer();
    // The failing connection has the lowest id, so the deliveries to 1 and 2 show that a failed
    // send does not end the loop.
    auto failing = Connect(0, true);
    failing->m_SendResult = false;
    auto ready = Connect(1, true);
    auto notReady = Connect(2, false);
    EXPECT_TRUE(NetworkServer::SendToReady(nullptr, 100, Empty()));
    EXPECT_EQ(1u, failing->m_Sent.size());
    EXPECT_EQ(1u, ready->m_Sent.size());
    EXPECT_EQ(0u, notReady->m_Sent.size());
    EXPECT_FALSE(NetworkServer::SendToAll(101, Empty())) << "one send failed";
    EXPECT_EQ(1, notReady->CountOfType(101)) << "all connections, ready or not";
}

// Takes one object through its stages, from no identity to not started, started without observers,
// and observed, because the result of a send changes between them.
TEST_F(NetworkServerTest, SendingForAnObjectNeedsItsIdentityAndReachesItsObservers)
{
    StartServer();
    ::GameObject* bare = MakeGameObject("bare");
    // GameObject::Find sees active objects, so the bare one has to be activated before it can be
    // looked up by name.
    bare->Activate();
    EXPECT_FALSE(NetworkServer::SendToReady(NuvroEngine::GameObject::Find(System::String::New("bare")), 100, Empty()));

    Ref<NetworkIdentity> identity = MakeNetworked("watched");
    EXPECT_FALSE(NetworkServer::SendToReady(identity->gameObject(), 100, Empty())) << "not started: no observer list";
    // Starting the identity creates its observer list. The same send that failed just before now
    // succeeds, because an empty list is a success with nobody to reach.
    identity->OnStartServer(false);
    EXPECT_TRUE(NetworkServer::SendToReady(identity->gameObject(), 100, Empty())) << "no observers";
    EXPECT_TRUE(NetworkServer::SendToAllObservers(identity->gameObject(), 100, Empty()));

    auto ready = RecordingNetworkConnection::Make(1, true);
    auto notReady = RecordingNetworkConnection::Make(2, false);
    identity->AddObserver(ready);
    identity->AddObserver(notReady);
    EXPECT_TRUE(NetworkServer::SendToReady(identity->gameObject(), 100, Empty()));
    EXPECT_TRUE(NetworkServer::SendToAllObservers(identity->gameObject(), 101, Empty()));
    // Message 100 was also sent before this connection observed the object, yet it counts once, as
    // just the send after AddObserver reached it.
    EXPECT_EQ(1, ready->CountOfType(100));
    EXPECT_EQ(0, notReady->CountOfType(100));
    EXPECT_EQ(1, notReady->CountOfType(101)) << "all observers, ready or not";
    // With an object given, a failed send to a ready observer makes the result false, unlike the
    // broadcast without an object.
    ready->m_SendResult = false;
    EXPECT_FALSE(NetworkServer::SendToReady(identity->gameObject(), 100, Empty()));
}

// Pins the limit as inclusive: 32767 bytes are sent, and one more byte raises.
TEST_F(NetworkServerTest, AWriterOfMoreThan32767BytesRaises)
{
    StartServer();
    auto conn = Connect(0, true);
    // Gives channel 0 room for pending buffers before the large send, so the test is about the
    // writer's limit and not the channel's.
    conn->SetChannelOption(0, ChannelOption::MaxPendingBuffers, 64);
    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
    // Growing by single bytes stops at exactly 32767, so the one byte added later makes 32768.
    while (writer->FullPosition() < 32767)
        writer->WriteByte(0);
    NetworkServer::SendWriterToReadyObservers(nullptr, writer, 0);
    EXPECT_EQ(1u, conn->m_Sent.size());
    writer->WriteByte(0);
    // The sent count stays at 1 after the exception, so the size is checked before anything goes
    // to a connection.
    EXPECT_EQ("NuvroEngine.NuvroException", ScriptRuntime::ScriptExceptionRaisedBy([&] { NetworkServer::SendWriterToReadyObservers(nullptr, writer, 0); }));
    EXPECT_EQ(1u, conn->m_Sent.size());
}

// Uses stale table entries to see when the sweep runs. No listening is needed, because Update
// counts and sweeps on an inactive server too.
TEST_F(NetworkServerTest, TheSweepRunsOnTheFirstUpdateAndEveryHundredthAfter)
{
    Ref<NetworkObjectTable> table = NetworkServer::instance()->objectTable();
    Ref<NetworkIdentity> first = MakeNetworked("first", 1);
    // The object goes straight into the table instead of through Spawn. A spawned object leaves
    // the table when it is destroyed, which would give the sweep nothing to remove.
    table->SetLocalObject(NetworkObjectId::Of(1), first->gameObject(), false, false);
    NuvroEngine::Object::DestroyImmediate(first->gameObject().Get());
    NetworkServer::Update();
    EXPECT_FALSE(table->GetObjects()->ContainsKey(NetworkObjectId::Of(1))) << "update 1 sweeps";

    Ref<NetworkIdentity> second = MakeNetworked("second", 1);
    table->SetLocalObject(NetworkObjectId::Of(2), second->gameObject(), false, false);
    NuvroEngine::Object::DestroyImmediate(second->gameObject().Get());
    // One update has run already, so these 99 bring the count to 100 without a sweep. The next is
    // number 101, a hundred after the first.
    for (int i = 0; i < 99; ++i)
        NetworkServer::Update();
    EXPECT_TRUE(table->GetObjects()->ContainsKey(NetworkObjectId::Of(2))) << "updates 2 to 100 do not; the destroyed object's update is swallowed";
    NetworkServer::Update();
    EXPECT_FALSE(table->GetObjects()->ContainsKey(NetworkObjectId::Of(2))) << "update 101 sweeps";
    EXPECT_EQ(101, NetworkServer::instance()->updateCount());
}

// Runs the same kinds of transport error twice, before and after an error handler exists: first
// they are just logged, then the data error also reaches the handler.
TEST_F(NetworkServerTest, TransportErrorsReachTheErrorHandlerOnlyWhenOneIsRegistered)
{
    // Static because the handler is a lambda without captures, and cleared so that a repeated run
    // starts empty.
    static std::vector<int32_t> errors;
    errors.clear();
    StartServer();
    // Connection 1 has to be queued before its data event, since events are taken in order and a
    // data error needs a connection to belong to.
    m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 1);
    m_Transport->QueueEvent(TransportEventKind::DataEvent, 1, 0, {}, 5);
    m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 2, 0, {}, 7);
    {
        LogCapture log;
        NetworkServer::Update();
        EXPECT_TRUE(log.Contains("server: data error 5"));
        EXPECT_TRUE(log.Contains("server: connect error 7"));
    }
    // Registered between the two updates, so the errors collected at the end come from the second
    // batch alone.
    NetworkServer::RegisterHandler(NetworkMessageType::Error, NetworkMessageCallback::Of(NetworkMessageCallback::Function(+[](Ref<NetworkMessage> message) {
                                                                                             errors.push_back(message->ReadMessage<ErrorCodeMessage>()->errorCode);
                                                                                         }),
                                                                                         "OnError"));
    // Connection 1 is still there after its earlier data error, so this one can be dispatched on
    // it.
    m_Transport->QueueEvent(TransportEventKind::DataEvent, 1, 0, {}, 5);
    m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 3, 0, {}, 7);
    LogCapture log;
    NetworkServer::Update();
    EXPECT_EQ((std::vector<int32_t>{5}), errors) << "a connect error has no connection to dispatch on";
}

// Fills a server with a connection, a spawned object and handlers, so that state carried over into
// the next one would show.
TEST_F(NetworkServerTest, AShutdownServerIsReplacedByAFreshOne)
{
    StartServer();
    auto conn = Connect(1, true);
    Ref<NetworkIdentity> identity = MakeNetworked("spawned", 1);
    NetworkServer::Spawn(identity->gameObject());
    // Taken before the shutdown, to be compared with the instance that serves after listening
    // again.
    Ref<NetworkServer> old = NetworkServer::instance();
    NetworkServer::Shutdown();
    EXPECT_FALSE(NetworkServer::active());
    EXPECT_EQ(1, m_Transport->CountCalls("RemoveHost 0"));
    EXPECT_TRUE(conn->disposed()) << "every connection is closed";

    // Listening again must give a different instance with no objects or connections, but with its
    // nine handlers registered anew.
    ASSERT_TRUE(NetworkServer::Listen(7777));
    EXPECT_NE(old.Get(), NetworkServer::instance().Get());
    EXPECT_EQ(0, NetworkServer::objects()->Count());
    EXPECT_EQ(0, NetworkServer::connections()->Count());
    EXPECT_EQ(9, NetworkServer::handlers()->Count());
}
} // namespace
