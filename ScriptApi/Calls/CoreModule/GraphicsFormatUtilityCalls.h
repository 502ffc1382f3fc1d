#pragma once
// The internal calls of the script class NuvroEngine.Experimental.Rendering.GraphicsFormatUtility.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GRAPHICS_FORMAT_UTILITY_CALLS(X) \
    X(GetGraphicsFormat_Native_TextureFormat, "(NuvroEngine.TextureFormat,System.Boolean)", int32_t(int32_t, bool), GraphicsFormatUtility::GetGraphicsFormat) \
    X(IsSRGBFormat, "(NuvroEngine.Experimental.Rendering.GraphicsFormat)", bool(int32_t), GraphicsFormatUtility::IsSRGBFormat) \
    X(GetRenderTextureFormat, "(NuvroEngine.Experimental.Rendering.GraphicsFormat)", int32_t(int32_t), GraphicsFormatUtility::GetRenderTextureFormat) \
    X(IsCompressedTextureFormat, "(NuvroEngine.TextureFormat)", bool(int32_t), GraphicsFormatUtility::IsCompressedTextureFormat)

NUVRO_SCRIPT_CALLS(GraphicsFormatUtilityCalls, "NuvroEngine.Experimental.Rendering.GraphicsFormatUtility", NUVRO_GRAPHICS_FORMAT_UTILITY_CALLS)
