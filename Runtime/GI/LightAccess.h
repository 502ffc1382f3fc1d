#pragma once
// What the rest of the engine (the script bindings, the animated-property bindings)
// needs of a light: its settings record and the three ways of changing it. The light
// component implements it; until it exists, tests use TestLight.
//
// A light's settings are copy-on-write: lights instantiated from one another share one
// record until one of them is written, so every write goes through EditSettings,
// which makes the record private first, and ends with SettingsChanged.

#include <cstdint>

#include "Runtime/Math/Color.h"

struct LightSettings
{
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;  // the whole cone, in degrees
    float cookieSize = 10.0f;
    float shadowStrength = 1.0f;
    float shadowBias = 0.05f;
};

class LightAccess
{
public:
    virtual const LightSettings& GetSettings() const = 0;
    // The settings made private to this light, for writing.
    virtual LightSettings& EditSettings() = 0;
    // Reports the change to the light manager and recomputes the light's derived state.
    virtual void SettingsChanged() = 0;
    // The light's own setters of colour and intensity.
    virtual void SetColor(const ColorRGBAf& color) = 0;
    virtual void SetIntensity(float intensity) = 0;
    // The instance ID of the light, as the context of its messages.
    virtual int32_t GetLightInstanceID() const = 0;

protected:
    ~LightAccess() = default;
};

// The light's limits: a negative cookie size becomes 0, the spot angle is kept within 1
// to 179 degrees (NaN kept).
void CheckLightSettingsConsistency(LightSettings& settings);

// The setters of the animated-property bindings and of scripts, each making the settings
// private, storing, reporting and recomputing:
// the strength clamped to 0..1 (NaN gives 1), with the warning "Shadow strength %f was
// clamped to 0..1 range." when the value changed;
void SetLightShadowStrength(LightAccess& light, float strength);
// the range stored when above 0, else 0 (NaN gives 0);
void SetLightRange(LightAccess& light, float range);
// the spot angle and cookie size stored as given, then the limits above.
void SetLightSpotAngle(LightAccess& light, float degrees);
void SetLightCookieSize(LightAccess& light, float size);
