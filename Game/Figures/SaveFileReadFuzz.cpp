// Feeds arbitrary bytes to the save system's reader as a main save file or a stored
// object would come: the bytes must decode to one of the saved classes or be refused, and
// the player record a decoded save holds must decode or be refused, never a crash, an
// out-of-range read or an allocation the bytes cannot account for; whatever is read
// writes again, and a decoded player record loads into player data with its repairs.

#include <cstddef>
#include <cstdint>
#include <span>

#include "Game/Core/Services/SaveData.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerSaveRecord.h"
#include "Game/Figures/SaveClasses.h"
#include "Game/Figures/SaveSystem.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
void IgnoreSaveFuzzLog(int32_t, ScriptRuntime::Object*, ScriptRuntime::Object*)
{
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = [] {
        ScriptRuntime::InitializeDomain("Save file fuzz");
        ScriptRuntime::AddInternalCall("NuvroEngine.DebugLogHandler::Internal_Log", &IgnoreSaveFuzzLog);
        return true;
    }();
    (void)s_Ready;
    {
        ScriptRuntime::Ref<ScriptRuntime::Object> read = Game::Figures::DecodeSaveObject(std::span<const uint8_t>(data, size), nullptr);
        if (read.Get() != nullptr && !ScriptRuntime::GetObjectClass(read.Get())->IsValueType())
            Game::Figures::EncodeSaveObject(read.Get(), nullptr);
        if (read.Get() != nullptr && ScriptRuntime::GetObjectClass(read.Get()) == ScriptRuntime::ClassOf<Game::Core::SaveData>())
        {
            ScriptRuntime::Ref<Game::Figures::PlayerSaveRecord> record =
                Game::Figures::SaveSystem::DecodePlayerRecord(static_cast<Game::Core::SaveData*>(read.Get()));
            if (record.Get() != nullptr)
            {
                Game::Figures::EncodeSaveObject(record.Get(), nullptr);
                // The load's repairs run over whatever the record holds.
                ScriptRuntime::Ref<Game::Figures::PlayerData> data = ScriptRuntime::New<Game::Figures::PlayerData>();
                data->LoadFromRecord(record);
                data->MakeSaveRecord();
            }
        }
    }
    ScriptRuntime::CollectGarbage();
    return 0;
}
