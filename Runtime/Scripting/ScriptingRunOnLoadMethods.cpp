#include "Runtime/Scripting/ScriptingRunOnLoadMethods.h"

#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

namespace Scripting
{
void InvokeRunOnLoadMethod(const char* assemblyName, const char* namespaceName, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = FindClass(assemblyName, namespaceName, className);
    if (klass == nullptr)
        return;
    // Only a static method without parameters can be called without arguments.
    ScriptingMethodPtr method = FindMethodWithOptions(klass, methodName, -1, kMethodSearchStaticOnly | kMethodSearchNoParameters);
    if (method == nullptr)
        return;
    ScriptMethodCall call(method);
    call.Invoke();
}
} // namespace Scripting
