#pragma once
// The change hashes the realtime GI manager compares before it sends lights and sky to
// the kit, and the environment cube made from the scene's ambient settings. Hashes start
// from (0, 0) and append fields with SpookyHash (Hash128::Append).

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Hash128.h"

struct SharedLightData;
class ImageReference;

// The ambient settings of the scene's render settings as the environment reads them.
struct GIAmbientSettings
{
    int32_t ambientMode = 0; // 0 skybox, 1 (and 2) three colours, other values one flat colour
    ColorRGBAf skyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    ColorRGBAf equatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    ColorRGBAf groundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    float ambientIntensity = 1.0f;
    // Skybox mode with a material that resolves: the material's hash with the sun
    // (GISkyMaterialHash); without one the sky is the flat colour.
    bool hasSkyboxMaterial = false;
    Hash128 skyMaterialHash;
};

bool IsGIThreeColourAmbient(int32_t ambientMode);

Hash128 ComputeAmbientHash(const GIAmbientSettings& settings);
// Three-colour and flat environments (skybox mode with a material needs the device's sky
// rendering and is not made here: false). Faces +X, -X, +Y, -Y, +Z, -Z of
// resolution^2 texels of four floats.
bool FillAmbientEnvironment(const GIAmbientSettings& settings, int32_t resolution, float* output);
// One rendered or filled face (image format 5, four bytes A R G B, or 6, four floats) into
// the environment's face, converted to linear colour.
void ConvertSkyFace(float* output, float intensity, const ImageReference& image, int32_t face, bool gamma);

// The sun direction, quantised, and the material hash: what the sky of skybox mode hashes as.
Hash128 GISkyMaterialHash(const Hash128& materialPropertiesHash, const float sunDirection[3]);

// Every GI-relevant setting of a light: type, rotation (and position unless directional),
// range, spot angle, colour, bounce, shadows, colour temperature and the two lighting
// switches of the graphics settings.
Hash128 ComputeLightHash(const SharedLightData& light, bool lightsUseLinearIntensity, bool lightsUseColorTemperature);
