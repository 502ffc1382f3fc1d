/*
 * Packs a light into shader-ready vectors and writes these, with matrices, keywords and textures,
 * for the pass about to be drawn. PrecalcLightShaderData must have run after the last change to a
 * light, because the set-up functions take the colour, and the vertex-lit path also the position,
 * cone and type, from the stored shaderData. Matrices and forward-path positions are read from the
 * light itself instead. Vector values reach the device through WriteBuiltin, which also marks the
 * built-in block as changed. The scissor functions at the end are independent of this and turn
 * normalised screen rectangles into pixels.
 */
#include "Runtime/Camera/LightSetup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/ForwardLightBlock.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
constexpr float kFadeStart = 0.64000005f;
constexpr float kFadeSpan = -0.35999995f;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// A negative slot means the value has no place in the built-in block and is skipped. Callers that
// add an index to a base slot must test the base first: -1 + 1 would pass this check and overwrite
// slot 0.
void WriteBuiltin(BuiltinShaderParams& builtins, int slot, const Vector4f& value)
{
    if (slot < 0)
        return;
    std::memcpy(builtins.vectors[slot], &value.x, sizeof(float) * 4);
    builtins.changed = true;
}

// Reads back the light type that StoreType keeps as raw integer bits in rangeAttenuation.w. The
// copy moves bits, not a converted number, so w must not be used as a float.
int32_t StoredType(const LightShaderData& data)
{
    int32_t type;
    std::memcpy(&type, &data.rangeAttenuation.w, sizeof(type));
    return type;
}

void StoreType(LightShaderData& data, int32_t type) { std::memcpy(&data.rangeAttenuation.w, &type, sizeof(type)); }

// Scales the colour channels and keeps w, so fades and occlusion leave alpha alone.
Vector4f Scale3(const Vector4f& v, float s) { return Vector4f(v.x * s, v.y * s, v.z * s, v.w); }

// Relies on the five light-type keywords having consecutive indices, 0 to 4. The vertex-light
// keyword lies outside that range and is not touched.
void ClearLightTypeKeywords(ShaderPassContext& passContext)
{
    for (int keyword = kKeywordSpot; keyword <= kKeywordPointCookie; ++keyword)
        passContext.keywords.Disable(keyword);
}
} // namespace

LightTexture GetLightTexture(const Texture* texture)
{
    LightTexture result;
    if (texture != nullptr)
    {
        result.id = texture->GetTextureID().m_ID;
        result.dimension = int(texture->GetDimension());
    }
    return result;
}

LightTexture GetDefaultSpotCookie()
{
    const SceneLightingFunctions& lighting = GetSceneLightingFunctions();
    // Without a registered function this yields the default binding, id 0 with dimension 2.
    return GetLightTexture(lighting.getDefaultSpotCookie != nullptr ? lighting.getDefaultSpotCookie() : nullptr);
}

LightTexture GetLightCookieTexture(const SharedLightData& light)
{
    LightTexture result;
    if (light.hasCookie == 0)
        return result;
    // The first eight bytes of the cookie record hold the texture id followed by its dimension.
    int32_t words[2];
    std::memcpy(words, light.cookie.bytes, sizeof(words));
    result.id = uint32_t(words[0]);
    result.dimension = words[1];
    return result;
}

LightTexture GetLightAttenuationTexture()
{
    const SceneLightingFunctions& lighting = GetSceneLightingFunctions();
    return GetLightTexture(lighting.getAttenuationTexture != nullptr ? lighting.getAttenuationTexture() : nullptr);
}

float ComputeLightAttenuation(float x)
{
    const float a = 1.0f / (1.0f + 25.0f * x);
    if (x < kFadeStart)
        return a;
    if (x > 1.0f)
        return 0.0f;
    // The span is negative, so the factor falls from 1 at x = 0.64 to 0 at x = 1. At x = 0.82 it
    // is 1 - 0.18 / 0.36 = 0.5, half the plain curve.
    return a * (1.0f + (x - kFadeStart) / kFadeSpan);
}

void FillLightFalloffTable(float table[16])
{
    // Distances as fractions of the range, squared below because the curve takes squared distance.
    // They descend, so the table rises with its index: entry 8 uses 0.25, giving x = 0.0625 and
    // about 0.39. The largest squares to 0.464, short of where the fade starts.
    static const float kSamples[13] = {0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f, 0.32732683f, 0.2857143f, 0.25f,
                                       0.21821789f, 0.18898223f, 0.1611646f, 0.13363062f, 0.10482848f, 0.07142857f};
    table[0] = table[1] = 0.0f;
    for (int i = 0; i < 13; ++i)
        table[i + 2] = ComputeLightAttenuation(kSamples[i] * kSamples[i]);
    table[15] = 1.0f;
}

