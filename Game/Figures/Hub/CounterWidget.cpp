/*
 * Registers the counter with the script runtime, so that its number can be set and read by name,
 * with Refresh virtual for subclasses that draw it.
 */
#include "Game/Figures/Hub/CounterWidget.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Collection::CounterWidget, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "CounterWidget")
{
    c.Field("Value", &Game::Collection::CounterWidget::Value);
    c.Method("SetValue", &Game::Collection::CounterWidget::SetValue);
    c.Method("get_Value", &Game::Collection::CounterWidget::get_Value);
    c.Method("Refresh", &Game::Collection::CounterWidget::Refresh).Virtual();
}
