#pragma once
// Deep copy of a blob into one block.
//
// A record type that holds pointers names them, in field order, in a member
//   template<typename Visitor> void VisitBlobPointers(Visitor& visitor) const
// that calls visitor.Pointer(m_Field) for each OffsetPtr, visitor.Array(m_Field) for
// each CountedArray and visitor.Elements(count, m_Field) for an element pointer whose
// count another field holds. Plain fields travel with the record's bytes. The copy lays
// the root first, then every pointee depth first right after the field that refers
// to it, each at its own alignment; null pointers append nothing.

#include <cstring>
#include <type_traits>

#include "Runtime/Animation/RuntimeMemory.h"

namespace kolvex
{
namespace blob_detail
{
struct SizeCounter;

template<typename T>
concept HasBlobPointers = requires(const T& record, SizeCounter& counter) { record.VisitBlobPointers(counter); };

template<typename T>
struct IsOffsetPtr : std::false_type {};
template<typename T>
struct IsOffsetPtr<OffsetPtr<T>> : std::true_type { using Pointee = T; };

// Walks the source blob and counts the bytes of its one-block copy.
struct SizeCounter
{
    size_t size = 0;

    template<typename T>
    void Record(const T& record)
    {
        if constexpr (HasBlobPointers<T>)
            record.VisitBlobPointers(*this);
    }

    template<typename T>
    void Element(const T& element)
    {
        if constexpr (IsOffsetPtr<T>::value)
            Pointer(element);
        else
            Record(element);
    }

    template<typename T>
    void Pointer(const OffsetPtr<T>& pointer)
    {
        if (const T* target = pointer.Get())
        {
            size = memory::AlignUp(size, alignof(T)) + sizeof(T);
            Record(*target);
        }
    }

    template<typename T>
    void Elements(uint32_t count, const OffsetPtr<T>& elements)
    {
        if (count == 0 || elements.IsNull())
            return;
        size = memory::AlignUp(size, alignof(T)) + size_t(count) * sizeof(T);
        for (uint32_t i = 0; i < count; ++i)
            Element(elements[i]);
    }

    template<typename T>
    void Array(const CountedArray<T>& array) { Elements(array.m_Count, array.m_Data); }
};

// Writes the copy: `source` and `destination` are the record being copied and its
// place in the new block, so a field of the source maps to the same offset there.
struct Writer
{
    uint8_t* buffer;
    size_t cursor;
    const uint8_t* source;
    uint8_t* destination;

    template<typename Field>
    Field& Mirror(const Field& field) const
    {
        return *reinterpret_cast<Field*>(destination + (reinterpret_cast<const uint8_t*>(&field) - source));
    }

    uint8_t* Append(const void* bytes, size_t size, size_t alignment)
    {
        cursor = memory::AlignUp(cursor, alignment);
        uint8_t* place = buffer + cursor;
        std::memcpy(place, bytes, size);
        cursor += size;
        return place;
    }

    template<typename T>
    void Record(const T& from, T& to)
    {
        if constexpr (HasBlobPointers<T>)
        {
            Writer inner{buffer, cursor, reinterpret_cast<const uint8_t*>(&from), reinterpret_cast<uint8_t*>(&to)};
            from.VisitBlobPointers(inner);
            cursor = inner.cursor;
        }
    }

    template<typename T>
    void Element(const T& from, T& to)
    {
        if constexpr (IsOffsetPtr<T>::value)
            Link(from, to);
        else
            Record(from, to);
    }

    template<typename T>
    void Link(const OffsetPtr<T>& from, OffsetPtr<T>& to)
    {
        const T* target = from.Get();
        if (target == nullptr)
        {
            to.SetOffset(0);
            return;
        }
        T* copy = reinterpret_cast<T*>(Append(target, sizeof(T), alignof(T)));
        to.Set(copy);
        Record(*target, *copy);
    }

    template<typename T>
    void Pointer(const OffsetPtr<T>& field) { Link(field, Mirror(field)); }

    template<typename T>
    void Elements(uint32_t count, const OffsetPtr<T>& field)
    {
        OffsetPtr<T>& to = Mirror(field);
        if (count == 0 || field.IsNull())
        {
            to.SetOffset(0);
            return;
        }
        T* copy = reinterpret_cast<T*>(Append(field.Get(), size_t(count) * sizeof(T), alignof(T)));
        to.Set(copy);
        for (uint32_t i = 0; i < count; ++i)
            Element(field[i], copy[i]);
    }

    template<typename T>
    void Array(const CountedArray<T>& field) { Elements(field.m_Count, field.m_Data); }
};
} // namespace blob_detail

// The bytes of the one-block copy of `root`, root record included.
template<typename T>
size_t BlobCopySize(const T& root)
{
    blob_detail::SizeCounter counter{sizeof(T)};
    counter.Record(root);
    return counter.size;
}

// Copies the blob under `root` into one allocation (alignment 16) from `allocator`;
// the copy is released with one Deallocate. Null when the allocator is exhausted.
template<typename T>
T* CopyBlob(const T& root, memory::RuntimeBaseAllocator& allocator, size_t* outSize = nullptr)
{
    const size_t size = BlobCopySize(root);
    uint8_t* buffer = static_cast<uint8_t*>(allocator.Allocate(size, 16));
    if (buffer == nullptr)
        return nullptr;
    blob_detail::Writer writer{buffer, 0, nullptr, nullptr};
    T* copy = reinterpret_cast<T*>(writer.Append(&root, sizeof(T), alignof(T)));
    writer.Record(root, *copy);
    if (outSize != nullptr)
        *outSize = size;
    return copy;
}
} // namespace kolvex