// Takes distances and ranges already squared and applies the plain curve without the fade, so a
// point exactly at the range gives 1/26 here and 0 in ComputeLightAttenuation.
void ComputeLightAttenuation4(const float squaredDistances[4], const float squaredRanges[4], float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = 1.0f / (1.0f + 25.0f * squaredDistances[i] / squaredRanges[i]);
}

float GetLightRenderModeBias(int renderMode)
{
    return renderMode == kLightRenderModeImportant ? 1000.0f : renderMode == kLightRenderModeNotImportant ? -1000.0f : 0.0f;
}

Vector4f LinearToShaderColor(const Vector4f& linear, int colorSpace)
{
    // Only 0 selects gamma conversion; any other value, including the unknown -1, passes the
    // colour through.
    if (colorSpace != 0)
        return linear;
    return Vector4f(LinearToGammaSpace(linear.x), LinearToGammaSpace(linear.y), LinearToGammaSpace(linear.z), linear.w);
}

void PrecalcLightShaderData(SharedLightData& light, int colorSpace)
{
    LightShaderData& data = light.shaderData;
    data.color = LinearToShaderColor(light.GetFinalColor(), colorSpace);
    const float range = light.GetRange();
    // Set ahead of the switch so that types whose case assigns no vectors still get their range.
    // Their position, spot direction and the y and z parts here keep earlier values.
    data.rangeAttenuation.x = range;
    const Vector3f position = light.GetPosition();
    const Vector3f forward = light.GetDirection();
    switch (light.type)
    {
    case kLightSpot:
        data.position = Vector4f(position.x, position.y, position.z, 1.0f);
        data.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        data.rangeAttenuation = Vector4f(range, 25.0f / (range * range), light.spotAngle, 0.0f);
        break;
    case kLightDirectional:
        // A directional light stores its forward axis in place of a position, with w = 0 to tell
        // the two apart. It points away from the light; SetupVertexLitLights negates it.
        data.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        data.spotDirection = Vector4f(1, 0, 0, 0);
        data.rangeAttenuation = Vector4f(range, 0.0f, -1.0f, 0.0f);
        break;
    case kLightPoint:
        data.position = Vector4f(position.x, position.y, position.z, 1.0f);
        data.spotDirection = Vector4f(1, 0, 0, 0);
        // y is the factor for squared distance in 1 / (1 + y * d * d): a range of 5 gives 1, and
        // at d = range the product is 25. The -1 in z marks a light without a cone.
        data.rangeAttenuation = Vector4f(range, 25.0f / (range * range), -1.0f, 0.0f);
        break;
    case kLightRectangle:
    case kLightDisc:
        break;
    default:
        ErrorString("Unsupported light type");
        break;
    }
    // Has to come last, since the assignments in the switch overwrite w with 0.
    StoreType(data, light.type);
}

void SetupLightTypeKeywords(const SharedLightData& light, ShaderPassContext& passContext)
{
    // Clearing first leaves at most one light-type keyword on, whatever the previous light
    // enabled.
    ClearLightTypeKeywords(passContext);
    switch (light.type)
    {
    case kLightSpot: passContext.keywords.Enable(kKeywordSpot); break;
    case kLightDirectional: passContext.keywords.Enable(light.hasCookie ? kKeywordDirectionalCookie : kKeywordDirectional); break;
    case kLightPoint: passContext.keywords.Enable(light.hasCookie ? kKeywordPointCookie : kKeywordPoint); break;
    default: break;
    }
}

