/*
 * Resolves a shader property id to a value by trying sources in a fixed order: built-in parameters
 * of the graphics device for ids that encode one, then a first and a second property sheet, then a
 * default. Plain values come back as pointers into the place where they were found, while textures
 * are copied out and must also match the wanted dimension. The same built-in table is filled here
 * with the time vectors, which later lookups then read. A last step turns a resolved texture into
 * a binding and swaps in a default texture when it is empty or does not match the sampler.
 */
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
enum BuiltinKind
{
    kNotBuiltin,
    kBuiltinVector,
    kBuiltinMatrix,
    kBuiltinTexture,
};

const float kZeroValues[16] = {};
const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Buffer lookups that find nothing point at this zero, so their value pointer is not null.
const uint32_t kNullBuffer = 0;

// The time vectors' indices in the built-in vector table.
enum
{
    kVectorTime = 75,
    kVectorLastTime = 76,
    kVectorSinTime = 77,
    kVectorCosTime = 78,
    kVectorPiTime = 79,
    kVectorDeltaTime = 80,
};

// While this is null, GetDefaultTextureValue returns a value with only the dimension filled in.
DefaultTextureProvider s_DefaultTextureProvider = nullptr;

// The top two bits of an id hold its kind and the other 30 its index: 0x4000004B is built-in
// vector 75. The cast to unsigned matters because matrix and texture ids are negative as int32_t,
// and a signed shift would give negative case values.
BuiltinKind KindOf(int32_t name)
{
    switch (uint32_t(name) >> 30)
    {
        case 1:
            return kBuiltinVector;
        case 2:
            return kBuiltinMatrix;
        case 3:
            // -1 has all bits set and would read as a texture id, but it stands for "no name".
            return name == -1 ? kNotBuiltin : kBuiltinTexture;
        default:
            return kNotBuiltin;
    }
}

int BuiltinIndex(int32_t name)
{
    return int(uint32_t(name) & 0x3FFFFFFFu);
}

const BuiltinShaderParams* CurrentBuiltins()
{
    const GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr ? &device->GetBuiltinParams() : nullptr;
}

bool SearchSheet(const ShaderPropertySheet* sheet, int32_t name, int type, ShaderPropertyValueRef& result, int32_t source)
{
    if (sheet == nullptr)
        return false;
    const int index = sheet->FindPropertyIndex(name, type);
    if (index < 0)
        return false;
    // Points into the sheet's own buffer without copying, so the result depends on that buffer
    // staying in place.
    result.value = sheet->GetValueBuffer() + ShaderPropertyDescriptor::Offset(sheet->GetDescriptor(index));
    // FindPropertyIndex counts across the whole sheet, while the result counts within the type:
    // index 6 in a range that begins at 4 becomes 2.
    result.index = index - sheet->GetRangeBegin(type);
    result.arraySize = ShaderPropertyDescriptor::ArraySize(sheet->GetDescriptor(index));
    // A descriptor size of 0 is reported as one element, so callers can use the size directly as a
    // count.
    if (result.arraySize == 0)
        result.arraySize = 1;
    result.source = source;
    return true;
}

// The built-in value of a vector, matrix or texture id; false when the device or the
// table has none.
bool LookupBuiltinValue(int32_t name, ShaderPropertyValueRef& result)
{
    const BuiltinShaderParams* builtins = CurrentBuiltins();
    if (builtins == nullptr)
        return false;
    const int index = BuiltinIndex(name);
    switch (KindOf(name))
    {
        case kBuiltinVector:
            // The index cannot be negative after masking, so the upper bound is enough. The
            // failing paths return before writing to the result, and LookupValue relies on that to
            // keep its default.
            if (index >= kBuiltinVectorCount)
                return false;
            result.value = builtins->vectors[index];
            result.arraySize = GetBuiltinVectorArraySize(index);
            break;
        case kBuiltinMatrix:
            if (index >= kBuiltinCameraMatrixCount)
                return false;
            result.value = &builtins->matrices[index];
            result.arraySize = GetBuiltinCameraMatrixArraySize(index);
            break;
        case kBuiltinTexture:
            if (index >= kBuiltinTextureCount)
                return false;
            result.value = &builtins->textures[index];
            result.arraySize = 1;
            break;
        default:
            return false;
    }
    result.index = index;
    result.source = kPropertyFromBuiltin;
    return true;
}

