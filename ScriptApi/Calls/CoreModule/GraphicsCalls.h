#pragma once
// The internal calls of the script class NuvroEngine.Graphics.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function); each part is registered by the
// file that defines its functions.
// Runtime/Graphics/Bindings/GraphicsBindings.cpp
#define NUVRO_GRAPHICS_IMMEDIATE_CALLS(X) \
    X(Internal_DrawMeshNow1_Injected, "(NuvroEngine.Mesh,System.Int32,NuvroEngine.Vector3&,NuvroEngine.Quaternion&)", void(ScriptRuntime::Object*, int32_t, const Vector3f*, const Quaternionf*), Graphics_Internal_DrawMeshNow1_Injected) \
    X(Internal_DrawMeshNow2_Injected, "(NuvroEngine.Mesh,System.Int32,NuvroEngine.Matrix4x4&)", void(ScriptRuntime::Object*, int32_t, const Matrix4x4f*), Graphics_Internal_DrawMeshNow2_Injected) \
    X(Internal_GetMaxDrawMeshInstanceCount, "()", int32_t(), Graphics_Internal_GetMaxDrawMeshInstanceCount)
// Runtime/Graphics/Bindings/RenderTextureBindings.cpp
#define NUVRO_GRAPHICS_RENDER_TEXTURE_CALLS(X) \
    X(Blit2, "(NuvroEngine.Texture,NuvroEngine.RenderTexture)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Graphics_Blit2) \
    X(Internal_BlitMaterial, "(NuvroEngine.Texture,NuvroEngine.RenderTexture,NuvroEngine.Material,System.Int32,System.Boolean)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t, bool), Graphics_Internal_BlitMaterial)
// Runtime/Camera/Bindings/LegacyGUIBindings.cpp
#define NUVRO_GRAPHICS_LEGACY_GUI_CALLS(X) \
    X(Internal_DrawTexture, "(NuvroEngine.Internal_DrawTextureArguments&)", void(const DrawTextureArguments*), Graphics_Internal_DrawTexture)
#define NUVRO_GRAPHICS_CALLS(X) NUVRO_GRAPHICS_IMMEDIATE_CALLS(X) NUVRO_GRAPHICS_RENDER_TEXTURE_CALLS(X) NUVRO_GRAPHICS_LEGACY_GUI_CALLS(X)

NUVRO_SCRIPT_CALLS(GraphicsCalls, "NuvroEngine.Graphics", NUVRO_GRAPHICS_CALLS)
