#pragma once
// The order and shape of the reflection probes the deferred path draws into its
// reflections buffer: less important probes first and, within one importance, larger
// boxes first, so that later probes blend over earlier ones; each probe's box grown by
// its blend distance, drawn as a full-screen quad when it spans the whole depth range,
// with a stencil mark pass when it lies wholly inside, back faces when the near plane
// cuts it.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

inline constexpr float kDeferredReflectionMinBlendDistance = 0.001f;

struct DeferredReflectionProbeKey
{
    int32_t importance;
    Vector3f boxExtents; // half the absolute box size
};
// Indices 0..n-1 in drawing order; equal probes keep their list order.
void SortReflectionProbesForDeferred(const dynamic_array<DeferredReflectionProbeKey>& probes, dynamic_array<uint32_t>& order);

struct DeferredReflectionProbeShape
{
    Matrix4x4f boxMatrix;  // the unit cube scaled to the grown box at its centre
    bool quad = false;     // "_LightAsQuad"
    bool markPass = false; // wholly between the planes
    bool crossesNear = false;
    float blendDistance = kDeferredReflectionMinBlendDistance; // nuvro_SpecCube1_ProbePosition.w
};
DeferredReflectionProbeShape ShapeDeferredReflectionProbe(const Vector3f& center, const Vector3f& extents, float blendDistance, const Vector3f& cameraPosition,
                                                         const Vector3f& viewDirection, float nearPlane, float farPlane);

// The composite reads pass 1: a reflections shader of one pass renders the buffer only.
inline bool CompositesDeferredReflections(int firstSubShaderPassCount) { return firstSubShaderPassCount > 1; }
