/*
 * Drives an engine-side web request through script calls, each instance holding the native request
 * in m_NativePtr. The constructor creates that native request first, because the setters all pass
 * it on. A setter checks its arguments where it has rules for them, asks the engine whether the
 * request is still modifiable, makes the call and hands the result code to RaiseForCode, which
 * raises for anything but zero. Sending goes straight to the engine, and state is read back from
 * it rather than cached. Dispose releases owned handlers and then the native request. The blocks
 * at the end register the class and its method enum with the script runtime.
 */
#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequest.h"

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/NuvroWebRequestCalls.h"
#include "ScriptApi/NuvroWebRequestModule/WebForm.h"
#include "ScriptApi/NuvroWebRequestModule/WebRequestUtils.h"
#include "ScriptApi/NuvroWebRequestModule/WebTranscoder.h"

namespace NuvroEngine::Networking
{
namespace
{
using ScriptRuntime::ScriptCall;
#define NUVRO_REQUEST_CALL(name) "NuvroEngine.Networking.NuvroWebRequest::" name

// One set of call objects serves every request. The calls that act on a request take its native
// pointer first; Create and the two text lookups, GetWebErrorString and GetHTTPStatusString, take
// none, so the static methods can use those lookups without a request.
ScriptCall<NuvroWebRequestCalls::Create> s_Create;
ScriptCall<NuvroWebRequestCalls::Release> s_Release;
ScriptCall<NuvroWebRequestCalls::BeginWebRequest> s_BeginWebRequest;
ScriptCall<NuvroWebRequestCalls::Abort> s_Abort;
ScriptCall<NuvroWebRequestCalls::SetMethod> s_SetMethod;
ScriptCall<NuvroWebRequestCalls::SetCustomMethod> s_SetCustomMethod;
ScriptCall<NuvroWebRequestCalls::GetError> s_GetError;
ScriptCall<NuvroWebRequestCalls::GetUrl> s_GetUrl;
ScriptCall<NuvroWebRequestCalls::SetUrl> s_SetUrl;
ScriptCall<NuvroWebRequestCalls::get_responseCode> s_GetResponseCode;
ScriptCall<NuvroWebRequestCalls::get_isModifiable> s_IsModifiable;
ScriptCall<NuvroWebRequestCalls::get_isDone> s_IsDone;
ScriptCall<NuvroWebRequestCalls::get_isNetworkError> s_IsNetworkError;
ScriptCall<NuvroWebRequestCalls::get_isHttpError> s_IsHttpError;
ScriptCall<NuvroWebRequestCalls::get_downloadedBytes> s_GetDownloadedBytes;
ScriptCall<NuvroWebRequestCalls::SetChunked> s_SetChunked;
ScriptCall<NuvroWebRequestCalls::InternalSetRequestHeader> s_SetRequestHeader;
ScriptCall<NuvroWebRequestCalls::SetUploadHandler> s_SetUploadHandler;
ScriptCall<NuvroWebRequestCalls::SetDownloadHandler> s_SetDownloadHandler;
ScriptCall<NuvroWebRequestCalls::GetWebErrorString> s_GetWebErrorString;
ScriptCall<NuvroWebRequestCalls::GetHTTPStatusString> s_GetHTTPStatusString;
#undef NUVRO_REQUEST_CALL

// Relative URLs are taken relative to this machine.
const char kBaseUrl[] = "http://localhost/";

// Does not return, so a guard that calls it needs no return of its own: the engine call below a
// failed guard is not reached.
[[noreturn]] void RaiseInvalidOperation(std::string_view message)
{
    ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", message);
}

// Setters pass the engine's result straight in. Zero means success and falls through; any other
// code becomes an InvalidOperationException whose message is the engine's text for it, for example
// "Cannot override system-specified headers" for 34.
void RaiseForCode(int32_t code)
{
    if (code == 0)
        return;
    Ref<System::String> message = s_GetWebErrorString(code);
    RaiseInvalidOperation(System::String::Utf8Of(message));
}

bool IsNullOrEmpty(const Ref<System::String>& text)
{
    // The null test has to come first, since Length is read through the reference.
    return text.Get() == nullptr || text->Length() == 0;
}
} // namespace

NuvroWebRequest::~NuvroWebRequest()
{
    // The handlers are script objects with finalisers of their own.
    try
    {
        // A destructor is noexcept by default, so an exception escaping from the engine calls
        // would end the program; it is swallowed here instead. Dispose may already have run, in
        // which case DestroyNative finds a null pointer and does nothing.
        DestroyNative();
    }
    catch (...)
    {
    }
}

void NuvroWebRequest::ctor(Ref<System::String> url, Ref<System::String> method)
{
    // Must precede the two setters below, which ask this native request whether it is modifiable
    // and then store their values in it.
    m_NativePtr = s_Create();
    // Ownership is on by default, so Dispose takes the handlers along unless a script clears a
    // flag first.
    m_OwnsCertificateHandler = true;
    m_OwnsDownloadHandler = true;
    m_OwnsUploadHandler = true;
    set_url(url);
    set_method(method);
}

void NuvroWebRequest::ctor(Ref<System::String> url, Ref<System::String> method, Ref<DownloadHandler> downloadHandler, Ref<UploadHandler> uploadHandler)
{
    // The handlers go in last because their setters need the native request that this call
    // creates. Either handler may be null.
    ctor(url, method);
    set_downloadHandler(downloadHandler);
    set_uploadHandler(uploadHandler);
}

Ref<NuvroWebRequest> NuvroWebRequest::Get(Ref<System::String> url)
{
    // The buffer handler is rewrapped as a Ref to its base type to match the constructor's
    // parameter. The empty upload handler reaches the engine as a null pointer.
    return ScriptRuntime::New<NuvroWebRequest>(url, System::String::New("GET"), Ref<DownloadHandler>(ScriptRuntime::New<DownloadHandlerBuffer>().Get()),
                                               Ref<UploadHandler>());
}

Ref<NuvroWebRequest> NuvroWebRequest::Post(Ref<System::String> url, Ref<WebForm> formData)
{
    // Uses the constructor without handlers; both are attached below, once the body is known.
    Ref<NuvroWebRequest> request = ScriptRuntime::New<NuvroWebRequest>(url, System::String::New("POST"));
    Ref<ByteArray> body;
    if (formData.Get() != nullptr)
    {
        body = formData->data();
        // UploadHandlerRaw raises ArgumentException for an array of length zero but accepts null,
        // so an empty form has to become a null body before the handler is made.
        if (body->Length() == 0)
            body = nullptr;
    }
    // Attached even when the body is null, so a POST without a form still has an upload handler,
    // one with nothing to send.
    request->set_uploadHandler(Ref<UploadHandler>(ScriptRuntime::New<UploadHandlerRaw>(body).Get()));
    request->set_downloadHandler(Ref<DownloadHandler>(ScriptRuntime::New<DownloadHandlerBuffer>().Get()));
    if (formData.Get() != nullptr)
    {
        Ref<System::Collections::Generic::Dictionary<Ref<System::String>, Ref<System::String>>> headers = formData->headers();
        // The form's own headers pass through the same checks as a script's, so a null value or a
        // name the engine refuses raises out of Post.
        for (const auto& entry : headers->Entries())
            request->SetRequestHeader(entry.key, entry.value);
    }
    return request;
}

Ref<System::String> NuvroWebRequest::EscapeUrlText(Ref<System::String> text, Ref<System::Text::Encoding> encoding)
{
    // The order of these checks decides the result: null text gives null, empty text gives the
    // empty string even without an encoding, and only non-empty text with a null encoding gives
    // null for the encoding's sake.
    if (text.Get() == nullptr)
        return nullptr;
    if (text->Length() == 0)
        return System::String::Empty();
    if (encoding.Get() == nullptr)
        return nullptr;
    // Escaping works on bytes, so the encoding decides which bytes a non-ASCII character turns
    // into before they are escaped.
    Ref<ByteArray> escaped = NuvroEngine::WebTranscoder::UrlEncode(encoding->GetBytes(text));
    return encoding->GetString(escaped);
}

Ref<System::String> NuvroWebRequest::UnescapeUrlText(Ref<System::String> text)
{
    return UnescapeUrlText(text, System::Text::Encoding::UTF8());
}

Ref<System::String> NuvroWebRequest::UnescapeUrlText(Ref<System::String> text, Ref<System::Text::Encoding> encoding)
{
    if (text.Get() == nullptr)
        return text;
    const std::u16string_view chars = text->View();
    // '+' is looked for as well as '%', since URL-encoded form text writes a space that way. Text
    // with neither skips the byte round trip and never touches the encoding.
    if (chars.find(u'%') == std::u16string_view::npos && chars.find(u'+') == std::u16string_view::npos)
        return text;
    Ref<ByteArray> decoded = NuvroEngine::WebTranscoder::UrlDecode(encoding->GetBytes(text));
    return encoding->GetString(decoded);
}

Ref<AsyncOperation> NuvroWebRequest::SendWebRequest()
{
    // There is no isModifiable check here: a second send is turned down by the engine call itself,
    // which raises its own message. The result is cast because the engine call does not return the
    // script operation's type.
    Ref<NuvroWebRequestAsyncOperation> operation(static_cast<NuvroWebRequestAsyncOperation*>(s_BeginWebRequest(m_NativePtr)));
    // Links the operation back to its request, which is what webRequest() returns. A null
    // operation has nothing to link and is handed on as null.
    if (operation.Get() != nullptr)
        operation->m_Request = Ref<NuvroWebRequest>(this);
    return Ref<AsyncOperation>(operation.Get());
}

void NuvroWebRequest::Abort()
{
    s_Abort(m_NativePtr);
}

void NuvroWebRequest::Dispose()
{
    // Handlers go first, then the native request. The handler references are not cleared, so a
    // second Dispose calls Dispose again on the handlers it owns, while DestroyNative returns at
    // once.
    DisposeHandlers();
    DestroyNative();
}

void NuvroWebRequest::DisposeHandlers()
{
    // A handler is disposed only if it is set and its flag is still true. One whose flag was
    // cleared stays usable, and disposing it is then up to whoever holds it.
    if (m_DownloadHandler.Get() != nullptr && m_OwnsDownloadHandler)
        m_DownloadHandler->Dispose();
    if (m_UploadHandler.Get() != nullptr && m_OwnsUploadHandler)
        m_UploadHandler->Dispose();
    if (m_CertificateHandler.Get() != nullptr && m_OwnsCertificateHandler)
        m_CertificateHandler->Dispose();
}

void NuvroWebRequest::DestroyNative()
{
    // Lets Dispose run twice, and the destructor run after Dispose, without releasing the native
    // request again.
    if (m_NativePtr.m_value == nullptr)
        return;
    s_Abort(m_NativePtr);
    // The member is cleared before the release, so this object no longer points at the native
    // request while it is being released, nor if the release raises.
    System::IntPtr held = m_NativePtr;
    m_NativePtr.m_value = nullptr;
    s_Release(held);
}

Ref<System::String> NuvroWebRequest::url()
{
    return s_GetUrl(m_NativePtr);
}

void NuvroWebRequest::set_url(Ref<System::String> value)
{
    // The value is resolved before the modifiable check in InternalSetUrl, so a URL that cannot be
    // resolved raises its own error even on a sent request.
    InternalSetUrl(NuvroEngineInternal::WebRequestUtils::MakeInitialUrl(value, System::String::New(kBaseUrl)));
}

void NuvroWebRequest::InternalSetUrl(Ref<System::String> url)
{
    if (!isModifiable())
        RaiseInvalidOperation("URL cannot be set after the request has been sent");
    RaiseForCode(s_SetUrl(m_NativePtr, url));
}

void NuvroWebRequest::set_method(Ref<System::String> value)
{
    if (IsNullOrEmpty(value))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "A request's method must be neither null nor empty");
    // Works on a copy and shifts only a to z, so the result does not depend on a locale and other
    // characters stay as they are. "patch" becomes "PATCH", matches none of the four names below
    // and goes to the engine as a custom verb.
    std::u16string upper(value->View());
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    if (upper == u"GET")
        InternalSetMethod(NuvroWebRequestMethod::Get);
    else if (upper == u"POST")
        InternalSetMethod(NuvroWebRequestMethod::Post);
    else if (upper == u"PUT")
        InternalSetMethod(NuvroWebRequestMethod::Put);
    else if (upper == u"HEAD")
        InternalSetMethod(NuvroWebRequestMethod::Head);
    else
        InternalSetCustomMethod(System::String::NewUtf16(upper));
}

