#pragma once
// A scripted stand-in for the app shell's URL connection: each URL is answered with the
// responses scripted for it, in order, and every exchange is recorded (method, headers,
// body, aborts). Answers are played only when the test calls DeliverPending, from
// whatever thread it likes, as the shell's connection queue would. As with the shell's
// connection, each callback runs under its exchange's callback lock, which an abort or a
// destroy also takes: once either returns, no callback of that exchange is under way or
// will start, so the client may go (a callback's own thread may abort or destroy it).

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Modules/NuvroWebRequest/WebConnection.h"
#include "Modules/NuvroWebRequest/WebRequestHeaders.h"

class TestWebConnection : public WebConnectionProvider
{
public:
    struct Response
    {
        int64_t status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // Data blocks of at most this many bytes.
        size_t blockSize = 1 << 20;
        // Not 0: the exchange fails with this platform code instead of answering.
        int64_t platformError = 0;
        // When true the headers-done length is given below, else the body's size (0
        // for 3xx, as the shell does).
        bool overrideExpectedLength = false;
        uint64_t expectedLength = 0;
        // A certificate offered to the transport before the answer; empty for none.
        std::string certificate;
    };
    struct Exchange
    {
        std::string method;
        std::string url;
        HeaderHelper headers;
        bool hadHeaders = false;
        std::string body;
        bool streamed = false;
        uint64_t bodyLength = 0;
        uint64_t timeoutSeconds = 0;
        bool wantCertificateCallback = false;
        bool sent = false;
        bool played = false;
        bool aborted = false;
        bool destroyed = false;
        bool certificateAccepted = false;
        WebConnectionClient* client = nullptr;
    };

    // Installs itself as the provider; the destructor removes it.
    TestWebConnection();
    ~TestWebConnection() override;

    void Script(const std::string& url, const Response& response);
    // A redirect answer with its "Location".
    void ScriptRedirect(const std::string& url, int64_t status, const std::string& location);

    // Plays every sent exchange not played yet; the number played.
    int DeliverPending();
    std::vector<Exchange> Exchanges() const;
    size_t CountExchanges() const;
    // The callbacks made, one text each ("status 200", "header A: b", "headers-done 5",
    // "data 5", "failed -1009", "finished").
    std::vector<std::string> Events() const;

    WebConnection NuvroWebConnectionCreate(WebConnectionClient& client, const char* method, const HeaderHelper* headers, const char* url) override;
    void NuvroWebConnectionSend(WebConnection connection, const uint8_t* body, uint64_t bodyLength, uint64_t timeoutSeconds, bool wantCertificateCallback) override;
    void NuvroWebConnectionAbort(WebConnection connection) override;
    void NuvroWebConnectionDestroy(WebConnection connection) override;

private:
    size_t IndexOf(WebConnection connection) const;
    bool IsAborted(size_t index) const;
    void Note(const std::string& event);
    void Play(size_t index, const Response& response);
    // Marks the exchange aborted (or destroyed) under its callback lock.
    void Stop(WebConnection connection, bool destroy);
    // Runs `call` on the exchange's client under its callback lock, noting `event` first,
    // unless the exchange was aborted or destroyed: false then.
    template <typename Call>
    bool Report(size_t index, const std::string& event, Call call);

    mutable std::mutex m_Mutex;
    std::map<std::string, std::deque<Response>> m_Scripts;
    // A deque keeps each record and callback lock where it is while others are added.
    std::deque<Exchange> m_Exchanges;
    std::deque<std::recursive_mutex> m_CallbackMutexes;
    std::vector<std::string> m_Events;
};
