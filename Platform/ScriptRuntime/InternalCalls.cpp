// The internal-call registry.

#include "Platform/ScriptRuntime/InternalCalls.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace ScriptRuntime
{
namespace
{
struct Entry
{
    const void* function;
    const char* signature;
};

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::string, Entry>& Registry()
{
    static std::unordered_map<std::string, Entry> registry;
    return registry;
}
}

void AddInternalCall(const char* name, const void* function, const char* signature)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry()[name] = Entry{function, signature != nullptr ? signature : ""};
}

const void* FindInternalCall(const char* name, const char* signature)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto it = Registry().find(name);
    if (it == Registry().end())
        return nullptr;
    if (signature != nullptr && std::strcmp(it->second.signature, signature) != 0)
        return nullptr;
    return it->second.function;
}

const void* ResolveInternalCall(const char* name, const char* signature)
{
    const void* function = FindInternalCall(name, signature);
    if (function != nullptr)
        return function;
    bool known = FindInternalCall(name, nullptr) != nullptr;
    std::string message = known ? std::string("The internal call '") + name + "' is registered with another signature."
                                : std::string("The internal call '") + (name != nullptr ? name : "") + "' is not registered.";
    RaiseCorlibException("System", "MissingMethodException", message);
}

void ClearInternalCalls()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().clear();
}
}
