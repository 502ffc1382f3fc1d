#include "Modules/NuvroWebRequest/TransportVFS.h"
#include "Modules/NuvroWebRequest/TransportiPhone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Modules/NuvroWebRequest/UploadHandler.h"
#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Networking/TLS/TlsTestSupport.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"

namespace
{
void WriteTestFile(const std::string& path, const std::string& contents)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
}

class WebRequestTransports : public ::testing::TestWithParam<uint32_t>
{
protected:
    // Before the environment, so that its workers, which may still be finishing a
    // request that ends on their thread, stop before the connection goes.
    TestWebConnection m_Connection;
    WebRequestTestEnvironment m_Environment{GetParam()};
    std::string m_Folder = TestEnvironment::MakeTempFolder("web");

    struct Outcome
    {
        int64_t error = -1;
        NuvroWebRequest::State state = NuvroWebRequest::kStateConstructing;
        int64_t status = -1;
        std::string data;
        bool completed = false;
    };
    Outcome Fetch(const std::string& url, int32_t method = kWebMethodGet)
    {
        Outcome outcome;
        NuvroWebRequest* request = NuvroWebRequest::Create();
        request->SetUrl(url);
        request->SetMethod(method);
        DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
        request->SetDownloadHandler(handler);
        request->Begin();
        outcome.completed = m_Environment.Run(request, &m_Connection);
        outcome.error = request->GetError();
        outcome.state = request->GetState();
        outcome.status = request->GetResponseCode();
        outcome.data.assign(reinterpret_cast<const char*>(handler->GetData()), handler->GetDataSize());
        request->Release();
        handler->Release();
        return outcome;
    }
};
INSTANTIATE_TEST_SUITE_P(Workers, WebRequestTransports, ::testing::Values(0u, 2u));
} // namespace

TEST(WebRequestTransport, LocalFileURLsAndTheirPaths)
{
    const struct
    {
        const char* url;
        bool local;
        const char* path;
    } cases[] = {
        {"file:///data/a.txt", true, "/data/a.txt"},
        {"file://localhost/data/a.txt", true, "/data/a.txt"},
        {"FILE://LOCALHOST/data/a.txt", true, "/data/a.txt"},
        {"file://127.0.0.1/data/a.txt", true, "/data/a.txt"},
        {"file://localhostile/a", true, "ile/a"},
        {"file:////share/a.txt", false, "//share/a.txt"},
        {"file://server/a.txt", false, "server/a.txt"},
        {"file://", false, ""},
        {"file:/a.txt", false, "file:/a.txt"},
        {"http://localhost/a", false, "http://localhost/a"},
        {"file:///a%20b.txt", true, "/a%20b.txt"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsLocalFileURL(c.url), c.local) << c.url;
        EXPECT_EQ(FileURLToPath(c.url), c.path) << c.url;
    }
}

TEST_P(WebRequestTransports, FileURLsReadTheFileThroughTheFileSystem)
{
    const std::string path = m_Folder + "/data.txt";
    const std::string contents(70000, 'q'); // more than two chunks
    WriteTestFile(path, contents);
    WriteTestFile(m_Folder + "/a%20b.txt", "percent");
    WriteTestFile(m_Folder + "/empty.txt", "");
    const struct
    {
        std::string url;
        int32_t method;
        int64_t error;
        NuvroWebRequest::State state;
        int64_t status;
        std::string data;
    } cases[] = {
        {"file://" + path, kWebMethodGet, kWebResultOk, NuvroWebRequest::kStateDone, 200, contents},
        {"file://localhost" + path, kWebMethodGet, kWebResultOk, NuvroWebRequest::kStateDone, 200, contents},
        {"FILE://LocalHost" + path, kWebMethodGet, kWebResultOk, NuvroWebRequest::kStateDone, 200, contents},
        {"file://" + m_Folder + "/a%20b.txt", kWebMethodGet, kWebResultOk, NuvroWebRequest::kStateDone, 200, "percent"},
        {"file://" + m_Folder + "/a b.txt", kWebMethodGet, kWebResultHttpError, NuvroWebRequest::kStateHttpError, 404, ""},
        {"file://" + m_Folder + "/empty.txt", kWebMethodGet, kWebResultOk, NuvroWebRequest::kStateDone, 200, ""},
        {"file://" + m_Folder + "/missing.txt", kWebMethodGet, kWebResultHttpError, NuvroWebRequest::kStateHttpError, 404, ""},
        {"file://" + path, kWebMethodHead, kWebResultInvalidMethod, NuvroWebRequest::kStateNetworkError, 0, ""},
        {"file://" + path, kWebMethodPost, kWebResultInvalidMethod, NuvroWebRequest::kStateNetworkError, 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        const Outcome outcome = Fetch(c.url, c.method);
        ASSERT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.state, c.state);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.data, c.data);
    }
    EXPECT_EQ(m_Connection.CountExchanges(), 0u) << "no file URL reached the platform";
}

