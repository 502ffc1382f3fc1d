/*
 * Encodes text, byte arrays and compound values on top of the fixed-width writes of the header,
 * all appending to one NetworkByteBuffer. A message is built by StartMessage, then the field
 * writes, then FinishMessage, and StartMessage discards whatever the writer held. Limits are
 * checked before a count is written, so a refused value leaves no partial bytes: a string that is
 * too long raises, while an array that is too long sets a flag that stays until the next rewind.
 * Text beyond ASCII is measured first and then encoded through one scratch array shared by all
 * writers.
 */
#include "ScriptApi/Networking/NetworkWriter.h"

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/LogFilter.h"

namespace NuvroEngine::Networking
{
namespace
{
// Lies in the three-byte range, so each lone surrogate costs three bytes: EF BF BD.
constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-8 of UTF-16 text, a lone surrogate becoming U+FFFD. With no output only the bytes
// are counted.
size_t EncodeUtf8(std::u16string_view text, uint8_t* out)
{
    size_t count = 0;
    // Counts whether or not it stores. The measuring pass and the writing pass therefore take the
    // same path and can't disagree on the length.
    auto put = [&](uint32_t byte) {
        if (out != nullptr)
            out[count] = static_cast<uint8_t>(byte);
        ++count;
    };
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t code = text[i];
        // The bound is tested before the next unit is read. A high surrogate that ends the text
        // fails it and falls to the replacement branch.
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        {
            // Each half carries ten bits above 0x10000. For D83D DE00 that is 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // Skips the low half, which would otherwise be met on the next turn and replaced as a
            // lone surrogate.
            ++i;
        }
        else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))
            code = kReplacement;
        if (code < 0x80)
            put(code);
        else if (code < 0x800)
        {
            put(0xC0 | (code >> 6));
            put(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            // The euro sign, 0x20AC, gives E2 82 AC: the top four bits, then two groups of six.
            put(0xE0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
        else
        {
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
    }
    return count;
}

// The class-wide scratch into which strings are encoded before they are copied.
std::vector<uint8_t>& WriterStringScratch()
{
    // Allocated on first use. WriteString lets at most 32767 bytes through to it, so it never has
    // to grow.
    static std::vector<uint8_t> scratch(NetworkWriter::kMaxStringBytes);
    return scratch;
}
} // namespace

void NetworkWriter::ctor()
{
    m_Buffer = ScriptRuntime::New<NetworkByteBuffer>();
}

void NetworkWriter::ctor(Ref<ByteArray> data)
{
    m_Buffer = ScriptRuntime::New<NetworkByteBuffer>(std::move(data));
}

Ref<ByteArray> NetworkWriter::ToArray() const
{
    const uint32_t count = m_Buffer->Position();
    Ref<ByteArray> copy = ScriptRuntime::NewArray<uint8_t>(count);
    // An empty array may have no storage to point at, so memcpy is not called for zero bytes.
    if (count > 0)
        std::memcpy(copy->begin(), m_Buffer->Data(), count);
    return copy;
}

ByteSegment NetworkWriter::AsArraySegment() const
{
    // Shares the writer's array instead of copying it, so later writes can show through, unlike
    // with ToArray. The count comes from the full position: at 40000 bytes it is 40000, where
    // Position() gives -25536.
    return ByteSegment{m_Buffer->Buffer(), 0, static_cast<int32_t>(m_Buffer->Position())};
}

void NetworkWriter::SeekZero()
{
    m_Buffer->SeekZero();
    // The dropped field belonged to the content just discarded, so the failure goes with it.
    m_Failed = false;
}

void NetworkWriter::WriteSingle(float value)
{
    WriteUInt32(NetworkCompat::BitsFromFloat(value));
}

void NetworkWriter::WriteString(Ref<System::String> value)
{
    if (value.Get() == nullptr)
    {
        // Null is sent as a count of 0, the same bytes as an empty string, so the receiver can't
        // tell the two apart.
        WriteUInt16(0);
        return;
    }
    const std::u16string_view text = value->View();
    bool ascii = true;
    for (char16_t unit : text)
        ascii = ascii && unit < 0x80;
    const size_t count = ascii ? text.size() : EncodeUtf8(text, nullptr);
    // The limit is on encoded bytes, but the message quotes characters: 11000 euro signs make
    // 33000 bytes and are refused with 11000 in the text. Accepted counts stay below 32768 and
    // leave bit 15 of the count clear.
    if (count >= kMaxStringBytes)
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException",
                                            "the string is too long to be sent, characters: " + std::to_string(value->Length()));
    WriteUInt16(static_cast<uint16_t>(count));
    if (ascii)
    {
        // Plain ASCII is its own UTF-8: the units go straight into the buffer.
        m_Buffer->EnsureSpace(static_cast<uint32_t>(count));
        // Taken only after EnsureSpace, since making room may move the storage.
        uint8_t* at = m_Buffer->Data() + m_Buffer->Position();
        for (size_t i = 0; i < count; ++i)
            at[i] = static_cast<uint8_t>(text[i]);
        // The units were stored directly and not through a buffer write, so the position has to be
        // advanced by hand.
        m_Buffer->m_Pos += static_cast<uint32_t>(count);
        return;
    }
    std::vector<uint8_t>& scratch = WriterStringScratch();
    EncodeUtf8(text, scratch.data());
    m_Buffer->WriteRaw(scratch.data(), static_cast<uint32_t>(count));
}

void NetworkWriter::WriteSizedBytes(Ref<ByteArray> data, int32_t count)
{
    // Stands before the range check because that reads the array's length. A null array is sent as
    // empty whatever count says.
    if (data.Get() == nullptr || count == 0)
    {
        WriteUInt16(0);
        return;
    }
    if (count < 0 || count > data->Length())
        ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException",
                                            "count " + std::to_string(count) + " for an array of " + std::to_string(data->Length()));
    // 65535 is the largest value of the 16-bit count; 65536 would be cut to 0 and its bytes then
    // read as later fields.
    if (count > kMaxSizedBytes)
    {
        // Set outside the log test, so the message is marked even when errors are not logged.
        m_Failed = true;
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("a byte array of " + std::to_string(count) + " bytes is too long to be sent, at most 65535 fit");
        return;
    }
    WriteUInt16(static_cast<uint16_t>(count));
    m_Buffer->WriteRaw(data->begin(), static_cast<uint32_t>(count));
}

