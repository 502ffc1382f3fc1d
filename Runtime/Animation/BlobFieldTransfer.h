#pragma once
// Helpers for the stored form of blob records, for any field visitor (FieldTransfer.h).
// An array is visited through a temporary list and, when reading, linked to fresh
// storage from the reader's allocator; an offset pointer is an "OffsetPtr" node whose
// child "data" is the record, made by the reader when the pointer is null.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "Runtime/Animation/RuntimeMemory.h"

namespace kolvex
{
namespace blob_transfer
{
// What every record visitor carries: the reader's allocator (null when writing or
// describing) and whether an allocation failed.
struct Context
{
    memory::RuntimeBaseAllocator* allocator = nullptr;
    bool exhausted = false;

    void* Allocate(size_t size, size_t alignment)
    {
        void* memory = allocator->Allocate(size, alignment);
        if (memory == nullptr)
            exhausted = true;
        return memory;
    }

    // Records holding four-float values take 16 bytes of alignment, others at least 8
    // unless `alignment` says less.
    template<typename T>
    T* NewRecord(size_t alignment = std::max<size_t>(8, alignof(T)))
    {
        void* memory = Allocate(sizeof(T), alignment);
        return memory != nullptr ? new (memory) T() : nullptr;
    }
};

// Links `count` elements read into a list as the array's fresh storage (null for none).
template<typename T>
void LinkArray(CountedArray<T>& array, const T* elements, size_t count, size_t alignment, Context& context)
{
    array.m_Count = 0;
    array.m_Data.Set(nullptr);
    if (count == 0)
        return;
    void* storage = context.Allocate(count * sizeof(T), alignment);
    if (storage == nullptr)
        return;
    std::memcpy(storage, elements, count * sizeof(T));
    array.m_Count = uint32_t(count);
    array.m_Data.Set(static_cast<T*>(storage));
}

// Elements of an array or fixed slots as a list the field visitor can walk.
template<typename Stored, typename T>
std::vector<Stored> ListOf(const T* elements, size_t count)
{
    static_assert(sizeof(Stored) == sizeof(T) && std::is_trivially_copyable_v<T>);
    std::vector<Stored> list(count);
    if (count != 0)
        std::memcpy(list.data(), elements, count * sizeof(T));
    return list;
}

// An array of plain elements visited through a temporary list. Stored is the list's
// element type (a byte for bool, which a vector cannot hold by reference).
template<typename Fields, typename T, typename Stored = T, typename Element>
void TransferPlainArray(Fields& fields, const char* name, CountedArray<T>& array, size_t alignment, Context& context, Element&& element)
{
    std::vector<Stored> list = ListOf<Stored>(array.begin(), array.m_Count);
    fields.Array(name, list, element);
    if constexpr (Fields::kReading)
    {
        const bool same = list.size() == array.m_Count && (list.empty() || std::memcmp(list.data(), array.begin(), list.size() * sizeof(T)) == 0);
        if (!same)
            LinkArray(array, reinterpret_cast<const T*>(list.data()), list.size(), alignment, context);
    }
}

template<typename Fields, typename T>
void TransferScalarArray(Fields& fields, const char* name, CountedArray<T>& array, Context& context)
{
    TransferPlainArray(fields, name, array, 4, context, [&](T& value) { fields.Basic("data", value); });
}

// A "staticvector" of `capacity` fixed slots of which `size` are in use. A stored size
// above the capacity keeps the capacity: the surplus elements are read past and dropped.
template<typename Fields, typename T>
void TransferStaticVector(Fields& fields, const char* name, T* slots, uint32_t& size, uint32_t capacity)
{
    std::vector<T> list = ListOf<T>(slots, std::min(size, capacity));
    fields.Array(name, list, [&](T& value) { fields.Basic("data", value); }, "staticvector");
    if constexpr (Fields::kReading)
    {
        size = uint32_t(std::min<size_t>(list.size(), capacity));
        if (size != 0)
            std::memcpy(slots, list.data(), size * sizeof(T));
    }
}

// One offset pointer with the record's type name and field list: the reader makes the
// record when the pointer is null and gives it its defaults through `initialize`; a null
// pointer is written (and described) as such a default record.
template<typename Fields, typename T, typename Initialize, typename Body>
void TransferOffsetPointer(Fields& fields, const char* name, const char* typeName, OffsetPtr<T>& pointer, Context& context, size_t alignment,
                           Initialize&& initialize, Body&& body)
{
    T* record = pointer.Get();
    fields.Record(name, "OffsetPtr", &pointer, [&] {
        if constexpr (Fields::kReading)
        {
            if (record == nullptr && (record = context.NewRecord<T>(alignment)) != nullptr)
                initialize(*record);
        }
        T scratch{};
        if (record == nullptr)
            initialize(scratch);
        T& target = record != nullptr ? *record : scratch;
        fields.Record("data", typeName, &target, [&] { body(target); });
    });
    if constexpr (Fields::kReading)
        pointer.Set(record);
}
} // namespace blob_transfer
} // namespace kolvex