void NuvroWebRequest::InternalSetMethod(NuvroWebRequestMethod method)
{
    if (!isModifiable())
        RaiseInvalidOperation("Method cannot be set after the request has been sent");
    // The enum crosses to the engine as its number, so the enumerators' values have to agree with
    // the engine's numbering.
    RaiseForCode(s_SetMethod(m_NativePtr, static_cast<int32_t>(method)));
}

void NuvroWebRequest::InternalSetCustomMethod(Ref<System::String> verb)
{
    if (!isModifiable())
        RaiseInvalidOperation("Method cannot be set after the request has been sent");
    RaiseForCode(s_SetCustomMethod(m_NativePtr, verb));
}

void NuvroWebRequest::set_chunked(bool value)
{
    if (!isModifiable())
        RaiseInvalidOperation("Chunked transfer cannot be set after the request has been sent");
    RaiseForCode(s_SetChunked(m_NativePtr, value));
}

void NuvroWebRequest::SetRequestHeader(Ref<System::String> name, Ref<System::String> value)
{
    // Arguments are checked before state, so a bad name or value raises ArgumentException even on
    // a sent request. An empty value is allowed; only null is refused.
    if (IsNullOrEmpty(name))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "A request header needs a name that is neither null nor empty");
    if (value.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "A request header needs a value that is not null");
    if (!isModifiable())
        RaiseInvalidOperation("Request headers cannot be set after the request has been sent");
    // Reserved names and invalid characters are left to the engine, whose code comes back as an
    // InvalidOperationException.
    RaiseForCode(s_SetRequestHeader(m_NativePtr, name, value));
}

