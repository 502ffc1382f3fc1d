#pragma once
// The animation binding of lights: fourteen properties that clips drive by name
// (binding type 25). The light class supplies the raw access when it registers the
// binding at class initialisation; the binding converts curve values first: a bool
// property is on when the curve value is outside [-0.001, 0.001], and intensity and
// range never go below 0.

#include "Runtime/BaseClasses/GenericPropertyBinding.h"

enum LightAnimatedProperty : int
{
    kLightColorR,
    kLightColorG,
    kLightColorB,
    kLightColorA,
    kLightCookieSize,
    kLightDrawHalo,
    kLightIntensity,
    kLightRange,
    kLightShadowStrength,
    kLightShadowBias,
    kLightShadowNormalBias,
    kLightShadowNearPlane,
    kLightSpotAngle,
    kLightColorTemperature,
    kLightAnimatedPropertyCount,
};

// What the light supplies: read a property, and write it through the light's own
// setter (which makes the shared light data unique and notifies the light manager).
// Bool properties are read and written as 1 and 0.
struct LightAnimationAccess
{
    float (*get)(Object* light, LightAnimatedProperty property) = nullptr;
    void (*set)(Object* light, LightAnimatedProperty property, float value) = nullptr;
};

class LightAnimationBinding final : public GenericPropertyBinding<16>
{
public:
    static constexpr int kBindingType = 25;

    explicit LightAnimationBinding(const TypeRecord* lightType);
};

// Creates the binding and registers it for the light type, only when the animation
// module is present. Cleanup withdraws the registration before destroying the binding,
// so the animation system never keeps a dangling binding.
void RegisterLightAnimationBinding(const TypeRecord* lightType, const LightAnimationAccess& access);
void CleanupLightAnimationBinding();
// The registered binding, or null.
LightAnimationBinding* GetLightAnimationBinding();
