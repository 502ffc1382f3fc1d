/*
 * Passes the values of an effect's expressions to compute shaders and materials under their mapped
 * names. BindMappings walks the mappings, finds each expression's type and words in the value
 * container, and calls back into the binder for a compute shader or a material. The two differ in
 * how they treat textures: the compute path falls back to a default texture, while the material
 * path hands over the object's instance id.
 */
#include "Modules/VFX/VFXValueBinding.h"

#include <cstring>

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// An object value is a raw pointer laid over the words, two of them where pointers take 8 bytes.
// Copying the bytes avoids reading a pointer from an address aligned for 32-bit words.
Object* ObjectOf(const uint32_t* words)
{
    Object* object;
    std::memcpy(&object, words, sizeof(object));
    return object;
}

// The texture a texture value binds: its own when it has the expected dimension and an id,
// else the default texture of that dimension.
Texture* TextureToBind(const uint32_t* words, int32_t type)
{
    const int dimension = VFXValueType::GetTextureDimension(type);
    Object* object = ObjectOf(words);
    Texture* texture = object != nullptr && object->Is<Texture>() ? static_cast<Texture*>(object) : nullptr;
    if (texture != nullptr && int(texture->GetDimension()) == dimension && texture->GetTextureID().IsValid())
        return texture;
    // The range check keeps an unexpected dimension from indexing outside the defaults; null makes
    // the caller bind id 0.
    return dimension >= 0 && dimension < 7 ? GetBuiltinTextureSet().defaults[dimension] : nullptr;
}

// Reinterprets the bits and does not convert the number: 0x3F800000 gives 1.0f.
float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

void ReportInvalidType(int32_t type)
{
    ErrorString(FormatString("Invalid value type: %d", type).c_str());
}

// A mapping whose index is outside the expressions is skipped silently, as is one whose words the
// container cannot supply. A type with a word count of 0 still reaches the callback, with null
// words, so that the callback can report the type.
template<typename Bind>
void BindMappings(const dynamic_array<VFXMapping>& mappings, const dynamic_array<VFXExpression>& expressions, const VFXValueContainer& values, Bind&& bind)
{
    for (const VFXMapping& mapping : mappings)
    {
        if (mapping.index < 0 || size_t(mapping.index) >= expressions.size())
            continue;
        const VFXExpression& expression = expressions[mapping.index];
        const int32_t type = expression.GetValueType();
        const uint32_t count = VFXValueType::GetWordCountQuiet(type);
        const uint32_t* words = count != 0 ? values.GetWords(expression.valueIndex, count) : nullptr;
        if (count != 0 && words == nullptr)
            continue;
        bind(mapping.nameId, type, words);
    }
}
} // namespace

// Looks the name up on each call and passes 4 bytes, the size of one uint.
void SetVFXComputeUint(ComputeShader& shader, const char* name, uint32_t value)
{
    shader.SetVectorParam(GetPropertyNameID(name), 4, &value, false);
}

void BindVFXComputeValue(ComputeShader& shader, int kernel, int32_t nameId, int32_t type, const uint32_t* words)
{
    using namespace VFXValueType;
    // The range test depends on the plain number types lying together between kFloat and kUint, so
    // a new type placed among them would be bound as raw words. Sizes are in bytes: a Vector3f has
    // 3 words and passes 12.
    if ((type >= kFloat && type <= kUint) || type == kMatrix4x4f)
        shader.SetVectorParam(nameId, GetWordCountQuiet(type) * 4, words, false);
    else if (IsTexture(type))
    {
        Texture* texture = TextureToBind(words, type);
        shader.SetTextureParam(kernel, nameId, texture != nullptr ? int32_t(texture->GetTextureID().m_ID) : 0, GetTextureDimension(type), 0, false, false);
    }
    else if (type == kBool)
    {
        // A bool occupies the first byte of its word. Widening that byte to a uint keeps the other
        // three bytes from reaching the shader.
        const uint32_t value = reinterpret_cast<const uint8_t*>(words)[0];
        shader.SetVectorParam(nameId, 4, &value, false);
    }
    else
        ReportInvalidType(type);
}

// Materials take vectors of four components, so shorter ones are filled with zeros: (1, 2) becomes
// (1, 2, 0, 0). The words must cover the full size of the type, since nothing here checks their
// count.
void BindVFXMaterialValue(Material& material, int32_t nameId, int32_t type, const uint32_t* words)
{
    using namespace VFXValueType;
    switch (type)
    {
        case kFloat:
        case kInt:
        case kUint: material.SetFloat(nameId, WordAsFloat(words[0])); return;
        case kVector2f: material.SetVector(nameId, Vector4f(WordAsFloat(words[0]), WordAsFloat(words[1]), 0, 0)); return;
        case kVector3f: material.SetVector(nameId, Vector4f(WordAsFloat(words[0]), WordAsFloat(words[1]), WordAsFloat(words[2]), 0)); return;
        case kVector4f: material.SetVector(nameId, Vector4f(WordAsFloat(words[0]), WordAsFloat(words[1]), WordAsFloat(words[2]), WordAsFloat(words[3]))); return;
        case kMatrix4x4f:
        {
            float matrix[16];
            // Copies 64 bytes, the 16 floats of the matrix, in their stored order.
            std::memcpy(matrix, words, 64);
            material.SetMatrix(nameId, matrix);
            return;
        }
        case kBool: material.SetFloat(nameId, WordAsFloat(reinterpret_cast<const uint8_t*>(words)[0])); return;
        default:
            if (IsTexture(type))
            {
                Object* object = ObjectOf(words);
                // No dimension check or default texture is applied here; a null object sets id 0.
                material.SetTexture(nameId, object != nullptr ? object->GetInstanceID() : 0);
                return;
            }
            ReportInvalidType(type);
    }
}

void BindVFXComputeValues(ComputeShader& shader, int kernel, const dynamic_array<VFXMapping>& mappings, const dynamic_array<VFXExpression>& expressions,
                          const VFXValueContainer& values)
{
    BindMappings(mappings, expressions, values, [&](int32_t name, int32_t type, const uint32_t* words) {
        // Null words mean a type without a word count, so it must be caught before the binder
        // reads through the pointer.
        if (words == nullptr)
            ReportInvalidType(type);
        else
            BindVFXComputeValue(shader, kernel, name, type, words);
    });
}

void BindVFXMaterialValues(Material& material, const dynamic_array<VFXMapping>& mappings, const dynamic_array<VFXExpression>& expressions,
                           const VFXValueContainer& values)
{
    BindMappings(mappings, expressions, values, [&](int32_t name, int32_t type, const uint32_t* words) {
        if (words == nullptr)
            ReportInvalidType(type);
        else
            BindVFXMaterialValue(material, name, type, words);
    });
}
