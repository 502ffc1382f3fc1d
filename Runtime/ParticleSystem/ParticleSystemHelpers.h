#pragma once
// Helpers the particle system's operations share: the engine time, first random draws,
// the rounding of new ranges, the largest start-size
// component, and for the hierarchy walks (play, stop, clear) the system of a transform,
// the sub-emitters a system drives and the depth-first walk.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace ParticleSystemHelpers
{
inline double CurrentEngineTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// The first random factor in [0, 1) of a stream seeded with seed.
inline float FirstDrawOf(uint32_t seed)
{
    RandomGenerator generator(seed);
    return std::ldexp(static_cast<float>(generator.Get() & 0x7FFFFFu), -23);
}

// The frame new particles of the emitter start in: its rotation and position in world
// space, the identity in local space.
inline Matrix4x4f EmitterFrame(const ParticleSystemTransformData& transform, bool worldSpace)
{
    Matrix4x4f frame(Matrix4x4f::IdentityTag{});
    if (worldSpace)
    {
        frame = Matrix4x4f(transform.emitterRotationMatrix);
        for (int row = 0; row < 3; ++row)
            frame.Get(row, 3) = transform.emitterPosition[row];
    }
    return frame;
}

// New particles start at a multiple of four, the width of the module kernels.
inline size_t RoundUpTo4(size_t n)
{
    return (n + 3) & ~size_t(3);
}

// The stream of a new particle's start speed is its seed plus this.
constexpr uint32_t kStartSpeedDrawOffset = 2527743459u;
// The smallest share of a step a new particle is older than its end.
constexpr float kMinimumEmissionFraction = 0.000001f;

inline float LargestComponent(const Vector3f& v)
{
    return std::max(v.x, std::max(v.y, v.z));
}

inline ParticleSystem* SystemOf(Transform& transform)
{
    GameObject* gameObject = transform.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

inline bool Contains(const dynamic_array<ParticleSystem*>& list, const ParticleSystem* system)
{
    return std::find(list.begin(), list.end(), system) != list.end();
}

// The sub-emitter systems a system names, appended to list.
inline void AppendSubEmitters(ParticleSystem& system, dynamic_array<ParticleSystem*>& list)
{
    const SubModule& sub = system.GetModules().sub;
    if (!sub.enabled)
        return;
    for (const SubEmitterEntry& entry : sub.subEmitters)
        if (ParticleSystem* emitter = entry.emitter)
            list.push_back(emitter);
}

// Visits transform and, with withChildren, every descendant depth first in child order.
template<typename Visit>
void WalkHierarchy(Transform& transform, bool withChildren, Visit& visit)
{
    visit(transform);
    if (!withChildren)
        return;
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(static_cast<int>(i)))
            WalkHierarchy(*child, true, visit);
}
} // namespace ParticleSystemHelpers
