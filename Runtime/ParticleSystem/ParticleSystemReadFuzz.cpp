// Feeds arbitrary bytes to a particle system's record: the plain stream read and the
// checked read against the record's own type tree (bit 0 of the first byte swaps the
// byte order), then the consistency check, the arrays the modules ask for, a particle
// exchange and a write. Any input must give clamped values and a partial read, never a
// crash or an unbounded allocation.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    InitializeObjectModelForFuzzing(&RegisterParticleSystemClass);
    InitializeParticleSystemManager();
    ParticleSystem* system = NewObject<ParticleSystem>();
    ReadFuzzInputBothWays(*system, (data[0] & 1) != 0, data + 1, size - 1);
    system->EnsureRequiredArrays();
    ScriptParticle records[3] = {};
    for (ScriptParticle& record : records)
        record.startLifetime = record.remainingLifetime = 1.0f;
    system->SetParticles(records, 3, 1);
    system->GetParticles(records, 3, -1, 0);
    StreamWriteTransfer writer;
    system->WriteToStream(writer);
    Object::DestroyPersistentAware(system);
    return 0;
}
