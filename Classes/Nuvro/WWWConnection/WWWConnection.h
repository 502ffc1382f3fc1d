#pragma once
// The shell's URL connection: each request the platform web transport makes becomes one
// connection delegate, carried by libcurl on the web operation queue (one thread that
// runs every transfer and makes every callback). Redirects are reported to the transport
// rather than followed, a server's first authentication challenge is answered with the
// user name and password the address carried, and a streamed body goes up in chunks of
// at most 1024 bytes.

#include <cstdint>
#include <string>

#include "Modules/NuvroWebRequest/WebConnection.h"

// The size of each chunk of a streamed body.
constexpr uint64_t kWWWUploadChunkSize = 1024;
// The platform error code of a challenge the connection refused to answer.
constexpr int64_t kWWWUserCancelledAuthentication = -1012;
// The platform error codes of a refused server certificate: one the system's check or
// the transport does not accept, and one whose chain reaches no trusted anchor.
constexpr int64_t kWWWServerCertificateUntrusted = -1202;
constexpr int64_t kWWWServerCertificateHasUnknownRoot = -1203;
// The platform error code of a server answer that cannot be read.
constexpr int64_t kWWWBadServerResponse = -1011;

// The address without its user information ("user:password@"), every other part
// unchanged; `user` and `password` get the percent-decoded parts and `hasPassword`
// whether a password was given. An address without user information comes back as it is.
std::string StripUserInfoFromUrl(const std::string& url, std::string& user, std::string& password, bool& hasPassword);

// A response's "Content-Length" value: a plain decimal number of at most 63 bits, with
// blanks around it; repeated fields (joined with ", ") must all give the same number.
// False for anything else, which leaves the body without a known end; `length` is set
// only when true.
bool ParseResponseContentLength(const char* value, uint64_t& length);

// The length reported with a response's headers: the "Content-Length" when it reads
// and the status is not a redirect (300-399), else 0.
uint64_t ExpectedResponseLength(int64_t status, const char* contentLength);

// The transfer's time limit in milliseconds for a timeout in whole seconds; 0 (no limit)
// for 0, for "none" (all bits set) and for any other interval too long to be reached.
long TransferTimeoutMilliseconds(uint64_t timeoutSeconds);

// A libcurl result as the platform error code the transport maps.
int64_t PlatformErrorOfTransfer(int curlResult);
// The platform error code of a server certificate the system's check refused, by
// OpenSSL's verification result: an issuer that cannot be found or is not trusted
// means the chain reaches no trusted anchor.
int64_t PlatformErrorOfRefusedCertificate(long verifyResult);

// Hands raw response bytes, split into lines as libcurl hands them (each ending in LF),
// through the connection's header handling and then, after the blank line, as body data,
// with the reports going to the client: what a transfer does with a server's answer,
// without the transfer. An address with user information gives the challenge rules their
// credentials; an answer refused as malformed is reported as a failure.
void FeedWWWResponseBytes(WebConnectionClient& client, const char* url, const uint8_t* bytes, size_t length);

class WWWConnectionProvider final : public WebConnectionProvider
{
public:
    WWWConnectionProvider();
    ~WWWConnectionProvider() override;
    WWWConnectionProvider(const WWWConnectionProvider&) = delete;
    WWWConnectionProvider& operator=(const WWWConnectionProvider&) = delete;

    WebConnection NuvroWebConnectionCreate(WebConnectionClient& client, const char* method, const HeaderHelper* headers, const char* url) override;
    void NuvroWebConnectionSend(WebConnection connection, const uint8_t* body, uint64_t bodyLength, uint64_t timeoutSeconds, bool wantCertificateCallback) override;
    void NuvroWebConnectionAbort(WebConnection connection) override;
    void NuvroWebConnectionDestroy(WebConnection connection) override;

    // The name of the queue's thread.
    static const char* QueueName() { return "com.nuvro.WebOperationQueue"; }

    struct Queue;

private:
    Queue* m_Queue = nullptr;
};

// Makes the shell's connection the web transport's provider; Remove takes it away again.
void InstallWWWConnection();
void RemoveWWWConnection();
