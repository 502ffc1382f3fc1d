/*
 * Reads and writes the fields of a script list directly in its memory, at fixed byte offsets from
 * the start of the object. GetListItems and GetListCount test the object's class before they touch
 * it, and GetListItemAddress builds on both.
 */
#include "Runtime/Scripting/ScriptingLists.h"

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

namespace Scripting
{
namespace
{
// The offsets fit 8-byte pointers: the item reference fills bytes 16 to 23, and two 32-bit
// counters follow.
constexpr int kItemsOffset = 16;
constexpr int kCountOffset = 24;
constexpr int kVersionOffset = 28;

template<typename T>
T& ListField(ScriptingObjectPtr list, int offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(list) + offset);
}
} // namespace

bool IsScriptingList(ScriptingObjectPtr object)
{
    return object != nullptr && GetListItemsField(GetObjectClass(object)) != nullptr;
}

ScriptingArrayPtr GetListItems(ScriptingObjectPtr list)
{
    return IsScriptingList(list) ? ListField<ScriptingArrayPtr>(list, kItemsOffset) : nullptr;
}

int32_t GetListCount(ScriptingObjectPtr list)
{
    return IsScriptingList(list) ? ListField<int32_t>(list, kCountOffset) : 0;
}

void SetListCount(ScriptingObjectPtr list, int32_t count)
{
    if (count >= 0 && count <= GetArrayLength(GetListItems(list)))
        ListField<int32_t>(list, kCountOffset) = count;
}

void* GetListItemAddress(ScriptingObjectPtr list, int32_t index, int elementSize)
{
    // The index is tested against the count and not the array's length: with 3 items in an array
    // of 8, index 3 gives null.
    if (index < 0 || index >= GetListCount(list))
        return nullptr;
    return GetArrayElementAddress(GetListItems(list), index, elementSize);
}

void* PrepareListForWrite(ScriptingObjectPtr list, int32_t count, int elementSize)
{
    if (!IsScriptingList(list) || count < 0)
        return nullptr;
    // A reference to the field itself, so assigning to it below changes the list, and the address
    // returned at the end lies in the new array.
    ScriptingArrayPtr& items = ListField<ScriptingArrayPtr>(list, kItemsOffset);
    if (GetArrayLength(items) < count)
    {
        ScriptingClassPtr listClass = GetObjectClass(list);
        // Without exactly one generic argument there is no element class to allocate with; the
        // list is left as it was.
        if (listClass->genericArguments.size() != 1)
            return nullptr;
        ScriptingArrayPtr replacement = NewArray(listClass->genericArguments[0], elementSize, count);
        // The list holds its item array through a counted reference.
        ScriptRuntime::Retain(replacement);
        if (items != nullptr)
            ScriptRuntime::Release(items);
        items = replacement;
    }
    ListField<int32_t>(list, kCountOffset) = count;
    ++ListField<int32_t>(list, kVersionOffset);
    return count > 0 ? GetArrayElementAddress(items, 0, elementSize) : nullptr;
}
} // namespace Scripting
