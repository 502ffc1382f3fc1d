/*
 * Simulates the mesh of a SkinnedMeshRenderer as cloth, in the root bone's frame. Create welds the
 * mesh into particles, cooks a fabric from them and adds the resulting kit cloth to the cloth
 * scene. SetSkinnedInput then turns skinned vertices into a pose and per-particle constraints and
 * remembers their buffers, and CopyResults later writes the simulated positions and normals back
 * into those same buffers. m_VertexToParticle links the two index spaces, since several vertices
 * can share one particle. A null m_KitCloth means there is nothing to simulate, and the methods
 * that use it depend on that test. The cloth job must have finished before the kit cloth is
 * released.
 */
#include "Runtime/Cloth/Cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Cloth/ClothModule.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The particle data of a kit cloth, locked while this lives; `particles` is null when the
// lock failed.
struct ClothParticleLock
{
    explicit ClothParticleLock(PhysicsKit::Cloth& cloth) : m_Cloth(cloth)
    {
        if (cloth.lockParticleData())
        {
            particles = cloth.getParticles();
            previous = cloth.getPreviousParticles();
        }
    }
    // A failed lock leaves `particles` null, so unlock is called only for a lock that was taken.
    // Copying is deleted because two copies would unlock the same cloth twice.
    ~ClothParticleLock()
    {
        if (particles != nullptr)
            m_Cloth.unlockParticleData();
    }
    ClothParticleLock(const ClothParticleLock&) = delete;
    ClothParticleLock& operator=(const ClothParticleLock&) = delete;

    PhysicsKit::ClothParticle* particles = nullptr;
    PhysicsKit::ClothParticle* previous = nullptr;

private:
    PhysicsKit::Cloth& m_Cloth;
};

PhysicsKit::Vec3 ToKit(const Vector3f& v)
{
    return PhysicsKit::Vec3{v.x, v.y, v.z};
}

PhysicsKit::Quat ToKit(const Quaternionf& q)
{
    return PhysicsKit::Quat{q.x, q.y, q.z, q.w};
}

float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// The largest finite float for NaN and infinities, with the sign kept for infinities.
float ClampToFinite(float value)
{
    // NaN has to be caught first: comparisons with NaN are false, so std::clamp would hand it back
    // unchanged.
    if (std::isnan(value))
        return Nuvro::Cloth::kUnlimited;
    return std::clamp(value, -Nuvro::Cloth::kUnlimited, Nuvro::Cloth::kUnlimited);
}

// `stride` is the distance in bytes from one vertex to the next, so positions and normals can sit
// interleaved with other data. The memcpy makes no demand on the alignment of `base`.
Vector3f ReadVector(const uint8_t* base, int32_t stride, size_t index)
{
    Vector3f value;
    std::memcpy(&value, base + index * size_t(stride), sizeof(value));
    return value;
}

void WriteVector(uint8_t* base, int32_t stride, size_t index, const Vector3f& value)
{
    std::memcpy(base + index * size_t(stride), &value, sizeof(value));
}
} // namespace

