/*
 * Serves test requests on one background thread, one connection at a time. The constructors
 * prepare the optional TLS context, then Start opens the listener and launches Run, which accepts
 * each client and passes it to Serve to parse, record and answer. Connection hides whether bytes
 * go through TLS or straight to the socket, so the parsing is the same for both. The recorded
 * requests and the handshake count are shared with the test's thread under m_Mutex, while the
 * handler runs on the server thread without that lock. The destructor stops the thread through a
 * pipe before it closes anything.
 */
#include "Tools/TestServers/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace
{
// Folds only A to Z, so the result does not depend on the locale: "Content-Length" equals
// "content-length".
bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Strips spaces and tabs at both ends and a carriage return at the end. For " chunked " start is 1
// and end is 7, so 7 characters are kept; a blank text gives an empty one.
std::string Trimmed(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

} // namespace

// One accepted connection: the socket, and its TLS session when the server has one.
struct LoopbackHttpServer::Connection
{
    // Not owned here: Run closes the socket, and the destructor frees only the TLS session.
    int socket = -1;
    SSL* tls = nullptr;

    ~Connection()
    {
        if (tls != nullptr)
            SSL_free(tls);
    }
    ssize_t Receive(char* bytes, size_t size)
    {
        if (tls == nullptr)
            return recv(socket, bytes, size, 0);
        const int count = SSL_read(tls, bytes, static_cast<int>(size));
        // Every TLS result that is not a positive count becomes -1. Callers treat zero and
        // negative alike, as the end of the stream.
        return count > 0 ? count : -1;
    }
    ssize_t Send(const char* bytes, size_t size)
    {
        // Without MSG_NOSIGNAL, writing to a client that has already gone would raise SIGPIPE and
        // by default end the whole test process.
        if (tls == nullptr)
            return send(socket, bytes, size, MSG_NOSIGNAL);
        const int count = SSL_write(tls, bytes, static_cast<int>(size));
        return count > 0 ? count : -1;
    }
};

namespace
{
using Connection = LoopbackHttpServer::Connection;

// Reads more bytes into the buffer; false at the end of the stream or on an error.
bool ReadMore(Connection& socket, std::string& buffer)
{
    // A read may stop anywhere, even between the two characters of a line end, so callers loop and
    // search the gathered buffer again.
    char chunk[4096];
    ssize_t count = socket.Receive(chunk, sizeof(chunk));
    if (count <= 0)
        return false;
    buffer.append(chunk, static_cast<size_t>(count));
    return true;
}

// Reads the chunked body from `buffer` at `position`, reading more as needed.
bool ReadChunkedBody(Connection& socket, std::string& buffer, size_t position, std::string& body)
{
    // For "5\r\nhello\r\n0\r\n\r\n" the size line ends at 1 and the data starts at 3. The loop
    // waits for 3 + 5 + 2 = 10 bytes, takes "hello" and goes on at 10, where the size 0 ends the
    // body.
    for (;;)
    {
        size_t lineEnd;
        while ((lineEnd = buffer.find("\r\n", position)) == std::string::npos)
            if (!ReadMore(socket, buffer))
                return false;
        // Parsing stops at the first character that is not a hex digit, so a chunk extension after
        // the size is ignored.
        size_t size = std::strtoul(buffer.substr(position, lineEnd - position).c_str(), nullptr, 16);
        position = lineEnd + 2;
        if (size == 0)
            return true;
        // The extra 2 is the line end that follows the data of each chunk; it is waited for and
        // skipped, but not added to the body.
        while (buffer.size() < position + size + 2)
            if (!ReadMore(socket, buffer))
                return false;
        body.append(buffer, position, size);
        position += size + 2;
    }
}
} // namespace

// The pointer leads into this request's own headers, so it lasts only as long as the request and
// its list stay unchanged.
const std::string* LoopbackHttpServer::Request::Header(const std::string& name) const
{
    for (const auto& header : headers)
        if (EqualsIgnoringCase(header.first, name))
            return &header.second;
    return nullptr;
}

LoopbackHttpServer::TlsIdentity LoopbackHttpServer::MakeSelfSignedIdentity(const std::string& host)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    if (key == nullptr || certificate == nullptr)
        throw std::runtime_error("the test identity could not be made");
    // The field counts from zero, so 2 means version 3, the version that allows the extension
    // added below.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Starting a minute in the past keeps the certificate valid for a peer whose clock is slightly
    // behind.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 60 * 60);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate needs.
    X509_set_issuer_name(certificate, name);
    const bool isAddress = host.find_first_not_of("0123456789.") == std::string::npos;
    const std::string alternative = (isAddress ? "IP:" : "DNS:") + host;
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    if (X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, alternative.c_str()))
    {
        // The certificate takes a copy, so the extension is still ours to free.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers all the fields set above; a later change
    // would invalidate it.
    X509_sign(certificate, key, EVP_sha256());

    TlsIdentity identity;
    BIO* text = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(text, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* bytes = nullptr;
    // The pointer leads into the BIO's own memory, so the text is copied out before the BIO is
    // freed.
    long length = BIO_get_mem_data(text, &bytes);
    identity.keyPem.assign(bytes, static_cast<size_t>(length));
    BIO_free(text);
    text = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(text, certificate);
    length = BIO_get_mem_data(text, &bytes);
    identity.certificatePem.assign(bytes, static_cast<size_t>(length));
    BIO_free(text);
    // Called with null, i2d_X509 only measures. The second call moves the pointer it is given past
    // the written bytes, hence the separate variable.
    const int derLength = i2d_X509(certificate, nullptr);
    identity.certificateDer.resize(static_cast<size_t>(std::max(derLength, 0)));
    unsigned char* der = identity.certificateDer.data();
    i2d_X509(certificate, &der);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return identity;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler)
    : m_Handler(std::move(handler))
{
    Start();
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, const TlsIdentity& identity)
    : m_Handler(std::move(handler))
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    BIO* keyText = BIO_new_mem_buf(identity.keyPem.data(), static_cast<int>(identity.keyPem.size()));
    BIO* certificateText = BIO_new_mem_buf(identity.certificatePem.data(), static_cast<int>(identity.certificatePem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyText, nullptr, nullptr, nullptr);
    X509* certificate = PEM_read_bio_X509(certificateText, nullptr, nullptr, nullptr);
    // The checks stop at the first failure, so nothing runs on a null context. The certificate is
    // set before the key, which lets OpenSSL refuse a key that does not belong to it.
    const bool ready = context != nullptr && key != nullptr && certificate != nullptr && SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1 &&
                       SSL_CTX_use_certificate(context, certificate) == 1 && SSL_CTX_use_PrivateKey(context, key) == 1;
    // The context keeps its own references, so these can go whether or not the setup worked.
    X509_free(certificate);
    EVP_PKEY_free(key);
    BIO_free(keyText);
    BIO_free(certificateText);
    if (!ready)
    {
        // A constructor that throws gets no destructor call, so the context is freed by hand.
        SSL_CTX_free(context);
        throw std::runtime_error("the loopback server's TLS identity could not be used");
    }
    // Must be set before Start, since the new thread reads it to decide whether to speak TLS.
    m_TlsContext = context;
    Start();
}

void LoopbackHttpServer::Start()
{
    m_Listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname then reads back which it was.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_Listener, 16) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(m_WakePipe) != 0)
        throw std::runtime_error("the loopback server could not listen");
    m_Port = ntohs(address.sin_port);
    // Started last, because Run uses the listener and the pipe at once. Clients that connect
    // earlier wait in the listen queue, so the server can be used as soon as it is constructed.
    m_Thread = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Run looks at the pipe only between connections, so the join waits for one in progress to
    // finish. The descriptors are closed after it, when the thread no longer uses them.
    char wake = 1;
    (void)!write(m_WakePipe[1], &wake, 1);
    m_Thread.join();
    close(m_Listener);
    close(m_WakePipe[0]);
    close(m_WakePipe[1]);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_TlsContext));
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return std::string(m_TlsContext != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
}

