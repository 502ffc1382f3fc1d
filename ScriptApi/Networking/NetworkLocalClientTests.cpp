// A host's in-process client and its two connections: the connect message posted when
// asked, messages posted by a handler waiting a frame, the server's sends arriving
// intact although its writers are reused, the client's sends reaching the server's
// handlers at once, the refused empty send, one local connection at most, and the player
// controller record.

#include "ScriptApi/Networking/NetworkLocalClient.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkLocalConnections.h"
#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

// Both values fit in one byte, so a hand-built frame can write a type as its low byte followed by
// a zero.
constexpr int16_t kFirstType = 100;
constexpr int16_t kPostedType = 101;

// The recorders are globals because Callback() takes a plain function pointer, which can't capture
// a fixture.
std::vector<int16_t> g_ClientTypes;
std::vector<int32_t> g_ClientValues;
std::vector<int16_t> g_ServerTypes;
std::vector<int32_t> g_ServerValues;
// While this is set, receiving kFirstType makes RecordOnClient post kPostedType on it; null keeps
// the handler passive.
Ref<NetworkLocalClient> g_PostingClient;

// kPostedType is posted without a payload. The Remaining() check lets such a message add its type
// but no value, instead of reading past its end.
void RecordOnClient(Ref<NetworkMessage> netMsg)
{
    g_ClientTypes.push_back(netMsg->msgType);
    if (netMsg->msgType >= kFirstType && netMsg->reader->Remaining() >= 4)
        g_ClientValues.push_back(netMsg->reader->ReadInt32());
    // Only kFirstType triggers a post. If kPostedType did too, each update would queue another
    // message and the queue would never drain.
    if (netMsg->msgType == kFirstType && g_PostingClient.Get() != nullptr)
        g_PostingClient->PostInternalMessage(kPostedType);
}

// Unlike RecordOnClient this accepts a message with no reader, and it records a value for any type
// that carries at least four bytes.
void RecordOnServer(Ref<NetworkMessage> netMsg)
{
    g_ServerTypes.push_back(netMsg->msgType);
    if (netMsg->reader.Get() != nullptr && netMsg->reader->Remaining() >= 4)
        g_ServerValues.push_back(netMsg->reader->ReadInt32());
}

Ref<NetworkMessageCallback> Callback(void (*function)(Ref<NetworkMessage>), const char* name)
{
    return NetworkMessageCallback::Of(NetworkMessageCallback::Function(function), name);
}

// SetUp() leaves a running server with its recording handlers in place, and each test then makes
// its own local client through Connect().
class NetworkLocalClientTest : public NetworkObjectTest
{
protected:
    void SetUp() override
    {
        NetworkObjectTest::SetUp();
        g_ClientTypes.clear();
        g_ClientValues.clear();
        g_ServerTypes.clear();
        g_ServerValues.clear();
        g_PostingClient = nullptr;
        StartServer();
        // The server sees the local client's connect during Connect() itself, so a handler
        // registered after that call would miss it.
        NetworkServer::RegisterHandler(NetworkMessageType::Connect, Callback(&RecordOnServer, "RecordOnServer"));
        NetworkServer::RegisterHandler(kFirstType, Callback(&RecordOnServer, "RecordOnServer"));
    }
    void TearDown() override
    {
        // A Ref held in a global would keep the client alive beyond its test, so it is dropped
        // before the base fixture tears down.
        g_PostingClient = nullptr;
        NetworkObjectTest::TearDown();
    }
    // The handlers can be registered after connecting because nothing reaches the client's side
    // before its Update().
    static Ref<NetworkLocalClient> Connect(bool connectMessage)
    {
        Ref<NetworkLocalClient> client =
            connectMessage ? NetworkClientScene::ConnectLocalServer() : NetworkClientScene::ConnectLocalServerWithoutConnectMessage();
        for (int16_t type : {NetworkMessageType::Connect, kFirstType, kPostedType})
            client->RegisterHandler(type, Callback(&RecordOnClient, "RecordOnClient"));
        return client;
    }
    static Ref<IntegerMessage> Number(int32_t value) { return ScriptRuntime::New<IntegerMessage>(value); }
};

