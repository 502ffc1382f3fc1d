#include "Classes/Nuvro/WWWConnection/WWWConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Modules/NuvroWebRequest/NuvroWebRequest.h"
#include "Modules/NuvroWebRequest/UploadHandler.h"
#include "Modules/NuvroWebRequest/WebRequestHeaders.h"
#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/TLS/TlsInterface.h"
#include "Runtime/Networking/TLS/TlsTestSupport.h"
#include "Tools/TestServers/LoopbackHttpServer.h"

namespace
{
constexpr uint64_t kNoTimeout = std::numeric_limits<uint64_t>::max();
const char* const kHttpWarning = "You are using download over http. Currently Nuvro adds NSAllowsArbitraryLoads to Info.plist to simplify transition, but it will be removed soon. Please consider updating to https.";

// Records every callback as a text and lets the test wait for one; a streamed body is
// handed out from `upload`.
class RecordingClient : public WebConnectionClient
{
public:
    std::string upload;
    size_t uploadPosition = 0;
    std::vector<uint64_t> chunksGiven;

    void OnResponseStatus(int64_t status) override { Note("status " + std::to_string(status)); }
    void OnResponseHeader(const char* name, const char* value) override { Note(std::string("header ") + name + ": " + value); }
    void OnResponseHeadersDone(uint64_t expectedLength) override { Note("headers-done " + std::to_string(expectedLength)); }
    void OnReceiveData(const void* bytes, uint64_t length, uint64_t) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Body.append(static_cast<const char*>(bytes), length);
    }
    void OnFailWithError(int64_t platformError) override { Note("failed " + std::to_string(platformError)); }
    void OnFinished() override { Note("finished"); }
    void OnSentBody(uint64_t) override {}
    const uint8_t* GetUploadChunk(uint64_t& length) override
    {
        if (uploadPosition >= upload.size())
        {
            chunksGiven.push_back(0);
            length = 0;
            return nullptr;
        }
        length = std::min<uint64_t>(length, upload.size() - uploadPosition);
        chunksGiven.push_back(length);
        return reinterpret_cast<const uint8_t*>(upload.data() + uploadPosition);
    }
    void AdvanceUpload(uint64_t count) override { uploadPosition += count; }
    bool ValidateCertificate(const uint8_t* bytes, uint64_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        certificatesSeen.emplace_back(bytes, bytes + length);
        return acceptCertificate;
    }
    bool acceptCertificate = false;
    std::vector<std::vector<uint8_t>> certificatesSeen;

    // Waits (with a budget that fails the test) until an event starting with `prefix`.
    bool WaitFor(const std::string& prefix)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(30), [&] {
            for (const std::string& event : m_Events)
                if (event.rfind(prefix, 0) == 0)
                    return true;
            return false;
        });
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }
    std::string Body()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Body;
    }
    bool HasEvent(const std::string& text)
    {
        std::vector<std::string> events = Events();
        return std::find(events.begin(), events.end(), text) != events.end();
    }

private:
    void Note(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(event);
        m_Changed.notify_all();
    }
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<std::string> m_Events;
    std::string m_Body;
};

// Creates, sends and waits for the end of one exchange (finished, or the headers of a
// reported redirect), then destroys the connection: no callback can follow.
void RunExchange(WWWConnectionProvider& provider, RecordingClient& client, const char* method, const std::string& url,
                 const HeaderHelper* headers, const std::string* body, uint64_t streamedLength, const std::string& endEvent = "finished",
                 bool wantCertificateCallback = false)
{
    // Keeps the plain-http warning off the console.
    LogCapture quiet;
    WebConnection connection = provider.NuvroWebConnectionCreate(client, method, headers, url.c_str());
    ASSERT_NE(connection, nullptr);
    const uint8_t* bytes = body != nullptr ? reinterpret_cast<const uint8_t*>(body->data()) : nullptr;
    uint64_t length = body != nullptr ? body->size() : streamedLength;
    provider.NuvroWebConnectionSend(connection, bytes, length, kNoTimeout, wantCertificateCallback);
    EXPECT_TRUE(client.WaitFor(endEvent));
    provider.NuvroWebConnectionDestroy(connection);
}
} // namespace

