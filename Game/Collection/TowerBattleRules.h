#pragma once
// The tower screen's rules of the battle it starts, as other screens read them: the current
// tower (none outside a tower run), whether accessories are restricted (only while there is
// a current tower and its flag is set) and the accessory ids it forbids.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Collection
{
class TowerBattleRules
{
public:
    using IdList = System::Collections::Generic::List<int32_t>;

    static ScriptRuntime::Ref<ScriptRuntime::Object> CurrentTower();
    static void SetCurrentTower(ScriptRuntime::Ref<ScriptRuntime::Object> tower, bool restrictsAccessories);
    static bool AccessoriesRestricted();
    // Made empty on first use.
    static ScriptRuntime::Ref<IdList> ForbiddenAccessories();
    static void ResetStatics();
};
} // namespace Game::Collection
