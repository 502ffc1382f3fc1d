#pragma once
// Connecting a rendered shadow map to shading: the cascade constants of a directional
// light, and the screen-space shadow mask a full-screen pass collects from the camera's
// depth and the cascaded map, which lighting then samples instead of the cascades.

#include <cstdint>

#include "Runtime/Graphics/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Math/Rect.h"

class RenderTexture;
class Texture;
struct ShaderPassContext;

// nuvro_WorldToShadow1..3, the split distances, spheres and squared radii, and
// nuvro_ShadowCascadeScales (1, L0 / L1, L0 / L2, L0 / L3 with Lk the length of matrix k's
// first column); SHADOWS_SINGLE_CASCADE below two cascades.
void SetCascadedShadowConstants(const Matrix4x4f worldToShadow[4], int cascadeCount, const float splitDistances[5], const Vector4f splitSpheres[4],
                                ShaderPassContext& passContext);

// What the collection reads of the camera and the light.
struct ScreenSpaceShadowRequest
{
    const ShadowCullData* camera = nullptr;
    const SharedLightData* light = nullptr;
    Texture* shadowMap = nullptr;
    int shadowType = 1;
    int shadowProjection = 0;
    // The camera's projection was set explicitly (not from its field of view and planes).
    bool explicitProjection = false;
    uint32_t renderTargetFlags = 0;
    // Stereo cameras (the camera record's stereo flag): each eye's projection, read for
    // the rays when the projection was set explicitly.
    Matrix4x4f stereoProjection[2] = {Matrix4x4f(Matrix4x4f::IdentityTag{}), Matrix4x4f(Matrix4x4f::IdentityTag{})};
    // The camera renders stereo into the VR device's eye textures: the mask takes the eye
    // texture's size over the camera's viewport, and a slice per eye when they are an array.
    bool stereoToEyeTextures = false;
    Rectf viewport = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    bool allowDynamicResolution = false;
    // The view depth the rays reach; 0 takes the camera record's far plane.
    float farDistance = 0.0f;
};

// The four view-space rays through the screen corners (0,0), (1,0), (1,1), (0,1) that
// the mask pass interpolates, for `eye` of a stereo camera or for a mono one; each
// reaches the camera's far distance along the view axis (z away from the camera).
void ComputeScreenSpaceShadowRays(const ScreenSpaceShadowRequest& request, int eye, Vector3f rays[4]);

// The screen-sized mask, a temporary texture the caller gives back; null (with a warning
// logged once) when the graphics settings switch the collection off or give it no shader.
RenderTexture* RenderScreenSpaceShadowMask(const ScreenSpaceShadowRequest& request, ShaderPassContext& passContext);

// The collection's material slot, emptied (tests and shut-down).
void ResetScreenSpaceShadowMaterial();
