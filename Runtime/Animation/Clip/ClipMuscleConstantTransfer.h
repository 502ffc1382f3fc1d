#pragma once
// The stored form of a ClipMuscleConstant, one field list for every visitor:
//   m_DeltaPose "HumanPose" (version 2), m_StartX, m_StopX, m_LeftFootStartX,
//   m_RightFootStartX "xform", m_AverageSpeed "float3", m_Clip "OffsetPtr" holding data
//   "Clip" (streamed words, dense samples, constant values as "vector"s), the six
//   floats, m_IndexArray "staticvector" of 200 "int", m_ValueArrayDelta "vector" of
//   "ValueDelta", m_ValueArrayReferencePose "vector" of "float", the eleven flags,
//   alignment to 4. A float3 stores three floats; every "float3" and "float4" node
//   carries meta flag 0x200000. A staticvector is written with its full capacity and
//   read up to it: surplus stored elements are read past and dropped.
//
// Old data is converted by stored version: 1 takes m_LoopTime from m_LoopBlend; up to
// 2 moves index entries 48 to 196 up by three; a HumanPose of version 1 with at most 20
// translation degrees of freedom moves them to their current places.

#include "Runtime/Animation/Clip/ClipMuscleConstant.h"
#include "Runtime/Serialization/TransferFwd.h"

class CheckedReadTransfer;
class StreamReadTransfer;
class StreamWriteTransfer;
class TypeTreeTransfer;

namespace kolvex
{
inline constexpr int kClipMuscleConstantVersion = 3;
inline constexpr int kHumanPoseVersion = 2;

void WriteClipMuscleConstant(StreamWriteTransfer& transfer, const ClipMuscleConstant& constant);
// Arrays and a missing Clip are allocated from the allocator; false when the stream ran
// out (the constant then holds what was read).
bool ReadClipMuscleConstant(StreamReadTransfer& transfer, ClipMuscleConstant& constant, memory::RuntimeBaseAllocator& allocator);
void BuildClipMuscleConstantTypeTree(TypeTreeTransfer& transfer, const char* name, const ClipMuscleConstant& constant);
void ReadClipMuscleConstantChecked(CheckedReadTransfer& transfer, const char* name, ClipMuscleConstant& constant, memory::RuntimeBaseAllocator& allocator);
} // namespace kolvex
