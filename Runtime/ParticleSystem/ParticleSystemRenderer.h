#pragma once
// ParticleSystemRenderer: the component that draws a particle system's particles. The
// particle system asks it what its drawing needs of the particle arrays.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"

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

    int32_t renderMode = kRenderBillboard;
    uint32_t noiseStreams = 0;
};

void RegisterParticleSystemRendererClass();
