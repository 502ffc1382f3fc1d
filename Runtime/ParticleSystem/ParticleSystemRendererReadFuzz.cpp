// Feeds arbitrary bytes to a particle renderer's record: the plain stream read and the
// checked read against the record's own type tree (bit 0 of the first byte swaps the
// byte order), then the consistency check, the cached meshes and a write. Any input must
// give a stream list within its array and a partial read, never a crash.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
void RegisterRendererClasses()
{
    RegisterRendererClass();
    RegisterParticleSystemClass();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    InitializeObjectModelForFuzzing(&RegisterRendererClasses);
    ParticleSystemRenderer* renderer = NewObject<ParticleSystemRenderer>();
    ReadFuzzInputBothWays(*renderer, (data[0] & 1) != 0, data + 1, size - 1);
    renderer->UpdateCachedMeshes();
    if (renderer->GetVertexStreamCount() > ParticleSystemRenderer::kMaxVertexStreams)
        __builtin_trap();
    StreamWriteTransfer writer;
    renderer->WriteToStream(writer);
    Object::DestroyPersistentAware(renderer);
    return 0;
}
