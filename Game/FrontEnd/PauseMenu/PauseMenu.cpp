#include "Game/FrontEnd/PauseMenu/PauseMenu.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
void TraversePauseMenu(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::FrontEnd::PauseMenu*>(object)->m_QuitRequested.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::FrontEnd::PauseMenu, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "PauseMenu")
{
    c.Traverse(&TraversePauseMenu);
}
