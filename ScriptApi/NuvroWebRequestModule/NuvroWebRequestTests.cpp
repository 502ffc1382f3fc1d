// The script web request over the engine's own calls and the web module's scripted
// connection: setters and their guards, errors and bodies, handlers and disposal.

#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/NuvroWebRequest/Bindings/NuvroWebRequestBindings.h"
#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Modules/NuvroWebRequest/NuvroWebRequest.h"
#include "Modules/NuvroWebRequest/UploadHandler.h"
#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/NuvroWebRequestModule/WebRequestScriptTestFixture.h"

namespace
{
using ScriptDownloadHandler = NuvroEngine::Networking::DownloadHandler;
using ScriptUploadHandler = NuvroEngine::Networking::UploadHandler;
using ScriptUploadHandlerRaw = NuvroEngine::Networking::UploadHandlerRaw;
using ScriptRuntime::Ref;
using ScriptRuntime::ScriptExceptionRaisedBy;
using ScriptRequest = NuvroEngine::Networking::NuvroWebRequest;



using WebRequestScript = WebRequestScriptTest;
} // namespace

// Covers both routes through set_method: known verbs are sent by number and others as custom text,
// with the letter case ignored.
TEST_F(WebRequestScript, MethodsByName)
{
    struct Case
    {
        const char* verb;
        int32_t method;
        const char* custom;
    };
    // Mixed case is deliberate in the input: "Get" and "head" must still find their numbers, and
    // "patch" must arrive upper-cased as "PATCH".
    const Case cases[] = {
        {"post", kWebMethodPost, ""}, {"Get", kWebMethodGet, ""}, {"PUT", kWebMethodPut, ""}, {"head", kWebMethodHead, ""}, {"patch", kWebMethodCustom, "PATCH"},
    };
    for (const Case& c : cases)
    {
        // A fresh request for each verb, so no case can pass on a method left behind by the one
        // before.
        Ref<ScriptRequest> request = ScriptRuntime::New<ScriptRequest>(Text("http://a.test/"), Text(c.verb));
        EXPECT_EQ(Native(request).GetMethod(), c.method) << c.verb;
        EXPECT_EQ(Native(request).GetCustomMethod(), c.custom) << c.verb;
        request->Dispose();
    }
    Ref<ScriptRequest> request = ScriptRuntime::New<ScriptRequest>(Text("http://a.test/"), Text("GET"));
    // Empty and null are refused alike, before the engine is asked anything.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_method(Text("")); }), "System.ArgumentException");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_method(Ref<System::String>()); }), "System.ArgumentException");
    request->Dispose();
}

// Every guarded setter must raise once the request is sent, and the values set earlier must
// survive the attempts.
TEST_F(WebRequestScript, ASentRequestRefusesChangesAndKeepsItsValues)
{
    m_Connection.Script("http://a.test/x", {});
    Ref<ScriptRequest> request = ScriptRequest::Get(Text("http://a.test/x"));
    Ref<ScriptDownloadHandler> download = request->downloadHandler();
    Ref<NuvroEngine::AsyncOperation> operation = request->SendWebRequest();
    ASSERT_NE(operation.Get(), nullptr);
    // SendWebRequest has to link the operation to the very object it was called on, so the
    // pointers are compared.
    EXPECT_EQ(static_cast<NuvroEngine::Networking::NuvroWebRequestAsyncOperation*>(operation.Get())->m_Request.Get(), request.Get());

    const char* kInvalid = "System.InvalidOperationException";
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_url(Text("http://b.test/")); }), kInvalid);
    // POST and PATCH take different paths, InternalSetMethod and InternalSetCustomMethod, and each
    // has its own guard to test.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_method(Text("POST")); }), kInvalid);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_method(Text("PATCH")); }), kInvalid);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_chunked(true); }), kInvalid);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->SetRequestHeader(Text("A"), Text("b")); }), kInvalid);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_downloadHandler(Ref<ScriptDownloadHandler>()); }), kInvalid);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_uploadHandler(Ref<ScriptUploadHandler>(ScriptRuntime::New<ScriptUploadHandlerRaw>(Ref<ByteArrayForTests>()).Get())); }),
              kInvalid);
    // Sending has no guard on the script side, so this message comes from the engine's begin call.
    EXPECT_EQ(MessageRaisedBy([&] { request->SendWebRequest(); }), "NuvroWebRequest has already been sent; cannot begin sending the request again");

    // Reads back both sides: the native request for method and headers, the script object for the
    // handler references, which must not have moved when the setters raised.
    EXPECT_EQ(request->url()->ToUtf8(), "http://a.test/x");
    EXPECT_EQ(Native(request).GetMethod(), kWebMethodGet);
    EXPECT_FALSE(Native(request).GetRequestHeaders().Has("A"));
    EXPECT_EQ(request->downloadHandler().Get(), download.Get());
    EXPECT_EQ(request->uploadHandler().Get(), nullptr);
    // Ownership flags are plain script-side fields with no guard, so they can still change after
    // sending.
    request->set_ownsDownloadHandler(false);
    request->set_ownsUploadHandler(false);
    request->set_ownsCertificateHandler(false);
    EXPECT_FALSE(request->ownsDownloadHandler() || request->ownsUploadHandler() || request->ownsCertificateHandler());

    ASSERT_TRUE(Run(request));
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->error().Get(), nullptr) << "a success has no error";
    operation = nullptr;
    request->Dispose();
    // The request gave up ownership above, so its Dispose leaves the download handler alone and
    // the test disposes it.
    download->Dispose();
}

