/*
 * Gives the battle's drops their numbers through one process-wide source function that another
 * layer installs. Current asks that source on each call and keeps no copy, so a newly installed
 * source takes effect at the next read. The block itself is plain data plus a lookup of a step by
 * level, and the registrations at the end describe both types to the script runtime.
 */
#include "Game/Battle/Drops/DropSettings.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
namespace
{
// Set to null at compile time, so a source installed while a library loads cannot be overwritten
// by a later initialisation here.
DropSettings::Source s_DropSettingsSource = nullptr;
}

// Both lists start empty, not null; the numbers are not set here.
void DropSettings::ctor()
{
    levelTable = ScriptRuntime::New<LevelTable>();
    weights = ScriptRuntime::New<WeightList>();
}

// Thresholds have to rise along the table, because the first match from the end wins. With
// thresholds 1, 5 and 10, level 7 skips 10 and returns the step of 5; level 0 matches none and
// gets (1, 1). A null table gives the same fallback.
LevelValue DropSettings::LookupByLevel(int32_t level) const
{
    if (levelTable != nullptr)
        for (int32_t i = levelTable->Count() - 1; i >= 0; --i)
        {
            const LevelValue step = (*levelTable.Get())[i];
            if (step.threshold <= level)
                return step;
        }
    return LevelValue(1, 1);
}

ScriptRuntime::Ref<DropSettings> DropSettings::Current()
{
    return s_DropSettingsSource != nullptr ? s_DropSettingsSource() : nullptr;
}

void DropSettings::InstallSource(Source source)
{
    s_DropSettingsSource = source;
}

DropSettings::Source DropSettings::InstalledSource()
{
    return s_DropSettingsSource;
}
} // namespace Game::Battle

// The names are strings of their own, so renaming a member does not rename its field.
NUVRO_SCRIPT_STRUCT(Game::Battle::LevelValue, "Game.Battle.dll", "Game.Battle", "LevelValue")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("threshold", &Game::Battle::LevelValue::threshold);
    c.Field("value", &Game::Battle::LevelValue::value);
}

NUVRO_SCRIPT_CLASS(Game::Battle::DropSettings, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "DropSettings")
{
    using Game::Battle::DropSettings;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("minimumAmount", &DropSettings::minimumAmount);
    c.Field("healFraction", &DropSettings::healFraction);
    c.Field("levelTable", &DropSettings::levelTable);
    c.Field("batteryCount", &DropSettings::batteryCount);
    c.Field("typeSixCount", &DropSettings::typeSixCount);
    c.Field("typeSixValue", &DropSettings::typeSixValue);
    c.Field("typeSevenValue", &DropSettings::typeSevenValue);
    c.Field("typeSevenReference", &DropSettings::typeSevenReference);
    c.Field("typeSevenMinimum", &DropSettings::typeSevenMinimum);
    c.Field("typeEightValue", &DropSettings::typeEightValue);
    c.Field("typeNineValue", &DropSettings::typeNineValue);
    c.Field("typeNineCount", &DropSettings::typeNineCount);
    c.Field("weights", &DropSettings::weights);
    c.Method("ctor", &DropSettings::ctor);
    c.Method("LookupByLevel", &DropSettings::LookupByLevel);
}
