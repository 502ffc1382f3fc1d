#include "Runtime/GI/Enlighten/GIDebugViews.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/Enlighten/GISystemTextures.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

GIOverlayViewports ComputeGIOverlayViewports(int32_t textureWidth, int32_t textureHeight, int32_t screenWidth, int32_t screenHeight, float scale)
{
    GIOverlayViewports result;
    result.scaled = scale > 0.0f;
    if (result.scaled && (textureWidth <= 0 || textureHeight <= 0))
    {
        result.width = 0;
        result.height = 0;
    }
    else if (result.scaled)
    {
        const float availableHeight = std::floor((float(screenHeight) - 10.0f + 0.5f) * scale);
        const float availableWidth = std::floor((float(screenWidth) - 10.0f + 0.5f) * scale);
        const float aspect = float(textureHeight) / float(textureWidth);
        const float height = std::max(0.0f, std::min(std::floor(aspect * availableWidth), availableHeight));
        const float width = std::floor(height / aspect);
        // Both are bounded by the screen size, so they fit an int32.
        result.height = int32_t(height);
        result.width = int32_t(std::min(width, float(INT32_MAX / 2)));
    }
    else
    {
        result.width = textureWidth;
        result.height = textureHeight;
    }
    const int32_t border[4] = {4, 4, result.width + 2, result.height + 2};
    const int32_t texture[4] = {5, 5, result.width, result.height};
    std::copy(border, border + 4, result.border);
    std::copy(texture, texture + 4, result.texture);
    return result;
}

bool IsBakedGITextureType(int32_t type)
{
    switch (type)
    {
        case 5:
        case 6:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14: return true;
        default: return false;
    }
}

GIDebugDecode GetDebugDecodeParameters(int32_t type, const Vector4f& bakedDecode, bool deviceSamplesRGB9e5, bool gammaColorSpace)
{
    GIDebugDecode result;
    result.staticUV = IsBakedGITextureType(type);
    if (type == kGITextureBaked)
    {
        result.decode = bakedDecode;
        result.convertToLinear = false;
        return result;
    }
    result.decode = Vector4f(-1.0f, 1.0f, 0.0f, 0.0f);
    if (type == kGITextureIrradiance && !deviceSamplesRGB9e5)
        result.decode.x = 5.0f;
    result.convertToLinear = (type == kGITextureEmissive || type == kGITextureIrradiance) && gammaColorSpace;
    return result;
}

namespace
{
const ColorRGBAf kBoxBlue(0.2f, 111.0f / 255.0f, 244.0f / 255.0f, 95.0f / 255.0f);

// Made once from the shader when it can first be found; looked up again until then.
Material* UnlitColorMaterial()
{
    static PPtr<Material> s_Material;
    if (Material* material = s_Material.GetInstanceID() != 0 ? dynamic_cast<Material*>(Object::IDToPointer(s_Material.GetInstanceID())) : nullptr)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Unlit/Color") : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 61);
    s_Material = PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0);
    return material;
}
}

GIWireBoxBatches ComputeGIWireBox(const AABB& bounds)
{
    const Vector3f grown = bounds.m_Extent * 1.01f;
    const Vector3f low = bounds.m_Center - grown;
    const Vector3f high = bounds.m_Center + grown;
    GIWireBoxBatches box;
    const float xs[4] = {low.x, high.x, high.x, low.x};
    const float zs[4] = {low.z, low.z, high.z, high.z};
    for (int i = 0; i < 5; ++i)
    {
        box.bottom[i] = Vector3f(xs[i % 4], low.y, zs[i % 4]);
        box.top[i] = Vector3f(xs[i % 4], high.y, zs[i % 4]);
    }
    for (int i = 0; i < 4; ++i)
    {
        box.edges[i][0] = Vector3f(xs[i], low.y, zs[i]);
        box.edges[i][1] = Vector3f(xs[i], high.y, zs[i]);
    }
    return box;
}

int64_t SetUnlitColorPass(const ColorRGBAf& colour)
{
    static int32_t s_ColorName = -1;
    if (s_ColorName == -1)
        FastPropertyName::Init(s_ColorName, "_Color");
    Material* material = UnlitColorMaterial();
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (material == nullptr || context == nullptr)
        return -1;
    material->SetColor(s_ColorName, colour);
    const uint32_t channels = material->SetPass(0, *context, 0);
    return channels == 0xFFFFFFFFu ? -1 : int64_t(channels);
}

void DrawWireBox(const AABB& bounds)
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f saved = device.GetWorldMatrix();
    device.SetWorldMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    if (SetUnlitColorPass(kBoxBlue) < 0)
    {
        device.SetWorldMatrix(saved);
        return;
    }
    const GIWireBoxBatches box = ComputeGIWireBox(bounds);
    auto batch = [&device](const Vector3f* points, int count) {
        device.ImmediateBegin(kPrimitiveLines, 0);
        for (int i = 0; i < count; ++i)
            device.ImmediateVertex(points[i].x, points[i].y, points[i].z);
        device.ImmediateEnd();
    };
    batch(box.bottom, 5);
    batch(box.top, 5);
    for (const auto& edge : box.edges)
        batch(edge, 2);
    device.SetWorldMatrix(saved);
}
