#pragma once
// Trigger: tests the particles against up to six colliders of the 3D or 2D physics world
// and ignores, kills or collects those inside, outside, entering or leaving them. Killed
// and collected particles fire the system's trigger sub-emitters.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

namespace Nuvro
{
class Component;
}

class TriggerModule : public ParticleSystemModule
{
public:
    enum Action : int32_t
    {
        kIgnore = 0,
        kKill = 1,
        kCallback = 2,
    };
    static constexpr int kMaxShapes = 6;
    // A kill sets the age to exactly 100: the particle goes at the removal after its next ageing.
    static constexpr float kKilledPercentage = 100.0f;

    // What a range's tests need of their system.
    struct UpdateContext
    {
        float timeStep;
        bool worldSpace;
        Matrix4x4f localToWorld;
        void (*fireSubEmitters)(void* context, size_t particle);
        void* context;
    };

    explicit TriggerModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    // Tests [first, end) and applies the actions; the inside and outside lists gather
    // over the update and are emptied with the others after the trigger message.
    void Update(ParticleSystemParticles& particles, size_t first, size_t end, const UpdateContext& context) const;
    bool KeepsInsideBits() const { return enter == kCallback || exit == kKill || exit == kCallback; }

    int32_t inside = kKill;
    int32_t outside = kIgnore;
    int32_t enter = kIgnore;
    int32_t exit = kIgnore;
    float radiusScale = 1.0f;
    PPtr<Nuvro::Component> collisionShapes[kMaxShapes];
};
