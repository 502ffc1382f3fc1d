#pragma once
// The animation binding of ParticleSystemForceField: 26 values of the parameter block
// ("m_Parameters.m_Drag.scalar", ...) that curves read and write through a fixed table.
// Every write makes the block unique first, so an update job holding it keeps its values.

#include "Runtime/BaseClasses/GenericPropertyBinding.h"

class ParticleSystemForceFieldPropertyBinding final : public GenericPropertyBinding<32>
{
public:
    static constexpr int kBindingType = 39;
    ParticleSystemForceFieldPropertyBinding();
    ~ParticleSystemForceFieldPropertyBinding() = default;
};

// Creates the binding and registers it for the force-field class, only when the animation
// module is present; Unregister withdraws and destroys it.
void RegisterParticleSystemForceFieldPropertyBinding();
void UnregisterParticleSystemForceFieldPropertyBinding();
// The registered binding, or null.
ParticleSystemForceFieldPropertyBinding* GetParticleSystemForceFieldPropertyBinding();