void NuvroWebRequest::set_downloadHandler(Ref<DownloadHandler> value)
{
    if (!isModifiable())
        RaiseInvalidOperation("The download handler cannot be changed after the request has been sent");
    // A null handler is passed as a null native pointer, which detaches the current one.
    RaiseForCode(s_SetDownloadHandler(m_NativePtr, value.Get() != nullptr ? value->m_NativePtr : System::IntPtr{nullptr}));
    // Stored only once the engine has accepted the handler, so after a raised error the member
    // still names the handler in use. The replaced handler is not disposed.
    m_DownloadHandler = value;
}

void NuvroWebRequest::set_uploadHandler(Ref<UploadHandler> value)
{
    if (!isModifiable())
        RaiseInvalidOperation("The upload handler cannot be changed after the request has been sent");
    RaiseForCode(s_SetUploadHandler(m_NativePtr, value.Get() != nullptr ? value->m_NativePtr : System::IntPtr{nullptr}));
    // As with the download handler, the reference changes only after the engine has taken the new
    // one.
    m_UploadHandler = value;
}

bool NuvroWebRequest::isModifiable()
{
    // Asked of the engine each time, which is why the setters notice that a request was sent
    // without any flag being kept here.
    return s_IsModifiable(m_NativePtr);
}

bool NuvroWebRequest::isDone()
{
    return s_IsDone(m_NativePtr);
}

