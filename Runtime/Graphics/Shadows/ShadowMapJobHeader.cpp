/*
 * Creates, counts and destroys the record of one light's shadows. Construction takes a reference
 * on the light that destruction gives back, and both adjust a process-wide live count. Release
 * destroys the record with its last reference, while ReleaseShadowMapJobHeader first waits for a
 * pending projection.
 */
#include "Runtime/Graphics/Shadows/ShadowMapJobHeader.h"

#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
std::atomic<int> s_LiveShadowMapHeaders{0};
}

ShadowMapJobHeader::ShadowMapJobHeader(SharedLightData* sharedLight, CullResults* results, const ShadowCullData& cameraData, const MinMaxAABB& bounds)
    : light(sharedLight), cullResults(results), casterBounds(bounds), camera(cameraData)
{
    if (light != nullptr)
        light->AddRef();
    for (int s = 0; s < kMaxShadowSplits; ++s)
    {
        worldToShadow[s].SetZero();
        splitSpheres[s] = Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
    }
    for (int f = 0; f < kShadowCubeFaceCount; ++f)
    {
        faceViews[f].SetIdentity();
        faceProjections[f].SetIdentity();
        faceDirections[f] = Vector3f(0, 0, 0);
    }
    s_LiveShadowMapHeaders.fetch_add(1, std::memory_order_relaxed);
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    if (light != nullptr)
        light->Release();
    light = nullptr;
    s_LiveShadowMapHeaders.fetch_sub(1, std::memory_order_relaxed);
}

int ShadowMapJobHeader::GetLiveCount() { return s_LiveShadowMapHeaders.load(std::memory_order_relaxed); }

void ShadowMapJobHeader::Release()
{
    // fetch_sub returns the count before the drop, so 1 means this was the last reference. The
    // acquire-release order makes the other holders' writes visible before the record is
    // destroyed.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        NuvroDelete(this, kMemTempJobAlloc);
}

void ReleaseShadowMapJobHeader(ShadowMapJobHeader* header)
{
    if (header == nullptr)
        return;
    // Once the projection is done its job has dropped its reference: the last one is ours.
    if (!header->projectionFence.IsEmpty())
        header->projectionFence.Sync();
    header->Release();
}
