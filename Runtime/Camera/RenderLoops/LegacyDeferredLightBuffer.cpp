/*
 * Picks the light buffer's name, size, format and clear value from two flags, keeping no state.
 */
#include "Runtime/Camera/RenderLoops/LegacyDeferredLightBuffer.h"

LegacyLightBufferDesc ChooseLegacyLightBuffer(bool hdr, bool anyLightDrawn)
{
    const float clear = hdr ? 0.0f : 1.0f;
    if (!anyLightDrawn)
        return LegacyLightBufferDesc{"Fake Light Buffer", 16, 16, false, clear};
    return LegacyLightBufferDesc{"Light Buffer", -1, -1, hdr, clear};
}