TEST_F(NetworkLocalClientTest, TheConnectMessageIsPostedOnlyWhenAskedAndArrivesOnTheNextUpdate)
{
    Ref<NetworkLocalClient> client = Connect(true);
    EXPECT_EQ(ConnectState::Connected, client->connectState());
    EXPECT_TRUE(client->connected());
    EXPECT_TRUE(NetworkClient::active());
    EXPECT_TRUE(NetworkServer::localClientActive());
    EXPECT_EQ(std::vector<int16_t>{NetworkMessageType::Connect}, g_ServerTypes) << "the server side sees its connect at once";
    EXPECT_TRUE(g_ClientTypes.empty());
    client->Update();
    EXPECT_EQ(std::vector<int16_t>{NetworkMessageType::Connect}, g_ClientTypes);

    // The first client has to give up its place before another connects, as the server holds one
    // local client at a time.
    client->Disconnect();
    EXPECT_FALSE(NetworkServer::localClientActive());
    EXPECT_EQ(nullptr, NetworkServer::localConnection().Get());
    // The first client's connect is still recorded here; without this the emptiness check below
    // would say nothing about the second client.
    g_ClientTypes.clear();
    Ref<NetworkLocalClient> quiet = Connect(false);
    quiet->Update();
    EXPECT_TRUE(g_ClientTypes.empty());
    EXPECT_EQ(0, quiet->queuedCount());
}

// The first update delivers 100, whose handler posts 101, so one message is left queued. The
// second update delivers 101, which posts nothing, and the third finds an empty queue.
TEST_F(NetworkLocalClientTest, AMessagePostedByAHandlerIsDispatchedOneUpdateLater)
{
    Ref<NetworkLocalClient> client = Connect(false);
    g_PostingClient = client;
    NetworkServer::localConnection()->Send(kFirstType, Number(7));
    client->Update();
    EXPECT_EQ(std::vector<int16_t>{kFirstType}, g_ClientTypes);
    EXPECT_EQ(1, client->queuedCount());
    client->Update();
    EXPECT_EQ((std::vector<int16_t>{kFirstType, kPostedType}), g_ClientTypes);
    client->Update();
    EXPECT_EQ(2u, g_ClientTypes.size());
}

// Everything is sent before a single Update(), so each payload has to survive the reuse of its
// writer or array while it waits.
TEST_F(NetworkLocalClientTest, TheServersSendsArriveIntactThoughItsWriterAndArrayAreReused)
{
    Ref<NetworkLocalClient> client = Connect(false);
    Ref<NetworkLocalClientConnection> toClient = NetworkServer::localConnection();
    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
    for (int32_t value : {11, 22})
    {
        // Rewinding makes the frame for 22 overwrite the one for 11 in the same writer. If the
        // connection kept the writer's own bytes, the client would read 22 twice.
        writer->SeekZero();
        writer->StartMessage(kFirstType);
        writer->WriteInt32(value);
        writer->FinishMessage();
        EXPECT_TRUE(toClient->SendWriter(writer, 0));
    }
    Ref<ByteArray> bytes = ScriptRuntime::NewArray<uint8_t>(8);
    for (uint8_t value : {33, 44})
    {
        // The frame is a two-byte payload size, a two-byte type and the payload, low byte first.
        // For 33 that is size 4, type 100 and an int32 of 33; the size leaves out the four header
        // bytes.
        const uint8_t frame[8] = {4, 0, kFirstType, 0, value, 0, 0, 0};
        std::copy(frame, frame + 8, bytes->begin());
        // The count is not used: the whole array goes across.
        EXPECT_TRUE(toClient->SendBytes(bytes, 0, 1));
    }
    EXPECT_TRUE(toClient->SendByChannel(kFirstType, Number(55), 1));
    client->Update();
    // The values come out in sending order across writer, raw bytes and message, so the three
    // paths share one queue.
    EXPECT_EQ((std::vector<int32_t>{11, 22, 33, 44, 55}), g_ClientValues);
}

