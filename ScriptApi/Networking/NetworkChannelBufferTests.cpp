// The channel buffers over a recording transport: packing frames into packets, the timed
// flush, the reliable queue when the transport has no room, options, fragments out and
// back in, and the pool of free packets.

#include "ScriptApi/Networking/NetworkChannelBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"
#include "ScriptApi/Networking/RecordingTransportLayer.h"

namespace NetworkChannelBufferTests
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using Octets = std::vector<uint8_t>;

// Swaps a recording transport in as the active one before a connection exists, so whatever the
// channels flush lands in m_Sent and a refusal can be staged through m_SendResult and m_SendError.
// Time comes from m_Realtime, which the tests move by hand.
class NetworkChannelBufferTest : public NetworkingScriptTest
{
protected:
    void SetUp() override
    {
        NetworkingScriptTest::SetUp();
        m_Transport = New<RecordingTransportLayer>();
        NetworkManager::set_ActiveTransport(m_Transport);
        m_Connection = New<NetworkConnection>();
        m_Connection->m_HostId = 1;
        m_Connection->m_ConnectionId = 2;
    }
    void TearDown() override
    {
        // References are dropped in the reverse order of SetUp, before the base fixture tears
        // down.
        m_Connection = nullptr;
        m_Transport = nullptr;
        NetworkingScriptTest::TearDown();
    }
    Ref<NetworkChannelBuffer> Channel(int32_t size, bool reliable, bool sequenced, uint8_t id = 0)
    {
        // The size is the whole buffer: the channel keeps 100 bytes back for packet headers, so
        // 1500 gives packets of 1400 and 600 gives 500.
        return New<NetworkChannelBuffer>(m_Connection, size, id, reliable, sequenced);
    }
    static Ref<ByteArray> Filled(int32_t count, uint8_t value = 0xAB) { return Bytes(Octets(size_t(count), value)); }

    Ref<RecordingTransportLayer> m_Transport;
    Ref<NetworkConnection> m_Connection;
};

TEST_F(NetworkChannelBufferTest, APacketHoldsItsSizeAndALargerMessageIsRefusedUnlessFragmented)
{
    Ref<NetworkChannelBuffer> unreliable = Channel(1500, false, false);
    EXPECT_EQ(1400, unreliable->maxPacketSize());
    EXPECT_EQ(1400, unreliable->currentPacket().Capacity());
    EXPECT_FALSE(unreliable->allowFragmentation());
    // Exactly the packet size still fits. The message stays in the packet, because no flush has
    // been asked for and nothing has reached the transport.
    EXPECT_TRUE(unreliable->SendBytes(Filled(1400), 1400));
    EXPECT_EQ(1400, unreliable->currentPacket().position);
    EXPECT_FALSE(unreliable->SendBytes(Filled(1401), 1401));
    EXPECT_TRUE(LogHas(0, "1401")) << LogText();
    // The other two ends of the range: a count of zero is refused, and so is 65535, since a
    // frame's length must stay below that value.
    EXPECT_FALSE(unreliable->SendBytes(Filled(8), 0));
    EXPECT_FALSE(unreliable->SendBytes(Filled(65535), 65535));
    EXPECT_EQ(1400, unreliable->currentPacket().position) << "nothing refused was queued";
    EXPECT_TRUE(m_Transport->m_Sent.empty());
    EXPECT_TRUE(Channel(1500, true, true)->allowFragmentation()) << "reliable and sequenced fragments by default";
}

