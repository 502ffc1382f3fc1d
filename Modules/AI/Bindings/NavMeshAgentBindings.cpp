/*
 * Connects the script call that sends a navigation agent to a destination with the native agent,
 * and hands its registration function over during static initialisation.
 */
#include "Modules/AI/Bindings/NavMeshAgentBindings.h"

#include "Modules/AI/Manager/NavMeshAgent.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "ScriptApi/Calls/AIModule/NavMeshAgentCalls.h"

namespace
{
bool NavMeshAgent_SetDestination_Injected(ScriptingObjectPtr self, Vector3f* target)
{
    NavMeshAgent& agent = Scripting::GetNativeSelf<NavMeshAgent>(self);
    // A null target gives false without asking the agent, but self is resolved first either way.
    return target != nullptr && agent.SetDestination(*target);
}

struct NavMeshAgentCallsRegistrar
{
    NavMeshAgentCallsRegistrar() { AddInternalCallRegistrar(&RegisterNavMeshAgentInternalCalls); }
} s_NavMeshAgentCallsRegistrar;
} // namespace

void RegisterNavMeshAgentInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(NavMeshAgentCalls, NUVRO_NAV_MESH_AGENT_CALLS);
}
