/*
 * Turns script handles into native mesh filters and meshes, passes the request to the filter and
 * wraps the resulting mesh for the script. The filter argument must exist, while a mesh argument
 * may be missing, so the two are resolved by different helpers. Both getters share one path back
 * to the script, WrapperOfMesh.
 */
#include "Runtime/Graphics/Bindings/MeshFilterBindings.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/CoreModule/MeshFilterCalls.h"

namespace
{
using MeshCallResult = ScriptRuntime::Ref<ScriptRuntime::Object>;

MeshCallResult WrapperOfMesh(Mesh* mesh)
{
    return MeshCallResult(mesh != nullptr ? Scripting::GetScriptingWrapper(mesh) : nullptr);
}

// The mesh behind a script mesh: none for null and for a destroyed one.
PPtr<Mesh> MeshArgument(ScriptingObjectPtr mesh)
{
    Object* native = mesh != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(mesh)) : nullptr;
    // An object of another type also gives an empty PPtr, which clears the filter's mesh.
    return PPtr<Mesh>(native != nullptr && native->Is<Mesh>() ? static_cast<Mesh*>(native) : nullptr);
}

MeshCallResult MeshFilter_get_sharedMesh(ScriptingObjectPtr self)
{
    return WrapperOfMesh(Scripting::RequireNativeObject<MeshFilter>(self).GetSharedMesh().Get());
}

void MeshFilter_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    // The filter is resolved first, so a missing filter raises before the mesh handle is read.
    MeshFilter& filter = Scripting::RequireNativeObject<MeshFilter>(self);
    filter.SetSharedMesh(MeshArgument(mesh));
}

MeshCallResult MeshFilter_get_mesh(ScriptingObjectPtr self)
{
    return WrapperOfMesh(Scripting::RequireNativeObject<MeshFilter>(self).GetInstantiatedMesh());
}

} // namespace

void RegisterMeshFilterInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(MeshFilterCalls, NUVRO_MESH_FILTER_CALLS);
}