TEST_F(NetworkChannelBufferTest, SmallMessagesShareOnePacketUntilTheDelayHasPassed)
{
    Ref<NetworkChannelBuffer> channel = Channel(1500, false, false);
    // Each message is filled with its own index, so the packet's bytes also show the order in
    // which the messages were packed.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(channel->SendBytes(Filled(10, uint8_t(i)), 10));
    // The default delay is 0.01 s: 0.005 is too early, 0.02 is past it.
    m_Realtime = 0.005f;
    channel->CheckInternalQueue();
    EXPECT_TRUE(m_Transport->m_Sent.empty()) << "not yet 10 ms";
    m_Realtime = 0.02f;
    channel->CheckInternalQueue();
    ASSERT_EQ(1u, m_Transport->m_Sent.size());
    EXPECT_EQ(30u, m_Transport->m_Sent[0].bytes.size());
    EXPECT_EQ(2, m_Transport->m_Sent[0].connectionId);
    // Three messages of 10 bytes occupy 0 to 29, so byte 29 is the last of the third message and
    // holds its index, 2.
    EXPECT_EQ(2, m_Transport->m_Sent[0].bytes[29]);
    channel->CheckInternalQueue();
    EXPECT_EQ(1u, m_Transport->m_Sent.size()) << "an empty packet is not flushed";

    // With a delay of zero SendBytes flushes by itself, without a CheckInternalQueue call.
    channel->set_maxDelay(0.0f);
    EXPECT_TRUE(channel->SendBytes(Filled(4), 4));
    EXPECT_EQ(2u, m_Transport->m_Sent.size()) << "no delay sends at once";
}

TEST_F(NetworkChannelBufferTest, AFullReliableQueueRefusesAndLogsOnceUntilItDrains)
{
    Ref<NetworkChannelBuffer> channel = Channel(1500, true, false);
    m_Transport->m_SendResult = false;
    // Error 4 is the transport's "no room now": a reliable channel keeps the packet for later,
    // while other errors, such as the 2 used below, drop it.
    m_Transport->m_SendError = 4;
    EXPECT_TRUE(channel->SendBytes(Filled(1400), 1400));
    // The first message filled the current packet. Each of these finds it full, fails to send it,
    // moves it to the queue and takes a new one, so 17 messages end up as 16 queued packets plus
    // the current one.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(channel->SendBytes(Filled(1400), 1400)) << i;
    EXPECT_EQ(16, channel->pendingPacketCount());
    EXPECT_EQ(0, CountLog("0: ")) << "no room now is no error: " << LogText();
    // Queue and current packet are both full now. The first refusal marks the channel broken and
    // logs; the second finds it already broken and stays silent.
    EXPECT_FALSE(channel->SendBytes(Filled(1400), 1400));
    EXPECT_FALSE(channel->SendBytes(Filled(1400), 1400));
    EXPECT_TRUE(channel->isBroken());
    EXPECT_EQ(1, CountLog("0: ")) << LogText();

    m_Transport->m_SendResult = true;
    m_Transport->m_SendError = 0;
    // Draining the queue also clears the broken state. The 16 packets sent are the queued ones:
    // the seventeenth message is still in the current packet, which the failing flush below then
    // tries to send.
    EXPECT_TRUE(channel->SendInternalBuffer());
    EXPECT_EQ(0, channel->pendingPacketCount());
    EXPECT_FALSE(channel->isBroken());
    EXPECT_EQ(1, CountLog("2: ")) << "one warning once below 8: " << LogText();
    EXPECT_EQ(16u, m_Transport->m_Sent.size());
    EXPECT_EQ(1400u, m_Transport->m_Sent[0].bytes.size()) << "a kept packet goes out whole";

    // Any other transport error empties the packet.
    m_Transport->m_SendResult = false;
    m_Transport->m_SendError = 2;
    EXPECT_FALSE(channel->SendInternalBuffer());
    EXPECT_TRUE(channel->currentPacket().IsEmpty());
    EXPECT_TRUE(LogHas(0, "error 2")) << LogText();
}

