/*
 * Calls the registered web request functions by name and checks what comes back against the native
 * objects behind the pointers. The fixture starts the script runtime, registers the calls and
 * lends a scripted connection and an environment with workers. A typical test creates a request
 * through the calls, begins it, lets the environment run it against the connection's prepared
 * answers and reads the state back through the calls. Script operations are let go before the
 * request itself is released.
 */
#include "Modules/NuvroWebRequest/Bindings/NuvroWebRequestBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Modules/NuvroWebRequest/UploadHandler.h"
#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequestAsyncOperation.h"

namespace
{
using ScriptRuntime::ExpectInternalCall;
using ScriptRuntime::Ref;
using ByteArray = ScriptRuntime::Array<uint8_t>;

// Signatures for the lookups done by Call. A System::IntPtr argument carries the native pointer of
// a request or handler, and the int32_t results of the Set calls are kWebResult codes.
typedef System::IntPtr CreateCall();
typedef void SelfCall(System::IntPtr);
typedef int32_t SetTextCall(System::IntPtr, Ref<System::String>);
typedef Ref<System::String> GetTextCall(System::IntPtr);
typedef ScriptingObjectPtr BeginCall(System::IntPtr);
typedef int64_t ResponseCodeCall(System::IntPtr);
typedef bool FlagCall(System::IntPtr);
typedef int32_t SetHandlerCall(System::IntPtr, System::IntPtr);
typedef Ref<System::String> CodeTextCall(int32_t);
typedef Ref<System::String> StatusTextCall(int64_t);
typedef Ref<ByteArray> BytesCall(System::IntPtr);

const char kRequest[] = "NuvroEngine.Networking.NuvroWebRequest::";

template<typename F>
F* Call(const std::string& name)
{
    return ExpectInternalCall<F>(name.c_str());
}

// Gives "" for an exception without a message, so a comparison with the expected text fails
// instead of dereferencing null.
std::string MessageOf(const ScriptRuntime::ScriptException& exception)
{
    const auto* thrown = static_cast<const System::Exception*>(exception.GetException());
    return thrown->m_Message.Get() != nullptr ? thrown->m_Message.Get()->ToUtf8() : "";
}

class WebRequestBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Web request binding tests");
        RegisterNuvroWebRequestInternalCalls();
    }
    void TearDown() override
    {
        // Registration installed a resolver that runs script code; null puts the native default
        // back before the domain it needs is shut down.
        SetWebRequestRedirectResolver(nullptr);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    // Returns a raw native pointer whose one reference belongs to the test, which has to end with
    // a Release call. The URL is set here, before BeginWebRequest, because the setters refuse a
    // request that has begun.
    System::IntPtr NewRequest(const std::string& url)
    {
        System::IntPtr request = Call<CreateCall>(std::string(kRequest) + "Create")();
        EXPECT_NE(request.m_value, nullptr);
        EXPECT_EQ(Call<SetTextCall>(std::string(kRequest) + "SetUrl")(request, System::String::New(url)), kWebResultOk);
        return request;
    }
    NuvroWebRequest& Native(System::IntPtr request) { return *static_cast<NuvroWebRequest*>(request.m_value); }

    // Before the environment, so that its workers, which may still be finishing a
    // request that ends on their thread, stop before the connection goes.
    TestWebConnection m_Connection;
    WebRequestTestEnvironment m_Environment{0};
};
} // namespace

TEST_F(WebRequestBindings, BeginningHandsScriptsAnOperationOnce)
{
    m_Connection.Script("http://a/", {});
    System::IntPtr request = NewRequest("http://a/");
    BeginCall* begin = Call<BeginCall>(std::string(kRequest) + "BeginWebRequest");
    ScriptingObjectPtr operation = begin(request);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(ScriptRuntime::GetObjectClass(operation)->FullName(), "NuvroEngine.Networking.NuvroWebRequestAsyncOperation");
    EXPECT_NE(static_cast<NuvroEngine::AsyncOperation*>(operation)->m_Ptr, 0);
    Ref<ScriptRuntime::Object> held(operation);

    // Begun twice: the script's error, and nothing changes.
    std::string message;
    // If begin returned normally, message would stay empty and the comparison below would fail.
    // Natively, CreateAsyncOperation gives null for a request that has an operation or is no
    // longer modifiable.
    try
    {
        begin(request);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        message = MessageOf(exception);
        EXPECT_EQ(ScriptRuntime::GetObjectClass(exception.GetException())->FullName(), "System.InvalidOperationException");
    }
    EXPECT_EQ(message, "NuvroWebRequest has already been sent; cannot begin sending the request again");
    // The setter answers a begun request with a code rather than an exception, and the URL it was
    // begun with stays.
    EXPECT_EQ(Call<SetTextCall>(std::string(kRequest) + "SetUrl")(request, System::String::New("http://b/")), kWebResultCannotModify);
    EXPECT_EQ(Call<GetTextCall>(std::string(kRequest) + "GetUrl")(request).Get()->ToUtf8(), "http://a/");
    EXPECT_FALSE(Call<FlagCall>(std::string(kRequest) + "get_isModifiable")(request));

    ASSERT_TRUE(m_Environment.Run(&Native(request), &m_Connection));
    EXPECT_TRUE(Call<FlagCall>(std::string(kRequest) + "get_isDone")(request));
    EXPECT_FALSE(Call<FlagCall>(std::string(kRequest) + "get_isNetworkError")(request));
    held = Ref<ScriptRuntime::Object>();
    Call<SelfCall>(std::string(kRequest) + "Release")(request);
}