namespace Nuvro
{
TypeRecord Cloth::s_Type;

Cloth::Cloth(MemLabelId label, int creationMode)
    : Behaviour(label, creationMode), m_Coefficients(kMemPhysics), m_CapsuleColliders(kMemPhysics), m_SphereColliders(kMemPhysics),
      m_SelfAndInterCollisionIndices(kMemPhysics), m_VirtualParticleWeights(kMemPhysics), m_VirtualParticleIndices(kMemPhysics),
      m_VertexToParticle(kMemPhysics), m_Triangles(kMemPhysics), m_ParticlePositions(kMemPhysics), m_ParticleNormals(kMemPhysics),
      m_CollisionSphereColliders(kMemPhysics), m_CollisionSpheres(kMemPhysics), m_Capsules(kMemPhysics)
{
    // The three components of each weight add up to 1, as in 2/3 + 1/6 + 1/6, so each describes a
    // point inside or on the edge of a triangle. ResetToDefaults repeats this list, and the two
    // must stay the same.
    m_VirtualParticleWeights = {Vector3f(1.0f / 3, 1.0f / 3, 1.0f / 3), Vector3f(2.0f / 3, 1.0f / 6, 1.0f / 6), Vector3f(0.5f, 0.5f, 0.0f)};
}

Cloth::~Cloth()
{
    // The cloth scene may be released by the module at the same time.
    Mutex::AutoLock lock(GetClothLock());
    if (m_KitCloth != nullptr)
    {
        // The fabric is fetched first because the cloth can't be asked for it once released, and
        // it is released second because the cloth is built on it. Unlike ReleaseCloth, this leaves
        // the renderer alone: CleanupBeforeDestroy has cut that link.
        PhysicsKit::ClothFabric* fabric = m_KitCloth->getFabric();
        m_KitCloth->release();
        if (fabric != nullptr)
            fabric->release();
        m_KitCloth = nullptr;
    }
    m_ParticleCount = 0;
    m_SourceVertexCount = 0;
}

// The fields are visited in one fixed order, with Align after the runs of bools and after the
// arrays. m_StiffnessFrequency, the blend values and the particle data are not visited, so they
// are not part of the stored settings.
template<typename Fields>
void Cloth::TransferFields(Fields& fields)
{
    fields.Basic("m_StretchingStiffness", m_StretchingStiffness);
    fields.Basic("m_BendingStiffness", m_BendingStiffness);
    fields.Basic("m_UseTethers", m_UseTethers);
    fields.Basic("m_UseGravity", m_UseGravity);
    fields.Align();
    fields.Basic("m_Damping", m_Damping);
    fields.Value("m_ExternalAcceleration", m_ExternalAcceleration);
    fields.Value("m_RandomAcceleration", m_RandomAcceleration);
    fields.Basic("m_WorldVelocityScale", m_WorldVelocityScale);
    fields.Basic("m_WorldAccelerationScale", m_WorldAccelerationScale);
    fields.Basic("m_Friction", m_Friction);
    fields.Basic("m_CollisionMassScale", m_CollisionMassScale);
    fields.Basic("m_UseContinuousCollision", m_UseContinuousCollision);
    fields.Basic("m_UseVirtualParticles", m_UseVirtualParticles, 0x800000u);
    fields.Align();
    fields.Basic("m_SolverFrequency", m_SolverFrequency, 0x800000u);
    fields.Basic("m_SleepThreshold", m_SleepThreshold);
    fields.Array("m_Coefficients", m_Coefficients, [&](ClothConstrainCoefficients& coefficients) {
        fields.Record("data", "ClothConstrainCoefficients", &coefficients, [&] {
            fields.Basic("maxDistance", coefficients.maxDistance);
            fields.Basic("collisionSphereDistance", coefficients.collisionSphereDistance);
        });
    });
    fields.Align();
    fields.Array("m_CapsuleColliders", m_CapsuleColliders, [&](PPtr<CapsuleCollider>& capsule) { fields.Reference("data", capsule, "CapsuleCollider"); });
    fields.Align();
    fields.Array("m_SphereColliders", m_SphereColliders, [&](ClothSpherePair& pair) {
        fields.Record("data", "pair", &pair, [&] {
            fields.Reference("first", pair.first, "SphereCollider");
            fields.Reference("second", pair.second, "SphereCollider");
        });
    });
    fields.Align();
    fields.Basic("m_SelfCollisionDistance", m_SelfCollisionDistance, 0x800000u);
    fields.Basic("m_SelfCollisionStiffness", m_SelfCollisionStiffness, 0x800000u);
    fields.Array("m_SelfAndInterCollisionIndices", m_SelfAndInterCollisionIndices, [&](uint32_t& index) { fields.Basic("data", index); });
    fields.Align();
    fields.Array("m_VirtualParticleWeights", m_VirtualParticleWeights, [&](Vector3f& weight) { fields.Value("data", weight); });
    fields.Align();
    fields.Array("m_VirtualParticleIndices", m_VirtualParticleIndices, [&](uint32_t& index) { fields.Basic("data", index); });
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(Cloth)

void Cloth::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_UseTethers = true;
    m_UseGravity = true;
    m_Damping = 0.0f;
    m_ExternalAcceleration = Vector3f(0, 0, 0);
    m_RandomAcceleration = Vector3f(0, 0, 0);
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
    m_Friction = 0.5f;
    m_CollisionMassScale = 0.0f;
    m_UseContinuousCollision = true;
    m_UseVirtualParticles = true;
    m_SolverFrequency = 120.0f;
    m_StiffnessFrequency = 10.0f;
    m_SleepThreshold = 0.1f;
    m_Coefficients.clear();
    m_CapsuleColliders.clear();
    m_SphereColliders.clear();
    m_SelfCollisionDistance = 0.0f;
    m_SelfCollisionStiffness = 1.0f;
    m_SelfAndInterCollisionIndices.clear();
    m_VirtualParticleWeights = {Vector3f(1.0f / 3, 1.0f / 3, 1.0f / 3), Vector3f(2.0f / 3, 1.0f / 6, 1.0f / 6), Vector3f(0.5f, 0.5f, 0.0f)};
    m_VirtualParticleIndices.clear();
}

void Cloth::CheckConsistency()
{
    Super::CheckConsistency();
    Vector3f& a = m_ExternalAcceleration;
    // One bad component is enough to rewrite the vector, but finite components pass through
    // ClampToFinite unchanged: (infinity, 2, NaN) becomes (kUnlimited, 2, kUnlimited).
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z))
        a = Vector3f(ClampToFinite(a.x), ClampToFinite(a.y), ClampToFinite(a.z));
}

// The frame's cloth job hands this cloth its vertices and steps its kit cloth: whatever
// takes the cloth away waits for the job first.
void Cloth::WaitForClothJob()
{
    // Without a module there is no job to wait for, so this does nothing.
    if (ICloth* module = GetICloth())
        module->FinishUpdate();
}

SkinnedMeshRenderer* Cloth::GetRenderer() const
{
    return GetGameObject() != nullptr ? GetGameObject()->QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

// Falls back to the object's own Transform when the renderer is missing or has no root bone. The
// result is null only if there is no game object or it has no Transform, and callers have to
// handle that.
Transform* Cloth::GetRootBone() const
{
    if (SkinnedMeshRenderer* renderer = GetRenderer())
        if (Transform* root = renderer->GetActualRootBone())
            return root;
    return GetGameObject() != nullptr ? GetGameObject()->QueryComponent<Transform>() : nullptr;
}

void Cloth::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Brings the loaded values into range before Create uses them. If a kit cloth already exists,
    // they are also passed on to it here.
    ApplySettings();
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !GetEnabled())
        ReleaseCloth();
    else if (m_KitCloth != nullptr)
        m_Wake = true;
    else
        Create();
    // The count starts afresh on load, with one pause held for a disabled component. The later
    // SetEnabled(true) takes that one away, which brings the count back to 0.
    m_PauseCount = 0;
    if (!GetEnabled())
        ChangePauseCount(true);
}

void Cloth::OnDeactivate(int deactivateOperation)
{
    WaitForClothJob();
    if (GetGameObject() != nullptr)
        ReleaseCloth();
    Super::OnDeactivate(deactivateOperation);
}

