#include "ScriptApi/AIModule/NavMesh.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::AI
{
ScriptRuntime::InterlockedEvent<>& NavMesh::onPreUpdate()
{
    static ScriptRuntime::InterlockedEvent<> s_PreUpdate;
    return s_PreUpdate;
}

void NavMesh::Internal_CallOnNavMeshPreUpdate()
{
    onPreUpdate().Invoke();
}
} // namespace NuvroEngine::AI

NUVRO_SCRIPT_CLASS(NuvroEngine::AI::NavMesh, ScriptRuntime::Object, "NuvroEngine.AIModule.dll", "NuvroEngine.AI", "NavMesh")
{
    c.Method("Internal_CallOnNavMeshPreUpdate", &NuvroEngine::AI::NavMesh::Internal_CallOnNavMeshPreUpdate);
}
