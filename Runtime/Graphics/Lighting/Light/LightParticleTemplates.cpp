/*
 * Resolves an instance ID to a light's settings record, listed or not, and installs that look-up
 * for the particle systems.
 */
#include "Runtime/Graphics/Lighting/Light/LightParticleTemplates.h"

#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/ParticleSystem/LightsModule.h"

SharedLightData* FindParticleLightTemplate(int32_t instanceID)
{
    // The cast gives null for an object of another class.
    Light* light = instanceID != 0 ? dynamic_cast<Light*>(Object::IDToPointer(instanceID)) : nullptr;
    return light != nullptr ? &light->GetSharedData() : nullptr;
}

void InstallParticleLightTemplates() { SetParticleLightTemplateResolver(&FindParticleLightTemplate); }