TEST_F(NetworkChannelBufferTest, OptionsAreCheckedAgainstTheirLimits)
{
    Ref<NetworkChannelBuffer> reliable = Channel(1500, true, false);
    // The limit itself is excluded: 512 is refused and 511 accepted. A value of -1 read as
    // unsigned is 4294967295, far over the limit, so one comparison covers both ends.
    EXPECT_FALSE(reliable->SetOption(ChannelOption::MaxPendingBuffers, 512));
    EXPECT_TRUE(LogHas(0, "512"));
    EXPECT_FALSE(reliable->SetOption(ChannelOption::MaxPendingBuffers, -1)) << "compared unsigned";
    EXPECT_TRUE(reliable->SetOption(ChannelOption::MaxPendingBuffers, 511));
    EXPECT_EQ(511, reliable->maxPendingPacketCount());

    Ref<NetworkChannelBuffer> unreliable = Channel(1500, false, false);
    m_Log.clear();
    // An unreliable channel has no queue to size, so it refuses even a value in range, and like
    // the unknown option 99 it does so without logging.
    EXPECT_FALSE(unreliable->SetOption(ChannelOption::MaxPendingBuffers, 512));
    EXPECT_FALSE(unreliable->SetOption(ChannelOption::MaxPendingBuffers, 511));
    EXPECT_FALSE(unreliable->SetOption(ChannelOption(99), 1));
    EXPECT_TRUE(m_Log.empty()) << LogText();
    // Any nonzero value switches fragmentation on, not just 1.
    EXPECT_TRUE(unreliable->SetOption(ChannelOption::AllowFragmentation, 2));
    EXPECT_TRUE(unreliable->allowFragmentation());

    EXPECT_FALSE(unreliable->SetOption(ChannelOption::MaxPacketSize, 1401)) << "the size only shrinks";
    EXPECT_FALSE(unreliable->SetOption(ChannelOption::MaxPacketSize, 0));
    EXPECT_TRUE(unreliable->SetOption(ChannelOption::MaxPacketSize, 500));
    EXPECT_EQ(500, unreliable->maxPacketSize());
    EXPECT_EQ(500, unreliable->currentPacket().Capacity()) << "no 100-byte reduction";
    // Four bytes now wait in the packet. Changing the size would mean replacing the buffer that
    // holds them, so the option is refused until the packet is empty.
    unreliable->SendBytes(Filled(4), 4);
    EXPECT_FALSE(unreliable->SetOption(ChannelOption::MaxPacketSize, 400)) << "not with a message waiting";
}

TEST_F(NetworkChannelBufferTest, ALargeMessageTravelsAsFragmentsAndIsReassembled)
{
    Ref<NetworkChannelBuffer> sender = Channel(1500, true, true);
    // Without a delay each fragment message leaves in a packet of its own, which lets the test
    // look at the frames one by one.
    sender->set_maxDelay(0.0f);
    Octets message(3000);
    // Bytes repeat every 256 and a chunk of 1368 is no multiple of that: the second chunk starts
    // with 104, not 0, so chunks joined in the wrong order would show.
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = uint8_t(i * 7);
    EXPECT_TRUE(sender->SendBytes(Bytes(message), 3000));
    ASSERT_EQ(4u, m_Transport->m_Sent.size());
    // A chunk is the packet size less 32 reserved bytes: 1400 - 32 = 1368. Two of them cover 2736
    // bytes and leave 264 for the third; the end marker is the fourth packet.
    const size_t chunks[] = {1368, 1368, 264};
    for (size_t i = 0; i < 3; ++i)
    {
        const Octets& frame = m_Transport->m_Sent[i].bytes;
        // The 7 extra bytes are the frame's length (2), its type (2), the 0 byte (1) and the
        // chunk's length (2), with the low byte first.
        ASSERT_EQ(chunks[i] + 7, frame.size()) << i;
        EXPECT_EQ(17, frame[2]) << "the fragment type";
        EXPECT_EQ(0, frame[4]) << "not the end";
        EXPECT_EQ(chunks[i], size_t(frame[5] | (frame[6] << 8)));
    }
    EXPECT_EQ((Octets{1, 0, 17, 0, 1}), m_Transport->m_Sent[3].bytes) << "the end marker";

    Ref<NetworkChannelBuffer> receiver = Channel(1500, true, true);
    for (size_t i = 0; i < 4; ++i)
    {
        const Octets& frame = m_Transport->m_Sent[i].bytes;
        // HandleFragment expects the message body only, so the 4 bytes of frame length and type
        // are cut off first.
        Ref<NetworkReader> payload = New<NetworkReader>(Bytes(Octets(frame.begin() + 4, frame.end())));
        EXPECT_EQ(i == 3, receiver->HandleFragment(payload)) << i;
    }
    EXPECT_FALSE(receiver->readingFragment());
    // The assembled message stays in the buffer after the end marker, where the caller reads
    // Position() bytes of it.
    ASSERT_EQ(3000u, receiver->fragmentBuffer()->Position());
    EXPECT_EQ(message, Contents(receiver->fragmentBuffer()->Buffer().Get(), 3000));
}

