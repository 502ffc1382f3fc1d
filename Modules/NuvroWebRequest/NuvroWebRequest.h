#pragma once
// A web request as far as the engine uses one so far: its state, its response headers,
// its download handler and its reference-counted lifetime. Sending, receiving and the
// transport join when the networking layer is built.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class DownloadHandler;

typedef std::vector<std::pair<std::string, std::string>> WebRequestHeaders;

// The first header whose name equals `name` ignoring ASCII case, else headers.end().
WebRequestHeaders::const_iterator FindHeader(const WebRequestHeaders& headers, const char* name);

class NuvroWebRequest
{
public:
    enum State : int32_t
    {
        kStateNew = 1, // not sent yet: handlers may still be attached
        kStateSent = 2,
    };
    enum Result : int32_t
    {
        kResultOk = 0,
        kResultAlreadySent = 31,
    };

    // Requests are made with Create and end with their last Release.
    NuvroWebRequest() = default;
    ~NuvroWebRequest() = default;
    NuvroWebRequest(const NuvroWebRequest&) = delete;
    NuvroWebRequest& operator=(const NuvroWebRequest&) = delete;

    // Kept until the last Release.
    static NuvroWebRequest* Create();
    void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The call that drops the last reference cleans the request up (its handler is
    // released) and frees it.
    void Release();

    // kResultAlreadySent once the request was sent (the old handler stays); attaching
    // the handler already attached changes nothing. The request holds a reference on
    // its handler.
    Result SetDownloadHandler(DownloadHandler* handler);
    DownloadHandler* GetDownloadHandler() const { return m_DownloadHandler; }

    State GetState() const { return m_State; }
    void SetState(State state) { m_State = state; }
    WebRequestHeaders& GetResponseHeaders() { return m_ResponseHeaders; }

private:
    void Cleanup();

    std::atomic<int32_t> m_ReferenceCount{1};
    State m_State = kStateNew;
    DownloadHandler* m_DownloadHandler = nullptr;
    WebRequestHeaders m_ResponseHeaders;
};