ShaderPropertyValueRef LookupValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name, int type, const void* defaultValue,
                                   bool builtinsApply)
{
    ShaderPropertyValueRef result;
    result.value = defaultValue;
    if (name == -1)
    {
        result.source = kPropertyNoName;
        return result;
    }
    // A built-in id is not searched for in the sheets. If the device or the table has no entry, or
    // built-ins do not apply, the default set above is returned.
    if (KindOf(name) != kNotBuiltin)
    {
        if (builtinsApply && LookupBuiltinValue(name, result))
            return result;
        return result;
    }
    // The first sheet wins; the second is searched only when the first is null or lacks the name
    // with this type.
    if (SearchSheet(first, name, type, result, kPropertyFromFirstSheet) || SearchSheet(second, name, type, result, kPropertyFromSecondSheet))
        return result;
    return result;
}

// The first six fields of a built-in texture entry are those of a sheet's texture value.
TexturePropertyValue FromBuiltinEntry(const BuiltinTextureEntry& entry)
{
    // This catches a change in the entry's size but not a reordering of its fields, which would
    // have to be matched by hand below.
    static_assert(sizeof(BuiltinTextureEntry) == 6 * sizeof(int32_t), "a built-in entry holds six 32-bit fields");
    int32_t fields[6];
    std::memcpy(fields, &entry, sizeof(fields));
    TexturePropertyValue value;
    value.textureID = ShaderTextureID(fields[0]);
    value.dimension = fields[1];
    value.declaredDimension = fields[2];
    value.value = fields[3];
    value.flag = fields[4];
    value.extra = fields[5];
    return value;
}

bool Fits(const TexturePropertyValue& value, int dimension)
{
    // An ID of 0 means no texture and fits no request, not even one for any dimension.
    return value.textureID != 0 && (dimension == kShaderTexDimAny || value.dimension == dimension);
}

// A sheet's texture: the stored value when it fits, else its default name's built-in.
bool SearchTextures(const ShaderPropertySheet* sheet, int32_t name, int dimension, ShaderTextureValueRef& result, int32_t source)
{
    if (sheet == nullptr)
        return false;
    const int index = sheet->FindPropertyIndex(name, kShaderPropTexture);
    if (index < 0)
        return false;
    const TexturePropertyValue& stored = *sheet->GetTextureValue(index);
    if (Fits(stored, dimension))
    {
        result.value = stored;
        result.source = source;
        return true;
    }
    // The extra field holds the id of the property's default texture name, as
    // InitTexturePropertyDefault stores it. The source then reads as built-in, although the
    // property was found in a sheet.
    if (KindOf(stored.extra) == kBuiltinTexture && LookupBuiltinTexture(stored.extra, dimension, result.value))
    {
        result.source = kPropertyFromBuiltin;
        return true;
    }
    // A property that is present but yields no fitting texture counts as not found, so the caller
    // goes on to the second sheet.
    return false;
}

void WriteVector(BuiltinShaderParams& params, int index, float x, float y, float z, float w)
{
    params.vectors[index][0] = x;
    params.vectors[index][1] = y;
    params.vectors[index][2] = z;
    params.vectors[index][3] = w;
}

// A non-finite delta (NaN from a broken clock or time scale) takes the lower bound, so
// the delta vector and its reciprocals stay finite.
float ClampDelta(float delta)
{
    // NaN compares false with both bounds, so without the finite test it would be returned
    // unchanged.
    if (!std::isfinite(delta) || delta < 0.005f)
        return 0.005f;
    return delta > 0.2f ? 0.2f : delta;
}
} // namespace