TEST_F(WebRequestBindings, BeginningAnAbortedRequestGivesNothingAndRaisesNothing)
{
    // Abort records kWebResultAborted but leaves the state modifiable, so the end comes in Begin:
    // it finds the error, releases the operation, sets the network error state and schedules no
    // step.
    System::IntPtr request = NewRequest("http://a/");
    Call<SelfCall>(std::string(kRequest) + "Abort")(request);
    // Starts as a non-null value, so that the null checked below must have come from the call.
    ScriptingObjectPtr operation = reinterpret_cast<ScriptingObjectPtr>(1);
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { operation = Call<BeginCall>(std::string(kRequest) + "BeginWebRequest")(request); }), "");
    EXPECT_EQ(operation, nullptr);
    EXPECT_TRUE(Call<FlagCall>(std::string(kRequest) + "get_isNetworkError")(request));
    // The operation held a reference on the request; a count of 1 shows that it is gone and that
    // Begin took no reference for the step runner.
    EXPECT_EQ(Native(request).GetReferenceCount(), 1) << "the operation was let go";
    Call<SelfCall>(std::string(kRequest) + "Release")(request);
}

TEST_F(WebRequestBindings, TheResponseCodeIsTheLastHops)
{
    // Two exchanges make two response records, 301 and then 201, and the code is read from the
    // last one. Before the first exchange there is no record, which gives 0.
    m_Connection.ScriptRedirect("http://a/", 301, "http://b/");
    TestWebConnection::Response created;
    created.status = 201;
    m_Connection.Script("http://b/", created);
    System::IntPtr request = NewRequest("http://a/");
    ResponseCodeCall* responseCode = Call<ResponseCodeCall>(std::string(kRequest) + "get_responseCode");
    EXPECT_EQ(responseCode(request), 0) << "before any response";
    Ref<ScriptRuntime::Object> operation(Call<BeginCall>(std::string(kRequest) + "BeginWebRequest")(request));
    ASSERT_TRUE(m_Environment.Run(&Native(request), &m_Connection));
    EXPECT_EQ(responseCode(request), 201);
    operation = Ref<ScriptRuntime::Object>();
    Call<SelfCall>(std::string(kRequest) + "Release")(request);
}

TEST_F(WebRequestBindings, TextsOfCodesAndStatuses)
{
    // A code without a text gives a null string rather than an empty one, while a status without a
    // text still gets a readable fallback.
    CodeTextCall* errorText = Call<CodeTextCall>(std::string(kRequest) + "GetWebErrorString");
    EXPECT_EQ(errorText(0).Get(), nullptr);
    EXPECT_EQ(errorText(39).Get(), nullptr);
    EXPECT_EQ(errorText(10).Get()->ToUtf8(), "Generic/unknown HTTP error");
    EXPECT_EQ(Call<StatusTextCall>(std::string(kRequest) + "GetHTTPStatusString")(306).Get()->ToUtf8(), "Unknown HTTP status");
}

