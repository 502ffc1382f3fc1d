#pragma once
// A script System.Collections.Generic.List<T> as native calls read and fill it in place:
// its item array (16 bytes into the object), its count (+24) and its change counter (+28),
// the class library's layout. The functions take any object and answer a non-list as an
// empty one; none throws.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"

namespace Scripting
{
// Whether the object is an instance of the core library's List`1.
bool IsScriptingList(ScriptingObjectPtr object);
// The item array (null for none) and the count; null and 0 for a non-list.
ScriptingArrayPtr GetListItems(ScriptingObjectPtr list);
int32_t GetListCount(ScriptingObjectPtr list);
// Sets the count of a list whose items hold at least that many; no change otherwise.
void SetListCount(ScriptingObjectPtr list, int32_t count);
// The address of item index of a list of items elementSize bytes wide; null outside the count.
void* GetListItemAddress(ScriptingObjectPtr list, int32_t index, int elementSize);
// Makes the list hold count items, to be written by the caller: an item array shorter than
// count is replaced by a new one of exactly count items of the list's element class (the
// old items are not kept), the count becomes count and the change counter moves on by one.
// Returns the first item's address; null for a non-list, a negative count or no items.
void* PrepareListForWrite(ScriptingObjectPtr list, int32_t count, int elementSize);
} // namespace Scripting
