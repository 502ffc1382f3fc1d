/*
 * Chooses compute kernels for GPU skinning and blend shapes from a vertex layout, and counts the
 * thread groups to dispatch.
 */
#include "Runtime/GfxDevice/GeometryJobs.h"

namespace
{
bool IsHandledMask(uint32_t mask)
{
    return (mask & 1u) != 0 && (mask & ~0x7u) == 0;
}
}

int GetSkinningKernel(int bonesPerVertex, uint32_t channelMask)
{
    if (!IsHandledMask(channelMask))
        return -1;
    // One, two and four bones give 0, 4 and 8. Four bones with mask 7 end at 8 + 1 + 2 = 11.
    int kernel = (bonesPerVertex * 2) & ~3;
    if ((channelMask & 2u) != 0)
        kernel += 1;
    if ((channelMask & 4u) != 0)
        kernel += 2;
    return kernel;
}

int GetBlendShapeKernel(uint32_t channelMask)
{
    if (!IsHandledMask(channelMask))
        return -1;
    if ((channelMask & 6u) == 6u)
        return 2;
    return (channelMask & 2u) != 0 ? 1 : 0;
}

uint32_t GetSkinningDispatchGroups(uint32_t vertexCount)
{
    // Rounds up without overflowing near the 32-bit limit: 65 vertices give 1 + 1 = 2 groups, 0
    // give none.
    return vertexCount / 64 + (vertexCount % 64 != 0 ? 1 : 0);
}
