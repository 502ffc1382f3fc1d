/*
 * Carries web requests over libcurl and reports them to a WebConnectionClient. Create makes a
 * handle, Send adds the body and posts it to the Queue, whose single thread runs the transfers,
 * and Destroy gives up the transport's reference. On that thread libcurl calls the header, body,
 * upload and progress functions, which reach the client through ReportToTransport; Completed then
 * ends the transfer or repeats it with credentials. Abort sets a flag under the same mutex that
 * ReportToTransport holds. A handle lives until both the transport and the queue have released it.
 */
#include "Classes/Nuvro/WWWConnection/WWWConnection.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Modules/NuvroWebRequest/WebRequestHeaders.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Folds only A to Z, whatever the locale, as header names and schemes need.
bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
    }
    // At least one text has ended here, so they are equal only if both have: "abc" against "abcd"
    // compares the terminator with 'd' and fails.
    return *a == *b;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A '%' without two hex digits after it is kept as it stands: "p%40ss" becomes "p@ss", while "50%"
// stays "50%". A '+' is not turned into a space.
std::string PercentDecoded(const std::string& text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0)
        {
            result += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        }
        else
            result += text[i];
    }
    return result;
}

// Trims within the half-open range [begin, end) and needs no terminator, since libcurl's header
// lines have none. Line ends are cut only at the back.
std::string TrimmedHeaderText(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
        --end;
    return std::string(begin, end);
}

// Other 3xx answers, such as 304, are reported as ordinary responses even when they carry a
// Location.
bool IsFollowedRedirect(int64_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

std::string StripUserInfoFromUrl(const std::string& url, std::string& user, std::string& password, bool& hasPassword)
{
    user.clear();
    password.clear();
    hasPassword = false;
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return url;
    size_t authorityStart = schemeEnd + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    // The search runs backwards from the end of the authority, so the last '@' there divides user
    // info from host, and an '@' in the path or query is not taken for one.
    size_t at = url.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart)
        return url;
    std::string userInfo = url.substr(authorityStart, at - authorityStart);
    size_t colon = userInfo.find(':');
    user = PercentDecoded(userInfo.substr(0, colon));
    if (colon != std::string::npos)
    {
        hasPassword = true;
        password = PercentDecoded(userInfo.substr(colon + 1));
    }
    return url.substr(0, authorityStart) + url.substr(at + 1);
}

// Accepts a list only when all its numbers agree, which is the form AddResponseHeader gives a
// repeated field: "42, 42" reads as 42, while "42, 43", "42," and an empty value fail. On failure
// the output is left untouched.
bool ParseResponseContentLength(const char* value, uint64_t& length)
{
    // The body's end is counted in a signed 64-bit offset.
    constexpr uint64_t kLargest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t agreed = 0;
    bool repeated = false;
    for (const char* at = value;;)
    {
        while (*at == ' ' || *at == '\t')
            ++at;
        const char* digits = at;
        uint64_t number = 0;
        for (; *at >= '0' && *at <= '9'; ++at)
        {
            const uint64_t digit = static_cast<uint64_t>(*at - '0');
            // Tests before multiplying, so the sum cannot pass the limit. With number at
            // 922337203685477580, a digit 7 just fits 9223372036854775807 and a digit 8 is
            // refused.
            if (number > (kLargest - digit) / 10)
                return false;
            number = number * 10 + digit;
        }
        if (at == digits || (repeated && number != agreed))
            return false;
        agreed = number;
        while (*at == ' ' || *at == '\t')
            ++at;
        if (*at == '\0')
            break;
        if (*at != ',')
            return false;
        ++at;
        repeated = true;
    }
    length = agreed;
    return true;
}

// 0 means no known length as well as a real length of zero. Redirect-class answers give 0 whatever
// their header says.
uint64_t ExpectedResponseLength(int64_t status, const char* contentLength)
{
    uint64_t length = 0;
    if (contentLength == nullptr || (status >= 300 && status <= 399) || !ParseResponseContentLength(contentLength, length))
        return 0;
    return length;
}

// The result goes to libcurl in milliseconds, so 30 becomes 30000; 0 means that no limit is set.
// Checking against the limit before multiplying keeps the product within a long.
long TransferTimeoutMilliseconds(uint64_t timeoutSeconds)
{
    // "None" (all bits set) is an interval of about 1.8e19 seconds, which no transfer
    // reaches: no limit, as is any interval past what a long holds in milliseconds.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<long>::max() / 1000);
    if (timeoutSeconds == 0 || timeoutSeconds >= limit)
        return 0;
    return static_cast<long>(timeoutSeconds * 1000);
}