bool NuvroWebRequest::isNetworkError()
{
    return s_IsNetworkError(m_NativePtr);
}

bool NuvroWebRequest::isHttpError()
{
    return s_IsHttpError(m_NativePtr);
}

int64_t NuvroWebRequest::responseCode()
{
    return s_GetResponseCode(m_NativePtr);
}

uint64_t NuvroWebRequest::downloadedBytes()
{
    return s_GetDownloadedBytes(m_NativePtr);
}

Ref<System::String> NuvroWebRequest::error()
{
    if (!isNetworkError() && !isHttpError())
        return nullptr;
    // An HTTP error is tested first and builds its text from the status, so a 404 reads "HTTP
    // error 404: Not Found". The engine's error code is looked up only for a network error.
    if (isHttpError())
    {
        const int64_t code = responseCode();
        Ref<System::String> status = s_GetHTTPStatusString(code);
        return System::String::New("HTTP error " + std::to_string(code) + ": " + (System::String::Utf8Of(status)));
    }
    return s_GetWebErrorString(s_GetError(m_NativePtr));
}

Ref<System::String> NuvroWebRequest::downloadedText()
{
    // Does not check that the request has finished or succeeded; a 404's body is returned like any
    // other.
    return m_DownloadHandler.Get() != nullptr ? m_DownloadHandler->text() : Ref<System::String>();
}

Ref<System::String> NuvroWebRequest::GetWebErrorString(int32_t code)
{
    return s_GetWebErrorString(code);
}

Ref<System::String> NuvroWebRequest::GetHTTPStatusString(int64_t responseCode)
{
    return s_GetHTTPStatusString(responseCode);
}
} // namespace NuvroEngine::Networking

using NuvroEngine::Networking::NuvroWebRequest;
using NuvroEngine::Networking::Ref;

