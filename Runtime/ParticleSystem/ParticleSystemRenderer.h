#pragma once
// ParticleSystemRenderer: the component that draws a particle system's particles. The
// particle system asks it what its drawing needs of the particle arrays.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3.h"

class ParticleSystemRenderer : public Nuvro::Component
{
public:
    typedef Nuvro::Component Super;
    enum RenderMode : int32_t
    {
        kRenderBillboard = 0,
        kRenderStretch = 1,
        kRenderHorizontalBillboard = 2,
        kRenderVerticalBillboard = 3,
        kRenderMesh = 4,
    };

    ParticleSystemRenderer(MemLabelId label, int creationMode) : Super(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Mesh particles turn about an axis of their own.
    bool RendersMeshes() const { return renderMode == kRenderMesh; }
    // The renderer's two requests for the noise arrays (set 0 or 1).
    bool RequestsNoiseSet(int set) const { return (noiseStreams & (1u << set)) != 0; }

    // The particle system tells its renderer after every finished update that fresh
    // particles are there to draw, and when it leaves the updated systems that there are
    // none any more.
    void OnSystemUpdated() { m_HasUpdatedParticles = true; }
    void OnSystemNoLongerUpdated() { m_HasUpdatedParticles = false; }
    bool HasUpdatedParticles() const { return m_HasUpdatedParticles; }

    int32_t renderMode = kRenderBillboard;
    uint32_t noiseStreams = 0;
    // Stretched billboards: a particle's drawn length is velocityScale times its speed plus
    // lengthScale times its size.
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    Vector3f pivot = Vector3f(0.0f, 0.0f, 0.0f);

private:
    bool m_HasUpdatedParticles = false;
};

void RegisterParticleSystemRendererClass();