// Separates the two layers: null and empty arguments raise ArgumentException on the script side,
// while reserved or malformed names get that far and come back with the engine's message.
TEST_F(WebRequestScript, HeadersAreCheckedBeforeAndByTheEngine)
{
    Ref<ScriptRequest> request = ScriptRuntime::New<ScriptRequest>(Text("http://a.test/"), Text("GET"));
    // The three spellings of Host check that reserved names are matched without regard to case.
    for (const char* reserved : {"Host", "host", "HOST", "sec-fetch-mode", "Sec-Fetch-Site", "Proxy-Authorization", "X-Nuvro-Version", "content-length"})
        EXPECT_EQ(MessageRaisedBy([&] { request->SetRequestHeader(Text(reserved), Text("x")); }), "Cannot override system-specified headers") << reserved;
    // The space in the name is what makes it invalid.
    EXPECT_EQ(MessageRaisedBy([&] { request->SetRequestHeader(Text("a b"), Text("x")); }), "Header name contains invalid characters");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->SetRequestHeader(Text(""), Text("x")); }), "System.ArgumentException");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->SetRequestHeader(Ref<System::String>(), Text("x")); }), "System.ArgumentException");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->SetRequestHeader(Text("A"), Ref<System::String>()); }), "System.ArgumentException");
    // An empty value is accepted where a null one is not, and the header must really be stored, as
    // the next check shows.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->SetRequestHeader(Text("Empty"), Text("")); }), "");
    EXPECT_TRUE(Native(request).GetRequestHeaders().Has("Empty"));
    request->Dispose();
}

