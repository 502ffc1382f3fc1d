// The classes and module hooks of the module table that this build does not contain.
// Each class gets a declared-only record (name, module, persistent type ID; no factory,
// no run-time index, not found by name) that the class's own registration replaces when
// its module is built; left out of the numbering, declared records never change the
// type indices of built classes. Each module without a registration of its own gets
// the default hook: a no-op in the second list and the initialised flag set and cleared.

#include <cstring>

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
constexpr size_t kDeclaredClassCapacity = 256;
constexpr size_t kDeclaredModuleCapacity = 64;
TypeRecord s_DeclaredClasses[kDeclaredClassCapacity];
ModuleDescriptor s_DeclaredModules[kDeclaredModuleCapacity];

void DeclaredModuleHook() {}

bool IsModuleListed(const ModuleCallbackRegistry& registry, const char* name)
{
    for (const ModuleDescriptor* descriptor : registry.modules)
        if (descriptor != nullptr && descriptor->name != nullptr && std::strcmp(descriptor->name, name) == 0)
            return true;
    return false;
}
} // namespace

void RegisterDeclaredEngineClasses()
{
    if (GetTypeRegistry() == nullptr)
        return;
    size_t moduleCount = 0;
    const EngineModule* modules = GetEngineModules(moduleCount);
    size_t slot = 0;
    for (size_t m = 0; m < moduleCount; ++m)
    {
        for (size_t c = 0; c < modules[m].classCount; ++c, ++slot)
        {
            AssertMsg(slot < kDeclaredClassCapacity, "The module table holds more classes than there are declared records.");
            const EngineModuleClass& declared = modules[m].classes[c];
            if (slot >= kDeclaredClassCapacity || FindTypeByPersistentID(declared.persistentTypeID) != nullptr)
                continue;
            TypeRegistration registration;
            registration.record.className = declared.className;
            registration.record.module = modules[m].name;
            registration.record.persistentTypeID = declared.persistentTypeID;
            registration.record.isExcluded = true;
            registration.destination = &s_DeclaredClasses[slot];
            RegisterRuntimeType(registration);
        }
    }
}

bool IsDeclaredOnlyType(const TypeRecord& type)
{
    return &type >= s_DeclaredClasses && &type < s_DeclaredClasses + kDeclaredClassCapacity;
}

void RegisterDeclaredModuleHooks(ModuleCallbackRegistry& registry)
{
    size_t count = 0;
    const char* const* order = GetModuleHookOrder(count);
    AssertMsg(count <= kDeclaredModuleCapacity, "The hook order names more modules than there are declared descriptors.");
    for (size_t i = 0; i < count && i < kDeclaredModuleCapacity; ++i)
    {
        // The engine core registers itself, before every other module.
        if (std::strcmp(order[i], "Core") == 0 || IsModuleListed(registry, order[i]))
            continue;
        s_DeclaredModules[i] = ModuleDescriptor{order[i], false};
        RegisterModuleCallbacks(registry, s_DeclaredModules[i], &DeclaredModuleHook);
    }
}
