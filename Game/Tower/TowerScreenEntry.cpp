/*
 * Stores what the openers hand to the tower screen: a location, a pending tower and three flags.
 * The flags are plain statics that could outlast a restart of the script runtime, so their
 * accessors first compare the stored generation with the runtime's. The two objects are kept in
 * run-bound holders instead.
 */
#include "Game/Tower/TowerScreenEntry.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Tower
{
namespace
{
ScriptRuntime::RunObject<TowerLocation> s_TowerEntryLocation;
ScriptRuntime::RunObject<TowerDefinition> s_PendingTower;
bool s_SkipCompletionRecord = false;
bool s_TowerEntryFlag = false;
bool s_TowerScreenBattle = false;
uint64_t s_TowerEntryGeneration = 0;

// Clears the three flags together on the first access in a new generation. The generation is
// stored last, and later accesses in the same run leave the flags alone.
void ForgetFlagsOfAnotherRun()
{
    if (s_TowerEntryGeneration != ScriptRuntime::RuntimeGeneration())
    {
        s_TowerEntryFlag = false;
        s_TowerScreenBattle = false;
        s_SkipCompletionRecord = false;
        s_TowerEntryGeneration = ScriptRuntime::RuntimeGeneration();
    }
}

// Returns a reference so that the getter and the setter share the same check.
bool& EntryFlagOfRun()
{
    ForgetFlagsOfAnotherRun();
    return s_TowerEntryFlag;
}
} // namespace

ScriptRuntime::Ref<TowerLocation> TowerScreen::EntryLocation()
{
    return ScriptRuntime::Ref<TowerLocation>(s_TowerEntryLocation.Get());
}

void TowerScreen::SetEntryLocation(ScriptRuntime::Ref<TowerLocation> location)
{
    // A null location empties the holder instead of being stored in it.
    if (location != nullptr)
        s_TowerEntryLocation.Set(std::move(location));
    else
        s_TowerEntryLocation.Clear();
}

bool TowerScreen::EntryFlag()
{
    return EntryFlagOfRun();
}

void TowerScreen::SetEntryFlag(bool flag)
{
    EntryFlagOfRun() = flag;
}

bool TowerScreen::IsTowerBattle()
{
    ForgetFlagsOfAnotherRun();
    return s_TowerScreenBattle;
}

void TowerScreen::SetTowerBattle(bool running)
{
    // The check has to precede the write: a flag stored under an old generation would be wiped by
    // the next read.
    ForgetFlagsOfAnotherRun();
    s_TowerScreenBattle = running;
}

ScriptRuntime::Ref<TowerDefinition> TowerScreen::PendingTower()
{
    return ScriptRuntime::Ref<TowerDefinition>(s_PendingTower.Get());
}

void TowerScreen::SetPendingTower(ScriptRuntime::Ref<TowerDefinition> tower)
{
    if (tower != nullptr)
        s_PendingTower.Set(std::move(tower));
    else
        s_PendingTower.Clear();
}

bool TowerScreen::SkipCompletionRecord()
{
    ForgetFlagsOfAnotherRun();
    return s_SkipCompletionRecord;
}

void TowerScreen::SetSkipCompletionRecord(bool skip)
{
    ForgetFlagsOfAnotherRun();
    s_SkipCompletionRecord = skip;
}

void TowerScreen::ResetStatics()
{
    s_TowerEntryLocation.Clear();
    s_PendingTower.Clear();
    s_SkipCompletionRecord = false;
    s_TowerEntryFlag = false;
    s_TowerScreenBattle = false;
    // Taking over the current generation marks the cleared flags as belonging to this run.
    s_TowerEntryGeneration = ScriptRuntime::RuntimeGeneration();
}
} // namespace Game::Tower

NUVRO_SCRIPT_CLASS(Game::Tower::TowerLocation, NuvroEngine::NovaBehaviour, "Game.Tower.dll", "Game.Tower", "TowerLocation")
{
    c.Field("Floor", &Game::Tower::TowerLocation::Floor);
    c.Field("Room", &Game::Tower::TowerLocation::Room);
    c.Field("TimeOfDay", &Game::Tower::TowerLocation::TimeOfDay);
}
