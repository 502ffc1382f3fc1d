/*
 * Turns result codes, HTTP statuses and method codes into text, and checks and stores request
 * headers. SetRequestHeader is the checked way in: ValidateRequestHeader tests the name, then the
 * value, then whether the name is reserved, and only a header that passes reaches
 * HeaderHelper::Set. Set itself checks nothing. Names are compared ignoring case throughout, so
 * one spelling finds an entry stored under another.
 */
#include "Modules/NuvroWebRequest/WebRequestHeaders.h"

#include <cstring>

#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Indexed by code minus kWebResultUnknown, so the order has to follow the result codes: a text put
// in the wrong place shifts the messages after it.
const char* const kWebErrorTexts[] = {
    "Unknown Error",
    "Backend Initialization Error",
    "Unsupported Protocol",
    "Malformed URL",
    "Cannot resolve proxy",
    "Cannot resolve destination host",
    "Cannot connect to destination host",
    "Access denied",
    "Generic/unknown HTTP error",
    "Unable to write data",
    "Unable to read data",
    "Out of memory",
    "Request timeout",
    "Error during HTTP POST transmission",
    "Unable to complete SSL connection",
    "Request aborted",
    "Redirect limit exceeded",
    "Received no data in response",
    "Destination host does not support SSL",
    "Failed to transmit data",
    "Failed to receive data",
    "Destination host has an erroneous SSL certificate",
    "Unable to load SSL Cipher for verification",
    "SSL CA certificate error",
    "Unrecognized content-encoding",
    "Login failed",
    "SSL shutdown failed",
    "Redirect limit is invalid",
    "Encountered invalid redirect (missing Location header?)",
    "Cannot modify request at this time",
    "Header name contains invalid characters",
    "Header value contains invalid characters",
    "Cannot override system-specified headers",
    "Request already transmitted",
    "Invalid HTTP Method",
    "Not implemented",
    "No Internet Connection",
};
// Catches a missing or surplus text, but not two texts that are swapped.
static_assert(sizeof(kWebErrorTexts) / sizeof(kWebErrorTexts[0]) == kWebResultNoInternet - kWebResultUnknown + 1, "one text per code");

const struct
{
    int32_t status;
    const char* text;
} kHttpStatusTexts[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

// Names the system sets itself, or that only the user agent may set; compared ignoring
// case, as header names always are.
const char* const kForbiddenHeaderNames[] = {
    "Accept-Charset", "Access-Control-Request-Headers", "Access-Control-Request-Method", "Connection", "Content-Length", "Date",
    "DNT", "Expect", "Host", "Keep-Alive", "Origin", "Referer", "TE", "Trailer", "Transfer-Encoding", "Upgrade", "Via", "X-Nuvro-Version",
};

// Headers whose grammar has no comments, so a parenthesis there is refused.
const char* const kHeadersWithoutComments[] = {"Accept-Encoding", "Accept-Language", "From"};

// strchr also matches the terminating null, so a zero byte counts as a separator. Blanks and
// control characters are not listed; IsValidHttpToken refuses them by its range test.
bool IsHeaderSeparator(char c)
{
    return std::strchr("()<>@,;:\\\"/[]?={}", c) != nullptr;
}

bool HasPrefixIgnoringCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return text.size() >= length && StrNICmp(text.c_str(), prefix, length) == 0;
}

// The sizes must agree as well, so "Dated" does not match "Date".
bool EqualsIgnoringCase(const std::string& text, const char* other)
{
    return text.size() == std::strlen(other) && StrNICmp(text.c_str(), other, text.size()) == 0;
}
} // namespace

const char* GetWebErrorString(int64_t code)
{
    // The range is tested on the full 64-bit code before it becomes an index; anything outside
    // gives null, unlike the status lookup, which has a fallback text.
    if (code < kWebResultUnknown || code > kWebResultNoInternet)
        return nullptr;
    return kWebErrorTexts[code - kWebResultUnknown];
}

const char* GetHTTPStatusString(int64_t status)
{
    for (const auto& entry : kHttpStatusTexts)
        if (entry.status == status)
            return entry.text;
    return "Unknown HTTP status";
}

const char* GetWebMethodText(int32_t method, const std::string& customMethod)
{
    switch (method)
    {
        case kWebMethodGet: return "GET";
        case kWebMethodPost: return "POST";
        case kWebMethodPut: return "PUT";
        case kWebMethodHead: return "HEAD";
        // Points into the caller's string, so the result is good only while that string lives
        // unchanged.
        case kWebMethodCustom: return customMethod.c_str();
        default: return "unknown";
    }
}

