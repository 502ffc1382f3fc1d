/*
 * Turns a battle message into bytes and back, and registers the message and its payload with the
 * script runtime. ToBytes and FromBytes must keep the same field order, as nothing in the bytes
 * names the fields. Reading goes through MessageReader, which only moves forward, and then through
 * DeserializePayload, which hands the body to BinarySnapshot. Failed length checks, snapshot
 * exceptions and payloads of the wrong class all end as a null result with a reason in error.
 */
#include "Game/Online/BattleMessage.h"

#include <cstring>

#include "Game/Online/BinarySnapshot.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptSerializationInfo.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

namespace
{
void PutInt32(std::vector<uint8_t>& out, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    // Shifting out the lowest byte first fixes the order whatever the host's own is; the value 7
    // becomes 7, 0, 0, 0.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(bits >> shift));
}

// Reads the message's fields in order; the first that does not fit fails the reading.
class MessageReader
{
public:
    // The reader holds a view and no copy, so the bytes must outlive it.
    explicit MessageReader(std::span<const uint8_t> bytes) : m_Bytes(bytes) {}

    bool Int32(int32_t& value)
    {
        if (Remaining() < 4)
            return false;
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(m_Bytes[m_Offset + i]) << (8 * i);
        m_Offset += 4;
        value = static_cast<int32_t>(bits);
        return true;
    }
    // A 7-bit length of at most five bytes.
    bool Length(uint32_t& value)
    {
        value = 0;
        // The shifts 0, 7, 14, 21 and 28 allow five bytes; if the fifth still has its high bit
        // set, the length is refused. The bytes 0xC8 0x01 give 72 + (1 << 7) = 200.
        for (int shift = 0; shift < 35; shift += 7)
        {
            if (Remaining() < 1)
                return false;
            const uint8_t byte = m_Bytes[m_Offset++];
            value |= static_cast<uint32_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    }
    bool Take(size_t count, std::span<const uint8_t>& out)
    {
        // Comparing with what remains, rather than adding count to the offset, leaves no sum that
        // a huge count could overflow.
        if (count > Remaining())
            return false;
        out = m_Bytes.subspan(m_Offset, count);
        m_Offset += count;
        return true;
    }
    // The offset moves only after a check against this value, so it can't pass the size and the
    // subtraction can't wrap below zero.
    size_t Remaining() const { return m_Bytes.size() - m_Offset; }

private:
    std::span<const uint8_t> m_Bytes;
    size_t m_Offset = 0;
};
} // namespace

const Ref<BattleMessagePayload>& BattleMessage::get_Payload()
{
    // The new payload is stored, so after one call HasPayload is true and ToBytes writes a body.
    // ToBytes reads the field directly and so creates nothing.
    if (Payload.Get() == nullptr)
        Payload = ScriptRuntime::New<BattleMessagePayload>();
    return Payload;
}

std::vector<uint8_t> BattleMessage::ToBytes() const
{
    std::vector<uint8_t> out;
    PutInt32(out, sequence);
    const std::string text = System::String::Utf8Of(kind);
    // The loop has no condition and ends at the break, so even an empty kind writes one length
    // byte, 0. A length of 200 writes 0xC8, then 0x01.
    for (uint32_t length = static_cast<uint32_t>(text.size());; length >>= 7)
    {
        const uint8_t low = static_cast<uint8_t>(length & 0x7F);
        if (length < 0x80)
        {
            out.push_back(low);
            break;
        }
        out.push_back(static_cast<uint8_t>(low | 0x80));
    }
    out.insert(out.end(), text.begin(), text.end());
    if (Payload.Get() == nullptr)
    {
        PutInt32(out, 0);
        return out;
    }
    const std::vector<uint8_t> payload = BinarySnapshot::Serialize(Payload.Get());
    PutInt32(out, static_cast<int32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Ref<BattleMessage> BattleMessage::FromBytes(std::span<const uint8_t> bytes, std::string& error)
{
    MessageReader reader(bytes);
    int32_t sequence = 0;
    uint32_t kindLength = 0;
    std::span<const uint8_t> kindBytes;
    int32_t payloadLength = 0;
    // The || chain reads strictly in wire order and stops at the first failure; Take depends on
    // the kindLength read just before it.
    if (!reader.Int32(sequence) || !reader.Length(kindLength) || !reader.Take(kindLength, kindBytes) || !reader.Int32(payloadLength))
    {
        error = "The battle message is cut short.";
        return nullptr;
    }
    Ref<BattleMessage> message = ScriptRuntime::New<BattleMessage>();
    message->sequence = sequence;
    message->kind = System::String::New(std::string(reinterpret_cast<const char*>(kindBytes.data()), kindBytes.size()));
    // Negative lengths must leave here, before the cast to size_t below would turn -1 into an
    // enormous count.
    if (payloadLength <= 0)
        return message;
    std::span<const uint8_t> payloadBytes;
    if (!reader.Take(static_cast<size_t>(payloadLength), payloadBytes))
    {
        // A failed Take doesn't move the offset, so Remaining still gives the bytes that follow
        // the length field.
        error = "The battle message's payload of " + std::to_string(payloadLength) + " bytes is longer than the " + std::to_string(reader.Remaining()) +
                " bytes left.";
        return nullptr;
    }
    message->Payload = DeserializePayload(payloadBytes, error);
    // A payload that can't be read refuses the whole message; DeserializePayload has already
    // filled in error.
    return message->Payload.Get() != nullptr ? message : nullptr;
}

Ref<BattleMessagePayload> BattleMessage::DeserializePayload(std::span<const uint8_t> bytes, std::string& error)
{
    Ref<ScriptRuntime::Object> value;
    try
    {
        value = BinarySnapshot::Deserialize(bytes);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        auto* thrown = static_cast<System::Exception*>(exception.GetException());
        error = "The battle message's payload does not read: " + (thrown != nullptr ? System::String::Utf8Of(thrown->m_Message) : std::string());
        return nullptr;
    }
    // The exact class is required, which is what makes the static_cast below valid; an object of a
    // derived class is refused too.
    if (value.Get() == nullptr || ScriptRuntime::GetObjectClass(value.Get()) != ScriptRuntime::ClassOf<BattleMessagePayload>())
    {
        error = "The battle message's payload is not a battle message payload.";
        return nullptr;
    }
    return Ref<BattleMessagePayload>(static_cast<BattleMessagePayload*>(value.Get()));
}
} // namespace Game::Online

NUVRO_SCRIPT_CLASS(Game::Online::BattleMessagePayload, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "BattleMessagePayload")
{
    using Game::Online::BattleMessagePayload;
    c.Field("LocalSyncId", &BattleMessagePayload::LocalSyncId);
    c.Field("OpponentSyncId", &BattleMessagePayload::OpponentSyncId);
    c.Field("MeterLevel", &BattleMessagePayload::MeterLevel);
}

NUVRO_SCRIPT_CLASS(Game::Online::BattleMessage, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "BattleMessage")
{
    using Game::Online::BattleMessage;
    c.Field("sequence", &BattleMessage::sequence);
    c.Field("kind", &BattleMessage::kind);
    // This exposes the field itself, not get_Payload, so reading it through the registration
    // doesn't create a payload.
    c.Field("Payload", &BattleMessage::Payload);
}
