/*
 * Moves sub-mesh, sprite vertex, bone weight and sprite bone records between memory and serialized
 * data. A checked read looks fields up by name in the stored layout, so it copes with older
 * versions and absent fields. The fast read and the write stream the current layout without names
 * and depend on sharing one field order. The array functions at the end hand a record type to one
 * of two templates, which size the array first and then let the elements read themselves.
 */
#include "Runtime/SerializedValues/MeshSpriteClothRecords.h"

#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// The brackets are part of the stored names: the four weights are separate named fields, not an
// array, so a stored record may hold fewer of them.
const char* const kWeightNames[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
const char* const kBoneIndexNames[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};

// Element by element: every record is opened as "data" and read by its own checked read.
template<typename T>
void CheckedReadRecords(CheckedReadTransfer& transfer, dynamic_array<T>& values)
{
    int32_t count = static_cast<int32_t>(values.size());
    if (transfer.BeginArray("Array", "Array", count) == 0)
        return;
    // Elements added here start as T(), which decides the value of a field that the stored record
    // lacks.
    values.resize_initialized(static_cast<size_t>(count), T());
    for (T& value : values)
        value.TransferCheckedRead(transfer, "data");
    transfer.EndArray();
}

// A count needs at least minimumBytes per element in what remains.
template<typename T>
bool FastReadRecords(StreamReadTransfer& transfer, dynamic_array<T>& values, size_t minimumBytes)
{
    int32_t count = 0;
    // The check comes before the resize, so a corrupt count cannot cause a huge allocation: at 48
    // bytes per element with 96 left, a count of 3 is refused and values stays untouched.
    if (!transfer.ReadCount(count, minimumBytes))
        return false;
    values.resize_initialized(static_cast<size_t>(count), T());
    for (T& value : values)
        value.TransferFastRead(transfer);
    transfer.Align();
    return !transfer.HasFailed();
}
} // namespace

// ---- SubMesh ----

void SubMesh::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
{
    if (transfer.BeginField(name, "SubMesh", nullptr, true) == kFieldAbsent)
        return;
    transfer.SetVersion(2);
    transfer.TransferBasic(firstByte, "firstByte", "unsigned int");
    transfer.TransferBasic(indexCount, "indexCount", "unsigned int");
    transfer.TransferBasic(topology, "topology", "int");
    transfer.TransferBasic(baseVertex, "baseVertex", "unsigned int");
    transfer.TransferBasic(firstVertex, "firstVertex", "unsigned int");
    transfer.TransferBasic(vertexCount, "vertexCount", "unsigned int");
    ::TransferCheckedRead(transfer, "localAABB", localAABB);
    // Version 1 has no topology field, so the value comes from isTriStrip: 0 gives 0 and any other
    // number, such as 5, gives 1. The local starts at 0, so a record without that field gets
    // topology 0 whatever the member held before.
    if (transfer.IsStoredVersion(1))
    {
        uint32_t isTriStrip = 0;
        transfer.TransferBasic(isTriStrip, "isTriStrip", "unsigned int");
        topology = isTriStrip != 0 ? 1 : 0;
    }
    transfer.EndField();
}

// Reads by position, so the order must match TransferWrite. Six 4-byte values and a 24-byte box
// make the 48 bytes that the array read passes as its minimum.
void SubMesh::TransferFastRead(StreamReadTransfer& transfer)
{
    firstByte = transfer.Read<uint32_t>();
    indexCount = transfer.Read<uint32_t>();
    topology = transfer.Read<int32_t>();
    baseVertex = transfer.Read<uint32_t>();
    firstVertex = transfer.Read<uint32_t>();
    vertexCount = transfer.Read<uint32_t>();
    ::TransferFastRead(transfer, localAABB);
}

void SubMesh::TransferWrite(StreamWriteTransfer& transfer) const
{
    transfer.Write<uint32_t>(firstByte);
    transfer.Write<uint32_t>(indexCount);
    transfer.Write<int32_t>(topology);
    transfer.Write<uint32_t>(baseVertex);
    transfer.Write<uint32_t>(firstVertex);
    transfer.Write<uint32_t>(vertexCount);
    ::TransferWrite(transfer, localAABB);
}

// ---- SpriteVertex and BoneWeights4 ----

void SpriteVertex::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
{
    if (transfer.BeginField(name, "SpriteVertex", nullptr, true) == kFieldAbsent)
        return;
    transfer.SetVersion(2);
    ::TransferCheckedRead(transfer, "pos", pos);
    // For a version 2 record the member keeps its value, even if the stored layout has a uv field.
    if (transfer.IsStoredVersion(1))
        ::TransferCheckedRead(transfer, "uv", uv);
    transfer.EndField();
}