TEST_F(WebRequestBindings, HandlersAndTheirBytes)
{
    // A null handler raises NullReferenceException here, unlike the calls at the end of this test,
    // which raise ArgumentNullException.
    BytesCall* bytes = Call<BytesCall>("NuvroEngine.Networking.DownloadHandler::InternalGetByteArray");
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { bytes(System::IntPtr{nullptr}); }), "System.NullReferenceException");
    System::IntPtr handler = Call<System::IntPtr(ScriptingObjectPtr)>("NuvroEngine.Networking.DownloadHandlerBuffer::Create")(nullptr);
    EXPECT_EQ(bytes(handler).Get()->Length(), 0);
    static_cast<DownloadHandler*>(handler.m_value)->ReceiveData("abc", 3);
    Ref<ByteArray> copy = bytes(handler);
    ASSERT_EQ(copy.Get()->Length(), 3);
    EXPECT_EQ((*copy.Get())[2], 'c');

    Ref<ByteArray> body = ScriptRuntime::NewArray<uint8_t>(2);
    System::IntPtr upload = Call<System::IntPtr(ScriptingObjectPtr, Ref<ByteArray>)>("NuvroEngine.Networking.UploadHandlerRaw::Create")(nullptr, body);
    EXPECT_EQ(static_cast<UploadHandler*>(upload.m_value)->GetRemaining(), 2u);
    // A null array is accepted and makes a handler without data. Its Read gives -1, which differs
    // from the 0 of a handler that has been read to its end.
    System::IntPtr empty = Call<System::IntPtr(ScriptingObjectPtr, Ref<ByteArray>)>("NuvroEngine.Networking.UploadHandlerRaw::Create")(nullptr, Ref<ByteArray>());
    char sink = 0;
    EXPECT_EQ(static_cast<UploadHandler*>(empty.m_value)->Read(&sink, 1, 1), -1);

    System::IntPtr request = NewRequest("http://a/");
    // Each setter gives the request a reference of its own. Passing null as the upload handler
    // drops that one again, so upload is back to the test's single reference.
    EXPECT_EQ(Call<SetHandlerCall>(std::string(kRequest) + "SetDownloadHandler")(request, handler), kWebResultOk);
    EXPECT_EQ(Call<SetHandlerCall>(std::string(kRequest) + "SetUploadHandler")(request, upload), kWebResultOk);
    EXPECT_EQ(Call<SetHandlerCall>(std::string(kRequest) + "SetUploadHandler")(request, System::IntPtr{nullptr}), kWebResultOk);
    Call<SelfCall>(std::string(kRequest) + "Release")(request);
    // Releasing the request dropped its reference on the download handler; these calls drop the
    // ones that came from the Create calls, one for each handler.
    Call<SelfCall>("NuvroEngine.Networking.DownloadHandler::Release")(handler);
    Call<SelfCall>("NuvroEngine.Networking.UploadHandler::Release")(upload);
    Call<SelfCall>("NuvroEngine.Networking.UploadHandler::Release")(empty);

    // Every call on an object wants its native pointer.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { Call<SelfCall>(std::string(kRequest) + "Abort")(System::IntPtr{nullptr}); }), "System.ArgumentNullException");
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { Call<GetTextCall>("NuvroEngine.Networking.DownloadHandler::GetContentType")(System::IntPtr{nullptr}); }),
              "System.ArgumentNullException");
}

TEST_F(WebRequestBindings, RedirectsAreResolvedByTheScriptHelper)
{
    m_Connection.ScriptRedirect("http://a.test/form", 302, "/next");
    m_Connection.Script("http://a.test/next", {});
    System::IntPtr request = NewRequest("http://a.test/form");
    Ref<ScriptRuntime::Object> operation(Call<BeginCall>(std::string(kRequest) + "BeginWebRequest")(request));
    ASSERT_TRUE(m_Environment.Run(&Native(request), &m_Connection));
    EXPECT_EQ(Call<GetTextCall>(std::string(kRequest) + "GetUrl")(request).Get()->ToUtf8(), "http://a.test/next");
    EXPECT_TRUE(Call<FlagCall>(std::string(kRequest) + "get_isDone")(request));
    EXPECT_FALSE(Call<FlagCall>(std::string(kRequest) + "get_isNetworkError")(request));
    operation = Ref<ScriptRuntime::Object>();
    Call<SelfCall>(std::string(kRequest) + "Release")(request);

    // A helper that refuses the location: logged, and the request goes on with an empty
    // URL, which no transport serves.
    m_Connection.ScriptRedirect("http://b.test/", 301, "file:///etc/passwd");
    request = NewRequest("http://b.test/");
    // Opened after the request is made, so that the single record expected below is the failed
    // redirect's.
    LogCapture log;
    operation = Ref<ScriptRuntime::Object>(Call<BeginCall>(std::string(kRequest) + "BeginWebRequest")(request));
    ASSERT_TRUE(m_Environment.Run(&Native(request), &m_Connection));
    EXPECT_EQ(Call<GetTextCall>(std::string(kRequest) + "GetUrl")(request).Get()->ToUtf8(), "");
    EXPECT_TRUE(Call<FlagCall>(std::string(kRequest) + "get_isNetworkError")(request));
    ASSERT_EQ(log.Records().size(), 1u);
    // rfind with position 0 checks that the message starts with this text; the exception's own
    // wording after it is left open.
    EXPECT_EQ(log.Records()[0].message.rfind("NuvroWebRequest redirect failed: InvalidOperationException: ", 0), 0u) << log.Records()[0].message;
    operation = Ref<ScriptRuntime::Object>();
    Call<SelfCall>(std::string(kRequest) + "Release")(request);
}
