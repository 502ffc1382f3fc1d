#pragma once
// Cloth: turns the mesh of the skinned mesh renderer on its game object into a simulated
// cloth of the kit. The mesh's welded vertices are the particles; each particle's
// coefficients say how far it may move from its skinned place (maxDistance; 0 or less
// holds it there) and how far it may sink behind the skinned surface. Sphere colliders
// (one, or a tapered capsule between two) and capsule colliders named by the component
// collide with it. Every frame the renderer hands over its skinned vertices, the cloth job
// simulates every cloth of the cloth scene, and the results go straight into the
// renderer's vertex data (ClothModule.h).
//
// Stored form, after the Behaviour part: m_StretchingStiffness, m_BendingStiffness,
// m_UseTethers, m_UseGravity (aligned), m_Damping, m_ExternalAcceleration,
// m_RandomAcceleration, m_WorldVelocityScale, m_WorldAccelerationScale, m_Friction,
// m_CollisionMassScale, m_UseContinuousCollision, m_UseVirtualParticles (aligned),
// m_SolverFrequency, m_SleepThreshold, m_Coefficients, m_CapsuleColliders,
// m_SphereColliders, m_SelfCollisionDistance, m_SelfCollisionStiffness,
// m_SelfAndInterCollisionIndices, m_VirtualParticleWeights, m_VirtualParticleIndices; every
// array is followed by alignment.

#include <cstdint>
#include <utility>

#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/SerializedValues/MeshSpriteClothRecords.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/dynamic_array.h"

class CapsuleCollider;
class Mesh;
class SphereCollider;
class Transform;

// The spheres of a pair of sphere colliders: two different ones are a tapered capsule.
struct ClothSpherePair
{
    PPtr<SphereCollider> first;
    PPtr<SphereCollider> second;
};

namespace Nuvro
{
class Cloth : public Behaviour, public SkinnedMeshCloth
{
public:
    typedef Behaviour Super;
    static constexpr int32_t kClassID = 183;
    static constexpr float kUnlimited = 3.4028235e38f;

    Cloth(MemLabelId label, int creationMode);
    ~Cloth() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnLoaded(int loadMode) override;
    void OnDeactivate(int deactivateOperation) override;
    void CleanupBeforeDestroy() override;
    void SetEnabled(bool enabled) override;
    void LateUpdate() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // The renderer's frame, through the cloth module: the mesh check and the collision
    // spheres when it prepares its skinning (main thread), the hand-over after skinning
    // (the cloth job's thread), and the bounds it takes afterwards.
    bool OnPrepareSkinning(SkinnedMeshRenderer& renderer) override;
    void OnRootPoseRecorded() override;
    void SetSkinnedVertices(const void* positions, const void* normals, const void* tangents, int32_t stride, int flag) override;
    void GetSimulatedBounds(Vector3f& centre, Vector3f& extents) const override;

    // Every setting clamped, and handed to the kit cloth when there is one. Self-collision
    // indices that are not particles of the cloth are refused with an error and none reach
    // the kit.
    void ApplySettings();
    // Builds the kit cloth from the renderer's mesh; false (most with a message) when none
    // is made.
    bool Create();
    void ReleaseCloth();
    // True (and the cloth made again) when the renderer's mesh or its vertex count changed.
    bool CheckMeshChanged(SkinnedMeshRenderer& renderer);
    // The collision spheres in the root bone's frame, handed to the kit cloth.
    void UpdateCollisionSpheres();
    void ChangePauseCount(bool raise);
    // The cloth job: the skinned vertices become the particles' targets (and, after a
    // reset, the particles); the results go into the vertex output.
    void SetSkinnedInput(const void* positions, const void* normals, int32_t stride);
    void CopyResults();
    // Area-weighted particle normals from the particle positions.
    void ComputeNormals();