TEST_P(WebRequestTransports, OtherFileURLsGoToThePlatform)
{
    for (const char* url : {"file:////share/a.txt", "file://server/a.txt"})
    {
        TestWebConnection::Response response;
        response.body = "from the platform";
        m_Connection.Script(url, response);
        const Outcome outcome = Fetch(url);
        EXPECT_EQ(outcome.data, "from the platform") << url;
    }
    EXPECT_EQ(m_Connection.CountExchanges(), 2u);
}

TEST_P(WebRequestTransports, CallbacksComeInOrderAndARedirectBodyIsDropped)
{
    TestWebConnection::Response redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", "http://b/"}, {"Content-Type", "text/html"}};
    redirect.body = "<a href=http://b/>moved</a>";
    m_Connection.Script("http://a/", redirect);
    TestWebConnection::Response answer;
    answer.headers = {{"Content-Type", "text/plain"}, {"X-Twice", "1"}, {"x-twice", "2"}};
    answer.body = "hello";
    m_Connection.Script("http://b/", answer);
    const Outcome outcome = Fetch("http://a/");
    EXPECT_EQ(outcome.state, NuvroWebRequest::kStateDone);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.data, "hello");
    std::vector<std::string> events = m_Connection.Events();
    // Without workers the redirect's body is played before the next exchange starts, so
    // the transport surely sees it (and drops it); with workers the next exchange may
    // already have let go of the redirect's connection, and the shell then sends nothing
    // more on it.
    const auto body = std::find(events.begin(), events.end(), "data 27");
    EXPECT_TRUE(GetParam() != 0 || body != events.end());
    if (body != events.end())
        events.erase(body);
    EXPECT_EQ(events, (std::vector<std::string>{"status 302", "header Location: http://b/", "header Content-Type: text/html", "headers-done 0", "status 200",
                                                "header Content-Type: text/plain", "header X-Twice: 1", "header x-twice: 2", "headers-done 5", "data 5", "finished"}));
    const auto exchanges = m_Connection.Exchanges();
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_TRUE(exchanges[0].aborted || exchanges[0].destroyed) << "a redirect's connection ends with it";
    EXPECT_TRUE(exchanges[0].destroyed);
    EXPECT_TRUE(exchanges[1].destroyed);
}

TEST_P(WebRequestTransports, ResponseHeadersOfOneNameAreJoined)
{
    TestWebConnection::Response answer;
    answer.headers = {{"X-Twice", "1"}, {"x-twice", "2"}};
    m_Connection.Script("http://a/", answer);
    NuvroWebRequest* request = NuvroWebRequest::Create();
    request->SetUrl("http://a/");
    request->Begin();
    ASSERT_TRUE(m_Environment.Run(request, &m_Connection));
    ASSERT_EQ(request->GetResponses().size(), 1u);
    EXPECT_STREQ(request->GetResponses()[0].headers.Get("X-TWICE"), "1,2");
    request->Release();
}

