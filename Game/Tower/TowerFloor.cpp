/*
 * Holds the tower screen's open floor in one static reference, fills a new floor's defaults and
 * registers the class with the script runtime. Whoever opens a floor calls SetCurrent, and readers
 * get the floor through Current until the next SetCurrent.
 */
#include "Game/Tower/TowerFloor.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Tower
{
namespace
{
ScriptRuntime::Ref<TowerFloor> s_CurrentTowerFloor;
} // namespace

// The lists and the text start empty rather than null, so they can be filled or counted at once.
// With this type, a new floor both starts and draws as a battle.
void TowerFloor::ctor()
{
    Type = kBattleFloor;
    SpareValue = 5;
    Opponents = ScriptRuntime::New<OpponentList>();
    PrizeIds = ScriptRuntime::New<IdList>();
    BattleText = System::String::New("");
    BattleValueD = -1;
    ChestOptions = ScriptRuntime::New<ChestOptionList>();
    RuleIds = ScriptRuntime::New<IdList>();
}

ScriptRuntime::Ref<TowerFloor> TowerFloor::Current()
{
    return s_CurrentTowerFloor;
}

void TowerFloor::SetCurrent(ScriptRuntime::Ref<TowerFloor> floor)
{
    // Passing null clears the current floor, which is how ResetStatics works.
    s_CurrentTowerFloor = std::move(floor);
}
} // namespace Game::Tower

NUVRO_SCRIPT_CLASS(Game::Tower::TowerFloor, ScriptRuntime::Object, "Game.Tower.dll", "Game.Tower", "TowerFloor")
{
    using Game::Tower::TowerFloor;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Type", &TowerFloor::Type);
    c.Field("SpareValue", &TowerFloor::SpareValue);
    c.Field("OpponentId", &TowerFloor::OpponentId);
    c.Field("Opponents", &TowerFloor::Opponents);
    c.Field("BattleValueA", &TowerFloor::BattleValueA);
    c.Field("BattleValueB", &TowerFloor::BattleValueB);
    c.Field("HasPrize", &TowerFloor::HasPrize);
    c.Field("PrizeIds", &TowerFloor::PrizeIds);
    c.Field("IntroDialogue", &TowerFloor::IntroDialogue);
    c.Field("BattleText", &TowerFloor::BattleText);
    c.Field("BattleValueC", &TowerFloor::BattleValueC);
    c.Field("BattleValueD", &TowerFloor::BattleValueD);
    c.Field("ChestOptions", &TowerFloor::ChestOptions);
    c.Field("RuleIds", &TowerFloor::RuleIds);
    c.Method("ctor", &TowerFloor::ctor);
}
