#pragma once
// The class library's System.Uri as script code uses it: RFC 3986 parsing and
// resolution (uriparser underneath), the text given kept beside the escaped absolute
// text. Characters a URI cannot hold as they are (spaces, non-ASCII, a '%' that starts
// no escape) are escaped before parsing, as the class library does; a text that still
// does not parse raises System.UriFormatException.

#include <string>
#include <string_view>

namespace System
{
class Uri
{
public:
    enum class Kind
    {
        Absolute,
        Relative,
        RelativeOrAbsolute,
    };

    // Raises System.UriFormatException when the text is no URI of that kind.
    static Uri Parse(std::string_view text, Kind kind);
    // The reference resolved against an absolute base; raises as Parse.
    static Uri Resolve(const Uri& base, std::string_view relative);
    static Uri Resolve(const Uri& base, const Uri& relative);

    bool IsAbsoluteUri() const { return m_Absolute; }
    // The text as given.
    const std::string& OriginalString() const { return m_Original; }
    // Absolute URIs only (empty for a relative one): the escaped, normalised whole text
    // and its pieces. AbsolutePath and PathAndQuery are escaped; Fragment and the query
    // keep their '#' and '?'.
    const std::string& AbsoluteUri() const { return m_AbsoluteText; }
    const std::string& Scheme() const { return m_Scheme; }
    const std::string& Host() const { return m_Host; }
    const std::string& AbsolutePath() const { return m_Path; }
    std::string PathAndQuery() const { return m_Path + m_Query; }
    const std::string& Query() const { return m_Query; }
    const std::string& Fragment() const { return m_Fragment; }
    bool IsFile() const { return m_Scheme == "file"; }
    // The host is this machine: "localhost", 127.x.x.x, [::1], or a file URI without host.
    bool IsLoopback() const;

private:
    static Uri FromEscaped(std::string original, const std::string& escaped, Kind kind);
    void SplitAbsolute();

    std::string m_Original;
    // The escaped text that was parsed (relative URIs resolve from it).
    std::string m_Escaped;
    bool m_Absolute = false;
    std::string m_AbsoluteText;
    std::string m_Scheme;
    std::string m_Host;
    bool m_HasAuthority = false;
    std::string m_Path;
    std::string m_Query;
    std::string m_Fragment;
};
} // namespace System