// Nested types are registered as outer/inner. The names carry the same numbers that
// InternalSetMethod sends to the engine.
NUVRO_SCRIPT_STRUCT(NuvroWebRequest::NuvroWebRequestMethod, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine.Networking", "NuvroWebRequest/NuvroWebRequestMethod")
{
    c.EnumValue("Get", NuvroWebRequest::NuvroWebRequestMethod::Get);
    c.EnumValue("Post", NuvroWebRequest::NuvroWebRequestMethod::Post);
    c.EnumValue("Put", NuvroWebRequest::NuvroWebRequestMethod::Put);
    c.EnumValue("Head", NuvroWebRequest::NuvroWebRequestMethod::Head);
}

NUVRO_SCRIPT_CLASS(NuvroWebRequest, ScriptRuntime::Object, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine.Networking", "NuvroWebRequest")
{
    // Fields are registered under their script names, which apart from m_NativePtr differ from the
    // C++ members. A new field has to be added here as well for scripts to find it.
    c.Field("m_NativePtr", &NuvroWebRequest::m_NativePtr);
    c.Field("downloadHandler", &NuvroWebRequest::m_DownloadHandler);
    c.Field("uploadHandler", &NuvroWebRequest::m_UploadHandler);
    c.Field("certificateHandler", &NuvroWebRequest::m_CertificateHandler);
    c.Field("ownsCertificateHandler", &NuvroWebRequest::m_OwnsCertificateHandler);
    c.Field("ownsDownloadHandler", &NuvroWebRequest::m_OwnsDownloadHandler);
    c.Field("ownsUploadHandler", &NuvroWebRequest::m_OwnsUploadHandler);
    c.Method("Get", &NuvroWebRequest::Get);
    c.Method("Post", &NuvroWebRequest::Post);
    c.Method("EscapeUrlText", &NuvroWebRequest::EscapeUrlText);
    // UnescapeUrlText is overloaded, so its address is ambiguous without the cast. The version
    // with an encoding is the one registered.
    c.Method("UnescapeUrlText", static_cast<Ref<System::String> (*)(Ref<System::String>, Ref<System::Text::Encoding>)>(&NuvroWebRequest::UnescapeUrlText));
    // Virtual() is given to the registered methods that are declared virtual in the class, and the
    // two have to be kept in step.
    c.Method("SendWebRequest", &NuvroWebRequest::SendWebRequest).Virtual();
    c.Method("Abort", &NuvroWebRequest::Abort);
    c.Method("Dispose", &NuvroWebRequest::Dispose).Virtual();
    c.Method("get_url", &NuvroWebRequest::url);
    c.Method("set_url", &NuvroWebRequest::set_url);
    c.Method("set_method", &NuvroWebRequest::set_method);
    c.Method("set_chunked", &NuvroWebRequest::set_chunked);
    c.Method("SetRequestHeader", &NuvroWebRequest::SetRequestHeader);
    c.Method("get_downloadHandler", &NuvroWebRequest::downloadHandler);
    c.Method("set_downloadHandler", &NuvroWebRequest::set_downloadHandler);
    c.Method("get_uploadHandler", &NuvroWebRequest::uploadHandler);
    c.Method("set_uploadHandler", &NuvroWebRequest::set_uploadHandler);
    c.Method("get_certificateHandler", &NuvroWebRequest::certificateHandler);
    c.Method("get_ownsDownloadHandler", &NuvroWebRequest::ownsDownloadHandler);
    c.Method("set_ownsDownloadHandler", &NuvroWebRequest::set_ownsDownloadHandler);
    c.Method("get_ownsUploadHandler", &NuvroWebRequest::ownsUploadHandler);
    c.Method("set_ownsUploadHandler", &NuvroWebRequest::set_ownsUploadHandler);
    c.Method("get_ownsCertificateHandler", &NuvroWebRequest::ownsCertificateHandler);
    c.Method("set_ownsCertificateHandler", &NuvroWebRequest::set_ownsCertificateHandler);
    c.Method("get_isModifiable", &NuvroWebRequest::isModifiable);
    c.Method("get_isDone", &NuvroWebRequest::isDone);
    c.Method("get_isNetworkError", &NuvroWebRequest::isNetworkError).Virtual();
    c.Method("get_isHttpError", &NuvroWebRequest::isHttpError).Virtual();
    c.Method("get_responseCode", &NuvroWebRequest::responseCode);
    c.Method("get_downloadedBytes", &NuvroWebRequest::downloadedBytes);
    c.Method("get_error", &NuvroWebRequest::error).Virtual();
}
