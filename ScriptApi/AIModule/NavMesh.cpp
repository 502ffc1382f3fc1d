#include "ScriptApi/AIModule/NavMesh.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::AI
{
// Made once and never destroyed: the handlers' targets belong to the script runtime,
// which may be gone by the time the process's statics are destroyed.
ScriptRuntime::InterlockedEvent<>& NavMesh::onPreUpdate()
{
    static auto* s_PreUpdate = new ScriptRuntime::InterlockedEvent<>();
    return *s_PreUpdate;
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