// For failed transfers only: CURLE_OK would fall to the default and read as -1. Completed handles
// the stops made by our own callbacks and failed certificate checks before it asks here.
int64_t PlatformErrorOfTransfer(int curlResult)
{
    switch (curlResult)
    {
        case CURLE_ABORTED_BY_CALLBACK: return -999;
        case CURLE_OPERATION_TIMEDOUT: return -1001;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return -1002;
        case CURLE_COULDNT_RESOLVE_HOST: return -1003;
        case CURLE_COULDNT_CONNECT: return -1004;
        // A connection lost while sending, while receiving, before any answer or partway through
        // the body is one and the same error to the transport.
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE: return -1005;
        case CURLE_TOO_MANY_REDIRECTS: return -1007;
        case CURLE_BAD_CONTENT_ENCODING: return -1015;
        case CURLE_WEIRD_SERVER_REPLY: return kWWWBadServerResponse;
        case CURLE_SSL_CONNECT_ERROR: return -1200;
        case CURLE_PEER_FAILED_VERIFICATION: return -1202;
        default: return -1;
    }
}

// Sorts OpenSSL's reason into two errors: a chain that leads to no known issuer, and everything
// else. X509_V_OK also lands in the default, for a refusal that was not about the chain.
int64_t PlatformErrorOfRefusedCertificate(long verifyResult)
{
    switch (verifyResult)
    {
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_CERT_UNTRUSTED: return kWWWServerCertificateHasUnknownRoot;
        default: return kWWWServerCertificateUntrusted;
    }
}

// One request: what the transport asked for, and the transfer's state on the queue.
struct WebConnectionHandle
{
    // Not owned. It has to stay valid until the connection is cancelled or its last callback has
    // returned.
    WebConnectionClient* client = nullptr;
    std::string method;
    std::vector<std::pair<std::string, std::string>> requestHeaders;
    std::string url;
    std::string user;
    std::string password;
    bool hasUser = false;
    bool hasPassword = false;

    // Held during every callback to the transport and while cancelling, so that no
    // callback reaches the transport once a cancel has returned. Recursive: the transport
    // may cancel from inside a callback.
    std::recursive_mutex callbackMutex;
    // Set by Abort or by a reported redirect, and never cleared. The libcurl callbacks also read
    // it without the mutex to stop early; the check that counts is the one in ReportToTransport.
    std::atomic<bool> cancelled{false};
    std::atomic<bool> started{false};
    // One for the transport, one while the queue carries the transfer.
    std::atomic<int> references{1};

    // Set by Send before the queue sees the connection.
    std::string body;
    bool hasBody = false;
    bool streamed = false;
    // The streamed body handed to libcurl so far, kept while a login challenge may still
    // ask for the request again (the address carried credentials and none were sent):
    // the new attempt sends these bytes again before taking more from the transport.
    std::string streamedSoFar;
    // How far into streamedSoFar the current attempt has read; a new attempt starts again from 0.
    size_t streamedRead = 0;
    bool keepStreamedBody = false;
    uint64_t timeoutSeconds = std::numeric_limits<uint64_t>::max();
    // The transport judges each server certificate.
    bool wantCertificateCallback = false;

    // The queue's own.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    int64_t status = 0;
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    uint64_t expectedLength = 0;
    // The highest upload count reported so far, kept across a repeated attempt so that the count
    // the transport sees never goes back.
    uint64_t reportedSent = 0;
    // Counts login challenges. Above 0 it also makes ConfigureTransfer send the credentials, so
    // the first attempt goes out without them.
    int32_t retryCount = 0;
    bool retryWithCredentials = false;
    bool challengeCancelled = false;
    // The transport refused the server's certificate.
    bool certificateRefused = false;
    // The answer's headers could not be read; nothing of it was reported.
    bool malformedResponse = false;
    bool redirectReported = false;
};

