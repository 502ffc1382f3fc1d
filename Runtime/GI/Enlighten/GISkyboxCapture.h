#pragma once
// The sky of skybox ambient mode as the GI kit's environment: the skybox material drawn
// into a small temporary render texture once per cube face (+X, -X, +Y, -Y, +Z, -Z),
// read back and converted to linear colour by ConvertSkyFace. Main thread only.

#include <cstdint>

class Material;
struct Vector3f;

// Renders the six faces of resolution^2 texels of four floats into output. False (output
// untouched or partly written) when the device is not usable or no render texture can be
// had; everything set up is undone in every case.
bool RenderSkyboxEnvironment(Material& material, float intensity, const Vector3f& sunDirection, int32_t resolution, float* output);
