#pragma once
// Test support: a value with TransferFields stored as a type tree and stream bytes under a
// root field of a given type name, and read back through the checked reader the way a
// loader reads an object's bytes.

#include <cstdint>
#include <vector>

#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

struct StoredFields
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
};

template<typename Source>
void StoreFields(Source& source, const char* typeName, StoredFields& stored, int options = 0)
{
    TypeTreeTransfer build(stored.tree, 0, &source, sizeof(source));
    build.BeginField("Base", typeName, &source, 0);
    TypeTreeFields treeFields(build);
    source.TransferFields(treeFields);
    build.EndField();
    StreamWriteTransfer writer(options);
    StreamWriteFields writeFields(writer);
    source.TransferFields(writeFields);
    const std::vector<unsigned char>& data = writer.GetData();
    stored.bytes.assign(data.begin(), data.end());
}

// True when the read stayed inside the stored bytes.
template<typename Target>
bool ReadStoredFields(const StoredFields& stored, const char* typeName, Target& target, int options = 0)
{
    MemoryCacheReader provider(stored.bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), options);
    transfer.BeginField("Base", typeName, nullptr, false);
    CheckedReadFields fields(transfer);
    target.TransferFields(fields);
    transfer.EndField();
    const bool inside = !transfer.GetCachedReader().IsOutOfBounds();
    transfer.GetCachedReader().End();
    return inside;
}
