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
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapInteractable, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapInteractable")
{
    using Game::Map::MapInteractable;
    c.Field("Interactable", &MapInteractable::Interactable);
    c.Field("Marker", &MapInteractable::Marker);
    c.Field("ObjectAnimator", &MapInteractable::ObjectAnimator);
    c.Field("Touchable", &MapInteractable::Touchable);
    c.Field("TapCollider", &MapInteractable::TapCollider);
    c.Method("SetInteractable", &MapInteractable::SetInteractable);
}
