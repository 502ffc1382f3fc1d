// The wire encoding: golden bytes of packed integers, strings, frames and values, each
// read back; the string and byte-array limits; the reader over a writer's storage; and
// truncated input, which every read refuses with the index error.

#include "ScriptApi/Networking/NetworkWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"

namespace NetworkWriterTests
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using Octets = std::vector<uint8_t>;

class NetworkEncodingTest : public NetworkingScriptTest
{
protected:
    // Goes through ToArray, so expectations cover the bytes up to the position and not the spare
    // storage behind it.
    static Octets Written(const Ref<NetworkWriter>& writer) { return Contents(writer->ToArray().Get()); }
    // Reads from literal bytes, so an error made alike in writer and reader can't cancel itself
    // out.
    static Ref<NetworkReader> ReaderOf(const Octets& bytes) { return New<NetworkReader>(Bytes(bytes)); }
};

TEST_F(NetworkEncodingTest, PackedIntegersTakeTheirGoldenBytesAndReadBack)
{
    struct Case
    {
        uint32_t value;
        Octets bytes;
    };
    // The values sit on both sides of each change of form. 2287 - 240 = 2047 = 0x7FF gives 7 + 241
    // = 248 and 255; 67823 - 2288 = 65535 gives 255, 255; 67824 is 0x0108F0, stored low byte first
    // as 240, 8, 1.
    const Case cases[] = {
        {0, {0}},
        {240, {240}},
        {241, {241, 1}},
        {2287, {248, 255}},
        {2288, {249, 0, 0}},
        {67823, {249, 255, 255}},
        {67824, {250, 240, 8, 1}},
        {16777215, {250, 255, 255, 255}},
        {16777216, {251, 0, 0, 0, 1}},
        {0xFFFFFFFF, {251, 255, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        Ref<NetworkWriter> writer = New<NetworkWriter>();
        writer->WritePackedUInt32(c.value);
        EXPECT_EQ(c.bytes, Written(writer)) << c.value;
        Ref<NetworkReader> reader = ReaderOf(c.bytes);
        EXPECT_EQ(c.value, reader->ReadPackedUInt32()) << c.value;
        // Shows that the reader took exactly the bytes of that form; a wrong length would shift
        // every later field.
        EXPECT_EQ(c.bytes.size(), reader->Position());
    }
    // Every first byte from 251 up reads as the five-byte form.
    EXPECT_EQ(1u, ReaderOf({252, 1, 0, 0, 0})->ReadPackedUInt32());
    // Four different bytes show the order: 1 is the lowest, so the value is 0x04030201.
    EXPECT_EQ(0x04030201u, ReaderOf({255, 1, 2, 3, 4})->ReadPackedUInt32());
}

TEST_F(NetworkEncodingTest, FixedWidthValuesAreLittleEndian)
{
    Ref<NetworkWriter> writer = New<NetworkWriter>();
    writer->WriteByte(0xAB);
    writer->WriteBool(true);
    writer->WriteBool(false);
    // As 16 bits -2 is 0xFFFE, so FE comes first. The 32-bit -2 below adds two more FF bytes.
    writer->WriteInt16(-2);
    writer->WriteUInt16(0x1234);
    writer->WriteInt32(-2);
    writer->WriteUInt32(0x12345678);
    writer->WriteSingle(1.0f);
    // Ids use the packed form: 300 - 240 = 60 gives 241, 60, while 7 fits in a single byte.
    writer->WriteObjectId(NetworkObjectId::Of(300));
    writer->WriteSceneObjectId(NetworkSceneObjectId::Of(7));
    const Octets expected = {0xAB, 1, 0, 0xFE, 0xFF, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 241, 60, 7};
    EXPECT_EQ(expected, Written(writer));

    Ref<NetworkReader> reader = ReaderOf(expected);
    EXPECT_EQ(0xAB, reader->ReadByte());
    EXPECT_TRUE(reader->ReadBool());
    EXPECT_FALSE(reader->ReadBool());
    EXPECT_EQ(-2, reader->ReadInt16());
    EXPECT_EQ(0x1234, reader->ReadUInt16());
    EXPECT_EQ(-2, reader->ReadInt32());
    EXPECT_EQ(0x12345678u, reader->ReadUInt32());
    EXPECT_EQ(1.0f, reader->ReadSingle());
    EXPECT_EQ(300u, reader->ReadObjectId().Value());
    EXPECT_EQ(7u, reader->ReadSceneObjectId().Value());
    // The writer emits just 0 and 1 for a bool, so any other byte has to come from elsewhere, and
    // 2 reads as false.
    EXPECT_FALSE(ReaderOf({2})->ReadBool()) << "only exactly 1 is true";
}

TEST_F(NetworkEncodingTest, VectorsRotationsAndAssetIdsKeepTheirOrder)
{
    Ref<NetworkWriter> writer = New<NetworkWriter>();
    // Each component in this test has its own value from 1 to 9, so two swapped ones would show.
    writer->WriteVector2({1.0f, 2.0f});
    writer->WriteVector3({3.0f, 4.0f, 5.0f});
    NuvroEngine::Quaternion rotation;
    rotation.x = 6.0f;
    rotation.y = 7.0f;
    rotation.z = 8.0f;
    rotation.w = 9.0f;
    writer->WriteQuaternion(rotation);
    NetworkAssetId asset = {};
    for (int i = 0; i < 16; ++i)
        asset.m_Bytes[size_t(i)] = uint8_t(i + 1);
    writer->WriteAssetId(asset);
    const Octets bytes = Written(writer);
    // An assertion that stops the test, because the lines below index into these 52 bytes.
    ASSERT_EQ(size_t(8 + 12 + 16 + 16), bytes.size());
    EXPECT_EQ((Octets{0x00, 0x00, 0x80, 0x3F}), Octets(bytes.begin(), bytes.begin() + 4));
    // The asset id starts after the two vectors and the rotation: 8 + 12 + 16 = 36, and ends at
    // 51.
    EXPECT_EQ(1, bytes[36]) << "asset byte 0 first";
    EXPECT_EQ(16, bytes[51]);

    Ref<NetworkReader> reader = ReaderOf(bytes);
    const NuvroEngine::Vector2 flat = reader->ReadVector2();
    const NuvroEngine::Vector3 point = reader->ReadVector3();
    const NuvroEngine::Quaternion turned = reader->ReadQuaternion();
    EXPECT_EQ(2.0f, flat.y);
    EXPECT_EQ(5.0f, point.z);
    EXPECT_EQ(6.0f, turned.x);
    EXPECT_EQ(9.0f, turned.w);
    EXPECT_TRUE(reader->ReadAssetId() == asset);
}

TEST_F(NetworkEncodingTest, StringsCarryTheirUtf8CountAndNullArrivesEmpty)
{
    Ref<NetworkWriter> writer = New<NetworkWriter>();
    writer->WriteString(nullptr);
    writer->WriteString(System::String::New(""));
    // Two characters but three bytes, as the accented letter takes C3 A9. The count is therefore
    // 3, the bytes and not the characters.
    writer->WriteString(System::String::New("h\xC3\xA9"));
    EXPECT_EQ((Octets{0, 0, 0, 0, 3, 0, 'h', 0xC3, 0xA9}), Written(writer));
    // Reads the writer's storage directly, with no copy through ToArray.
    Ref<NetworkReader> reader = New<NetworkReader>(writer);
    EXPECT_EQ("", System::String::Utf8Of(reader->ReadString()));
    EXPECT_EQ("", System::String::Utf8Of(reader->ReadString()));
    EXPECT_EQ("h\xC3\xA9", System::String::Utf8Of(reader->ReadString()));

    // A surrogate pair takes four bytes, a lone surrogate the three of U+FFFD.
    Ref<NetworkWriter> wide = New<NetworkWriter>();
    wide->WriteString(System::String::NewUtf16(u"\U0001F600"));
    // Built from a number, because a string literal can't name a lone surrogate.
    wide->WriteString(System::String::NewUtf16(std::u16string(1, char16_t(0xD800))));
    EXPECT_EQ((Octets{4, 0, 0xF0, 0x9F, 0x98, 0x80, 3, 0, 0xEF, 0xBF, 0xBD}), Written(wide));
}

TEST_F(NetworkEncodingTest, StringsOfThirtyTwoKilobytesAreRefusedAndLongOnesGrowTheScratch)
{
    // Each character takes three UTF-8 bytes.
    Ref<NetworkWriter> writer = New<NetworkWriter>();
    // 11000 characters make 33000 bytes, over the limit even though the character count is far
    // below it.
    EXPECT_EQ("System.IndexOutOfRangeException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { writer->WriteString(System::String::NewUtf16(std::u16string(11000, u'\u20AC'))); }));
    // Not even the two count bytes may remain, or the next field would be read as the text.
    EXPECT_EQ(0u, writer->FullPosition()) << "nothing written";

    const std::u16string text(10000, u'\u20AC');
    writer->WriteString(System::String::NewUtf16(text));
    // Two count bytes and 3 * 10000 bytes of text.
    EXPECT_EQ(30002u, writer->FullPosition());
    EXPECT_EQ(30000, writer->AsArray()->begin()[0] | (writer->AsArray()->begin()[1] << 8));
    // Asked of the reader class, not of one reader. The long write has left it at 1024, as the
    // writer encodes into a scratch of its own.
    EXPECT_EQ(1024u, NetworkReader::ScratchLength());
    Ref<NetworkReader> reader = New<NetworkReader>(writer);
    Ref<System::String> back = reader->ReadString();
    EXPECT_TRUE(back->View() == text);
    // Reading the text back needs room for 30000 bytes, so the reader's scratch has grown by now.
    EXPECT_EQ(32768u, NetworkReader::ScratchLength());

    // A received count with bit 15 set is refused after its two bytes.
    Ref<NetworkReader> crafted = ReaderOf({0x00, 0x80, 'a'});
    // The bytes 00 80 are the count 0x8000 = 32768, the smallest one refused, which matches the
    // writer's limit.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { crafted->ReadString(); }));
    EXPECT_EQ(2u, crafted->Position());
}

TEST_F(NetworkEncodingTest, SizedBytesCarryACountAndTooManyMarkTheWriterFailed)
{
    Ref<NetworkWriter> writer = New<NetworkWriter>();
    writer->WriteSizedBytes(nullptr);
    writer->WriteSizedBytes(Bytes({1, 2, 3}), 0);
    // A count below the array's length sends only the front of it: 1 and 2, without the 3.
    writer->WriteSizedBytes(Bytes({1, 2, 3}), 2);
    writer->WriteSizedBytes(Bytes({4}));
    EXPECT_EQ((Octets{0, 0, 0, 0, 2, 0, 1, 2, 1, 0, 4}), Written(writer));
    EXPECT_FALSE(writer->failed());
    // A wrong count is a caller's error and raises, while an array that is merely too long is
    // dropped and flagged.
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { writer->WriteSizedBytes(Bytes({1}), 2); }))
        << "a count beyond the array reads nothing past it";

    const uint32_t before = writer->FullPosition();
    // 70000 bytes are above the 65535 that a 16-bit count can express. The array itself is valid,
    // so the range check passes and the size limit is what stops it.
    writer->WriteSizedBytes(ScriptRuntime::NewArray<uint8_t>(70000));
    EXPECT_EQ(before, writer->FullPosition()) << "nothing at all is written";
    EXPECT_TRUE(writer->failed());
    EXPECT_TRUE(LogHas(0, "70000")) << LogText();
    // The flag is cleared through the rewind inside StartMessage.
    writer->StartMessage(5);
    EXPECT_FALSE(writer->failed()) << "a new message starts clean";

    // Two arrays in a row: a zero count that yields an empty array and not null, then a count of 2
    // with 7 and 8.
    Ref<NetworkReader> reader = ReaderOf({0, 0, 2, 0, 7, 8});
    EXPECT_EQ(0, reader->ReadSizedBytes()->Length());
    EXPECT_EQ((Octets{7, 8}), Contents(reader->ReadSizedBytes().Get()));
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { reader->ReadBytes(-1); }));
}

