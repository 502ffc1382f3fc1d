/*
 * Implements the native side of the script calls on materials, shaders and compute shaders. A
 * typical call resolves the script wrapper to its native object, converts strings, arrays or
 * object references, and forwards to one native method. Creation calls go the other way: they
 * check their source, make the native material and then tie it to the wrapper that the script
 * already allocated. The functions are reached through the call tables registered at the end, so
 * their signatures must agree with what scripts call.
 */
#include "Runtime/Shaders/Material/Bindings/MaterialBindings.h"

#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "ScriptApi/Calls/CoreModule/ComputeShaderCalls.h"
#include "ScriptApi/Calls/CoreModule/MaterialCalls.h"
#include "ScriptApi/Calls/CoreModule/ShaderCalls.h"

namespace
{
using System::Ref;
typedef ScriptRuntime::Array<Ref<System::String>> StringArray;

// Returns an owned UTF-8 copy. Callers pass its c_str() straight into a native call, where the
// temporary lives until the end of the statement; the pointer must not be kept beyond that.
std::string TextOf(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text.Get());
}

// Builds the string from pointer and size, so the length does not depend on a terminating zero.
Ref<System::String> ScriptString(const core::string& text)
{
    return System::String::New(std::string_view(text.c_str(), text.size()));
}

// Last step of the three creation calls. It runs only once a native material exists, so a creation
// that raises leaves the wrapper unbound.
void BindNewMaterial(ScriptingObjectPtr self, Material* material)
{
    Scripting::ConnectScriptingWrapper(self, material);
}

// ---- Creation ----------------------------------------------------------------------------

// A creation source that is null or destroyed is a missing argument.
void Material_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shaderWrapper)
{
    Shader* shader = Scripting::GetNativeOrNull<Shader>(shaderWrapper);
    // The raise leaves the function by exception, so the null shader never reaches CreateMaterial.
    if (shader == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("shader"));
    BindNewMaterial(self, Material::CreateMaterial(shader, 0));
}

// Makes a new native material from the source; the source's own wrapper keeps its binding and the
// copy is bound to self.
void Material_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
{
    Material* material = Scripting::GetNativeOrNull<Material>(source);
    if (material == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("source"));
    BindNewMaterial(self, Material::CreateMaterialCopy(*material, 0));
}

// Still yields a usable object: the error is logged and the wrapper gets a material on the error
// shader, rather than staying unbound and raising on every later call.
void Material_CreateWithString(ScriptingObjectPtr self)
{
    ErrorString("Trying to create a material from string - this is no longer supported.");
    BindNewMaterial(self, Material::CreateMaterial(Shader::GetErrorShader(), 0));
}

// ---- Shader, queue, passes ---------------------------------------------------------------

ScriptingObjectPtr Material_get_shader(ScriptingObjectPtr self)
{
    // GetNativeSelf is what raises for a wrapper without a native object, so the instance calls
    // below need no check of their own.
    return Scripting::GetScriptingWrapper(Scripting::GetNativeSelf<Material>(self).GetShader());
}

void Material_set_shader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    // The argument is resolved with the tolerant lookup, so a null or destroyed shader reaches
    // SetShader as a null pointer instead of raising here.
    Scripting::GetNativeSelf<Material>(self).SetShader(Scripting::GetNativeOrNull<Shader>(shader));
}

int32_t Material_get_renderQueue(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Material>(self).GetRenderQueue();
}

void Material_set_renderQueue(ScriptingObjectPtr self, int32_t queue)
{
    Scripting::GetNativeSelf<Material>(self).SetRenderQueue(queue);
}

int32_t Material_get_passCount(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Material>(self).GetPassCount();
}

// Goes through the script variant of setting a pass, which reports an out-of-range index such as
// -1 with a log message and a false result.
bool Material_SetPass(ScriptingObjectPtr self, int32_t pass)
{
    return Scripting::GetNativeSelf<Material>(self).SetPassFromScript(pass);
}

