// Feeds arbitrary bytes to the battle controller's message reader as the other client's
// remote call would bring them: a message is read whole or refused, never a crash, an
// out-of-range read or an allocation the bytes cannot account for; whatever is read writes
// again. Snapshot bytes (figure lists, index lists) go straight to the snapshot reader too.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "Game/Online/BattleMessage.h"
#include "Game/Online/BinarySnapshot.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = [] {
        ScriptRuntime::InitializeDomain("Battle message fuzz");
        return true;
    }();
    (void)s_Ready;
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    if (ScriptRuntime::Ref<Game::Online::BattleMessage> message = Game::Online::BattleMessage::FromBytes(bytes, error); message.Get() != nullptr)
        message->ToBytes();
    try
    {
        ScriptRuntime::Ref<ScriptRuntime::Object> read = Game::Online::BinarySnapshot::Deserialize(bytes);
        if (read.Get() != nullptr && !ScriptRuntime::GetObjectClass(read.Get())->IsValueType())
            Game::Online::BinarySnapshot::Serialize(read.Get());
    }
    catch (const ScriptRuntime::ScriptException&)
    {
    }
    return 0;
}
