// Feeds arbitrary bytes to the text mesh's stored-form readers (the first byte picks the
// byte order and the stream or type-tree reader): any input must give an error or a
// partial read, never a crash or an unbounded allocation.

#include <cstddef>
#include <cstdint>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
void RegisterTextMeshFuzzClasses()
{
    TextRendering::RegisterFontClass();
    TextRendering::RegisterTextMeshClass();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterTextMeshFuzzClasses);
    if (size == 0)
        return 0;
    TextRendering::TextMesh* textMesh = NewObject<TextRendering::TextMesh>();
    ReadFuzzInputIntoObject(*textMesh, data[0], data + 1, size - 1);
    StreamWriteTransfer writer;
    textMesh->WriteToStream(writer);
    Object::DestroyPersistentAware(textMesh);
    return 0;
}
