/*
 * Keeps running totals of renderers, lights and shadow casters that each added cull raises, until
 * a take returns them and starts again from zero.
 */
#include "Runtime/Camera/CameraFrameCounts.h"

#include "Runtime/Camera/CullResults.h"

namespace
{
CameraFrameCounts s_CameraFrameCounts;

uint32_t CountIndices(const CullIndexList (&lists)[kRendererListCount])
{
    uint32_t count = 0;
    // A list with a negative count adds nothing; cast directly, it would wrap to a huge unsigned
    // number.
    for (const CullIndexList& list : lists)
        count += uint32_t(list.list.count > 0 ? list.list.count : 0);
    return count;
}
} // namespace

void AddCameraFrameCounts(CullResults& results)
{
    results.SyncAllJobs();
    s_CameraFrameCounts.visibleRenderers += CountIndices(results.visible);
    s_CameraFrameCounts.lights += uint32_t(results.activeLights.lights.size());
    for (const auto& light : results.shadowedLights)
        if (light != nullptr)
            s_CameraFrameCounts.shadowCasters += CountIndices(light->casters);
}

CameraFrameCounts TakeCameraFrameCounts()
{
    const CameraFrameCounts counts = s_CameraFrameCounts;
    s_CameraFrameCounts = CameraFrameCounts();
    return counts;
}