TEST(WWWConnectionTest, UserInformationIsTakenOutOfTheAddressAndEverythingElseKept)
{
    struct Case
    {
        const char* url;
        const char* stripped;
        const char* user;
        const char* password;
        bool hasPassword;
    };
    const Case cases[] = {
        {"http://user:pass@host:8080/path/a?x=1#frag", "http://host:8080/path/a?x=1#frag", "user", "pass", true},
        {"https://only@example.com/", "https://example.com/", "only", "", false},
        {"http://us%40er:p%3Aw@h/", "http://h/", "us@er", "p:w", true},
        {"http://a:b:c@h", "http://h", "a", "b:c", true},
        {"http://host/path@not-user", "http://host/path@not-user", "", "", false},
        {"http://host?q=a@b", "http://host?q=a@b", "", "", false},
        {"no-scheme-user@host", "no-scheme-user@host", "", "", false},
    };
    for (const Case& c : cases)
    {
        std::string user, password;
        bool hasPassword = true;
        EXPECT_EQ(StripUserInfoFromUrl(c.url, user, password, hasPassword), c.stripped) << c.url;
        EXPECT_EQ(user, c.user) << c.url;
        EXPECT_EQ(password, c.password) << c.url;
        EXPECT_EQ(hasPassword, c.hasPassword) << c.url;
    }
}

TEST(WWWConnectionTest, TheExpectedLengthIsTheContentLengthThatReadsOutsideRedirectsAndElseZero)
{
    struct Case
    {
        int64_t status;
        const char* contentLength;
        uint64_t expected;
    };
    const Case cases[] = {
        {200, "2500", 2500},
        {200, "4294967301", 4294967301ull},
        {304, "10", 0},
        {302, "5", 0},
        {399, "5", 0},
        {400, "5", 5},
        {200, nullptr, 0},
        {200, "-1", 0},
        {200, "12x", 0},
        {200, "", 0},
        {200, "99999999999999999999999", 0},
        {200, "9223372036854775807", 9223372036854775807ull},
        {200, "9223372036854775808", 0},
        {200, "7, 7", 7},
        {200, "7, 8", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpectedResponseLength(c.status, c.contentLength), c.expected) << c.status << " " << (c.contentLength ? c.contentLength : "(none)");
}

TEST(WWWConnectionTest, AGetSendsTheHeadersAndReportsStatusHeadersBodyAndTheEnd)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&, size_t) {
        return LoopbackHttpServer::Response(200, {{"X-Answer", "42"}}, "hello");
    });
    WWWConnectionProvider provider;
    RecordingClient client;
    HeaderHelper headers;
    headers.Set("X-Test", "one", true);
    headers.Set("Accept-Language", "de", true);
    RunExchange(provider, client, "GET", server.Url("/some/path?q=1"), &headers, nullptr, 0);

    std::vector<std::string> events = client.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "status 200");
    EXPECT_TRUE(client.HasEvent("header X-Answer: 42"));
    EXPECT_TRUE(client.HasEvent("headers-done 5"));
    EXPECT_EQ(events.back(), "finished");
    EXPECT_EQ(client.Body(), "hello");
    std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/some/path?q=1");
    ASSERT_NE(requests[0].Header("X-Test"), nullptr);
    EXPECT_EQ(*requests[0].Header("X-Test"), "one");
    EXPECT_EQ(requests[0].Header("Authorization"), nullptr);
}

TEST(WWWConnectionTest, ABodyIsSentWithItsLengthAndACustomMethodAsGiven)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&, size_t) { return LoopbackHttpServer::Response(201, {}, ""); });
    WWWConnectionProvider provider;
    RecordingClient client;
    std::string body = "name=value&x=1";
    RunExchange(provider, client, "PATCH", server.Url("/items"), nullptr, &body, 0);
    std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PATCH");
    EXPECT_EQ(requests[0].body, body);
    ASSERT_NE(requests[0].Header("Content-Length"), nullptr);
    EXPECT_EQ(*requests[0].Header("Content-Length"), "14");
    EXPECT_TRUE(client.HasEvent("status 201"));
}

