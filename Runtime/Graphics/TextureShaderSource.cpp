#include "Runtime/Graphics/TextureShaderSource.h"

#include <optional>

#include "Runtime/Graphics/Texture.h"

ShaderTextureID TextureShaderSource::GetStoredTextureID() const { return m_Texture.GetStoredTextureID().m_ID; }
ShaderTextureID TextureShaderSource::GetTextureID() const { return m_Texture.GetTextureID().m_ID; }
int TextureShaderSource::GetDimension() const { return int(m_Texture.GetDimension()); }
int TextureShaderSource::GetBindingValue() const { return m_Texture.GetXRUsage(); }
int TextureShaderSource::GetBindingFlag() const { return m_Texture.IsBoundMultisampled() ? 1 : 0; }
int TextureShaderSource::GetDataWidth() const { return m_Texture.GetDataWidth(); }
int TextureShaderSource::GetDataHeight() const { return m_Texture.GetDataHeight(); }
int TextureShaderSource::GetGLWidth() const { return m_Texture.GetGPUWidth(); }
int TextureShaderSource::GetGLHeight() const { return m_Texture.GetGPUHeight(); }

float TextureShaderSource::GetTexelSizeX() const
{
    float x = 0.0f, y = 0.0f;
    m_Texture.GetTexelSize(x, y);
    return x;
}

float TextureShaderSource::GetTexelSizeY() const
{
    float x = 0.0f, y = 0.0f;
    m_Texture.GetTexelSize(x, y);
    return y;
}

Vector4f TextureShaderSource::GetHDRDecodeValues(bool projectIsLinear) const
{
    const TextureDecodeValues values = GetTextureDecodeValues(m_Texture.GetUsageMode(), projectIsLinear && m_Texture.GetColorSpace() == 1, projectIsLinear, 1.0f);
    return Vector4f(values.x, values.y, values.z, values.w);
}

const ShaderTextureSource* ResolveTextureShaderSource(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    if (object == nullptr || !object->Is<Texture>())
        return nullptr;
    thread_local std::optional<TextureShaderSource> t_Source;
    t_Source.emplace(*static_cast<const Texture*>(object));
    return &*t_Source;
}
