#pragma once
// Bases of the particle system's settings records: every record restores its defaults
// with Reset, and every module adds the switch that turns it on.

#include <cstddef>

#include "Runtime/Memory/MemoryLabels.h"

class ParticleSystemParticles;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

// What a module's step over a range of particles works on: the system's settings, its
// run-time state and its particles.
struct ParticleStepContext
{
    const ParticleSystemReadOnlyState& header;
    ParticleSystemState& state;
    ParticleSystemParticles& particles;
};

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

// A node of an intrusive circular list, as the modules keep their lights and sources in;
// a head with no list, or a node in none, links to itself.
struct ParticleListLink
{
    ParticleListLink* next = this;
    ParticleListLink* previous = this;
    ParticleListLink() = default;
    ParticleListLink(const ParticleListLink&) = delete;
    ParticleListLink& operator=(const ParticleListLink&) = delete;
    bool IsAlone() const { return next == this; }
    // Moves this node out of its list to the end of head's list.
    void LinkBefore(ParticleListLink& head)
    {
        Unlink();
        next = &head;
        previous = head.previous;
        head.previous->next = this;
        head.previous = this;
    }
    void Unlink()
    {
        previous->next = next;
        next->previous = previous;
        next = previous = this;
    }
};
