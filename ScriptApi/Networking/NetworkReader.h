#pragma once
// The wire encoding of the high-level package, reading side (the layout is in
// NetworkWriter.h). Every read checks the bytes left and raises IndexOutOfRangeException
// when they do not hold the value; malformed packed integers cannot be told apart, so
// every first byte from 251 to 255 reads as the five-byte form.

#include <cstdint>

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/Networking/NetworkByteBuffer.h"
#include "ScriptApi/Networking/NetworkIds.h"

namespace NuvroEngine::Networking
{
class NetworkWriter;

class NetworkReader : public ScriptRuntime::Object
{
public:
    static constexpr uint32_t kInitialScratch = 1024;
    static constexpr uint32_t kMaxStringBytes = 32768;

    void ctor(Ref<ByteArray> data);
    // Over the writer's whole storage array, so Length is its capacity.
    void ctor(Ref<NetworkWriter> writer);

    uint32_t Position() const { return m_Buffer->Position(); }
    int32_t Length() const { return m_Buffer->Length(); }
    uint32_t Remaining() const { return m_Buffer->Remaining(); }
    void SeekZero() { m_Buffer->SeekZero(); }
    void Replace(Ref<ByteArray> data) { m_Buffer->Replace(std::move(data)); }

    uint8_t ReadByte() { return m_Buffer->ReadByte(); }
    bool ReadBool() { return m_Buffer->ReadByte() == 1; }
    int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
    uint16_t ReadUInt16()
    {
        const uint8_t* bytes = m_Buffer->Take(2);
        return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    uint32_t ReadUInt32();
    float ReadSingle();
    uint32_t ReadPackedUInt32()
    {
        const uint32_t a = ReadByte();
        if (a <= 240)
            return a;
        const uint32_t b = ReadByte();
        if (a <= 248)
            return (a - 241) * 256 + b + 240;
        const uint32_t c = ReadByte();
        if (a == 249)
            return b * 256 + c + 2288;
        const uint32_t d = ReadByte();
        if (a == 250)
            return b + c * 256 + d * 65536;
        const uint32_t e = ReadByte();
        return b + c * 256 + d * 65536 + e * 16777216;
    }
    NetworkObjectId ReadObjectId() { return NetworkObjectId::Of(ReadPackedUInt32()); }
    NetworkSceneObjectId ReadSceneObjectId() { return NetworkSceneObjectId::Of(ReadPackedUInt32()); }
    Ref<System::String> ReadString();
    // A negative count raises IndexOutOfRangeException and reads nothing.
    Ref<ByteArray> ReadBytes(int32_t count);
    Ref<ByteArray> ReadSizedBytes();
    Vector2 ReadVector2();
    Vector3 ReadVector3();
    Quaternion ReadQuaternion();
    NetworkAssetId ReadAssetId();
    Ref<System::String> ToString() const { return m_Buffer->ToString(); }

    // The class-wide string scratch: its size, and a reset to the first size.
    static uint32_t ScratchLength();
    static void ResetForTests();

    Ref<NetworkByteBuffer> m_Buffer;
};
} // namespace NuvroEngine::Networking
