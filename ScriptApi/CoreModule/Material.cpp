/*
 * Implements the script classes for shaders and materials as thin wrappers over bound engine
 * calls. Property access by name first turns the name into a number through Shader::PropertyToID
 * and then uses the overload that takes the number, so most of the work has one path. Integers
 * travel as floats and vectors as colours, while the main colour and texture are ordinary
 * properties under fixed names. Nothing is cached on the script side: values and property numbers
 * are fetched from the engine at each use.
 */
#include "ScriptApi/CoreModule/Material.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/MaterialCalls.h"
#include "ScriptApi/Calls/CoreModule/ShaderCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using ObjectPointer = ScriptRuntime::Object*;
using Text = Ref<System::String>;
using TextArray = Ref<ScriptRuntime::Array<Ref<System::String>>>;

// These calls belong to the shader class and act on no material: the two keyword calls take just
// the keyword, unlike the material's own keyword calls below, which take the object first.
ScriptCall<ShaderCalls::Find> s_FindShader;
ScriptCall<ShaderCalls::EnableKeyword> s_EnableGlobalKeyword;
ScriptCall<ShaderCalls::DisableKeyword> s_DisableGlobalKeyword;
ScriptCall<ShaderCalls::PropertyToID> s_PropertyToID;

ScriptCall<MaterialCalls::CreateWithShader> s_CreateWithShader;
ScriptCall<MaterialCalls::CreateWithMaterial> s_CreateWithMaterial;
ScriptCall<MaterialCalls::CreateWithString> s_CreateWithString;
ScriptCall<MaterialCalls::get_shader> s_GetShader;
ScriptCall<MaterialCalls::set_shader> s_SetShader;
ScriptCall<MaterialCalls::HasProperty> s_HasProperty;
ScriptCall<MaterialCalls::get_renderQueue> s_GetRenderQueue;
ScriptCall<MaterialCalls::set_renderQueue> s_SetRenderQueue;
ScriptCall<MaterialCalls::EnableKeyword> s_EnableKeyword;
ScriptCall<MaterialCalls::DisableKeyword> s_DisableKeyword;
ScriptCall<MaterialCalls::IsKeywordEnabled> s_IsKeywordEnabled;
ScriptCall<MaterialCalls::get_passCount> s_GetPassCount;
ScriptCall<MaterialCalls::SetPass> s_SetPass;
ScriptCall<MaterialCalls::CopyPropertiesFromMaterial> s_CopyPropertiesFromMaterial;
ScriptCall<MaterialCalls::GetShaderKeywords> s_GetShaderKeywords;
ScriptCall<MaterialCalls::SetShaderKeywords> s_SetShaderKeywords;
// There is no separate call for integers or vectors: SetInt goes through the float call, and
// SetVector and GetVector through the colour calls.
ScriptCall<MaterialCalls::SetFloatImpl> s_SetFloat;
ScriptCall<MaterialCalls::SetColorImpl_Injected> s_SetColor;
ScriptCall<MaterialCalls::SetMatrixImpl_Injected> s_SetMatrix;
ScriptCall<MaterialCalls::SetTextureImpl> s_SetTexture;
ScriptCall<MaterialCalls::GetFloatImpl> s_GetMaterialFloat;
ScriptCall<MaterialCalls::GetColorImpl_Injected> s_GetColor;
ScriptCall<MaterialCalls::GetTextureImpl> s_GetMaterialTexture;
ScriptCall<MaterialCalls::GetTextureScaleAndOffsetImpl_Injected> s_GetTextureScaleAndOffset;
ScriptCall<MaterialCalls::SetTextureOffsetImpl_Injected> s_SetTextureOffset;
ScriptCall<MaterialCalls::SetTextureScaleImpl_Injected> s_SetTextureScale;

// Property names are converted at every use, as the engine may be restarted between uses.
int32_t IdOf(const Ref<System::String>& name)
{
    return Shader::PropertyToID(name);
}

int32_t IdOf(const char* name)
{
    // Makes a new script string at each call, so the main colour and texture accessors pay for a
    // string and a lookup every time.
    return Shader::PropertyToID(System::String::New(name));
}
} // namespace

// ---- Shader ---------------------------------------------------------------------------

Ref<Shader> Shader::Find(Ref<System::String> name)
{
    // The engine returns a general object pointer, and the static cast takes it as a shader
    // without a check at run time. A null result stays null in the returned reference.
    return Ref<Shader>(static_cast<Shader*>(s_FindShader(std::move(name))));
}

void Shader::EnableKeyword(Ref<System::String> keyword)
{
    s_EnableGlobalKeyword(std::move(keyword));
}

void Shader::DisableKeyword(Ref<System::String> keyword)
{
    s_DisableGlobalKeyword(std::move(keyword));
}

