// Member-wise copies of script objects (System.Object's MemberwiseClone).

#include <cstring>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace ScriptRuntime
{
namespace
{
// Copies one value of the type from source to destination (a zeroed or freshly
// constructed slot), taking a reference for every object the copy holds.
void CopyCountedValue(const Type& type, void* destination, const void* source)
{
    Class* klass = type.klass;
    // A by-reference slot, or a type without a class, is copied as a bare pointer and no count is
    // taken.
    if (type.byRef || klass == nullptr)
    {
        std::memcpy(destination, source, sizeof(void*));
        return;
    }
    if (!klass->IsValueType())
    {
        StoreReference(static_cast<Object**>(destination), *static_cast<Object* const*>(source));
        return;
    }
    if (klass->copyValue != nullptr)
    {
        klass->copyValue(destination, source);  // the C++ copy counts its own references
        return;
    }
    // The byte copy duplicates the struct's references without counting them, so each non-null one
    // is retained afterwards. Without that, source and copy would release the same count twice.
    // Whatever the destination held is overwritten without a release, which is why it must start
    // out empty.
    std::memcpy(destination, source, klass->valueSize);
    for (uint32_t offset : klass->ReferenceOffsets())
        if (Object* held = *reinterpret_cast<Object**>(static_cast<char*>(destination) + offset))
            Retain(held);
}

Object* CloneArray(const ArrayObject* source, Class* arrayClass)
{
    Class* elementClass = arrayClass->elementClass;
    Ref<ArrayObject> copy(AllocateArray(elementClass, source->Length()));
    const uint32_t size = elementClass->ElementSize();
    const Type elementType = TypeOfClass(elementClass);
    auto* to = static_cast<char*>(copy->Data());
    const auto* from = static_cast<const char*>(source->Data());
    // The index is widened to size_t before the multiplication, so a byte offset past 32 bits does
    // not wrap: element 300,000,000 of 16 bytes lies at 4,800,000,000.
    for (int32_t i = 0; i < source->Length(); ++i)
        CopyCountedValue(elementType, to + static_cast<size_t>(i) * size, from + static_cast<size_t>(i) * size);
    return copy.DetachFloating();
}
}

Object* MemberwiseCloneObject(const Object* source)
{
    if (source == nullptr)
        ThrowNullReferenceException();
    Class* klass = GetObjectClass(source);
    // Strings and arrays are dealt with first because their size depends on their length, while
    // AllocateObject below is given the class alone.
    if ((klass->kind & kKindString) != 0)
        return System::String::NewUtf16(static_cast<const System::String*>(source)->View()).DetachFloating();
    if ((klass->kind & kKindArray) != 0)
        return CloneArray(static_cast<const ArrayObject*>(source), klass);

    Ref<Object> copy(AllocateObject(klass));
    auto* to = reinterpret_cast<char*>(copy.Get());
    const auto* from = reinterpret_cast<const char*>(source);
    if (klass->IsValueType())
    {
        // A boxed value starts 16 bytes into the box, past the object header, and is copied as one
        // value of its by-value type.
        CopyCountedValue(klass->byValue, to + 16, from + 16);
        return copy.DetachFloating();
    }
    // Going up the parents brings in inherited fields. Offsets count from the start of the object,
    // so the same two base pointers serve at every level. Static fields have no slot in the
    // instance and are skipped.
    for (const Class* c = klass; c != nullptr; c = c->parent)
        for (const Field* field : c->fields)
            if ((field->flags & kFieldStatic) == 0)
                CopyCountedValue(field->type, to + field->offset, from + field->offset);
    return copy.DetachFloating();
}
}
