// The connection over a recording transport: channels made from the topology's kinds,
// the channel checks of a send, frames dispatched in order with a stop at an unhandled or
// malformed one, fragments reassembled into one message, player controller slots, a
// disconnect without a host, and the finaliser of a connection nobody disposed.

#include "ScriptApi/Networking/NetworkConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"
#include "ScriptApi/Networking/RecordingTransportLayer.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace NetworkConnectionTests
{
// Records each Dispose (disposing) it is given.
class DisposalRecordingConnection : public NuvroEngine::Networking::NetworkConnection
{
public:
    using NetworkConnection::Dispose;
    // This overload hides the base's parameterless Dispose, so the using-declaration above brings
    // that name back; the last test calls it directly on this class.
    void Dispose(bool disposing) override
    {
        // The flag is stored before the base runs, so the list shows the order in which disposals
        // began.
        s_Disposals.push_back(disposing);
        NetworkConnection::Dispose(disposing);
    }
    // The list is static because the tests read it after the object itself is gone. It outlives a
    // test too, so whoever checks it clears it first.
    static inline std::vector<bool> s_Disposals;
};
} // namespace NetworkConnectionTests

NUVRO_SCRIPT_CLASS(NetworkConnectionTests::DisposalRecordingConnection, NuvroEngine::Networking::NetworkConnection, "Tests.dll", "Tests",
                   "DisposalRecordingConnection")
{
}

namespace NetworkConnectionTests
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using Octets = std::vector<uint8_t>;

// The message handlers are free functions and carry no state, so they reach the running test's
// list through this pointer. SetUp points it at the fixture's member and TearDown resets it; a
// handler called outside that span would dereference null.
std::vector<std::string>* s_Heard = nullptr;

// Takes one payload byte from the reader, so a frame sent to it needs at least one. Frame(50, {1})
// on channel 0 is recorded as "50:1 on 0".
void Heard(Ref<NetworkMessage> message)
{
    s_Heard->push_back(std::to_string(message->msgType) + ":" + std::to_string(message->reader->ReadByte()) + " on " +
                       std::to_string(message->channelId));
}
// The message is decoded while the argument of push_back is being built, so a body that fails to
// decode leaves no entry at all. The malformed-frame cases rely on that.
void HeardInteger(Ref<NetworkMessage> message)
{
    s_Heard->push_back("integer " + std::to_string(message->ReadMessage<IntegerMessage>()->value));
}
// Records the length of the reader's whole buffer rather than what is left to read, so a
// reassembled message counts its four header bytes as well.
void HeardLength(Ref<NetworkMessage> message)
{
    s_Heard->push_back("length " + std::to_string(message->reader->Length()));
}

class NetworkConnectionTest : public NetworkingScriptTest
{
protected:
    void SetUp() override
    {
        NetworkingScriptTest::SetUp();
        s_Heard = &m_Heard;
        m_Transport = New<RecordingTransportLayer>();
        // The active transport is static state of the manager, so each test installs a fresh
        // recorder before it makes a connection; what one test sent does not show up in the next.
        NetworkManager::set_ActiveTransport(m_Transport);
        m_Handlers = New<NetworkHandlerTable>();
        for (int16_t type : {50, 51, 52})
            m_Handlers->RegisterHandler(type, NetworkMessageCallback::Of(&Heard, "Heard"));
        m_Handlers->RegisterHandler(60, NetworkMessageCallback::Of(&HeardInteger, "HeardInteger"));
        m_Handlers->RegisterHandler(61, NetworkMessageCallback::Of(&HeardLength, "HeardLength"));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the script references are released first, and the base fixture
        // is torn down last.
        m_Handlers = nullptr;
        m_Transport = nullptr;
        s_Heard = nullptr;
        NetworkingScriptTest::TearDown();
    }
    // Channel ids follow the order of the kinds, the first kind being channel 0. The default sizes
    // are part of what the tests expect: a change to 1500 or 500 shifts the packet limits and the
    // number of fragments.
    static Ref<HostTopology> Topology(std::initializer_list<QosKind> kinds, uint16_t packetSize = 1500, uint16_t fragmentSize = 500)
    {
        Ref<ConnectionConfig> config = New<ConnectionConfig>();
        for (QosKind kind : kinds)
            config->AddChannel(kind);
        config->m_PacketSize = packetSize;
        config->m_FragmentSize = fragmentSize;
        return New<HostTopology>(config, 4);
    }
    // Uses host 3 and connection 7, two different numbers, so that a mix-up of the two ids shows
    // in the recorded sends and disconnects.
    Ref<NetworkConnection> Connected(std::initializer_list<QosKind> kinds)
    {
        Ref<NetworkConnection> connection = New<NetworkConnection>();
        connection->Initialize(System::String::New("127.0.0.1"), 3, 7, Topology(kinds));
        connection->SetHandlers(m_Handlers);
        return connection;
    }
    // Builds a frame by hand, independently of the writer: payload size, then type, both as 16
    // bits with the low byte first. The size leaves out the four header bytes, so Frame(50, {1})
    // is 1, 0, 50, 0, 1. A payload must stay below 65536 bytes to fit the size field.
    static Octets Frame(int16_t type, const Octets& payload)
    {
        Octets frame = {uint8_t(payload.size() & 0xFF), uint8_t(payload.size() >> 8), uint8_t(type & 0xFF), uint8_t(uint16_t(type) >> 8)};
        frame.insert(frame.end(), payload.begin(), payload.end());
        return frame;
    }
    static Octets Joined(std::initializer_list<Octets> frames)
    {
        Octets all;
        for (const Octets& frame : frames)
            all.insert(all.end(), frame.begin(), frame.end());
        return all;
    }

