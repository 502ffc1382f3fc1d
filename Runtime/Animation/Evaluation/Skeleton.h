#pragma once
// Skeleton blob records and the pose operations shared by avatar construction, the
// animator's evaluation and the humanoid solvers. A node's parent always comes
// before it; node 0 is the root (parent -1).

#include <cstdint>

#include "Runtime/Animation/Evaluation/Xform.h"
#include "Runtime/Animation/RuntimeMemory.h"

namespace kolvex
{
struct Node
{
    int32_t m_ParentId;
    int32_t m_AxesId;
};

struct Limit
{
    float4 m_Min{1, 1, 1, 0};
    float4 m_Max{-1, -1, -1, 0};
};

// Joint frame of one node; the default range has its minimum above its maximum.
struct Axes
{
    float4 m_PreQ{0, 0, 0, 1};
    float4 m_PostQ{0, 0, 0, 1};
    float4 m_Sgn{1, 1, 1, 0};
    Limit m_Limit;
    float m_Length = 1.0f;
    uint32_t m_Type = 3;
};

struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    CountedArray<Axes> m_AxesArray;

    template<typename V>
    void VisitBlobPointers(V& v) const
    {
        v.Elements(m_Count, m_Node);
        v.Elements(m_Count, m_ID);
        v.Array(m_AxesArray);
    }
};

struct SkeletonPose
{
    CountedArray<xform> m_X;

    template<typename V>
    void VisitBlobPointers(V& v) const { v.Array(m_X); }
};

// Affine 3x4 matrix as four columns: three rotation-and-scale columns, then translation.
struct alignas(16) AffineX
{
    float4 m_Col[4];
};

struct SkeletonMatrixPose
{
    CountedArray<AffineX> m_X;
};

struct SkeletonMaskElement
{
    uint32_t m_PathHash;
    float m_Weight;
};

struct SkeletonMask
{
    CountedArray<SkeletonMaskElement> m_Data;

    template<typename V>
    void VisitBlobPointers(V& v) const { v.Array(m_Data); }
};

// Creation and destruction; every destroy accepts null. Null when the allocator is exhausted.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::RuntimeBaseAllocator& allocator);
void DestroySkeleton(Skeleton* skeleton, memory::RuntimeBaseAllocator& allocator);
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::RuntimeBaseAllocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::RuntimeBaseAllocator& allocator);
SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::RuntimeBaseAllocator& allocator);
void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, memory::RuntimeBaseAllocator& allocator);
SkeletonMask* CloneSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, memory::RuntimeBaseAllocator& allocator);
void DestroySkeletonMask(SkeletonMask* mask, memory::RuntimeBaseAllocator& allocator);

// Copies and maps. CopySkeleton needs destination arrays at least as large as the source's.
void CopySkeleton(const Skeleton& source, Skeleton& destination);
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
// For i < count with map[i] != -1 and inside the destination: destination[map[i]] = source[i].
void CopySkeletonPoseMapped(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* map);
int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t identifier);
void BuildSkeletonIndexArray(int32_t* out, const Skeleton& from, const Skeleton& to);
void BuildReverseIndexArray(int32_t* out, const int32_t* map, const Skeleton& mapped, const Skeleton& target);

// Composition of local transforms into global ones and back.
void SkeletonPoseLocalToGlobal(const Skeleton& skeleton, const xform* local, xform* global);
void SkeletonMatrixPoseLocalToGlobal(const Skeleton& skeleton, const AffineX* local, AffineX* global);
void SkeletonPoseToMatrices(const SkeletonPose& pose, SkeletonMatrixPose& matrices);
void ComputeGlobalChain(const Skeleton& skeleton, const xform* local, xform* global, int32_t node, int32_t stop);
void ComputeLocalChain(const Skeleton& skeleton, const xform* global, xform* local, int32_t node, int32_t stop);
void ComputeGlobalRotationChain(const Skeleton& skeleton, const xform* local, xform* global, int32_t node, int32_t stop);
void ComputeLocalRotationChain(const Skeleton& skeleton, const xform* global, xform* local, int32_t node, int32_t stop);
float4 ComputeGlobalRotationSigned(const Skeleton& skeleton, const xform* local, int32_t node);

// The sign pair (S0, S1) that composes a quaternion from Euler half-angles for a rotation order 0-5.
struct EulerSigns
{
    float4 s0, s1;
};
const EulerSigns& GetEulerSigns(int rotationOrder);
} // namespace kolvex
