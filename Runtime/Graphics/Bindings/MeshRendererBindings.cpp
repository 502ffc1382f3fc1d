#include "Runtime/Graphics/Bindings/MeshRendererBindings.h"

#include "Runtime/Graphics/Bindings/MeshFilterBindings.h"
#include "Runtime/Graphics/Bindings/RendererBindings.h"
#include "Runtime/Graphics/Mesh/Bindings/MeshBindings.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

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

const InternalCallEntry kMeshRendererCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.MeshRenderer::get_additionalVertexStreams", MeshRenderer_get_additionalVertexStreams),
};
} // namespace

void RegisterMeshRendererInternalCalls()
{
    RegisterInternalCalls(kMeshRendererCalls, sizeof(kMeshRendererCalls) / sizeof(kMeshRendererCalls[0]));
    RegisterMeshFilterInternalCalls();
    RegisterMeshInternalCalls();
    RegisterRendererInternalCalls();
}

void AddMeshRendererBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterMeshRendererInternalCalls);
}
