#pragma once
// Turning a light into the built-in shader values the render loops draw it with: the
// per-pixel light of a pass, the four per-vertex lights of the forward base pass, the
// eight lights of the vertex-lit path, the light's texture, its world-to-light matrix and
// the light-type keywords. Stateless: the light's shader data is computed when the light
// changes (PrecalcLightShaderData), the set-up functions run per pass and write the
// device GetGfxDevice returns and the pass context they are given.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;
struct ActiveLight;
struct ForwardLightBlock;
struct ShaderPassContext;

// Built-in light-type keyword indices, and the vertex-light one.
enum LightKeyword : int
{
    kKeywordSpot = 0,
    kKeywordDirectional = 1,
    kKeywordDirectionalCookie = 2,
    kKeywordPoint = 3,
    kKeywordPointCookie = 4,
    kKeywordShadowsShadowmask = 15,
    kKeywordVertexLightOn = 21,
};

// A texture a light is drawn with: the device's id (0 for none) and its dimension.
class Texture;

struct LightTexture
{
    uint32_t id = 0;
    int dimension = 2;
};
// The texture's binding (id 0 without one), and the lookup textures the loops light with:
// the scene's default spot cookie and the built-in attenuation ramp.
LightTexture GetLightTexture(const Texture* texture);
LightTexture GetDefaultSpotCookie();
// The light's own cookie as its description recorded it on the main thread (id 0 for a
// light without one), so that a render job on a worker binds it without resolving the
// texture object.
LightTexture GetLightCookieTexture(const SharedLightData& light);
LightTexture GetLightAttenuationTexture();

// x = squared distance / squared range: 1 / (1 + 25x), fading linearly to 0 from 0.64 to 1.
float ComputeLightAttenuation(float x);
void ComputeLightAttenuation4(const float squaredDistances[4], const float squaredRanges[4], float out[4]);
// The realtime GI kit's 16-entry falloff of point and spot lights: the attenuation curve
// sampled at fixed normalised distances, 0 for the first two entries and 1 for the last.
void FillLightFalloffTable(float table[16]);
// 0 auto, +1000 important, -1000 not important.
float GetLightRenderModeBias(int renderMode);
// The colour a shader receives: the linear colour in linear space (or when the space is
// not known, -1); converted to sRGB per channel in gamma space (0), alpha kept.
Vector4f LinearToShaderColor(const Vector4f& linear, int colorSpace);

// Fills light.shaderData; an unsupported type logs "Unsupported light type" and sets only
// the type, colour and range.
void PrecalcLightShaderData(SharedLightData& light, int colorSpace);
void SetupLightTypeKeywords(const SharedLightData& light, ShaderPassContext& passContext);
// False (out untouched) for a directional light without a cookie and for area lights.
bool ComputeWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out);
void SetupLightColorAndTexture(const SharedLightData& light, ShaderPassContext& passContext, const LightTexture& cookie, const LightTexture& defaultSpot,
                               const LightTexture& defaultPoint, float multiplier);
void SetupForwardAddLight(const SharedLightData& light, ShaderPassContext& passContext, const LightTexture& cookie, const LightTexture& defaultSpot,
                          const LightTexture& defaultPoint, float multiplier);
void SetupForwardBaseLights(const ForwardLightBlock& block, ShaderPassContext& passContext, const LightTexture& defaultSpot, const LightTexture& defaultPoint);
// count 0..8 records in world space; count 0 clears the eight lights.
void SetupVertexLitLights(int count, const LightShaderData* lights, ShaderPassContext& passContext);
void SetupVertexLitLightsFromList(const ForwardLightBlock& block, ShaderPassContext& passContext);
RectInt ComputeLightPixelRect(const Rectf& screenRect, const RectInt& viewport, bool addOrigin);
// The light's screen rectangle as the scissor; both eyes' union in stereo modes.
void SetLightScissorRect(const Rectf rects[2], bool stereo, const RectInt& viewport, bool addOrigin, int width, int height, GfxDevice& device);
void SetLightScissorEnabled(bool enable, const RectInt& rect, GfxDevice& device);
