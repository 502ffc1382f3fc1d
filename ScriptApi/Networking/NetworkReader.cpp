/*
 * Decodes numbers, strings, byte arrays and math types from a NetworkByteBuffer. The reads go
 * through m_Buffer, whose Take hands back a pointer to the next bytes, so the position is shared
 * state and calls must follow the order in which the values were written. Larger reads are built
 * from smaller ones: the vectors from ReadSingle, which itself rests on ReadUInt32. ReadString
 * also uses one scratch vector shared by all readers. The block at the end registers the class
 * with the script runtime.
 */
#include "ScriptApi/Networking/NetworkReader.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkWriter.h"

namespace NuvroEngine::Networking
{
namespace
{
// The class-wide scratch strings are read into: doubled as longer strings arrive and kept
// at its largest.
std::vector<uint8_t>& ReaderStringScratch()
{
    // Built on the first call, so it does not depend on the order in which other statics are
    // initialised.
    static std::vector<uint8_t> scratch(NetworkReader::kInitialScratch);
    return scratch;
}
} // namespace

uint32_t NetworkReader::ScratchLength()
{
    return static_cast<uint32_t>(ReaderStringScratch().size());
}

void NetworkReader::ResetForTests()
{
    // Swapping with a fresh vector also gives the grown storage back; a plain resize would keep
    // the capacity.
    std::vector<uint8_t>(kInitialScratch).swap(ReaderStringScratch());
}

void NetworkReader::ctor(Ref<ByteArray> data)
{
    m_Buffer = ScriptRuntime::New<NetworkByteBuffer>(std::move(data));
}

void NetworkReader::ctor(Ref<NetworkWriter> writer)
{
    // The writer is dereferenced below, so null must be refused first.
    if (writer.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("writer").Get());
    m_Buffer = ScriptRuntime::New<NetworkByteBuffer>(writer->AsArray());
}

uint32_t NetworkReader::ReadUInt32()
{
    const uint8_t* bytes = m_Buffer->Take(4);
    // Lowest byte first: 01 02 00 00 gives 1 + 2 * 256 = 513. Each byte is widened to unsigned
    // before its shift, as a top byte of 128 or more shifted by 24 would not fit a signed int.
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

float NetworkReader::ReadSingle()
{
    // The four bytes are taken as the raw bits of the float, with no numeric conversion.
    return NetworkCompat::FloatFromBits(ReadUInt32());
}

Ref<System::String> NetworkReader::ReadString()
{
    // The prefix counts bytes, not characters, and is consumed even when the length is then
    // refused.
    const uint16_t count = ReadUInt16();
    if (count == 0)
        return System::String::Empty();
    // The longest string accepted is 32767 bytes, which also bounds how far the scratch can grow.
    if (count >= kMaxStringBytes)
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "a received string is too long, bytes: " + std::to_string(count));
    std::vector<uint8_t>& scratch = ReaderStringScratch();
    if (scratch.size() < count)
    {
        // From 1024, a 3000-byte string doubles the length to 2048 and then 4096. The loop relies
        // on the scratch never being empty, since doubling zero would not end.
        size_t length = scratch.size();
        while (length < count)
            length *= 2;
        // The old contents need no copying, as the bytes of this string overwrite them.
        scratch.assign(length, 0);
    }
    std::memcpy(scratch.data(), m_Buffer->Take(count), count);
    // Invalid sequences become U+FFFD, as the UTF-8 encoding replaces them.
    return System::String::New(std::string_view(reinterpret_cast<const char*>(scratch.data()), count));
}

Ref<ByteArray> NetworkReader::ReadBytes(int32_t count)
{
    if (count < 0)
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "a negative byte count: " + std::to_string(count));
    // The bytes are checked before the array is made, so a crafted count allocates nothing.
    const uint8_t* bytes = m_Buffer->Take(static_cast<uint32_t>(count));
    Ref<ByteArray> result = ScriptRuntime::NewArray<uint8_t>(count);
    // An empty read returns an empty array and skips memcpy, which needs valid pointers even for
    // zero bytes.
    if (count > 0)
        std::memcpy(result->begin(), bytes, static_cast<size_t>(count));
    return result;
}

Ref<ByteArray> NetworkReader::ReadSizedBytes()
{
    // The 16-bit prefix allows up to 65535 bytes and can never become a negative count for
    // ReadBytes. A zero prefix gives an empty array, not null.
    const uint16_t count = ReadUInt16();
    if (count == 0)
        return ScriptRuntime::NewArray<uint8_t>(0);
    return ReadBytes(count);
}

Vector2 NetworkReader::ReadVector2()
{
    // The order of the statements is the wire order, since each read moves the buffer on.
    Vector2 value;
    value.x = ReadSingle();
    value.y = ReadSingle();
    return value;
}

Vector3 NetworkReader::ReadVector3()
{
    Vector3 value;
    value.x = ReadSingle();
    value.y = ReadSingle();
    value.z = ReadSingle();
    return value;
}

Quaternion NetworkReader::ReadQuaternion()
{
    Quaternion value;
    value.x = ReadSingle();
    value.y = ReadSingle();
    value.z = ReadSingle();
    value.w = ReadSingle();
    return value;
}

NetworkAssetId NetworkReader::ReadAssetId()
{
    NetworkAssetId value;
    // The id is copied as raw bytes, with no length prefix and no byte swapping.
    std::memcpy(value.m_Bytes.data(), m_Buffer->Take(NetworkAssetId::kByteCount), NetworkAssetId::kByteCount);
    return value;
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(NetworkReader, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkReader")
{
    c.Field("m_Buffer", &NetworkReader::m_Buffer, ScriptRuntime::kFieldPrivate);
    // The casts pick one constructor overload each; both are registered under the same name.
    c.Method(".ctor", static_cast<void (NetworkReader::*)(Ref<ByteArray>)>(&NetworkReader::ctor));
    c.Method(".ctor", static_cast<void (NetworkReader::*)(Ref<NetworkWriter>)>(&NetworkReader::ctor));
    c.Method("get_Position", &NetworkReader::Position);
    c.Method("get_Length", &NetworkReader::Length);
    c.Method("SeekZero", &NetworkReader::SeekZero);
    c.Method("Replace", &NetworkReader::Replace);
    c.Method("ReadByte", &NetworkReader::ReadByte);
    c.Method("ReadBool", &NetworkReader::ReadBool);
    c.Method("ReadInt16", &NetworkReader::ReadInt16);
    c.Method("ReadUInt16", &NetworkReader::ReadUInt16);
    c.Method("ReadInt32", &NetworkReader::ReadInt32);
    c.Method("ReadUInt32", &NetworkReader::ReadUInt32);
    c.Method("ReadSingle", &NetworkReader::ReadSingle);
    c.Method("ReadPackedUInt32", &NetworkReader::ReadPackedUInt32);
    c.Method("ReadObjectId", &NetworkReader::ReadObjectId);
    c.Method("ReadSceneObjectId", &NetworkReader::ReadSceneObjectId);
    c.Method("ReadString", &NetworkReader::ReadString);
    c.Method("ReadBytes", &NetworkReader::ReadBytes);
    c.Method("ReadSizedBytes", &NetworkReader::ReadSizedBytes);
    c.Method("ReadVector2", &NetworkReader::ReadVector2);
    c.Method("ReadVector3", &NetworkReader::ReadVector3);
    c.Method("ReadQuaternion", &NetworkReader::ReadQuaternion);
    c.Method("ReadAssetId", &NetworkReader::ReadAssetId);
    c.Method("ToString", &NetworkReader::ToString);
}
