#pragma once
// A web request as scripts make it: created with a URL and a verb, given its handlers
// and headers while it is modifiable, sent once, then read for its state, error and
// body, and disposed of. The script side checks what scripts pass and the request's
// state before the engine does, and turns the engine's result codes into errors
// carrying the code's message. Disposing disposes the handlers the request owns.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptEncoding.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"
#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequestAsyncOperation.h"
#include "ScriptApi/NuvroWebRequestModule/WebRequestHandlers.h"

namespace NuvroEngine
{
class WebForm;
}

namespace NuvroEngine::Networking
{
using ScriptRuntime::Ref;

class NuvroWebRequest : public ScriptRuntime::Object
{
public:
    enum class NuvroWebRequestMethod : int32_t
    {
        Get = 0,
        Post = 1,
        Put = 2,
        Head = 3,
    };

    ~NuvroWebRequest() override;
    void ctor(Ref<System::String> url, Ref<System::String> method);
    void ctor(Ref<System::String> url, Ref<System::String> method, Ref<DownloadHandler> downloadHandler, Ref<UploadHandler> uploadHandler);

    // A GET with a buffer download handler: the request the game makes.
    static Ref<NuvroWebRequest> Get(Ref<System::String> url);
    // A POST of the form's URL-encoded fields (no body for a null or empty form).
    static Ref<NuvroWebRequest> Post(Ref<System::String> url, Ref<WebForm> formData);
    // The text's bytes in the encoding, URL-escaped, read back in the same encoding.
    static Ref<System::String> EscapeUrlText(Ref<System::String> text, Ref<System::Text::Encoding> encoding);
    // A text without '%' or '+' comes back as the same object.
    static Ref<System::String> UnescapeUrlText(Ref<System::String> text, Ref<System::Text::Encoding> encoding);
    static Ref<System::String> UnescapeUrlText(Ref<System::String> text);

    // Starts the request; null when it was aborted before it began.
    virtual Ref<AsyncOperation> SendWebRequest();
    void Abort();
    virtual void Dispose();

    Ref<System::String> url();
    // Normalised against the request's base URL first.
    void set_url(Ref<System::String> value);
    // "GET", "POST", "PUT" and "HEAD" by number, any other verb by name (upper case).
    void set_method(Ref<System::String> value);
    void set_chunked(bool value);
    void SetRequestHeader(Ref<System::String> name, Ref<System::String> value);

    Ref<DownloadHandler> downloadHandler() { return m_DownloadHandler; }
    void set_downloadHandler(Ref<DownloadHandler> value);
    Ref<UploadHandler> uploadHandler() { return m_UploadHandler; }
    void set_uploadHandler(Ref<UploadHandler> value);
    Ref<CertificateHandler> certificateHandler() { return m_CertificateHandler; }
    bool ownsDownloadHandler() const { return m_OwnsDownloadHandler; }
    void set_ownsDownloadHandler(bool value) { m_OwnsDownloadHandler = value; }
    bool ownsUploadHandler() const { return m_OwnsUploadHandler; }
    void set_ownsUploadHandler(bool value) { m_OwnsUploadHandler = value; }
    bool ownsCertificateHandler() const { return m_OwnsCertificateHandler; }
    void set_ownsCertificateHandler(bool value) { m_OwnsCertificateHandler = value; }

    bool isModifiable();
    bool isDone();
    virtual bool isNetworkError();
    virtual bool isHttpError();
    int64_t responseCode();
    uint64_t downloadedBytes();
    // Null without an error; "HTTP error <code>: <reason>" for an HTTP error; the engine's
    // message for a network error.
    virtual Ref<System::String> error();
    // The download handler's text; null without a download handler.
    virtual Ref<System::String> downloadedText();

    static Ref<System::String> GetWebErrorString(int32_t code);
    static Ref<System::String> GetHTTPStatusString(int64_t responseCode);

    System::IntPtr m_NativePtr;
    Ref<DownloadHandler> m_DownloadHandler;
    Ref<UploadHandler> m_UploadHandler;
    Ref<CertificateHandler> m_CertificateHandler;
    bool m_OwnsCertificateHandler;
    bool m_OwnsDownloadHandler;
    bool m_OwnsUploadHandler;

protected:
    void DisposeHandlers();
    void DestroyNative();
    void InternalSetMethod(NuvroWebRequestMethod method);
    void InternalSetCustomMethod(Ref<System::String> verb);
    void InternalSetUrl(Ref<System::String> url);
};
} // namespace NuvroEngine::Networking
