// Feeds arbitrary bytes to the settings records' stream readers and to their checked
// reads against their own type trees: any input must give an error or a partial read,
// never a crash, an unbounded allocation or a process exit. The first byte picks the
// record and the byte order.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Utilities/ProcessExit.h"

namespace
{
bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}

void IgnoreExit(int) {}

Object* MakeRecord(uint8_t selector)
{
    switch (selector % 3)
    {
        case 0: return NewObject<PlayerSettings>();
        case 1: return NewObject<BuildSettings>();
        default: return NewObject<RuntimeInitializeOnLoadManager>();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = [] {
        SetConsolePrintHook(&SilenceConsole);
        SetProcessExitHook(&IgnoreExit);
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterPlayerSettingsClass();
        RegisterBuildSettingsClass();
        RegisterRuntimeInitializeOnLoadManagerClass();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        InitializePlayerSettingsClass();
        return true;
    }();
    (void)initialized;
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const bool swapBytes = (selector & 0x80) != 0;
    ++data;
    --size;

    Object* record = MakeRecord(selector);
    ReadFuzzInputBothWays(*record, swapBytes, data, size);
    Object::DestroyPersistentAware(record);
    return 0;
}
