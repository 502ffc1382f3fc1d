#include "Runtime/Application/Bindings/ApplicationBindings.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
using System::Ref;

Ref<System::String> ToScriptString(const core::string& text)
{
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
    RegisterInternalCall("NuvroEngine.Application::get_dataPath", &Application_Get_Custom_PropDataPath);
    RegisterInternalCall("NuvroEngine.Application::get_streamingAssetsPath", &Application_Get_Custom_PropStreamingAssetsPath);
    RegisterInternalCall("NuvroEngine.Application::get_persistentDataPath", &Application_Get_Custom_PropPersistentDataPath);
    RegisterInternalCall("NuvroEngine.Application::get_temporaryCachePath", &Application_Get_Custom_PropTemporaryCachePath);
}