void Cloth::CleanupBeforeDestroy()
{
    WaitForClothJob();
    // The renderer may be linked to another cloth by now, so the link is cleared only while it
    // still points here.
    if (SkinnedMeshRenderer* renderer = GetRenderer(); renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
    Super::CleanupBeforeDestroy();
}

void Cloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    ChangePauseCount(!enabled);
    if (enabled)
    {
        // Enabling fades the cloth in: at weight 0 CopyResults shows the skinned pose, and
        // LateUpdate raises the weight to 1 over 0.1 seconds. m_Reset makes the next
        // SetSkinnedInput put the particles on the skinned vertices, so the simulation starts from
        // the current pose.
        m_BlendWeight = 0.0f;
        m_BlendTarget = 1.0f;
        m_BlendTime = 0.1f;
        m_Reset = true;
        Create();
    }
    else
    {
        WaitForClothJob();
        // The cloth leaves its scene before ReleaseCloth destroys it. A null scene means it has
        // none to leave.
        if (m_KitCloth != nullptr && m_KitCloth->getScene() != nullptr)
            m_KitCloth->getScene()->removeCloth(*m_KitCloth);
        ReleaseCloth();
    }
}

void Cloth::RegisterWithManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, kEngineBehaviourExecutionOrder);
    // Particle positions from before registration may be far from the current pose, so the next
    // skinned input places them anew.
    m_Reset = true;
}

void Cloth::UnregisterFromManager()
{
    m_LateUpdateNode.RemoveFromList();
}

// Clamps the settings in place, so the members themselves hold the values in use, then forwards
// them if a kit cloth exists. It can therefore run before Create, and Create calls it again once
// the kit cloth is there.
void Cloth::ApplySettings()
{
    m_BendingStiffness = Clamp01(m_BendingStiffness);
    m_StretchingStiffness = Clamp01(m_StretchingStiffness);
    m_Damping = Clamp01(m_Damping);
    m_Friction = Clamp01(m_Friction);
    m_CollisionMassScale = std::max(m_CollisionMassScale, 0.0f);
    m_SolverFrequency = std::max(m_SolverFrequency, 1.0f);
    m_StiffnessFrequency = std::max(m_StiffnessFrequency, 1.0f);
    // Written as a comparison so that NaN, which fails it, becomes 0 just as a negative value
    // does.
    m_SleepThreshold = m_SleepThreshold > 0.0f ? m_SleepThreshold : 0.0f;
    m_SelfCollisionDistance = std::max(m_SelfCollisionDistance, 0.0f);
    m_SelfCollisionStiffness = std::max(m_SelfCollisionStiffness, 0.0f);
    if (m_KitCloth != nullptr)
        ApplyKitSettings();
}

// Needs a non-null m_KitCloth, and m_ParticleCount, m_FixedParticles and m_Triangles must already
// describe that cloth, because the index check, the tethers and the virtual particles are derived
// from them.
void Cloth::ApplyKitSettings()
{
    PhysicsKit::Cloth& kit = *m_KitCloth;
    PhysicsKit::ClothStretchConfig bending = kit.getStretchConfig(PhysicsKit::kClothPhaseBending);
    bending.stiffness = m_BendingStiffness;
    kit.setStretchConfig(PhysicsKit::kClothPhaseBending, bending);
    for (PhysicsKit::ClothPhaseType type : {PhysicsKit::kClothPhaseVertical, PhysicsKit::kClothPhaseHorizontal})
    {
        PhysicsKit::ClothStretchConfig stretch = kit.getStretchConfig(type);
        stretch.stiffness = m_StretchingStiffness;
        kit.setStretchConfig(type, stretch);
    }
    // Tethers hold particles to fixed ones, so with no fixed particle their stiffness is 0
    // whatever the setting says.
    kit.setTetherConfig(PhysicsKit::ClothTetherConfig{m_UseTethers && m_FixedParticles ? 1.0f : 0.0f, 1.0f});
    kit.setGravityDisabled(!m_UseGravity);
    kit.setDampingCoefficient(PhysicsKit::Vec3{m_Damping, m_Damping, m_Damping});
    kit.setInertiaScale(m_WorldAccelerationScale);
    kit.setFrictionCoefficient(m_Friction);
    kit.setCollisionMassScale(m_CollisionMassScale);
    kit.setClothFlag(PhysicsKit::kClothFlagSweptContact, m_UseContinuousCollision);
    // Stored indices come from the file: one that is no particle of this cloth refuses the
    // whole list, so that the kit never reads past its particles.
    const uint32_t particles = uint32_t(m_ParticleCount);
    // Valid indices run from 0 to m_ParticleCount - 1. With 100 particles, 99 passes and 100 is
    // refused. An empty list finds no offender and is passed on with size 0.
    const auto outside = std::find_if(m_SelfAndInterCollisionIndices.begin(), m_SelfAndInterCollisionIndices.end(),
                                      [&](uint32_t index) { return index >= particles; });
    if (outside == m_SelfAndInterCollisionIndices.end())
        kit.setSelfCollisionIndices(m_SelfAndInterCollisionIndices.data(), uint32_t(m_SelfAndInterCollisionIndices.size()));
    else
    {
        ErrorStringObject(FormatString("Cloth self-collision index %u is not a particle of the cloth (it has %u); no self-collision indices are used.",
                                       *outside, particles)
                              .c_str(),
                          GetInstanceID());
        kit.setSelfCollisionIndices(nullptr, 0);
    }
    const PhysicsKit::Vec3 weight{1.0f / 3, 1.0f / 3, 1.0f / 3};
    if (m_UseVirtualParticles)
    {
        // Each triangle becomes four numbers: its three corners and the index of a weight, which
        // is 0 because a single weight is passed. Triangles (0,1,2) and (2,1,3) give
        // 0,1,2,0,2,1,3,0, so two virtual particles, each at the centre of its triangle.
        dynamic_array<uint32_t> quads(kMemTempAlloc);
        quads.reserve(m_Triangles.size() / 3 * 4);
        for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
            quads.insert(quads.end(), {m_Triangles[t], m_Triangles[t + 1], m_Triangles[t + 2], 0u});
        kit.setVirtualParticles(quads.data(), uint32_t(quads.size() / 4), &weight, 1);
    }
    else
        kit.setVirtualParticles(nullptr, 0, &weight, 1);
    kit.setSolverFrequency(m_SolverFrequency);
    kit.setStiffnessFrequency(m_StiffnessFrequency);
    kit.setSleepLinearVelocity(m_SleepThreshold);
    kit.setSelfCollisionDistance(m_SelfCollisionDistance);
    kit.setSelfCollisionStiffness(m_SelfCollisionStiffness);
}

