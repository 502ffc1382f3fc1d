// The byte buffer: growth by half at the end of the array, reads that stop at the end
// without moving the position, partial copies and the header length of FinishMessage.

#include "ScriptApi/Networking/NetworkByteBuffer.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"

namespace NetworkByteBufferTests
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

class NetworkByteBufferTest : public NetworkingScriptTest
{
};

TEST_F(NetworkByteBufferTest, GrowsByHalfWhenAWriteWouldReachTheEnd)
{
    Ref<NetworkByteBuffer> buffer = New<NetworkByteBuffer>();
    EXPECT_EQ(64, buffer->Length());
    ByteArray* first = buffer->Buffer().Get();
    for (int i = 0; i < 63; ++i)
        buffer->WriteByte(uint8_t(i));
    EXPECT_EQ(first, buffer->Buffer().Get()) << "63 bytes keep the array";
    buffer->WriteByte(63);
    EXPECT_EQ(96, buffer->Length()) << "the 64th byte grows it first";
    EXPECT_EQ(64u, buffer->Position());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(uint8_t(i), buffer->Buffer()->begin()[i]);

    Ref<NetworkByteBuffer> four = New<NetworkByteBuffer>();
    for (int i = 0; i < 62; ++i)
        four->WriteByte(0);
    four->WriteByte4(1, 2, 3, 4);
    EXPECT_EQ(96, four->Length()) << "one growth step holds the 66 bytes";
    EXPECT_EQ(66u, four->Position());
    EXPECT_EQ(4, four->Buffer()->begin()[65]);

    // An adopted empty array still grows.
    Ref<NetworkByteBuffer> empty = New<NetworkByteBuffer>(ScriptRuntime::NewArray<uint8_t>(0));
    empty->WriteByte(9);
    EXPECT_GT(empty->Length(), 0);
    EXPECT_EQ(9, empty->Buffer()->begin()[0]);
}

TEST_F(NetworkByteBufferTest, ReadsPastTheEndRaiseAndKeepThePosition)
{
    Ref<NetworkByteBuffer> buffer = New<NetworkByteBuffer>(Bytes({1, 2, 3}));
    Ref<ByteArray> dest = ScriptRuntime::NewArray<uint8_t>(8);
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { buffer->ReadBytes(dest, 4); }));
    EXPECT_EQ(0u, buffer->Position());
    buffer->ReadBytes(dest, 0);
    EXPECT_EQ(0u, buffer->Position()) << "no bytes move nothing";
    buffer->ReadBytes(dest, 3);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), Contents(dest.Get(), 3));
    buffer->ReadBytes(dest, 0);
    EXPECT_EQ(3u, buffer->Position()) << "no bytes at the end succeed";
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { buffer->ReadByte(); }));
    EXPECT_EQ(3u, buffer->Position());
    // A destination too small for the count is refused before anything is copied.
    buffer->SeekZero();
    Ref<ByteArray> small = ScriptRuntime::NewArray<uint8_t>(1);
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { buffer->ReadBytes(small, 2); }));
    EXPECT_EQ(0u, buffer->Position());
}

TEST_F(NetworkByteBufferTest, WritesCopyOnlyTheCountAndSeekZeroKeepsTheBytes)
{
    Ref<NetworkByteBuffer> buffer = New<NetworkByteBuffer>();
    buffer->WriteBytes(Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 3);
    EXPECT_EQ(3u, buffer->Position());
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 0}), Contents(buffer->Buffer().Get(), 4));
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { buffer->WriteBytes(Bytes({1, 2}), 3); }))
        << "a count beyond the source is refused";
    EXPECT_EQ(3u, buffer->Position());
    buffer->SeekZero();
    EXPECT_EQ(0u, buffer->Position());
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), Contents(buffer->Buffer().Get(), 3)) << "the bytes stay";
}

TEST_F(NetworkByteBufferTest, FinishMessageStoresThePayloadLengthLittleEndian)
{
    struct Case
    {
        int position;
        uint8_t low, high;
    };
    for (const Case& c : {Case{4, 0, 0}, Case{300, 0x28, 0x01}, Case{65539, 0xFF, 0xFF}})
    {
        Ref<NetworkByteBuffer> buffer = New<NetworkByteBuffer>();
        for (int i = 0; i < c.position; ++i)
            buffer->WriteByte(0xAA);
        buffer->FinishMessage();
        EXPECT_EQ(uint32_t(c.position), buffer->Position()) << "the position stays";
        EXPECT_EQ(c.low, buffer->Buffer()->begin()[0]) << c.position;
        EXPECT_EQ(c.high, buffer->Buffer()->begin()[1]) << c.position;
        EXPECT_EQ(0xAA, buffer->Buffer()->begin()[2]);
    }
}
} // namespace NetworkByteBufferTests
