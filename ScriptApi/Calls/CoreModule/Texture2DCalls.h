/*
 * Connects script 2D textures to engine functions for creation, resizing, pixel access and upload
 * of changes. Most entries take the texture object first as an unlisted instance, but
 * get_whiteTexture takes nothing. Colours and the source rectangle go by pointer, const when the
 * engine reads them: SetPixelImpl_Injected has a const ColorRGBAf pointer, GetPixelImpl_Injected a
 * writable one.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Texture2D.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TEXTURE2_D_CALLS(X) \
    X(Internal_CreateImpl, "(NuvroEngine.Texture2D,System.Int32,System.Int32,NuvroEngine.Experimental.Rendering.GraphicsFormat,NuvroEngine.Experimental.Rendering.TextureCreationFlags,System.IntPtr)", bool(ScriptRuntime::Object*, int32_t, int32_t, int32_t, int32_t, int64_t), Texture2D_Internal_CreateImpl) \
    X(get_format, "()", int32_t(ScriptRuntime::Object*), Texture2D_get_format) \
    X(get_isReadable, "()", bool(ScriptRuntime::Object*), Texture2D_get_isReadable) \
    X(get_whiteTexture, "()", ScriptRuntime::Object*(), Texture2D_get_whiteTexture) \
    X(ApplyImpl, "(System.Boolean,System.Boolean)", void(ScriptRuntime::Object*, bool, bool), Texture2D_ApplyImpl) \
    X(ResizeImpl, "(System.Int32,System.Int32)", bool(ScriptRuntime::Object*, int32_t, int32_t), Texture2D_ResizeImpl) \
    X(ResizeWithFormatImpl, "(System.Int32,System.Int32,NuvroEngine.TextureFormat,System.Boolean)", bool(ScriptRuntime::Object*, int32_t, int32_t, int32_t, bool), Texture2D_ResizeWithFormatImpl) \
    X(SetPixelImpl_Injected, "(System.Int32,System.Int32,System.Int32,NuvroEngine.Color&)", void(ScriptRuntime::Object*, int32_t, int32_t, int32_t, const ColorRGBAf*), Texture2D_SetPixelImpl_Injected) \
    X(GetPixelImpl_Injected, "(System.Int32,System.Int32,System.Int32,NuvroEngine.Color&)", void(ScriptRuntime::Object*, int32_t, int32_t, int32_t, ColorRGBAf*), Texture2D_GetPixelImpl_Injected) \
    X(GetPixelBilinearImpl_Injected, "(System.Int32,System.Single,System.Single,NuvroEngine.Color&)", void(ScriptRuntime::Object*, int32_t, float, float, ColorRGBAf*), Texture2D_GetPixelBilinearImpl_Injected) \
    X(ReadPixelsImpl_Injected, "(NuvroEngine.Rect&,System.Int32,System.Int32,System.Boolean)", void(ScriptRuntime::Object*, const RectT<float>*, int32_t, int32_t, bool), Texture2D_ReadPixelsImpl_Injected) \
    X(GetRawTextureData, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Texture2D_GetRawTextureData) \
    X(GetPixels32, "(System.Int32)", ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t), Texture2D_GetPixels32)

// Internal_CreateImpl lists six script parameters and six C++ ones, so its texture is an ordinary
// argument; ResizeImpl lists two but takes three, the first being the instance. Formats and
// creation flags share int32_t with sizes, so swapped arguments would still compile. The
// System.IntPtr crosses as int64_t.
NUVRO_SCRIPT_CALLS(Texture2DCalls, "NuvroEngine.Texture2D", NUVRO_TEXTURE2_D_CALLS)