// Removes triangles with two equal corners by moving the last triangle into the gap, so the order
// of triangles is not kept. In (0,1,2), (3,3,4), (5,6,7) the second is replaced by the third,
// leaving (0,1,2), (5,6,7).
void Cloth::RemoveDegenerateTriangles(dynamic_array<uint32_t>& triangles)
{
    size_t count = triangles.size() / 3;
    // Drops one or two leftover indices that make no whole triangle, so 7 indices become 6.
    triangles.resize(count * 3);
    for (size_t t = 0; t < count;)
    {
        uint32_t* corner = triangles.data() + 3 * t;
        if (corner[0] != corner[1] && corner[1] != corner[2] && corner[0] != corner[2])
        {
            ++t;
            continue;
        }
        // `t` stays where it is, because the triangle moved into this slot has not been checked
        // yet.
        --count;
        std::copy(triangles.data() + 3 * count, triangles.data() + 3 * count + 3, corner);
        triangles.resize(count * 3);
    }
}

bool Cloth::Create()
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", GetInstanceID());
        return false;
    }
    Mesh* stored = dynamic_cast<Mesh*>(Object::IDToPointer(m_MeshID));
    // Coefficients are indexed by particle, so they lose their meaning once the mesh has a
    // different number of vertices. This has to come before ReleaseCloth, which sets
    // m_SourceVertexCount to 0.
    if (stored != nullptr && m_SourceVertexCount != 0 && int32_t(stored->GetVertexCount()) != m_SourceVertexCount)
        m_Coefficients.clear();
    ReleaseCloth();
    // ReleaseCloth clears the renderer's link to this cloth, so the link is made after it. It also
    // stays in place when a later step fails, with m_KitCloth still null.
    renderer->SetCloth(this);
    Mesh* mesh = renderer->GetMesh();
    if (mesh == nullptr)
    {
        m_MeshID = 0;
        return false;
    }
    if (stored != nullptr && (stored != mesh || (m_SourceVertexCount != 0 && int32_t(stored->GetVertexCount()) != m_SourceVertexCount)))
        m_Coefficients.clear();
    m_MeshID = mesh->GetInstanceID();
    Transform* root = GetRootBone();
    if (root == nullptr)
        return false;
    // Tests the length of the whole scale vector, so only a scale near zero on all axes is
    // refused: (0,0,0) fails, while (0,1,1) has length 1.41 and passes.
    if (Magnitude(root->GetLossyScale()) < 1.1920929e-7f)
    {
        WarningStringObject("Cannot initialise Cloth: scale is zero!", GetInstanceID());
        return false;
    }
    // LateUpdate measures root movement from here. An older position would make the first frame
    // look like a sudden jump and produce a large drag.
    m_LastRootPosition = root->GetPosition();

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint32_t> triangles(kMemPhysics);
    dynamic_array<int32_t> map(kMemPhysics);
    if (!ExtractWeldedCollisionMeshData(*mesh, positions, triangles, map))
    {
        ErrorStringObject("Cannot initialize Cloth: Unable to extract collision mesh", GetInstanceID());
        return false;
    }
    m_ParticleCount = int32_t(positions.size());
    // The map has one entry for each source vertex, so its size is what CheckMeshChanged compares
    // with the mesh. The particle count is smaller whenever vertices were welded together.
    m_SourceVertexCount = int32_t(map.size());
    m_VertexToParticle = std::move(map);
    // Welding can turn two corners of a triangle into the same particle. Such triangles have no
    // area and are taken out before the fabric is cooked.
    RemoveDegenerateTriangles(triangles);
    m_Triangles = std::move(triangles);
    m_ParticlePositions.assign(positions.begin(), positions.end());
    ComputeNormals();

    PhysicsKit::ClothScene* scene = GetClothScene();
    if (scene == nullptr)
        return false;
    const PhysicsKit::Vec3 gravity = scene->getGravity();
    const Quaternionf rotation = root->GetRotation();
    // Coefficients that are already present keep their values. A shorter list is filled up with
    // unlimited entries, which leave those particles free, and a longer one is cut, so there is
    // one entry per particle from here on.
    m_Coefficients.resize(size_t(m_ParticleCount), ClothConstrainCoefficients{kUnlimited, kUnlimited});
    m_FixedParticles = false;
    // The particles in the root's frame: its rotation and scale, no translation.
    Matrix4x4f rotationAndScale;
    rotationAndScale.SetTRS(Vector3f(0, 0, 0), rotation, root->GetLossyScale());
    dynamic_array<PhysicsKit::ClothParticle> particles(size_t(m_ParticleCount), kMemTempAlloc);
    bool anyFree = false;
    for (int32_t i = 0; i < m_ParticleCount; ++i)
    {
        m_ParticlePositions[i] = rotationAndScale.MultiplyPoint3(m_ParticlePositions[i]);
        // A maxDistance of 0 pins a particle to its skinned position. It is given 0 as its fourth
        // value, which makes it immovable. m_FixedParticles is later needed for the tethers and
        // for the drag in LateUpdate.
        const bool free = m_Coefficients[i].maxDistance > 0.0f;
        m_FixedParticles = m_FixedParticles || !free;
        anyFree = anyFree || free;
        particles[i] = PhysicsKit::ClothParticle{m_ParticlePositions[i].x, m_ParticlePositions[i].y, m_ParticlePositions[i].z, free ? 1.0f : 0.0f};
    }
    if (!anyFree)
    {
        DebugStringToFile("All cloth particles are fixed so the Cloth component is not initialized", __FILE__, __LINE__, kLogModeLog, GetInstanceID());
        return false;
    }
    const Vector3f localGravity = RotateVectorByQuat(Conjugate(rotation), Vector3f(gravity.x, gravity.y, gravity.z));
    PhysicsKit::ClothFabric* fabric = PhysicsKit::CookClothFabric(particles.data(), uint32_t(particles.size()), m_Triangles.data(),
                                                                  uint32_t(m_Triangles.size() / 3), ToKit(localGravity));
    if (fabric == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Could not create PhysX PxClothFabric", GetInstanceID());
        return false;
    }
    m_KitCloth = PhysicsKit::CreateCloth(PhysicsKit::Pose{}, *fabric, particles.data(), 0);
    if (m_KitCloth == nullptr)
    {
        // No cloth has taken up the fabric, so ReleaseCloth could not find it later and it has to
        // be released here.
        fabric->release();
        return false;
    }
    SetupCollision();
    m_KitCloth->userData = this;
    m_ClothScene = scene;
    scene->addCloth(*m_KitCloth);
    // CopyResults does nothing until SetSkinnedInput supplies new buffers. The old pointers may
    // belong to a mesh with another vertex count.
    m_OutputPositions = nullptr;
    m_OutputNormals = nullptr;
    m_OutputStride = 0;
    UpdateBounds();
    // Comes last because the settings only reach the kit once m_KitCloth is set, and they depend
    // on the particle count and m_FixedParticles found above.
    ApplySettings();
    return true;
}