TEST_P(WebRequestTransports, PlatformErrorsAndHttpErrors)
{
    const struct
    {
        int64_t platformError;
        int32_t result;
    } mapped[] = {{-1009, kWebResultNoInternet},        {-999, kWebResultAborted},         {-1001, kWebResultTimeout},
                  {-1003, kWebResultCannotResolveHost}, {-1202, kWebResultBadSslCertificate}, {-1203, kWebResultSslCaCertificate},
                  {-1206, kWebResultBadSslCertificate}, {-1200, kWebResultSslConnectFailed}, {303, kWebResultBadHeaderName},
                  {12345, kWebResultUnknown}};
    for (const auto& m : mapped)
    {
        SCOPED_TRACE(m.platformError);
        EXPECT_EQ(MapPlatformWebError(m.platformError), m.result);
    }
    TestWebConnection::Response offline;
    offline.platformError = -1009;
    m_Connection.Script("http://offline/", offline);
    Outcome outcome = Fetch("http://offline/");
    EXPECT_EQ(outcome.error, kWebResultNoInternet);
    EXPECT_EQ(outcome.state, NuvroWebRequest::kStateNetworkError);
    const std::vector<std::string> events = m_Connection.Events();
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()), (std::vector<std::string>{"failed -1009", "finished"}));

    // An error status is delivered in full and ends as an HTTP error.
    TestWebConnection::Response missing;
    missing.status = 404;
    missing.body = "not here";
    m_Connection.Script("http://a/missing", missing);
    outcome = Fetch("http://a/missing");
    EXPECT_EQ(outcome.error, kWebResultHttpError);
    EXPECT_EQ(outcome.state, NuvroWebRequest::kStateHttpError);
    EXPECT_EQ(outcome.status, 404);
    EXPECT_EQ(outcome.data, "not here");
}

TEST_P(WebRequestTransports, AnAbortDuringAnExchangeEndsItAndLaterCallbacksAreIgnored)
{
    TestWebConnection::Response answer;
    answer.body = "late";
    m_Connection.Script("http://a/", answer);
    NuvroWebRequest* request = NuvroWebRequest::Create();
    request->SetUrl("http://a/");
    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
    request->SetDownloadHandler(handler);
    request->Begin();
    ASSERT_TRUE(SpinUntil([&] {
        m_Environment.Pump();
        return m_Connection.CountExchanges() == 1 && m_Connection.Exchanges()[0].sent;
    }));
    request->Abort();
    ASSERT_TRUE(m_Environment.Run(request, &m_Connection));
    EXPECT_EQ(request->GetError(), kWebResultAborted);
    EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateNetworkError);
    EXPECT_EQ(handler->GetDataSize(), 0u);
    EXPECT_TRUE(handler->IsAborted());
    EXPECT_TRUE(m_Connection.Events().empty());
    EXPECT_TRUE(m_Connection.Exchanges()[0].aborted);
    request->Release();
    handler->Release();
}

TEST_P(WebRequestTransports, BodiesAreSentWholeOrStreamedInChunks)
{
    const std::string body(2500, 'u');
    for (bool chunked : {false, true})
    {
        SCOPED_TRACE(chunked);
        TestWebConnection connection;
        connection.Script("http://a/upload", {});
        NuvroWebRequest* request = NuvroWebRequest::Create();
        request->SetUrl("http://a/upload");
        request->SetMethod(kWebMethodPut);
        request->SetChunked(chunked);
        UploadHandlerRaw* upload = UploadHandlerRaw::Create(body.data(), body.size());
        request->SetUploadHandler(upload);
        request->Begin();
        ASSERT_TRUE(m_Environment.Run(request, &connection));
        EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateDone);
        const auto exchanges = connection.Exchanges();
        ASSERT_EQ(exchanges.size(), 1u);
        EXPECT_EQ(exchanges[0].method, "PUT");
        EXPECT_EQ(exchanges[0].streamed, chunked);
        EXPECT_EQ(exchanges[0].bodyLength, body.size());
        EXPECT_EQ(exchanges[0].body, body);
        EXPECT_EQ(upload->GetPosition(), body.size());
        request->Release();
        upload->Release();
    }
}

TEST_P(WebRequestTransports, WithoutAPlatformConnectionTheExchangeFails)
{
    SetWebConnectionProvider(nullptr);
    const Outcome outcome = Fetch("http://a/");
    EXPECT_EQ(outcome.error, kWebResultBackendInitialization);
    EXPECT_EQ(outcome.state, NuvroWebRequest::kStateNetworkError);
    SetWebConnectionProvider(&m_Connection);
}