namespace
{
// Whoever drops the last reference deletes the handle, on whichever thread that is. The caller
// must not touch the connection afterwards.
void ReleaseConnection(WebConnectionHandle* connection)
{
    if (connection->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete connection;
}

// Runs a callback to the transport unless the connection was cancelled; false then.
template <typename Call>
bool ReportToTransport(WebConnectionHandle& connection, Call call)
{
    // The lock covers both the check and the call. Were it dropped in between, an Abort could
    // return while a callback was still about to start.
    std::lock_guard<std::recursive_mutex> lock(connection.callbackMutex);
    if (connection.cancelled.load(std::memory_order_acquire))
        return false;
    call(*connection.client);
    return true;
}

// The first spelling of the name is kept. Two fields "Set-Cookie: a" and "set-cookie: b" end as
// Set-Cookie with "a, b".
void AddResponseHeader(WebConnectionHandle& connection, std::string name, std::string value)
{
    // The response's header fields form a dictionary: a repeated name joins the first
    // one's value with ", ".
    for (auto& header : connection.responseHeaders)
        if (EqualsIgnoringAsciiCase(header.first.c_str(), name.c_str()))
        {
            header.second += ", " + value;
            return;
        }
    connection.responseHeaders.emplace_back(std::move(name), std::move(value));
}

// The pointer leads into the stored value and is good only until that header is changed or the
// list is cleared.
const char* FindResponseHeader(const WebConnectionHandle& connection, const char* name)
{
    for (const auto& header : connection.responseHeaders)
        if (EqualsIgnoringAsciiCase(header.first.c_str(), name))
            return header.second.c_str();
    return nullptr;
}

// The redirect's "Location" resolved against the address that was requested (redirects
// are never followed, so that is the transfer's own address).
std::string AbsoluteLocation(const WebConnectionHandle& connection, const char* location)
{
    std::string result = location;
    CURLU* resolver = curl_url();
    char* resolved = nullptr;
    if (resolver != nullptr && curl_url_set(resolver, CURLUPART_URL, connection.url.c_str(), 0) == CURLUE_OK &&
        curl_url_set(resolver, CURLUPART_URL, location, 0) == CURLUE_OK && curl_url_get(resolver, CURLUPART_URL, &resolved, 0) == CURLUE_OK)
        result = resolved;
    curl_free(resolved);
    curl_url_cleanup(resolver);
    return result;
}

// The end of one block of response headers. Answers false to stop the transfer there: a
// challenge (answered by a new attempt, or refused) or a reported redirect.
bool EndOfResponseHeaders(WebConnectionHandle& connection)
{
    // Interim answers are passed over without a report; the status line of the final answer clears
    // their headers.
    if (connection.status >= 100 && connection.status < 200)
        return true;
    // A length that does not read leaves the body without a known end: the answer is
    // malformed, and none of it reaches the transport.
    uint64_t length = 0;
    const char* contentLength = FindResponseHeader(connection, "Content-Length");
    if (contentLength != nullptr && !ParseResponseContentLength(contentLength, length))
    {
        connection.malformedResponse = true;
        return false;
    }
    // A 401 without WWW-Authenticate names no way to log in, so it is reported as an ordinary
    // answer.
    if (connection.status == 401 && FindResponseHeader(connection, "WWW-Authenticate") != nullptr)
    {
        // The first challenge asks for a new attempt when the address gave both a user and a
        // password. A second one means that they were not accepted, so the count of 2 gives up, as
        // does a first one with either part empty.
        ++connection.retryCount;
        if (connection.retryCount == 1 && !connection.user.empty() && !connection.password.empty())
            connection.retryWithCredentials = true;
        else
            connection.challengeCancelled = true;
        return false;
    }
    // A final answer: no new attempt will need the streamed body again.
    connection.keepStreamedBody = false;
    const char* location = FindResponseHeader(connection, "Location");
    bool redirect = IsFollowedRedirect(connection.status) && location != nullptr;
    if (redirect)
    {
        // Resolved before the loop, because location points into the very value that the loop
        // overwrites.
        std::string absolute = AbsoluteLocation(connection, location);
        for (auto& header : connection.responseHeaders)
            if (EqualsIgnoringAsciiCase(header.first.c_str(), "Location"))
                header.second = absolute;
    }
    connection.expectedLength = ExpectedResponseLength(connection.status, FindResponseHeader(connection, "Content-Length"));
    // The whole head goes out under one lock, so a cancel from another thread falls before or
    // after it, not between two headers. A cancel from inside a callback does not cut the rest of
    // this block short.
    bool reported = ReportToTransport(connection, [&](WebConnectionClient& client) {
        client.OnResponseStatus(connection.status);
        for (const auto& header : connection.responseHeaders)
            client.OnResponseHeader(header.first.c_str(), header.second.c_str());
        client.OnResponseHeadersDone(connection.expectedLength);
    });
    if (redirect)
    {
        // The transport decides whether and where to go next; this connection ends here.
        connection.redirectReported = true;
        // Keeps later body data and errors from the transport. redirectReported is set as well, so
        // that Run leaves the connection to Completed, which closes it without OnFinished.
        connection.cancelled.store(true, std::memory_order_release);
        return false;
    }
    return reported;
}

// Called by libcurl once for each header line, its line end included. Returning anything but the
// given length makes libcurl stop the transfer; 0 is used for a cancel and for a stop asked by
// EndOfResponseHeaders.
size_t OnHeaderLine(char* bytes, size_t size, size_t count, void* user)
{
    WebConnectionHandle& connection = *static_cast<WebConnectionHandle*>(user);
    size_t length = size * count;
    if (connection.cancelled.load(std::memory_order_acquire))
        return 0;
    const char* begin = bytes;
    const char* end = bytes + length;
    if (length >= 5 && std::memcmp(begin, "HTTP/", 5) == 0)
    {
        const char* space = static_cast<const char*>(std::memchr(begin, ' ', length));
        int64_t status = 0;
        // Reading stops once the number reaches 1000, so a long run of digits cannot overflow. A
        // line without a space gives status 0.
        for (const char* at = space == nullptr ? end : space + 1; at < end && *at >= '0' && *at <= '9' && status < 1000; ++at)
            status = status * 10 + (*at - '0');
        connection.status = status;
        // Each status line starts a new answer, so the headers of an interim one do not mix with
        // those of the final one.
        connection.responseHeaders.clear();
        return length;
    }
    std::string line = TrimmedHeaderText(begin, end);
    if (line.empty())
        return EndOfResponseHeaders(connection) ? length : 0;
    if ((*begin == ' ' || *begin == '\t') && !connection.responseHeaders.empty())
    {
        // A folded line continues the previous header's value.
        connection.responseHeaders.back().second += " " + line;
        return length;
    }
    // A line without a name before its colon is skipped, and the transfer goes on.
    size_t colon = line.find(':');
    if (colon != std::string::npos && colon > 0)
        AddResponseHeader(connection, line.substr(0, colon), TrimmedHeaderText(line.c_str() + colon + 1, line.c_str() + line.size()));
    return length;
}

// The bytes belong to libcurl and last only for this call. Returning 0 after a cancel makes
// libcurl end the transfer.
size_t OnBodyData(char* bytes, size_t size, size_t count, void* user)
{
    WebConnectionHandle& connection = *static_cast<WebConnectionHandle*>(user);
    size_t length = size * count;
    bool delivered = ReportToTransport(connection, [&](WebConnectionClient& client) {
        client.OnReceiveData(bytes, length, connection.expectedLength);
    });
    return delivered ? length : 0;
}

// Returning 0 tells libcurl that the body is complete, which is what happens when the transport
// has no chunk to give. A cancel answers with the abort code instead, so a cut body is not taken
// for a whole one.
size_t OnUploadRead(char* buffer, size_t size, size_t count, void* user)
{
    WebConnectionHandle& connection = *static_cast<WebConnectionHandle*>(user);
    size_t room = std::min<size_t>(size * count, kWWWUploadChunkSize);
    if (connection.cancelled.load(std::memory_order_acquire))
        return CURL_READFUNC_ABORT;
    if (connection.streamedRead < connection.streamedSoFar.size())
    {
        // The chunk Send took from the transport goes first, and on a new attempt after a
        // challenge everything the first attempt sent.
        size_t part = std::min(room, connection.streamedSoFar.size() - connection.streamedRead);
        std::memcpy(buffer, connection.streamedSoFar.data() + connection.streamedRead, part);
        connection.streamedRead += part;
        return part;
    }
    size_t given = 0;
    bool reported = ReportToTransport(connection, [&](WebConnectionClient& client) {
        uint64_t length = room;
        const uint8_t* chunk = client.GetUploadChunk(length);
        if (chunk == nullptr || length == 0)
            return;
        // Only what fits in libcurl's buffer is copied, and AdvanceUpload is told exactly that
        // number, so the remainder of a longer chunk is not counted as used.
        given = static_cast<size_t>(std::min<uint64_t>(length, room));
        std::memcpy(buffer, chunk, given);
        client.AdvanceUpload(given);
    });
    // Both grow together, so the replay branch above stays idle during the first attempt. Say Send
    // took 100 bytes and 200 more followed before a challenge: the new attempt replays all 300 and
    // then asks the transport for more.
    if (connection.keepStreamedBody)
    {
        connection.streamedSoFar.append(buffer, given);
        connection.streamedRead += given;
    }
    return reported ? given : CURL_READFUNC_ABORT;
}

// libcurl calls this regularly even when no data moves, so a cancel is noticed on a stalled
// transfer too. A return other than 0 aborts it.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    WebConnectionHandle& connection = *static_cast<WebConnectionHandle*>(user);
    if (connection.cancelled.load(std::memory_order_acquire))
        return 1;
    // After a challenge libcurl counts from 0 again. If 300 bytes were already reported, the new
    // attempt stays silent until it passes 300.
    if (uploaded > 0 && static_cast<uint64_t>(uploaded) > connection.reportedSent)
    {
        connection.reportedSent = static_cast<uint64_t>(uploaded);
        ReportToTransport(connection, [&](WebConnectionClient& client) { client.OnSentBody(connection.reportedSent); });
    }
    return 0;
}

// The server's certificate, when the transport asked to judge it: the transport is
// asked about the leaf's DER bytes whatever the system's trust says, and the handshake
// goes on only when it accepts this leaf; a refused leaf, or none, ends the transfer as
// an untrusted server.
int JudgeServerCertificate(X509_STORE_CTX* store, void* user)
{
    WebConnectionHandle& connection = *static_cast<WebConnectionHandle*>(user);
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    // The first i2d_X509 call only measures. The second writes the bytes and moves its pointer on,
    // which is why it gets the copy "at" and not the vector's own data pointer.
    const int length = leaf != nullptr ? i2d_X509(leaf, nullptr) : -1;
    bool accepted = false;
    if (length > 0)
    {
        std::vector<uint8_t> der(static_cast<size_t>(length));
        unsigned char* at = der.data();
        i2d_X509(leaf, &at);
        // On a cancelled connection the question is not asked, so accepted stays false and the
        // handshake ends.
        ReportToTransport(connection, [&](WebConnectionClient& client) { accepted = client.ValidateCertificate(der.data(), der.size()); });
    }
    if (!accepted)
    {
        connection.certificateRefused = true;
        X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    }
    // The transport's answer stands for the system's: the verification result reads as
    // passed.
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
}

CURLcode OnSslContext(CURL*, void* context, void* user)
{
    // The callback takes the place of OpenSSL's whole chain verification for this context. The
    // cast relies on a libcurl built on OpenSSL, where the context is an SSL_CTX.
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(context), &JudgeServerCertificate, user);
    return CURLE_OK;
}

