#pragma once
// Particle systems light their particles with copies of a template light. The light
// manager lists only the lights that are switched on, so the particle lights find their
// template here instead, by instance ID, whether it is switched on or not.

#include <cstdint>

struct SharedLightData;

// The record of the light with the instance ID, or null when it names no light.
SharedLightData* FindParticleLightTemplate(int32_t instanceID);
// Makes the particle lights find their templates through FindParticleLightTemplate.
void InstallParticleLightTemplates();
