/*
 * Creates a behaviour with an empty entry list and both switches on, and registers its fields and
 * methods with the script runtime. Handlers subscribe through add_DragStarted, and a raised drag
 * passes them the entry picked up.
 */
#include "Game/Abilities/AbilityDragController.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Abilities
{
void AbilityDragController::ctor()
{
    Entries = ScriptRuntime::NewArray<ScriptRuntime::Ref<NuvroEngine::Transform>>(0);
    InputEnabled = true;
    CardInteractable = true;
}

namespace
{
void TraverseAbilityDragController(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // m_DragStarted is not registered as a field below, so the references its handlers hold are
    // reported to the collector through this visit. A further unregistered reference member would
    // need its own visit here.
    static_cast<AbilityDragController*>(object)->m_DragStarted.VisitReferences(visitor);
}
} // namespace
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityDragController, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AbilityDragController")
{
    using Game::Abilities::AbilityDragController;
    c.Field("Entries", &AbilityDragController::Entries);
    c.Field("InputEnabled", &AbilityDragController::InputEnabled);
    c.Field("CardInteractable", &AbilityDragController::CardInteractable);
    c.Traverse(&Game::Abilities::TraverseAbilityDragController);
    c.Method("SetInputEnabled", &AbilityDragController::SetInputEnabled).Virtual();
    c.Method("SetCardInteractable", &AbilityDragController::SetCardInteractable).Virtual();
    c.Method("add_DragStarted", &AbilityDragController::add_DragStarted);
    c.Method("remove_DragStarted", &AbilityDragController::remove_DragStarted);
}
