#pragma once
// Fuzz-target support: the object model set up once per process with the core classes
// (and the target's own) registered and numbered, and the console kept quiet.

#include <cstdarg>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"

inline void InitializeObjectModelForFuzzing(void (*registerClasses)() = nullptr)
{
    static bool initialized = [registerClasses] {
        SetConsolePrintHook([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        RegisterCoreClasses();
        if (registerClasses != nullptr)
            registerClasses();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        return true;
    }();
    (void)initialized;
}