// Sets up an easy handle that is new or has just been reset, so each option needed has to be set
// here again for a second attempt. It runs on the queue's thread while the handle is outside the
// multi handle.
void ConfigureTransfer(WebConnectionHandle& connection)
{
    CURL* easy = connection.easy;
    curl_easy_setopt(easy, CURLOPT_URL, connection.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which does not suit transfers on a thread
    // of their own.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A redirect is handed to the transport by EndOfResponseHeaders instead.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &connection);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBodyData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &connection);
    // Progress is off by default, and OnProgress would not be called without this line.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &connection);
    // Every request goes to the server: nothing is reused from an earlier answer.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    if (connection.wantCertificateCallback)
    {
        // The transport's judgement covers the name too; no session is resumed, so every
        // handshake shows its leaf.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &connection);
    }
    if (long limit = TransferTimeoutMilliseconds(connection.timeoutSeconds); limit > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limit);

    // With NOBODY libcurl sends HEAD itself and does not wait for a body. Setting only the
    // method's name would leave it waiting, so HEAD is kept from CUSTOMREQUEST below; a body given
    // with HEAD is not sent.
    bool isHead = connection.method == "HEAD";
    if (isHead)
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (connection.streamed)
    {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // -1 stands for an unknown size, which is why the chunked header is added further down.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &OnUploadRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, &connection);
    }
    else if (connection.hasBody)
    {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(connection.body.size()));
        // libcurl keeps this pointer and does not copy the bytes, so the body must stay unchanged
        // until the easy handle is done with it.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, connection.body.data());
    }
    // The body options would make the request a POST; this puts the transport's own method, such
    // as PUT, in its place.
    if (!isHead)
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, connection.method.c_str());

    // Frees the list of an earlier attempt. The new one is not copied by libcurl either and stays
    // with the connection until Finish.
    curl_slist_free_all(connection.headerList);
    connection.headerList = nullptr;
    bool hasExpect = false;
    for (const auto& header : connection.requestHeaders)
    {
        // libcurl sends a header with an empty value only when written with a semicolon.
        std::string line = header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
        connection.headerList = curl_slist_append(connection.headerList, line.c_str());
        hasExpect = hasExpect || EqualsIgnoringAsciiCase(header.first.c_str(), "Expect");
    }
    if (connection.streamed)
        connection.headerList = curl_slist_append(connection.headerList, "Transfer-Encoding: chunked");
    // A name with nothing after the colon removes libcurl's own header, so a large body is sent
    // without first waiting for a 100 answer. An Expect from the transport is left alone.
    if (!hasExpect)
        connection.headerList = curl_slist_append(connection.headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, connection.headerList);

    if (connection.retryCount > 0)
    {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, connection.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, connection.password.c_str());
    }
}
} // namespace

