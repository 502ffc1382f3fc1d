/*
 * Fires a trigger once per arming: Trigger checks and sets IsTriggered, runs the subclass's
 * OnTriggered and then calls the handlers of m_Triggered, which therefore see the reaction already
 * done.
 */
#include "Game/Map/Objects/MapTrigger.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
void MapTrigger::Trigger()
{
    if (IsTriggered)
        return;
    IsTriggered = true;
    OnTriggered();
    m_Triggered.Invoke();
}
} // namespace Game::Map

namespace
{
// The event is not registered as a field below, so the references its handlers hold are reported
// to the visitor here.
void TraverseMapTrigger(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Map::MapTrigger*>(object)->m_Triggered.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Map::MapTrigger, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapTrigger")
{
    using Game::Map::MapTrigger;
    c.Traverse(&TraverseMapTrigger);
    c.Field("IsTriggered", &MapTrigger::IsTriggered);
    c.Method("add_Triggered", &MapTrigger::add_Triggered);
    c.Method("remove_Triggered", &MapTrigger::remove_Triggered);
    c.Method("Trigger", &MapTrigger::Trigger);
    c.Method("get_IsTriggered", &MapTrigger::get_IsTriggered);
    c.Method("set_IsTriggered", &MapTrigger::set_IsTriggered);
    c.Method("OnStartHook", &MapTrigger::OnStartHook).Virtual();
    c.Method("ResetTrigger", &MapTrigger::ResetTrigger).Virtual();
    c.Method("OnDisableHook", &MapTrigger::OnDisableHook).Virtual();
    c.Method("OnTriggered", &MapTrigger::OnTriggered).Virtual();
}