TEST_F(NetworkChannelBufferTest, ReassemblyAndFragmentingStayWithinTheirBounds)
{
    // Chunks that would pass the largest message drop the whole sequence.
    Ref<NetworkChannelBuffer> receiver = Channel(1500, true, true);
    // A 0 byte, then a chunk length of 0xFFFF. At 65535 bytes this single chunk already reaches
    // the excluded limit, so it is dropped on arrival.
    Octets fragment = {0, 0xFF, 0xFF};
    fragment.resize(3 + 65535, 1);
    EXPECT_FALSE(receiver->HandleFragment(New<NetworkReader>(Bytes(fragment))));
    EXPECT_FALSE(receiver->readingFragment());
    EXPECT_EQ(0u, receiver->fragmentBuffer()->Position());
    EXPECT_EQ(1, CountLog("0: ")) << LogText();

    // Packets too small for a fragment's header refuse instead of looping.
    Ref<NetworkChannelBuffer> tiny = Channel(1500, true, true);
    // 20 - 32 leaves no room for a chunk, so splitting the 30 bytes would never advance.
    EXPECT_TRUE(tiny->SetOption(ChannelOption::MaxPacketSize, 20));
    EXPECT_FALSE(tiny->SendBytes(Filled(30), 30));
    EXPECT_TRUE(m_Transport->m_Sent.empty());

    // A writer that lost a field is not sent.
    Ref<NetworkWriter> writer = New<NetworkWriter>();
    writer->StartMessage(40);
    // 70000 does not fit a 16-bit size, so the writer drops the field. Finishing the message does
    // not hide that: SendWriter still refuses it.
    writer->WriteSizedBytes(ScriptRuntime::NewArray<uint8_t>(70000));
    writer->FinishMessage();
    EXPECT_FALSE(Channel(1500, false, false)->SendWriter(writer));
}

TEST_F(NetworkChannelBufferTest, DisposedQueuesGoToThePoolOnceAndOnlyMatchingPacketsAreReused)
{
    Ref<NetworkChannelBuffer> channel = Channel(1500, true, false);
    m_Transport->m_SendResult = false;
    m_Transport->m_SendError = 4;
    for (int i = 0; i < 4; ++i)
        channel->SendBytes(Filled(1400), 1400);
    // Four messages make three queued packets and one current packet; only the queued ones go to
    // the pool. The counts rely on the pool being empty when the test starts.
    EXPECT_EQ(3, channel->pendingPacketCount());
    channel->Dispose();
    EXPECT_EQ(3, NetworkChannelBuffer::FreePacketCount());
    // A second Dispose must not add the packets again, or one buffer could later be handed to two
    // channels.
    channel->Dispose();
    EXPECT_EQ(3, NetworkChannelBuffer::FreePacketCount());

    // A channel of smaller packets makes its own rather than taking 1400-byte ones.
    Ref<NetworkChannelBuffer> small = Channel(600, true, false);
    // The transport still refuses, so the second and third message each queue a full 500-byte
    // packet. The pool count staying at 3 shows that both replacements were newly made.
    for (int i = 0; i < 3; ++i)
        small->SendBytes(Filled(500), 500);
    EXPECT_EQ(2, small->pendingPacketCount());
    EXPECT_EQ(500, small->currentPacket().Capacity());
    EXPECT_EQ(3, NetworkChannelBuffer::FreePacketCount());

    Ref<NetworkChannelBuffer> same = Channel(1500, true, false);
    // The first message uses the packet the channel was built with, which did not come from the
    // pool. The second queues it and takes a pooled replacement, so the count drops from 3 to 2.
    same->SendBytes(Filled(1400), 1400);
    same->SendBytes(Filled(1400), 1400);
    EXPECT_EQ(2, NetworkChannelBuffer::FreePacketCount()) << "a matching packet comes from the pool";
    EXPECT_EQ(1400, same->currentPacket().Capacity());
}
} // namespace NetworkChannelBufferTests
