#pragma once
// The serialized fields of a cloth component that follow its behaviour base, held by
// the cloth class and read by it after its base. Stream order:
//
//   m_StretchingStiffness, m_BendingStiffness float | m_UseTethers, m_UseGravity bool, align |
//   m_Damping float | m_ExternalAcceleration, m_RandomAcceleration Vector3f |
//   m_WorldVelocityScale, m_WorldAccelerationScale, m_Friction, m_CollisionMassScale float |
//   m_UseContinuousCollision, m_UseVirtualParticles bool, align |
//   m_SolverFrequency, m_SleepThreshold float |
//   m_Coefficients vector of ClothConstrainCoefficients (8 bytes each) |
//   m_CapsuleColliders vector of PPtr<CapsuleCollider> |
//   m_SphereColliders vector of pair of PPtr<SphereCollider> |
//   m_SelfCollisionDistance, m_SelfCollisionStiffness float |
//   m_SelfAndInterCollisionIndices vector of unsigned int |
//   m_VirtualParticleWeights vector of Vector3f | m_VirtualParticleIndices vector of unsigned int
// Every array is followed by alignment to 4.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializedValues/MeshSpriteClothRecords.h"
#include "Runtime/Utilities/dynamic_array.h"

class StreamReadTransfer;

// Two sphere colliders (instance IDs) that form one capsule-like collider.
struct ClothSphereColliderPair
{
    int32_t first = 0;
    int32_t second = 0;
};

struct ClothSerializedData
{
    float m_StretchingStiffness = 0;
    float m_BendingStiffness = 0;
    bool m_UseTethers = false;
    bool m_UseGravity = false;
    float m_Damping = 0;
    Vector3f m_ExternalAcceleration = Vector3f(0, 0, 0);
    Vector3f m_RandomAcceleration = Vector3f(0, 0, 0);
    float m_WorldVelocityScale = 0;
    float m_WorldAccelerationScale = 0;
    float m_Friction = 0;
    float m_CollisionMassScale = 0;
    bool m_UseContinuousCollision = false;
    bool m_UseVirtualParticles = false;
    float m_SolverFrequency = 0;
    float m_SleepThreshold = 0;
    dynamic_array<ClothConstrainCoefficients> m_Coefficients;
    dynamic_array<int32_t> m_CapsuleColliders; // instance IDs
    dynamic_array<ClothSphereColliderPair> m_SphereColliders;
    float m_SelfCollisionDistance = 0;
    float m_SelfCollisionStiffness = 0;
    dynamic_array<uint32_t> m_SelfAndInterCollisionIndices;
    dynamic_array<Vector3f> m_VirtualParticleWeights;
    dynamic_array<uint32_t> m_VirtualParticleIndices;

    // The fields after the behaviour base; false when the stream ran out or held a
    // count its remaining bytes cannot hold (the arrays read so far are kept).
    bool TransferFastRead(StreamReadTransfer& transfer);
};