// No Update() is called here: the server's handlers have already run when each send returns.
TEST_F(NetworkLocalClientTest, TheClientsSendsReachTheServersHandlersAtOnce)
{
    Ref<NetworkLocalClient> client = Connect(false);
    Ref<NetworkConnection> toServer = client->connection();
    // Connecting has already recorded a type on the server, which is dropped so that only the
    // sends below count.
    g_ServerTypes.clear();
    EXPECT_TRUE(toServer->Send(kFirstType, Number(5)));

    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
    writer->StartMessage(kFirstType);
    writer->WriteInt32(6);
    writer->FinishMessage();
    EXPECT_TRUE(toServer->SendWriter(writer, 0));
    // Eight is the whole frame: two bytes of size, two of type, four of value. The writer still
    // holds the message with 6, hence the second 6 in the expected values.
    EXPECT_TRUE(toServer->SendBytes(writer->ToArray(), 8, 0));
    EXPECT_EQ((std::vector<int32_t>{5, 6, 6}), g_ServerValues);

    // No server handler for the type: refused, with an error for a message only.
    LogCapture log;
    EXPECT_FALSE(toServer->Send(kPostedType, Number(1)));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    writer->SeekZero();
    writer->StartMessage(kPostedType);
    writer->FinishMessage();
    EXPECT_FALSE(toServer->SendWriter(writer, 0));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_EQ(3u, g_ServerValues.size());
}

// The first array holds a complete frame, so its refusal comes from the count of 0 alone. The
// second has a positive count of 2 but ends after the size field.
TEST_F(NetworkLocalClientTest, AnEmptySendFromTheClientIsRefusedAndDeliversNothing)
{
    Ref<NetworkLocalClient> client = Connect(false);
    g_ServerTypes.clear();
    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
    writer->StartMessage(kFirstType);
    writer->WriteInt32(9);
    writer->FinishMessage();
    LogCapture log;
    EXPECT_FALSE(client->connection()->SendBytes(writer->ToArray(), 0, 0));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_TRUE(g_ServerTypes.empty());
    // A frame too short to carry its type is refused without a read past its end.
    EXPECT_FALSE(client->connection()->SendBytes(NewByteArray({4, 0}), 2, 0));
}

TEST_F(NetworkLocalClientTest, ASecondLocalClientIsRefusedWhateverTheLogLevel)
{
    Ref<NetworkLocalClient> client = Connect(false);
    LogFilter::set_currentLogLevel(5);
    LogCapture log;
    // The client passed is the one already attached, so adding it again is refused too. The result
    // is -1, and the checks below show the first registration untouched: connection id 0 and one
    // entry in the list.
    EXPECT_EQ(-1, NetworkServer::AddLocalClient(client));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_EQ(0, client->connection()->connectionId());
    EXPECT_EQ(1, NetworkServer::localConnections()->Count());
}

// Covers three records: an empty one, one for an object with an identity, and one for an object
// without.
TEST_F(NetworkLocalClientTest, PlayerControllersAndTheirText)
{
    // A record built without an object is not valid and carries -1, so 0 remains usable as a real
    // player id.
    Ref<NetworkPlayerController> empty = ScriptRuntime::New<NetworkPlayerController>();
    EXPECT_FALSE(empty->IsValid());
    EXPECT_EQ(-1, empty->playerControllerId);

    Ref<NetworkIdentity> identity = MakeNetworked("player");
    identity->SetNetworkInstanceId(NetworkObjectId::Of(12));
    Ref<NetworkPlayerController> player = ScriptRuntime::New<NetworkPlayerController>(identity->gameObject(), int16_t{0});
    EXPECT_TRUE(player->IsValid());
    EXPECT_EQ(identity.Get(), player->identity.Get());
    // The text is searched for the instance id and the object's name rather than compared whole,
    // so its wording may change.
    const std::string text = System::String::Utf8Of(player->ToString());
    EXPECT_NE(std::string::npos, text.find("12")) << text;
    EXPECT_NE(std::string::npos, text.find("player")) << text;

    Ref<TestNetworkBehaviour> plain = AddSceneScript<TestNetworkBehaviour>("plain");
    // With a game object but no identity there is no instance id to print, so the text shows a
    // placeholder in its place and still names the object.
    Ref<NetworkPlayerController> withoutIdentity = ScriptRuntime::New<NetworkPlayerController>(plain->gameObject(), int16_t{1});
    EXPECT_EQ(nullptr, withoutIdentity->identity.Get());
    const std::string placeholder = System::String::Utf8Of(withoutIdentity->ToString());
    EXPECT_NE(std::string::npos, placeholder.find("(none)")) << placeholder;
    EXPECT_NE(std::string::npos, placeholder.find("plain")) << placeholder;
}
} // namespace
