/*
 * Ranks reflection probes by index and turns a probe's box into a matrix and flags that say how to
 * draw it. The two functions share no state and can be called in either order. Both measure boxes
 * through SquaredLength, the sort to compare sizes and the shape to get a bounding radius.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflectionsPlan.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Utilities/TolerantSort.h"

namespace
{
float SquaredLength(const Vector3f& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
} // namespace

void SortReflectionProbesForDeferred(const dynamic_array<DeferredReflectionProbeKey>& probes, dynamic_array<uint32_t>& order)
{
    order.resize_uninitialized(probes.size());
    for (size_t i = 0; i < probes.size(); ++i)
        order[i] = uint32_t(i);
    TolerantSort(order.begin(), order.end(), [&probes](uint32_t a, uint32_t b) {
        if (probes[a].importance != probes[b].importance)
            return probes[a].importance < probes[b].importance;
        // Size is the squared half diagonal, not the volume: extents (4,1,1) give 18 and go before
        // (2,2,2) with 12.
        const float sizeA = SquaredLength(probes[a].boxExtents), sizeB = SquaredLength(probes[b].boxExtents);
        if (sizeA != sizeB)
            return sizeA > sizeB;
        return a < b;
    });
}

DeferredReflectionProbeShape ShapeDeferredReflectionProbe(const Vector3f& center, const Vector3f& extents, float blendDistance, const Vector3f& cameraPosition,
                                                         const Vector3f& viewDirection, float nearPlane, float farPlane)
{
    DeferredReflectionProbeShape shape;
    const Vector3f grown(extents.x + blendDistance, extents.y + blendDistance, extents.z + blendDistance);
    shape.boxMatrix.SetTranslate(center);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0f * grown.x, 2.0f * grown.y, 2.0f * grown.z));
    // The scale is multiplied on the right, so it acts on the cube first and leaves the centre
    // where it is.
    shape.boxMatrix *= scale;
    // The radius of the sphere around the grown box, so the depth range holds whichever way the
    // camera is turned.
    const float radius = std::sqrt(SquaredLength(grown));
    const Vector3f toCenter = center - cameraPosition;
    const float depth = toCenter.x * viewDirection.x + toCenter.y * viewDirection.y + toCenter.z * viewDirection.z;
    const bool beyondFar = depth + radius >= 0.999f * farPlane;
    const bool beforeNear = depth - radius <= 1.001f * nearPlane;
    shape.quad = beyondFar && beforeNear;
    shape.markPass = !beyondFar && !beforeNear;
    shape.crossesNear = beforeNear;
    shape.blendDistance = std::max(blendDistance, kDeferredReflectionMinBlendDistance);
    return shape;
}
