/*
 * Registers the chest option and the completion reward with the script runtime, tying each
 * script-side field name to its C++ member and marking both classes serializable.
 */
#include "Game/Tower/TowerChestOption.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Tower::TowerChestOption, ScriptRuntime::Object, "Game.Tower.dll", "Game.Tower", "TowerChestOption")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Tower::TowerChestOption;
    c.Field("Weight", &TowerChestOption::Weight);
    c.Field("MinAmount", &TowerChestOption::MinAmount);
    c.Field("MaxAmount", &TowerChestOption::MaxAmount);
    c.Method("ctor", &TowerChestOption::ctor);
}

// No ctor is registered here, unlike the chest option, whose ctor sets the starting values 50, 5
// and 10.
NUVRO_SCRIPT_CLASS(Game::Tower::TowerCompletionReward, ScriptRuntime::Object, "Game.Tower.dll", "Game.Tower", "TowerCompletionReward")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Tower::TowerCompletionReward;
    c.Field("FigureId", &TowerCompletionReward::FigureId);
    c.Field("Level", &TowerCompletionReward::Level);
}
