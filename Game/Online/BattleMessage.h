#pragma once
// The online battle controller's message between the two clients, and its payload.
//
// Wire form, little-endian:
//   int32     sequence (0 in every message sent)
//   varint    byte length of the kind, 7 bits a byte, low groups first, high bit = more
//   bytes     the kind in UTF-8 ("Heartbeat")
//   int32     payload length; 0 or less for none
//   bytes     the payload, a BattleMessagePayload written by BinarySnapshot
//
// The bytes come from the other client: every length is checked against the bytes that
// remain, and a message that does not fit is refused whole.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Online
{
class BattleMessagePayload : public ScriptRuntime::Object
{
public:
    int32_t LocalSyncId;
    int32_t OpponentSyncId;
    float MeterLevel;
};

class BattleMessage : public ScriptRuntime::Object
{
public:
    static constexpr const char* kHeartbeat = "Heartbeat";

    // The payload, made empty on the first read when the message has none.
    const ScriptRuntime::Ref<BattleMessagePayload>& get_Payload();
    bool HasPayload() const { return Payload.Get() != nullptr; }

    std::vector<uint8_t> ToBytes() const;
    // The message of the bytes, or none with the reason in error.
    static ScriptRuntime::Ref<BattleMessage> FromBytes(std::span<const uint8_t> bytes, std::string& error);
    // The payload of payload bytes as BinarySnapshot reads them; none with the reason in error
    // when they are damaged or hold another record.
    static ScriptRuntime::Ref<BattleMessagePayload> DeserializePayload(std::span<const uint8_t> bytes, std::string& error);

    int32_t sequence;
    ScriptRuntime::Ref<System::String> kind;
    ScriptRuntime::Ref<BattleMessagePayload> Payload;
};
} // namespace Game::Online
