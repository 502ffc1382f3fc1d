#pragma once
// The script classes Material and Shader. A material is made from a shader or another
// material, reads and writes shader properties by name or property id, switches shader
// keywords, sets its render queue and selects a pass for immediate drawing; everything
// is forwarded to the engine. The script side turns names into property ids, offers the
// typed overloads over the few engine calls (an int is stored as a float, a vector as a
// colour) and the shortcuts for the main colour and the main texture. Shader finds
// shaders by name, switches global keywords and names property ids.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Texture;

class Shader : public Object
{
public:
    // Null when no shader has the name or the newer name of a renamed one.
    static Ref<Shader> Find(Ref<System::String> name);
    // Registers a new keyword and switches it on for every material.
    static void EnableKeyword(Ref<System::String> keyword);
    static void DisableKeyword(Ref<System::String> keyword);
    static int32_t PropertyToID(Ref<System::String> name);
};

class Material : public Object
{
public:
    static constexpr const char* kMainColorProperty = "_Color";
    static constexpr const char* kMainTextureProperty = "_MainTex";

    // A null or destroyed shader raises ArgumentNullException for "shader".
    void ctor(Shader* shader);
    // A null source raises ArgumentNullException for "source".
    void ctor(Material* source);
    // No longer supported: logs an error and makes a material on the error shader.
    [[deprecated("Creating materials from shader source string is no longer supported. Use Shader assets instead.")]] void ctor(Ref<System::String> contents);

    Ref<Shader> shader();
    void set_shader(Shader* shader);
    int32_t renderQueue();
    // -1 gives the shader's queue back.
    void set_renderQueue(int32_t queue);
    int32_t passCount();
    bool SetPass(int32_t pass);
    void CopyPropertiesFromMaterial(Material* material);

    void EnableKeyword(Ref<System::String> keyword);
    void DisableKeyword(Ref<System::String> keyword);
    bool IsKeywordEnabled(Ref<System::String> keyword);
    Ref<ScriptRuntime::Array<Ref<System::String>>> shaderKeywords();
    void set_shaderKeywords(Ref<ScriptRuntime::Array<Ref<System::String>>> names);

    bool HasProperty(int32_t nameID);
    bool HasProperty(Ref<System::String> name);
    void SetFloat(int32_t nameID, float value);
    void SetFloat(Ref<System::String> name, float value);
    void SetInt(Ref<System::String> name, int32_t value);
    float GetFloat(int32_t nameID);
    float GetFloat(Ref<System::String> name);
    void SetColor(int32_t nameID, Color value);
    void SetColor(Ref<System::String> name, Color value);
    Color GetColor(int32_t nameID);
    Color GetColor(Ref<System::String> name);
    void SetVector(int32_t nameID, Vector4 value);
    void SetVector(Ref<System::String> name, Vector4 value);
    Vector4 GetVector(int32_t nameID);
    Vector4 GetVector(Ref<System::String> name);
    void SetMatrix(int32_t nameID, const Matrix4x4& value);
    void SetTexture(int32_t nameID, Texture* value);
    void SetTexture(Ref<System::String> name, Texture* value);
    Ref<Texture> GetTexture(int32_t nameID);
    Ref<Texture> GetTexture(Ref<System::String> name);
    Vector2 GetTextureOffset(int32_t nameID);
    Vector2 GetTextureOffset(Ref<System::String> name);
    Vector2 GetTextureScale(int32_t nameID);
    Vector2 GetTextureScale(Ref<System::String> name);
    void SetTextureOffset(Ref<System::String> name, Vector2 offset);
    void SetTextureScale(Ref<System::String> name, Vector2 scale);

    Color color();
    void set_color(Color value);
    Ref<Texture> mainTexture();
    void set_mainTexture(Texture* value);
    Vector2 mainTextureOffset();
    void set_mainTextureOffset(Vector2 offset);
    Vector2 mainTextureScale();
    void set_mainTextureScale(Vector2 scale);

private:
    Vector4 GetTextureScaleAndOffset(int32_t nameID);
};
} // namespace NuvroEngine
