#include "Runtime/Scripting/ScriptingInternalCalls.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Registration and observers run on the main thread during start-up; no lock.
dynamic_array<InternalCallObserver> s_Observers(kMemDynamicArray);
dynamic_array<InternalCallRegistrar> s_Registrars(kMemDynamicArray);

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
    for (InternalCallRegistrar known : s_Registrars)
        if (known == registrar)
            return;
    s_Registrars.push_back(registrar);
}

void RemoveInternalCallRegistrar(InternalCallRegistrar registrar)
{
    for (size_t i = 0; i < s_Registrars.size(); ++i)
        if (s_Registrars[i] == registrar)
        {
            s_Registrars.erase(s_Registrars.begin() + i);
            return;
        }
}

void RunInternalCallRegistrars()
{
    // A registrar may add another; the count is read again after each one.
    for (size_t i = 0; i < s_Registrars.size(); ++i)
        s_Registrars[i]();
}
