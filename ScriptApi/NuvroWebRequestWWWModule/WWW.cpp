/*
 * Wraps a single web request that each constructor configures and sends at once, so the object is
 * already in flight when the script gets it. Later calls forward to that request; bytes and text
 * go through WaitUntilCompleted first, while error and isDone report the current state without
 * waiting. Disposing clears the reference, which Held turns into a NullReferenceException for
 * later reads. The hooks that pace the wait for local files are shared by all instances.
 */
#include "ScriptApi/NuvroWebRequestWWWModule/WWW.h"

#include <chrono>
#include <string>
#include <thread>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace NuvroEngine
{
namespace
{
// Shared by the whole process; a test that installs its own has to reset them, or later waits will
// use them too. An empty function selects the default.
std::function<void()> s_WaitStep;
std::function<double()> s_WaitClock;

void WaitStep()
{
    if (s_WaitStep)
        s_WaitStep();
    else
        std::this_thread::yield();
}

double WaitClock()
{
    if (s_WaitClock)
        return s_WaitClock();
    // The steady clock is unaffected by changes to the system time. Only differences between two
    // readings are used, so its starting point does not matter.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool StartsWithFileScheme(const Ref<System::String>& url)
{
    if (url.Get() == nullptr || url->Length() < 7)
        return false;
    const std::u16string_view prefix = u"file://";
    const std::u16string_view text = url->View();
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Returns its own reference, so a caller that stores it keeps working on the same request even if
// m_Request is cleared meanwhile.
Ref<Networking::NuvroWebRequest> Held(const Ref<Networking::NuvroWebRequest>& request)
{
    if (request.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return request;
}
} // namespace

void WWW::SetLocalFileWait(std::function<void()> step, std::function<double()> now)
{
    s_WaitStep = std::move(step);
    s_WaitClock = std::move(now);
}

void WWW::ctor(Ref<System::String> url)
{
    m_Request = Networking::NuvroWebRequest::Get(url);
    m_Request->SendWebRequest();
}

void WWW::ctor(Ref<System::String> url, Ref<WebForm> form)
{
    m_Request = Networking::NuvroWebRequest::Post(url, form);
    // Set before SendWebRequest, like the other request settings in these constructors.
    m_Request->set_chunked(false);
    m_Request->SendWebRequest();
}

void WWW::ctor(Ref<System::String> url, Ref<ByteArray> postData)
{
    m_Request = ScriptRuntime::New<Networking::NuvroWebRequest>(url, System::String::New("POST"));
    m_Request->set_chunked(false);
    Ref<Networking::UploadHandler> upload(ScriptRuntime::New<Networking::UploadHandlerRaw>(postData).Get());
    // Raw data is labelled as a URL-encoded form, whatever the bytes hold.
    upload->set_contentType(System::String::New(kUrlEncodedFormType));
    m_Request->set_uploadHandler(upload);
    // This request is built directly and not through Get or Post, so the handler that bytes and
    // text read from is attached here.
    m_Request->set_downloadHandler(Ref<Networking::DownloadHandler>(ScriptRuntime::New<Networking::DownloadHandlerBuffer>().Get()));
    m_Request->SendWebRequest();
}

Ref<System::String> WWW::EscapeUrlText(Ref<System::String> s)
{
    return EscapeUrlText(s, System::Text::Encoding::UTF8());
}

Ref<System::String> WWW::EscapeUrlText(Ref<System::String> s, Ref<System::Text::Encoding> e)
{
    return Networking::NuvroWebRequest::EscapeUrlText(s, e);
}

Ref<System::String> WWW::UnescapeUrlText(Ref<System::String> s)
{
    return UnescapeUrlText(s, System::Text::Encoding::UTF8());
}

Ref<System::String> WWW::UnescapeUrlText(Ref<System::String> s, Ref<System::Text::Encoding> e)
{
    return Networking::NuvroWebRequest::UnescapeUrlText(s, e);
}

bool WWW::isDone()
{
    return Held(m_Request)->isDone();
}

// Tests for null itself instead of using Held, so a coroutine still yielding a disposed object is
// let go rather than hit by an exception.
bool WWW::keepWaiting()
{
    return m_Request.Get() != nullptr && !m_Request->isDone();
}

Ref<System::String> WWW::url()
{
    return Held(m_Request)->url();
}

uint64_t WWW::bytesDownloaded()
{
    return Held(m_Request)->downloadedBytes();
}

// A local file completes off the main thread, so waiting for it ends; the budget keeps
// a transfer that never ends from hanging the caller.
bool WWW::WaitUntilCompleted()
{
    Ref<Networking::NuvroWebRequest> request = Held(m_Request);
    // Checked before the scheme, so a finished request passes whatever its URL is.
    if (request->isDone())
        return true;
    // Looks at the URL the request stored, after normalisation, not at the text the script passed
    // in.
    if (!StartsWithFileScheme(request->url()))
    {
        Debug::LogError(System::String::New("WWW data was read before its download finished: yield the WWW object or wait for isDone first."));
        return false;
    }
    const double start = WaitClock();
    while (!request->isDone())
    {
        // Strictly greater: at exactly 30 seconds one more step runs, at 30.1 the wait gives up.
        // The request is left running, so a later read can still succeed.
        if (WaitClock() - start > kLocalFileWaitBudgetSeconds)
        {
            Debug::LogError(System::String::New("The local file " + request->url()->ToUtf8() + " was not read within " +
                                                std::to_string(static_cast<int>(kLocalFileWaitBudgetSeconds)) + " seconds."));
            return false;
        }
        WaitStep();
    }
    return true;
}

Ref<WWW::ByteArray> WWW::bytes()
{
    // The wait comes first because it raises for a disposed object before m_Request is used. Only
    // network errors empty the result; the body of a 404 answer is still returned.
    if (!WaitUntilCompleted() || m_Request->isNetworkError() || m_Request->downloadHandler().Get() == nullptr)
        return ScriptRuntime::NewArray<uint8_t>(0);
    return m_Request->downloadHandler()->data();
}

Ref<System::String> WWW::text()
{
    if (!WaitUntilCompleted() || m_Request->isNetworkError() || m_Request->downloadHandler().Get() == nullptr)
        return System::String::Empty();
    return m_Request->downloadHandler()->text();
}

// Null means no error so far, which includes a request still running.
Ref<System::String> WWW::error()
{
    Ref<Networking::NuvroWebRequest> request = Held(m_Request);
    if (!request->isDone())
        return nullptr;
    // Tested before the status code, so a transport failure is reported in the request's own
    // words.
    if (request->isNetworkError())
        return request->error();
    const int64_t code = request->responseCode();
    if (code < 400)
        return nullptr;
    Ref<System::String> status = Networking::NuvroWebRequest::GetHTTPStatusString(code);
    // Status 404 gives "404", a space and the status text; 399 and below returned null above.
    return System::String::New(std::to_string(code) + " " + (System::String::Utf8Of(status)));
}

void WWW::Dispose()
{
    if (m_Request.Get() == nullptr)
        return;
    m_Request->Dispose();
    // Makes a second Dispose do nothing.
    m_Request = nullptr;
}
} // namespace NuvroEngine

using NuvroEngine::WWW;

NUVRO_SCRIPT_CLASS(WWW, NuvroEngine::CustomYieldInstruction, "NuvroEngine.NuvroWebRequestWWWModule.dll", "NuvroEngine", "WWW")
{
    c.Field("request", &WWW::m_Request);
    // The casts select the overloads that take an encoding; the one-argument forms, which supply
    // UTF-8, are not registered.
    c.Method("EscapeUrlText", static_cast<ScriptRuntime::Ref<System::String> (*)(ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::Text::Encoding>)>(&WWW::EscapeUrlText));
    c.Method("UnescapeUrlText", static_cast<ScriptRuntime::Ref<System::String> (*)(ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::Text::Encoding>)>(&WWW::UnescapeUrlText));
    c.Method("get_isDone", &WWW::isDone);
    c.Method("get_keepWaiting", &WWW::keepWaiting).Virtual();
    c.Method("get_url", &WWW::url);
    c.Method("get_bytesDownloaded", &WWW::bytesDownloaded);
    c.Method("get_bytes", &WWW::bytes);
    c.Method("get_text", &WWW::text);
    c.Method("get_error", &WWW::error);
    c.Method("Dispose", &WWW::Dispose);
}
