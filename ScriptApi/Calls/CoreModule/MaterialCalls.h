#pragma once
// The internal calls of the script class NuvroEngine.Material.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_MATERIAL_CALLS(X) \
    X(CreateWithShader, "(NuvroEngine.Material,NuvroEngine.Shader)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Material_CreateWithShader) \
    X(CreateWithMaterial, "(NuvroEngine.Material,NuvroEngine.Material)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Material_CreateWithMaterial) \
    X(CreateWithString, "(NuvroEngine.Material)", void(ScriptRuntime::Object*), Material_CreateWithString) \
    X(get_shader, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Material_get_shader) \
    X(set_shader, "(NuvroEngine.Shader)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Material_set_shader) \
    X(get_renderQueue, "()", int32_t(ScriptRuntime::Object*), Material_get_renderQueue) \
    X(set_renderQueue, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), Material_set_renderQueue) \
    X(HasProperty, "(System.Int32)", bool(ScriptRuntime::Object*, int32_t), Material_HasProperty) \
    X(EnableKeyword, "(System.String)", void(ScriptRuntime::Object*, ScriptRuntime::Ref<System::String>), Material_EnableKeyword) \
    X(DisableKeyword, "(System.String)", void(ScriptRuntime::Object*, ScriptRuntime::Ref<System::String>), Material_DisableKeyword) \
    X(IsKeywordEnabled, "(System.String)", bool(ScriptRuntime::Object*, ScriptRuntime::Ref<System::String>), Material_IsKeywordEnabled) \
    X(GetShaderKeywords, "()", ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>>(ScriptRuntime::Object*), Material_GetShaderKeywords) \
    X(SetShaderKeywords, "(System.String[])", void(ScriptRuntime::Object*, ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>>), Material_SetShaderKeywords) \
    X(get_passCount, "()", int32_t(ScriptRuntime::Object*), Material_get_passCount) \
    X(SetPass, "(System.Int32)", bool(ScriptRuntime::Object*, int32_t), Material_SetPass) \
    X(CopyPropertiesFromMaterial, "(NuvroEngine.Material)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Material_CopyPropertiesFromMaterial) \
    X(SetFloatImpl, "(System.Int32,System.Single)", void(ScriptRuntime::Object*, int32_t, float), Material_SetFloatImpl) \
    X(SetColorImpl_Injected, "(System.Int32,NuvroEngine.Color&)", void(ScriptRuntime::Object*, int32_t, const ColorRGBAf*), Material_SetColorImpl_Injected) \
    X(SetMatrixImpl_Injected, "(System.Int32,NuvroEngine.Matrix4x4&)", void(ScriptRuntime::Object*, int32_t, const float*), Material_SetMatrixImpl_Injected) \
    X(SetTextureImpl, "(System.Int32,NuvroEngine.Texture)", void(ScriptRuntime::Object*, int32_t, ScriptRuntime::Object*), Material_SetTextureImpl) \
    X(SetTextureOffsetImpl_Injected, "(System.Int32,NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, int32_t, const Vector2f*), Material_SetTextureOffsetImpl_Injected) \
    X(SetTextureScaleImpl_Injected, "(System.Int32,NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, int32_t, const Vector2f*), Material_SetTextureScaleImpl_Injected) \
    X(GetFloatImpl, "(System.Int32)", float(ScriptRuntime::Object*, int32_t), Material_GetFloatImpl) \
    X(GetColorImpl_Injected, "(System.Int32,NuvroEngine.Color&)", void(ScriptRuntime::Object*, int32_t, ColorRGBAf*), Material_GetColorImpl_Injected) \
    X(GetTextureImpl, "(System.Int32)", ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t), Material_GetTextureImpl) \
    X(GetTextureScaleAndOffsetImpl_Injected, "(System.Int32,NuvroEngine.Vector4&)", void(ScriptRuntime::Object*, int32_t, Vector4f*), Material_GetTextureScaleAndOffsetImpl_Injected)

NUVRO_SCRIPT_CALLS(MaterialCalls, "NuvroEngine.Material", NUVRO_MATERIAL_CALLS)
