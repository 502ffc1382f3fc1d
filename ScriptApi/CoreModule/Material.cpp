#include "ScriptApi/CoreModule/Material.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ObjectPointer = ScriptRuntime::Object*;
using Text = Ref<System::String>;
using TextArray = Ref<ScriptRuntime::Array<Ref<System::String>>>;

InternalCall<ObjectPointer(Text)> s_Find("NuvroEngine.Shader::Find(System.String)");
InternalCall<int32_t(Text)> s_EnableGlobalKeyword("NuvroEngine.Shader::EnableKeyword(System.String)");
InternalCall<int32_t(Text)> s_DisableGlobalKeyword("NuvroEngine.Shader::DisableKeyword(System.String)");
InternalCall<int32_t(Text)> s_PropertyToID("NuvroEngine.Shader::PropertyToID(System.String)");

InternalCall<void(ObjectPointer, ObjectPointer)> s_CreateWithShader("NuvroEngine.Material::CreateWithShader(NuvroEngine.Material,NuvroEngine.Shader)");
InternalCall<void(ObjectPointer, ObjectPointer)> s_CreateWithMaterial("NuvroEngine.Material::CreateWithMaterial(NuvroEngine.Material,NuvroEngine.Material)");
InternalCall<void(ObjectPointer)> s_CreateWithString("NuvroEngine.Material::CreateWithString(NuvroEngine.Material)");
InternalCall<ObjectPointer(ObjectPointer)> s_GetShader("NuvroEngine.Material::get_shader()");
InternalCall<void(ObjectPointer, ObjectPointer)> s_SetShader("NuvroEngine.Material::set_shader(NuvroEngine.Shader)");
InternalCall<bool(ObjectPointer, int32_t)> s_HasProperty("NuvroEngine.Material::HasProperty(System.Int32)");
InternalCall<int32_t(ObjectPointer)> s_GetRenderQueue("NuvroEngine.Material::get_renderQueue()");
InternalCall<void(ObjectPointer, int32_t)> s_SetRenderQueue("NuvroEngine.Material::set_renderQueue(System.Int32)");
InternalCall<void(ObjectPointer, Text)> s_EnableKeyword("NuvroEngine.Material::EnableKeyword(System.String)");
InternalCall<void(ObjectPointer, Text)> s_DisableKeyword("NuvroEngine.Material::DisableKeyword(System.String)");
InternalCall<bool(ObjectPointer, Text)> s_IsKeywordEnabled("NuvroEngine.Material::IsKeywordEnabled(System.String)");
InternalCall<int32_t(ObjectPointer)> s_GetPassCount("NuvroEngine.Material::get_passCount()");
InternalCall<bool(ObjectPointer, int32_t)> s_SetPass("NuvroEngine.Material::SetPass(System.Int32)");
InternalCall<void(ObjectPointer, ObjectPointer)> s_CopyPropertiesFromMaterial("NuvroEngine.Material::CopyPropertiesFromMaterial(NuvroEngine.Material)");
InternalCall<TextArray(ObjectPointer)> s_GetShaderKeywords("NuvroEngine.Material::GetShaderKeywords()");
InternalCall<void(ObjectPointer, TextArray)> s_SetShaderKeywords("NuvroEngine.Material::SetShaderKeywords(System.String[])");
InternalCall<void(ObjectPointer, int32_t, float)> s_SetFloat("NuvroEngine.Material::SetFloatImpl(System.Int32,System.Single)");
InternalCall<void(ObjectPointer, int32_t, const ColorRGBAf*)> s_SetColor("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)");
InternalCall<void(ObjectPointer, int32_t, const float*)> s_SetMatrix("NuvroEngine.Material::SetMatrixImpl_Injected(System.Int32,NuvroEngine.Matrix4x4&)");
InternalCall<void(ObjectPointer, int32_t, ObjectPointer)> s_SetTexture("NuvroEngine.Material::SetTextureImpl(System.Int32,NuvroEngine.Texture)");
InternalCall<float(ObjectPointer, int32_t)> s_GetFloat("NuvroEngine.Material::GetFloatImpl(System.Int32)");
InternalCall<void(ObjectPointer, int32_t, ColorRGBAf*)> s_GetColor("NuvroEngine.Material::GetColorImpl_Injected(System.Int32,NuvroEngine.Color&)");
InternalCall<ObjectPointer(ObjectPointer, int32_t)> s_GetTexture("NuvroEngine.Material::GetTextureImpl(System.Int32)");
InternalCall<void(ObjectPointer, int32_t, Vector4f*)> s_GetTextureScaleAndOffset(
    "NuvroEngine.Material::GetTextureScaleAndOffsetImpl_Injected(System.Int32,NuvroEngine.Vector4&)");