TEST_F(NetworkEncodingTest, AFrameHoldsItsPayloadLengthAndType)
{
    Ref<NetworkWriter> writer = New<NetworkWriter>();
    writer->StartMessage(5);
    writer->WriteUInt32(7);
    writer->FinishMessage();
    // The length is 4, the payload alone, without the four bytes of length and type before it.
    EXPECT_EQ((Octets{4, 0, 5, 0, 7, 0, 0, 0}), Written(writer));
    writer->StartMessage(-2);
    writer->FinishMessage();
    // The second frame is shorter than the first. Its contents end at the new position, so the old
    // payload doesn't show, and a message without payload has length 0.
    EXPECT_EQ((Octets{0, 0, 0xFE, 0xFF}), Written(writer)) << "a rewound writer starts over";
}

TEST_F(NetworkEncodingTest, AReaderOverAWriterSeesItsWholeStorage)
{
    Ref<NetworkWriter> writer = New<NetworkWriter>();
    writer->WriteByte(1);
    writer->WriteByte(2);
    writer->WriteByte(3);
    Ref<NetworkReader> reader = New<NetworkReader>(writer);
    // The reader's length is that of the whole array, not of the three bytes written, so the end
    // of the data has to be known from a count or a frame length.
    EXPECT_EQ(64, reader->Length());
    reader->ReadBytes(3);
    EXPECT_EQ(0, reader->ReadByte()) << "the storage beyond the position reads as zero";
    // The segment is what keeps both facts: three valid bytes in an array of 64.
    EXPECT_EQ(3, writer->AsArraySegment().m_Count);
    EXPECT_EQ(64, writer->AsArraySegment().m_Array->Length());

    // Starts at 3 because three bytes are already written, and so ends at a position of exactly
    // 40000.
    for (int i = 3; i < 40000; ++i)
        writer->WriteByte(0);
    // 40000 doesn't fit in a signed 16-bit value and wraps: 40000 - 65536 = -25536. FullPosition
    // is the one to use for sizes.
    EXPECT_EQ(-25536, writer->Position());
    EXPECT_EQ(40000u, writer->FullPosition());
}