bool LookupBuiltinShaderValue(int32_t name, ShaderPropertyValueRef& result)
{
    return KindOf(name) != kNotBuiltin && LookupBuiltinValue(name, result);
}

ShaderPropertyValueRef LookupFloatProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name)
{
    return LookupValue(first, second, name, kShaderPropFloat, kZeroValues, true);
}

ShaderPropertyValueRef LookupVectorProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name)
{
    return LookupValue(first, second, name, kShaderPropVector, kZeroValues, true);
}

ShaderPropertyValueRef LookupMatrixProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name)
{
    return LookupValue(first, second, name, kShaderPropMatrix, kIdentityMatrix, true);
}

ShaderPropertyValueRef LookupBufferProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name)
{
    // Built-in ids have no buffer kind, so the table is left out; an id with built-in bits gives
    // the null buffer.
    return LookupValue(first, second, name, kShaderPropBuffer, &kNullBuffer, false);
}

void SetDefaultTextureProvider(DefaultTextureProvider provider)
{
    s_DefaultTextureProvider = provider;
}

TexturePropertyValue GetDefaultTextureValue(int dimension, bool special)
{
    if (s_DefaultTextureProvider != nullptr)
        return s_DefaultTextureProvider(dimension, special);
    TexturePropertyValue value;
    value.dimension = dimension;
    return value;
}

bool LookupBuiltinTexture(int32_t name, int dimension, TexturePropertyValue& value)
{
    ShaderPropertyValueRef builtin;
    if (KindOf(name) != kBuiltinTexture || !LookupBuiltinValue(name, builtin))
        return false;
    const TexturePropertyValue candidate = FromBuiltinEntry(*static_cast<const BuiltinTextureEntry*>(builtin.value));
    // The output is written only after this check, so a failed lookup leaves the caller's value as
    // it was.
    if (!Fits(candidate, dimension))
        return false;
    value = candidate;
    return true;
}

ShaderTextureValueRef LookupTextureProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name, int dimension,
                                            bool special)
{
    ShaderTextureValueRef result;
    // Tried first because it rejects ids that are not built-in textures by itself. A built-in id
    // that fails here skips the sheets and goes straight to the default texture.
    if (LookupBuiltinTexture(name, dimension, result.value))
    {
        result.source = kPropertyFromBuiltin;
        return result;
    }
    if (name != -1 && KindOf(name) == kNotBuiltin)
    {
        if (SearchTextures(first, name, dimension, result, kPropertyFromFirstSheet) || SearchTextures(second, name, dimension, result, kPropertyFromSecondSheet))
            return result;
    }
    result.value = GetDefaultTextureValue(dimension, special);
    // The value is still filled in; the source tells callers that it is only the default.
    result.source = kPropertyNotFound;
    return result;
}

// Unlike SearchTextures, this returns true whenever the sheet has the property, even if its
// texture does not fit. The built-in that replaces a non-fitting value is not checked against the
// dimension either.
bool FindTexturePropertyValue(const ShaderPropertySheet& sheet, int32_t name, int dimension, TexturePropertyValue& value)
{
    const int index = sheet.FindPropertyIndex(name, kShaderPropTexture);
    if (index < 0)
        return false;
    const TexturePropertyValue& stored = *sheet.GetTextureValue(index);
    if (!Fits(stored, dimension) && KindOf(stored.extra) == kBuiltinTexture)
    {
        ShaderPropertyValueRef builtin;
        if (LookupBuiltinValue(stored.extra, builtin))
        {
            value = FromBuiltinEntry(*static_cast<const BuiltinTextureEntry*>(builtin.value));
            return true;
        }
    }
    value = stored;
    return true;
}

