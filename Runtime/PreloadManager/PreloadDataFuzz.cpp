// Feeds bytes to the preload data's stream read and writes back what was read: any input
// must give lists or the old ones, never a crash or an allocation beyond the bytes.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TransferFwd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterPreloadDataClass);
    PreloadData* preload = NewObject<PreloadData>();
    dynamic_array<uint8_t> bytes(data, data + size, kMemTempAlloc);
    ReadObjectFromBytes(*preload, bytes, (size > 0 && (data[0] & 1)) ? kSwapEndianess : 0);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBytes(*preload, written, 0);
    Object::DestroyPersistentAware(preload);
    return 0;
}