TEST_F(NetworkEncodingTest, TruncatedInputIsRefusedByEveryRead)
{
    struct Case
    {
        const char* name;
        Octets bytes;
        std::function<void(NetworkReader&)> read;
    };
    // Each input stops short of what its read needs. The string promises 5 bytes and has 2, the
    // sized array promises 65535 and has 1, the vector holds only its x, and the asset id has 15
    // of its 16 bytes.
    const Case cases[] = {
        {"byte", {}, [](NetworkReader& r) { r.ReadByte(); }},
        {"uint16", {1}, [](NetworkReader& r) { r.ReadUInt16(); }},
        {"uint32", {1, 2, 3}, [](NetworkReader& r) { r.ReadUInt32(); }},
        {"single", {1, 2, 3}, [](NetworkReader& r) { r.ReadSingle(); }},
        {"packed two", {241}, [](NetworkReader& r) { r.ReadPackedUInt32(); }},
        {"packed three", {249, 1}, [](NetworkReader& r) { r.ReadPackedUInt32(); }},
        {"packed five", {251, 1, 2, 3}, [](NetworkReader& r) { r.ReadPackedUInt32(); }},
        {"string", {5, 0, 'a', 'b'}, [](NetworkReader& r) { r.ReadString(); }},
        {"sized bytes", {0xFF, 0xFF, 1}, [](NetworkReader& r) { r.ReadSizedBytes(); }},
        {"bytes", {1}, [](NetworkReader& r) { r.ReadBytes(2); }},
        {"vector3", {0, 0, 0x80, 0x3F}, [](NetworkReader& r) { r.ReadVector3(); }},
        {"asset id", Octets(15, 1), [](NetworkReader& r) { r.ReadAssetId(); }},
    };
    for (const Case& c : cases)
    {
        Ref<NetworkReader> reader = ReaderOf(c.bytes);
        EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { c.read(*reader.Get()); })) << c.name;
        // A refused read may already have taken its count or first byte, so the position is not
        // expected to be 0, only never past the end.
        EXPECT_LE(reader->Position(), c.bytes.size()) << c.name;
    }
}
} // namespace NetworkWriterTests
