#pragma once
// The small REST layer the analytics services talk HTTP through. A client holds a URL,
// request headers, post data and a completion target (a downloader); each Get or Post
// builds one engine web request with an upload handler that sends a private copy of the
// post data and a download handler that forwards the body and the completion to the
// downloader. Headers stay in the client's map across calls, so every request of a
// client carries every header ever set on it.
//
// A client is driven from one thread at a time; the handlers' callbacks arrive on the
// web-request layer's threads and reach the downloader and its listener there.

#include <atomic>
#include <mutex>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Modules/NuvroWebRequest/UploadHandler.h"
#include "Modules/NuvroWebRequest/WebRequestHeaders.h"
#include "Runtime/File/FileUtilities.h"

class NuvroWebRequest;

namespace NuvroEngine::Analytics
{
typedef HeaderHelper WebRequestRestHeaderMap;

class RestDownloader;

class IRestDownloaderListener
{
public:
    virtual void OnDownloadDone(RestDownloader& downloader) = 0;
    virtual ~IRestDownloaderListener() = default;
};

// The completion target that only tells its listener; the body is discarded.
class RestDownloader
{
public:
    explicit RestDownloader(IRestDownloaderListener* listener = nullptr) : m_Listener(listener) {}
    virtual ~RestDownloader() = default;
    RestDownloader(const RestDownloader&) = delete;
    RestDownloader& operator=(const RestDownloader&) = delete;

    // The length accepted.
    virtual uint64_t OnData(const void* data, uint64_t length);
    virtual void OnContentLength(uint64_t) {}
    virtual void OnComplete();
    virtual void OnFailed();
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    bool HasFailed() const { return m_Failed.load(std::memory_order_acquire); }
    void Reset();
    void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

private:
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Failed{false};
    IRestDownloaderListener* m_Listener;
};

// Writes the body into a file; a file that cannot be opened drops the data, but the
// download still completes.
class RestFileDownloader : public RestDownloader
{
public:
    using RestDownloader::RestDownloader;
    ~RestFileDownloader() override;

    uint64_t OnData(const void* data, uint64_t length) override;
    void OnContentLength(uint64_t length) override { m_AnnouncedLength = length; }
    void OnComplete() override;
    void OnFailed() override;
    // Creates the missing parent folders and the file (empty) when missing; false when
    // either fails or the path is a folder.
    virtual bool SetTargetPath(const std::string& path);

    const std::string& GetTargetPath() const { return m_TargetPath; }
    uint64_t GetBytesWritten() const { return m_BytesWritten; }
    uint64_t GetAnnouncedLength() const { return m_AnnouncedLength; }

private:
    void CloseTarget();

    bool m_TargetPrepared = false;
    bool m_FileOpen = false;
    bool m_OpenFailed = false;
    std::string m_TargetPath;
    File m_File;
    uint64_t m_BytesWritten = 0;
    uint64_t m_AnnouncedLength = 0;
};

class RestClient
{
public:
    virtual ~RestClient() = default;
    virtual WebRequestRestHeaderMap& GetRequestHeaders() = 0;
    virtual const WebRequestRestHeaderMap& GetResponseHeaders() = 0;
    virtual void SetUrl(const std::string& url) { m_Url = url; }
    // The bytes must stay valid until the next Get or Post has prepared its request.
    virtual void SetPostData(const void* data, uint64_t length)
    {
        m_PostData = data;
        m_PostLength = length;
    }
    virtual void SetDownloader(RestDownloader* downloader) { m_Downloader = downloader; }
    // Replaces an existing value of the name (names compare without regard to case).
    virtual void SetRequestHeader(const std::string& name, const std::string& value) { GetRequestHeaders().Set(name, value, true); }
    virtual std::optional<std::string> GetRequestHeader(const std::string& name);
    virtual std::optional<std::string> GetResponseHeader(const std::string& name);

    const std::string& GetUrl() const { return m_Url; }

protected:
    std::string m_Url;
    const void* m_PostData = nullptr;
    uint64_t m_PostLength = 0;
    RestDownloader* m_Downloader = nullptr;
};

class WebRequestDownloadHandler;
class WebRequestUploadHandler;

class WebRequestRestClient : public RestClient
{
public:
    WebRequestRestClient() = default;
    ~WebRequestRestClient() override;
    WebRequestRestClient(const WebRequestRestClient&) = delete;
    WebRequestRestClient& operator=(const WebRequestRestClient&) = delete;

