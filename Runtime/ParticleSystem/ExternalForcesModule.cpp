/*
 * Collects the wind zones and force fields that act on a particle system and adds their push to
 * the particles' velocities. GatherInfluences turns each acting object into a ForceInfluence
 * record of copied matrices and numbers, plus an acquired parameter block for a force field.
 * ApplyForceFields walks the records, skips those whose sphere of reach misses the system's
 * bounds, and passes the rest to the wind loops here or to the force field kernel.
 * ForceInfluenceList::Release gives the acquired blocks back, so the order is gather, apply,
 * release.
 */
#include "Runtime/ParticleSystem/ExternalForcesModule.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/ForceFieldSet.h"
#include "Runtime/ParticleSystem/ForceInfluence.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/kernels/ForceFieldKernels.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The most samples a vector field's grid is read into: 256 cells along each axis.
constexpr int64_t kMaxVectorFieldSamples = int64_t(1) << 24;

uint32_t LayerBitOf(const GameObject& gameObject)
{
    // The mask keeps the shift within 0 to 31, where it is defined; layer 3 gives 8.
    return 1u << (gameObject.GetLayer() & 31u);
}

// Whether the field acts at all: on a game object active in the hierarchy, and enabled.
GameObject* ActingGameObject(const ParticleSystemForceField& field)
{
    GameObject* gameObject = field.GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !field.GetEnabled())
        return nullptr;
    return gameObject;
}

// Reads the vector field's texels again when its texture reference changed since the
// last read. The sample count is bounded before the grid is sized, and a failed read
// leaves no grid, so no unread sample ever reaches the forces.
void RefreshVectorField(ParticleSystemForceField& field)
{
    const ParticleSystemForceFieldParameters& current = field.GetParameters();
    if (current.cachedVectorField == current.m_VectorField.GetInstanceID())
        return;
    ParticleSystemForceFieldParameters& block = field.GetWritableParameters();
    // Recorded before the read, so a missing or unreadable texture is not tried again on each
    // gather, only once the reference changes.
    block.cachedVectorField = block.m_VectorField.GetInstanceID();
    block.vectorFieldTexels.clear();
    block.vectorFieldWidth = block.vectorFieldHeight = block.vectorFieldDepth = 0;
    const PPtr<Texture3D> reference(block.m_VectorField.GetInstanceID());
    const Texture3D* texture = reference.Get();
    if (texture == nullptr)
        return;
    const int32_t width = texture->GetDataWidth(), height = texture->GetDataHeight(), depth = texture->GetDataDepth();
    if (width <= 0 || height <= 0 || depth <= 0)
        return;
    const int64_t count = int64_t(width) * int64_t(height) * int64_t(depth);
    // The limit is on the product, so 512 x 512 x 64 passes just as 256 x 256 x 256 does.
    if (count > kMaxVectorFieldSamples)
        return;
    // Pixels go into a temporary buffer first, so a failing GetPixels leaves the block with no
    // texels and zero sizes.
    dynamic_array<ColorRGBAf> texels(static_cast<size_t>(count), kMemTempAlloc);
    if (!texture->GetPixels(0, texels.data(), static_cast<int>(count)))
        return;
    block.vectorFieldTexels.resize_uninitialized(static_cast<size_t>(count));
    for (size_t i = 0; i < texels.size(); ++i)
        block.vectorFieldTexels[i] = Vector4f(texels[i].r, texels[i].g, texels[i].b, texels[i].a);
    block.vectorFieldWidth = width;
    block.vectorFieldHeight = height;
    block.vectorFieldDepth = depth;
}

void AppendForceFieldInfluence(ParticleSystemForceField& field, GameObject& gameObject, ForceInfluenceList& out)
{
    // Has to come before AcquireForJob below, so that the acquired block already holds the current
    // texels.
    RefreshVectorField(field);
    ForceInfluence record{};
    Transform* transform = gameObject.QueryComponent<Transform>();
    record.worldMatrix = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f(Matrix4x4f::IdentityTag{});
    record.parameters = field.AcquireForJob();
    record.kind = static_cast<uint16_t>(record.parameters->m_Shape & 0xFFFF);
    out.records.push_back(record);
}

// Axes of length 1, 2 and 3 give 3, so an unevenly scaled field is not culled too early along its
// longest axis.
float LargestAxisScale(const Matrix4x4f& m)
{
    float largest = 0.0f;
    for (int column = 0; column < 3; ++column)
    {
        const Vector3f axis = m.GetAxis(column);
        largest = std::fmax(largest, std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z));
    }
    return largest;
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