int32_t Shader::PropertyToID(Ref<System::String> name)
{
    return s_PropertyToID(std::move(name));
}

// ---- Material: creation, shader, queue, passes -----------------------------------------

void Material::ctor(Shader* shader)
{
    // The script object already exists at this point; the engine call receives it as the material
    // to set up from the shader.
    s_CreateWithShader(this, shader);
}

void Material::ctor(Material* source)
{
    s_CreateWithMaterial(this, source);
}

// The text is not used: the parameter has no name and the engine call receives the object alone.
void Material::ctor(Ref<System::String>)
{
    s_CreateWithString(this);
}

Ref<Shader> Material::shader()
{
    return Ref<Shader>(static_cast<Shader*>(s_GetShader(this)));
}

void Material::set_shader(Shader* shader)
{
    s_SetShader(this, shader);
}

int32_t Material::renderQueue()
{
    return s_GetRenderQueue(this);
}

void Material::set_renderQueue(int32_t queue)
{
    s_SetRenderQueue(this, queue);
}

int32_t Material::passCount()
{
    return s_GetPassCount(this);
}

bool Material::SetPass(int32_t pass)
{
    return s_SetPass(this, pass);
}

// The argument is the source and this material is the one that changes.
void Material::CopyPropertiesFromMaterial(Material* material)
{
    s_CopyPropertiesFromMaterial(this, material);
}

// ---- Keywords --------------------------------------------------------------------------

void Material::EnableKeyword(Ref<System::String> keyword)
{
    s_EnableKeyword(this, std::move(keyword));
}

void Material::DisableKeyword(Ref<System::String> keyword)
{
    s_DisableKeyword(this, std::move(keyword));
}

bool Material::IsKeywordEnabled(Ref<System::String> keyword)
{
    return s_IsKeywordEnabled(this, std::move(keyword));
}

Ref<ScriptRuntime::Array<Ref<System::String>>> Material::shaderKeywords()
{
    return s_GetShaderKeywords(this);
}

// Takes the whole list of names in one call, the counterpart of shaderKeywords; EnableKeyword and
// DisableKeyword change one name at a time.
void Material::set_shaderKeywords(Ref<ScriptRuntime::Array<Ref<System::String>>> names)
{
    s_SetShaderKeywords(this, std::move(names));
}

// ---- Properties ------------------------------------------------------------------------

bool Material::HasProperty(int32_t nameID)
{
    return s_HasProperty(this, nameID);
}

bool Material::HasProperty(Ref<System::String> name)
{
    // IdOf returns an int32_t, which selects the overload above and not this one again. The other
    // methods that take a name depend on the same choice.
    return HasProperty(IdOf(name));
}

void Material::SetFloat(int32_t nameID, float value)
{
    s_SetFloat(this, nameID, value);
}

void Material::SetFloat(Ref<System::String> name, float value)
{
    SetFloat(IdOf(name), value);
}

void Material::SetInt(Ref<System::String> name, int32_t value)
{
    // A float holds whole numbers exactly up to 16,777,216; beyond that a value may be rounded, so
    // 16,777,217 is stored as 16,777,216.
    SetFloat(IdOf(name), static_cast<float>(value));
}

float Material::GetFloat(int32_t nameID)
{
    return s_GetMaterialFloat(this, nameID);
}

float Material::GetFloat(Ref<System::String> name)
{
    return GetFloat(IdOf(name));
}

void Material::SetColor(int32_t nameID, Color value)
{
    // Passes the script colour's own memory as the engine's colour type, so the two must keep the
    // same layout. The value is a local copy that lasts until the call returns.
    s_SetColor(this, nameID, AsEngine<ColorRGBAf>(&value));
}

void Material::SetColor(Ref<System::String> name, Color value)
{
    SetColor(IdOf(name), value);
}

Color Material::GetColor(int32_t nameID)
{
    // Starts as all zeros, and the engine call then writes into it in place.
    Color color{};
    s_GetColor(this, nameID, AsEngine<ColorRGBAf>(&color));
    return color;
}

Color Material::GetColor(Ref<System::String> name)
{
    return GetColor(IdOf(name));
}

void Material::SetVector(int32_t nameID, Vector4 value)
{
    // x, y, z and w travel as r, g, b and a, so {1, 2, 3, 4} is sent as r 1, g 2, b 3, a 4.
    // GetVector undoes this in the same order, and both must change together.
    SetColor(nameID, Color{value.x, value.y, value.z, value.w});
}

void Material::SetVector(Ref<System::String> name, Vector4 value)
{
    SetVector(IdOf(name), value);
}

Vector4 Material::GetVector(int32_t nameID)
{
    const Color color = GetColor(nameID);
    return Vector4{color.r, color.g, color.b, color.a};
}

