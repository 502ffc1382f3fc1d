#pragma once
// Serialized records of the mesh, sprite and cloth modules kept in shared code.
//
//   SubMesh (version 2, 48 bytes): firstByte, indexCount (unsigned int), topology (int),
//     baseVertex, firstVertex, vertexCount (unsigned int), localAABB (AABB).
//     Version 1 stored "isTriStrip" instead of the topology.
//   SpriteVertex (version 2): "pos" Vector3f; version 1 also stored "uv" Vector2f.
//   BoneWeights4 (32 bytes): "weight[0..3]" float, "boneIndex[0..3]" int.
//   SpriteBone: "name" string, "position" Vector3f, "rotation" Quaternionf,
//     "length" float, "parentId" int.
//   ClothConstrainCoefficients (8 bytes): "maxDistance", "collisionSphereDistance" float.

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class StreamWriteTransfer;
class StreamReadTransfer;
class CheckedReadTransfer;
class TypeTreeTransfer;

struct SubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB;

    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name);
    void TransferFastRead(StreamReadTransfer& transfer);
    void TransferWrite(StreamWriteTransfer& transfer) const;
};

struct SpriteVertex
{
    Vector3f pos = Vector3f(0, 0, 0);
    Vector2f uv = Vector2f(0, 0);

    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name);
};

struct BoneWeights4
{
    float weight[4] = {0, 0, 0, 0};
    int32_t boneIndex[4] = {0, 0, 0, 0};

    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name);
};

struct SpriteBone
{
    core::string name;
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 0);
    float length = 0;
    int32_t parentId = 0;

    void TransferTypeTree(TypeTreeTransfer& transfer, const char* fieldName, uint32_t metaFlags = 0) const;
    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* fieldName);
    void TransferFastRead(StreamReadTransfer& transfer);
    void TransferWrite(StreamWriteTransfer& transfer) const;
};

struct ClothConstrainCoefficients
{
    float maxDistance = 0;
    float collisionSphereDistance = 0;
};

// The checked array reads take the open "vector" field and open its "Array".
void TransferArrayCheckedRead_SubMesh(CheckedReadTransfer& transfer, dynamic_array<SubMesh>& values);
bool TransferArrayFastRead_SubMesh(StreamReadTransfer& transfer, dynamic_array<SubMesh>& values);
void TransferArrayCheckedRead_SpriteVertex(CheckedReadTransfer& transfer, dynamic_array<SpriteVertex>& values);
void TransferArrayCheckedRead_BoneWeights4(CheckedReadTransfer& transfer, dynamic_array<BoneWeights4>& values);
void TransferArrayTypeTree_SpriteBone(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags);
void TransferArrayCheckedRead_SpriteBone(CheckedReadTransfer& transfer, dynamic_array<SpriteBone>& values);
bool TransferArrayFastRead_SpriteBone(StreamReadTransfer& transfer, dynamic_array<SpriteBone>& values);
