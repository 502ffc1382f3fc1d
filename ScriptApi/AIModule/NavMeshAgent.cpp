/*
 * Forwards a script agent's destination to the engine through an internal call, and registers the
 * class so that the runtime can find the method by name.
 */
#include "ScriptApi/AIModule/NavMeshAgent.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/AIModule/NavMeshAgentCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine::AI
{
namespace
{
ScriptRuntime::ScriptCall<NavMeshAgentCalls::SetDestination_Injected> s_SetDestination;
} // namespace

// The by-value parameter lives until the call returns, so the engine can read it through the
// pointer.
bool NavMeshAgent::SetDestination(Vector3 target) { return s_SetDestination(this, AsEngine<Vector3f>(&target)); }
} // namespace NuvroEngine::AI

NUVRO_SCRIPT_CLASS(NuvroEngine::AI::NavMeshAgent, NuvroEngine::Behaviour, "NuvroEngine.AIModule.dll", "NuvroEngine.AI", "NavMeshAgent")
{
    c.Method("SetDestination", &NuvroEngine::AI::NavMeshAgent::SetDestination);
}
