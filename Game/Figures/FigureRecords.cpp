#include "Game/Figures/FigureRecords.h"

#include "Game/Figures/LootTable.h"
#include "Game/Figures/HitArgs.h"
#include "Game/Figures/StatChange.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Figures::FigureAbilityEntry, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureAbilityEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Figures::FigureAbilityEntry;
    c.Field("Power", &FigureAbilityEntry::Power);
    c.Field("AbilityId", &FigureAbilityEntry::AbilityId);
    c.Method("ctor", static_cast<void (FigureAbilityEntry::*)()>(&FigureAbilityEntry::ctor));
}

NUVRO_SCRIPT_CLASS(Game::Figures::FigureUnlockable, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureUnlockable")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &Game::Figures::FigureUnlockable::Id);
    c.Field("Special", &Game::Figures::FigureUnlockable::Special);
}

NUVRO_SCRIPT_CLASS(Game::Figures::SkinEntry, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "SkinEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Figures::SkinEntry;
    c.Field("Id", &SkinEntry::Id);
    c.Field("TexturePath", &SkinEntry::TexturePath);
    c.Field("SpriteId", &SkinEntry::SpriteId);
    c.Field("IconName", &SkinEntry::IconName);
    c.Field("IsSpecial", &SkinEntry::IsSpecial);
    c.Method("get_PaintId", &SkinEntry::PaintId);
    c.Method("ctor", &SkinEntry::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Figures::StatChange, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "StatChange")
{
    using Game::Figures::StatChange;
    c.Field("StatType", &StatChange::StatType);
    c.Field("Amount", &StatChange::Amount);
    c.Field("Fraction", &StatChange::Fraction);
    c.Field("Source", &StatChange::Source);
    c.Field("Target", &StatChange::Target);
    c.Field("Flag", &StatChange::Flag);
    c.Field("Label", &StatChange::Label);
    c.Method("get_IsFlat", &StatChange::IsFlat);
    c.Method("set_IsFlat", &StatChange::set_IsFlat);
    c.Field("IsFractional", &StatChange::IsFractional);
}

NUVRO_SCRIPT_CLASS(Game::Figures::HitArgs, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "HitArgs")
{
    using Game::Figures::HitArgs;
    c.Field("FlagA", &HitArgs::FlagA);
    c.Field("FlagB", &HitArgs::FlagB);
    c.Method("ctor", &HitArgs::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Figures::FigurePreset, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigurePreset")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Figures::FigurePreset;
    c.Field("DefinitionId", &FigurePreset::DefinitionId);
    c.Field("Level", &FigurePreset::Level);
    c.Field("AbilityIds", &FigurePreset::AbilityIds);
    c.Field("UpgradeIds", &FigurePreset::UpgradeIds);
    c.Field("Stats", &FigurePreset::Stats);
    c.Field("UnlockedAbilityCount", &FigurePreset::UnlockedAbilityCount);
    c.Field("HeldItemId", &FigurePreset::HeldItemId);
    c.Field("PaintId", &FigurePreset::PaintId);
    c.Method("ctor", &FigurePreset::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Figures::FigureNetRecord, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureNetRecord")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Figures::FigureNetRecord;
    c.Field("DefinitionId", &FigureNetRecord::DefinitionId);
    c.Field("Level", &FigureNetRecord::Level);
    c.Field("AbilityIds", &FigureNetRecord::AbilityIds);
    c.Field("UpgradeIds", &FigureNetRecord::UpgradeIds);
    c.Field("UnlockedAbilityCount", &FigureNetRecord::UnlockedAbilityCount);
    c.Field("HeldItemId", &FigureNetRecord::HeldItemId);
    c.Field("PaintId", &FigureNetRecord::PaintId);
    c.Method("ctor", &FigureNetRecord::ctor);
}