// Self and source are treated differently: a missing self raises, while a missing source is logged
// and leaves the material as it was.
void Material_CopyPropertiesFromMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
{
    Material& material = Scripting::GetNativeSelf<Material>(self);
    Material* from = Scripting::GetNativeOrNull<Material>(source);
    if (from == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    material.CopyPropertiesFrom(*from);
}

// ---- Keywords ----------------------------------------------------------------------------

void Material_EnableKeyword(ScriptingObjectPtr self, Ref<System::String> keyword)
{
    Scripting::GetNativeSelf<Material>(self).EnableKeyword(TextOf(keyword).c_str());
}

void Material_DisableKeyword(ScriptingObjectPtr self, Ref<System::String> keyword)
{
    Scripting::GetNativeSelf<Material>(self).DisableKeyword(TextOf(keyword).c_str());
}

bool Material_IsKeywordEnabled(ScriptingObjectPtr self, Ref<System::String> keyword)
{
    return Scripting::GetNativeSelf<Material>(self).IsKeywordEnabled(TextOf(keyword).c_str());
}

// Collects the names in a temporary native array first, because the script array needs its length
// when it is created. Without keywords the result is an empty array, not null.
Ref<StringArray> Material_GetShaderKeywords(ScriptingObjectPtr self)
{
    dynamic_array<core::string> names(kMemTempAlloc);
    Scripting::GetNativeSelf<Material>(self).GetShaderKeywords(names);
    Ref<StringArray> result = ScriptRuntime::NewArray<Ref<System::String>>(int32_t(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        (*result.Get())[int32_t(i)] = ScriptString(names[i]);
    return result;
}

// Replaces the keywords from a script array. A null array is passed on as an empty list, and null
// entries are dropped: an array of "_FOG", null and "_BAR" hands over two names.
void Material_SetShaderKeywords(ScriptingObjectPtr self, Ref<StringArray> keywords)
{
    // Resolved before the array is read, so a missing native object raises whatever the keywords
    // are.
    Material& material = Scripting::GetNativeSelf<Material>(self);
    dynamic_array<core::string> names(kMemTempAlloc);
    if (keywords.Get() != nullptr)
    {
        for (const Ref<System::String>& keyword : *keywords.Get())
        {
            // Null entries name no keyword.
            if (keyword.Get() == nullptr)
                continue;
            const std::string text = keyword.Get()->ToUtf8();
            names.push_back(core::string(text.c_str(), text.size()));
        }
    }
    material.SetShaderKeywords(names);
}

// ---- Properties --------------------------------------------------------------------------

bool Material_HasProperty(ScriptingObjectPtr self, int32_t name)
{
    return Scripting::GetNativeSelf<Material>(self).HasProperty(name);
}

void Material_SetFloatImpl(ScriptingObjectPtr self, int32_t name, float value)
{
    Scripting::GetNativeSelf<Material>(self).SetFloat(name, value);
}

// The color arrives by pointer, as do the matrix and the vectors below, and is dereferenced
// without a check; the caller must pass valid storage.
void Material_SetColorImpl_Injected(ScriptingObjectPtr self, int32_t name, const ColorRGBAf* color)
{
    Scripting::GetNativeSelf<Material>(self).SetColor(name, *color);
}

void Material_SetMatrixImpl_Injected(ScriptingObjectPtr self, int32_t name, const float* matrix)
{
    Scripting::GetNativeSelf<Material>(self).SetMatrix(name, matrix);
}

// The material is given the texture's instance ID, not a native pointer. Material_GetTextureImpl
// makes the reverse trip from ID to wrapper.
void Material_SetTextureImpl(ScriptingObjectPtr self, int32_t name, ScriptingObjectPtr texture)
{
    Scripting::GetNativeSelf<Material>(self).SetTexture(name, Scripting::GetInstanceIDFromScriptingWrapper(texture));
}

void Material_SetTextureOffsetImpl_Injected(ScriptingObjectPtr self, int32_t name, const Vector2f* offset)
{
    Scripting::GetNativeSelf<Material>(self).SetTextureOffset(name, *offset);
}

void Material_SetTextureScaleImpl_Injected(ScriptingObjectPtr self, int32_t name, const Vector2f* scale)
{
    Scripting::GetNativeSelf<Material>(self).SetTextureScale(name, *scale);
}

float Material_GetFloatImpl(ScriptingObjectPtr self, int32_t name)
{
    return Scripting::GetNativeSelf<Material>(self).GetFloat(name);
}

void Material_GetColorImpl_Injected(ScriptingObjectPtr self, int32_t name, ColorRGBAf* result)
{
    *result = Scripting::GetNativeSelf<Material>(self).GetColor(name);
}

ScriptingObjectPtr Material_GetTextureImpl(ScriptingObjectPtr self, int32_t name)
{
    return Scripting::GetScriptingWrapperForInstanceID(Scripting::GetNativeSelf<Material>(self).GetTexture(name));
}

// One call returns both scale and offset packed in a four-component vector, although they are set
// through two separate calls.
void Material_GetTextureScaleAndOffsetImpl_Injected(ScriptingObjectPtr self, int32_t name, Vector4f* result)
{
    *result = Scripting::GetNativeSelf<Material>(self).GetTextureScaleAndOffset(name);
}

// ---- Shader and compute shader -----------------------------------------------------------

int32_t Shader_EnableKeyword(Ref<System::String> keyword)
{
    return EnableGlobalShaderKeyword(TextOf(keyword).c_str());
}

int32_t Shader_DisableKeyword(Ref<System::String> keyword)
{
    return DisableGlobalShaderKeyword(TextOf(keyword).c_str());
}

// An unknown name, a null name or a missing mapper all give null without a log entry or an
// exception, so scripts have to test the result.
ScriptingObjectPtr Shader_Find(Ref<System::String> name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr || name.Get() == nullptr)
        return nullptr;
    return Scripting::GetScriptingWrapper(mapper->FindShader(TextOf(name).c_str()));
}

int32_t Shader_PropertyToID(Ref<System::String> name)
{
    // The UTF-16 characters go to the lookup directly with their length, without a UTF-8
    // conversion. A null string is passed as a null pointer of length 0 and yields -1.
    const System::String* text = name.Get();
    return text != nullptr ? PropertyToIDFromScriptString(reinterpret_cast<const uint16_t*>(text->Chars()), size_t(text->Length()))
                           : PropertyToIDFromScriptString(nullptr, 0);
}

// Kernels are looked up by property name ID, so the text is turned into an ID first. The text
// stays in a local because the error message needs it again.
int32_t ComputeShader_FindKernel(ScriptingObjectPtr self, Ref<System::String> name)
{
    ComputeShader& shader = Scripting::GetNativeSelf<ComputeShader>(self);
    const std::string text = TextOf(name);
    const int kernel = shader.FindKernel(GetPropertyNameID(text.c_str()));
    // A negative index becomes an argument exception, so scripts never receive one as a kernel
    // number.
    if (kernel < 0)
        Scripting::RaiseArgumentException("Kernel '%s' not found.", text.c_str());
    return kernel;
}

} // namespace

// Each table pairs a set of script call names with the functions above; a new binding has to
// appear in its table as well as here.
void RegisterMaterialInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(ShaderCalls, NUVRO_SHADER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(MaterialCalls, NUVRO_MATERIAL_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ComputeShaderCalls, NUVRO_COMPUTE_SHADER_CALLS);
}

// Hands the registration over as a callback; the binding tests call RegisterMaterialInternalCalls
// directly instead.
void AddMaterialBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterMaterialInternalCalls);
}
