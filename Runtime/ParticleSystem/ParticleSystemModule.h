#pragma once
// Bases of the particle system's settings records: every record restores its defaults
// with Reset, and every module adds the switch that turns it on.

#include "Runtime/Memory/MemoryLabels.h"

class IParticleSystemProperties
{
public:
    virtual ~IParticleSystemProperties() = default;
    virtual void Reset() = 0;
};

class ParticleSystemModule : public IParticleSystemProperties
{
public:
    explicit ParticleSystemModule(bool enabledByDefault) : enabled(enabledByDefault) {}

    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    bool enabled;
};