Vector4 Material::GetVector(Ref<System::String> name)
{
    return GetVector(IdOf(name));
}

void Material::SetMatrix(int32_t nameID, const Matrix4x4& value)
{
    // Hands over the matrix's element array directly, so its element order must be the one the
    // engine call expects.
    s_SetMatrix(this, nameID, value.e);
}

void Material::SetTexture(int32_t nameID, Texture* value)
{
    // The pointer goes on as given, null included; no check is made on this side.
    s_SetTexture(this, nameID, value);
}

void Material::SetTexture(Ref<System::String> name, Texture* value)
{
    SetTexture(IdOf(name), value);
}

Ref<Texture> Material::GetTexture(int32_t nameID)
{
    return Ref<Texture>(static_cast<Texture*>(s_GetMaterialTexture(this, nameID)));
}

Ref<Texture> Material::GetTexture(Ref<System::String> name)
{
    return GetTexture(IdOf(name));
}

// Scale and offset come from the engine as one vector: x and y are the scale, z and w the offset.
// With {2, 3, 0.5, 0.25} the scale is (2, 3) and the offset (0.5, 0.25). The two getters below
// each fetch the whole vector and take their half.
Vector4 Material::GetTextureScaleAndOffset(int32_t nameID)
{
    Vector4 scaleAndOffset{};
    s_GetTextureScaleAndOffset(this, nameID, AsEngine<Vector4f>(&scaleAndOffset));
    return scaleAndOffset;
}

Vector2 Material::GetTextureOffset(int32_t nameID)
{
    const Vector4 scaleAndOffset = GetTextureScaleAndOffset(nameID);
    return Vector2{scaleAndOffset.z, scaleAndOffset.w};
}

Vector2 Material::GetTextureOffset(Ref<System::String> name)
{
    return GetTextureOffset(IdOf(name));
}

Vector2 Material::GetTextureScale(int32_t nameID)
{
    const Vector4 scaleAndOffset = GetTextureScaleAndOffset(nameID);
    return Vector2{scaleAndOffset.x, scaleAndOffset.y};
}

Vector2 Material::GetTextureScale(Ref<System::String> name)
{
    return GetTextureScale(IdOf(name));
}

void Material::SetTextureOffset(Ref<System::String> name, Vector2 offset)
{
    // Scale and offset are read together but written by separate calls, so setting one needs no
    // read of the other.
    s_SetTextureOffset(this, IdOf(name), AsEngine<Vector2f>(&offset));
}

void Material::SetTextureScale(Ref<System::String> name, Vector2 scale)
{
    s_SetTextureScale(this, IdOf(name), AsEngine<Vector2f>(&scale));
}

// ---- Main colour and texture -----------------------------------------------------------

Color Material::color()
{
    // The main colour is a property like others, so this gives the same value as GetColor with
    // that property's name.
    return GetColor(IdOf(kMainColorProperty));
}

void Material::set_color(Color value)
{
    SetColor(IdOf(kMainColorProperty), value);
}

Ref<Texture> Material::mainTexture()
{
    return GetTexture(IdOf(kMainTextureProperty));
}

void Material::set_mainTexture(Texture* value)
{
    SetTexture(IdOf(kMainTextureProperty), value);
}

Vector2 Material::mainTextureOffset()
{
    return GetTextureOffset(IdOf(kMainTextureProperty));
}

void Material::set_mainTextureOffset(Vector2 offset)
{
    // The setters for offset and scale take a name rather than a number, so a script string is
    // built here and converted inside them.
    SetTextureOffset(System::String::New(kMainTextureProperty), offset);
}

Vector2 Material::mainTextureScale()
{
    return GetTextureScale(IdOf(kMainTextureProperty));
}

void Material::set_mainTextureScale(Vector2 scale)
{
    SetTextureScale(System::String::New(kMainTextureProperty), scale);
}
} // namespace NuvroEngine

using NuvroEngine::Material;
using NuvroEngine::Shader;

// The two keyword methods are not registered, so a lookup by name finds Find and PropertyToID
// alone.
NUVRO_SCRIPT_CLASS(Shader, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Shader")
{
    c.Method("Find", &Shader::Find);
    c.Method("PropertyToID", &Shader::PropertyToID);
}
// The four methods listed have no overloads, so their addresses need no cast; an overloaded one
// such as SetFloat would need its signature spelled out.
NUVRO_SCRIPT_CLASS(Material, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Material")
{
    c.Method("get_renderQueue", &Material::renderQueue);
    c.Method("set_renderQueue", &Material::set_renderQueue);
    c.Method("get_passCount", &Material::passCount);
    c.Method("SetPass", &Material::SetPass);
}
