#pragma once
// Collision: particles bounce off planes or the world, lose energy and die on impact.

#include <cstdint>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class CollisionModule : public ParticleSystemModule
{
public:
    enum Type : int32_t
    {
        kTypePlanes = 0,
        kTypeWorld = 1,
    };
    enum Quality : int32_t
    {
        kQualityHigh = 0,
        kQualityMedium = 1,
        kQualityLow = 2,
    };

    explicit CollisionModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // One step of length step over the particles [first, end) of an update.
    void UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float step) const;

    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    void* planeCache[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t cachedPlaneCount = 0;
    int32_t cachedColliderCount = 0;
    RandomGenerator4 random;
    int32_t type = kTypePlanes;
    int32_t quality = kQualityHigh;
    float minKillSpeed = 0.0f;
    float maxKillSpeed = 10000.0f;
    float radiusScale = 1.0f;
    float colliderForce = 0.0f;
    bool collidesWithDynamic = true;
    bool collisionMessages = false;
};
