#pragma once
// Test support: the checked read of one object's bytes against a stored type tree, opened
// at the root field the way a loader opens it.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

// True when the read stayed inside the bytes.
inline bool ReadObjectChecked(Object& object, const TypeTree& tree, const dynamic_array<uint8_t>& bytes, int options = 0)
{
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), options);
    transfer.BeginField("Base", object.GetTypeInfo()->className, nullptr, false);
    object.ReadWithTypeTree(transfer);
    transfer.EndField();
    const bool failed = transfer.GetCachedReader().IsOutOfBounds();
    transfer.GetCachedReader().End();
    return !failed;
}