    std::vector<std::string> m_Heard;
    Ref<RecordingTransportLayer> m_Transport;
    Ref<NetworkHandlerTable> m_Handlers;
};

TEST_F(NetworkConnectionTest, ChannelsFollowTheTopologysKinds)
{
    struct Case
    {
        QosKind kind;
        int32_t maxPacketSize;
        bool reliable;
        bool fragments;
    };
    // A plain channel's limit is the packet size less 100, 1500 - 100 = 1400; a fragmented kind
    // gets 500 * 128 - 100 = 63900. The last column is true just for ReliableSequenced: being
    // reliable alone, or sequenced alone, does not let a channel split a message.
    const Case cases[] = {
        {QosKind::Unreliable, 1400, false, false},         {QosKind::UnreliableFragmented, 500 * 128 - 100, false, false},
        {QosKind::Reliable, 1400, true, false},            {QosKind::ReliableFragmented, 500 * 128 - 100, true, false},
        {QosKind::ReliableSequenced, 1400, true, true},    {QosKind::UnreliableSequenced, 1400, false, false},
        {QosKind::ReliableStateUpdate, 1400, true, false},
    };
    // These kinds must stay in the order of the table above, because the loop pairs channel i with
    // row i and does not look at the row's kind.
    Ref<NetworkConnection> connection = Connected({QosKind::Unreliable, QosKind::UnreliableFragmented, QosKind::Reliable, QosKind::ReliableFragmented,
                                                   QosKind::ReliableSequenced, QosKind::UnreliableSequenced, QosKind::ReliableStateUpdate});
    // An assertion that stops the test, since the loop below indexes seven channels.
    ASSERT_EQ(7, connection->ChannelCount());
    for (int32_t i = 0; i < 7; ++i)
    {
        const Ref<NetworkChannelBuffer>& channel = (*connection->channels().Get())[i];
        EXPECT_EQ(cases[i].maxPacketSize, channel->maxPacketSize()) << i;
        EXPECT_EQ(cases[i].reliable, channel->isReliable()) << i;
        EXPECT_EQ(cases[i].fragments, channel->allowFragmentation()) << i;
    }
    EXPECT_TRUE(NetworkConnection::IsSequencedQoS(QosKind::UnreliableSequenced));
    EXPECT_FALSE(NetworkConnection::IsReliableQoS(QosKind::UnreliableSequenced));
    EXPECT_NE(std::string::npos, System::String::Utf8Of(connection->ToString()).find("channels 7"));
}

