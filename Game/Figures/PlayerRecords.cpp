#include "Game/Figures/PlayerRecords.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
ScriptRuntime::Ref<PlayerTallies> PlayerTallies::Copy() const
{
    ScriptRuntime::Ref<PlayerTallies> copy = ScriptRuntime::New<PlayerTallies>();
    copy->Counter1 = Counter1;
    copy->Counter2 = Counter2;
    copy->Counter3 = Counter3;
    copy->DailyMissionsDone = DailyMissionsDone;
    return copy;
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::ItemRecord, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "ItemRecord")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &Game::Figures::ItemRecord::Id);
    c.Field("Count", &Game::Figures::ItemRecord::Count);
}

NUVRO_SCRIPT_CLASS(Game::Figures::ItemCredit, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "ItemCredit")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &Game::Figures::ItemCredit::Id);
    c.Field("Count", &Game::Figures::ItemCredit::Count);
}

NUVRO_SCRIPT_CLASS(Game::Figures::StatPair, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "StatPair")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Key", &Game::Figures::StatPair::Key);
    c.Field("Value", &Game::Figures::StatPair::Value);
}

NUVRO_SCRIPT_CLASS(Game::Figures::DistrictEntry, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "DistrictEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &Game::Figures::DistrictEntry::Id);
    c.Field("Marked", &Game::Figures::DistrictEntry::Marked);
}

NUVRO_SCRIPT_CLASS(Game::Figures::DatedKey, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "DatedKey")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Key", &Game::Figures::DatedKey::Key);
    c.Field("Day", &Game::Figures::DatedKey::Day);
}

NUVRO_SCRIPT_CLASS(Game::Figures::ShopRecord, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "ShopRecord")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Key", &Game::Figures::ShopRecord::Key);
    c.Field("Day", &Game::Figures::ShopRecord::Day);
    c.Field("Values", &Game::Figures::ShopRecord::Values);
}

NUVRO_SCRIPT_CLASS(Game::Figures::PlayerTallies, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "PlayerTallies")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Counter1", &Game::Figures::PlayerTallies::Counter1);
    c.Field("Counter2", &Game::Figures::PlayerTallies::Counter2);
    c.Field("Counter3", &Game::Figures::PlayerTallies::Counter3);
    c.Field("DailyMissionsDone", &Game::Figures::PlayerTallies::DailyMissionsDone);
    c.Method("Copy", &Game::Figures::PlayerTallies::Copy);
}
