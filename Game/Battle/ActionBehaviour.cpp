#include "Game/Battle/ActionBehaviour.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
namespace
{
ActionBehaviour::Factory s_ActionBehaviourFactory = nullptr;
} // namespace

ActionBehaviour::Factory ActionBehaviour::InstalledFactory()
{
    return s_ActionBehaviourFactory;
}

void ActionBehaviour::InstallFactory(Factory factory)
{
    s_ActionBehaviourFactory = factory;
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::ActionBehaviour, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "ActionBehaviour")
{
}
