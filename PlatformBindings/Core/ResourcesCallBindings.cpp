// The internal calls "NuvroEngine.Resources::Load", "...::LoadAll", "...::LoadAsyncInternal"
// and "...::UnloadUnusedAssets" over the resource lookups and the preload operations: the arguments checked first, an exception the lookup hands
// back raised, the results as script objects.

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "PlatformBindings/Core/ResourcesBindings.h"
#include "PlatformBindings/Core/ResourcesCallBindings.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/CoreModule/ResourcesCalls.h"

namespace
{
// A null path is let through, unlike in LoadAll, and is looked up as the empty path.
ScriptingObjectPtr Resources_CUSTOM_Load(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr systemTypeInstance)
{
    // Raising leaves the function by a C++ exception, so the lookup below runs only with a type.
    if (systemTypeInstance == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("systemTypeInstance"));
    // The lookup hands its exception back instead of throwing it, so it is raised here, once the
    // lookup has returned.
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr found = Resources_Bindings::Load(path, systemTypeInstance, &exception);
    if (exception != nullptr)
        Scripting::RaiseException(exception);
    return found;
}

ScriptingArrayPtr Resources_CUSTOM_LoadAll(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr systemTypeInstance)
{
    if (path == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("path"));
    if (systemTypeInstance == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("systemTypeInstance"));
    // The lookup collects IDs first because the script array needs its final length when it is
    // created.
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    ScriptingExceptionPtr exception = nullptr;
    Resources_Bindings::LoadAll(path, systemTypeInstance, instanceIDs, &exception);
    // Raised before the array is made, so a partly filled list never reaches the script.
    if (exception != nullptr)
        Scripting::RaiseException(exception);
    // The element class is the engine's base Object whatever type was asked for, so the script
    // side receives an Object array even for a narrower request.
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage("NuvroEngine.CoreModule.dll");
    ScriptingClassPtr objectClass = image != nullptr ? ScriptRuntime::FindClass(image, "NuvroEngine", "Object") : nullptr;
    ScriptingArrayPtr objects = Scripting::NewArray(objectClass, sizeof(void*), static_cast<int>(instanceIDs.size()));
    // Each ID is turned back into its script object, and slot i keeps the place of ID i, which
    // preserves index order.
    for (size_t i = 0; i < instanceIDs.size(); ++i)
        Scripting::SetArrayElementPointer(objects, static_cast<int>(i), Scripting::GetScriptingWrapperForInstanceID(instanceIDs[i]));
    return objects;
}

// The requested type stays on the script side, which applies it when the asset is read.
ScriptingObjectPtr Resources_CUSTOM_LoadAsyncInternal(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr)
{
    return Resources_Bindings::LoadAsyncInternal(path);
}

ScriptingObjectPtr Resources_CUSTOM_UnloadUnusedAssets()
{
    return Resources_Bindings::UnloadUnusedAssets();
}

} // namespace

// Has to run before scripts or tests look these calls up by name.
void RegisterResourcesCallInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(ResourcesCalls, NUVRO_RESOURCES_RESOURCES_CALL_CALLS);
}