TEST(WWWConnectionTest, TheFirstChallengeIsAnsweredWithTheAddressUserAndALaterOneOrAMissingPasswordCancelled)
{
    // "user:pass" in base64.
    const std::string expectedAuthorization = "Basic dXNlcjpwYXNz";
    struct Case
    {
        const char* name;
        const char* userInfo;
        bool serverAccepts;
        size_t requests;
        bool fails;
    };
    const Case cases[] = {
        {"answered once", "user:pass@", true, 2, false},
        {"wrong credentials", "user:pass@", false, 2, true},
        {"user without password", "user@", true, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request, size_t) {
            const std::string* authorization = request.Header("Authorization");
            if (c.serverAccepts && authorization != nullptr && *authorization == expectedAuthorization)
                return LoopbackHttpServer::Response(200, {}, "secret");
            return LoopbackHttpServer::Response(401, {{"WWW-Authenticate", "Basic realm=\"test\""}}, "denied");
        });
        WWWConnectionProvider provider;
        RecordingClient client;
        LogCapture log;
        std::string url = "http://" + std::string(c.userInfo) + "127.0.0.1:" + std::to_string(server.Port()) + "/private";
        RunExchange(provider, client, "GET", url, nullptr, nullptr, 0);

        std::vector<LoopbackHttpServer::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), c.requests);
        EXPECT_EQ(requests[0].Header("Authorization"), nullptr);
        if (c.requests > 1)
        {
            ASSERT_NE(requests[1].Header("Authorization"), nullptr);
            EXPECT_EQ(*requests[1].Header("Authorization"), expectedAuthorization);
        }
        EXPECT_EQ(client.HasEvent("failed -1012"), c.fails);
        EXPECT_EQ(client.HasEvent("status 401"), false);
        EXPECT_EQ(client.Body(), c.fails ? "" : "secret");
        // The credentials never reach the log.
        EXPECT_EQ(log.ConsoleText().find("pass@"), std::string::npos);
    }
}

TEST(WWWConnectionTest, ARedirectIsReportedWithItsAbsoluteLocationAndEndsTheConnectionWithoutBody)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&, size_t) {
        return LoopbackHttpServer::Response(302, {{"Location", "../next/page?x=1"}}, "moved away");
    });
    WWWConnectionProvider provider;
    RecordingClient client;
    RunExchange(provider, client, "GET", server.Url("/dir/sub/start"), nullptr, nullptr, 0, "headers-done");

    std::vector<std::string> events = client.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "status 302");
    EXPECT_TRUE(client.HasEvent("header Location: " + server.Url("/dir/next/page?x=1")));
    EXPECT_EQ(events.back(), "headers-done 0");
    EXPECT_FALSE(client.HasEvent("finished"));
    EXPECT_EQ(client.Body(), "");
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(WWWConnectionTest, NotModifiedWithALengthAndABodyWithoutLengthReportZero)
{
    struct Case
    {
        const char* name;
        std::string response;
        const char* status;
        const char* body;
    };
    const Case cases[] = {
        {"304 with a length", "HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\nConnection: close\r\n\r\n", "status 304", ""},
        {"200 until the close", LoopbackHttpServer::Response(200, {}, "streamed to the end", false), "status 200", "streamed to the end"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request&, size_t) { return c.response; });
        WWWConnectionProvider provider;
        RecordingClient client;
        RunExchange(provider, client, "GET", server.Url("/x"), nullptr, nullptr, 0);
        EXPECT_TRUE(client.HasEvent(c.status));
        EXPECT_TRUE(client.HasEvent("headers-done 0"));
        EXPECT_EQ(client.Body(), c.body);
        EXPECT_FALSE(client.HasEvent("failed -1005"));
    }
}

