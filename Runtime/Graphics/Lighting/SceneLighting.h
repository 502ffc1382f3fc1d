#pragma once
// What the render loops light objects with besides the lights themselves: the active
// scene's ambient probe and default spot cookie (its render settings) and the built-in
// light attenuation ramp. Their owners install the answers when they start; an empty
// entry answers none, so objects draw without ambient light and with texture id 0.

class GfxDevice;
class Texture;
struct LightProbeData;
struct SphericalHarmonicsL2;

struct SceneLightingFunctions
{
    // The render settings of the active scene: its ambient probe and the cookie of spot
    // lights that have none of their own.
    const SphericalHarmonicsL2* (*getAmbientProbe)() = nullptr;
    Texture* (*getDefaultSpotCookie)() = nullptr;
    // The built-in attenuation lookup texture that point lights sample.
    Texture* (*getAttenuationTexture)() = nullptr;
    // Sends the render settings' ambient constants to the device before a run draws.
    void (*setupAmbient)(GfxDevice& device) = nullptr;
    // The scene's light probes as objects sample them; with an occlusion table, lights
    // take their occlusion at an object from the probes too.
    const LightProbeData* (*getLightProbeData)() = nullptr;
    // How many times a reflection probe capture is repeated so that probes see each other.
    int (*getReflectionBounces)() = nullptr;
};

inline SceneLightingFunctions& GetSceneLightingFunctions()
{
    static SceneLightingFunctions s_Functions;
    return s_Functions;
}
inline void ResetSceneLightingFunctions() { GetSceneLightingFunctions() = SceneLightingFunctions(); }