void ApplyDirectionalWind(ParticleSystemParticles& particles, size_t first, size_t end, const Vector3f& direction, float v)
{
    using namespace four;
    const float4 push[3] = {Splat(direction.x) * Splat(v), Splat(direction.y) * Splat(v), Splat(direction.z) * Splat(v)};
    // Works in groups of four from first, so the arrays need room up to the next full group: the
    // range 0 to 6 touches elements 0 to 7, and the extra velocities change too.
    for (size_t i = first; i < end; i += 4)
        for (int axis = 0; axis < 3; ++axis)
            Store(&particles.velocity[axis][i], Load(&particles.velocity[axis][i]) + push[axis]);
}

void ApplySphericalWind(ParticleSystemParticles& particles, size_t first, size_t end, const Vector3f& center, float radius, float v)
{
    using namespace four;
    // A radius of 0 does not get here, because SphereOverlapsBox rejects it in ApplyForceFields.
    const float4 inverseRadius = Splat(1.0f / radius);
    const float4 c[3] = {Splat(center.x), Splat(center.y), Splat(center.z)};
    for (size_t i = first; i < end; i += 4)
    {
        float4 d[3];
        for (int axis = 0; axis < 3; ++axis)
            d[axis] = Load(&particles.position[axis][i]) - c[axis];
        const float4 q = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const float4 away = Greater(q, Splat(1e-30f));
        // A particle at the centre has no direction. Its q is swapped for 1 to keep the inverse
        // root finite, and the away mask then zeroes its push.
        const float4 inverseDistance = InvSqrtRefined4(Select(away, q, Splat(1.0f)));
        const float4 distance = And(away, q * inverseDistance);
        // Clamping to 1 ends the push at the radius; beyond it, 1 - t * t would turn negative and
        // pull particles in. At half the radius the push is 0.75 of v.
        const float4 t = Min(Max(distance * inverseRadius, Zero()), Splat(1.0f));
        const float4 falloff = Splat(v) * (Splat(1.0f) - t * t);
        const float4 scale = And(away, inverseDistance * falloff);
        for (int axis = 0; axis < 3; ++axis)
            Store(&particles.velocity[axis][i], Load(&particles.velocity[axis][i]) + d[axis] * scale);
    }
}
} // namespace

float PulsedWindStrength(float main, float pulseMagnitude, float pulseFrequency, float time)
{
    const float p = time * 3.1415927f * pulseFrequency;
    // All three cosines peak at time 0, where main 2 and magnitude 0.5 give 2 x 1.4995 = 2.999.
    return main * (1.0f + pulseMagnitude * 0.333f * (std::cos(p) + std::cos(0.375f * p) + std::cos(0.05f * p)));
}

bool SphereOverlapsBox(const Vector3f& center, float radius, const Vector3f& boxCenter, const Vector3f& boxExtents)
{
    float squared = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Distance past the box face along this axis, 0 within it. Centre 5 against a box at 0
        // with extent 3 gives 2, and radius 2 then fails 4 < 4: touching does not count.
        const float beyond = std::fmax(std::fabs(center[axis] - boxCenter[axis]) - boxExtents[axis], 0.0f);
        squared += beyond * beyond;
    }
    return squared < radius * radius;
}

// Wind records hold no parameters and are passed over. Emptying the list afterwards keeps a second
// call from releasing a block twice.
void ForceInfluenceList::Release()
{
    for (ForceInfluence& record : records)
        if (record.parameters != nullptr)
            record.parameters->Release();
    records.clear();
    records.shrink_to_fit();
}

ExternalForcesModule::ExternalForcesModule(MemLabelId label) : ParticleSystemModule(false), influenceList(label)
{
    Reset();
}

void ExternalForcesModule::Reset()
{
    enabled = false;
    multiplier = 1.0f;
    influenceFilter = kByLayer;
    influenceMask = 0xFFFFFFFFu;
    influenceList.resize_uninitialized(0);
}

template<typename Fields>
void ExternalForcesModule::TransferFields(Fields& fields)
{
    using namespace particle_transfer;
    TransferEnabled(fields, *this);
    fields.Basic("multiplier", multiplier);
    TransferIntZeroToTwo(fields, "influenceFilter", influenceFilter);
    TransferLayerMask(fields, "influenceMask", influenceMask);
    TransferInfluenceList(fields, influenceList);
}

