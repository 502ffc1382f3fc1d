#pragma once
// What render node filling asks of the scene's light probes: whether there are probes
// and tetrahedra at all, and the interpolation sample at a position, searched from the
// tetrahedron the renderer used last frame. This base answers "no probes": its samples
// have zero weights, tetrahedron -1 and are not valid.

#include <cstdint>

#include "Runtime/Math/Vector3.h"

struct LightProbeSample
{
    float weights[4] = {0, 0, 0, 0};
    int32_t tetrahedronIndex = -1;
    int32_t valid = 0;
};

class LightProbeContext
{
public:
    virtual ~LightProbeContext() = default;
    virtual bool HasProbes() const { return false; }
    virtual bool HasTetrahedra() const { return false; }
    virtual void FindSample(const Vector3f& position, int32_t startTetrahedron, LightProbeSample& sample) const
    {
        (void)position;
        (void)startTetrahedron;
        sample = LightProbeSample();
    }
};
