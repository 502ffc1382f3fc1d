#include "Modules/AI/Bindings/NavMeshAgentBindings.h"

#include "Modules/AI/Manager/NavMeshAgent.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"

namespace
{
bool NavMeshAgent_SetDestination_Injected(ScriptingObjectPtr self, Vector3f* target)
{
    NavMeshAgent& agent = Scripting::GetNativeSelf<NavMeshAgent>(self);
    return target != nullptr && agent.SetDestination(*target);
}

const InternalCallEntry kNavMeshAgentCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.AI.NavMeshAgent::SetDestination_Injected", NavMeshAgent_SetDestination_Injected),
};

struct NavMeshAgentCallsRegistrar
{
    NavMeshAgentCallsRegistrar() { AddInternalCallRegistrar(&RegisterNavMeshAgentInternalCalls); }
} s_NavMeshAgentCallsRegistrar;
} // namespace

void RegisterNavMeshAgentInternalCalls()
{
    RegisterInternalCalls(kNavMeshAgentCalls, sizeof(kNavMeshAgentCalls) / sizeof(kNavMeshAgentCalls[0]));
}