// The two lookups are static and need no request, so codes can be tried directly.
TEST_F(WebRequestScript, ErrorTextsOfCodesAndStatuses)
{
    struct Case
    {
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {2, "Unknown Error"},
        {7, "Cannot resolve destination host"},
        {17, "Request aborted"},
        {30, "Encountered invalid redirect (missing Location header?)"},
        {34, "Cannot override system-specified headers"},
        {38, "No Internet Connection"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptRequest::GetWebErrorString(c.code)->ToUtf8(), c.text) << c.code;
    // These codes have no text and give a null reference. 39 lies just past 38, the highest code
    // in the table above.
    for (int32_t code : {0, 1, 39})
        EXPECT_EQ(ScriptRequest::GetWebErrorString(code).Get(), nullptr) << code;
    EXPECT_EQ(ScriptRequest::GetHTTPStatusString(418)->ToUtf8(), "I'm a teapot");
}

// Contrasts the two ways a request can fail: a server that answers with an error status, and a
// connection that never gets an answer.
TEST_F(WebRequestScript, ErrorsOfEndedRequests)
{
    TestWebConnection::Response missing;
    missing.status = 404;
    missing.body = "no such page";
    m_Connection.Script("http://a.test/missing", missing);
    TestWebConnection::Response unresolved;
    // A platform error in place of a status makes the scripted connection fail, and the engine
    // turns it into the text expected below.
    unresolved.platformError = -1003;
    m_Connection.Script("http://nowhere.test/", unresolved);

    Ref<ScriptRequest> notFound = ScriptRequest::Get(Text("http://a.test/missing"));
    Ref<NuvroEngine::AsyncOperation> first = notFound->SendWebRequest();
    ASSERT_TRUE(Run(notFound));
    EXPECT_TRUE(notFound->isHttpError());
    EXPECT_FALSE(notFound->isNetworkError());
    EXPECT_EQ(notFound->responseCode(), 404);
    EXPECT_EQ(notFound->error()->ToUtf8(), "HTTP error 404: Not Found");
    // The body of an error response is still delivered to the download handler.
    EXPECT_EQ(notFound->downloadedText()->ToUtf8(), "no such page");

    Ref<ScriptRequest> nowhere = ScriptRequest::Get(Text("http://nowhere.test/"));
    Ref<NuvroEngine::AsyncOperation> second = nowhere->SendWebRequest();
    ASSERT_TRUE(Run(nowhere));
    EXPECT_TRUE(nowhere->isNetworkError());
    EXPECT_EQ(nowhere->error()->ToUtf8(), "Cannot resolve destination host");
    // Both operations refer to their requests through m_Request and are let go before those are
    // disposed.
    first = nullptr;
    second = nullptr;
    notFound->Dispose();
    nowhere->Dispose();
}

// Checks how the buffer handler picks an encoding from the Content-Type header, and when it warns
// about one it cannot use.
TEST_F(WebRequestScript, BodiesDecodeWithTheirCharset)
{
    struct Case
    {
        const char* contentType;
        std::string body;
        std::u16string text;
        bool warns;
    };
    // The length is given because the bytes contain zeros; without it the string would end after
    // "h". Read as little-endian pairs the six bytes are U+0068, U+0069 and U+00E9.
    const std::string utf16("h\0i\0\xE9\0", 6);
    // The utf-16 rows vary case, spacing, quotes and position of the parameter. An unknown charset
    // and a stray character after the closing quote both fall back to UTF-8 with a warning, so C3
    // A9 still reads as U+00E9. A charset without a value falls back silently.
    const Case cases[] = {
        {"", "", u"", false},
        {"text/plain", "caf\xC3\xA9", u"caf\u00E9", false},
        {"text/plain; charset=utf-16", utf16, u"hi\u00E9", false},
        {"text/plain; CHARSET = \"UTF-16\"", utf16, u"hi\u00E9", false},
        {"text/plain; format=flowed; charset=\"utf-16\"", utf16, u"hi\u00E9", false},
        {"text/plain;charset='utf-16'", utf16, u"hi\u00E9", false},
        {"text/html; charset=ISO-8859-1", "caf\xE9", u"caf\u00E9", false},
        {"text/plain; charset=no-such-charset", "caf\xC3\xA9", u"caf\u00E9", true},
        {"text/plain; charset=\"utf-16\"x", "caf\xC3\xA9", u"caf\u00E9", true},
        {"text/plain; charset", "ok", u"ok", false},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // Each case gets a URL of its own, ending in 0, 1, 2 and so on, so its scripted response
        // cannot be mixed up with another's.
        const std::string url = "http://a.test/" + std::to_string(index++);
        TestWebConnection::Response response;
        response.body = c.body;
        // A case without a content type sends no such header at all, rather than one with no
        // value.
        if (*c.contentType != '\0')
            response.headers.push_back({"Content-Type", c.contentType});
        m_Connection.Script(url, response);
        Ref<ScriptRequest> request = ScriptRequest::Get(Text(url));
        Ref<NuvroEngine::AsyncOperation> operation = request->SendWebRequest();
        ASSERT_TRUE(Run(request)) << c.contentType;
        // Capturing starts after the run, so only what decoding the text logs is counted. The text
        // is read once, and a bad charset must give exactly one record.
        LogCapture log;
        EXPECT_EQ(std::u16string(request->downloadHandler()->text()->View()), c.text) << c.contentType;
        EXPECT_EQ(log.Records().size(), c.warns ? 1u : 0u) << c.contentType;
        operation = nullptr;
        request->Dispose();
    }
}

// Follows two download handlers through disposal, one released from ownership beforehand and one
// still owned.
TEST_F(WebRequestScript, DisposalAndTheHandlersItOwns)
{
    m_Connection.Script("http://a.test/body", Body("abc"));
    Ref<ScriptRequest> request = ScriptRequest::Get(Text("http://a.test/body"));
    Ref<ScriptDownloadHandler> kept = request->downloadHandler();
    Ref<NuvroEngine::AsyncOperation> operation = request->SendWebRequest();
    ASSERT_TRUE(Run(request));
    operation = nullptr;
    // Must be cleared before Dispose, which reads the flag to decide whether the handler goes too.
    request->set_ownsDownloadHandler(false);
    request->Dispose();
    EXPECT_EQ(request->m_NativePtr.m_value, nullptr);
    EXPECT_EQ(kept->text()->ToUtf8(), "abc") << "a handler the request does not own outlives it";
    // The native pointer is already null, so the second call has nothing left to release.
    request->Dispose();

    Ref<ScriptRequest> owning = ScriptRequest::Get(Text("http://a.test/"));
    Ref<ScriptDownloadHandler> owned = owning->downloadHandler();
    owning->Dispose();
    // The owned handler was disposed with its request, which cleared its native pointer. The
    // object itself remains, and using it raises an error rather than reading released memory.
    EXPECT_EQ(owned->m_NativePtr.m_value, nullptr);
    EXPECT_EQ(MessageRaisedBy([&] { owned->data(); }), "DownloadHandler has already been destroyed");
    // Disposing a handler that its request has already disposed must be harmless.
    owned->Dispose();
    kept->Dispose();
}

// Pins the difference between null and empty data that Post depends on when it turns an empty form
// body into null.
TEST_F(WebRequestScript, RawUploadData)
{
    // An array that exists but holds nothing is refused.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { ScriptRuntime::New<ScriptUploadHandlerRaw>(ScriptRuntime::NewArray<uint8_t>(0)); }), "System.ArgumentException");
    Ref<ScriptUploadHandlerRaw> none = ScriptRuntime::New<ScriptUploadHandlerRaw>(Ref<ByteArrayForTests>());
    ASSERT_NE(none->m_NativePtr.m_value, nullptr);
    // Null data still creates a native handler, one with zero bytes to send.
    EXPECT_EQ(static_cast<::UploadHandler*>(none->m_NativePtr.m_value)->GetRemaining(), 0u);
    none->set_contentType(Text("text/csv"));
    none->Dispose();
    // The second Dispose checks that a handler can be disposed again once its native pointer is
    // gone.
    none->Dispose();
    EXPECT_EQ(none->m_NativePtr.m_value, nullptr);
}

// The base class accepts no certificate by itself, and a new request does not have such a handler
// attached.
TEST_F(WebRequestScript, TheBaseCertificateHandlerRejects)
{
    Ref<NuvroEngine::Networking::CertificateHandler> handler = ScriptRuntime::New<NuvroEngine::Networking::CertificateHandler>();
    // The array's content plays no part in the expectation; the base handler is expected to answer
    // false.
    EXPECT_FALSE(handler->ValidateCertificateNative(ScriptRuntime::NewArray<uint8_t>(4)));
    Ref<ScriptRequest> request = ScriptRuntime::New<ScriptRequest>(Text("https://a.test/"), Text("GET"));
    EXPECT_EQ(request->certificateHandler().Get(), nullptr) << "requests rely on the TLS layer's own verification";
    request->Dispose();
}

// One redirect that must be followed and one that must be refused, both going through script-side
// URL resolution.
TEST_F(WebRequestScript, RedirectsFollowRelativeLocationsOverTheScriptHelper)
{
    // "next?x=1" replaces the last segment of /dir/form, giving /dir/next?x=1, which is scripted
    // on the next line.
    m_Connection.ScriptRedirect("http://a.test/dir/form", 302, "next?x=1");
    m_Connection.Script("http://a.test/dir/next?x=1", Body("there"));
    // Leads from http to a file URL, which must not be followed.
    m_Connection.ScriptRedirect("http://a.test/steal", 302, "file:///etc/passwd");

    Ref<ScriptRequest> request = ScriptRequest::Get(Text("http://a.test/dir/form"));
    Ref<NuvroEngine::AsyncOperation> operation = request->SendWebRequest();
    ASSERT_TRUE(Run(request));
    EXPECT_EQ(request->url()->ToUtf8(), "http://a.test/dir/next?x=1");
    EXPECT_EQ(request->downloadedText()->ToUtf8(), "there");
    operation = nullptr;
    request->Dispose();

    LogCapture log;
    Ref<ScriptRequest> refused = ScriptRequest::Get(Text("http://a.test/steal"));
    operation = refused->SendWebRequest();
    ASSERT_TRUE(Run(refused));
    EXPECT_TRUE(refused->isNetworkError()) << "a refused redirect ends the request with an error";
    // Only the presence of an error text is checked, not its wording.
    EXPECT_NE(refused->error().Get(), nullptr);
    operation = nullptr;
    refused->Dispose();
}

TEST_F(WebRequestScript, ARequestWithoutTheEngineFailsOnItsFirstSetter)
{
    // Created without arguments, so neither ctor overload has run and no native request was made.
    // The setter must raise, whatever the exception type, and Dispose must still cope with the
    // object.
    Ref<ScriptRequest> empty = ScriptRuntime::New<ScriptRequest>();
    EXPECT_NE(ScriptExceptionRaisedBy([&] { empty->set_url(Text("http://a.test/")); }), "");
    empty->Dispose();
}
