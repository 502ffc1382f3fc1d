#pragma once
// Registration of the engine's modules into the module callback registry, and the
// one-time registration of all engine classes.
//
// Each module declares itself once with a ModuleDeclaration (a static object): its
// registration function is collected into the build's module list. A declaration named
// after a module of the hook order (EngineModules.h) or after the job system is that
// module; any other is a part of the engine core, "Core".
//
// The first call of RegisterAllClassesOnce:
// 1. declares every class of the module table that no registration made yet;
// 2. registers the classes: the engine core's first classes (its managers, and the core
//    parts declared with the first rank), then every declaration in the module table's
//    order of its module, modules without classes of the table just before "Core", and
//    "Core"'s remaining classes (its other parts) last;
// 3. joins the modules' hooks into the registry in hook order: the two early hooks (the
//    TLS module, then the job system's), "Core", then every module of the hook order,
//    the TLS module again at its own place. Each module stands once in each of the
//    three lists: a module whose declarations left several callbacks in one list gets
//    one entry there that runs them in their order; a module without a callback of its
//    own gets the default one (a no-op in the second list, its initialised flag in the
//    initialise and clean-up lists);
// 4. runs the static initialisers that have not run yet and the after-class-registration
//    callbacks.

#include "Runtime/Misc/GlobalCallbacks.h"

typedef void (*ModuleRegistrationFunction)(ModuleCallbackRegistry& registry);

enum ModuleRank : int
{
    kModuleRankFirst = 0,  // a part of the engine core registered with its managers
    kModuleRankDefault = 1,
};

struct ModuleDeclaration
{
    ModuleDeclaration(const char* moduleName, ModuleRegistrationFunction function, ModuleRank moduleRank = kModuleRankDefault);
    ~ModuleDeclaration();
    ModuleDeclaration(const ModuleDeclaration&) = delete;
    ModuleDeclaration& operator=(const ModuleDeclaration&) = delete;

    const char* name;
    ModuleRegistrationFunction registerModule;
    ModuleRank rank;
    ModuleDeclaration* next = nullptr;
};

// What a module's registration function does: appends the descriptor to the module
// list, adds the module's registration hook (a module without one gets the default no-op),
// and an initialise and a clean-up callback that set and clear the descriptor's
// initialised flag.
void RegisterModuleCallbacks(ModuleCallbackRegistry& registry, ModuleDescriptor& descriptor, void (*registrationHook)() = nullptr);

// The engine core's own class registrations, around every module's: its managers first
// and its remaining classes (game objects, components) last.
struct CoreClassRegistrationSteps
{
    void (*first)() = nullptr;
    void (*last)() = nullptr;
};

// Only the first call does anything; answers whether this call registered the classes.
bool RegisterAllClassesOnce(ModuleCallbackRegistry& registry, const CoreClassRegistrationSteps& coreSteps = CoreClassRegistrationSteps());

bool AreAllClassesRegistered();

// The engine core's entries in one registry: its descriptor and its three callbacks
// (defined with the core module's callbacks).
void RegisterCoreGlobalCallbacks(ModuleCallbackRegistry& registry);

// Forgets that the classes were registered, and frees the modules' own callback lists
// that the registry's entries ran, so that a test can start over.
void ResetClassRegistration();
