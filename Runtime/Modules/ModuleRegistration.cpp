#include "Runtime/Modules/ModuleRegistration.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
const char* const kCoreModuleName = "Core";
const char* const kEarlyModuleNames[kEarlyModuleHookCount] = {"TLS", "JobSystem"};

// The declared modules, linked by their static constructors.
ModuleDeclaration* s_Declarations = nullptr;
bool s_ClassesRegistered = false;

// The callbacks each module's declarations registered, kept for as long as the
// registry's entries may run them.
struct StagedModule
{
    const char* name;
    ModuleCallbackRegistry callbacks;
};
std::vector<std::unique_ptr<StagedModule>> s_StagedModules;

// The descriptors of the modules without one of their own, by hook-order position;
// the TLS module's serves both of its places.
constexpr size_t kDefaultDescriptorCapacity = 64;
ModuleDescriptor s_DefaultDescriptors[kDefaultDescriptorCapacity];
ModuleDescriptor s_TLSDescriptor = {"TLS", false};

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

void DefaultModuleHook() {}

void InvokeStagedList(const void* userData)
{
    static_cast<CallbackList<>*>(const_cast<void*>(userData))->Invoke();
}

void RegisterCoreModule(ModuleCallbackRegistry& registry)
{
    RegisterCoreGlobalCallbacks(registry);
    RegisterCoreClasses();
}

bool IsEarlyModule(const char* name)
{
    for (const char* early : kEarlyModuleNames)
        if (std::strcmp(early, name) == 0)
            return true;
    return false;
}

bool IsInHookOrder(const char* name)
{
    size_t count = 0;
    const char* const* order = GetModuleHookOrder(count);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(order[i], name) == 0)
            return true;
    return false;
}

// The module a declaration belongs to: itself when it is a module of the hook order or
// an early one, else the engine core.
const char* OwnerOf(const ModuleDeclaration& declaration)
{
    return IsEarlyModule(declaration.name) || IsInHookOrder(declaration.name) ? declaration.name : kCoreModuleName;
}

// Where the declaration's classes go: the engine core's own declaration and its parts of
// the first rank first (its managers), then by the owner's row of the module table,
// owners without a row just before "Core"'s, the core's other parts with "Core"'s row,
// which is the table's last.
int ClassOrderKey(const ModuleDeclaration& declaration)
{
    if (declaration.registerModule == &RegisterCoreModule)
        return -2;
    if (declaration.rank == kModuleRankFirst && std::strcmp(OwnerOf(declaration), kCoreModuleName) == 0)
        return -1;
    size_t count = 0;
    const EngineModule* modules = GetEngineModules(count);
    const char* owner = OwnerOf(declaration);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(modules[i].name, owner) == 0)
            return 2 * int(i);
    return 2 * int(count) - 3;
}

ModuleCallbackRegistry& StagingFor(const char* owner)
{
    for (const std::unique_ptr<StagedModule>& staged : s_StagedModules)
        if (std::strcmp(staged->name, owner) == 0)
            return staged->callbacks;
    s_StagedModules.push_back(std::unique_ptr<StagedModule>(new StagedModule{owner, {}}));
    return s_StagedModules.back()->callbacks;
}

const StagedModule* FindStaged(const char* name)
{
    for (const std::unique_ptr<StagedModule>& staged : s_StagedModules)
        if (std::strcmp(staged->name, name) == 0)
            return staged.get();
    return nullptr;
}

// One entry for the module's callbacks in the list: its only one as it is, several
// through one entry that runs them in order.
bool JoinStagedList(CallbackList<>& list, const CallbackList<>* staged)
{
    if (staged == nullptr || staged->Count() == 0)
        return false;
    if (staged->Count() > 1)
    {
        list.Register(&InvokeStagedList, staged);
        return true;
    }
    const CallbackList<>::Entry& entry = staged->GetEntry(0);
    if (entry.passUserData)
        list.Register(nullptr, reinterpret_cast<CallbackList<>::UserDataFunction>(entry.function), entry.userData);
    else
        list.Register(reinterpret_cast<CallbackList<>::Function>(entry.function));
    return true;
}

