#pragma once
// The record form of a sub-program as the shader's serialized description stores it:
// little-endian, int32 fields, SInt8 and bool fields as one byte; every vector is an
// int32 count followed by its elements and padded to a multiple of 4. Names are not
// stored (records carry m_NameIndex).
//
//   SerializedSubProgram: uint32 m_BlobIndex | ParserBindChannels | vector<uint16>
//     m_KeywordIndices | int8 tier | int8 program type, pad | vectors of vector, matrix,
//     texture params, buffer params, constant buffers, constant-buffer bindings, UAVs,
//     samplers | int32 m_ShaderRequirements
//   ParserBindChannels: vector<(int8 source, int8 target)> | int32 m_SourceMap
//   VectorParameter: int32 name index, index, array size | int8 type, int8 dim, pad
//   MatrixParameter: the same with int8 row count
//   TextureParameter: int32 name index, index, sampler index | uint8 multisampled, int8 dim, pad
//   BufferBinding: int32 name index, index
//   ConstantBuffer: int32 name index | vector<MatrixParameter> | vector<VectorParameter> |
//     vector<StructParameter> | int32 size
//   StructParameter: int32 name index, index, array size, struct size |
//     vector<VectorParameter> | vector<MatrixParameter>
//   UAVParameter: int32 name index, index, original index
//   SamplerParameter: uint32 sampler, int32 bind point

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

struct SerializedSubProgram;

void WriteSubProgramRecord(const SerializedSubProgram& subProgram, dynamic_array<uint8_t>& out);
// Reads one record from the bytes; false (with an error logged) when the bytes end early
// or a count does not fit in them. consumed receives the bytes read.
bool ReadSubProgramRecord(const uint8_t* bytes, size_t size, SerializedSubProgram& subProgram, size_t* consumed = nullptr);
