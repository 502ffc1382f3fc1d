#pragma once
// The growable byte array with a cursor under every writer and reader of the package and
// under the reassembly of fragmented messages. It knows one thing of message formats:
// FinishMessage fills the 16-bit little-endian payload length in bytes 0 and 1 of the
// 4-byte header (length, type, then the payload).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine::Networking
{
using ScriptRuntime::Ref;
using ByteArray = ScriptRuntime::Array<uint8_t>;

class NetworkByteBuffer : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kInitialSize = 64;
    // Above this, every growth step logs a warning.
    static constexpr uint32_t kLargeBufferWarning = 0x8000000;
    // The capacity an adopted empty array grows to, since 1.5 times 0 stays 0.
    static constexpr uint32_t kMinimumGrowth = 64;

    void ctor();
    // Adopts the array without copying it.
    void ctor(Ref<ByteArray> data);

    uint32_t Position() const { return m_Pos; }
    int32_t Length() const { return m_Buffer.Get() != nullptr ? m_Buffer->Length() : 0; }
    Ref<ByteArray> Buffer() const { return m_Buffer; }
    uint8_t* Data() { return m_Buffer->begin(); }

    // Reading past the end raises IndexOutOfRangeException and leaves the position.
    uint8_t ReadByte()
    {
        if (m_Pos >= static_cast<uint32_t>(Length()))
            RaiseReadPastEnd(1);
        return m_Buffer->begin()[m_Pos++];
    }
    void ReadBytes(Ref<ByteArray> dest, uint32_t count);
    // The count bytes at the position, after the same check; the position advances.
    const uint8_t* Take(uint32_t count)
    {
        if (uint64_t(m_Pos) + count > uint64_t(Length()))
            RaiseReadPastEnd(count);
        const uint8_t* bytes = m_Buffer->begin() + m_Pos;
        m_Pos += count;
        return bytes;
    }
    uint32_t Remaining() const { return static_cast<uint32_t>(Length()) - m_Pos; }

    // Room for count more bytes at the position; grows by half, as often as needed.
    void EnsureSpace(uint32_t count)
    {
        if (uint64_t(m_Pos) + count >= uint64_t(Length()))
            Grow(count);
    }
    void WriteByte(uint8_t value)
    {
        EnsureSpace(1);
        m_Buffer->begin()[m_Pos++] = value;
    }
    void WriteByte2(uint8_t value0, uint8_t value1)
    {
        EnsureSpace(2);
        uint8_t* at = m_Buffer->begin() + m_Pos;
        at[0] = value0;
        at[1] = value1;
        m_Pos += 2;
    }
    void WriteByte4(uint8_t value0, uint8_t value1, uint8_t value2, uint8_t value3)
    {
        EnsureSpace(4);
        uint8_t* at = m_Buffer->begin() + m_Pos;
        at[0] = value0;
        at[1] = value1;
        at[2] = value2;
        at[3] = value3;
        m_Pos += 4;
    }
    // Copies the first count bytes of src; a count beyond src raises IndexOutOfRangeException.
    void WriteBytes(Ref<ByteArray> src, uint16_t count);
    void WriteRaw(const uint8_t* bytes, uint32_t count);
    void FinishMessage();
    void SeekZero() { m_Pos = 0; }
    void Replace(Ref<ByteArray> data);
    Ref<System::String> ToString() const;

    Ref<ByteArray> m_Buffer;
    uint32_t m_Pos;

private:
    void Grow(uint32_t count);
    [[noreturn]] void RaiseReadPastEnd(uint32_t count) const;
};
} // namespace NuvroEngine::Networking