// Appends to out without clearing it, so records from an earlier gather stay until Release.
void ExternalForcesModule::GatherInfluences(ForceInfluenceList& out, float time) const
{
    out.influenceTime = time;
    out.records.reserve(out.records.size() + influenceList.size());
    // Wind zones are matched by layer alone, so kByList or an empty mask gathers no wind.
    if (influenceFilter != kByList && influenceMask != 0)
    {
        if (IWind* wind = GetWindManager())
        {
            List<IWindZone>& zones = wind->GetWindZoneList();
            for (ListNode<IWindZone>* node = zones.first(); node != nullptr && node != zones.end(); node = node->GetNext())
            {
                const IWindZone* zone = node->GetData();
                if (zone == nullptr || (zone->GetLayerMask() & influenceMask) == 0 || !zone->IsActive())
                    continue;
                ForceInfluence record{};
                record.worldMatrix = zone->GetLocalToWorldMatrix();
                record.kind = ForceInfluence::kWindKind;
                record.windMode = static_cast<uint16_t>(zone->GetMode() & 0xFFFF);
                record.windRadius = zone->GetRadius();
                // The pulse is evaluated here, so applying the record needs only this number and
                // not the zone.
                record.windStrength = PulsedWindStrength(zone->GetWindMain(), zone->GetWindPulseMagnitude(), zone->GetWindPulseFrequency(), time);
                record.parameters = nullptr;
                out.records.push_back(record);
            }
        }
        if (ParticleSystemForceFieldManager* manager = GetParticleSystemForceFieldManager())
            for (size_t i = 0; i < manager->GetCount(); ++i)
            {
                ParticleSystemForceField* field = manager->GetFields()[i];
                GameObject* gameObject = ActingGameObject(*field);
                if (gameObject != nullptr && (LayerBitOf(*gameObject) & influenceMask) != 0)
                    AppendForceFieldInfluence(*field, *gameObject, out);
            }
    }
    if (influenceFilter == kByLayer)
        return;
    // Listed fields count once, and once more not for a layer already taken above.
    ForceFieldSet listed(kMemTempAlloc);
    dynamic_array<ParticleSystemForceField*> order(kMemTempAlloc);
    for (int32_t instanceID : influenceList)
    {
        ParticleSystemForceField* field = PPtr<ParticleSystemForceField>(instanceID).Get();
        if (field == nullptr)
            continue;
        GameObject* gameObject = ActingGameObject(*field);
        if (gameObject == nullptr)
            continue;
        // With mask 8, a listed field on layer 3 was already taken by the layer pass, while one on
        // layer 4 is added here.
        if (influenceFilter == kByListAndLayer && (LayerBitOf(*gameObject) & influenceMask) != 0)
            continue;
        // The set drops repeats while the array keeps the list's order: A, B, A becomes A, B.
        if (listed.Insert(field).inserted)
            order.push_back(field);
    }
    for (ParticleSystemForceField* field : order)
        AppendForceFieldInfluence(*field, *field->GetGameObject(), out);
}

void ExternalForcesModule::ApplyForceFields(const ForceInfluenceList& influences, const Space& space, ParticleSystemParticles& particles,
                                            size_t first, size_t end, float timeStep) const
{
    // A multiplier that is 0, negative or NaN leaves the velocities alone.
    if (!(multiplier > 0.0f) || end <= first)
        return;
    for (const ForceInfluence& record : influences.records)
    {
        if (record.IsWind())
        {
            // The velocity change of this step: 0.02 seconds at strength 3 and multiplier 2 gives
            // 0.12.
            const float v = timeStep * (record.windStrength * multiplier);
            // The centre is a point and takes the transform's translation; the direction below,
            // the zone's third axis, is a vector and must not.
            const Vector3f center = space.worldToLocal.MultiplyPoint3(record.worldMatrix.GetPosition());
            const Vector3f direction = space.worldToLocal.MultiplyVector3(record.worldMatrix.GetAxis(2));
            // The bounds are in world space, so the overlap test for mode 1 uses the zone's world
            // position and not the converted centre.
            if (record.windMode == 0)
                ApplyDirectionalWind(particles, first, end, direction, v);
            else if (record.windMode == 1 &&
                     SphereOverlapsBox(record.worldMatrix.GetPosition(), record.windRadius, space.boundsCenter, space.boundsExtents))
                ApplySphericalWind(particles, first, end, center, record.windRadius, v);
            continue;
        }
        if (record.kind > kForceFieldBox)
            continue;
        const ParticleSystemForceFieldParameters& field = *record.parameters;
        const float radius = field.m_EndRange * LargestAxisScale(record.worldMatrix);
        if (!SphereOverlapsBox(record.worldMatrix.GetPosition(), radius, space.boundsCenter, space.boundsExtents))
            continue;
        Matrix4x4f inverse;
        // A field flattened along an axis has no inverse; the zero matrix gives toField defined
        // values in that case.
        if (!Matrix4x4f::InvertAffine(record.worldMatrix, inverse))
            inverse.SetZero();
        // Leads from simulation space through world space into the field's space; toSimulation is
        // the way back for the resulting force.
        const Matrix4x4f toField = Multiply(inverse, space.localToWorld);
        const Matrix4x4f toSimulation = Multiply(space.worldToLocal, record.worldMatrix);
        ApplyForceField(field, toField, toSimulation, particles, first, end, timeStep, multiplier);
    }
}

NUVRO_INSTANTIATE_MODULE_TRANSFERS(ExternalForcesModule)
