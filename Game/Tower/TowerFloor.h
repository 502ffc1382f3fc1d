#pragma once
// One floor of a tower: a battle floor (the opponent, its team, what the battle setup
// takes from the floor, the prizes a win may hand out) or a chest floor (its reward
// options, whose position in the list is their kind). Also the floor the tower screen has
// open, as the battles it starts read it, with the rules a floor offers by id.

#include <cstdint>

#include "Game/Tower/OpponentFigureSpec.h"
#include "Game/Tower/TowerChestOption.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Tower
{
class TowerFloor : public ScriptRuntime::Object
{
public:
    using IdList = System::Collections::Generic::List<int32_t>;
    using OpponentList = System::Collections::Generic::List<ScriptRuntime::Ref<OpponentFigureSpec>>;
    using ChestOptionList = System::Collections::Generic::List<ScriptRuntime::Ref<TowerChestOption>>;

    static constexpr int32_t kBattleFloor = 0;
    static constexpr int32_t kChestFloor = 1;

    void ctor();

    // Starting a floor, every type but a chest is a battle; drawing the column, every
    // type but a battle is a chest.
    bool StartsAsChest() const { return Type == kChestFloor; }
    bool DrawsAsChest() const { return Type != kBattleFloor; }

    // The tower screen's current floor, or none.
    static ScriptRuntime::Ref<TowerFloor> Current();
    static void SetCurrent(ScriptRuntime::Ref<TowerFloor> floor);
    static void ResetStatics() { SetCurrent(nullptr); }

    int32_t Type;
    int32_t SpareValue;
    int32_t OpponentId;
    ScriptRuntime::Ref<OpponentList> Opponents;
    int32_t BattleValueA;
    int32_t BattleValueB;
    bool HasPrize;
    ScriptRuntime::Ref<IdList> PrizeIds;
    // A dialogue asset played before the floor's battle; may be none.
    ScriptRuntime::Ref<NuvroEngine::ScriptableObject> IntroDialogue;
    ScriptRuntime::Ref<System::String> BattleText;
    int32_t BattleValueC;
    int32_t BattleValueD;
    ScriptRuntime::Ref<ChestOptionList> ChestOptions;
    ScriptRuntime::Ref<IdList> RuleIds;
};
} // namespace Game::Tower
