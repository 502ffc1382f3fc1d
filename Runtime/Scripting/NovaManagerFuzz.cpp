// Feeds arbitrary bytes to the script manager's stream read, as a damaged
// global-managers file would: the read must stay inside the bytes and either take
// whole lists, whose texts come from the bytes, or keep the old ones.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
bool Silence(LogType, const char*, va_list)
{
    return false;
}

NovaManager* Manager()
{
    static NovaManager* s_Manager = [] {
        SetConsolePrintHook(&Silence);
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterNovaManagerClass();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        ManagerSlots::Resolve();
        return NewObject<NovaManager>();
    }();
    return s_Manager;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NovaManager* manager = Manager();
    manager->SetAssemblies(dynamic_array<core::string>(kMemTempAlloc), dynamic_array<int32_t>(kMemTempAlloc));
    StreamReadTransfer transfer(data, size);
    manager->ReadFromStream(transfer);
    size_t total = 0;
    for (const core::string& name : manager->GetAssemblyNames())
        total += name.size();
    if (total > size)
        __builtin_trap();
    return 0;
}
