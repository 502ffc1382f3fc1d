#pragma once
// A transport carries out one exchange of a web request: one request sent, one response
// received. Redirects are never followed here; the request starts a new exchange.

#include <atomic>
#include <cstdint>
#include <string>

#include "Modules/NuvroWebRequest/WebRequestHeaders.h"

class CertificateHandler;
class DownloadHandler;
class NuvroWebRequest;
class UploadHandler;

// One response of a request: its status (0 until known) and its headers.
// The status is written by the transport's thread and may be read by scripts meanwhile.
struct StatusHelper
{
    std::atomic<int64_t> statusCode{0};
    HeaderHelper headers;

    int64_t GetStatusCode() const { return statusCode.load(std::memory_order_acquire); }
    void SetStatusCode(int64_t status) { statusCode.store(status, std::memory_order_release); }
    bool IsHttpError() const { return GetStatusCode() >= 400; }
    // False for the statuses after which another exchange follows (a redirect, 100, 101).
    bool IsFinal() const;
    bool IsRedirectStatus() const
    {
        const int64_t status = GetStatusCode();
        return status >= 300 && status <= 308 && status != 304 && status != 306;
    }
};

// The statuses a request follows with another exchange: 301-303, 305, 307, 308, and 300
// when the response names a "Location".
bool IsFollowedRedirect(int64_t status, const HeaderHelper& headers);

// What the request hands a transport for one exchange.
struct WebRequestSendRecord
{
    std::string url;
    uint64_t timeoutMilliseconds = 0; // 0: none
    int32_t method = kWebMethodGet;
    std::string customMethod;
    bool chunked = false;
    const HeaderHelper* headers = nullptr;
    UploadHandler* uploadHandler = nullptr; // only when this exchange carries the body
    DownloadHandler* downloadHandler = nullptr;
    StatusHelper* response = nullptr;
    CertificateHandler* certificateHandler = nullptr;
    NuvroWebRequest* request = nullptr;
};

class NuvroWebRequestTransport
{
public:
    virtual ~NuvroWebRequestTransport() = default;
    virtual void Abort() = 0;
    virtual void Cleanup() {}
    virtual void Stop() {}
    virtual int32_t GetError() const = 0;
    virtual int32_t Send(const WebRequestSendRecord& record) = 0;
    virtual int32_t GetFinalError() const = 0;
    virtual int64_t GetResponseCode() const = 0;
    // A synchronous transport has finished the exchange when Send returns; an
    // asynchronous one reports it later through the request's OnTransportDone.
    virtual bool IsSynchronous() const = 0;
};

// "file://" (any case) and then "/" not followed by another "/", or "localhost" or
// "127.0.0.1" (any case).
bool IsLocalFileURL(const std::string& url);
// The path of a file URL: the prefix and a "localhost" or "127.0.0.1" after it removed,
// nothing decoded. Other URLs come back unchanged.
std::string FileURLToPath(const std::string& url);
