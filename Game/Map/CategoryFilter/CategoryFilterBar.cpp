/*
 * Keeps the category chosen in the bar, tells the listeners when it changes and registers the
 * class with the script runtime.
 */
#include "Game/Map/CategoryFilter/CategoryFilterBar.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
void CategoryFilterBar::SetValue(int32_t category)
{
    if (category == Value)
        return;
    // Stored before the event is raised, so handlers that read the value get the new one, and a
    // handler that sets the same category again ends at the check above.
    Value = category;
    ValueChanged.Invoke(category);
}
} // namespace Game::Map

namespace
{
void TraverseCategoryFilterBar(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Map::CategoryFilterBar*>(object)->ValueChanged.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Map::CategoryFilterBar, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "CategoryFilterBar")
{
    using Game::Map::CategoryFilterBar;
    c.Field("Value", &CategoryFilterBar::Value);
    c.Method("SetValue", &CategoryFilterBar::SetValue);
    c.Traverse(&TraverseCategoryFilterBar);
}
