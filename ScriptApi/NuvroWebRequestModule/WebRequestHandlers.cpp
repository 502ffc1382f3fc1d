#include "ScriptApi/NuvroWebRequestModule/WebRequestHandlers.h"

#include <cctype>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/CertificateHandlerCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/DownloadHandlerBufferCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/DownloadHandlerCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/UploadHandlerCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/UploadHandlerRawCalls.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace NuvroEngine::Networking
{
namespace
{
using ScriptRuntime::ScriptCall;
ScriptCall<CertificateHandlerCalls::Release> s_CertificateHandlerRelease;
ScriptCall<DownloadHandlerCalls::Release> s_DownloadHandlerRelease;
ScriptCall<DownloadHandlerCalls::GetContentType> s_DownloadHandlerGetContentType;
ScriptCall<DownloadHandlerCalls::InternalGetByteArray> s_DownloadHandlerGetByteArray;
ScriptCall<DownloadHandlerBufferCalls::Create> s_DownloadHandlerBufferCreate;
ScriptCall<UploadHandlerCalls::Release> s_UploadHandlerRelease;
ScriptCall<UploadHandlerCalls::InternalSetContentType> s_UploadHandlerSetContentType;
ScriptCall<UploadHandlerRawCalls::Create> s_UploadHandlerRawCreate;

// Drops the native reference once; finalisers swallow what the release might raise
// (the runtime may be stopping), since nothing could catch it there.
template<typename Call>
void ReleaseNative(System::IntPtr& pointer, Call& release)
{
    if (pointer.m_value == nullptr)
        return;
    System::IntPtr held = pointer;
    pointer.m_value = nullptr;
    release(held);
}

template<typename Call>
void ReleaseInFinaliser(System::IntPtr& pointer, Call& release)
{
    try
    {
        ReleaseNative(pointer, release);
    }
    catch (...)
    {
    }
}

bool IsSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0;
}

std::u16string_view TrimSpace(std::u16string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::u16string_view TrimQuotes(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u'"' || text.front() == u'\''))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u'"' || text.back() == u'\''))
        text.remove_suffix(1);
    return text;
}

size_t FindIgnoringCase(std::u16string_view text, std::u16string_view word)
{
    if (word.size() > text.size())
        return std::u16string_view::npos;
    for (size_t at = 0; at + word.size() <= text.size(); ++at)
    {
        size_t i = 0;
        while (i < word.size() && std::tolower(text[at + i] < 128 ? static_cast<int>(text[at + i]) : 0) == static_cast<int>(word[i]))
            ++i;
        if (i == word.size())
            return at;
    }
    return std::u16string_view::npos;
}
} // namespace

DownloadHandler::~DownloadHandler()
{
    ReleaseInFinaliser(m_NativePtr, s_DownloadHandlerRelease);
}

void DownloadHandler::Dispose()
{
    ReleaseNative(m_NativePtr, s_DownloadHandlerRelease);
}

Ref<System::String> DownloadHandler::GetContentType()
{
    return s_DownloadHandlerGetContentType(m_NativePtr);
}

Ref<System::String> DownloadHandler::GetText()
{
    Ref<ByteArray> bytes = GetData();
    if (bytes.Get() == nullptr || bytes->Length() == 0)
        return System::String::Empty();
    return GetTextEncoding()->GetString(bytes);
}

Ref<System::Text::Encoding> DownloadHandler::GetTextEncoding()
{
    Ref<System::String> contentType = GetContentType();
    if (contentType.Get() == nullptr || contentType->Length() == 0)
        return System::Text::Encoding::UTF8();
    const std::u16string_view text = contentType->View();
    const size_t charset = FindIgnoringCase(text, u"charset");
    if (charset == std::u16string_view::npos)
        return System::Text::Encoding::UTF8();
    const size_t equals = text.find(u'=', charset);
    if (equals == std::u16string_view::npos)
        return System::Text::Encoding::UTF8();
    std::u16string_view name = TrimSpace(TrimQuotes(TrimSpace(text.substr(equals + 1))));
    const size_t semicolon = name.find(u';');
    if (semicolon != std::u16string_view::npos)
        name = name.substr(0, semicolon);
    Ref<System::String> charsetName = System::String::NewUtf16(name);
    try
    {
        return System::Text::Encoding::GetEncoding(charsetName);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        ScriptRuntime::Class* argumentException = ScriptRuntime::ClassOf<System::ArgumentException>();
        ScriptRuntime::Class* thrown = ScriptRuntime::GetObjectClass(exception.GetException());
        if (thrown != argumentException && !ScriptRuntime::IsSubclassOf(thrown, argumentException))
            throw;
        const auto* error = static_cast<const System::Exception*>(exception.GetException());
        const std::string message = System::String::Utf8Of(error->m_Message);
        NuvroEngine::Debug::LogWarning(System::String::New("Unsupported charset '" + charsetName->ToUtf8() + "' in the response, decoding as UTF-8: " + message));
        return System::Text::Encoding::UTF8();
    }
}