void JoinModule(ModuleCallbackRegistry& registry, const char* name, ModuleDescriptor& defaultDescriptor)
{
    const StagedModule* staged = FindStaged(name);
    const ModuleCallbackRegistry* callbacks = staged != nullptr ? &staged->callbacks : nullptr;
    ModuleDescriptor* descriptor = &defaultDescriptor;
    if (callbacks != nullptr && !callbacks->modules.empty())
        descriptor = callbacks->modules[0];
    registry.modules.push_back(descriptor);
    if (!JoinStagedList(registry.modulePerModule, callbacks != nullptr ? &callbacks->modulePerModule : nullptr))
        registry.modulePerModule.Register(&DefaultModuleHook);
    if (!JoinStagedList(registry.moduleInitialize, callbacks != nullptr ? &callbacks->moduleInitialize : nullptr))
        registry.moduleInitialize.Register(&InitializeModule, descriptor);
    if (!JoinStagedList(registry.moduleCleanup, callbacks != nullptr ? &callbacks->moduleCleanup : nullptr))
        registry.moduleCleanup.Register(&CleanupModule, descriptor);
}

ModuleDescriptor& DefaultDescriptor(size_t slot, const char* name)
{
    if (std::strcmp(name, "TLS") == 0)
        return s_TLSDescriptor;
    AssertMsg(slot < kDefaultDescriptorCapacity, "The hook order names more modules than there are default descriptors.");
    ModuleDescriptor& descriptor = s_DefaultDescriptors[slot < kDefaultDescriptorCapacity ? slot : kDefaultDescriptorCapacity - 1];
    if (descriptor.name == nullptr)
        descriptor = ModuleDescriptor{name, false};
    return descriptor;
}

void JoinModuleHooks(ModuleCallbackRegistry& registry)
{
    size_t count = 0;
    const char* const* order = GetModuleHookOrder(count);
    for (size_t i = 0; i < kEarlyModuleHookCount; ++i)
        JoinModule(registry, kEarlyModuleNames[i], DefaultDescriptor(count + i, kEarlyModuleNames[i]));
    for (size_t i = 0; i < count; ++i)
        JoinModule(registry, order[i], DefaultDescriptor(i, order[i]));
}
} // namespace

// The engine core registers before every other module.
static ModuleDeclaration s_CoreModuleDeclaration(kCoreModuleName, &RegisterCoreModule, kModuleRankFirst);

ModuleDeclaration::ModuleDeclaration(const char* moduleName, ModuleRegistrationFunction function, ModuleRank moduleRank)
    : name(moduleName != nullptr ? moduleName : ""), registerModule(function), rank(moduleRank)
{
    // Kept sorted on insertion, so the order does not depend on the order in which
    // the compilers run the static constructors.
    ModuleDeclaration** link = &s_Declarations;
    while (*link != nullptr && ((*link)->rank < rank || ((*link)->rank == rank && std::strcmp((*link)->name, name) <= 0)))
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

bool RegisterAllClassesOnce(ModuleCallbackRegistry& registry, const CoreClassRegistrationSteps& coreSteps)
{
    if (s_ClassesRegistered)
        return false;
    // Every class of the module table is known first; the modules built here replace
    // their classes' declared records as they register.
    RegisterDeclaredEngineClasses();

    // Classes in the module table's order; each declaration's callbacks wait with its
    // module until every class is registered.
    std::vector<ModuleDeclaration*> declarations;
    for (ModuleDeclaration* declaration = s_Declarations; declaration != nullptr; declaration = declaration->next)
        if (declaration->registerModule != nullptr)
            declarations.push_back(declaration);
    std::stable_sort(declarations.begin(), declarations.end(),
                     [](const ModuleDeclaration* a, const ModuleDeclaration* b) { return ClassOrderKey(*a) < ClassOrderKey(*b); });
    for (ModuleDeclaration* declaration : declarations)
    {
        declaration->registerModule(StagingFor(OwnerOf(*declaration)));
        if (declaration->registerModule == &RegisterCoreModule && coreSteps.first != nullptr)
            coreSteps.first();
    }
    if (coreSteps.last != nullptr)
        coreSteps.last();

    JoinModuleHooks(registry);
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
    s_StagedModules.clear();
    for (ModuleDescriptor& descriptor : s_DefaultDescriptors)
        descriptor = ModuleDescriptor{nullptr, false};
    s_TLSDescriptor.initialized = false;
}
