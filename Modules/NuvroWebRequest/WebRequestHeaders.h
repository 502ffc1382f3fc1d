#pragma once
// What web requests, their transports and their handlers share: the result codes with
// their texts, the request methods, the texts of HTTP status codes and the header map
// with the checks a caller's request header must pass.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One numbering of results for requests, transports, handlers and script calls. 0 and 1
// both mean no error; 10 marks a final HTTP status of 400 or more.
enum WebRequestResult : int32_t
{
    kWebResultOk = 0,
    kWebResultNoErrorToo = 1,
    kWebResultUnknown = 2,
    kWebResultBackendInitialization = 3,
    kWebResultUnsupportedProtocol = 4,
    kWebResultMalformedUrl = 5,
    kWebResultCannotResolveProxy = 6,
    kWebResultCannotResolveHost = 7,
    kWebResultCannotConnect = 8,
    kWebResultAccessDenied = 9,
    kWebResultHttpError = 10,
    kWebResultWriteFailed = 11,
    kWebResultReadFailed = 12,
    kWebResultOutOfMemory = 13,
    kWebResultTimeout = 14,
    kWebResultPostFailed = 15,
    kWebResultSslConnectFailed = 16,
    kWebResultAborted = 17,
    kWebResultRedirectLimitExceeded = 18,
    kWebResultNoData = 19,
    kWebResultSslNotSupported = 20,
    kWebResultTransmitFailed = 21,
    kWebResultReceiveFailed = 22,
    kWebResultBadSslCertificate = 23,
    kWebResultSslCipher = 24,
    kWebResultSslCaCertificate = 25,
    kWebResultBadContentEncoding = 26,
    kWebResultLoginFailed = 27,
    kWebResultSslShutdownFailed = 28,
    kWebResultInvalidRedirectLimit = 29,
    kWebResultInvalidRedirect = 30,
    kWebResultCannotModify = 31,
    kWebResultBadHeaderName = 32,
    kWebResultBadHeaderValue = 33,
    kWebResultSystemHeader = 34,
    kWebResultAlreadyTransmitted = 35,
    kWebResultInvalidMethod = 36,
    kWebResultNotImplemented = 37,
    kWebResultNoInternet = 38,
};

inline bool IsWebRequestError(int64_t code) { return code != kWebResultOk && code != kWebResultNoErrorToo; }
// The text of a code from 2 to 38; null for every other code.
const char* GetWebErrorString(int64_t code);
// "Unknown HTTP status" for every status without a text of its own.
const char* GetHTTPStatusString(int64_t status);

enum WebRequestMethod : int32_t
{
    kWebMethodGet = 0,
    kWebMethodPost = 1,
    kWebMethodPut = 2,
    kWebMethodHead = 3,
    kWebMethodCustom = 4,
};
// "GET", "POST", "PUT", "HEAD", the custom text for kWebMethodCustom, else "unknown".
const char* GetWebMethodText(int32_t method, const std::string& customMethod);
// A method name is an HTTP token: at least one byte, none of them a control byte, a
// blank, a separator or a byte of 0x80 and above.
bool IsValidHttpToken(const std::string& text);

typedef std::vector<std::pair<std::string, std::string>> WebRequestHeaders;

// The first header whose name equals `name` ignoring ASCII case, else headers.end().
WebRequestHeaders::const_iterator FindHeader(const WebRequestHeaders& headers, const char* name);

// A header map in insertion order; names match ignoring ASCII case, the first match wins.
class HeaderHelper
{
public:
    // The value of the first matching entry, or null.
    const char* Get(const char* name) const;
    bool Has(const char* name) const { return Get(name) != nullptr; }
    // A matching entry gets the value (replace) or "," and the value appended; without
    // one the pair is appended. Nothing is checked.
    void Set(const std::string& name, const std::string& value, bool replace);
    void Clear() { m_Entries.clear(); }
    const WebRequestHeaders& Entries() const { return m_Entries; }
    size_t Count() const { return m_Entries.size(); }

private:
    WebRequestHeaders m_Entries;
};

// The checks of a header a caller sets on a request, in order: the name (32), the value
// (33), then the names the system sets itself or that a browser would never let a page
// set (34). 0 when the header may be set.
WebRequestResult ValidateRequestHeader(const std::string& name, const std::string& value);
// Validates, then sets the header on the map; the result of the validation.
WebRequestResult SetRequestHeader(HeaderHelper& headers, const std::string& name, const std::string& value, bool replace);
// The value rules: quoted sections with backslash escapes, folded lines (CR LF and a
// blank), comments in balanced parentheses where allowed, else printable ASCII only.
bool IsValidHeaderValue(const std::string& value, bool allowComments);
bool IsValidHeaderName(const std::string& name);
