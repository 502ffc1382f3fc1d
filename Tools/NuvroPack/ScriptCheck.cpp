/*
 * Looks up a description's assemblies first, then its run-on-load methods, and stops at the first
 * lookup that returns a reason. An empty reason means the name was found, so the error string is
 * written on failure alone.
 */
#include "Tools/NuvroPack/ScriptCheck.h"

#include "Runtime/Scripting/ScriptingLookupReport.h"
#include "Tools/NuvroPack/BundleDescription.h"

bool CheckBundleScripts(const BundleDescription& description, std::string& error)
{
    for (size_t i = 0; i < description.scriptAssemblies.size(); ++i)
    {
        const std::string& assembly = description.scriptAssemblies[i];
        const std::string reason = Scripting::DescribeAssemblyLookup(assembly.c_str());
        if (reason.empty())
            continue;
        const int line = i < description.scriptAssemblyLines.size() ? description.scriptAssemblyLines[i] : 0;
        error = "line " + std::to_string(line) + ": script-assembly " + assembly + ": " + reason;
        return false;
    }
    for (const RunOnLoadMethodDescription& method : description.runOnLoadMethods)
    {
        const std::string reason = Scripting::DescribeStaticMethodLookup(method.assemblyName.c_str(), method.nameSpace.c_str(), method.className.c_str(),
                                                                         method.methodName.c_str());
        if (reason.empty())
            continue;
        // The dot belongs to the namespace, so class A with method B and no namespace reads "A.B".
        const std::string qualified = (method.nameSpace.empty() ? std::string() : method.nameSpace + ".") + method.className + "." + method.methodName;
        error = "line " + std::to_string(method.line) + ": run-on-load " + method.assemblyName + " " + qualified + ": " + reason;
        return false;
    }
    return true;
}
