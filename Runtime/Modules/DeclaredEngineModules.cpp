// The classes and module hooks of the module table that this build does not contain.
// Each class gets a declared-only record (name, module, persistent type ID; no factory,
// no run-time index, not found by name) that the class's own registration replaces when
// its module is built; left out of the numbering, declared records never change the
// type indices of built classes.

#include <cstring>

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
constexpr size_t kDeclaredClassCapacity = 256;
TypeRecord s_DeclaredClasses[kDeclaredClassCapacity];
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
