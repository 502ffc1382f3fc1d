#pragma once
// Helpers the particle system's operations share: the engine time, the largest start-size
// component, and for the hierarchy walks (play, stop, clear) the system of a transform,
// the sub-emitters a system drives and the depth-first walk.

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace ParticleSystemHelpers
{
inline double CurrentEngineTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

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
