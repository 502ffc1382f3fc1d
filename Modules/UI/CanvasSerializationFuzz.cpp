// Feeds arbitrary bytes to the stored forms of the canvas, the canvas group and the canvas
// renderer: any input must give a partial read, never a crash or an unbounded allocation.
// The first byte chooses: bit 0 swapped byte order, bit 1 the type-tree read (against the
// current layout) instead of the plain stream, bits 2 and 3 the class (0 canvas, 1 canvas
// group, 2 and 3 canvas renderer).

#include <cstddef>
#include <cstdint>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/UIRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
void RegisterCanvasClasses()
{
    RegisterGameObjectClasses();
    UI::RegisterUIClasses();
}

Object* NewObjectOfKind(int kind)
{
    switch (kind)
    {
    case 0:
        return NewObject<UI::Canvas>();
    case 1:
        return NewObject<UI::CanvasGroup>();
    default:
        return NewObject<UI::CanvasRenderer>();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterCanvasClasses);
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    Object* object = NewObjectOfKind((mode >> 2) & 3);
    object->ResetToDefaults();
    ReadFuzzInputIntoObject(*object, mode, data, size);
    object->CheckConsistency();
    StreamWriteTransfer writer;
    object->WriteToStream(writer);
    Object::DestroyPersistentAware(object);
    return 0;
}
