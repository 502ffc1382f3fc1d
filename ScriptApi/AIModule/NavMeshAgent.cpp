#include "ScriptApi/AIModule/NavMeshAgent.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine::AI
{
namespace
{
ScriptRuntime::InternalCall<bool(ScriptRuntime::Object*, Vector3f*)> s_SetDestination(
    "NuvroEngine.AI.NavMeshAgent::SetDestination_Injected(NuvroEngine.Vector3&)");
} // namespace

bool NavMeshAgent::SetDestination(Vector3 target) { return s_SetDestination(this, AsEngine<Vector3f>(&target)); }
} // namespace NuvroEngine::AI

NUVRO_SCRIPT_CLASS(NuvroEngine::AI::NavMeshAgent, NuvroEngine::Behaviour, "NuvroEngine.AIModule.dll", "NuvroEngine.AI", "NavMeshAgent")
{
    c.Method("SetDestination", &NuvroEngine::AI::NavMeshAgent::SetDestination);
}
