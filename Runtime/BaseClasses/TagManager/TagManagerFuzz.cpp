// Feeds arbitrary bytes to the tag manager's stream reader: any input must give an
// error or a partial read, never a crash or an unbounded allocation.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Serialization/StreamTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing();

    TagManager* manager = NewObject<TagManager>();
    StreamReadTransfer reader(data, size, (size > 0 && (data[0] & 1)) ? kSwapEndianess : 0);
    manager->ReadFromStream(reader);
    StreamWriteTransfer writer;
    manager->WriteToStream(writer);
    Object::DestroyPersistentAware(manager);
    return 0;
}
