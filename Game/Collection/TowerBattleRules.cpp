/*
 * Keeps the current tower, its restriction flag and the forbidden id list in statics shared by
 * every caller. SetCurrentTower writes tower and flag together.
 */
#include "Game/Collection/TowerBattleRules.h"

#include "Platform/ScriptRuntime/RunObject.h"

namespace Game::Collection
{
namespace
{
// Kept per run of the script runtime, so a restart starts with no tower.
ScriptRuntime::RunObject<ScriptRuntime::Object> s_Tower;
ScriptRuntime::RunObject<TowerBattleRules::IdList> s_Forbidden;
// A plain bool, not tied to a script run like the two objects above.
bool s_Restricts = false;
} // namespace

ScriptRuntime::Ref<ScriptRuntime::Object> TowerBattleRules::CurrentTower()
{
    return ScriptRuntime::Ref<ScriptRuntime::Object>(s_Tower.Get());
}

void TowerBattleRules::SetCurrentTower(ScriptRuntime::Ref<ScriptRuntime::Object> tower, bool restrictsAccessories)
{
    s_Tower.Set(std::move(tower));
    s_Restricts = restrictsAccessories;
}

bool TowerBattleRules::AccessoriesRestricted()
{
    // Checking the tower first makes a leftover true flag harmless once no tower is set.
    return s_Tower.Get() != nullptr && s_Restricts;
}

ScriptRuntime::Ref<TowerBattleRules::IdList> TowerBattleRules::ForbiddenAccessories()
{
    // Later calls return the same list, so ids added by one caller are seen by others until
    // ResetStatics.
    return s_Forbidden.GetOrMake([] { return ScriptRuntime::New<IdList>(); });
}

void TowerBattleRules::ResetStatics()
{
    s_Tower.Set(nullptr);
    s_Forbidden.Set(nullptr);
    s_Restricts = false;
}
} // namespace Game::Collection
