#pragma once
// The wire encoding of the high-level package, writing side. Values are little-endian;
// ids and small counts use the packed unsigned integer (1 to 5 bytes: 0-240 as is,
// 241-248 a high part and a byte, 249 two bytes high first, 250 three bytes and 251 four
// bytes low first). Strings and byte arrays carry a 16-bit count. A message frame is a
// 16-bit payload length, a 16-bit type, then the payload:
//   0: length (bytes after offset 4)   2: type   4: payload

#include <cstdint>

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/Networking/NetworkByteBuffer.h"
#include "ScriptApi/Networking/NetworkIds.h"

namespace NuvroEngine::Networking
{
// A view of the first count bytes of an array.
struct ByteSegment
{
    Ref<ByteArray> m_Array;
    int32_t m_Offset;
    int32_t m_Count;
};

class NetworkWriter : public ScriptRuntime::Object
{
public:
    // Strings of this many UTF-8 bytes or more are refused.
    static constexpr uint32_t kMaxStringBytes = 32768;
    // A sized byte array holds at most this many bytes.
    static constexpr int32_t kMaxSizedBytes = 65535;

    void ctor();
    void ctor(Ref<ByteArray> data);

    // The position cut to 16 bits, so positions above 32767 come back negative.
    int16_t Position() const { return static_cast<int16_t>(m_Buffer->Position()); }
    uint32_t FullPosition() const { return m_Buffer->Position(); }
    Ref<ByteArray> ToArray() const;
    Ref<ByteArray> AsArray() const { return m_Buffer->Buffer(); }
    ByteSegment AsArraySegment() const;
    void SeekZero();
    Ref<NetworkByteBuffer> Buffer() const { return m_Buffer; }

    void WriteByte(uint8_t value) { m_Buffer->WriteByte(value); }
    void WriteBool(bool value) { m_Buffer->WriteByte(value ? 1 : 0); }
    void WriteInt16(int16_t value) { WriteUInt16(static_cast<uint16_t>(value)); }
    void WriteUInt16(uint16_t value) { m_Buffer->WriteByte2(static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)); }
    void WriteInt32(int32_t value) { WriteUInt32(static_cast<uint32_t>(value)); }
    void WriteUInt32(uint32_t value)
    {
        m_Buffer->WriteByte4(static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF), static_cast<uint8_t>((value >> 16) & 0xFF),
                             static_cast<uint8_t>(value >> 24));
    }
    void WriteSingle(float value);
    void WritePackedUInt32(uint32_t value)
    {
        if (value <= 240)
            m_Buffer->WriteByte(static_cast<uint8_t>(value));
        else if (value <= 2287)
            m_Buffer->WriteByte2(static_cast<uint8_t>(((value - 240) >> 8) + 241), static_cast<uint8_t>((value - 240) & 0xFF));
        else if (value <= 67823)
        {
            m_Buffer->WriteByte(249);
            m_Buffer->WriteByte2(static_cast<uint8_t>(((value - 2288) >> 8) & 0xFF), static_cast<uint8_t>((value - 2288) & 0xFF));
        }
        else if (value <= 16777215)
            m_Buffer->WriteByte4(250, static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF), static_cast<uint8_t>((value >> 16) & 0xFF));
        else
        {
            m_Buffer->WriteByte(251);
            WriteUInt32(value);
        }
    }
    void WriteObjectId(NetworkObjectId value) { WritePackedUInt32(value.m_Value); }
    void WriteSceneObjectId(NetworkSceneObjectId value) { WritePackedUInt32(value.m_Value); }
    // 32768 or more UTF-8 bytes raise IndexOutOfRangeException before anything is written.
    void WriteString(Ref<System::String> value);
    // 65536 bytes or more write nothing, log, and mark the writer failed.
    void WriteSizedBytes(Ref<ByteArray> data, int32_t count);
    void WriteSizedBytes(Ref<ByteArray> data);
    void WriteVector2(Vector2 value);
    void WriteVector3(Vector3 value);
    void WriteQuaternion(Quaternion value);
    void WriteAssetId(NetworkAssetId value);

    // Rewinds, writes the length placeholder and the type, and clears a failure.
    void StartMessage(int16_t type);
    void FinishMessage() { m_Buffer->FinishMessage(); }

    // Whether a field was dropped since the last StartMessage or SeekZero: such a message
    // would reach its receiver with every later field shifted, so it is not sent.
    bool failed() const { return m_Failed; }

    Ref<NetworkByteBuffer> m_Buffer;
    bool m_Failed;
};
} // namespace NuvroEngine::Networking
