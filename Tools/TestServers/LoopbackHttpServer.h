#pragma once
// An HTTP/1.1 server on 127.0.0.1 for tests: it listens on a port the system picks,
// reads one request per connection (headers, then a "Content-Length" or chunked body),
// hands it to the test's handler and writes the handler's bytes back as the whole
// response before closing the connection. Requests are recorded in arrival order. Given
// a TLS identity it speaks HTTPS (TLS 1.2 or later) with that certificate; connections
// whose handshake fails are counted and carry no request.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool chunked = false;
        // The first header of that name (ASCII case ignored), or null.
        const std::string* Header(const std::string& name) const;
    };
    // Gets the request and its index (0 for the first); answers the raw response.
    using Handler = std::function<std::string(const Request& request, size_t index)>;

    // A key and a certificate made by the test (PEM), and the certificate's DER bytes.
    struct TlsIdentity
    {
        std::string keyPem;
        std::string certificatePem;
        std::vector<uint8_t> certificateDer;
    };
    // A new P-256 key and a certificate for it, signed by itself, valid for a day, for
    // the host name or address (as its common name and subject alternative name).
    static TlsIdentity MakeSelfSignedIdentity(const std::string& host);

    explicit LoopbackHttpServer(Handler handler);
    LoopbackHttpServer(Handler handler, const TlsIdentity& identity);
    // One accepted connection (the server's own).
    struct Connection;
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t Port() const { return m_Port; }
    // "http://127.0.0.1:PORT" (https with a TLS identity) followed by the path.
    std::string Url(const std::string& path) const;
    std::vector<Request> Requests() const;
    size_t FailedHandshakes() const;

    // A response with the status line, the headers and the body; "Content-Length" is
    // added from the body unless `withLength` is false (the body then ends at the close).
    static std::string Response(int status, const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body, bool withLength = true);

private:
    void Start();
    void Run();
    void Serve(Connection& connection);

    Handler m_Handler;
    // The server's TLS context (an SSL_CTX), null for plain HTTP.
    void* m_TlsContext = nullptr;
    size_t m_FailedHandshakes = 0;
    int m_Listener = -1;
    int m_WakePipe[2] = {-1, -1};
    uint16_t m_Port = 0;
    std::thread m_Thread;
    mutable std::mutex m_Mutex;
    std::vector<Request> m_Requests;
};