void NetworkWriter::WriteSizedBytes(Ref<ByteArray> data)
{
    // Read before the call below. Inside its argument list the handle might already have been
    // moved from when the length is taken.
    const int32_t count = data.Get() != nullptr ? data->Length() : 0;
    WriteSizedBytes(std::move(data), count);
}

void NetworkWriter::WriteVector2(Vector2 value)
{
    WriteSingle(value.x);
    WriteSingle(value.y);
}

void NetworkWriter::WriteVector3(Vector3 value)
{
    WriteSingle(value.x);
    WriteSingle(value.y);
    WriteSingle(value.z);
}

void NetworkWriter::WriteQuaternion(Quaternion value)
{
    WriteSingle(value.x);
    WriteSingle(value.y);
    WriteSingle(value.z);
    WriteSingle(value.w);
}

void NetworkWriter::WriteAssetId(NetworkAssetId value)
{
    // Raw bytes without a count, as both sides know the fixed size.
    m_Buffer->WriteRaw(value.m_Bytes.data(), NetworkAssetId::kByteCount);
}

void NetworkWriter::StartMessage(int16_t type)
{
    SeekZero();
    // Reserves the two length bytes at offset 0, which FinishMessage fills once the payload is
    // known. They also put the type at offset 2.
    m_Buffer->WriteByte2(0, 0);
    WriteInt16(type);
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_STRUCT(ByteSegment, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "ByteSegment")
{
    c.Field("array", &ByteSegment::m_Array);
    c.Field("offset", &ByteSegment::m_Offset);
    c.Field("count", &ByteSegment::m_Count);
}

NUVRO_SCRIPT_CLASS(NetworkWriter, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkWriter")
{
    c.Field("m_Buffer", &NetworkWriter::m_Buffer, ScriptRuntime::kFieldPrivate);
    c.Field("m_Failed", &NetworkWriter::m_Failed, ScriptRuntime::kFieldPrivate);
    // The casts pick one overload, since the bare name doesn't say which constructor is meant;
    // WriteSizedBytes needs the same below.
    c.Method(".ctor", static_cast<void (NetworkWriter::*)()>(&NetworkWriter::ctor));
    c.Method(".ctor", static_cast<void (NetworkWriter::*)(Ref<ByteArray>)>(&NetworkWriter::ctor));
    c.Method("get_Position", &NetworkWriter::Position);
    c.Method("ToArray", &NetworkWriter::ToArray);
    c.Method("AsArray", &NetworkWriter::AsArray);
    c.Method("AsArraySegment", &NetworkWriter::AsArraySegment);
    c.Method("SeekZero", &NetworkWriter::SeekZero);
    c.Method("WriteByte", &NetworkWriter::WriteByte);
    c.Method("WriteBool", &NetworkWriter::WriteBool);
    c.Method("WriteInt16", &NetworkWriter::WriteInt16);
    c.Method("WriteUInt16", &NetworkWriter::WriteUInt16);
    c.Method("WriteInt32", &NetworkWriter::WriteInt32);
    c.Method("WriteUInt32", &NetworkWriter::WriteUInt32);
    c.Method("WriteSingle", &NetworkWriter::WriteSingle);
    c.Method("WritePackedUInt32", &NetworkWriter::WritePackedUInt32);
    c.Method("WriteObjectId", &NetworkWriter::WriteObjectId);
    c.Method("WriteSceneObjectId", &NetworkWriter::WriteSceneObjectId);
    c.Method("WriteString", &NetworkWriter::WriteString);
    c.Method("WriteSizedBytes", static_cast<void (NetworkWriter::*)(Ref<ByteArray>, int32_t)>(&NetworkWriter::WriteSizedBytes));
    c.Method("WriteSizedBytes", static_cast<void (NetworkWriter::*)(Ref<ByteArray>)>(&NetworkWriter::WriteSizedBytes));
    c.Method("WriteVector2", &NetworkWriter::WriteVector2);
    c.Method("WriteVector3", &NetworkWriter::WriteVector3);
    c.Method("WriteQuaternion", &NetworkWriter::WriteQuaternion);
    c.Method("WriteAssetId", &NetworkWriter::WriteAssetId);
    c.Method("StartMessage", &NetworkWriter::StartMessage);
    c.Method("FinishMessage", &NetworkWriter::FinishMessage);
    c.Method("get_failed", &NetworkWriter::failed);
}
