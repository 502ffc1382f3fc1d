/*
 * Passes a tap on to the subscribed handlers, and registers the component so that scripts can
 * subscribe, unsubscribe and raise the event by name.
 */
#include "Game/Core/Ui/TapInput.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
void TapInput::RaiseTapped()
{
    if (!enabled() || m_Tapped.IsEmpty())
        return;
    m_Tapped.Invoke();
}
} // namespace Game::Core

namespace
{
// Reports the references the event's handlers hold, as m_Tapped is not registered as a field
// below.
void TraverseTapInput(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Core::TapInput*>(object)->m_Tapped.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Core::TapInput, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "TapInput")
{
    using Game::Core::TapInput;
    c.Traverse(&TraverseTapInput);
    c.Method("add_Tapped", &TapInput::add_Tapped);
    c.Method("remove_Tapped", &TapInput::remove_Tapped);
    c.Method("RaiseTapped", &TapInput::RaiseTapped);
}
