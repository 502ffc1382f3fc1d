#pragma once
// The internal calls of the script class NuvroEngine.TextAsset.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TEXT_ASSET_CALLS(X) \
    X(get_text, "", ScriptRuntime::Ref<System::String>(ScriptRuntime::Object*), TextAsset_Get_Custom_PropText) \
    X(get_bytes, "", ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>>(ScriptRuntime::Object*), TextAsset_Get_Custom_PropBytes)

NUVRO_SCRIPT_CALLS(TextAssetCalls, "NuvroEngine.TextAsset", NUVRO_TEXT_ASSET_CALLS)
