/*
 * Turns text into a URI value by escaping it, letting uriparser check and normalise it, then
 * cutting the normalised text into pieces by position. Parsing goes from Parse through
 * EscapeForParsing to FromEscaped, and resolution joins two earlier results. Both end in
 * SplitAbsolute, which needs m_AbsoluteText set first and may still change it. A relative URI
 * skips that step, so its pieces stay empty. Failed checks raise a script exception through
 * RaiseFormat.
 */
#include "Platform/ScriptRuntime/ScriptUri.h"

#include <arpa/inet.h>
#include <uriparser/Uri.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace System
{
namespace
{
bool IsHexDigit(char c)
{
    // The cast matters: a negative char passed to isxdigit is undefined behaviour.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Bytes a URI holds as they are: unreserved, reserved and the escape mark.
bool IsUriCharacter(unsigned char c)
{
    if (std::isalnum(c))
        return true;
    switch (c)
    {
    case '-': case '.': case '_': case '~':
    case ':': case '/': case '?': case '#': case '[': case ']': case '@':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}

// Non-ASCII text is escaped byte by byte, so the UTF-8 pair C3 A9 becomes "%C3%A9". An escape
// already present is kept, which stops "%20" from turning into "%2520".
std::string EscapeForParsing(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The bound keeps both lookaheads inside the text. In "/100%" the mark is the last
        // character, so the test fails and it becomes "%25". For a real escape only the mark is
        // written here; its two digits follow in the next rounds as ordinary characters.
        if (c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]))
            escaped += '%';
        else if (c != '%' && IsUriCharacter(c))
            escaped += static_cast<char>(c);
        else
        {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

// The noreturn promise lets callers go straight on after a failed check without a return of their
// own.
[[noreturn]] void RaiseFormat(const std::string& message)
{
    ScriptRuntime::RaiseCorlibException("System", "UriFormatException", message);
}

// Owns a parsed uriparser record.
struct ParsedUri
{
    // The record's ranges point into the parsed string rather than holding copies, so that string
    // must outlive the record.
    UriUriA uri{};
    bool parsed = false;
    ~ParsedUri()
    {
        // Set only once a call has filled the record, so a failed parse frees nothing here. The
        // record must not be copied, or both copies would free the same members.
        if (parsed)
            uriFreeUriMembersA(&uri);
    }
    bool Parse(const std::string& text)
    {
        const char* errorAt = nullptr;
        parsed = uriParseSingleUriA(&uri, text.c_str(), &errorAt) == URI_SUCCESS;
        return parsed;
    }
    // The presence of a scheme decides: "a:b" is absolute, "a/b" is not.
    bool IsAbsolute() const { return uri.scheme.first != nullptr; }
    std::string Text() const
    {
        int required = 0;
        if (uriToStringCharsRequiredA(&uri, &required) != URI_SUCCESS)
            return std::string();
        // The required count leaves out the terminating null, while uriToStringA wants room for
        // it; the resize below drops it again.
        std::string text(static_cast<size_t>(required) + 1, '\0');
        int written = 0;
        if (uriToStringA(text.data(), &uri, required + 1, &written) != URI_SUCCESS)
            return std::string();
        text.resize(static_cast<size_t>(required));
        return text;
    }
};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

Uri Uri::FromEscaped(std::string original, const std::string& escaped, Kind kind)
{
    ParsedUri parsed;
    if (!parsed.Parse(escaped))
        RaiseFormat("Invalid URI: The format of the URI could not be determined.");
    const bool absolute = parsed.IsAbsolute();
    // RelativeOrAbsolute passes both kind checks, so whichever form was parsed is accepted.
    if (kind == Kind::Absolute && !absolute)
        RaiseFormat("Invalid URI: The format of the URI could not be determined.");
    if (kind == Kind::Relative && absolute)
        RaiseFormat("Invalid URI: A relative URI cannot be created because the 'uriString' parameter represents an absolute URI.");
    Uri result;
    result.m_Original = std::move(original);
    result.m_Escaped = escaped;
    result.m_Absolute = absolute;
    if (absolute)
    {
        // Normalising lowercases scheme and host and removes dot segments, so "/a/./b/../c"
        // becomes "/a/c".
        uriNormalizeSyntaxA(&parsed.uri);
        result.m_AbsoluteText = parsed.Text();
        result.SplitAbsolute();
    }
    return result;
}

Uri Uri::Parse(std::string_view text, Kind kind)
{
    // An empty text is a valid relative reference, so only Kind::Absolute refuses it.
    if (text.empty() && kind == Kind::Absolute)
        RaiseFormat("Invalid URI: The URI is empty.");
    return FromEscaped(std::string(text), EscapeForParsing(text), kind);
}

Uri Uri::Resolve(const Uri& base, std::string_view relative)
{
    return Resolve(base, Parse(relative, Kind::RelativeOrAbsolute));
}

Uri Uri::Resolve(const Uri& base, const Uri& relative)
{
    if (!base.m_Absolute)
        RaiseFormat("Invalid URI: The base URI is not absolute.");
    if (relative.m_Absolute)
        return relative;
    ParsedUri baseUri;
    ParsedUri relativeUri;
    // The two sides come from different fields: a relative URI has no m_AbsoluteText, only the
    // escaped text it was parsed from.
    if (!baseUri.Parse(base.m_AbsoluteText) || !relativeUri.Parse(relative.m_Escaped))
        RaiseFormat("Invalid URI: The format of the URI could not be determined.");
    ParsedUri resolved;
    if (uriAddBaseUriA(&resolved.uri, &relativeUri.uri, &baseUri.uri) != URI_SUCCESS)
        RaiseFormat("Invalid URI: The format of the URI could not be determined.");
    // uriAddBaseUriA filled this record, not Parse, so the flag is set by hand; without it the
    // destructor would leak the members.
    resolved.parsed = true;
    uriNormalizeSyntaxA(&resolved.uri);
    Uri result;
    result.m_AbsoluteText = resolved.Text();
    result.m_Original = result.m_AbsoluteText;
    result.m_Escaped = result.m_AbsoluteText;
    result.m_Absolute = true;
    result.SplitAbsolute();
    return result;
}

// Splits the normalised text: scheme ":" ["//" authority] path ["?" query] ["#" fragment].
// A URI with an authority and no path gets the path "/".
void Uri::SplitAbsolute()
{
    // A reference, not a copy: the edits to m_AbsoluteText further down show through it, and the
    // last step relies on that.
    const std::string& text = m_AbsoluteText;
    const size_t colon = text.find(':');
    m_Scheme = Lower(text.substr(0, colon));
    size_t at = colon + 1;
    std::string authority;
    m_HasAuthority = text.compare(at, 2, "//") == 0;
    if (m_HasAuthority)
    {
        const size_t end = text.find_first_of("/?#", at + 2);
        authority = text.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        at = end == std::string::npos ? text.size() : end;
    }
    // With neither mark present the search gives npos, and min turns that into the text's length.
    size_t pathEnd = std::min(text.find_first_of("?#", at), text.size());
    m_Path = text.substr(at, pathEnd - at);
    const size_t hash = text.find('#', pathEnd);
    const size_t queryEnd = hash == std::string::npos ? text.size() : hash;
    m_Query = text.substr(pathEnd, queryEnd - pathEnd);
    m_Fragment = hash == std::string::npos ? std::string() : text.substr(hash);

    const size_t userEnd = authority.rfind('@');
    std::string hostAndPort = userEnd == std::string::npos ? authority : authority.substr(userEnd + 1);
    // An IPv6 host has colons of its own, so it is cut at the closing bracket; other hosts end at
    // the port's colon.
    if (!hostAndPort.empty() && hostAndPort[0] == '[')
        m_Host = hostAndPort.substr(0, hostAndPort.find(']') + 1);
    else
        m_Host = hostAndPort.substr(0, hostAndPort.find(':'));
    m_Host = Lower(m_Host);
    // The parser writes IPv6 addresses out in full; the usual short form reads better.
    if (m_Host.size() > 2 && m_Host[0] == '[')
    {
        unsigned char address[16];
        char shortForm[INET6_ADDRSTRLEN];
        const std::string inner = m_Host.substr(1, m_Host.size() - 2);
        if (inet_pton(AF_INET6, inner.c_str(), address) == 1 && inet_ntop(AF_INET6, address, shortForm, sizeof(shortForm)) != nullptr)
        {
            const size_t at = m_AbsoluteText.find(m_Host.substr(1, m_Host.size() - 2), colon);
            m_Host = "[" + std::string(shortForm) + "]";
            if (at != std::string::npos)
            {
                m_AbsoluteText.replace(at, inner.size(), shortForm);
                // Path, query and fragment are already copied out, so only this offset needs to
                // follow the change in length. Shortening the 39 characters of a full ::1 address
                // to 3 moves it back by 36.
                pathEnd -= inner.size() - std::strlen(shortForm);
            }
        }
    }

    if (m_HasAuthority && m_Path.empty())
    {
        m_Path = "/";
        m_AbsoluteText = text.substr(0, pathEnd) + "/" + text.substr(pathEnd);
    }
}

bool Uri::IsLoopback() const
{
    if (!m_Absolute)
        return false;
    if (IsFile() && m_Host.empty())
        return true;
    // The IPv6 comparison works because SplitAbsolute has already shortened the address. The rfind
    // from position 0 is a prefix test.
    return m_Host == "localhost" || m_Host == "[::1]" || m_Host.rfind("127.", 0) == 0;
}
} // namespace System