    WebRequestRestHeaderMap& GetRequestHeaders() override { return m_RequestHeaders; }
    // Once the request is done, its response headers copied in (once per request).
    const WebRequestRestHeaderMap& GetResponseHeaders() override;
    // Also remembers the value as the upload's content type when the name is exactly
    // "Content-Type".
    void SetRequestHeader(const std::string& name, const std::string& value) override;

    // Releases the request and its handlers; the download handler is detached first,
    // so that nothing reaches the downloader afterwards.
    virtual void Cleanup();
    // True on failure: the request could not be started.
    virtual bool Send();
    // True on failure; then no completion ever comes.
    virtual bool Get();
    virtual bool Post();
    virtual bool IsDone() const;
    virtual void Abort();
    // 0 without a request; else the status of its last response, read once per request.
    virtual int32_t GetResponseCode();

    const std::string& GetContentType() const { return m_ContentType; }

private:
    bool Prepare(int32_t method);

    // The response arrives on the web request's thread, which reads the request while
    // the client's own thread may release it.
    mutable std::mutex m_RequestMutex;
    NuvroWebRequest* m_Request = nullptr;
    WebRequestUploadHandler* m_UploadHandler = nullptr;
    WebRequestDownloadHandler* m_DownloadHandler = nullptr;
    int32_t m_ResponseCode = 0;
    WebRequestRestHeaderMap m_RequestHeaders;
    WebRequestRestHeaderMap m_ResponseHeaders;
    std::string m_ContentType;
};

// A file downloader that carries its own client and remembers the response's ETag.
class WebFileDownloader : public RestFileDownloader
{
public:
    using RestFileDownloader::RestFileDownloader;
    ~WebFileDownloader() override;

    bool SetTargetPath(const std::string& path) override;
    WebRequestRestClient& GetClient() { return m_Client; }
    const std::string& GetETag() const { return m_ETag; }
    void SetETag(const std::string& etag) { m_ETag = etag; }
    bool IsModified() const { return m_Modified; }
    void SetModified(bool modified) { m_Modified = modified; }
    const std::string& GetBody() const { return m_Body; }
    void SetBody(const std::string& body) { m_Body = body; }
    const std::string& GetPath() const { return m_Path; }

private:
    WebRequestRestClient m_Client;
    std::string m_ETag;
    bool m_Modified = false;
    std::string m_Path;
    std::string m_Body;
};

// Forwards what a web request receives to a downloader until it is detached.
class WebRequestDownloadHandler : public DownloadHandler
{
public:
    explicit WebRequestDownloadHandler(RestDownloader* downloader) : m_Downloader(downloader) {}

    uint64_t ReceiveData(const void* data, uint64_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override;
    void OnAbort() override;
    const uint8_t* GetData() const override { return nullptr; }
    uint64_t GetCapacity() const override { return GetReceived(); }
    uint64_t GetDataSize() const override { return GetReceived(); }
    float GetProgress() const override;
    void Detach() { m_Detached.store(true, std::memory_order_release); }

private:
    bool IsDetached() const { return m_Detached.load(std::memory_order_acquire); }
    uint64_t GetReceived() const { return m_Received.load(std::memory_order_acquire); }
    // The request reports the end once, either way: an abort of a running request
    // reaches the handler both from the abort and from the request's last step.
    bool TakeEnd() { return !m_Ended.exchange(true, std::memory_order_acq_rel); }

    RestDownloader* m_Downloader;
    std::atomic<uint64_t> m_Announced{0};
    std::atomic<uint64_t> m_Received{0};
    std::atomic<bool> m_Detached{false};
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Ended{false};
};

// Sends its own copy of the post data, as the web request module's raw upload handler
// does; a read without data answers 4294967295.
class WebRequestUploadHandler : public UploadHandlerRaw
{
public:
    WebRequestUploadHandler(const void* data, uint64_t length) : UploadHandlerRaw(data, length) {}

    int64_t Read(void* destination, uint64_t elementSize, uint64_t count) override;
};
} // namespace NuvroEngine::Analytics
