#pragma once
// A texture as property sheets take it: its stored and current ids, dimension, binding
// values (XR usage, multisampled binding), sizes, texel size and decode values. Sheets
// read the values when they assign the texture and keep nothing of the source.

#include <cstdint>

#include "Runtime/Shaders/TextureProperty.h"

class Texture;

class TextureShaderSource final : public ShaderTextureSource
{
public:
    explicit TextureShaderSource(const Texture& texture) : m_Texture(texture) {}

    bool IsUnavailableForBinding() const override { return false; }
    ShaderTextureID GetStoredTextureID() const override;
    ShaderTextureID GetTextureID() const override;
    ShaderTextureID GetSecondaryTextureID() const override { return 0; }
    int GetDimension() const override;
    int GetBindingValue() const override;
    int GetBindingFlag() const override;
    int GetDataWidth() const override;
    int GetDataHeight() const override;
    int GetGLWidth() const override;
    int GetGLHeight() const override;
    float GetTexelSizeX() const override;
    float GetTexelSizeY() const override;
    Vector4f GetHDRDecodeValues(bool projectIsLinear) const override;

private:
    const Texture& m_Texture;
};

struct RenderSurfaceBase;

// A render target's depth surface as sheets take it, for devices that sample the depth
// they render with in place: the surface's own texture id, its size and texel size.
class DepthSurfaceShaderSource final : public ShaderTextureSource
{
public:
    explicit DepthSurfaceShaderSource(const RenderSurfaceBase& surface) : m_Surface(surface) {}

    bool IsUnavailableForBinding() const override { return false; }
    ShaderTextureID GetStoredTextureID() const override;
    ShaderTextureID GetTextureID() const override { return GetStoredTextureID(); }
    ShaderTextureID GetSecondaryTextureID() const override { return 0; }
    int GetDimension() const override;
    int GetBindingValue() const override { return 0; }
    int GetBindingFlag() const override { return 0; }
    int GetDataWidth() const override;
    int GetDataHeight() const override;
    int GetGLWidth() const override { return GetDataWidth(); }
    int GetGLHeight() const override { return GetDataHeight(); }
    float GetTexelSizeX() const override;
    float GetTexelSizeY() const override;
    Vector4f GetHDRDecodeValues(bool) const override { return kDefaultHDRDecodeValues; }

private:
    const RenderSurfaceBase& m_Surface;
};

// The texture of an instance id as sheets take it, or null when the id names no texture.
// The answer lives until the calling thread's next call: sheets read it at once.
const ShaderTextureSource* ResolveTextureShaderSource(int32_t instanceID);