TEST_F(NetworkConnectionTest, SendsCheckTheChannelAndFrameTheirMessage)
{
    Ref<NetworkConnection> connection = Connected({QosKind::Reliable, QosKind::Unreliable});
    // The bytes form a complete frame, so the refusal comes from the channel id: with two channels
    // the valid ids are 0 and 1. The negative id further down tests the lower bound.
    EXPECT_FALSE(connection->SendBytes(Bytes({1, 0, 50, 0, 9}), 5, 3));
    EXPECT_TRUE(LogHas(0, "channel 3")) << LogText();
    EXPECT_TRUE(LogHas(0, "has 2 channels")) << LogText();
    EXPECT_FALSE(connection->SendBytes(Bytes({1, 0, 50, 0, 9}), 5, -1));

    // With no delay a send reaches the transport at once; otherwise the message could wait in the
    // channel's buffer and the checks on m_Sent would need a flush first.
    connection->SetMaxDelay(0.0f);
    EXPECT_TRUE(connection->Send(60, New<IntegerMessage>(400)));
    ASSERT_EQ(1u, m_Transport->m_Sent.size());
    // The payload is two bytes, hence 2, 0, followed by type 60 as 60, 0. The value 400 is packed
    // as 241, 160, where 160 is 400 - 240.
    EXPECT_EQ((Octets{2, 0, 60, 0, 241, 160}), m_Transport->m_Sent[0].bytes);
    EXPECT_EQ(3, m_Transport->m_Sent[0].hostId);
    EXPECT_EQ(7, m_Transport->m_Sent[0].connectionId);
    // Send takes no channel, and its message goes out on channel 0.
    EXPECT_EQ(0, m_Transport->m_Sent[0].channelId);
    EXPECT_TRUE(connection->SendByChannel(60, New<IntegerMessage>(1), 1));
    EXPECT_EQ(1, m_Transport->m_Sent.back().channelId);

    // Without Initialize there is no channel array, which CheckChannel reports differently from an
    // id out of range: the entry is logged with the prefix 2 instead of 0.
    Ref<NetworkConnection> bare = New<NetworkConnection>();
    EXPECT_FALSE(bare->CheckChannel(0));
    EXPECT_TRUE(LogHas(2, "no channels"));
    EXPECT_FALSE(bare->SetChannelOption(0, ChannelOption::AllowFragmentation, 1));
    EXPECT_TRUE(connection->SetChannelOption(1, ChannelOption::AllowFragmentation, 1));
    // Id 2 equals the channel count, the first id past the end.
    EXPECT_FALSE(connection->SetChannelOption(2, ChannelOption::AllowFragmentation, 1));
}

TEST_F(NetworkConnectionTest, FramesOfAPacketGoToTheirHandlersInOrder)
{
    Ref<NetworkConnection> connection = Connected({QosKind::Reliable});
    const Octets packet = Joined({Frame(50, {1}), Frame(51, {2}), Frame(52, {3})});
    // The fixture's clock is set before the packet arrives, because receiving stamps the
    // connection with the current time.
    m_Time = 4.5f;
    connection->TransportReceive(Bytes(packet), int32_t(packet.size()), 0);
    EXPECT_EQ((std::vector<std::string>{"50:1 on 0", "51:2 on 0", "52:3 on 0"}), m_Heard);
    EXPECT_EQ(4.5f, connection->lastMessageTime());

    m_Heard.clear();
    // The handlers cover types 50, 51 and 52 but not 99. Frame 50 has already been delivered when
    // 99 is reached and stays delivered; frame 52 is intact, yet it is given up with the rest of
    // the packet.
    const Octets unhandled = Joined({Frame(50, {1}), Frame(99, {2}), Frame(52, {3})});
    connection->TransportReceive(Bytes(unhandled), int32_t(unhandled.size()), 0);
    EXPECT_EQ((std::vector<std::string>{"50:1 on 0"}), m_Heard) << "the frame after an unhandled one is dropped";
    EXPECT_TRUE(LogHas(0, "99")) << LogText();

    // Only the received bytes count, not the rest of the array.
    m_Heard.clear();
    Octets padded = Frame(50, {4});
    padded.resize(64, 0);
    // Five bytes are exactly one frame, four of header and one of payload; the 59 zeros after it
    // lie outside the received size.
    connection->TransportReceive(Bytes(padded), 5, 0);
    EXPECT_EQ((std::vector<std::string>{"50:4 on 0"}), m_Heard);
}