InternalCall<void(ObjectPointer, int32_t, const Vector2f*)> s_SetTextureOffset("NuvroEngine.Material::SetTextureOffsetImpl_Injected(System.Int32,NuvroEngine.Vector2&)");
InternalCall<void(ObjectPointer, int32_t, const Vector2f*)> s_SetTextureScale("NuvroEngine.Material::SetTextureScaleImpl_Injected(System.Int32,NuvroEngine.Vector2&)");

// Property names are converted at every use, as the engine may be restarted between uses.
int32_t IdOf(const Ref<System::String>& name)
{
    return Shader::PropertyToID(name);
}

int32_t IdOf(const char* name)
{
    return Shader::PropertyToID(System::String::New(name));
}
} // namespace

// ---- Shader ---------------------------------------------------------------------------

Ref<Shader> Shader::Find(Ref<System::String> name)
{
    return Ref<Shader>(static_cast<Shader*>(s_Find(std::move(name))));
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
    s_CreateWithShader(this, shader);
}

void Material::ctor(Material* source)
{
    s_CreateWithMaterial(this, source);
}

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
    SetFloat(IdOf(name), static_cast<float>(value));
}

float Material::GetFloat(int32_t nameID)
{
    return s_GetFloat(this, nameID);
}

float Material::GetFloat(Ref<System::String> name)
{
    return GetFloat(IdOf(name));
}

void Material::SetColor(int32_t nameID, Color value)
{
    s_SetColor(this, nameID, AsEngine<ColorRGBAf>(&value));
}

void Material::SetColor(Ref<System::String> name, Color value)
{
    SetColor(IdOf(name), value);
}

Color Material::GetColor(int32_t nameID)
{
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
    s_SetMatrix(this, nameID, value.e);
}

void Material::SetTexture(int32_t nameID, Texture* value)
{
    s_SetTexture(this, nameID, value);
}

void Material::SetTexture(Ref<System::String> name, Texture* value)
{
    SetTexture(IdOf(name), value);
}

Ref<Texture> Material::GetTexture(int32_t nameID)
{
    return Ref<Texture>(static_cast<Texture*>(s_GetTexture(this, nameID)));
}

Ref<Texture> Material::GetTexture(Ref<System::String> name)
{
    return GetTexture(IdOf(name));
}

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
    s_SetTextureOffset(this, IdOf(name), AsEngine<Vector2f>(&offset));
}

void Material::SetTextureScale(Ref<System::String> name, Vector2 scale)
{
    s_SetTextureScale(this, IdOf(name), AsEngine<Vector2f>(&scale));
}

// ---- Main colour and texture -----------------------------------------------------------

Color Material::color()
{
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

using namespace NuvroEngine;

NUVRO_SCRIPT_CLASS(Shader, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Shader")
{
    c.Method("Find", &Shader::Find);
    c.Method("PropertyToID", &Shader::PropertyToID);
}
NUVRO_SCRIPT_CLASS(Material, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Material")
{
    c.Method("get_renderQueue", &Material::renderQueue);
    c.Method("set_renderQueue", &Material::set_renderQueue);
    c.Method("get_passCount", &Material::passCount);
    c.Method("SetPass", &Material::SetPass);
}
