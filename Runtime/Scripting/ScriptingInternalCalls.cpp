#include "Runtime/Scripting/ScriptingInternalCalls.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Registration and observers run on the main thread during start-up; no lock.
dynamic_array<InternalCallObserver> s_Observers(kMemDynamicArray);
// Modules may add their registrars from static initialisers, so the list is plain
// constant-initialised storage that needs no allocator.
constexpr size_t kMaxRegistrars = 128;
InternalCallRegistrar s_Registrars[kMaxRegistrars] = {};
size_t s_RegistrarCount = 0;

void FreeObservers(void*)
{
    s_Observers.clear_dealloc();
}
StaticInitRegistration s_ObserversCleanup(nullptr, &FreeObservers, 0);
}

void RegisterInternalCall(const char* name, const void* function, const char* signature)
{
    for (InternalCallObserver observer : s_Observers)
        observer(name, function);
    ScriptRuntime::AddInternalCall(name, function, signature);
}

void AddInternalCallObserver(InternalCallObserver observer)
{
    if (observer != nullptr)
        s_Observers.push_back(observer);
}

void ClearInternalCallObservers()
{
    s_Observers.clear_dealloc();
}

void RegisterInternalCalls(const InternalCallEntry* entries, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        RegisterInternalCall(entries[i].name, entries[i].function, entries[i].signature);
}

void AddInternalCallRegistrar(InternalCallRegistrar registrar)
{
    if (registrar == nullptr)
        return;
    for (size_t i = 0; i < s_RegistrarCount; ++i)
        if (s_Registrars[i] == registrar)
            return;
    AssertMsg(s_RegistrarCount < kMaxRegistrars, "Too many internal-call registrars");
    if (s_RegistrarCount < kMaxRegistrars)
        s_Registrars[s_RegistrarCount++] = registrar;
}

void RemoveInternalCallRegistrar(InternalCallRegistrar registrar)
{
    for (size_t i = 0; i < s_RegistrarCount; ++i)
        if (s_Registrars[i] == registrar)
        {
            for (size_t j = i + 1; j < s_RegistrarCount; ++j)
                s_Registrars[j - 1] = s_Registrars[j];
            --s_RegistrarCount;
            return;
        }
}

void RunInternalCallRegistrars()
{
    // A registrar may add another; the count is read again after each one.
    for (size_t i = 0; i < s_RegistrarCount; ++i)
        s_Registrars[i]();
}
