/*
 * Registers the two values and the methods of a scene component with the script runtime, under the
 * names that scripts and scene data use.
 */
#include "Game/Battle/ValueHolder.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::ValueHolder, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "ValueHolder")
{
    using Game::Battle::ValueHolder;
    c.Field("intValue", &ValueHolder::m_IntValue);
    c.Field("floatValue", &ValueHolder::m_FloatValue);
    c.Method("ctor", &ValueHolder::ctor);
    c.Method("Refresh", &ValueHolder::Refresh);
}
