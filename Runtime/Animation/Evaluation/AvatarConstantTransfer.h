#pragma once
// The stored form of the skeleton, pose, hand, human and avatar records, one field list
// for every visitor. Records are written in field order:
//   Skeleton      m_Node (vector of Node: m_ParentId, m_AxesId), m_ID (vector of unsigned
//                 int, one per node), m_AxesArray (vector of Axes)
//   SkeletonPose  m_X (vector of xform)
//   Hand          m_HandBoneIndex (staticvector of int, 15 slots)
//   Human (v2)    m_RootX, m_Skeleton, m_SkeletonPose, m_LeftHand, m_RightHand,
//                 m_HumanBoneIndex and m_HumanBoneMass (staticvectors of 25), the scale,
//                 twist, stretch and spacing floats, three bools, align
//   AvatarConstant (v3) the fields in record order, align
// An offset pointer is its record ("OffsetPtr" node with child "data"); the stream has no
// null reference: a null pointer is written as a default record and a reader always links
// one. A stored staticvector longer than its capacity keeps the capacity.
//
// The checked read converts old data by stored version: avatars of version 1 with a
// root-motion bone get their root-motion skeleton, pose and index map from the avatar
// skeleton; avatars up to version 2 rebuild the avatar-to-human index map; humans of
// version 1 with at most 24 bone indices gain the UpperChest slot.
//
// Readers store counts and indices as they come: ValidateAvatarConstant checks them.

#include "Runtime/Animation/Evaluation/HumanData.h"

class CheckedReadTransfer;
class StreamReadTransfer;
class StreamWriteTransfer;
class TypeTreeTransfer;

namespace kolvex
{
inline constexpr int kHumanVersion = 2;
inline constexpr int kAvatarConstantVersion = 3;

// Defined for Skeleton, SkeletonPose, Hand, Human and AvatarConstant. Records and arrays
// read come from `allocator`; the reads answer false when the stream ran out or the
// allocator was exhausted.
template<typename Record>
void WriteAvatarRecord(StreamWriteTransfer& transfer, const Record& record);
template<typename Record>
bool ReadAvatarRecord(StreamReadTransfer& transfer, Record& record, memory::RuntimeBaseAllocator& allocator);
template<typename Record>
void BuildAvatarRecordTypeTree(TypeTreeTransfer& transfer, const char* name, const Record& record);
template<typename Record>
bool ReadAvatarRecordChecked(CheckedReadTransfer& transfer, const char* name, Record& record, memory::RuntimeBaseAllocator& allocator);

// Checks an avatar read from outside before evaluation indexes with it: parents before
// their children, joint frames, bone and hand indices inside their skeleton, poses as long
// as their skeleton, index maps sized to their skeletons and naming nodes that exist.
// Null when it is sound, else what is wrong.
const char* ValidateAvatarConstant(const AvatarConstant& avatar);
const char* ValidateSkeleton(const Skeleton& skeleton);

// Registers the former names stored avatars may still use ("m_Skeleton" for
// "m_AvatarSkeleton", "m_SkeletonPose" for "m_AvatarSkeletonPose"); once at start-up.
void RegisterAvatarFieldRenames();
} // namespace kolvex