// Runs a response held in memory through the same header and body functions, without network or
// queue. The address serves only to resolve a Location. The handle lives on the stack, so its
// reference count plays no part, and OnFinished is not called.
void FeedWWWResponseBytes(WebConnectionClient& client, const char* url, const uint8_t* bytes, size_t length)
{
    WebConnectionHandle connection;
    connection.client = &client;
    bool hasPassword = false;
    connection.url = StripUserInfoFromUrl(url != nullptr ? url : "", connection.user, connection.password, hasPassword);
    std::vector<char> line;
    size_t at = 0;
    bool inBody = false;
    while (at < length && !inBody)
    {
        const void* newline = std::memchr(bytes + at, '\n', length - at);
        // The line keeps its newline; without one, the rest of the bytes is taken as the last
        // line.
        size_t end = newline != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(newline) - bytes) + 1 : length;
        line.assign(bytes + at, bytes + end);
        // libcurl hands writable lines; the copy is the size of the line alone.
        if (OnHeaderLine(line.data(), 1, line.size(), &connection) != line.size())
        {
            if (connection.malformedResponse)
                client.OnFailWithError(kWWWBadServerResponse);
            // A redirect has already been reported by now, and a login challenge ends here without
            // any callback.
            return;
        }
        // An interim (1xx) block is followed by the final answer's headers.
        bool blank = line.size() <= 2 && (line[0] == '\n' || (line.size() == 2 && line[0] == '\r' && line[1] == '\n'));
        inBody = blank && !(connection.status >= 100 && connection.status < 200);
        at = end;
    }
    if (at < length)
    {
        // Whatever follows the blank line goes out as one piece, without decoding chunks or
        // compression.
        line.assign(bytes + at, bytes + length);
        OnBodyData(line.data(), 1, line.size(), &connection);
    }
}