TEST_F(NetworkConnectionTest, MalformedFramesEndOnlyThisPacketsDispatch)
{
    Ref<NetworkConnection> connection = Connected({QosKind::Reliable});
    struct Case
    {
        const char* name;
        Octets packet;
        std::vector<std::string> heard;
    };
    // The first two rows break the framing: one header announces nine bytes where one follows, the
    // other ends after three of its four bytes. In the last two the framing holds but the body
    // does not: type 60 gets no bytes, or a packed integer that breaks off after 250, 1. There the
    // intact type 50 frame behind it must stay unheard.
    const Case cases[] = {
        {"a length past the packet", Joined({Frame(50, {1}), Octets{9, 0, 51, 0, 2}}), {"50:1 on 0"}},
        {"a header cut short", Joined({Frame(50, {1}), Octets{1, 0, 51}}), {"50:1 on 0"}},
        {"a body its handler cannot read", Joined({Frame(60, {}), Frame(50, {1})}), {}},
        {"a truncated packed integer", Joined({Frame(60, {250, 1}), Frame(50, {1})}), {}},
    };
    for (const Case& c : cases)
    {
        m_Heard.clear();
        m_Log.clear();
        EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { connection->TransportReceive(Bytes(c.packet), int32_t(c.packet.size()), 0); }))
            << c.name;
        EXPECT_EQ(c.heard, m_Heard) << c.name;
        // Exactly one entry per packet: the bad frame is reported once, and the dropped frames
        // behind it add nothing. The log is cleared for each case so that the count starts from
        // zero.
        EXPECT_EQ(1, CountLog("0: ")) << c.name << ": " << LogText();
    }
    // The connection still dispatches the next packet.
    m_Heard.clear();
    // Goes to the same connection on purpose, to show that none of the failures above left it
    // unable to dispatch.
    const Octets next = Frame(51, {5});
    connection->TransportReceive(Bytes(next), int32_t(next.size()), 0);
    EXPECT_EQ((std::vector<std::string>{"51:5 on 0"}), m_Heard);
}

TEST_F(NetworkConnectionTest, FragmentsAreReassembledAndHandedToTheirMessagesHandler)
{
    Ref<NetworkConnection> sender = Connected({QosKind::ReliableSequenced});
    sender->SetMaxDelay(0.0f);
    Ref<NetworkWriter> writer = New<NetworkWriter>();
    writer->StartMessage(61);
    for (int i = 0; i < 2000; ++i)
        writer->WriteByte(uint8_t(i));
    writer->FinishMessage();
    EXPECT_TRUE(sender->SendWriter(writer, 0));
    // The framed message is 2000 + 4 = 2004 bytes, more than one 1400-byte packet and less than
    // two. It therefore travels as two data fragments and a closing marker.
    ASSERT_EQ(3u, m_Transport->m_Sent.size());

    Ref<NetworkConnection> receiver = Connected({QosKind::ReliableSequenced});
    // Type 17 carries the fragments, and this handler passes them back to the connection they
    // arrived on. The unary plus turns the lambda into a plain function pointer, which works
    // because it captures nothing.
    receiver->m_HandlerTable->RegisterSystemHandler(17, NetworkMessageCallback::Of(
                                                            +[](Ref<NetworkMessage> message) { message->conn->HandleFragment(message->reader, message->channelId); },
                                                            "HandleFragment"));
    // The packets are replayed in sending order; the pieces are joined as they come and the marker
    // at the end completes them, so another order would give a different message.
    for (const RecordingTransportLayer::SentPacket& packet : m_Transport->m_Sent)
        receiver->TransportReceive(Bytes(packet.bytes), int32_t(packet.bytes.size()), 0);
    EXPECT_EQ((std::vector<std::string>{"length 2004"}), m_Heard);

    receiver->HandleFragment(New<NetworkReader>(Bytes({1})), 5);
    EXPECT_EQ(1u, m_Heard.size()) << "a channel the connection lacks is ignored";

    // A reassembled message that is itself an end marker is dropped, not handed on again.
    const Octets marker = Frame(17, {1});
    // A data fragment starts with 0, then gives its length in two bytes, low byte first, then the
    // data. The marker is five bytes long, so the chunk is 0, 5, 0 followed by 1, 0, 17, 0, 1. A
    // fragment that starts with 1 ends the message.
    Octets chunk = {0, uint8_t(marker.size()), 0};
    chunk.insert(chunk.end(), marker.begin(), marker.end());
    const Octets nested = Joined({Frame(17, chunk), Frame(17, {1})});
    m_Log.clear();
    EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { receiver->TransportReceive(Bytes(nested), int32_t(nested.size()), 0); }));
    EXPECT_EQ(1, CountLog("0: ")) << LogText();
    EXPECT_EQ(1u, m_Heard.size());
}