void DownloadHandlerBuffer::ctor()
{
    m_NativePtr = s_DownloadHandlerBufferCreate(this);
}

Ref<ByteArray> DownloadHandlerBuffer::GetData()
{
    return s_DownloadHandlerGetByteArray(m_NativePtr);
}

UploadHandler::~UploadHandler()
{
    ReleaseInFinaliser(m_NativePtr, s_UploadHandlerRelease);
}

void UploadHandler::Dispose()
{
    ReleaseNative(m_NativePtr, s_UploadHandlerRelease);
}

void UploadHandler::SetContentType(Ref<System::String> value)
{
    s_UploadHandlerSetContentType(m_NativePtr, value);
}

void UploadHandlerRaw::ctor(Ref<ByteArray> data)
{
    if (data.Get() != nullptr && data->Length() == 0)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Raw upload data must not be an empty array; pass null to send no body");
    m_NativePtr = s_UploadHandlerRawCreate(this, data);
}

CertificateHandler::~CertificateHandler()
{
    ReleaseInFinaliser(m_NativePtr, s_CertificateHandlerRelease);
}

void CertificateHandler::Dispose()
{
    ReleaseNative(m_NativePtr, s_CertificateHandlerRelease);
}
} // namespace NuvroEngine::Networking

using NuvroEngine::Networking::CertificateHandler;
using NuvroEngine::Networking::DownloadHandler;
using NuvroEngine::Networking::DownloadHandlerBuffer;
using NuvroEngine::Networking::UploadHandler;
using NuvroEngine::Networking::UploadHandlerRaw;

NUVRO_SCRIPT_CLASS(DownloadHandler, ScriptRuntime::Object, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine.Networking", "DownloadHandler")
{
    c.Field("m_NativePtr", &DownloadHandler::m_NativePtr);
    c.Method("Dispose", &DownloadHandler::Dispose);
    c.Method("get_data", &DownloadHandler::data);
    c.Method("get_text", &DownloadHandler::text);
    c.Method("GetData", &DownloadHandler::GetData).Virtual();
    c.Method("GetText", &DownloadHandler::GetText).Virtual();
    c.Method("GetTextEncoding", &DownloadHandler::GetTextEncoding);
    c.Method("GetContentType", &DownloadHandler::GetContentType);
}

NUVRO_SCRIPT_CLASS(DownloadHandlerBuffer, DownloadHandler, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine.Networking", "DownloadHandlerBuffer")
{
    c.Method("GetData", &DownloadHandlerBuffer::GetData).Virtual();
}

NUVRO_SCRIPT_CLASS(UploadHandler, ScriptRuntime::Object, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine.Networking", "UploadHandler")
{
    c.Field("m_NativePtr", &UploadHandler::m_NativePtr);
    c.Method("Dispose", &UploadHandler::Dispose);
    c.Method("set_contentType", &UploadHandler::set_contentType);
    c.Method("SetContentType", &UploadHandler::SetContentType).Virtual();
}

NUVRO_SCRIPT_CLASS(UploadHandlerRaw, UploadHandler, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine.Networking", "UploadHandlerRaw") {}

NUVRO_SCRIPT_CLASS(CertificateHandler, ScriptRuntime::Object, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine.Networking", "CertificateHandler")
{
    c.Field("m_NativePtr", &CertificateHandler::m_NativePtr);
    c.Method("Dispose", &CertificateHandler::Dispose);
    c.Method("ValidateCertificateNative", &CertificateHandler::ValidateCertificateNative);
    c.Method("ValidateCertificate", &CertificateHandler::ValidateCertificate).Virtual();
}
