#pragma once
// Resolving a property id to the value a draw uses: from a material's sheet, then the
// draw's (or global) sheet, then the device's built-in values, else a default. Also the
// built-in time vectors and the check made when a texture is bound to a sampler.

#include <cstdint>

#include "Runtime/Shaders/TextureProperty.h"

class ShaderPropertySheet;
struct BuiltinShaderParams;
struct SerializedTextureProperty;

// Where a looked-up value came from.
enum ShaderPropertySource : int32_t
{
    kPropertyFromFirstSheet = 0,
    kPropertyFromSecondSheet = 1,
    kPropertyFromBuiltin = 2,
    kPropertyNoName = 3,   // id -1
    kPropertyNotFound = 4, // the type's default
};

struct ShaderPropertyValueRef
{
    const void* value = nullptr;
    int32_t index = -1; // within its sheet's type range or built-in table
    int32_t arraySize = 1;
    int32_t source = kPropertyNotFound;
};

// Either sheet may be null. Built-in ids read the current device's built-in values.
ShaderPropertyValueRef LookupFloatProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name);
ShaderPropertyValueRef LookupVectorProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name);
ShaderPropertyValueRef LookupMatrixProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name);
// The value is a uint32 buffer handle.
ShaderPropertyValueRef LookupBufferProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name);

// The current device's built-in value of a built-in id (top two bits 01 vector, 10
// matrix, 11 a six-field texture entry) with its available element count; false for
// other ids, without a device or beyond the table.
bool LookupBuiltinShaderValue(int32_t name, ShaderPropertyValueRef& result);

// A texture to bind: id and dimension (and, from a sheet, the rest of the stored record).
struct ShaderTextureValueRef
{
    TexturePropertyValue value;
    int32_t source = kPropertyNotFound;
};

// The texture that stands in for a dimension when nothing is set; the textures subsystem
// installs it. Until then the stand-in has no texture (id 0).
typedef TexturePropertyValue (*DefaultTextureProvider)(int dimension, bool special);
void SetDefaultTextureProvider(DefaultTextureProvider provider);
TexturePropertyValue GetDefaultTextureValue(int dimension, bool special);

// The device's built-in texture of a built-in texture id when it holds a texture that
// fits the dimension (kShaderTexDimAny fits all); false otherwise.
bool LookupBuiltinTexture(int32_t name, int dimension, TexturePropertyValue& value);
// dimension kShaderTexDimAny accepts every texture; special selects the special default.
ShaderTextureValueRef LookupTextureProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name, int dimension,
                                            bool special);
// The value to bind from one sheet; false when the sheet lacks the id. An unset or unfit
// texture gives way to its built-in default texture.
bool FindTexturePropertyValue(const ShaderPropertySheet& sheet, int32_t name, int dimension, TexturePropertyValue& value);
// A sheet's default for a serialized texture property: no texture, its dimension, and the
// interned id of its default texture's name.
TexturePropertyValue InitTexturePropertyDefault(const SerializedTextureProperty& property);

// Writes "_Time", "_LastTime", "_SinTime", "_CosTime", "_PiTime" and "nuvro_DeltaTime" and
// marks the block changed. A negative override takes the time manager's time.
void SetShaderTimeValues(BuiltinShaderParams& params, float timeOverride, float time, float deltaTime, float smoothDeltaTime);
void SetShaderTimeValues(float timeOverride);

struct TextureBinding
{
    int32_t textureRegister = 0;
    int32_t samplerIndex = 0;
    bool multiSampled = false;
    ShaderTextureID textureID = 0;
};

// The texture's flag tells whether it is multisampled. One whose multisampling differs
// from the sampler's is logged and replaced by the default texture of its dimension.
void ResolveTextureBinding(const TexturePropertyValue& texture, int textureRegister, int samplerIndex, bool samplerMultiSampled, TextureBinding& binding);