TEST(WWWConnectionTest, AStreamedBodyGoesUpChunkedInPiecesOfAtMost1024Bytes)
{
    struct Case
    {
        size_t size;
        std::vector<uint64_t> chunks;
    };
    const Case cases[] = {
        {2500, {1024, 1024, 452, 0}},
        {1024, {1024, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        LoopbackHttpServer server([](const LoopbackHttpServer::Request&, size_t) { return LoopbackHttpServer::Response(200, {}, "ok"); });
        WWWConnectionProvider provider;
        RecordingClient client;
        for (size_t i = 0; i < c.size; ++i)
            client.upload += static_cast<char>('a' + i % 26);
        RunExchange(provider, client, "POST", server.Url("/upload"), nullptr, nullptr, c.size);

        std::vector<LoopbackHttpServer::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0].chunked);
        EXPECT_EQ(requests[0].body, client.upload);
        EXPECT_EQ(client.chunksGiven, c.chunks);
        EXPECT_EQ(client.uploadPosition, c.size);
    }
}

// A login challenge asks for the request again: the new attempt sends the whole streamed
// body again, though the transport handed each byte out once.
TEST(WWWConnectionTest, AStreamedBodyIsSentAgainWhenTheFirstChallengeIsAnswered)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request, size_t) {
        if (request.Header("Authorization") != nullptr)
            return LoopbackHttpServer::Response(200, {}, "stored");
        return LoopbackHttpServer::Response(401, {{"WWW-Authenticate", "Basic realm=\"test\""}}, "denied");
    });
    WWWConnectionProvider provider;
    RecordingClient client;
    for (size_t i = 0; i < 2500; ++i)
        client.upload += static_cast<char>('a' + i % 26);
    RunExchange(provider, client, "POST", "http://user:pass@127.0.0.1:" + std::to_string(server.Port()) + "/upload", nullptr, nullptr, 2500);

    std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, client.upload);
    EXPECT_TRUE(requests[1].chunked);
    EXPECT_EQ(requests[1].body, client.upload) << "the new attempt carries the whole body";
    // Each byte came from the transport once; the new attempt only asks it for more at
    // the end, and gets none.
    ASSERT_GE(client.chunksGiven.size(), 4u);
    EXPECT_EQ(std::vector<uint64_t>(client.chunksGiven.begin(), client.chunksGiven.begin() + 4), (std::vector<uint64_t>{1024, 1024, 452, 0}));
    for (size_t i = 4; i < client.chunksGiven.size(); ++i)
        EXPECT_EQ(client.chunksGiven[i], 0u);
    EXPECT_EQ(client.uploadPosition, 2500u);
    EXPECT_EQ(client.Body(), "stored");
    EXPECT_FALSE(client.HasEvent("failed -1012"));
}

TEST(WWWConnectionTest, TheTimeoutIsALimitInMillisecondsAndNoneOrTooLongIsNoLimit)
{
    struct Case
    {
        uint64_t seconds;
        long milliseconds;
    };
    const Case cases[] = {
        {0, 0},
        {1, 1000},
        {30, 30000},
        {std::numeric_limits<uint64_t>::max(), 0},
        {uint64_t(std::numeric_limits<long>::max() / 1000), 0},
        {uint64_t(std::numeric_limits<long>::max() / 1000) - 1, (std::numeric_limits<long>::max() / 1000 - 1) * 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransferTimeoutMilliseconds(c.seconds), c.milliseconds) << c.seconds;
}

// A server whose certificate the system does not trust (signed by itself): without the
// transport's question the system refuses it, its chain reaching no trusted anchor; with
// it, the transport sees the leaf's DER bytes and its answer decides, a refusal ending the
// transfer as an untrusted server.
TEST(WWWConnectionTest, TheTransportJudgesTheServersCertificateWhenItAsksTo)
{
    const LoopbackHttpServer::TlsIdentity identity = LoopbackHttpServer::MakeSelfSignedIdentity("127.0.0.1");
    struct Case
    {
        const char* name;
        bool ask;
        bool accept;
        size_t questions;
        const char* end;
        size_t requests;
    };
    const Case cases[] = {
        {"the system decides", false, true, 0, "failed -1203", 0},
        {"the transport accepts", true, true, 1, "finished", 1},
        {"the transport refuses", true, false, 1, "failed -1202", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server([](const LoopbackHttpServer::Request&, size_t) { return LoopbackHttpServer::Response(200, {}, "secure"); }, identity);
        WWWConnectionProvider provider;
        RecordingClient client;
        client.acceptCertificate = c.accept;
        RunExchange(provider, client, "GET", server.Url("/private"), nullptr, nullptr, 0, "finished", c.ask);
        EXPECT_TRUE(client.HasEvent(c.end));
        EXPECT_EQ(server.Requests().size(), c.requests);
        ASSERT_EQ(client.certificatesSeen.size(), c.questions);
        if (c.questions > 0)
        {
            EXPECT_EQ(client.certificatesSeen[0], identity.certificateDer);
        }
        EXPECT_EQ(client.Body(), c.requests > 0 ? "secure" : "");
    }
}

TEST(WWWConnectionTest, AStreamedBodyWithNothingToGiveSendsNoBody)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&, size_t) { return LoopbackHttpServer::Response(200, {}, ""); });
    WWWConnectionProvider provider;
    RecordingClient client;
    RunExchange(provider, client, "POST", server.Url("/upload"), nullptr, nullptr, 100);
    std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].chunked);
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(client.chunksGiven, std::vector<uint64_t>{0});
}

