#pragma once
// Test support: the script runtime with the web module's calls, the log calls and the
// scripts' random generator registered, the web module's scripted connection, and
// helpers to reach a script request's native request and run it to its end.

#include <gtest/gtest.h>

#include <string>

#include "Modules/NuvroWebRequest/Bindings/NuvroWebRequestBindings.h"
#include "Modules/NuvroWebRequest/NuvroWebRequest.h"
#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequest.h"

using ByteArrayForTests = ScriptRuntime::Array<uint8_t>;

inline ScriptRuntime::Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

// A scripted answer of status 200 with the body.
inline TestWebConnection::Response Body(const std::string& body)
{
    TestWebConnection::Response response;
    response.body = body;
    return response;
}

// The message of the script exception the body raises; "" when it returns.
template<typename Body>
std::string MessageRaisedBy(Body&& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        const auto* thrown = static_cast<const System::Exception*>(exception.GetException());
        return thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : std::string("(no message)");
    }
    return "";
}

// The runtime and the web module without a connection provider of its own.
class WebRequestScriptRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Web request script tests");
        RegisterNuvroWebRequestInternalCalls();
        RegisterScriptLogInternalCalls();
        RegisterRandomInternalCalls();
    }
    void TearDown() override
    {
        SetWebRequestRedirectResolver(nullptr);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    static ::NuvroWebRequest& Native(const ScriptRuntime::Ref<NuvroEngine::Networking::NuvroWebRequest>& request)
    {
        return *static_cast<::NuvroWebRequest*>(request->m_NativePtr.m_value);
    }

    WebRequestTestEnvironment m_Environment{0};
};

// With the web module's scripted connection as the provider.
class WebRequestScriptTest : public WebRequestScriptRuntimeTest
{
protected:
    bool Run(const ScriptRuntime::Ref<NuvroEngine::Networking::NuvroWebRequest>& request) { return m_Environment.Run(&Native(request), &m_Connection); }

    TestWebConnection m_Connection;
};
