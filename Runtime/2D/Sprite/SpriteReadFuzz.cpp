// Feeds bytes to the sprite's stream reader (its fields, the render record with its
// sub-meshes, index bytes, vertex data and bind poses), then loads the sprite, generates
// its texture coordinates, asks for its bounds and script view and writes it back: any
// input must give a sprite, never a read or write past its data.
//
// First byte: bit 7 big-endian data.

#include <cstddef>
#include <cstdint>

#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TransferFwd.h"

namespace
{
void SetUpSpriteFuzzing()
{
    static const bool done = [] {
        InitializeObjectModelForFuzzing(&RegisterSpriteClass);
        return true;
    }();
    (void)done;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetUpSpriteFuzzing();
    const int options = (data[0] & 0x80) != 0 ? kSwapEndianess : 0;
    Sprite* sprite = NewObject<Sprite>();
    dynamic_array<uint8_t> bytes(data + 1, data + size, kMemTempAlloc);
    ReadObjectFromBytes(*sprite, bytes, options);
    sprite->OnLoaded(kDefaultAwakeFromLoad);
    sprite->PrepareRenderData(true);
    (void)sprite->GetBounds(true, false, true);
    (void)sprite->GetRenderData();
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBytes(*sprite, written, 0);
    Object::DestroyPersistentAware(sprite);
    return 0;
}