void BoneWeights4::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
{
    if (transfer.BeginField(name, "BoneWeights4", nullptr, true) == kFieldAbsent)
        return;
    for (int i = 0; i < 4; ++i)
        transfer.TransferBasic(weight[i], kWeightNames[i], "float");
    for (int i = 0; i < 4; ++i)
        transfer.TransferBasic(boneIndex[i], kBoneIndexNames[i], "int");
    transfer.EndField();
}

// ---- SpriteBone ----

void SpriteBone::TransferTypeTree(TypeTreeTransfer& transfer, const char* fieldName, uint32_t metaFlags) const
{
    transfer.BeginField(fieldName, "SpriteBone", this, metaFlags);
    transfer.TransferString("name", &name);
    ::TransferTypeTree(transfer, "position", position);
    ::TransferTypeTree(transfer, "rotation", rotation);
    transfer.TransferBasic("length", "float", &length, 4);
    transfer.TransferBasic("parentId", "int", &parentId, 4);
    transfer.EndField();
}

void SpriteBone::TransferCheckedRead(CheckedReadTransfer& transfer, const char* fieldName)
{
    if (transfer.BeginField(fieldName, "SpriteBone", nullptr, true) == kFieldAbsent)
        return;
    transfer.TransferString(name, "name");
    ::TransferCheckedRead(transfer, "position", position);
    ::TransferCheckedRead(transfer, "rotation", rotation);
    transfer.TransferBasic(length, "length", "float");
    transfer.TransferBasic(parentId, "parentId", "int");
    transfer.EndField();
}

void SpriteBone::TransferFastRead(StreamReadTransfer& transfer)
{
    int32_t count = 0;
    // The name is a count followed by its characters, so one byte per element is the minimum. A
    // count of 0 empties name and skips the copy, and a refused count leaves name as it was.
    if (transfer.ReadCount(count, 1))
    {
        name.resize(static_cast<size_t>(count));
        if (count > 0)
            transfer.ReadDirect(name.data_mutable(), static_cast<size_t>(count));
    }
    // Skips the padding that TransferWrite puts after the name; without it, a two-character name
    // would leave position starting two bytes early.
    transfer.Align();
    ::TransferFastRead(transfer, position);
    ::TransferFastRead(transfer, rotation);
    length = transfer.Read<float>();
    parentId = transfer.Read<int32_t>();
}

void SpriteBone::TransferWrite(StreamWriteTransfer& transfer) const
{
    transfer.WriteString(name.c_str(), name.size());
    transfer.Align();
    ::TransferWrite(transfer, position);
    ::TransferWrite(transfer, rotation);
    transfer.Write<float>(length);
    transfer.Write<int32_t>(parentId);
}

// ---- Arrays ----

void TransferArrayCheckedRead_SubMesh(CheckedReadTransfer& transfer, dynamic_array<SubMesh>& values) { CheckedReadRecords(transfer, values); }
bool TransferArrayFastRead_SubMesh(StreamReadTransfer& transfer, dynamic_array<SubMesh>& values) { return FastReadRecords(transfer, values, 48); }
void TransferArrayCheckedRead_SpriteVertex(CheckedReadTransfer& transfer, dynamic_array<SpriteVertex>& values) { CheckedReadRecords(transfer, values); }
void TransferArrayCheckedRead_BoneWeights4(CheckedReadTransfer& transfer, dynamic_array<BoneWeights4>& values) { CheckedReadRecords(transfer, values); }
void TransferArrayCheckedRead_SpriteBone(CheckedReadTransfer& transfer, dynamic_array<SpriteBone>& values) { CheckedReadRecords(transfer, values); }
// The smallest stored bone: 4 bytes for the count of an empty name, then 12 for position, 16 for
// rotation, 4 for length and 4 for parentId.
bool TransferArrayFastRead_SpriteBone(StreamReadTransfer& transfer, dynamic_array<SpriteBone>& values) { return FastReadRecords(transfer, values, 4 + 36); }

void TransferArrayTypeTree_SpriteBone(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags)
{
    transfer.BeginField(name, "vector", nullptr, metaFlags);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    // One default-constructed bone is enough to describe the element. Its node is named "data",
    // the name that CheckedReadRecords looks up.
    SpriteBone().TransferTypeTree(transfer, "data");
    transfer.EndArray();
    transfer.Align();
    transfer.EndField();
}
