/*
 * Finds which particles touched a set of colliders during a step, and kills them, lists them for
 * callbacks or fires sub-emitters. Update resolves the references to colliders, packs the
 * particles into groups of four sweeps, hands these to 3D and 2D physics and merges both answers
 * into one touch state per particle. Comparing that state with the bits kept from the previous
 * step gives enter and exit. The bits may therefore be overwritten only after the last pass that
 * reads them.
 */
#include "Runtime/ParticleSystem/TriggerModule.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// The first collider of the referenced component's game object, of either kind. The
// physics modules own the collider classes; they are known here by their type records.
struct ResolvedColliders
{
    // Not initialised: only the first count3D and count2D entries hold pointers. A shape adds at
    // most one collider to one of the arrays, so kMaxShapes entries are enough for each.
    Collider* colliders3D[TriggerModule::kMaxShapes];
    Collider2D* colliders2D[TriggerModule::kMaxShapes];
    int count3D = 0;
    int count2D = 0;
};

void ResolveColliders(const PPtr<Nuvro::Component> (&shapes)[TriggerModule::kMaxShapes], ResolvedColliders& out)
{
    // Either type may be null, in which case colliders of that kind are passed over.
    const TypeRecord* type3D = FindTypeByName("Collider");
    const TypeRecord* type2D = FindTypeByName("Collider2D");
    for (const PPtr<Nuvro::Component>& shape : shapes)
    {
        Object* object = Object::IDToPointer(shape.GetInstanceID());
        // A reference that leads to no object, or to something other than a component, is skipped
        // without using up a slot.
        if (object == nullptr || !object->IsDerivedFrom(Nuvro::Component::GetTypeStatic()))
            continue;
        GameObject* gameObject = static_cast<Nuvro::Component*>(object)->GetGameObject();
        if (gameObject == nullptr)
            continue;
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Nuvro::Component* component = gameObject->GetComponentAt(i);
            if (type3D != nullptr && component->IsDerivedFrom(type3D))
            {
                // The cast keeps the address as it is, so the component part has to sit at the
                // very start of the collider object. The same holds for the 2D cast.
                out.colliders3D[out.count3D++] = reinterpret_cast<Collider*>(component);
                break;
            }
            if (type2D != nullptr && component->IsDerivedFrom(type2D))
            {
                out.colliders2D[out.count2D++] = reinterpret_cast<Collider2D*>(component);
                break;
            }
        }
    }
}

// The largest axis counts when particles have 3D sizes, so a size of (1, 3, 2) tests as 3.
float TestSizeOf(const ParticleSystemParticles& particles, size_t i)
{
    const ParticleFloatArray (&sizes)[3] = particles.Has(ParticleSystemParticles::kCurrentSize) ? particles.size : particles.startSize;
    float size = sizes[0][i];
    if (particles.Uses3DSize())
        size = std::max(size, std::max(sizes[1][i], sizes[2][i]));
    return size;
}
} // namespace

TriggerModule::TriggerModule(MemLabelId) : ParticleSystemModule(false)
{
    Reset();
}

// Leaves the collider references as they are; only the flag, the actions and the radius scale go
// back to their defaults.
void TriggerModule::Reset()
{
    enabled = false;
    inside = kKill;
    outside = kIgnore;
    enter = kIgnore;
    exit = kIgnore;
    radiusScale = 1.0f;
}

template<typename Fields>
void TriggerModule::TransferFields(Fields& fields)
{
    using namespace particle_transfer;
    TransferEnabled(fields, *this);
    static const char* const kNames[kMaxShapes] = {"collisionShape0", "collisionShape1", "collisionShape2",
                                                   "collisionShape3", "collisionShape4", "collisionShape5"};
    for (int k = 0; k < kMaxShapes; ++k)
        fields.Reference(kNames[k], collisionShapes[k], "Component");
    TransferIntZeroToTwo(fields, "inside", inside);
    TransferIntZeroToTwo(fields, "outside", outside);
    TransferIntZeroToTwo(fields, "enter", enter);
    TransferIntZeroToTwo(fields, "exit", exit);
    TransferMinimumFloat(fields, "radiusScale", radiusScale);
}