    // Queries.
    PhysicsKit::Cloth* GetKitCloth() const { return m_KitCloth; }
    int32_t GetParticleCount() const { return m_ParticleCount; }
    int32_t GetSourceVertexCount() const { return m_SourceVertexCount; }
    const dynamic_array<int32_t>& GetVertexToParticle() const { return m_VertexToParticle; }
    const dynamic_array<uint32_t>& GetTriangles() const { return m_Triangles; }
    const dynamic_array<Vector3f>& GetParticlePositions() const { return m_ParticlePositions; }
    const dynamic_array<Vector3f>& GetParticleNormals() const { return m_ParticleNormals; }
    const dynamic_array<Vector4f>& GetCollisionSpheres() const { return m_CollisionSpheres; }
    bool HasFixedParticles() const { return m_FixedParticles; }
    float GetBlendWeight() const { return m_BlendWeight; }
    int32_t GetPauseCount() const { return m_PauseCount; }
    const Vector3f& GetBoundsCenter() const { return m_BoundsCenter; }
    const Vector3f& GetBoundsExtents() const { return m_BoundsExtents; }
    float GetStiffnessFrequency() const { return m_StiffnessFrequency; }
    void SetStiffnessFrequency(float frequency) { m_StiffnessFrequency = frequency; }
    // Removes degenerate triangles (two equal corners): the last triangle takes each one's
    // place, which is then looked at again.
    static void RemoveDegenerateTriangles(dynamic_array<uint32_t>& triangles);

    // Fields.
    float m_BendingStiffness = 0.0f;
    float m_StretchingStiffness = 1.0f;
    bool m_UseTethers = true;
    bool m_UseGravity = true;
    float m_Damping = 0.0f;
    Vector3f m_ExternalAcceleration{0, 0, 0};
    Vector3f m_RandomAcceleration{0, 0, 0};
    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1.0f;
    float m_Friction = 0.5f;
    float m_CollisionMassScale = 0.0f;
    bool m_UseContinuousCollision = true;
    bool m_UseVirtualParticles = true;
    float m_SolverFrequency = 120.0f;
    float m_SleepThreshold = 0.1f;
    dynamic_array<ClothConstrainCoefficients> m_Coefficients;
    dynamic_array<PPtr<CapsuleCollider>> m_CapsuleColliders;
    dynamic_array<ClothSpherePair> m_SphereColliders;
    float m_SelfCollisionDistance = 0.0f;
    float m_SelfCollisionStiffness = 1.0f;
    dynamic_array<uint32_t> m_SelfAndInterCollisionIndices;
    dynamic_array<Vector3f> m_VirtualParticleWeights;
    dynamic_array<uint32_t> m_VirtualParticleIndices;

private:
    static void WaitForClothJob();
    SkinnedMeshRenderer* GetRenderer() const;
    Transform* GetRootBone() const;
    void SetupCollision();
    void UpdateBounds();
    void ApplyKitSettings();

    PhysicsKit::Cloth* m_KitCloth = nullptr;
    PhysicsKit::ClothScene* m_ClothScene = nullptr;
    int32_t m_MeshID = 0;
    int32_t m_ParticleCount = 0;
    int32_t m_SourceVertexCount = 0;
    dynamic_array<int32_t> m_VertexToParticle;
    dynamic_array<uint32_t> m_Triangles;
    dynamic_array<Vector3f> m_ParticlePositions;
    dynamic_array<Vector3f> m_ParticleNormals;
    dynamic_array<int32_t> m_CollisionSphereColliders;
    dynamic_array<Vector4f> m_CollisionSpheres;
    dynamic_array<std::pair<uint32_t, uint32_t>> m_Capsules;
    Vector3f m_BoundsCenter{0, 0, 0};
    Vector3f m_BoundsExtents{0, 0, 0};
    float m_StiffnessFrequency = 10.0f;
    // The renderer's vertex buffer of the frame.
    uint8_t* m_OutputPositions = nullptr;
    uint8_t* m_OutputNormals = nullptr;
    int32_t m_OutputStride = 0;
    float m_BlendWeight = 0.0f;
    float m_BlendTarget = 1.0f;
    float m_BlendTime = 0.1f;
    int32_t m_PauseCount = 0;
    bool m_PauseSleep = false;
    bool m_Wake = false;
    bool m_Reset = true;
    bool m_FixedParticles = false;
    Vector3f m_LastRootPosition{0, 0, 0};
    BehaviourListNode m_LateUpdateNode{this};
};
} // namespace Nuvro