TEST(WWWConnectionTest, PlainHttpWarnsOncePerConnectionAndHttpsDoesNot)
{
    WWWConnectionProvider provider;
    RecordingClient client;
    LogCapture log;
    for (const char* url : {"http://127.0.0.1:1/a", "HTTP://127.0.0.1:1/b", "https://127.0.0.1:1/c"})
        provider.NuvroWebConnectionDestroy(provider.NuvroWebConnectionCreate(client, "GET", nullptr, url));
    size_t count = 0;
    for (size_t at = log.ConsoleText().find(kHttpWarning); at != std::string::npos; at = log.ConsoleText().find(kHttpWarning, at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(client.Events().empty());
}

TEST(WWWConnectionTest, AConnectionCancelledBeforeItIsSentNeverStartsAndAClosedPortFails)
{
    WWWConnectionProvider provider;
    {
        RecordingClient client;
        LoopbackHttpServer server([](const LoopbackHttpServer::Request&, size_t) { return LoopbackHttpServer::Response(200, {}, ""); });
        std::string url = server.Url("/never");
        WebConnection connection = provider.NuvroWebConnectionCreate(client, "GET", nullptr, url.c_str());
        provider.NuvroWebConnectionAbort(connection);
        provider.NuvroWebConnectionSend(connection, nullptr, 0, kNoTimeout, false);
        provider.NuvroWebConnectionDestroy(connection);
        EXPECT_TRUE(client.Events().empty());
    }
    {
        // A port nobody listens on any more.
        int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
        close(probe);
        RecordingClient client;
        std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
        RunExchange(provider, client, "GET", url, nullptr, nullptr, 0);
        EXPECT_EQ(client.Events(), (std::vector<std::string>{"failed -1004", "finished"}));
    }
}

TEST(WWWConnectionTest, InstallingMakesTheConnectionTheWebTransportsProvider)
{
    InstallWWWConnection();
    EXPECT_NE(GetWebConnectionProvider(), nullptr);
    RemoveWWWConnection();
    EXPECT_EQ(GetWebConnectionProvider(), nullptr);
}

TEST(WWWConnectionTest, RepeatedAndFoldedHeadersAreJoinedAndTheBodyFollowsTheBlankLine)
{
    RecordingClient client;
    const std::string response =
        "HTTP/1.1 100 Continue\r\n\r\n"
        "HTTP/1.1 200 OK\r\nSet-Thing: a\r\nset-thing: b\r\n  folded on\r\nContent-Length: 3\r\n\r\nabc";
    FeedWWWResponseBytes(client, "https://example.com/", reinterpret_cast<const uint8_t*>(response.data()), response.size());
    EXPECT_EQ(client.Events(), (std::vector<std::string>{"status 200", "header Set-Thing: a, b folded on", "header Content-Length: 3", "headers-done 3"}));
    EXPECT_EQ(client.Body(), "abc");
}

namespace
{
// The whole way: a request of the engine, over its platform transport and the shell's
// connection, to a loopback server, with a buffer for the body.
class WWWConnectionRequest : public ::testing::Test
{
protected:
    void SetUp() override { InstallWWWConnection(); }
    void TearDown() override { RemoveWWWConnection(); }

    struct Outcome
    {
        int64_t error = 0;
        NuvroWebRequest::State state = NuvroWebRequest::kStateModifiable;
        int64_t status = 0;
        std::string body;
        bool complete = false;
    };
    Outcome Fetch(const std::string& url, CertificateHandler* certificateHandler = nullptr)
    {
        // Keeps the plain-http warning off the console.
        LogCapture quiet;
        NuvroWebRequest* request = NuvroWebRequest::Create();
        DownloadHandlerBuffer* download = DownloadHandlerBuffer::Create();
        EXPECT_EQ(request->SetUrl(url), kWebResultOk);
        request->SetDownloadHandler(download);
        if (certificateHandler != nullptr)
            request->SetCertificateHandler(certificateHandler);
        EXPECT_EQ(request->Begin(), kWebResultOk);
        EXPECT_TRUE(m_Environment.Run(request));
        Outcome outcome;
        outcome.error = request->GetError();
        outcome.state = request->GetState();
        outcome.status = request->GetResponseCode();
        if (download->GetDataSize() > 0)
            outcome.body.assign(reinterpret_cast<const char*>(download->GetData()), static_cast<size_t>(download->GetDataSize()));
        outcome.complete = download->IsContentComplete();
        request->Release();
        download->Release();
        return outcome;
    }

    WebRequestTestEnvironment m_Environment{0};
};

// Judges the server's leaf against the test authority for the host and keeps the
// verification's result; without an authority it refuses every server.
class AuthorityCertificateHandler : public CertificateHandler
{
public:
    AuthorityCertificateHandler(const TlsTestIdentity* authority, std::string host) : m_Host(std::move(host))
    {
        if (authority == nullptr)
            return;
        TlsErrorState state = TlsCreateErrorState();
        m_Anchors = TlsCreateCertificateList(&state);
        TlsAppendCertificateDer(m_Anchors, authority->certificateDer.data(), authority->certificateDer.size(), &state);
    }
    ~AuthorityCertificateHandler() override { TlsFreeCertificateList(m_Anchors); }
    bool ValidateCertificate(TlsCertificateList chain) override
    {
        if (m_Anchors == nullptr)
            return false;
        TlsErrorState state = TlsCreateErrorState();
        const uint32_t result = TlsVerifyWithTrustAnchors(chain, m_Anchors, m_Host.c_str(), m_Host.size(), nullptr, nullptr, &state);
        verifyResult.store(result);
        return state.code == kTlsSuccess && result == kTlsVerifyTrusted;
    }
    // Written on the connection's queue, read once the request is done.
    std::atomic<uint32_t> verifyResult{kTlsVerifyNotDone};

private:
    std::string m_Host;
    TlsCertificateList m_Anchors = nullptr;
};

LoopbackHttpServer::TlsIdentity ServerIdentityOf(const TlsTestIdentity& identity)
{
    return LoopbackHttpServer::TlsIdentity{identity.keyPem, identity.certificatePem, identity.certificateDer};
}
} // namespace

// A server whose certificate is refused ends the request as a network error that names
// the certificate, with no body and no request reaching the server: refused by the
// system's check for a chain that reaches no trusted anchor, the authority's error; refused
// by the certificate handler (here for a leaf of another address), the certificate's.
TEST_F(WWWConnectionRequest, ARefusedServerCertificateEndsTheRequestWithACertificateError)
{
    TlsTestAuthority authority;
    const TlsTestIdentity loopback = authority.IssueNamed("Loopback", {}, {"127.0.0.1"});
    const TlsTestIdentity elsewhere = authority.IssueNamed("Elsewhere", {}, {"127.0.0.2"}, 3);
    enum Judge
    {
        kSystem,
        kRefuseAll,
        kTestAuthority,
    };
    const struct
    {
        const char* name;
        LoopbackHttpServer::TlsIdentity identity;
        Judge judge;
        int64_t error;
        uint32_t verifyResult;
    } cases[] = {
        {"the system, a certificate signed by itself", LoopbackHttpServer::MakeSelfSignedIdentity("127.0.0.1"), kSystem, kWebResultSslCaCertificate, kTlsVerifyNotDone},
        {"the system, a leaf of an unknown authority", ServerIdentityOf(loopback), kSystem, kWebResultSslCaCertificate, kTlsVerifyNotDone},
        {"a handler that refuses", ServerIdentityOf(loopback), kRefuseAll, kWebResultBadSslCertificate, kTlsVerifyNotDone},
        {"a handler, a leaf for another address", ServerIdentityOf(elsewhere), kTestAuthority, kWebResultBadSslCertificate, kTlsVerifyNameMismatch},
        {"a handler, a leaf for the address", ServerIdentityOf(loopback), kTestAuthority, kWebResultOk, kTlsVerifyTrusted},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server([](const LoopbackHttpServer::Request&, size_t) { return LoopbackHttpServer::Response(200, {}, "secure"); }, c.identity);
        AuthorityCertificateHandler* handler =
            c.judge == kSystem ? nullptr : new AuthorityCertificateHandler(c.judge == kTestAuthority ? &authority.Identity() : nullptr, "127.0.0.1");
        const Outcome outcome = Fetch(server.Url("/private"), handler);
        const bool accepted = c.error == kWebResultOk;
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.state, accepted ? NuvroWebRequest::kStateDone : NuvroWebRequest::kStateNetworkError);
        EXPECT_EQ(outcome.status, accepted ? 200 : 0);
        EXPECT_EQ(outcome.body, accepted ? "secure" : "");
        EXPECT_EQ(outcome.complete, accepted);
        EXPECT_EQ(server.Requests().size(), accepted ? 1u : 0u);
        if (handler != nullptr)
        {
            EXPECT_EQ(handler->verifyResult.load(), c.verifyResult);
            handler->Release();
        }
    }
}

// A "Content-Length" that is no plain decimal number within 63 bits, or two that differ,
// leaves the body without a known end: the request fails as a network error and nothing
// is delivered, let alone as complete. Plain numbers, with blanks around them or repeated
// alike, frame the body as before.
TEST_F(WWWConnectionRequest, AContentLengthThatDoesNotReadFailsTheRequest)
{
    const struct
    {
        const char* name;
        std::vector<std::string> lengths;
        bool read;
    } cases[] = {
        {"a plain number", {"5"}, true},
        {"blanks around it", {"  5\t"}, true},
        {"leading zeros", {"0005"}, true},
        {"the same number twice", {"5", "5"}, true},
        {"a list of the same number", {"5, 5"}, true},
        {"beyond 64 bits", {"99999999999999999999999"}, false},
        {"all 64 bits", {"18446744073709551615"}, false},
        {"one past 63 bits", {"9223372036854775808"}, false},
        {"two that differ", {"5", "6"}, false},
        {"a list that differs", {"5,6"}, false},
        {"a sign", {"+5"}, false},
        {"negative", {"-5"}, false},
        {"trailing text", {"5abc"}, false},
        {"hexadecimal", {"0x5"}, false},
        {"a blank inside", {"5 5"}, false},
        {"an empty list entry", {"5,,5"}, false},
        {"empty", {""}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string response = "HTTP/1.1 200 OK\r\n";
        for (const std::string& length : c.lengths)
            response += "Content-Length: " + length + "\r\n";
        response += "Connection: close\r\n\r\nhello";
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request&, size_t) { return response; });
        const Outcome outcome = Fetch(server.Url("/five"));
        EXPECT_EQ(outcome.state, c.read ? NuvroWebRequest::kStateDone : NuvroWebRequest::kStateNetworkError);
        EXPECT_EQ(outcome.error, c.read ? kWebResultOk : kWebResultUnknown);
        EXPECT_EQ(outcome.body, c.read ? "hello" : "");
        EXPECT_EQ(outcome.complete, c.read);
    }
}
