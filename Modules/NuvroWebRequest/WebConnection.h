#pragma once
// The app shell's URL connection as the platform transport drives it: four calls the
// shell provides (create, send, abort, destroy), and the callbacks the connection makes
// on the shell's connection queue. Callbacks arrive in the order status, headers,
// headers-done, data, then either a failure followed by finished, or finished alone;
// after an abort none follows. Until the shell installs its provider there is none, and
// the platform transport fails its exchanges.

#include <cstdint>

class HeaderHelper;

// What a connection calls back.
class WebConnectionClient
{
public:
    virtual ~WebConnectionClient() = default;
    virtual void OnResponseStatus(int64_t status) = 0;
    virtual void OnResponseHeader(const char* name, const char* value) = 0;
    // 0 when the length is unknown, and for statuses 300-399.
    virtual void OnResponseHeadersDone(uint64_t expectedLength) = 0;
    virtual void OnReceiveData(const void* bytes, uint64_t length, uint64_t expectedLength) = 0;
    // A platform error code of the URL-loading and network frameworks.
    virtual void OnFailWithError(int64_t platformError) = 0;
    virtual void OnFinished() = 0;
    virtual void OnSentBody(uint64_t totalWritten) = 0;
    // The next piece of a streamed body, at most `length` bytes (which becomes their
    // count); null when none is left.
    virtual const uint8_t* GetUploadChunk(uint64_t& length) = 0;
    virtual void AdvanceUpload(uint64_t count) = 0;
    // The server's leaf certificate (DER); true accepts the server.
    virtual bool ValidateCertificate(const uint8_t* bytes, uint64_t length) = 0;
};

typedef struct WebConnectionHandle* WebConnection;

class WebConnectionProvider
{
public:
    virtual ~WebConnectionProvider() = default;
    // A connection for the URL with the method and headers; null when none can be made.
    virtual WebConnection NuvroWebConnectionCreate(WebConnectionClient& client, const char* method, const HeaderHelper* headers, const char* url) = 0;
    // Starts it. With a body, the body and its "Content-Length"; with a length but no
    // body, the body streamed through the client's GetUploadChunk with
    // "Transfer-Encoding: chunked". The time-out in whole seconds (all bits set: none).
    virtual void NuvroWebConnectionSend(WebConnection connection, const uint8_t* body, uint64_t bodyLength, uint64_t timeoutSeconds, bool wantCertificateCallback) = 0;
    // Cancels it; no callback follows.
    virtual void NuvroWebConnectionAbort(WebConnection connection) = 0;
    virtual void NuvroWebConnectionDestroy(WebConnection connection) = 0;
};

// Null removes the provider.
void SetWebConnectionProvider(WebConnectionProvider* provider);
WebConnectionProvider* GetWebConnectionProvider();