TEST_F(NetworkConnectionTest, PlayerControllersFillTheirSlots)
{
    Ref<NetworkConnection> connection = Connected({QosKind::Reliable});
    Ref<NetworkPlayerController> player = New<NetworkPlayerController>();
    // The controller id is also the index in the list. Storing id 2 in an empty list grows it to
    // three entries, with invalid controllers filling slots 0 and 1.
    player->playerControllerId = 2;
    connection->SetPlayerController(player);
    ASSERT_EQ(3, connection->playerControllers()->Count());
    EXPECT_FALSE((*connection->playerControllers().Get())[0]->IsValid());
    EXPECT_FALSE((*connection->playerControllers().Get())[1]->IsValid());
    Ref<NetworkPlayerController> found;
    // Slot 1 exists but holds a placeholder, and that counts as having no player.
    EXPECT_FALSE(connection->GetPlayerController(1, &found));
    EXPECT_EQ(nullptr, found.Get());
    EXPECT_TRUE(connection->GetPlayerController(2, &found));
    EXPECT_EQ(player.Get(), found.Get());

    connection->RemovePlayerController(3);
    EXPECT_TRUE(LogHas(0, "3")) << "the list's length is no slot: " << LogText();
    connection->RemovePlayerController(2);
    EXPECT_FALSE(connection->GetPlayerController(2, &found));
    // Removal empties the slot and keeps the list's length, so the ids of other players still
    // match their positions.
    EXPECT_EQ(3, connection->playerControllers()->Count());
}

TEST_F(NetworkConnectionTest, DisconnectAndDisposeTidyUp)
{
    // Never initialised, so it has no host; the address is written straight to the field to give
    // Disconnect something to clear.
    Ref<NetworkConnection> unhosted = New<NetworkConnection>();
    unhosted->m_Address = System::String::New("10.0.0.5");
    unhosted->set_isReady(true);
    unhosted->Disconnect();
    EXPECT_EQ("", System::String::Utf8Of(unhosted->address()));
    EXPECT_FALSE(unhosted->isReady());
    EXPECT_TRUE(m_Transport->m_Calls.empty()) << "no host, no transport call";

    Ref<NetworkConnection> connection = Connected({QosKind::Reliable});
    connection->Disconnect();
    EXPECT_EQ(1, m_Transport->CountCalls("Disconnect host 3 connection 7"));
    connection->Dispose();
    EXPECT_TRUE(connection->disposed());
    EXPECT_EQ(0, connection->ChannelCount());
    // Disposing a second time is allowed; the call just has to return normally.
    connection->Dispose();

    Ref<HostTopology> special = Topology({QosKind::Reliable});
    // The topology differs from the one accepted above in this flag alone, and Initialize rejects
    // it with an exception.
    special->DefaultConfig()->m_UsePlatformSpecificProtocols = true;
    EXPECT_EQ("System.ArgumentOutOfRangeException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { New<NetworkConnection>()->Initialize(System::String::New("x"), 0, 1, special); }));
}

TEST_F(NetworkConnectionTest, AConnectionNobodyDisposedDisposesItselfWhenItsLastReferenceGoes)
{
    // Sends the transport has no room for stay queued on the reliable channel.
    m_Transport->m_SendResult = false;
    m_Transport->m_SendError = 4;
    // The free-packet pool is shared by all channels and may already hold packets, so the test
    // compares with this starting count.
    const int32_t pooled = NetworkChannelBuffer::FreePacketCount();
    int32_t queued = 0;
    {
        Ref<NetworkConnection> connection = Connected({QosKind::Reliable});
        // Each send is as large as a packet may be, so no two share one. Four sends leave three
        // packets queued, while the fourth is still the channel's current packet.
        for (int i = 0; i < 4; ++i)
            connection->SendBytes(Bytes(Octets(1400, 0xAB)), 1400, 0);
        // Read inside the block, while the connection is still reachable; the pool check after the
        // collection needs the number.
        queued = (*connection->channels())[0]->pendingPacketCount();
    }
    // The connection and its channels hold each other: the collector reclaims them.
    ScriptRuntime::CollectGarbage();
    EXPECT_EQ(3, queued);
    EXPECT_EQ(pooled + queued, NetworkChannelBuffer::FreePacketCount()) << "the queued packets went back to the pool";

    // The most derived Dispose (false) runs, once; a disposed connection is not finalised.
    DisposalRecordingConnection::s_Disposals.clear();
    {
        // It has no channels that refer back to it, so leaving the block drops the last reference
        // and finalises it at once, without a collection.
        Ref<DisposalRecordingConnection> forgotten = ScriptRuntime::New<DisposalRecordingConnection>();
    }
    EXPECT_EQ((std::vector<bool>{false}), DisposalRecordingConnection::s_Disposals);
    {
        Ref<DisposalRecordingConnection> disposed = ScriptRuntime::New<DisposalRecordingConnection>();
        disposed->Dispose();
    }
    // The first false is left from the block before. Dispose() adds a single true; had the
    // finaliser run as well, another false would follow.
    EXPECT_EQ((std::vector<bool>{false, true}), DisposalRecordingConnection::s_Disposals);
}
} // namespace NetworkConnectionTests
