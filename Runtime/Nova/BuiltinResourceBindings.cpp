/*
 * Turns a managed type and a path into the script wrapper of a built-in resource. The internal
 * call checks and converts the script's arguments, then GetBuiltinResourceForScript asks the
 * registry and tests the class of the wrapper it gets.
 */
#include "Runtime/Nova/BuiltinResourceBindings.h"

#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/CoreModule/ResourcesCalls.h"

namespace Scripting
{
ScriptingObjectPtr GetBuiltinResourceForScript(ScriptingClassPtr managedClass, const core::string& path)
{
    if (path.empty())
        RaiseArgumentException("Invalid path");
    // Without a hosting native class the registry's lookup fails with its message.
    Object* object = GetBuiltinResourceRegistry().GetResource(GetNativeTypeForScriptClass(managedClass), path);
    ScriptingObjectPtr wrapper = GetScriptingWrapper(object);
    if (wrapper == nullptr)
        return nullptr;
    // The wrapper's own class is tested, not the native one used for the lookup. A class passes as
    // a subclass of itself.
    return ScriptClasses::IsSubclassOf(GetObjectClass(wrapper), managedClass) ? wrapper : nullptr;
}
} // namespace Scripting

ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingSystemTypeObjectPtr type, ScriptingStringPtr path)
{
    // The raise leaves by a C++ exception, so a null type is never converted to a class.
    if (type == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("type"));
    return Scripting::GetBuiltinResourceForScript(Scripting::ClassFromSystemType(type), ScriptStrings::ToCoreString(path));
}

namespace
{

void RegisterBuiltinResourceInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(ResourcesCalls, NUVRO_RESOURCES_BUILTIN_RESOURCE_CALLS);
}

struct BuiltinResourceCallsRegistrar
{
    // Runs during static initialization, so no other code has to name the registration function.
    BuiltinResourceCallsRegistrar() { AddInternalCallRegistrar(&RegisterBuiltinResourceInternalCalls); }
} s_BuiltinResourceCallsRegistrar;
} // namespace
