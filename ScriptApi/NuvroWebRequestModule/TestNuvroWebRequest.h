#pragma once
// Test support: a web request whose answer the test sets, counting starts and disposals.

#include <string>

#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequest.h"

namespace NuvroEngine::Networking
{
class TestNuvroWebRequest final : public NuvroWebRequest
{
public:
    Ref<AsyncOperation> SendWebRequest() override;
    bool isNetworkError() override { return networkError; }
    bool isHttpError() override { return httpError; }
    Ref<System::String> error() override { return errorText.empty() ? Ref<System::String>() : System::String::New(errorText); }
    Ref<System::String> downloadedText() override;
    void Dispose() override { ++disposals; }

    bool networkError = false;
    bool httpError = false;
    std::string errorText;
    std::string body;
    // Reading the body raises InvalidOperationException.
    bool bodyFails = false;
    int sends = 0;
    int disposals = 0;
};
} // namespace NuvroEngine::Networking
