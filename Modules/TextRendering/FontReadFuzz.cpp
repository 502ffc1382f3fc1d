// Feeds arbitrary bytes to the font's stream reader: any input must give an error or a
// partial read, never a crash or an unbounded allocation.

#include <cstddef>
#include <cstdint>

#include "Modules/TextRendering/Font.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&TextRendering::RegisterFontClass);

    TextRendering::Font* font = NewObject<TextRendering::Font>();
    StreamReadTransfer reader(data, size, (size > 0 && (data[0] & 1)) ? kSwapEndianess : 0);
    font->ReadFromStream(reader);
    StreamWriteTransfer writer;
    font->WriteToStream(writer);
    Object::DestroyPersistentAware(font);
    return 0;
}