// Can be called with no kit cloth, in which case it only clears the renderer link and the counts.
// m_MeshID and m_Coefficients are kept, so building the cloth again for the same mesh restores its
// constraints.
void Cloth::ReleaseCloth()
{
    if (m_KitCloth != nullptr)
    {
        PhysicsKit::ClothFabric* fabric = m_KitCloth->getFabric();
        m_KitCloth->release();
        if (fabric != nullptr)
            fabric->release();
        m_KitCloth = nullptr;
    }
    if (SkinnedMeshRenderer* renderer = GetRenderer(); renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
    // Zero counts keep per-vertex loops from running and make CheckMeshChanged see a difference
    // for a mesh that has vertices.
    m_ParticleCount = 0;
    m_SourceVertexCount = 0;
}

// Compares the mesh's ID and vertex count with those the cloth was built from. True means a
// rebuild was attempted, not that it succeeded.
bool Cloth::CheckMeshChanged(SkinnedMeshRenderer& renderer)
{
    Mesh* mesh = renderer.GetMesh();
    if (mesh != nullptr && mesh->GetInstanceID() == m_MeshID && int32_t(mesh->GetVertexCount()) == m_SourceVertexCount)
        return false;
    Create();
    return true;
}

// Builds the list of distinct sphere colliders and the capsules, each being two indices into the
// sphere array. Pairs (A,B) and (B,C) give the spheres A,B,C and the capsules (0,1) and (1,2). A
// capsule collider after them takes the spheres 3 and 4. These numbers rely on the order in which
// UpdateCollisionSpheres fills the array: sphere colliders first, then two ends per capsule
// collider.
void Cloth::SetupCollision()
{
    m_CollisionSphereColliders.clear();
    m_Capsules.clear();
    auto listed = [&](int32_t id) -> int32_t {
        const auto found = std::find(m_CollisionSphereColliders.begin(), m_CollisionSphereColliders.end(), id);
        return found != m_CollisionSphereColliders.end() ? int32_t(found - m_CollisionSphereColliders.begin()) : -1;
    };
    for (const ClothSpherePair& pair : m_SphereColliders)
    {
        SphereCollider* a = pair.first.Get();
        SphereCollider* b = pair.second.Get();
        if (a != nullptr && listed(a->GetInstanceID()) < 0)
            m_CollisionSphereColliders.push_back(a->GetInstanceID());
        if (b != nullptr && listed(b->GetInstanceID()) < 0)
            m_CollisionSphereColliders.push_back(b->GetInstanceID());
        // A pair with one side missing, or with the same collider on both sides, collides as a
        // plain sphere and makes no capsule.
        if (a != nullptr && b != nullptr && a != b)
            m_Capsules.emplace_back(uint32_t(listed(a->GetInstanceID())), uint32_t(listed(b->GetInstanceID())));
    }
    uint32_t k = uint32_t(m_CollisionSphereColliders.size());
    for (const PPtr<CapsuleCollider>& capsule : m_CapsuleColliders)
        if (capsule.Get() != nullptr)
        {
            m_Capsules.emplace_back(k, k + 1);
            k += 2;
        }
    // The spheres have to be in the kit before the capsules that refer to them by index.
    UpdateCollisionSpheres();
    for (const auto& [first, second] : m_Capsules)
        m_KitCloth->addCollisionCapsule(first, second);
}

void Cloth::UpdateCollisionSpheres()
{
    if (m_KitCloth == nullptr)
        return;
    // The renderer's root pose of the frame when it recorded one, else the root bone's.
    const SkinnedMeshRenderer* renderer = GetRenderer();
    const SkinnedRootPose* pose = renderer != nullptr ? renderer->GetClothRootPose() : nullptr;
    Transform* root = pose == nullptr ? GetRootBone() : nullptr;
    // With no root frame to convert into, the kit keeps the spheres it was given last.
    if (pose == nullptr && root == nullptr)
        return;
    // Leaves out the root's scale, because the radii are already in world scale and distances in
    // this frame must match them.
    const Matrix4x4f toLocal = pose != nullptr ? pose->worldToLocalNoScale : root->GetWorldToLocalMatrixNoScale();
    m_CollisionSpheres.clear();
    for (int32_t id : m_CollisionSphereColliders)
    {
        SphereCollider* sphere = dynamic_cast<SphereCollider*>(Object::IDToPointer(id));
        Transform* transform = sphere != nullptr && sphere->GetGameObject() != nullptr ? sphere->GetGameObject()->QueryComponent<Transform>() : nullptr;
        if (transform == nullptr)
            continue;
        const Vector3f centre = toLocal.MultiplyPoint3(sphere->GetShapeWorldFrame(*transform).position);
        m_CollisionSpheres.push_back(Vector4f(centre.x, centre.y, centre.z, sphere->GetScaledRadius()));
    }
    for (const PPtr<CapsuleCollider>& reference : m_CapsuleColliders)
    {
        CapsuleCollider* capsule = reference.Get();
        Transform* transform = capsule != nullptr && capsule->GetGameObject() != nullptr ? capsule->GetGameObject()->QueryComponent<Transform>() : nullptr;
        if (transform == nullptr)
            continue;
        float radius = 0.0f;
        float length = 0.0f;
        capsule->GetScaledRadiusAndHeight(radius, length);
        // The capsule's world frame along its axis, without scale (the radius and length are
        // scaled already).
        const ShapeFrame world = capsule->GetShapeWorldFrame(*transform);
        Matrix4x4f frame;
        frame.SetTRS(world.position, world.rotation, Vector3f(1, 1, 1));
        Matrix4x4f capsuleToLocal;
        MultiplyMatrices4x4(toLocal, frame, capsuleToLocal);
        // The capsule's axis is x in its own frame, so the ends lie half a length to either side
        // of its centre. A length of 2 gives spheres at x = 1 and x = -1.
        for (float end : {0.5f * length, -0.5f * length})
        {
            const Vector3f centre = capsuleToLocal.MultiplyPoint3(Vector3f(end, 0, 0));
            m_CollisionSpheres.push_back(Vector4f(centre.x, centre.y, centre.z, radius));
        }
    }
    // The array is handed over without conversion: x, y, z are the centre and w is the radius. A
    // change in the size of either type stops the build here.
    static_assert(sizeof(Vector4f) == sizeof(PhysicsKit::ClothSphere));
    m_KitCloth->setCollisionSpheres(reinterpret_cast<const PhysicsKit::ClothSphere*>(m_CollisionSpheres.data()), uint32_t(m_CollisionSpheres.size()));
}

// Counts pause requests, even while there is no kit cloth. m_PauseSleep records that the sleep
// came from a pause, so that ending the pause does not wake a cloth that had come to rest by
// itself.
void Cloth::ChangePauseCount(bool raise)
{
    m_PauseCount += raise ? 1 : -1;
    if (m_KitCloth == nullptr)
        return;
    if (m_PauseCount != 0 && !m_KitCloth->isSleeping())
    {
        m_KitCloth->putToSleep();
        m_PauseSleep = true;
    }
    else if (m_PauseSleep)
    {
        m_PauseSleep = false;
        if (m_KitCloth->getScene() != nullptr)
            m_KitCloth->wakeUp();
    }
}

void Cloth::LateUpdate()
{
    const float frameTime = GetTimeManagerPtr() != nullptr ? GetTimeManager().GetDeltaTime() : 0.0f;
    if (m_KitCloth != nullptr)
    {
        Vector3f acceleration = m_ExternalAcceleration;
        for (int axis = 0; axis < 3; ++axis)
        {
            // The low 23 bits are scaled to a value from 0 to 1, which the sum below spreads
            // evenly between +range and -range. With a range of 4, u = 0 adds 4, u = 0.25 adds 2
            // and u = 1 adds -4.
            const float u = float(NextClothRandom() & 0x7FFFFFu) * 1.192093e-7f;
            const float range = m_RandomAcceleration[axis];
            acceleration[axis] += range * (1.0f - u) - range * u;
        }
        Transform* root = GetRootBone();
        const Vector3f position = root != nullptr ? root->GetPosition() : m_LastRootPosition;
        // The drag applies only to cloth held by fixed particles. The test for a positive frame
        // time also prevents a division by zero when time stands still.
        if (m_FixedParticles && frameTime > 0.0f)
        {
            // Points against the root's velocity and grows with its square. Moving 0.1 along x in
            // 0.02 seconds gives a drag of -5, and with a scale of 0.5 an acceleration of -5 * 5 *
            // 0.5 = -12.5.
            const Vector3f drag = (m_LastRootPosition - position) * (1.0f / frameTime);
            acceleration = acceleration + drag * Magnitude(drag) * m_WorldVelocityScale;
        }
        m_LastRootPosition = position;
        m_KitCloth->setExternalAcceleration(ToKit(acceleration));
    }
    // Moves the weight in a straight line and stops exactly at the target. With a blend time of
    // 0.1, a frame of 0.02 seconds moves it by 0.2. A time of 0 jumps at once, which also avoids
    // dividing by zero.
    if (m_BlendWeight != m_BlendTarget)
    {
        if (m_BlendTime == 0.0f)
            m_BlendWeight = m_BlendTarget;
        else if (m_BlendWeight > m_BlendTarget)
            m_BlendWeight = std::max(m_BlendTarget, m_BlendWeight - frameTime / m_BlendTime);
        else
            m_BlendWeight = std::min(m_BlendTarget, m_BlendWeight + frameTime / m_BlendTime);
    }
    if (m_KitCloth != nullptr && m_Wake && !m_PauseSleep && m_KitCloth->isSleeping())
        m_KitCloth->wakeUp();
    // The request lasts one update. If the cloth was paused or missing, it is dropped and not kept
    // for later.
    m_Wake = false;
}

// The third pointer is ignored and the module receives null in its place.
void Cloth::SetSkinnedVertices(const void* positions, const void* normals, const void*, int32_t stride, int flag)
{
    if (ICloth* module = GetICloth())
        module->SetSkinnedInput(*this, positions, normals, nullptr, stride, flag != 0);
}

bool Cloth::OnPrepareSkinning(SkinnedMeshRenderer& renderer)
{
    ICloth* module = GetICloth();
    return module != nullptr && module->CheckMeshChanged(*this, renderer);
}

void Cloth::OnRootPoseRecorded()
{
    if (ICloth* module = GetICloth())
        module->UpdateCollisionSpheres(*this);
}

// Returns what UpdateBounds stored last, in Create or CopyResults, without asking the kit cloth.
void Cloth::GetSimulatedBounds(Vector3f& centre, Vector3f& extents) const
{
    centre = m_BoundsCenter;
    extents = m_BoundsExtents;
}

// Expects one position for each source vertex, `stride` bytes apart, and normals with the same
// stride or null. Without a kit cloth or positions, or with a stride too small for a vector, it
// changes nothing, and the output buffers stay those of the previous call.
void Cloth::SetSkinnedInput(const void* positionsData, const void* normalsData, int32_t stride)
{
    if (m_KitCloth == nullptr || positionsData == nullptr || stride < int32_t(sizeof(Vector3f)))
        return;
    const uint8_t* positions = static_cast<const uint8_t*>(positionsData);
    const uint8_t* normals = static_cast<const uint8_t*>(normalsData);
    const SkinnedMeshRenderer* renderer = GetRenderer();
    const SkinnedRootPose* rootPose = renderer != nullptr ? renderer->GetClothRootPose() : nullptr;
    Transform* root = rootPose == nullptr ? GetRootBone() : nullptr;
    const Vector3f rootPosition = rootPose != nullptr ? rootPose->position : root != nullptr ? root->GetPosition() : Vector3f(0, 0, 0);
    const Quaternionf rootRotation = rootPose != nullptr ? rootPose->rotation : root != nullptr ? root->GetRotation() : Quaternionf(0, 0, 0, 1);
    const PhysicsKit::Pose pose{ToKit(rootRotation), ToKit(rootPosition)};
    // The target is where the root should arrive during the next step, so its movement acts on the
    // cloth. Only a reset jumps there directly.
    m_KitCloth->setTargetPose(pose);
    const size_t vertices = std::min(m_VertexToParticle.size(), size_t(m_SourceVertexCount));
    if (m_Reset)
    {
        m_Reset = false;
        ClothParticleLock lock(*m_KitCloth);
        if (lock.particles != nullptr)
        {
            // Starts from a copy of the current particles because only x, y and z are overwritten.
            // The fourth value, which says whether a particle is fixed, has to survive.
            dynamic_array<PhysicsKit::ClothParticle> particles(lock.particles, lock.particles + m_ParticleCount, kMemTempAlloc);
            for (size_t i = 0; i < vertices; ++i)
            {
                const Vector3f p = ReadVector(positions, stride, i);
                PhysicsKit::ClothParticle& particle = particles[size_t(m_VertexToParticle[i])];
                particle.x = p.x;
                particle.y = p.y;
                particle.z = p.z;
            }
            // The same array serves as current and previous positions. The solver takes velocity
            // from their difference, so the particles start at rest.
            m_KitCloth->setParticles(particles.data(), particles.data());
        }
        // Jumping to the pose and clearing the interpolation keeps the distance from the old pose
        // from acting on the cloth as root movement.
        m_KitCloth->setGlobalPose(pose);
        m_KitCloth->clearInterpolation();
    }
    const Vector3f rootScale = root != nullptr ? root->GetLossyScale() : Vector3f(1, 1, 1);
    // Radii are single numbers, so a non-uniform scale is averaged. A scale of (1,2,3) gives 2,
    // and a maxDistance of 0.5 becomes a radius of 1.
    const float s = (rootScale.x + rootScale.y + rootScale.z) / 3.0f;
    dynamic_array<PhysicsKit::ClothSphere> constraints(size_t(m_ParticleCount), PhysicsKit::ClothSphere{0, 0, 0, kUnlimited}, kMemTempAlloc);
    bool anyFinite = false;
    for (size_t i = 0; i < vertices; ++i)
    {
        const int32_t particle = m_VertexToParticle[i];
        const Vector3f p = ReadVector(positions, stride, i);
        float radius = m_Coefficients[size_t(particle)].maxDistance;
        // An unlimited distance is left unscaled, as multiplying the largest float by a scale
        // above 1 would give infinity.
        if (radius < kUnlimited)
        {
            radius *= s;
            anyFinite = true;
        }
        constraints[size_t(particle)] = PhysicsKit::ClothSphere{p.x, p.y, p.z, radius};
    }
    // While the weight is not 1 the constraints are set even if all are unlimited, because
    // CopyResults takes the skinned positions for its blend from their centres.
    if (anyFinite || m_BlendWeight != 1.0f)
        m_KitCloth->setMotionConstraints(constraints.data(), uint32_t(constraints.size()));
    else if (m_KitCloth->hasMotionConstraints())
        m_KitCloth->removeMotionConstraints();

    bool separated = false;
    if (normals != nullptr)
    {
        Mesh* mesh = dynamic_cast<Mesh*>(Object::IDToPointer(m_MeshID));
        const float extent = mesh != nullptr ? Magnitude(mesh->GetLocalAABB().m_Extent) : 0.0f;
        dynamic_array<PhysicsKit::ClothSphere> separation(size_t(m_ParticleCount), PhysicsKit::ClothSphere{0, 0, 0, kUnlimited}, kMemTempAlloc);
        bool anyFiniteSeparation = false;
        for (size_t i = 0; i < vertices; ++i)
        {
            const int32_t particle = m_VertexToParticle[i];
            const ClothConstrainCoefficients& coefficients = m_Coefficients[size_t(particle)];
            // Doubling an unlimited distance overflows to infinity, and the minimum then falls
            // back to the mesh extent, so the radius stays finite.
            float radius = std::min(extent, 2.0f * coefficients.maxDistance);
            // The sphere sits behind the vertex, against the normal, with its surface
            // collisionSphereDistance away. With a scale of 1, an extent of 10, a maxDistance of
            // 0.5 and a distance of 0.1, the radius is 1 and the centre lies 1.1 behind. For an
            // unlimited distance, adding a radius such as 1 rounds back to kUnlimited, so it does
            // not count as finite.
            const float depth = coefficients.collisionSphereDistance + radius;
            if (depth < kUnlimited)
            {
                radius *= s;
                anyFiniteSeparation = true;
            }
            const Vector3f centre = ReadVector(positions, stride, i) - ReadVector(normals, stride, i) * depth;
            separation[size_t(particle)] = PhysicsKit::ClothSphere{centre.x, centre.y, centre.z, radius};
        }
        if (anyFiniteSeparation)
        {
            m_KitCloth->setSeparationConstraints(separation.data(), uint32_t(separation.size()));
            separated = true;
        }
    }
    // Removes the constraints of an earlier call when this one has no normals or no finite sphere,
    // as they would otherwise go on acting at old positions.
    if (!separated && m_KitCloth->hasSeparationConstraints())
        m_KitCloth->removeSeparationConstraints();
    // The results go back where the skinned vertices came from.
    m_OutputPositions = const_cast<uint8_t*>(positions);
    // Only the pointers are kept, so both buffers must stay alive and writable until CopyResults
    // has run.
    m_OutputNormals = const_cast<uint8_t*>(normals);
    m_OutputStride = stride;
}

void Cloth::CopyResults()
{
    if (m_OutputPositions == nullptr || m_KitCloth == nullptr || !GetEnabled())
        return;
    {
        ClothParticleLock lock(*m_KitCloth);
        // Without the lock the buffers keep their skinned vertices, and the bounds stay as they
        // were.
        if (lock.particles == nullptr)
            return;
        // At weight 0.25 a position is a quarter simulated and three quarters skinned. With no
        // motion constraints there is no skinned position to mix in, so the simulated one is used
        // alone.
        const bool blend = m_BlendWeight != 1.0f && m_KitCloth->hasMotionConstraints();
        const std::vector<PhysicsKit::ClothSphere>& constraints = m_KitCloth->getMotionConstraints();
        const float w = m_BlendWeight;
        const size_t vertices = std::min(m_VertexToParticle.size(), size_t(m_SourceVertexCount));
        m_ParticlePositions.resize(size_t(m_ParticleCount));
        for (size_t i = 0; i < vertices; ++i)
        {
            const size_t p = size_t(m_VertexToParticle[i]);
            const PhysicsKit::ClothParticle& particle = lock.particles[p];
            Vector3f position(particle.x, particle.y, particle.z);
            if (blend)
                position = position * w + Vector3f(constraints[p].x, constraints[p].y, constraints[p].z) * (1.0f - w);
            // The blended position is stored, so the normals computed below match the surface that
            // is written out. Vertices welded to one particle all receive the same position.
            m_ParticlePositions[p] = position;
            WriteVector(m_OutputPositions, m_OutputStride, i, position);
        }
        if (m_OutputNormals != nullptr)
        {
            ComputeNormals();
            for (size_t i = 0; i < vertices; ++i)
                WriteVector(m_OutputNormals, m_OutputStride, i, m_ParticleNormals[size_t(m_VertexToParticle[i])]);
        }
    }
    UpdateBounds();
}

// Computes one normal per particle from m_ParticlePositions, so welded vertices share it and show
// no seam. Triangles with an index past the last particle are skipped.
void Cloth::ComputeNormals()
{
    m_ParticleNormals.assign(m_ParticlePositions.size(), Vector3f(0, 0, 0));
    const size_t count = m_ParticlePositions.size();
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint32_t a = m_Triangles[t];
        const uint32_t b = m_Triangles[t + 1];
        const uint32_t c = m_Triangles[t + 2];
        if (a >= count || b >= count || c >= count)
            continue;
        // The cross product is twice as long as the triangle's area, so larger triangles count for
        // more in the sum. Corners (0,0,0), (2,0,0), (0,2,0) give (0,0,4) for an area of 2.
        const Vector3f normal = Cross(m_ParticlePositions[b] - m_ParticlePositions[a], m_ParticlePositions[c] - m_ParticlePositions[a]);
        m_ParticleNormals[a] = m_ParticleNormals[a] + normal;
        m_ParticleNormals[b] = m_ParticleNormals[b] + normal;
        m_ParticleNormals[c] = m_ParticleNormals[c] + normal;
    }
    for (Vector3f& normal : m_ParticleNormals)
        if (Magnitude(normal) > 0.0f)
            normal = Normalize(normal);
}

// Stores the kit's world box as centre and half size: a range from -1 to 3 on an axis gives centre
// 1 and extent 2. Without a kit cloth the last values remain.
void Cloth::UpdateBounds()
{
    if (m_KitCloth == nullptr)
        return;
    PhysicsKit::Vec3 minimum, maximum;
    m_KitCloth->getWorldBounds(minimum, maximum, 1.0f);
    m_BoundsCenter = Vector3f((minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f, (minimum.z + maximum.z) * 0.5f);
    m_BoundsExtents = Vector3f((maximum.x - minimum.x) * 0.5f, (maximum.y - minimum.y) * 0.5f, (maximum.z - minimum.z) * 0.5f);
}
} // namespace Nuvro