// The web operation queue: one thread running every transfer through a libcurl multi
// handle. Connections are handed over under the mutex; the thread is woken for each.
struct WWWConnectionProvider::Queue
{
    // Guards incoming and stopping, the two fields that other threads write while the queue runs.
    std::mutex mutex;
    std::vector<WebConnectionHandle*> incoming;
    bool stopping = false;
    CURLM* multi = nullptr;
    // Touched only by the queue's thread, so it needs no lock. Each entry carries the queue's
    // reference to its connection.
    std::vector<WebConnectionHandle*> running;
    std::thread thread;

    Queue()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        // Started last, since Run uses the multi handle at once.
        thread = std::thread([this] { Run(); });
    }

    // Waits for the thread, whose last act is to finish the running transfers. Connections that
    // were posted but not picked up are released here, and the multi handle goes last, when no
    // easy handle is left in it. None of them gets a callback.
    ~Queue()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        for (WebConnectionHandle* connection : incoming)
            ReleaseConnection(connection);
        curl_multi_cleanup(multi);
    }

    // Takes over one reference, which the caller must have added beforehand. The wake cuts a
    // waiting poll short so that the transfer starts at once.
    void Post(WebConnectionHandle* connection)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            incoming.push_back(connection);
        }
        curl_multi_wakeup(multi);
    }

    void Wake() { curl_multi_wakeup(multi); }

    // Gives up the queue's hold on a connection that must be in running. The easy handle leaves
    // the multi handle before its cleanup, and the header list is freed only after the handle that
    // points to it. The release comes last because it may delete the connection.
    void Finish(WebConnectionHandle* connection)
    {
        curl_multi_remove_handle(multi, connection->easy);
        curl_easy_cleanup(connection->easy);
        connection->easy = nullptr;
        curl_slist_free_all(connection->headerList);
        connection->headerList = nullptr;
        running.erase(std::find(running.begin(), running.end(), connection));
        ReleaseConnection(connection);
    }

    // Ends a transfer libcurl is done with, or starts its second attempt. A stop made by our own
    // callbacks reaches here as a general libcurl error, so the flags they left are looked at
    // before the result.
    void Completed(WebConnectionHandle* connection, CURLcode result)
    {
        if (connection->retryWithCredentials)
        {
            // The first challenge is answered by asking again with the address's user.
            connection->retryWithCredentials = false;
            // The new attempt is the last one a challenge can ask for.
            connection->streamedRead = 0;
            connection->keepStreamedBody = false;
            connection->status = 0;
            connection->responseHeaders.clear();
            // The handle has to leave the multi handle before it is reset, and adding it back
            // starts the new attempt. The connection stays in running with the same reference.
            curl_multi_remove_handle(multi, connection->easy);
            curl_easy_reset(connection->easy);
            ConfigureTransfer(*connection);
            curl_multi_add_handle(multi, connection->easy);
            return;
        }
        if (!connection->redirectReported)
        {
            ReportToTransport(*connection, [&](WebConnectionClient& client) {
                if (connection->challengeCancelled)
                    client.OnFailWithError(kWWWUserCancelledAuthentication);
                else if (connection->certificateRefused)
                    client.OnFailWithError(kWWWServerCertificateUntrusted);
                else if (connection->malformedResponse)
                    client.OnFailWithError(kWWWBadServerResponse);
                else if (result == CURLE_PEER_FAILED_VERIFICATION)
                {
                    long verifyResult = X509_V_OK;
                    curl_easy_getinfo(connection->easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
                    client.OnFailWithError(PlatformErrorOfRefusedCertificate(verifyResult));
                }
                else if (result != CURLE_OK)
                    client.OnFailWithError(PlatformErrorOfTransfer(result));
                // Follows a failure as well as a success. The transport may destroy the connection
                // in here: the queue's reference keeps the handle and its locked mutex alive until
                // Finish.
                client.OnFinished();
            });
        }
        Finish(connection);
    }

    void Run()
    {
        // Linux allows 16 bytes for a thread name with its terminator and refuses a longer one,
        // hence the cut to 15.
        pthread_setname_np(pthread_self(), std::string(QueueName()).substr(0, 15).c_str());
        for (;;)
        {
            std::vector<WebConnectionHandle*> arrived;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping)
                    break;
                // The swap empties the shared list in one step, so the lock is not held while
                // transfers are set up.
                arrived.swap(incoming);
            }
            for (WebConnectionHandle* connection : arrived)
            {
                connection->easy = curl_easy_init();
                ConfigureTransfer(*connection);
                running.push_back(connection);
                curl_multi_add_handle(multi, connection->easy);
            }
            // Cancelled transfers leave without another callback.
            std::vector<WebConnectionHandle*> cancelled;
            // Collected first, since Finish erases from running and would upset this loop.
            for (WebConnectionHandle* connection : running)
                if (connection->cancelled.load(std::memory_order_acquire) && !connection->redirectReported)
                    cancelled.push_back(connection);
            for (WebConnectionHandle* connection : cancelled)
                Finish(connection);

            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left))
            {
                if (message->msg != CURLMSG_DONE)
                    continue;
                for (WebConnectionHandle* connection : running)
                    if (connection->easy == message->easy_handle)
                    {
                        // The result is passed by value, because the message is no longer valid
                        // once the handle has been removed. Completed may also erase from running,
                        // so the loop is left right after it.
                        Completed(connection, message->data.result);
                        break;
                    }
            }
            // Sleeps until there is network activity, a wake or a second has passed. A wake that
            // came before the call is not lost: the poll then returns at once.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        while (!running.empty())
            Finish(running.back());
    }
};

