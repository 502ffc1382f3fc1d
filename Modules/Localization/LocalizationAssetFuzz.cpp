// Feeds arbitrary bytes to the localization asset's stream reader: any input must give
// an error or a partial read, never a crash or an unbounded allocation.

#include <cstddef>
#include <cstdint>

#include "Modules/Localization/LocalizationAsset.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = [] {
        SetConsolePrintHook(&SilenceConsole);
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterLocalizationClasses();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        return true;
    }();
    (void)initialized;

    LocalizationAsset* asset = NewObject<LocalizationAsset>();
    StreamReadTransfer reader(data, size, (size > 0 && (data[0] & 1)) ? kSwapEndianess : 0);
    asset->ReadFromStream(reader);
    StreamWriteTransfer writer;
    asset->WriteToStream(writer);
    Object::DestroyPersistentAware(asset);
    return 0;
}