// Builds the matrix right to left: world to light space first, then a scale by light type, then
// the spot projection or the cookie shift. A point light of range 2 at z = 4 gets a z translation
// of -4 * 0.5 = -2.
bool ComputeWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    Matrix4x4f scale;
    switch (light.type)
    {
    case kLightPoint:
    {
        const float inverse = 1.0f / light.range;
        scale.SetScale(Vector3f(inverse, inverse, inverse));
        MultiplyMatrices4x4(scale, light.worldToLight, out);
        return true;
    }
    case kLightSpot:
    {
        const float inverse = 1.0f / light.range;
        scale.SetScale(Vector3f(inverse, inverse, inverse));
        Matrix4x4f projection{Matrix4x4f::IdentityTag()};
        // Makes the output w equal 2 * (z / range) / cotanHalfSpotAngle. With a cotangent of 1, a
        // point at x = z yields x / w = 0.5, so the cone's edge lands half a unit from the centre
        // after the divide.
        projection.Get(3, 2) = 2.0f / light.cotanHalfSpotAngle;
        // The identity's 1 has to go, or w would not be proportional to the depth along the cone.
        projection.Get(3, 3) = 0.0f;
        Matrix4x4f scaled;
        MultiplyMatrices4x4(scale, light.worldToLight, scaled);
        MultiplyMatrices4x4(projection, scaled, out);
        return true;
    }
    case kLightDirectional:
    {
        // Returns before out is written; callers depend on this result to leave the device's
        // matrix as it is.
        if (!light.hasCookie)
            return false;
        const float inverse = 1.0f / light.cookieSize;
        // The zero flattens depth, so the cookie lookup depends only on the position across the
        // light's direction.
        scale.SetScale(Vector3f(inverse, inverse, 0.0f));
        Matrix4x4f translate;
        // Centres the cookie on the light's axis: with a cookieSize of 10, x = -5 maps to 0 and x
        // = 5 to 1.
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f scaled;
        MultiplyMatrices4x4(scale, light.worldToLight, scaled);
        MultiplyMatrices4x4(translate, scaled, out);
        return true;
    }
    default:
        return false;
    }
}

void SetupLightColorAndTexture(const SharedLightData& light, ShaderPassContext& passContext, const LightTexture& cookie, const LightTexture& defaultSpot,
                               const LightTexture& defaultPoint, float multiplier)
{
    WriteBuiltin(GetGfxDevice().GetBuiltinParams(), GetBuiltinVectorSlots().lightColor0, Scale3(light.shaderData.color, multiplier));
    // The caller's cookie is used only if the light says it has one. A directional light without
    // one, or an area light, binds id 0.
    LightTexture texture;
    switch (light.type)
    {
    case kLightPoint: texture = light.hasCookie ? cookie : defaultPoint; break;
    case kLightSpot: texture = light.hasCookie ? cookie : defaultSpot; break;
    case kLightDirectional: texture = light.hasCookie ? cookie : LightTexture(); break;
    default: break;
    }
    // Looked up on the first call and kept for all later ones.
    static const int32_t s_LightTexture = GetPropertyNameID("_LightTexture0");
    passContext.properties.SetTextureWithID(s_LightTexture, texture.id, texture.dimension, 0);
}

void SetupForwardAddLight(const SharedLightData& light, ShaderPassContext& passContext, const LightTexture& cookie, const LightTexture& defaultSpot,
                          const LightTexture& defaultPoint, float multiplier)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    const Vector3f forward = light.GetDirection();
    const Vector3f position = light.GetPosition();
    // Directional lights pass the direction towards the light, hence the negation, with w = 0; the
    // others pass their position with w = 1.
    WriteBuiltin(builtins, slots.worldSpaceLightPos0,
                 light.type == kLightDirectional ? Vector4f(-forward.x, -forward.y, -forward.z, 0.0f) : Vector4f(position.x, position.y, position.z, 1.0f));
    Matrix4x4f worldToLight;
    // If no matrix applies, the previous one stays in the block and the changed flag is not raised
    // here.
    if (ComputeWorldToLightMatrix(light, worldToLight) && slots.worldToLight >= 0)
    {
        builtins.matrices[slots.worldToLight] = worldToLight;
        builtins.changed = true;
    }
    SetupLightTypeKeywords(light, passContext);
    SetupLightColorAndTexture(light, passContext, cookie, defaultSpot, defaultPoint, multiplier);
}

