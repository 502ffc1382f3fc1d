/*
 * Registers the character base class with the script runtime, including a traversal for its change
 * event.
 */
#include "Game/Map/Layouts/LayoutCharacter.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
void TraverseLayoutCharacter(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The event is not among the registered fields, so the references its handlers hold are
    // reported to the visitor here.
    static_cast<Game::Map::LayoutCharacter*>(object)->m_Changed.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Map::LayoutCharacter, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "LayoutCharacter")
{
    using Game::Map::LayoutCharacter;
    c.Traverse(&TraverseLayoutCharacter);
    c.Field("Hidden", &LayoutCharacter::Hidden);
    c.Field("PlacementObject", &LayoutCharacter::PlacementObject);
    c.Method("SetHidden", &LayoutCharacter::SetHidden).Virtual();
    c.Method("SetPlacementObject", &LayoutCharacter::SetPlacementObject).Virtual();
}
