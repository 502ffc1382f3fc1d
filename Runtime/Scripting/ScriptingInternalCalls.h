#pragma once
// Registration of internal calls: native functions that scripts call under the full
// name of the script method they implement, "Namespace.Class::Method" (the class may
// be a nested path, "NuvroEngine.ParticleSystem/EmissionModule::SetEnabled").
//
// RegisterInternalCall tells every observer first, in the order they were added, then
// hands the call to the script runtime. An observer sees only the registrations made
// after it was added. Registrations are not checked: a name registered twice reaches
// the runtime twice (the later one wins there) and the observers twice.
//
// Modules register their calls from the script classes' lists (ScriptApi/Calls) with
// NUVRO_REGISTER_SCRIPT_CALLS and add a registrar; InitializeScriptingRuntime runs every
// registrar, in the order they were added, before it sets any runtime option.

#include <cstddef>
#include <typeinfo>

#include "Platform/ScriptRuntime/InternalCalls.h"

typedef void (*InternalCallObserver)(const char* name, const void* function);

// name lives as long as the program; signature is the C++ type name of the function.
void RegisterInternalCall(const char* name, const void* function, const char* signature);
template<typename F>
void RegisterInternalCall(const char* name, F* function)
{
    RegisterInternalCall(name, reinterpret_cast<const void*>(function), typeid(F).name());
}

void AddInternalCallObserver(InternalCallObserver observer);
// Forgets every observer (static clean-up; tests).
void ClearInternalCallObservers();

// One row of a module's table of internal calls.
struct InternalCallEntry
{
    const char* name;
    const void* function;
    const char* signature;
};
#define NUVRO_INTERNAL_CALL(fullName, nativeFunction) \
    InternalCallEntry { fullName, reinterpret_cast<const void*>(&nativeFunction), typeid(decltype(nativeFunction)).name() }

void RegisterInternalCalls(const InternalCallEntry* entries, size_t count);

// Registers a script class's list of calls (Platform/ScriptRuntime/InternalCalls.h), or the
// part of it whose functions the file defines: NUVRO_REGISTER_SCRIPT_CALLS(TransformCalls,
// NUVRO_TRANSFORM_CALLS). Each row's function is converted to the row's signature, so one
// of another signature does not compile.
#define NUVRO_SCRIPT_CALL_ENTRY(method, parameters, signature, engineFunction) \
    InternalCallEntry{method::kEngineName, ::ScriptRuntime::ScriptCallFunction<signature>(&engineFunction), \
                      ::ScriptRuntime::InternalCallSignature<signature>()},
#define NUVRO_REGISTER_SCRIPT_CALLS(Namespace, LIST) \
    do \
    { \
        using namespace Namespace; \
        const InternalCallEntry entries[] = {LIST(NUVRO_SCRIPT_CALL_ENTRY)}; \
        RegisterInternalCalls(entries, sizeof(entries) / sizeof(entries[0])); \
    } while (false)

// A module's registrar, run by InitializeScriptingRuntime; added once.
typedef void (*InternalCallRegistrar)();
void AddInternalCallRegistrar(InternalCallRegistrar registrar);
void RemoveInternalCallRegistrar(InternalCallRegistrar registrar);
void RunInternalCallRegistrars();