TexturePropertyValue InitTexturePropertyDefault(const SerializedTextureProperty& property)
{
    TexturePropertyValue value;
    // With ID 0 the value does not pass Fits, so lookups turn to the default name stored in extra
    // until a texture is set.
    value.textureID = 0;
    value.dimension = property.m_TexDim;
    value.declaredDimension = property.m_TexDim;
    FastPropertyName::Init(value.extra, property.m_DefaultName.c_str());
    return value;
}

void SetShaderTimeValues(BuiltinShaderParams& params, float timeOverride, float time, float deltaTime, float smoothDeltaTime)
{
    // Zero is a valid override; only a negative one selects the running time.
    const float t = timeOverride >= 0.0f ? timeOverride : time;
    // Uses the delta before clamping. With t = 10 and a delta of 0.5 the time vector is (0.5, 10,
    // 20, 30) and the last-time vector (0.475, 9.5, 19, 28.5).
    const float last = t - deltaTime;
    WriteVector(params, kVectorTime, t / 20.0f, t, t * 2.0f, t * 3.0f);
    WriteVector(params, kVectorLastTime, last / 20.0f, last, last * 2.0f, last * 3.0f);
    WriteVector(params, kVectorSinTime, std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
    WriteVector(params, kVectorCosTime, std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
    const float pi = 3.1415927f;
    // The remainder keeps the values below pi however long the program runs: t = 10 gives about
    // 0.575 and twice that time about 1.150.
    WriteVector(params, kVectorPiTime, std::fmod(t, pi), std::fmod(t * 2.0f, pi), std::fmod(t * 3.0f, pi), std::fmod(t * 4.0f, pi));
    // Clamping comes before the division, so a delta of 0 becomes 0.005 with reciprocal 200, and
    // 0.5 becomes 0.2 with reciprocal 5.
    const float delta = ClampDelta(deltaTime);
    const float smoothDelta = ClampDelta(smoothDeltaTime);
    WriteVector(params, kVectorDeltaTime, delta, 1.0f / delta, smoothDelta, 1.0f / smoothDelta);
    params.changed = true;
}

void SetShaderTimeValues(float timeOverride)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const TimeManager* timeManager = GetTimeManagerPtr();
    // Without a time manager all inputs are zero. A negative override then gives t = 0, so the
    // sine vector is all zeros, the cosine vector all ones and both deltas sit at the lower bound.
    const float time = timeManager != nullptr ? float(timeManager->GetCurTime()) : 0.0f;
    const float delta = timeManager != nullptr ? timeManager->GetDeltaTime() : 0.0f;
    const float smoothDelta = timeManager != nullptr ? timeManager->GetSmoothDeltaTime() : 0.0f;
    SetShaderTimeValues(device->GetBuiltinParams(), timeOverride, time, delta, smoothDelta);
}

void ResolveTextureBinding(const TexturePropertyValue& texture, int textureRegister, int samplerIndex, bool samplerMultiSampled, TextureBinding& binding)
{
    // Register and sampler are set before the check, so both ways out leave a complete binding.
    binding.textureRegister = textureRegister;
    binding.samplerIndex = samplerIndex;
    const bool textureMultiSampled = texture.flag != 0;
    if (textureMultiSampled != samplerMultiSampled)
    {
        if (textureMultiSampled)
            ErrorString("A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid undefined behavior. Please use "
                        "Texture2DMS in the shader.");
        else
            ErrorString("A non-multisampled texture being bound to a multisampled sampler. Disabling in order to avoid undefined behavior. Please enable "
                        "the bindMS flag on the texture.");
        binding.multiSampled = textureMultiSampled;
        // On a mismatch the requested texture is replaced by the default one of its dimension, so
        // the slot is still given a texture ID from the default lookup.
        binding.textureID = GetDefaultTextureValue(texture.dimension, false).textureID;
        return;
    }
    binding.multiSampled = samplerMultiSampled;
    // An empty texture with matching sampling takes the same default but logs no error.
    binding.textureID = texture.textureID != 0 ? texture.textureID : GetDefaultTextureValue(texture.dimension, false).textureID;
}
