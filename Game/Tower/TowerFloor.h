#pragma once
// The floor the tower screen has open, as the battles it starts read it: the rules a floor
// offers, by id. The tower screen sets it when it opens a floor; none until then.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Tower
{
class TowerFloor : public ScriptRuntime::Object
{
public:
    using IdList = System::Collections::Generic::List<int32_t>;

    void ctor();

    // The tower screen's current floor, or none.
    static ScriptRuntime::Ref<TowerFloor> Current();
    static void SetCurrent(ScriptRuntime::Ref<TowerFloor> floor);
    static void ResetStatics() { SetCurrent(nullptr); }

    ScriptRuntime::Ref<IdList> RuleIds;
};
} // namespace Game::Tower