void SetupForwardBaseLights(const ForwardLightBlock& block, ShaderPassContext& passContext, const LightTexture& defaultSpot, const LightTexture& defaultPoint)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    const int n = std::min(block.vertexLightCount, 4);
    // Positions are stored by axis: x holds the x coordinates of up to four lights, with component
    // i belonging to light i. Unused lights keep position 0 and attenuation 1.
    Vector4f x(0, 0, 0, 0), y(0, 0, 0, 0), z(0, 0, 0, 0), attenuation(1, 1, 1, 1);
    for (int i = 0; i < 4; ++i)
    {
        Vector4f color(0, 0, 0, 0);
        if (i < n)
        {
            const ActiveLight* active = block.GetVertexLight(i);
            const SharedLightData& light = *active->light;
            float weight = 1.0f;
            // The first light takes the share that pixelFade leaves, so 0.25 gives it 0.75;
            // otherwise the last light takes vertexFade. With a single light both cases could
            // apply, and the pixelFade one wins unless pixelFade is exactly 1.
            if (i == 0 && block.pixelFade != 1.0f)
                weight = 1.0f - block.pixelFade;
            else if (i == n - 1)
                weight = block.vertexFade;
            // Occlusion values are stored with the pixel lights first, so vertex light i is found
            // after pixelLightCount entries.
            color = Scale3(light.shaderData.color, weight * block.GetOcclusion()[block.pixelLightCount + i]);
            const Vector3f position = light.GetPosition();
            x[i] = position.x;
            y[i] = position.y;
            z[i] = position.z;
            const float range = light.GetRange();
            attenuation[i] = 25.0f / (range * range);
        }
        // Runs for all four lights, writing black to unused ones so that colours from an earlier
        // draw do not linger. The base slot is tested because adding i could turn -1 into a valid
        // slot.
        if (slots.lightColors0 >= 0)
            WriteBuiltin(builtins, slots.lightColors0 + i, color);
    }
    WriteBuiltin(builtins, slots.lightPosX0, x);
    WriteBuiltin(builtins, slots.lightPosY0, y);
    WriteBuiltin(builtins, slots.lightPosZ0, z);
    WriteBuiltin(builtins, slots.lightAtten0, attenuation);
    if (n > 0)
        passContext.keywords.Enable(kKeywordVertexLightOn);
    else
        passContext.keywords.Disable(kKeywordVertexLightOn);

    if (block.mainLight != nullptr && block.mainLight->light != nullptr)
    {
        const SharedLightData& light = *block.mainLight->light;
        const Vector3f forward = light.GetDirection();
        WriteBuiltin(builtins, slots.worldSpaceLightPos0, Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
        Matrix4x4f worldToLight;
        if (ComputeWorldToLightMatrix(light, worldToLight) && slots.worldToLight >= 0)
        {
            builtins.matrices[slots.worldToLight] = worldToLight;
            builtins.changed = true;
        }
        SetupLightTypeKeywords(light, passContext);
        SetupLightColorAndTexture(light, passContext, GetLightCookieTexture(light), defaultSpot, defaultPoint, block.mainLightOcclusion);
    }
    else
    {
        // Without a main light, zeros replace the colour and direction that an earlier draw may
        // have left.
        WriteBuiltin(builtins, slots.lightColor0, Vector4f(0, 0, 0, 0));
        WriteBuiltin(builtins, slots.worldSpaceLightPos0, Vector4f(0, 0, 0, 0));
    }
}

void SetupVertexLitLights(int count, const LightShaderData* lights, ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    const Matrix4x4f& view = builtins.GetMatrix(kBuiltinMatrixView);
    count = std::clamp(count, 0, 8);
    bool anySpot = false, anyLocal = false;
    for (int i = 0; i < 8; ++i)
    {
        // These defaults are what an unused light gets: black, and a direction along z with w = 0.
        Vector4f color(0, 0, 0, 0), position(0, 0, 1, 0), spot(0, 0, 1, 0), attenuation(-1, 1, 0, 0);
        if (i < count)
        {
            const LightShaderData& light = lights[i];
            const int32_t type = StoredType(light);
            color = light.color;
            const Vector3f p(light.position.x, light.position.y, light.position.z);
            if (type == kLightDirectional)
            {
                // A direction must not pick up the view matrix's translation, so this is a vector
                // transform; the local lights below need the point transform.
                const Vector3f v = view.MultiplyVector3(p);
                position = Vector4f(-v.x, -v.y, -v.z, 0.0f);
            }
            else
            {
                const Vector3f v = view.MultiplyPoint3(p);
                position = Vector4f(v.x, v.y, v.z, 1.0f);
                anyLocal = true;
            }
            const float range = light.rangeAttenuation.x;
            const float spotAngle = light.rangeAttenuation.z;
            // Cones are recognised by their angle, not by type: PrecalcLightShaderData stores -1
            // here for point and directional lights.
            if (spotAngle > 0.0f)
            {
                anySpot = true;
                const Vector3f d = view.MultiplyVector3(Vector3f(light.spotDirection.x, light.spotDirection.y, light.spotDirection.z));
                spot = Vector4f(-d.x, -d.y, -d.z, 0.0f);
                const float radians = spotAngle * kDegreesToRadians;
                // The full angle is halved for the outer edge and quartered for the inner one. At
                // 60 degrees these are cos 30 = 0.866 and cos 15 = 0.966, so the falloff scale is
                // 1 / 0.1, about 10.
                const float outer = std::cos(radians * 0.5f);
                const float inner = std::cos(radians * 0.25f);
                // For very small angles both cosines can round to the same float, and the test
                // avoids dividing by zero.
                attenuation = Vector4f(outer, inner != outer ? 1.0f / (inner - outer) : 1.0f, light.rangeAttenuation.y, range * range);
            }
            else
                attenuation = Vector4f(-1.0f, 1.0f, light.rangeAttenuation.y, range * range);
        }
        if (slots.lightColors0 >= 0)
            WriteBuiltin(builtins, slots.lightColors0 + i, color);
        if (slots.lightPosition0 >= 0)
            WriteBuiltin(builtins, slots.lightPosition0 + i, position);
        // Spot direction and attenuation are written for live lights alone; for the rest, just the
        // colour and position above are reset.
        if (i < count)
        {
            if (slots.spotDirection0 >= 0)
                WriteBuiltin(builtins, slots.spotDirection0 + i, spot);
            if (slots.lightAttenuation0 >= 0)
                WriteBuiltin(builtins, slots.lightAttenuation0 + i, attenuation);
        }
    }
    WriteBuiltin(builtins, slots.vertexLightParams, Vector4f(float(count), 0.0f, 1.0f, 0.0f));
    ClearLightTypeKeywords(passContext);
    // One keyword serves the whole set: a single spot selects the spot variant even among point
    // lights, and directional lights alone leave all of them off.
    if (anySpot)
        passContext.keywords.Enable(kKeywordSpot);
    else if (anyLocal)
        passContext.keywords.Enable(kKeywordPoint);
}

