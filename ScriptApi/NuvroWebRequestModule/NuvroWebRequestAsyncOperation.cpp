/*
 * Gives scripts the way back from a running operation to its request: SendWebRequest fills
 * m_Request after the engine returns the operation, and webRequest() hands that reference out.
 */
#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequestAsyncOperation.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequest.h"

namespace NuvroEngine::Networking
{
NuvroWebRequestAsyncOperation::NuvroWebRequestAsyncOperation() = default;
NuvroWebRequestAsyncOperation::~NuvroWebRequestAsyncOperation() = default;
ScriptRuntime::Ref<NuvroWebRequest> NuvroWebRequestAsyncOperation::webRequest()
{
    return m_Request;
}
} // namespace NuvroEngine::Networking

NUVRO_SCRIPT_CLASS(NuvroEngine::Networking::NuvroWebRequestAsyncOperation, NuvroEngine::AsyncOperation, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine.Networking",
                   "NuvroWebRequestAsyncOperation")
{
    // Registered as a field, so the runtime knows of the reference the operation holds to its
    // request.
    c.Field("request", &NuvroEngine::Networking::NuvroWebRequestAsyncOperation::m_Request);
    c.Method("get_webRequest", &NuvroEngine::Networking::NuvroWebRequestAsyncOperation::webRequest);
}