size_t LoopbackHttpServer::FailedHandshakes() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_FailedHandshakes;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const
{
    // Returns a copy made under the lock, which later arrivals do not change.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

std::string LoopbackHttpServer::Response(int status, const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body, bool withLength)
{
    std::string text = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
    for (const auto& header : headers)
        text += header.first + ": " + header.second + "\r\n";
    if (withLength)
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    return text + body;
}

void LoopbackHttpServer::Run()
{
    for (;;)
    {
        pollfd watched[2] = {{m_Listener, POLLIN, 0}, {m_WakePipe[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0)
            continue;
        // Checked before the listener, so a waiting client is not taken up once the server is told
        // to stop.
        if (watched[1].revents != 0)
            return;
        int client = accept(m_Listener, nullptr, nullptr);
        if (client < 0)
            continue;
        Connection connection;
        connection.socket = client;
        if (m_TlsContext != nullptr)
        {
            connection.tls = SSL_new(static_cast<SSL_CTX*>(m_TlsContext));
            SSL_set_fd(connection.tls, client);
            if (SSL_accept(connection.tls) != 1)
            {
                // OpenSSL keeps its errors per thread, and leftovers could be mistaken for
                // failures of the next connection.
                ERR_clear_error();
                std::lock_guard<std::mutex> lock(m_Mutex);
                ++m_FailedHandshakes;
                close(client);
                continue;
            }
        }
        Serve(connection);
        // Tells the client that the stream ended on purpose, which matters when a response without
        // a length ends at the close.
        if (connection.tls != nullptr)
            SSL_shutdown(connection.tls);
        close(client);
    }
}

void LoopbackHttpServer::Serve(Connection& socket)
{
    std::string buffer;
    size_t headerEnd;
    // A client that leaves before its request is complete is neither recorded nor answered. The
    // buffer may already hold the start of the body.
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!ReadMore(socket, buffer))
            return;
    Request request;
    size_t lineEnd = buffer.find("\r\n");
    std::string requestLine = buffer.substr(0, lineEnd);
    size_t firstSpace = requestLine.find(' ');
    size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4.
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    size_t position = lineEnd + 2;
    while (position < headerEnd)
    {
        size_t end = buffer.find("\r\n", position);
        std::string line = buffer.substr(position, end - position);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(line.substr(0, colon), Trimmed(line.substr(colon + 1)));
        position = end + 2;
    }
    position = headerEnd + 4;
    const std::string* encoding = request.Header("Transfer-Encoding");
    // Chunked encoding takes precedence over a Content-Length; with neither header the body stays
    // empty.
    if (encoding != nullptr && EqualsIgnoringCase(*encoding, "chunked"))
    {
        request.chunked = true;
        if (!ReadChunkedBody(socket, buffer, position, request.body))
            return;
    }
    else if (const std::string* length = request.Header("Content-Length"))
    {
        size_t size = std::strtoul(length->c_str(), nullptr, 10);
        while (buffer.size() < position + size)
            if (!ReadMore(socket, buffer))
                return;
        request.body = buffer.substr(position, size);
    }
    size_t index;
    {
        // Recorded before the handler runs, so a test that has the response also finds the
        // request. The lock ends with this block, which lets the handler call Requests() without a
        // deadlock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        index = m_Requests.size();
        m_Requests.push_back(request);
    }
    std::string response = m_Handler(request, index);
    size_t sent = 0;
    // One send may take only part of the response, so the rest is offered again from where it
    // stopped.
    while (sent < response.size())
    {
        ssize_t count = socket.Send(response.data() + sent, response.size() - sent);
        if (count <= 0)
            return;
        sent += static_cast<size_t>(count);
    }
    if (socket.tls != nullptr)
        return;
    // Ends only the sending side, so the client sees the end of the response while its own bytes
    // can still be read.
    shutdown(socket.socket, SHUT_WR);
    // Drain what the client still sends, so that closing does not reset the connection
    // before the client has read the response.
    char rest[256];
    while (recv(socket.socket, rest, sizeof(rest), 0) > 0)
    {
    }
}
