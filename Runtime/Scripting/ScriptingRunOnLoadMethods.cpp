#include "Runtime/Scripting/ScriptingRunOnLoadMethods.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/Scripting.h"

namespace Scripting
{
namespace
{
ScriptRuntime::Image* FindAssemblyImage(const char* assemblyName)
{
    if (ScriptRuntime::Image* image = ScriptRuntime::FindImage(assemblyName))
        return image;
    const std::string name(assemblyName);
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
        return nullptr;
    return ScriptRuntime::FindImage((name + ".dll").c_str());
}
} // namespace

void InvokeRunOnLoadMethod(const char* assemblyName, const char* namespaceName, const char* className, const char* methodName)
{
    ScriptRuntime::Image* image = FindAssemblyImage(assemblyName);
    ScriptingClassPtr klass = image != nullptr ? ClassFromName(image, namespaceName, className) : nullptr;
    if (klass == nullptr)
        return;
    // Only a static method without parameters can be called without arguments.
    const ScriptRuntime::Method* method = ScriptRuntime::FindMethod(klass, methodName, 0);
    if (method == nullptr || method->IsInstance())
        return;
    ScriptingExceptionPtr exception = nullptr;
    ScriptRuntime::Invoke(method, nullptr, nullptr, &exception);
    if (exception != nullptr)
        LogException(exception, 0, nullptr, true);
}
} // namespace Scripting
