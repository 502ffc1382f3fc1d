/*
 * Reads the build, device and quality state afresh on every call, except that the soft shadow test
 * takes all but the device cap from its caller.
 */
#include "Runtime/Graphics/Lighting/LightmapSettings/ShadowAvailability.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"

bool SystemSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasShadowMaps && caps.hasShadowComparisonSampling && caps.renderTextureSupport != 0;
}

bool ShadowsEnabled(bool requirePositiveDistance)
{
    const BuildSettings* build = GetBuildSettings();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Each manager is checked for null before it is used, so a missing one counts as no shadows
    // and the distance test below can use the quality pointer.
    if (build == nullptr || !build->HasShadows() || !SystemSupportsShadows() || quality == nullptr || quality->GetCurrent().shadows == 0)
        return false;
    return quality->GetCurrent().shadowDistance > 0.0f || !requirePositiveDistance;
}

bool SoftShadowsEnabled(bool hasShadows, bool hasSoftShadows, int qualityShadows, float shadowDistance)
{
    return hasShadows && hasSoftShadows && !GetGraphicsCaps().softShadowsUnsupported && qualityShadows > 1 && shadowDistance > 0.0f;
}
