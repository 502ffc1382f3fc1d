#pragma once
// The serialized forms of the core value types: one field list per type, walked by
// the type-tree pass, the stream write, the fast read and the checked read.
//
//   Vector2f/3f/4f, Quaternionf: "x", "y"[, "z"[, "w"]] floats, node flag 0x200000
//   ColorRGBAf ("ColorRGBA"): "r", "g", "b", "a" floats, each flag 0x1, node flag 0x200000
//   ColorRGBA32 ("ColorRGBA", version 2): "rgba" unsigned int (flag 0x1) = bytes r, g, b, a
//   Matrix4x4f: "e00" .. "e33" row by row, so the stream holds the column-major
//   memory as indices 0, 4, 8, 12, 1, 5, ...
//   GUID: "data[0]" .. "data[3]" unsigned int
//   Hash128: "bytes[0]" .. "bytes[15]" UInt8, 16 bytes in index order
//   AABB: "m_Center", "m_Extent" Vector3f (centre and half-size), 24 bytes
//   Rectf (version 2): "x", "y", "width", "height" floats, 16 bytes
//   arrays ("vector"): int32 count, the elements, padding to 4

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

struct Vector2f;
struct Vector3f;
struct Vector4f;
struct Quaternionf;
struct ColorRGBAf;
struct ColorRGBA32;
class Matrix4x4f;
struct GUID;
struct Hash128;
struct AABB;
template<typename T>
class RectT;
typedef RectT<float> Rectf;
class TypeTreeTransfer;
class StreamWriteTransfer;
class StreamReadTransfer;
class CheckedReadTransfer;

enum : uint32_t
{
    kFlowStyleMetaFlag = 0x200000,
};

#define NUVRO_DECLARE_VALUE_TRANSFERS(Type)                                                          \
    void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, const Type& value, uint32_t metaFlags = 0); \
    void TransferWrite(StreamWriteTransfer& transfer, const Type& value);                           \
    void TransferFastRead(StreamReadTransfer& transfer, Type& value);                               \
    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name, Type& value);

NUVRO_DECLARE_VALUE_TRANSFERS(Vector2f)
NUVRO_DECLARE_VALUE_TRANSFERS(Vector3f)
NUVRO_DECLARE_VALUE_TRANSFERS(Vector4f)
NUVRO_DECLARE_VALUE_TRANSFERS(Quaternionf)
NUVRO_DECLARE_VALUE_TRANSFERS(ColorRGBAf)
NUVRO_DECLARE_VALUE_TRANSFERS(ColorRGBA32)
NUVRO_DECLARE_VALUE_TRANSFERS(Matrix4x4f)
NUVRO_DECLARE_VALUE_TRANSFERS(GUID)
NUVRO_DECLARE_VALUE_TRANSFERS(Hash128)
NUVRO_DECLARE_VALUE_TRANSFERS(AABB)
NUVRO_DECLARE_VALUE_TRANSFERS(Rectf)

#undef NUVRO_DECLARE_VALUE_TRANSFERS

// The packed colour's checked read, telling whether its "rgba" value was read.
bool CheckedReadPackedColor(CheckedReadTransfer& transfer, const char* name, ColorRGBA32& value);

// Arrays of value types as "vector" fields.
void TransferArrayTypeTree_Vector2f(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags);
void TransferArrayWrite_Vector2f(StreamWriteTransfer& transfer, const dynamic_array<Vector2f>& values);
void TransferArrayWrite_Vector3f(StreamWriteTransfer& transfer, const dynamic_array<Vector3f>& values);
void TransferArrayWrite_Matrix4x4f(StreamWriteTransfer& transfer, const dynamic_array<Matrix4x4f>& values);
void TransferArrayWrite_UInt32(StreamWriteTransfer& transfer, const dynamic_array<uint32_t>& values);
bool TransferArrayFastRead_UInt32(StreamReadTransfer& transfer, dynamic_array<uint32_t>& values);
bool TransferArrayFastRead_Vector2f(StreamReadTransfer& transfer, dynamic_array<Vector2f>& values);
bool TransferArrayFastRead_Vector3f(StreamReadTransfer& transfer, dynamic_array<Vector3f>& values);
bool TransferArrayFastRead_Matrix4x4f(StreamReadTransfer& transfer, dynamic_array<Matrix4x4f>& values);
// The checked reads take the open "vector" field: they open its "Array".
void TransferArrayCheckedRead_UInt16(CheckedReadTransfer& transfer, dynamic_array<uint16_t>& values);
void TransferArrayCheckedRead_UInt32(CheckedReadTransfer& transfer, dynamic_array<uint32_t>& values);
void TransferArrayCheckedRead_Vector2f(CheckedReadTransfer& transfer, dynamic_array<Vector2f>& values);
void TransferArrayCheckedRead_Vector3f(CheckedReadTransfer& transfer, dynamic_array<Vector3f>& values);
void TransferArrayCheckedRead_Matrix4x4f(CheckedReadTransfer& transfer, dynamic_array<Matrix4x4f>& values);
