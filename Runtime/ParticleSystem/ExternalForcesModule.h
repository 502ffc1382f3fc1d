#pragma once
// External forces: wind zones and force fields acting on the particles. The main thread
// gathers the influencing objects of an update; the update applies them to the
// particles' velocities.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/dynamic_array.h"

class ForceInfluenceList;

class ExternalForcesModule : public ParticleSystemModule
{
public:
    enum InfluenceFilter : int32_t
    {
        kByLayer = 0,
        kByList = 1,
        kByListAndLayer = 2,
    };

    // Where the update's particles live: the system's transforms (identities for a
    // world-space system) and its bounds in world space.
    struct Space
    {
        Matrix4x4f localToWorld;
        Matrix4x4f worldToLocal;
        Vector3f boundsCenter;
        Vector3f boundsExtents;
    };

    explicit ExternalForcesModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    // "influenceList": the force fields named for the system, one instance ID each (0 for
    // none), stored as a vector of "PPtr<ParticleSystemForceField>". A read leaves exactly
    // the stored elements; a count the stored bytes cannot hold fails the read.
    template<typename Fields>
    static void TransferInfluenceList(Fields& fields, dynamic_array<int32_t>& list);

    // Main thread: the wind zones and force fields acting on the system at this time
    // (seconds since the scene load) into out, each force field once.
    void GatherInfluences(ForceInfluenceList& out, float time) const;
    // The gathered records applied to the velocities of [first, end).
    void ApplyForceFields(const ForceInfluenceList& influences, const Space& space, ParticleSystemParticles& particles, size_t first,
                          size_t end, float timeStep) const;

    float multiplier = 1.0f;
    int32_t influenceFilter = kByLayer;
    uint32_t influenceMask = 0xFFFFFFFFu;
    dynamic_array<int32_t> influenceList; // instance IDs of the force fields taken into account
};

// The wind's strength at a time: the main strength pulsing by three cosines.
float PulsedWindStrength(float main, float pulseMagnitude, float pulseFrequency, float time);
// Whether a sphere reaches a box given as centre and half-extents; a radius of 0 never does.
bool SphereOverlapsBox(const Vector3f& center, float radius, const Vector3f& boxCenter, const Vector3f& boxExtents);
