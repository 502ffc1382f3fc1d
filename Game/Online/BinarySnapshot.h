#pragma once
// Records to bytes and back for what one client hands the other (player properties, chat
// records, the battle controller's payload), in the script runtime's binary object-graph
// format. Only the records that travel are known to it: figure records and their list,
// lists of int32, the battle invitation, friend request and friend entry, and the battle
// message payload. Bytes naming any other class, or damaged in any way, raise the
// formatter's SerializationException, which reaches the caller unchanged.

#include <cstdint>
#include <span>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Online
{
class BinarySnapshot
{
public:
    static std::vector<uint8_t> Serialize(ScriptRuntime::Object* root);
    static ScriptRuntime::Ref<ScriptRuntime::Object> Deserialize(std::span<const uint8_t> bytes);
};
} // namespace Game::Online
