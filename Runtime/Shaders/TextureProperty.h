#pragma once
// A texture property's value as a property sheet stores it (nine 32-bit fields, 36
// bytes), the names of a texture property and its three companion vectors, and the
// texture queries a sheet makes when a texture is assigned.

#include <cstdint>

#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/CoreString.h"

// Texture ids as the device hands them out (0 = none), and texture dimensions, held here
// as plain 32-bit values until the device layer's types are available to this module.
typedef uint32_t ShaderTextureID;

enum ShaderTextureDimension : int32_t
{
    kShaderTexDimNone = 0,
    kShaderTexDimAny = 1,
    kShaderTexDim2D = 2,
    kShaderTexDim3D = 3,
    kShaderTexDimCube = 4,
    kShaderTexDim2DArray = 5,
    kShaderTexDimCubeArray = 6,
};

struct TexturePropertyValue
{
    ShaderTextureID textureID = 0;
    int32_t dimension = kShaderTexDimNone;          // of the assigned texture
    int32_t declaredDimension = kShaderTexDimAny;   // of the property
    int32_t value = 0;                        // supplied by the texture with its id
    int32_t flag = 0;                         // likewise; 0 or 1
    int32_t extra = -1;                       // the default texture's name id (a built-in texture), or -1
    // Companion indices counted from the start of the vector range; -1 until known.
    int32_t scaleOffsetIndex = -1;
    int32_t texelSizeIndex = -1;
    int32_t hdrIndex = -1;
};
static_assert(sizeof(TexturePropertyValue) == 36, "texture values are nine 32-bit fields");

enum TextureCompanion
{
    kTextureCompanionScaleOffset = 0, // "_ST"
    kTextureCompanionTexelSize = 1,   // "_TexelSize"
    kTextureCompanionHDR = 2,         // "_HDR"
    kTextureCompanionCount = 3,
};

// The texture property and its companions' property ids; -1 where not worked out.
struct TexturePropertyName
{
    int32_t name = -1;
    int32_t companions[kTextureCompanionCount] = {-1, -1, -1};

    TexturePropertyName() = default;
    explicit TexturePropertyName(int32_t textureName) : name(textureName) {}
};

// What a property sheet asks of a texture it is given. Textures implement it.
class ShaderTextureSource
{
public:
    virtual ~ShaderTextureSource() = default;
    virtual bool IsUnavailableForBinding() const = 0;
    // The id the texture stores, and the id its device resource currently answers to.
    virtual ShaderTextureID GetStoredTextureID() const = 0;
    virtual ShaderTextureID GetTextureID() const = 0;
    // 0 when the texture has none.
    virtual ShaderTextureID GetSecondaryTextureID() const = 0;
    virtual int GetDimension() const = 0;
    virtual int GetBindingValue() const = 0;
    virtual int GetBindingFlag() const = 0;
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetGLWidth() const = 0;
    virtual int GetGLHeight() const = 0;
    virtual float GetTexelSizeX() const = 0;
    virtual float GetTexelSizeY() const = 0;
    // The decode values of the texture's HDR usage mode, with its HDR colour-space value
    // when the project is linear and 0 otherwise.
    virtual Vector4f GetHDRDecodeValues(bool projectIsLinear) const = 0;
};

// The decode values of HDR mode 0 in gamma space.
inline constexpr Vector4f kDefaultHDRDecodeValues(1.0f, 1.0f, 0.0f, 0.0f);

namespace TextureProperty
{
// Stores id and dimension, reporting a dimension the property does not accept; then the
// value, and the flag as (flag == 1).
void Assign(TexturePropertyValue& record, ShaderTextureID id, int dimension, int value, int flag, int32_t propertyName);
}

// The default texture of a serialized shader property.
struct SerializedTextureProperty
{
    core::string m_DefaultName{kMemString};
    int32_t m_TexDim = 1;
};
