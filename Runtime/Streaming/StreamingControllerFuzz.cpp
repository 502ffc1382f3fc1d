// Feeds arbitrary bytes to the stored form of the streaming controller: any input must
// give a partial read, never a crash or an unbounded allocation. The first byte
// chooses: bit 0 swapped byte order, bit 1 the type-tree read (against the current
// layout) instead of the plain stream.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Streaming/StreamingController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterStreamingClasses);
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;

    StreamingController* controller = NewObject<StreamingController>();
    controller->ResetToDefaults();
    ReadFuzzInputIntoObject(*controller, mode, data, size);
    StreamWriteTransfer writer;
    controller->WriteToStream(writer);
    Object::DestroyPersistentAware(controller);
    return 0;
}
