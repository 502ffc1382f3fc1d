#include "Modules/NuvroWebRequest/TestWebConnection.h"

#include <algorithm>

#include "Modules/NuvroWebRequest/WebRequestTransport.h"

TestWebConnection::TestWebConnection()
{
    SetWebConnectionProvider(this);
}

TestWebConnection::~TestWebConnection()
{
    SetWebConnectionProvider(nullptr);
}

void TestWebConnection::Script(const std::string& url, const Response& response)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Scripts[url].push_back(response);
}

void TestWebConnection::ScriptRedirect(const std::string& url, int64_t status, const std::string& location)
{
    Response response;
    response.status = status;
    response.headers = {{"Location", location}};
    Script(url, response);
}

WebConnection TestWebConnection::NuvroWebConnectionCreate(WebConnectionClient& client, const char* method, const HeaderHelper* headers, const char* url)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Exchange exchange;
    exchange.method = method;
    exchange.url = url;
    if (headers != nullptr)
    {
        exchange.headers = *headers;
        exchange.hadHeaders = true;
    }
    exchange.client = &client;
    m_Exchanges.push_back(exchange);
    m_CallbackMutexes.emplace_back();
    // Handles count from 1, so that none is null.
    return reinterpret_cast<WebConnection>(m_Exchanges.size());
}

size_t TestWebConnection::IndexOf(WebConnection connection) const
{
    return reinterpret_cast<size_t>(connection) - 1;
}

void TestWebConnection::NuvroWebConnectionSend(WebConnection connection, const uint8_t* body, uint64_t bodyLength, uint64_t timeoutSeconds, bool wantCertificateCallback)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Exchange& exchange = m_Exchanges[IndexOf(connection)];
    exchange.sent = true;
    exchange.bodyLength = bodyLength;
    exchange.streamed = body == nullptr && bodyLength != 0;
    if (body != nullptr)
        exchange.body.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(bodyLength));
    exchange.timeoutSeconds = timeoutSeconds;
    exchange.wantCertificateCallback = wantCertificateCallback;
}

void TestWebConnection::NuvroWebConnectionAbort(WebConnection connection)
{
    Stop(connection, false);
}

void TestWebConnection::NuvroWebConnectionDestroy(WebConnection connection)
{
    Stop(connection, true);
}

void TestWebConnection::Stop(WebConnection connection, bool destroy)
{
    std::recursive_mutex* callbackMutex = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        callbackMutex = &m_CallbackMutexes[IndexOf(connection)];
    }
    std::lock_guard<std::recursive_mutex> callbackLock(*callbackMutex);
    std::lock_guard<std::mutex> lock(m_Mutex);
    Exchange& exchange = m_Exchanges[IndexOf(connection)];
    (destroy ? exchange.destroyed : exchange.aborted) = true;
}

bool TestWebConnection::IsAborted(size_t index) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Exchanges[index].aborted || m_Exchanges[index].destroyed;
}

void TestWebConnection::Note(const std::string& event)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.push_back(event);
}

int TestWebConnection::DeliverPending()
{
    int played = 0;
    for (;;)
    {
        size_t index = 0;
        Response response;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            const auto next = std::find_if(m_Exchanges.begin(), m_Exchanges.end(), [](const Exchange& e) { return e.sent && !e.played && !e.aborted && !e.destroyed; });
            if (next == m_Exchanges.end())
                return played;
            next->played = true;
            index = static_cast<size_t>(next - m_Exchanges.begin());
            std::deque<Response>& answers = m_Scripts[next->url];
            if (answers.empty())
                response.platformError = -1003; // no such host
            else
            {
                response = answers.front();
                answers.pop_front();
            }
        }
        Play(index, response);
        ++played;
    }
}

template <typename Call>
bool TestWebConnection::Report(size_t index, const std::string& event, Call call)
{
    std::recursive_mutex* callbackMutex = nullptr;
    WebConnectionClient* client = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        callbackMutex = &m_CallbackMutexes[index];
        client = m_Exchanges[index].client;
    }
    std::lock_guard<std::recursive_mutex> callbackLock(*callbackMutex);
    if (IsAborted(index))
        return false;
    if (!event.empty())
        Note(event);
    call(*client);
    return true;
}

void TestWebConnection::Play(size_t index, const Response& response)
{
    bool streamed = false;
    bool wantCertificate = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        streamed = m_Exchanges[index].streamed;
        wantCertificate = m_Exchanges[index].wantCertificateCallback;
    }
    // A streamed body goes first, in chunks of at most 1024 bytes.
    if (streamed)
    {
        uint64_t total = 0;
        bool more = true;
        while (more)
        {
            const bool reported = Report(index, "", [&](WebConnectionClient& client) {
                uint64_t length = 1024;
                const uint8_t* chunk = client.GetUploadChunk(length);
                if (chunk == nullptr || length == 0)
                {
                    more = false;
                    return;
                }
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    m_Exchanges[index].body.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(length));
                }
                client.AdvanceUpload(length);
                total += length;
                client.OnSentBody(total);
            });
            if (!reported)
                return;
        }
    }
    if (!response.certificate.empty() && wantCertificate)
    {
        Report(index, "", [&](WebConnectionClient& client) {
            const bool accepted = client.ValidateCertificate(reinterpret_cast<const uint8_t*>(response.certificate.data()), response.certificate.size());
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Exchanges[index].certificateAccepted = accepted;
        });
    }
    if (response.platformError != 0)
    {
        if (Report(index, "failed " + std::to_string(response.platformError), [&](WebConnectionClient& client) { client.OnFailWithError(response.platformError); }))
            Report(index, "finished", [](WebConnectionClient& client) { client.OnFinished(); });
        return;
    }
    if (!Report(index, "status " + std::to_string(response.status), [&](WebConnectionClient& client) { client.OnResponseStatus(response.status); }))
        return;
    for (const auto& header : response.headers)
        if (!Report(index, "header " + header.first + ": " + header.second, [&](WebConnectionClient& client) { client.OnResponseHeader(header.first.c_str(), header.second.c_str()); }))
            return;
    const bool redirectClass = response.status >= 300 && response.status <= 399;
    HeaderHelper answered;
    for (const auto& [name, value] : response.headers)
        answered.Set(name, value, false);
    const bool followed = IsFollowedRedirect(response.status, answered);
    const uint64_t expected = response.overrideExpectedLength ? response.expectedLength : (redirectClass ? 0 : response.body.size());
    if (!Report(index, "headers-done " + std::to_string(expected), [&](WebConnectionClient& client) { client.OnResponseHeadersDone(expected); }))
        return;
    for (size_t offset = 0; offset < response.body.size(); offset += response.blockSize)
    {
        const size_t length = std::min(response.blockSize, response.body.size() - offset);
        if (!Report(index, "data " + std::to_string(length), [&](WebConnectionClient& client) { client.OnReceiveData(response.body.data() + offset, length, expected); }))
            return;
    }
    // The shell cancels a redirect's connection after reporting it.
    if (IsAborted(index) || followed)
    {
        if (!IsAborted(index))
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Exchanges[index].aborted = true;
        }
        return;
    }
    Report(index, "finished", [](WebConnectionClient& client) { client.OnFinished(); });
}

std::vector<TestWebConnection::Exchange> TestWebConnection::Exchanges() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return std::vector<Exchange>(m_Exchanges.begin(), m_Exchanges.end());
}

size_t TestWebConnection::CountExchanges() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Exchanges.size();
}

std::vector<std::string> TestWebConnection::Events() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Events;
}
