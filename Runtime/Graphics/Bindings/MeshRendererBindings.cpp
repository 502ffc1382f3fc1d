/*
 * Follows a script renderer to its native object, asks it for the extra vertex streams and returns
 * that mesh as a script wrapper. It is also the point from which four groups of calls are
 * registered, its own first, so one registrar covers them together.
 */
#include "Runtime/Graphics/Bindings/MeshRendererBindings.h"

#include "Runtime/Graphics/Bindings/MeshFilterBindings.h"
#include "Runtime/Graphics/Bindings/RendererBindings.h"
#include "Runtime/Graphics/Mesh/Bindings/MeshBindings.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/CoreModule/MeshRendererCalls.h"

namespace
{
MeshRenderer& MeshRendererOf(ScriptingObjectPtr self)
{
    Object* native = static_cast<Object*>(Scripting::GetCachedPtr(self));
    if (native == nullptr)
        Scripting::RaiseNullReference();
    return *static_cast<MeshRenderer*>(native);
}

// The extra vertex-stream mesh, loaded on demand; null without one.
ScriptingObjectPtr MeshRenderer_get_additionalVertexStreams(ScriptingObjectPtr self)
{
    return Scripting::GetScriptingWrapper(MeshRendererOf(self).GetAdditionalVertexStreams());
}

} // namespace

void RegisterMeshRendererInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(MeshRendererCalls, NUVRO_MESH_RENDERER_CALLS);
    RegisterMeshFilterInternalCalls();
    RegisterMeshInternalCalls();
    RegisterRendererInternalCalls();
}

void AddMeshRendererBindingsRegistrar()
{
    // Only the function's address is handed over here; the calls are registered when it is run.
    AddInternalCallRegistrar(&RegisterMeshRendererInternalCalls);
}
