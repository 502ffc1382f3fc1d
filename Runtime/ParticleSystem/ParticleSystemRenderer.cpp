#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"

TypeRecord ParticleSystemRenderer::s_Type;

void RegisterParticleSystemRendererClass()
{
    RegisterObjectClass({&ParticleSystemRenderer::s_Type, Nuvro::Component::GetTypeStatic(), "ParticleSystemRenderer", "",
                         "ParticleSystem", 199, sizeof(ParticleSystemRenderer), &ProduceObjectOfType<ParticleSystemRenderer>});
}
