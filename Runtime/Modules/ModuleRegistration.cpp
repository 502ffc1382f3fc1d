#include "Runtime/Modules/ModuleRegistration.h"

#include <cstring>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
// The declared modules, linked by their static constructors.
ModuleDeclaration* s_Declarations = nullptr;
bool s_ClassesRegistered = false;

void InitializeModule(const void* userData)
{
    ModuleDescriptor* descriptor = static_cast<ModuleDescriptor*>(const_cast<void*>(userData));
    if (!descriptor->initialized)
        descriptor->initialized = true;
}

void CleanupModule(const void* userData)
{
    ModuleDescriptor* descriptor = static_cast<ModuleDescriptor*>(const_cast<void*>(userData));
    if (descriptor->initialized)
        descriptor->initialized = false;
}

bool ComesBefore(const ModuleDeclaration& a, const ModuleDeclaration& b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank;
    return std::strcmp(a.name, b.name) < 0;
}

void RegisterCoreModule(ModuleCallbackRegistry&)
{
    RegisterCoreGlobalCallbacks();
    RegisterCoreClasses();
}
}

// The engine core registers before every other module.
static ModuleDeclaration s_CoreModuleDeclaration("Core", &RegisterCoreModule, kModuleRankFirst);

ModuleDeclaration::ModuleDeclaration(const char* moduleName, ModuleRegistrationFunction function, ModuleRank moduleRank)
    : name(moduleName != nullptr ? moduleName : ""), registerModule(function), rank(moduleRank)
{
    // Kept sorted on insertion, so the order does not depend on the order in which
    // the compilers run the static constructors.
    ModuleDeclaration** link = &s_Declarations;
    while (*link != nullptr && !ComesBefore(*this, **link))
        link = &(*link)->next;
    next = *link;
    *link = this;
}

ModuleDeclaration::~ModuleDeclaration()
{
    for (ModuleDeclaration** link = &s_Declarations; *link != nullptr; link = &(*link)->next)
    {
        if (*link == this)
        {
            *link = next;
            return;
        }
    }
}

void RegisterModuleCallbacks(ModuleCallbackRegistry& registry, ModuleDescriptor& descriptor, void (*registrationHook)())
{
    registry.modules.push_back(&descriptor);
    if (registrationHook != nullptr)
        registry.modulePerModule.Register(registrationHook);
    registry.moduleInitialize.Register(&InitializeModule, &descriptor);
    registry.moduleCleanup.Register(&CleanupModule, &descriptor);
}

bool RegisterAllClassesOnce(ModuleCallbackRegistry& registry)
{
    if (s_ClassesRegistered)
        return false;
    // Every class of the module table is known first; the modules built here replace
    // their classes' declared records as they register.
    RegisterDeclaredEngineClasses();
    for (ModuleDeclaration* declaration = s_Declarations; declaration != nullptr; declaration = declaration->next)
        if (declaration->registerModule != nullptr)
            declaration->registerModule(registry);
    RegisterDeclaredModuleHooks(registry);
    RunStaticInitializers();
    registry.afterClassRegistration.Invoke();
    s_ClassesRegistered = true;
    return true;
}

bool AreAllClassesRegistered()
{
    return s_ClassesRegistered;
}

void ResetClassRegistration()
{
    s_ClassesRegistered = false;
}
