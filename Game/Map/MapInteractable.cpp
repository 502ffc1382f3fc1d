/*
 * Switches a map object's taps on and off and runs its activation, which happens once until the
 * used flag is reset. Subclasses add their part through OnActivated, and outside listeners through
 * the Activated event.
 */
#include "Game/Map/MapInteractable.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
void MapInteractable::SetInteractable(bool interactable)
{
    Interactable = interactable;
    set_enabled(interactable);
    if (TapCollider != nullptr)
        TapCollider->set_enabled(interactable);
}

void MapInteractable::Activate()
{
    if (Used)
        return;
    // Set before the calls below, so an Activate made from OnActivated or from a listener returns
    // at once instead of recursing.
    Used = true;
    OnActivated();
    Activated.Invoke();
}
} // namespace Game::Map

namespace
{
void TraverseMapInteractable(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // Activated has no Field entry below, so the references its handlers hold are reported to the
    // runtime here.
    static_cast<Game::Map::MapInteractable*>(object)->Activated.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Map::MapInteractable, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapInteractable")
{
    using Game::Map::MapInteractable;
    c.Field("Used", &MapInteractable::Used);
    c.Field("Interactable", &MapInteractable::Interactable);
    c.Field("Marker", &MapInteractable::Marker);
    c.Field("ObjectAnimator", &MapInteractable::ObjectAnimator);
    c.Field("Touchable", &MapInteractable::Touchable);
    c.Field("TapCollider", &MapInteractable::TapCollider);
    c.Method("SetInteractable", &MapInteractable::SetInteractable);
    c.Method("Activate", &MapInteractable::Activate);
    c.Method("OnActivated", &MapInteractable::OnActivated).Virtual();
    c.Method("ResetUsed", &MapInteractable::ResetUsed);
    c.Method("get_Used", &MapInteractable::get_Used);
    c.Method("set_Used", &MapInteractable::set_Used);
    c.Traverse(&TraverseMapInteractable);
}
