/*
 * Lets scripts find, load and unload assets, with the call list cut into parts that follow the
 * source files defining the functions. A part can thus be expanded alone, or all of them together
 * through the joined list.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Resources.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function); each part is registered by the
// file that defines its functions.
// Runtime/Nova/BuiltinResourceBindings.cpp
#define NUVRO_RESOURCES_BUILTIN_RESOURCE_CALLS(X) \
    X(GetBuiltinResource, "", ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*), Resources_CUSTOM_GetBuiltinResource)
// Runtime/Nova/NovaBindings.cpp
#define NUVRO_RESOURCES_NOVA_CALLS(X) \
    X(FindObjectsOfTypeAll, "", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Resources_CUSTOM_FindObjectsOfTypeAll) \
    X(UnloadAsset, "", void(ScriptRuntime::Object*), Resources_CUSTOM_UnloadAsset)
// PlatformBindings/Core/ResourcesCallBindings.cpp
#define NUVRO_RESOURCES_RESOURCES_CALL_CALLS(X) \
    X(Load, "", ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*), Resources_CUSTOM_Load) \
    X(LoadAll, "", ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*), Resources_CUSTOM_LoadAll) \
    X(LoadAsyncInternal, "", ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*), Resources_CUSTOM_LoadAsyncInternal) \
    X(UnloadUnusedAssets, "", ScriptRuntime::Object*(), Resources_CUSTOM_UnloadUnusedAssets)
// Passes the same X to the three parts in turn. A new part must be added here too, or its calls
// stay out of the full list.
#define NUVRO_RESOURCES_CALLS(X) NUVRO_RESOURCES_BUILTIN_RESOURCE_CALLS(X) NUVRO_RESOURCES_NOVA_CALLS(X) NUVRO_RESOURCES_RESOURCES_CALL_CALLS(X)

// FindObjectsOfTypeAll returns a ScriptRuntime::Ref, unlike Load and LoadAll, which return a bare
// pointer.
NUVRO_SCRIPT_CALLS(ResourcesCalls, "NuvroEngine.Resources", NUVRO_RESOURCES_CALLS)