void TriggerModule::Update(ParticleSystemParticles& particles, size_t first, size_t end, const UpdateContext& context) const
{
    // The empty range has to leave here: the counts below come from end - first, which is unsigned
    // and would wrap.
    if (first >= end || (inside == kIgnore && outside == kIgnore && enter == kIgnore && exit == kIgnore))
        return;
    const bool keepBits = KeepsInsideBits();
    // Comes before the colliders are resolved, because the path without colliders uses the bits
    // too.
    particles.EnableTriggerInsideBits(keepBits);

    // A null list means a kill: the sub-emitters fire but no index is listed.
    auto record = [&](dynamic_array<uint32_t>* list, size_t i) {
        if (list != nullptr)
            list->push_back(static_cast<uint32_t>(i));
        if (context.fireSubEmitters != nullptr)
            context.fireSubEmitters(context.context, i);
    };

    ResolvedColliders colliders;
    ResolveColliders(collisionShapes, colliders);
    if (colliders.count3D == 0 && colliders.count2D == 0)
    {
        // With no collider left every particle that was inside has left.
        if (keepBits)
        {
            for (size_t i = 0; i < end; ++i)
            {
                if (!particles.GetBit(particles.triggerInsideBits, i))
                    continue;
                if (exit == kCallback)
                    particles.triggerExit.push_back(static_cast<uint32_t>(i));
                else if (exit == kKill)
                    particles.lifetimePercentage[i] = kKilledPercentage;
            }
            // Cleared so that the next call does not report the same particles as leaving again.
            std::fill(particles.triggerInsideBits.begin(), particles.triggerInsideBits.end(), 0u);
        }
        return;
    }

    // Four sweeps per group, from where the particle was at the step's start to where it is.
    const size_t groupCount = (end - first + 3) / 4;
    // The group count is rounded up: five particles need two groups, the second with three spare
    // lanes.
    dynamic_array<ParticleTriggerGroup> groups(groupCount, kMemTempAlloc);
    // Sizes are diameters, so a size of 2 at scale 1 gives a radius of 1.
    const float radiusFactor = radiusScale * 0.5f;
    const float dt = context.timeStep;
    for (size_t g = 0; g < groupCount; ++g)
    {
        ParticleTriggerGroup& group = groups[g];
        for (int lane = 0; lane < 4; ++lane)
        {
            size_t i = first + g * 4 + static_cast<size_t>(lane);
            const bool beyond = i >= end;
            // Spare lanes get end as their index and repeat the data of the group's first
            // particle, so they hold real positions. Their results are never read, since the
            // passes below stop at the particle count.
            group.lanes.index[lane] = static_cast<int32_t>(beyond ? end : i);
            if (beyond)
                i = first + g * 4;
            Vector3f position(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
            Vector3f velocity(particles.velocity[0][i] + particles.animatedVelocity[0][i], particles.velocity[1][i] + particles.animatedVelocity[1][i],
                              particles.velocity[2][i] + particles.animatedVelocity[2][i]);
            // The start is worked back from the velocity: x = 3 at speed 10 over 0.1 s began at 2.
            // This takes the position as already moved for this step.
            Vector3f start = position - velocity * dt;
            if (!context.worldSpace)
            {
                start = context.localToWorld.MultiplyPoint3(start);
                position = context.localToWorld.MultiplyPoint3(position);
            }
            group.lanes.startX[lane] = start.x;
            group.lanes.startY[lane] = start.y;
            group.lanes.startZ[lane] = start.z;
            group.lanes.endX[lane] = position.x;
            group.lanes.endY[lane] = position.y;
            group.lanes.endZ[lane] = position.z;
            group.lanes.radius[lane] = TestSizeOf(particles, i) * radiusFactor;
            // Stays 0 when no physics interface is there to answer, and the particle then counts
            // as not touching.
            group.result[lane] = 0;
        }
    }
    if (colliders.count3D > 0)
        if (IRaycast* raycast = GetRaycastInterface())
            raycast->OverlapParticleBatch(groups.data(), static_cast<int32_t>(groupCount), colliders.colliders3D, colliders.count3D);
    if (colliders.count2D > 0)
        if (IPhysics2D* physics2D = GetPhysicsManager2D())
        {
            dynamic_array<ParticleTriggerBatch2D> batches(groupCount, kMemTempAlloc);
            static_assert(sizeof(ParticleTriggerBatch2D) == sizeof(ParticleTriggerGroup));
            // The assert compares sizes only. The copy also needs the members of both structs in
            // the same order, so they have to change together.
            std::memcpy(batches.data(), groups.data(), groupCount * sizeof(ParticleTriggerGroup));
            physics2D->TestParticleTriggers(batches.data(), groupCount, colliders.colliders2D, static_cast<size_t>(colliders.count2D));
            // Combined with OR: touching a collider of either kind is enough.
            for (size_t g = 0; g < groupCount; ++g)
                for (int lane = 0; lane < 4; ++lane)
                    groups[g].result[lane] |= batches[g].touches[lane];
        }

    const size_t n = end - first;
    // Takes an offset from first, whereas wasInside takes the particle's own index; mixing them up
    // goes unnoticed while first is 0.
    auto touching = [&](size_t k) { return (groups[k / 4].result[k % 4] & 1) != 0; };
    // Without kept bits nothing counts as having been inside, and the bit array is not read.
    auto wasInside = [&](size_t i) { return keepBits && particles.GetBit(particles.triggerInsideBits, i); };
    // Each event has its own pass over the range, so sub-emitters fire grouped by event rather
    // than by particle.
    for (size_t k = 0; k < n; ++k)
        if (inside == kCallback && touching(k))
            record(&particles.triggerInside, first + k);
    for (size_t k = 0; k < n; ++k)
        if (outside == kCallback && !touching(k))
            record(&particles.triggerOutside, first + k);
    for (size_t k = 0; k < n; ++k)
        if (enter == kCallback && touching(k) && !wasInside(first + k))
            record(&particles.triggerEnter, first + k);
    for (size_t k = 0; k < n; ++k)
        if (exit == kCallback && !touching(k) && wasInside(first + k))
            record(&particles.triggerExit, first + k);
    for (size_t k = 0; k < n; ++k)
        if (exit == kKill && !touching(k) && wasInside(first + k))
        {
            particles.lifetimePercentage[first + k] = kKilledPercentage;
            record(nullptr, first + k);
        }
    // Must follow the enter and exit passes: written earlier, the new state would equal the old
    // one and neither event could occur.
    if (keepBits)
        for (size_t k = 0; k < n; ++k)
            particles.SetBit(particles.triggerInsideBits, first + k, touching(k));
    // A kill only sets the age percentage. The particle keeps its slot, so the indices listed
    // above stay valid.
    for (size_t k = 0; k < n; ++k)
        if ((inside == kKill || enter == kKill) && touching(k))
        {
            particles.lifetimePercentage[first + k] = kKilledPercentage;
            record(nullptr, first + k);
        }
    for (size_t k = 0; k < n; ++k)
        if (outside == kKill && !touching(k))
        {
            particles.lifetimePercentage[first + k] = kKilledPercentage;
            record(nullptr, first + k);
        }
}

// TransferFields is a template defined in this file, so its instances have to be made here.
NUVRO_INSTANTIATE_MODULE_TRANSFERS(TriggerModule)
