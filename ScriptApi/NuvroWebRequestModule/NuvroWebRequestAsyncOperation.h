#pragma once
// The operation a begun web request hands scripts: an AsyncOperation over the native
// request's operation, with the request that made it.

#include "ScriptApi/CoreModule/EngineCallbacks.h"

namespace NuvroEngine::Networking
{
class NuvroWebRequest;

class NuvroWebRequestAsyncOperation : public NuvroEngine::AsyncOperation
{
public:
    NuvroWebRequestAsyncOperation();
    ~NuvroWebRequestAsyncOperation() override;
    ScriptRuntime::Ref<NuvroWebRequest> webRequest();

    ScriptRuntime::Ref<NuvroWebRequest> m_Request;
};
} // namespace NuvroEngine::Networking
