#include "Game/Tower/TowerFloor.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Tower
{
namespace
{
ScriptRuntime::Ref<TowerFloor> s_CurrentTowerFloor;
} // namespace

void TowerFloor::ctor()
{
    RuleIds = ScriptRuntime::New<IdList>();
}

ScriptRuntime::Ref<TowerFloor> TowerFloor::Current()
{
    return s_CurrentTowerFloor;
}

void TowerFloor::SetCurrent(ScriptRuntime::Ref<TowerFloor> floor)
{
    s_CurrentTowerFloor = std::move(floor);
}
} // namespace Game::Tower

NUVRO_SCRIPT_CLASS(Game::Tower::TowerFloor, ScriptRuntime::Object, "Game.Tower.dll", "Game.Tower", "TowerFloor")
{
    using Game::Tower::TowerFloor;
    c.Field("RuleIds", &TowerFloor::RuleIds);
    c.Method("ctor", &TowerFloor::ctor);
}
