/*
 * Calls the installed halo function for a camera; without one, nothing is drawn.
 */
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopPasses.h"

#include "Runtime/Graphics/Lighting/Presentation/LightPresentation.h"

void ForwardRenderLoopPasses::RenderHalos(Camera& camera)
{
    if (void (*render)(Camera&) = GetLightPresentation().renderHalos)
        render(camera);
}
