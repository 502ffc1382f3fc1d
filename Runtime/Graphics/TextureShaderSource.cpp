/*
 * Answers a property sheet's questions about a texture or a depth surface by reading the live
 * object at the moment of the call. The adapters hold references, so the texture or surface must
 * outlive them. ResolveTextureShaderSource turns an instance id into such an adapter, kept in
 * storage that belongs to the calling thread.
 */
#include "Runtime/Graphics/TextureShaderSource.h"

#include <optional>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/RenderSurface.h"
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
    // The second argument is true only when the project is linear and the texture's colour space
    // is 1; otherwise it is false whatever the texture holds.
    const TextureDecodeValues values = GetTextureDecodeValues(m_Texture.GetUsageMode(), projectIsLinear && m_Texture.GetColorSpace() == 1, projectIsLinear, 1.0f);
    return Vector4f(values.x, values.y, values.z, values.w);
}

ShaderTextureID DepthSurfaceShaderSource::GetStoredTextureID() const { return m_Surface.textureID.m_ID; }
int DepthSurfaceShaderSource::GetDimension() const { return m_Surface.dim; }
int DepthSurfaceShaderSource::GetDataWidth() const { return m_Surface.width; }
int DepthSurfaceShaderSource::GetDataHeight() const { return m_Surface.height; }
// A width of 0 gives 0 and not a division by zero; 256 gives 0.00390625.
float DepthSurfaceShaderSource::GetTexelSizeX() const { return m_Surface.width > 0 ? 1.0f / float(m_Surface.width) : 0.0f; }
float DepthSurfaceShaderSource::GetTexelSizeY() const { return m_Surface.height > 0 ? 1.0f / float(m_Surface.height) : 0.0f; }

const ShaderTextureSource* ResolveTextureShaderSource(int32_t instanceID)
{
    Object* object = instanceID != 0 ? PPtr<Texture>::Dereference(instanceID) : nullptr;
    if (object == nullptr || !object->Is<Texture>())
        return nullptr;
    // The adapter holds a reference and cannot be assigned, so emplace builds it anew in the same
    // storage. A second call on this thread that finds a texture changes what the first call's
    // pointer shows.
    thread_local std::optional<TextureShaderSource> t_Source;
    t_Source.emplace(*static_cast<const Texture*>(object));
    return &*t_Source;
}
