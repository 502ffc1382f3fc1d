/*
 * Resolves a static method from its names and calls it, or turns the miss into one logged error
 * and one count. The invoker passes the same names on to the reporter, which asks the lookup
 * report for the reason. The atomic counter is the only state kept between calls, and it runs on
 * until it is reset.
 */
#include "Runtime/Scripting/ScriptingRunOnLoadMethods.h"

#include <atomic>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingLookupReport.h"
#include "Runtime/Utilities/Word.h"

namespace Scripting
{
namespace
{
std::atomic<int> s_MissingRunOnLoadMethods{0};

void ReportMissingRunOnLoadMethod(const char* assemblyName, const char* namespaceName, const char* className, const char* methodName)
{
    // The namespace is read as characters further down, so null is turned into an empty string
    // first.
    if (namespaceName == nullptr)
        namespaceName = "";
    std::string reason = DescribeStaticMethodLookup(assemblyName, namespaceName, className, methodName);
    // The program has it, but the script manager does not open that assembly.
    if (reason.empty())
        reason = std::string("the bundle does not list the script assembly ") + assemblyName + " among its script assemblies";
    // The dot comes only with a namespace: Game.Boot gives Game.Boot.Startup.Boot, an empty one
    // gives Startup.Boot.
    const std::string space = namespaceName[0] != '\0' ? std::string(namespaceName) + "." : std::string();
    ErrorString(FormatString("The run-on-load method %s %s%s.%s cannot be called: %s.", assemblyName, space.c_str(), className, methodName, reason.c_str()).c_str());
    ++s_MissingRunOnLoadMethods;
}
} // namespace

void InvokeRunOnLoadMethod(const char* assemblyName, const char* namespaceName, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = FindClass(assemblyName, namespaceName, className);
    // Only a static method without parameters can be called without arguments.
    ScriptingMethodPtr method = klass != nullptr ? FindMethodWithOptions(klass, methodName, -1, kMethodSearchStaticOnly | kMethodSearchNoParameters) : nullptr;
    // A missing class ends here too, since the method search is skipped for a null class.
    if (method == nullptr)
    {
        ReportMissingRunOnLoadMethod(assemblyName, namespaceName, className, methodName);
        return;
    }
    ScriptMethodCall call(method);
    // A method that throws was still found, so the missing count does not change.
    call.Invoke();
}

int GetMissingRunOnLoadMethodCount()
{
    return s_MissingRunOnLoadMethods.load();
}

void ResetMissingRunOnLoadMethodCount()
{
    s_MissingRunOnLoadMethods.store(0);
}
} // namespace Scripting
