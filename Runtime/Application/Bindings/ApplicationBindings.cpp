/*
 * Gives scripts the engine's folder paths: each getter asks the matching path function on every
 * call, keeps nothing itself and converts the answer through ToScriptString.
 */
#include "Runtime/Application/Bindings/ApplicationBindings.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/ApplicationCalls.h"

namespace
{
using System::Ref;

Ref<System::String> ToScriptString(const core::string& text)
{
    // The length goes along with the pointer, so the text is not scanned for its end and a zero
    // byte inside it would not cut it short.
    return System::String::New(std::string_view(text.c_str(), text.size()));
}

Ref<System::String> Application_Get_Custom_PropDataPath()
{
    return ToScriptString(GetDataPath());
}

Ref<System::String> Application_Get_Custom_PropStreamingAssetsPath()
{
    return ToScriptString(GetStreamingAssetsPath());
}

Ref<System::String> Application_Get_Custom_PropPersistentDataPath()
{
    return ToScriptString(GetPersistentDataPath());
}

Ref<System::String> Application_Get_Custom_PropTemporaryCachePath()
{
    return ToScriptString(GetTemporaryCachePath());
}
}

void RegisterApplicationBindings()
{
    NUVRO_REGISTER_SCRIPT_CALLS(ApplicationCalls, NUVRO_APPLICATION_APPLICATION_CALLS);
}
