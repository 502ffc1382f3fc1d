// Feeds arbitrary bytes to the mesh's stored-form reader (the first byte picks the byte
// order): any input must give an error or a partial read, never a crash or an unbounded
// allocation, and what was read must load without a device and write again.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialization/StreamTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterMeshClass);
    if (size == 0)
        return 0;
    const int options = kSerializedFile | ((data[0] & 1) != 0 ? kSwapEndianess : 0);
    Mesh* mesh = NewObject<Mesh>();
    StreamReadTransfer reader(data + 1, size - 1, options);
    mesh->ReadFromStream(reader);
    mesh->OnLoaded(0);
    StreamWriteTransfer writer(options);
    mesh->WriteToStream(writer);
    Object::DestroyPersistentAware(mesh);
    return 0;
}
