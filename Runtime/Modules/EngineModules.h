#pragma once
// The engine's modules as data: each module's classes in registration order (with
// their persistent type IDs) and its required-component pairs, and the fixed order in
// which the modules' hooks join the module callback registry.
//
// The required-component pairs are the one table the component add rules read: a pair
// (A, B) means that a component of class A, or of any class derived from it, needs a
// component of class B on the same game object. Classes are named; a pair naming a
// class this build does not register is skipped by its reader.

#include <cstddef>
#include <cstdint>

struct ModuleCallbackRegistry;
struct TypeRecord;

struct RequiredComponentPair
{
    const char* requiring;
    const char* required;
};

struct RequiredComponentList
{
    const RequiredComponentPair* pairs;  // null for an empty list
    size_t count;
};

struct EngineModuleClass
{
    const char* className;
    int32_t persistentTypeID;
    bool registeredByModule;  // registered by the module's own function, after its class list
};

struct EngineModule
{
    const char* name;
    const EngineModuleClass* classes;
    size_t classCount;
    RequiredComponentList requiredComponents;
};

// The modules with classes in class-registration order, "Core"'s remaining classes last.
const EngineModule* GetEngineModules(size_t& count);
const EngineModule* FindEngineModule(const char* name);
// The module that registers the class; null for a class no module lists.
const char* FindEngineModuleOfClass(const char* className);
// The modules in the order of their hooks: "Core" first, then every other module,
// those without classes included. The early hooks (the TLS module, then the job
// system's) stand before these.
const char* const* GetModuleHookOrder(size_t& count);
inline constexpr size_t kEarlyModuleHookCount = 2;
// The module's list of required components; an empty list for a module without one.
RequiredComponentList GetModuleRequiredComponents(const char* moduleName);
// Every pair, "Core"'s list first and then each module's in hook order.
typedef void (*RequiredComponentVisitor)(const RequiredComponentPair& pair, void* userData);
void ForEachRequiredComponentPair(RequiredComponentVisitor visitor, void* userData);

// Declared-only type records for the table's classes that no registration made yet: each
// has its name, module and persistent type ID, no factory and no run-time index, and is
// not found by name. The class's own registration replaces it.
void RegisterDeclaredEngineClasses();
bool IsDeclaredOnlyType(const TypeRecord& type);