WWWConnectionProvider::WWWConnectionProvider() = default;

// Joins the queue's thread, so it must not run inside a transport callback on that thread. If
// nothing was ever sent there is no queue, and deleting null does nothing.
WWWConnectionProvider::~WWWConnectionProvider()
{
    delete m_Queue;
}

// Returns null without a method or an address. Otherwise the caller holds one reference and gives
// it back through Destroy; nothing goes out before Send. The client is kept by pointer, the other
// arguments are copied.
WebConnection WWWConnectionProvider::NuvroWebConnectionCreate(WebConnectionClient& client, const char* method, const HeaderHelper* headers, const char* url)
{
    if (method == nullptr || url == nullptr)
        return nullptr;
    WebConnectionHandle* connection = new WebConnectionHandle();
    connection->client = &client;
    connection->method = method;
    if (headers != nullptr)
        connection->requestHeaders = headers->Entries();
    std::string user, password;
    bool hasPassword = false;
    std::string stripped = StripUserInfoFromUrl(url, user, password, hasPassword);
    // Credentials are taken out of the address only when it names a user; with an empty user name
    // the address is kept exactly as given.
    if (!user.empty())
    {
        connection->url = stripped;
        connection->user = user;
        connection->password = password;
        connection->hasUser = true;
        connection->hasPassword = hasPassword;
    }
    else
        connection->url = url;
    size_t schemeEnd = connection->url.find(':');
    if (schemeEnd != std::string::npos && EqualsIgnoringAsciiCase(connection->url.substr(0, schemeEnd).c_str(), "http"))
        PrintConsole("You are using download over http. Currently Nuvro adds NSAllowsArbitraryLoads to Info.plist to simplify transition, but it will be removed soon. Please consider updating to https.\n");
    return connection;
}

