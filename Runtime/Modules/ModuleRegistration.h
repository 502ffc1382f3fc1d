#pragma once
// Registration of the engine's modules into the module callback registry, and the
// one-time registration of all engine classes.
//
// Each module declares itself once with a ModuleDeclaration (a static object): its
// registration function is collected into the build's module list. The first call
// of RegisterAllClassesOnce declares every class of the module table (EngineModules.h),
// registers every declared module, the modules of the first rank before all others and
// each rank in name order, gives the table's modules that did not register the default
// hook, then runs the static initialisers that have not run yet and the
// after-class-registration callbacks.

#include "Runtime/Misc/GlobalCallbacks.h"

typedef void (*ModuleRegistrationFunction)(ModuleCallbackRegistry& registry);

enum ModuleRank : int
{
    kModuleRankFirst = 0,  // registered before every other module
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
// list, adds the module's registration hook, and an initialise and a clean-up callback
// that set and clear the descriptor's initialised flag.
void RegisterModuleCallbacks(ModuleCallbackRegistry& registry, ModuleDescriptor& descriptor, void (*registrationHook)());

// Only the first call does anything; answers whether this call registered the classes.
bool RegisterAllClassesOnce(ModuleCallbackRegistry& registry);
bool AreAllClassesRegistered();

// Forgets that the classes were registered, so that a test can start over.
void ResetClassRegistration();
