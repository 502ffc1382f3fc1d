/*
 * Fills a new reward calendar with blank entries and registers the entry and config types, with
 * their fields, under their script names.
 */
#include "Game/Map/DailyRewardConfig.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
void DailyRewardConfig::ctor()
{
    Entries = ScriptRuntime::NewArray<ScriptRuntime::Ref<DailyRewardEntry>>(kSlotCount);
    // A new array of references holds only nulls, so every index from 0 to 4 gets an entry object
    // of its own.
    for (int32_t i = 0; i < kSlotCount; ++i)
        (*Entries)[i] = ScriptRuntime::New<DailyRewardEntry>();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::DailyRewardEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "DailyRewardEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Kind", &Game::Core::DailyRewardEntry::Kind);
    c.Field("Amount", &Game::Core::DailyRewardEntry::Amount);
}

NUVRO_SCRIPT_CLASS(Game::Core::DailyRewardConfig, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "DailyRewardConfig")
{
    c.Field("Entries", &Game::Core::DailyRewardConfig::Entries);
    c.Method("get_Entries", &Game::Core::DailyRewardConfig::GetEntries);
}