void SetupVertexLitLightsFromList(const ForwardLightBlock& block, ShaderPassContext& passContext)
{
    LightShaderData lights[8];
    const int count = std::min(block.vertexLightCount, 8);
    for (int i = 0; i < count; ++i)
    {
        const ActiveLight* active = block.GetVertexLight(i);
        // Works on a copy, so the fade and occlusion of this draw do not alter the shared light.
        // Unlike Scale3, the scaling below sets alpha to 1.
        lights[i] = active->light->shaderData;
        const float scale = active->fade * block.GetOcclusion()[block.pixelLightCount + i];
        lights[i].color = Vector4f(lights[i].color.x * scale, lights[i].color.y * scale, lights[i].color.z * scale, 1.0f);
    }
    SetupVertexLitLights(count, lights, passContext);
}

RectInt ComputeLightPixelRect(const Rectf& screenRect, const RectInt& viewport, bool addOrigin)
{
    // Viewport-relative pixels: x = 0.25 of a width of 100 becomes 25, and an origin of 10 makes
    // it 35 if addOrigin is set.
    Rectf pixels(screenRect.x * float(viewport.width), screenRect.y * float(viewport.height), screenRect.width * float(viewport.width),
                 screenRect.height * float(viewport.height));
    if (addOrigin)
    {
        pixels.x += float(viewport.x);
        pixels.y += float(viewport.y);
    }
    return RectIntFromRectFloat(pixels);
}

void SetLightScissorRect(const Rectf rects[2], bool stereo, const RectInt& viewport, bool addOrigin, int width, int height, GfxDevice& device)
{
    (void)height;
    const int mode = device.GetSinglePassStereo();
    if (mode == 0)
    {
        // The second rectangle is used only for a stereo draw whose active eye is 2.
        const int eye = stereo && device.GetStereoActiveEye() == 2 ? 1 : 0;
        device.SetScissorRect(ComputeLightPixelRect(rects[eye], viewport, addOrigin));
        return;
    }
    RectInt united;
    bool any = false;
    for (int eye = 0; eye < 2; ++eye)
    {
        const RectInt r = ComputeLightPixelRect(rects[eye], viewport, addOrigin);
        // An empty rectangle must not join the union, or its corner, often at the origin, would
        // stretch the result.
        if (r.width <= 0 || r.height <= 0)
            continue;
        if (!any)
        {
            united = r;
            any = true;
            continue;
        }
        // The far edges are computed before x and y move, because they depend on the old origin.
        // Spans 10 to 30 and 25 to 55 give right = 55, x = 10 and width = 45.
        const int32_t right = std::max(united.x + united.width, r.x + r.width);
        const int32_t top = std::max(united.y + united.height, r.y + r.height);
        united.x = std::min(united.x, r.x);
        united.y = std::min(united.y, r.y);
        united.width = right - united.x;
        united.height = top - united.y;
    }
    RectInt both[2] = {united, united};
    // In mode 1 the second eye's rectangle is moved right by half the width, so a width of 200
    // shifts it by 100. In other non-zero modes both eyes get the same rectangle.
    if (mode == 1)
        both[1].x += std::max(width, 1) / 2;
    device.SetStereoScissorRects(both);
}

void SetLightScissorEnabled(bool enable, const RectInt& rect, GfxDevice& device)
{
    if (enable)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
