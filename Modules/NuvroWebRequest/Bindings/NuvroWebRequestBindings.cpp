#include "Modules/NuvroWebRequest/Bindings/NuvroWebRequestBindings.h"

#include <cstring>
#include <string>
#include <string_view>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Modules/NuvroWebRequest/NuvroWebRequest.h"
#include "Modules/NuvroWebRequest/UploadHandler.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptDirectCall.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingAsyncOperation.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/CertificateHandlerCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/DownloadHandlerBufferCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/DownloadHandlerCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/NuvroWebRequestCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/UploadHandlerCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/UploadHandlerRawCalls.h"

namespace
{
using ScriptRuntime::Ref;
using ByteArray = ScriptRuntime::Array<uint8_t>;

template<typename Native>
Native& SelfOf(System::IntPtr self)
{
    if (self.m_value == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_nuvro_self"));
    return *static_cast<Native*>(self.m_value);
}

std::string TextOf(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text.Get());
}

Ref<System::String> ScriptTextOf(const std::string& text)
{
    return System::String::New(std::string_view(text.data(), text.size()));
}

void CertificateHandler_Release(System::IntPtr self)
{
    SelfOf<CertificateHandler>(self).Release();
}

void DownloadHandler_Release(System::IntPtr self)
{
    SelfOf<DownloadHandler>(self).Release();
}

Ref<System::String> DownloadHandler_GetContentType(System::IntPtr self)
{
    return ScriptTextOf(SelfOf<DownloadHandler>(self).GetContentType());
}

Ref<ByteArray> DownloadHandler_InternalGetByteArray(System::IntPtr self)
{
    if (self.m_value == nullptr)
        Scripting::RaiseException(Scripting::CreateNullReferenceExceptionWithMessage("DownloadHandler has already been destroyed"));
    const DownloadHandler& handler = *static_cast<DownloadHandler*>(self.m_value);
    const uint64_t size = handler.GetDataSize();
    const uint8_t* data = handler.GetData();
    Ref<ByteArray> bytes = ScriptRuntime::NewArray<uint8_t>(size == 0 || data == nullptr ? 0 : static_cast<int32_t>(size));
    if (bytes.Get()->Length() != 0)
        std::memcpy(bytes.Get()->begin(), data, static_cast<size_t>(size));
    return bytes;
}

System::IntPtr DownloadHandlerBuffer_Create(ScriptingObjectPtr scriptObject)
{
    return System::IntPtr{DownloadHandlerBuffer::Create(scriptObject)};
}

Ref<System::String> NuvroWebRequest_GetWebErrorString(int32_t code)
{
    const char* text = GetWebErrorString(code);
    return text == nullptr ? Ref<System::String>() : System::String::New(text);
}

Ref<System::String> NuvroWebRequest_GetHTTPStatusString(int64_t status)
{
    return System::String::New(GetHTTPStatusString(status));
}

System::IntPtr NuvroWebRequest_Create()
{
    return System::IntPtr{NuvroWebRequest::Create()};
}

void NuvroWebRequest_Release(System::IntPtr self)
{
    SelfOf<NuvroWebRequest>(self).Release();
}

ScriptingObjectPtr NuvroWebRequest_BeginWebRequest(System::IntPtr self)
{
    NuvroWebRequest& request = SelfOf<NuvroWebRequest>(self);
    if (request.GetState() != NuvroWebRequest::kStateModifiable)
        Scripting::RaiseException(Scripting::CreateInvalidOperationException("NuvroWebRequest has already been sent; cannot begin sending the request again"));
    // The request keeps its reference on the operation; this call holds the other.
    NuvroWebRequestAsyncOperation* operation = request.CreateAsyncOperation();
    const int32_t result = request.Begin();
    if (result == kWebResultOk || result == kWebResultNoErrorToo)
    {
        // The script object takes over this call's reference.
        return Scripting::NewScriptAsyncOperation(operation, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine.Networking", "NuvroWebRequestAsyncOperation");
    }
    if (operation != nullptr)
        operation->Release();
    if (result != kWebResultAborted)
    {
        const char* text = GetWebErrorString(result);
        Scripting::RaiseException(Scripting::CreateInvalidOperationException("%s", text != nullptr ? text : ""));
    }
    return nullptr;
}

void NuvroWebRequest_Abort(System::IntPtr self)
{
    SelfOf<NuvroWebRequest>(self).Abort();
}

int32_t NuvroWebRequest_SetMethod(System::IntPtr self, int32_t method)
{
    return SelfOf<NuvroWebRequest>(self).SetMethod(method);
}

int32_t NuvroWebRequest_SetCustomMethod(System::IntPtr self, Ref<System::String> method)
{
    return SelfOf<NuvroWebRequest>(self).SetCustomMethod(TextOf(method));
}

int32_t NuvroWebRequest_GetError(System::IntPtr self)
{
    return static_cast<int32_t>(SelfOf<NuvroWebRequest>(self).GetError());
}

Ref<System::String> NuvroWebRequest_GetUrl(System::IntPtr self)
{
    return ScriptTextOf(SelfOf<NuvroWebRequest>(self).GetUrl());
}

int32_t NuvroWebRequest_SetUrl(System::IntPtr self, Ref<System::String> url)
{
    return SelfOf<NuvroWebRequest>(self).SetUrl(TextOf(url));
}

int64_t NuvroWebRequest_get_responseCode(System::IntPtr self)
{
    return SelfOf<NuvroWebRequest>(self).GetResponseCode();
}

bool NuvroWebRequest_get_isModifiable(System::IntPtr self)
{
    return SelfOf<NuvroWebRequest>(self).GetState() == NuvroWebRequest::kStateModifiable;
}

bool NuvroWebRequest_get_isDone(System::IntPtr self)
{
    return SelfOf<NuvroWebRequest>(self).IsDone();
}

bool NuvroWebRequest_get_isNetworkError(System::IntPtr self)
{
    return SelfOf<NuvroWebRequest>(self).GetState() == NuvroWebRequest::kStateNetworkError;
}

bool NuvroWebRequest_get_isHttpError(System::IntPtr self)
{
    return SelfOf<NuvroWebRequest>(self).GetState() == NuvroWebRequest::kStateHttpError;
}

uint64_t NuvroWebRequest_get_downloadedBytes(System::IntPtr self)
{
    return SelfOf<NuvroWebRequest>(self).GetDownloadedBytes();
}

int32_t NuvroWebRequest_SetChunked(System::IntPtr self, bool chunked)
{
    return SelfOf<NuvroWebRequest>(self).SetChunked(chunked);
}

int32_t NuvroWebRequest_InternalSetRequestHeader(System::IntPtr self, Ref<System::String> name, Ref<System::String> value)
{
    return SelfOf<NuvroWebRequest>(self).SetRequestHeader(TextOf(name), TextOf(value));
}

int32_t NuvroWebRequest_SetUploadHandler(System::IntPtr self, System::IntPtr handler)
{
    return SelfOf<NuvroWebRequest>(self).SetUploadHandler(static_cast<UploadHandler*>(handler.m_value));
}

int32_t NuvroWebRequest_SetDownloadHandler(System::IntPtr self, System::IntPtr handler)
{
    return SelfOf<NuvroWebRequest>(self).SetDownloadHandler(static_cast<DownloadHandler*>(handler.m_value));
}

void UploadHandler_Release(System::IntPtr self)
{
    SelfOf<UploadHandler>(self).Release();
}

void UploadHandler_InternalSetContentType(System::IntPtr self, Ref<System::String> contentType)
{
    SelfOf<UploadHandler>(self).SetContentType(TextOf(contentType));
}

System::IntPtr UploadHandlerRaw_Create(ScriptingObjectPtr scriptObject, Ref<ByteArray> data)
{
    const ByteArray* bytes = data.Get();
    const bool empty = bytes == nullptr || bytes->Length() == 0;
    return System::IntPtr{UploadHandlerRaw::Create(empty ? nullptr : bytes->Data(), empty ? 0 : static_cast<uint64_t>(bytes->Length()), scriptObject)};
}

// A redirect's next URL comes from the module's script helper, which resolves the
// location against the current URL; without a script runtime or the helper the location
// is taken as it is. A throwing helper is logged and leaves the URL empty.
std::string ResolveRedirectInScript(const std::string& url, const std::string& location, bool& failed)
{
    failed = false;
    ScriptingDomainPtr domain = Scripting::GetDomain();
    const ScriptRuntime::Image* image = domain != nullptr ? ScriptRuntime::FindImage("NuvroEngine.NuvroWebRequestModule.dll") : nullptr;
    ScriptingClassPtr helper = image != nullptr ? ScriptRuntime::FindClass(image, "NuvroEngineInternal", "WebRequestUtils") : nullptr;
    if (helper == nullptr)
        return location;
    ScriptingThreadAttachScope attach(domain);
    ScriptMethodCall call(helper, "RedirectTo");
    // Logged once below, with the request's own prefix.
    call.logExceptions = false;
    call.AddString(url.c_str());
    call.AddString(location.c_str());
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = call.Invoke(&exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, 0, "NuvroWebRequest redirect failed: ", true);
        failed = true;
        return std::string();
    }
    return System::String::Utf8Of(static_cast<System::String*>(result));
}

static_assert(CertificateHandlerCalls::kList.count + DownloadHandlerCalls::kList.count + DownloadHandlerBufferCalls::kList.count + NuvroWebRequestCalls::kList.count + UploadHandlerCalls::kList.count + UploadHandlerRawCalls::kList.count == 29, "the module's 29 calls");

struct NuvroWebRequestCallsRegistrar
{
    NuvroWebRequestCallsRegistrar() { AddInternalCallRegistrar(&RegisterNuvroWebRequestInternalCalls); }
} s_NuvroWebRequestCallsRegistrar;
} // namespace

void RegisterNuvroWebRequestInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(CertificateHandlerCalls, NUVRO_CERTIFICATE_HANDLER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(DownloadHandlerCalls, NUVRO_DOWNLOAD_HANDLER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(DownloadHandlerBufferCalls, NUVRO_DOWNLOAD_HANDLER_BUFFER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(NuvroWebRequestCalls, NUVRO_NUVRO_WEB_REQUEST_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(UploadHandlerCalls, NUVRO_UPLOAD_HANDLER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(UploadHandlerRawCalls, NUVRO_UPLOAD_HANDLER_RAW_CALLS);
    SetWebRequestRedirectResolver(&ResolveRedirectInScript);
}
