#pragma once
// The internal calls of the script class NuvroEngine.AI.NavMeshAgent.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_NAV_MESH_AGENT_CALLS(X) \
    X(SetDestination_Injected, "(NuvroEngine.Vector3&)", bool(ScriptRuntime::Object*, Vector3f*), NavMeshAgent_SetDestination_Injected)

NUVRO_SCRIPT_CALLS(NavMeshAgentCalls, "NuvroEngine.AI.NavMeshAgent", NUVRO_NAV_MESH_AGENT_CALLS)
