#pragma once
// Helpers that size a script list in place, so that per-frame queries reuse its items.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
class NoAllocHelpers : public ScriptRuntime::Object
{
public:
    template<typename T>
    using List = System::Collections::Generic::List<T>;

    // 0 for a null list.
    template<typename T>
    static int32_t ListLength(List<T>* list)
    {
        return list != nullptr ? list->Count() : 0;
    }
    // The list's count set to the size, its items kept; a null list raises
    // ArgumentNullException, a size below 0 or beyond the capacity ArgumentException.
    template<typename T>
    static void ResizeList(List<T>* list, int32_t size)
    {
        CheckResize(list, size, list != nullptr ? list->Capacity() : 0);
        if (size != list->Count())
            InternalResizeList(list, size);
    }
    // Empties the list, makes room for the count and sizes it to the count.
    template<typename T>
    static void PrepareList(List<T>* list, int32_t count)
    {
        if (list == nullptr)
            CheckResize(nullptr, count, 0);
        list->Clear();
        if (list->Capacity() < count)
            list->set_Capacity(count);
        ResizeList(list, count);
    }

private:
    static void CheckResize(ScriptRuntime::Object* list, int32_t size, int32_t capacity);
    static void InternalResizeList(ScriptRuntime::Object* list, int32_t size);
};
} // namespace NuvroEngine
