/*
 * Reports graphics limits and device facts to script, split into two parts by the source file that
 * defines the functions. None of the calls takes an instance, and those that take arguments only
 * pass format or usage enums as int32_t. Text results come back as a Ref to System::String.
 */
#pragma once
// The internal calls of the script class NuvroEngine.SystemInfo.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function); each part is registered by the
// file that defines its functions.
// Runtime/Shaders/Bindings/GraphicsCapsBindings.cpp
#define NUVRO_SYSTEM_INFO_GRAPHICS_CAPS_CALLS(X) \
    X(GetGraphicsMemorySize, "()", int32_t(), SystemInfo::GetGraphicsMemorySize) \
    X(GetGraphicsDeviceName, "()", ScriptRuntime::Ref<System::String>(), SystemInfo_GetGraphicsDeviceName) \
    X(GetGraphicsShaderLevel, "()", int32_t(), SystemInfo::GetGraphicsShaderLevel) \
    X(SupportsImageEffects, "()", bool(), SystemInfo::SupportsImageEffects) \
    X(GetMaxTextureSize, "()", int32_t(), SystemInfo::GetMaxTextureSize) \
    X(HasRenderTextureNative, "(NuvroEngine.RenderTextureFormat)", bool(int32_t), SystemInfo::HasRenderTextureNative) \
    X(SupportsTextureFormatNative, "(NuvroEngine.TextureFormat)", bool(int32_t), SystemInfo::SupportsTextureFormatNative) \
    X(IsFormatSupported, "(NuvroEngine.Experimental.Rendering.GraphicsFormat,NuvroEngine.Experimental.Rendering.FormatUsage)", bool(int32_t, int32_t), SystemInfo::IsFormatSupported)
// PlatformBindings/Device/SystemInfoBindings.cpp
#define NUVRO_SYSTEM_INFO_SYSTEM_INFO_CALLS(X) \
    X(GetOperatingSystem, "()", ScriptRuntime::Ref<System::String>(), SystemInfo_GetOperatingSystem) \
    X(GetPhysicalMemoryMB, "()", int32_t(), SystemInfo_GetPhysicalMemoryMB) \
    X(GetDeviceUniqueIdentifier, "()", ScriptRuntime::Ref<System::String>(), SystemInfo_GetDeviceUniqueIdentifier) \
    X(GetDeviceName, "()", ScriptRuntime::Ref<System::String>(), SystemInfo_GetDeviceName) \
    X(GetDeviceModel, "()", ScriptRuntime::Ref<System::String>(), SystemInfo_GetDeviceModel) \
    X(GetOperatingSystemFamily, "()", int32_t(), SystemInfo_GetOperatingSystemFamily) \
    X(GetDeviceType, "()", int32_t(), SystemInfo_GetDeviceType)
// Expands both parts with one X, graphics first, so a call added to either part reaches the full
// list without a change here.
#define NUVRO_SYSTEM_INFO_CALLS(X) NUVRO_SYSTEM_INFO_GRAPHICS_CAPS_CALLS(X) NUVRO_SYSTEM_INFO_SYSTEM_INFO_CALLS(X)

// The function column takes qualified names as well as plain ones, such as
// SystemInfo::GetMaxTextureSize beside SystemInfo_GetDeviceName. Commas inside a signature's
// parentheses do not split the macro arguments, so bool(int32_t, int32_t) remains one argument.
NUVRO_SCRIPT_CALLS(SystemInfoCalls, "NuvroEngine.SystemInfo", NUVRO_SYSTEM_INFO_CALLS)