namespace
{
// Accepts a chain whose only certificate has the expected DER bytes.
class PinningCertificateHandler : public CertificateHandler
{
public:
    explicit PinningCertificateHandler(std::vector<uint8_t> pinned) : m_Pinned(std::move(pinned)) {}
    bool ValidateCertificate(TlsCertificateList chain) override
    {
        TlsErrorState state = TlsCreateErrorState();
        TlsCertificate leaf = TlsGetCertificateAt(chain, 0, &state);
        std::vector<uint8_t> bytes(TlsExportCertificateDer(leaf, nullptr, 0, &state));
        TlsExportCertificateDer(leaf, bytes.data(), bytes.size(), &state);
        ++calls;
        return state.code == kTlsSuccess && bytes == m_Pinned;
    }
    int calls = 0;

private:
    std::vector<uint8_t> m_Pinned;
};
} // namespace

TEST_P(WebRequestTransports, ServerCertificatesGoToTheCertificateHandler)
{
    TlsTestAuthority authority;
    const TlsTestIdentity server = authority.Issue("server.test");
    const TlsTestIdentity other = authority.Issue("other.test", "20200101000000", "20991231235959", false, 5);
    const std::string serverDer(server.certificateDer.begin(), server.certificateDer.end());
    const struct
    {
        bool withHandler;
        std::string offered;
        bool accepted;
        int calls;
    } cases[] = {
        {true, serverDer, true, 1},
        {true, std::string(other.certificateDer.begin(), other.certificateDer.end()), false, 1},
        {true, "not a certificate", false, 0},
        {false, serverDer, false, 0},
    };
    for (const auto& c : cases)
    {
        TestWebConnection connection;
        TestWebConnection::Response response;
        response.certificate = c.offered;
        connection.Script("https://server.test/", response);
        PinningCertificateHandler* handler = new PinningCertificateHandler(server.certificateDer);
        NuvroWebRequest* request = NuvroWebRequest::Create();
        request->SetUrl("https://server.test/");
        if (c.withHandler)
            request->SetCertificateHandler(handler);
        request->Begin();
        ASSERT_TRUE(m_Environment.Run(request, &connection));
        const auto exchanges = connection.Exchanges();
        ASSERT_EQ(exchanges.size(), 1u);
        EXPECT_EQ(exchanges[0].wantCertificateCallback, c.withHandler);
        EXPECT_EQ(exchanges[0].certificateAccepted, c.accepted);
        EXPECT_EQ(handler->calls, c.calls);
        request->Release();
        handler->Release();
    }
    // A transport asked without a handler refuses, whatever the shell offers.
    TransportiPhone transport;
    EXPECT_FALSE(transport.ValidateCertificate(server.certificateDer.data(), server.certificateDer.size()));
}

namespace
{
// A platform connection that is aborted by its request while it is being made, and then
// cannot be made.
class AbortingWhileCreatedConnection final : public WebConnectionProvider
{
public:
    NuvroWebRequest* request = nullptr;
    WebConnection NuvroWebConnectionCreate(WebConnectionClient&, const char*, const HeaderHelper*, const char*) override
    {
        request->Abort();
        return nullptr;
    }
    void NuvroWebConnectionSend(WebConnection, const uint8_t*, uint64_t, uint64_t, bool) override {}
    void NuvroWebConnectionAbort(WebConnection) override {}
    void NuvroWebConnectionDestroy(WebConnection) override {}
};
} // namespace

TEST_P(WebRequestTransports, AnAbortWhileTheExchangeIsMadeEndsTheRequestOnce)
{
    AbortingWhileCreatedConnection connection;
    SetWebConnectionProvider(&connection);
    NuvroWebRequest* request = NuvroWebRequest::Create();
    request->SetUrl("https://a.test/");
    connection.request = request;
    // A second holder, to see that the request's steps let go of exactly their own.
    request->AddRef();
    ASSERT_EQ(request->Begin(), kWebResultOk);
    ASSERT_TRUE(m_Environment.Run(request, nullptr, 2));
    for (int round = 0; round < 20; ++round)
        m_Environment.Pump();
    EXPECT_EQ(request->GetError(), kWebResultAborted);
    EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateNetworkError);
    EXPECT_EQ(request->GetReferenceCount(), 2);
    request->Release();
    request->Release();
    SetWebConnectionProvider(&m_Connection);
}
