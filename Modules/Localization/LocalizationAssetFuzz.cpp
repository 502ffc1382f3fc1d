// Feeds arbitrary bytes to the localization asset's stream reader: any input must give
// an error or a partial read, never a crash or an unbounded allocation.

#include <cstddef>
#include <cstdint>

#include "Modules/Localization/LocalizationAsset.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterLocalizationClasses);

    LocalizationAsset* asset = NewObject<LocalizationAsset>();
    StreamReadTransfer reader(data, size, (size > 0 && (data[0] & 1)) ? kSwapEndianess : 0);
    asset->ReadFromStream(reader);
    StreamWriteTransfer writer;
    asset->WriteToStream(writer);
    Object::DestroyPersistentAware(asset);
    return 0;
}