// A body pointer means that all of it is copied here, so the caller may free it afterwards. A
// length without a pointer means that the body is streamed from the client, and the first chunk is
// fetched on the calling thread.
void WWWConnectionProvider::NuvroWebConnectionSend(WebConnection connection, const uint8_t* body, uint64_t bodyLength, uint64_t timeoutSeconds,
                                                   bool wantCertificateCallback)
{
    if (connection == nullptr)
        return;
    if (bodyLength > 0 && body != nullptr)
    {
        connection->body.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(bodyLength));
        connection->hasBody = true;
    }
    else if (bodyLength > 0)
    {
        // A streamed body: the first chunk is taken now; without one there is no body.
        ReportToTransport(*connection, [&](WebConnectionClient& client) {
            uint64_t length = kWWWUploadChunkSize;
            const uint8_t* chunk = client.GetUploadChunk(length);
            if (chunk == nullptr || length == 0)
                return;
            length = std::min(length, kWWWUploadChunkSize);
            connection->streamedSoFar.assign(reinterpret_cast<const char*>(chunk), static_cast<size_t>(length));
            client.AdvanceUpload(length);
            connection->streamed = true;
            // Only an address with both parts can lead to a second attempt, so otherwise the bytes
            // sent are not collected.
            connection->keepStreamedBody = !connection->user.empty() && !connection->password.empty();
        });
    }
    connection->timeoutSeconds = timeoutSeconds;
    connection->wantCertificateCallback = wantCertificateCallback;
    // Made by the first Send, and without a lock, so the provider's calls have to come from one
    // thread at a time.
    if (m_Queue == nullptr)
        m_Queue = new Queue();
    bool wasCancelled;
    {
        std::lock_guard<std::recursive_mutex> lock(connection->callbackMutex);
        connection->started.store(true, std::memory_order_release);
        wasCancelled = connection->cancelled.load(std::memory_order_acquire);
    }
    // A connection cancelled before it was sent never starts.
    if (wasCancelled)
        return;
    // Taken before Post, because the queue may finish and release the connection before Post even
    // returns.
    connection->references.fetch_add(1, std::memory_order_acq_rel);
    m_Queue->Post(connection);
}

// Taking the lock waits for a callback in progress on the queue's thread, so none runs after the
// return, save the one that called Abort itself. The handle stays valid until Destroy.
void WWWConnectionProvider::NuvroWebConnectionAbort(WebConnection connection)
{
    if (connection == nullptr)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(connection->callbackMutex);
        connection->cancelled.store(true, std::memory_order_release);
    }
    // Lets the queue drop the transfer now instead of at the end of its poll, up to a second
    // later.
    if (m_Queue != nullptr)
        m_Queue->Wake();
}

// Cancels first, so the client can go away as soon as this returns. The handle itself may live a
// little longer, until the queue's Finish drops the other reference.
void WWWConnectionProvider::NuvroWebConnectionDestroy(WebConnection connection)
{
    if (connection == nullptr)
        return;
    NuvroWebConnectionAbort(connection);
    ReleaseConnection(connection);
}

namespace
{
std::unique_ptr<WWWConnectionProvider>& InstalledWWWConnection()
{
    static std::unique_ptr<WWWConnectionProvider> provider;
    return provider;
}
} // namespace

// Calling it again keeps the existing provider and its queue and just registers it once more.
void InstallWWWConnection()
{
    if (!InstalledWWWConnection())
        InstalledWWWConnection() = std::make_unique<WWWConnectionProvider>();
    SetWebConnectionProvider(InstalledWWWConnection().get());
}

void RemoveWWWConnection()
{
    // Unregistered only if it is still the current provider, so one set later by someone else
    // stays. This comes before the reset, which destroys the provider and waits for its thread, so
    // the registration does not point to a deleted object.
    if (GetWebConnectionProvider() == InstalledWWWConnection().get())
        SetWebConnectionProvider(nullptr);
    InstalledWWWConnection().reset();
}