// Accepts one or more visible ASCII characters without separators: "X-Id" passes, while "X Id",
// "X:Id" and an empty text fail.
bool IsValidHttpToken(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte > 0x7E || IsHeaderSeparator(c))
            return false;
    }
    return true;
}

// A linear search that returns the first match, or end() when there is none.
WebRequestHeaders::const_iterator FindHeader(const WebRequestHeaders& headers, const char* name)
{
    const size_t length = std::strlen(name);
    for (auto header = headers.begin(); header != headers.end(); ++header)
        if (header->first.size() == length && StrNICmp(header->first.c_str(), name, length) == 0)
            return header;
    return headers.end();
}

// Null means the header is absent; a header stored with an empty value gives an empty text
// instead. The pointer leads into the entry and may not survive a later Set.
const char* HeaderHelper::Get(const char* name) const
{
    const auto found = FindHeader(m_Entries, name);
    return found == m_Entries.end() ? nullptr : found->second.c_str();
}

// Keeps one entry per name, ignoring case, and the spelling it was first stored with. With
// "Accept: a" held, setting "accept" to "b" gives "b" when replacing and "a,b" otherwise.
void HeaderHelper::Set(const std::string& name, const std::string& value, bool replace)
{
    for (auto& entry : m_Entries)
    {
        if (!EqualsIgnoringCase(entry.first, name.c_str()))
            continue;
        if (replace)
            entry.second = value;
        else
            entry.second.append(",").append(value);
        return;
    }
    m_Entries.emplace_back(name, value);
}

bool IsValidHeaderName(const std::string& name)
{
    // A header name is an HTTP token, the same grammar as a method.
    return IsValidHttpToken(name);
}

// Scans once, tracking whether it is inside quotes and how deep the comments nest. "Agent (nested
// (comment))" takes the depth through 1, 2, 1 and 0 and passes. Parentheses inside quotes are
// plain characters and leave the depth alone.
bool IsValidHeaderValue(const std::string& value, bool allowComments)
{
    bool quoted = false;
    int depth = 0;
    const size_t size = value.size();
    for (size_t i = 0; i < size; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(value[i]);
        if (byte == '"')
        {
            quoted = !quoted;
            continue;
        }
        if (byte == '\\')
        {
            // A backslash escapes only within a quoted part. If it is the last character, the skip
            // runs past the end and the loop stops with the quote still open, so the value is
            // refused.
            if (!quoted)
                return false;
            // The escaped byte is taken as it is.
            ++i;
            continue;
        }
        if (byte == '\r')
        {
            // Only a folded line: CR LF and then a blank.
            if (i + 2 >= size || value[i + 1] != '\n' || (value[i + 2] != ' ' && value[i + 2] != '\t'))
                return false;
            i += 2;
            continue;
        }
        if (!quoted && byte == '(')
        {
            if (!allowComments)
                return false;
            ++depth;
            continue;
        }
        if (!quoted && byte == ')')
        {
            // A closing parenthesis needs an open one before it, so ")(" fails here although its
            // counts balance.
            if (depth == 0)
                return false;
            --depth;
            continue;
        }
        // Also refuses a lone LF, a tab outside a fold and bytes beyond ASCII.
        if (byte < 0x20 || byte > 0x7E)
            return false;
    }
    // An unclosed quote or comment makes the whole value invalid.
    return !quoted && depth == 0;
}

// The first failing test decides the result: "Host" with a malformed value reports the bad value,
// and with a good one the system header.
WebRequestResult ValidateRequestHeader(const std::string& name, const std::string& value)
{
    if (!IsValidHeaderName(name))
        return kWebResultBadHeaderName;
    bool allowComments = true;
    for (const char* noComments : kHeadersWithoutComments)
        if (EqualsIgnoringCase(name, noComments))
            allowComments = false;
    if (!IsValidHeaderValue(value, allowComments))
        return kWebResultBadHeaderValue;
    // These two prefixes reserve whole families of names, so "Sec-X" is refused without being in
    // the list.
    if (HasPrefixIgnoringCase(name, "sec-") || HasPrefixIgnoringCase(name, "proxy-"))
        return kWebResultSystemHeader;
    for (const char* forbidden : kForbiddenHeaderNames)
        if (EqualsIgnoringCase(name, forbidden))
            return kWebResultSystemHeader;
    return kWebResultOk;
}

// On failure the headers stay as they were and the caller gets the reason.
WebRequestResult SetRequestHeader(HeaderHelper& headers, const std::string& name, const std::string& value, bool replace)
{
    const WebRequestResult result = ValidateRequestHeader(name, value);
    if (result == kWebResultOk)
        headers.Set(name, value, replace);
    return result;
}
