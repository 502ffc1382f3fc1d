/*
 * Changes light settings for callers that hold just a LightAccess. Strength and range are limited
 * before they are stored; spot angle and cookie size are stored first and then limited in place by
 * CheckLightSettingsConsistency. In both cases the limits come before SettingsChanged, so the
 * light derives its state from the limited value.
 */
#include "Runtime/GI/LightAccess.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

void CheckLightSettingsConsistency(LightSettings& settings)
{
    if (settings.cookieSize < 0.0f)
        settings.cookieSize = 0.0f;
    if (settings.spotAngle > 179.0f)
        settings.spotAngle = 179.0f;
    else if (settings.spotAngle < 1.0f)
        settings.spotAngle = 1.0f;
}

void SetLightShadowStrength(LightAccess& light, float strength)
{
    float clamped = strength < 0.0f ? 0.0f : (strength < 1.0f ? strength : 1.0f);
    // A NaN strength fails both tests above and lands here.
    if (clamped != clamped)
        clamped = 1.0f;
    // A NaN strength compares unequal to the 1 that replaced it, so it warns as well.
    if (!(clamped == strength))
        DebugStringToFile(FormatString("Shadow strength %f was clamped to 0..1 range.", double(strength)).c_str(), __FILE__, __LINE__, kLogModeWarning,
                          light.GetLightInstanceID());
    light.EditSettings().shadowStrength = clamped;
    light.SettingsChanged();
}

void SetLightRange(LightAccess& light, float range)
{
    // A comparison with NaN is false, so NaN takes the 0 branch.
    light.EditSettings().range = range > 0.0f ? range : 0.0f;
    light.SettingsChanged();
}

void SetLightSpotAngle(LightAccess& light, float degrees)
{
    LightSettings& settings = light.EditSettings();
    settings.spotAngle = degrees;
    CheckLightSettingsConsistency(settings);
    light.SettingsChanged();
}

void SetLightCookieSize(LightAccess& light, float size)
{
    LightSettings& settings = light.EditSettings();
    settings.cookieSize = size;
    CheckLightSettingsConsistency(settings);
    light.SettingsChanged();
}
