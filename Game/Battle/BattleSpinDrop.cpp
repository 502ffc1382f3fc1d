/*
 * Registers the spin drop with the script runtime and shows its reference visitor the handlers
 * held by the drop's three events.
 */
#include "Game/Battle/BattleSpinDrop.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
void TraverseSpinDrop(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* drop = static_cast<Game::Battle::BattleSpinDrop*>(object);
    // The events are not among the fields registered below, so they are visited here by hand; an
    // event added to the class needs its own line.
    drop->m_Activated.VisitReferences(visitor);
    drop->m_Deactivated.VisitReferences(visitor);
    drop->m_Used.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Battle::BattleSpinDrop, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattleSpinDrop")
{
    using Game::Battle::BattleSpinDrop;
    c.Traverse(&TraverseSpinDrop);
    c.Field("DisplayObject", &BattleSpinDrop::DisplayObject);
    c.Field("IsSpinning", &BattleSpinDrop::IsSpinning);
    c.Field("IsSpent", &BattleSpinDrop::IsSpent);
    c.Field("ForcedResult", &BattleSpinDrop::ForcedResult);
    // Registered as virtual to match the class, where a derived drop may override it.
    c.Method("ForceResult", &BattleSpinDrop::ForceResult).Virtual();
    c.Method("get_IsSpinning", &BattleSpinDrop::get_IsSpinning);
    c.Method("get_IsSpent", &BattleSpinDrop::get_IsSpent);
}
