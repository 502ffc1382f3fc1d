#include "ScriptApi/NuvroWebRequestModule/TestNuvroWebRequest.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::Networking
{
Ref<AsyncOperation> TestNuvroWebRequest::SendWebRequest()
{
    ++sends;
    return ScriptRuntime::New<AsyncOperation>();
}

Ref<System::String> TestNuvroWebRequest::downloadedText()
{
    if (bodyFails)
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "the download handler is gone");
    return System::String::New(body);
}
} // namespace NuvroEngine::Networking

NUVRO_SCRIPT_CLASS(NuvroEngine::Networking::TestNuvroWebRequest, NuvroEngine::Networking::NuvroWebRequest, "NuvroEngine.NuvroWebRequestModule.TestSupport.dll",
                   "NuvroEngine.Networking", "TestNuvroWebRequest")
{
}
