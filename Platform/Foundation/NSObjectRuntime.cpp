/*
 * Keeps a process-wide map from names to class objects, filled by registration and searched by
 * NSClassNamed.
 */
#include "Platform/Foundation/NSObjectRuntime.h"

#include <map>
#include <string>

namespace
{
std::map<std::string, NSObjectClass*>& RuntimeClasses()
{
    static std::map<std::string, NSObjectClass*> classes;
    return classes;
}
} // namespace

void RegisterRuntimeClass(const char* name, NSObjectClass* runtimeClass)
{
    // The map holds a bare pointer and never deletes it, so the object must live until its name is
    // unregistered or replaced.
    if (name != nullptr && runtimeClass != nullptr)
        RuntimeClasses()[name] = runtimeClass;
}

void UnregisterRuntimeClass(const char* name)
{
    if (name != nullptr)
        RuntimeClasses().erase(name);
}

NSObjectClass* NSClassNamed(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto found = RuntimeClasses().find(name);
    return found != RuntimeClasses().end() ? found->second : nullptr;
}
