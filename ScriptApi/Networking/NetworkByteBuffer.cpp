#include "ScriptApi/Networking/NetworkByteBuffer.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/LogFilter.h"

namespace NuvroEngine::Networking
{
namespace
{
std::string BufferText(const NetworkByteBuffer& buffer)
{
    return "NetworkByteBuffer length " + std::to_string(buffer.Length()) + " position " + std::to_string(buffer.Position());
}

[[noreturn]] void RaiseIndexOutOfRange(const std::string& message)
{
    ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", message);
}

uint32_t GrownCapacity(uint32_t capacity)
{
    return static_cast<uint32_t>(std::ceil(static_cast<float>(capacity) * 1.5f));
}
} // namespace

void NetworkByteBuffer::ctor()
{
    m_Buffer = ScriptRuntime::NewArray<uint8_t>(kInitialSize);
    m_Pos = 0;
}

void NetworkByteBuffer::ctor(Ref<ByteArray> data)
{
    Replace(std::move(data));
}

void NetworkByteBuffer::Replace(Ref<ByteArray> data)
{
    if (data.Get() == nullptr)
        data = ScriptRuntime::NewArray<uint8_t>(0);
    m_Buffer = std::move(data);
    m_Pos = 0;
}

void NetworkByteBuffer::ReadBytes(Ref<ByteArray> dest, uint32_t count)
{
    if (count == 0 && uint64_t(m_Pos) <= uint64_t(Length()))
        return;
    if (dest.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("dest").Get());
    if (uint64_t(dest->Length()) < count)
        RaiseIndexOutOfRange("the destination holds " + std::to_string(dest->Length()) + " of " + std::to_string(count));
    const uint8_t* bytes = Take(count);
    std::memcpy(dest->begin(), bytes, count);
}

void NetworkByteBuffer::RaiseReadPastEnd(uint32_t count) const
{
    if (count == 1)
        RaiseIndexOutOfRange("no byte left to read: " + BufferText(*this));
    RaiseIndexOutOfRange("fewer than " + std::to_string(count) + " bytes left to read: " + BufferText(*this));
}

void NetworkByteBuffer::Grow(uint32_t count)
{
    const uint64_t needed = uint64_t(m_Pos) + count;
    const uint32_t length = static_cast<uint32_t>(Length());
    uint32_t capacity = length == 0 ? kMinimumGrowth : GrownCapacity(length);
    while (needed >= capacity)
    {
        capacity = GrownCapacity(capacity);
        if (capacity > kLargeBufferWarning)
            NetworkLog::Warning("NetworkByteBuffer growing to " + std::to_string(capacity) + " bytes");
    }
    Ref<ByteArray> grown = ScriptRuntime::NewArray<uint8_t>(capacity);
    if (length > 0)
        std::memcpy(grown->begin(), m_Buffer->begin(), length);
    m_Buffer = std::move(grown);
}

void NetworkByteBuffer::WriteRaw(const uint8_t* bytes, uint32_t count)
{
    if (count == 0)
        return;
    EnsureSpace(count);
    std::memmove(Data() + m_Pos, bytes, count);
    m_Pos += count;
}

void NetworkByteBuffer::WriteBytes(Ref<ByteArray> src, uint16_t count)
{
    if (count == 0)
        return;
    if (src.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("buffer").Get());
    if (src->Length() < count)
        RaiseIndexOutOfRange("cannot copy " + std::to_string(count) + " bytes from an array of " + std::to_string(src->Length()));
    WriteRaw(src->begin(), count);
}

void NetworkByteBuffer::FinishMessage()
{
    // Even a buffer adopted too short for a header gets one: growth keeps the position.
    if (Length() < 2)
    {
        const uint32_t position = m_Pos;
        m_Pos = 0;
        EnsureSpace(2);
        m_Pos = position;
    }
    const uint16_t size = static_cast<uint16_t>(m_Pos - 4);
    Data()[0] = static_cast<uint8_t>(size & 0xFF);
    Data()[1] = static_cast<uint8_t>((size >> 8) & 0xFF);
}

Ref<System::String> NetworkByteBuffer::ToString() const
{
    return System::String::New(BufferText(*this));
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(NetworkByteBuffer, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkByteBuffer")
{
    c.Field("m_Buffer", &NetworkByteBuffer::m_Buffer, ScriptRuntime::kFieldPrivate);
    c.Field("m_Pos", &NetworkByteBuffer::m_Pos, ScriptRuntime::kFieldPrivate);
    c.Method(".ctor", static_cast<void (NetworkByteBuffer::*)()>(&NetworkByteBuffer::ctor));
    c.Method(".ctor", static_cast<void (NetworkByteBuffer::*)(Ref<ByteArray>)>(&NetworkByteBuffer::ctor));
    c.Method("get_Position", &NetworkByteBuffer::Position);
    c.Method("get_Length", &NetworkByteBuffer::Length);
    c.Method("ReadByte", &NetworkByteBuffer::ReadByte);
    c.Method("ReadBytes", &NetworkByteBuffer::ReadBytes);
    c.Method("WriteByte", &NetworkByteBuffer::WriteByte);
    c.Method("WriteByte2", &NetworkByteBuffer::WriteByte2);
    c.Method("WriteByte4", &NetworkByteBuffer::WriteByte4);
    c.Method("WriteBytes", &NetworkByteBuffer::WriteBytes);
    c.Method("FinishMessage", &NetworkByteBuffer::FinishMessage);
    c.Method("SeekZero", &NetworkByteBuffer::SeekZero);
    c.Method("Replace", &NetworkByteBuffer::Replace);
    c.Method("ToString", &NetworkByteBuffer::ToString);
}
