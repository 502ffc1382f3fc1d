/*
 * Turns the URL a script sets into the absolute text a request stores, and resolves redirect
 * locations. MakeInitialUrl screens out null and empty text, then hands plain strings to
 * NormalizeUrl, which finds a target Uri by several attempts in a fixed order and leaves the final
 * spelling to BuildUrlText. RedirectTo takes a separate path: it does not normalise, and it checks
 * the scheme only after resolving. Nothing is kept between calls except the compiled host pattern,
 * and bad input surfaces as script exceptions.
 */
#include "ScriptApi/NuvroWebRequestModule/WebRequestUtils.h"

#include <cstring>
#include <optional>
#include <regex>

#include "Platform/ScriptRuntime/ScriptEncoding.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/NuvroWebRequestModule/WebTranscoder.h"

namespace NuvroEngineInternal
{
namespace
{
using System::Uri;

// Host labels joined by dots, an optional port, then the rest of a path, a query or a
// fragment: "example.com", "localhost:8080/x".
const std::regex& BareHostPattern()
{
    static const std::regex pattern("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*(:[0-9]+)?([/?#].*)?$");
    return pattern;
}

// Opaque URLs of this scheme hold a file URL after it ("jar:file:/x!/y").
constexpr char kArchiveScheme[] = "jar";
// BuildUrlText indexes by this prefix's length: path[6] is the first character after it, and
// substr(5) keeps its slash. Change them together.
constexpr char kFilePrefix[] = "file:/";
constexpr char kFileSchemePrefix[] = "file://";

bool Contains(const std::string& text, char c)
{
    return text.find(c) != std::string::npos;
}

// The equality test accepts UriFormatException itself, IsSubclassOf the classes derived from it.
// NormalizeUrl recovers only from these; other exceptions pass through.
bool IsFormatError(const ScriptRuntime::ScriptException& exception)
{
    ScriptRuntime::Class* format = ScriptRuntime::FindCorlibClass("System", "UriFormatException");
    ScriptRuntime::Class* thrown = ScriptRuntime::GetObjectClass(exception.GetException());
    return thrown == format || ScriptRuntime::IsSubclassOf(thrown, format);
}

bool IsWebScheme(const Uri& uri)
{
    return uri.Scheme() == "http" || uri.Scheme() == "https";
}
} // namespace

bool WebRequestUtils::MatchesBareHost(const std::string& url)
{
    return std::regex_match(url, BareHostPattern());
}

std::string WebRequestUtils::DecodeUrlText(const std::string& text)
{
    Ref<ScriptRuntime::Array<uint8_t>> bytes = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(text.size()));
    if (!text.empty())
        std::memcpy(bytes->begin(), text.data(), text.size());
    Ref<ScriptRuntime::Array<uint8_t>> decoded = NuvroEngine::WebTranscoder::UrlDecode(bytes);
    return System::Text::Encoding::UTF8()->GetString(decoded)->ToUtf8();
}

std::string WebRequestUtils::NormalizeUrl(const std::string& url, const std::string& baseUrl)
{
    if (url.empty())
        return std::string();
    // The base has to parse as absolute even when the URL turns out not to need it; a malformed
    // base raises from here, outside the try blocks below.
    const Uri base = Uri::Parse(baseUrl, Uri::Kind::Absolute);
    std::optional<Uri> target;
    bool prependedScheme = false;
    std::string text = url;
    if (text[0] == '/')
    {
        target = Uri::Resolve(base, text);
        prependedScheme = true;
    }
    // Tried before the absolute parse, because in "example.com:8080/a" the part before the colon
    // could be read as a scheme.
    if (!target && MatchesBareHost(text))
    {
        text = base.Scheme() + "://" + text;
        prependedScheme = true;
    }
    std::optional<ScriptRuntime::ScriptException> parseError;
    // Text starting with a dot, such as "../up", can only be relative, so it goes straight to the
    // resolve step and leaves no parse error behind.
    if (!target && text[0] != '.')
    {
        try
        {
            target = Uri::Parse(text, Uri::Kind::Absolute);
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            if (!IsFormatError(exception))
                throw;
            // Kept rather than thrown, since text that is not absolute may still resolve against
            // the base.
            parseError = exception;
        }
    }
    if (!target)
    {
        try
        {
            target = Uri::Resolve(base, text);
            prependedScheme = true;
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            if (!IsFormatError(exception) || !parseError)
                throw;
            // When both attempts fail on format, the first error is reported, as it concerns the
            // URL as an absolute one.
            throw *parseError;
        }
    }
    return BuildUrlText(*target, text, prependedScheme);
}

std::string WebRequestUtils::BuildUrlText(const Uri& target, const std::string& url, bool prependedScheme)
{
    if (target.IsFile())
    {
        if (!target.IsLoopback())
            return target.OriginalString();
        std::string path = target.AbsolutePath();
        if (Contains(path, '%'))
            path = DecodeUrlText(path);
        if (path.empty() || path[0] != '/')
            path.insert(path.begin(), '/');
        return kFileSchemePrefix + path;
    }
    const std::string& scheme = target.Scheme();
    if (!prependedScheme && url.size() >= scheme.size() + 2 && url[scheme.size() + 1] != '/')
    {
        std::string text = scheme + ":";
        if (scheme == kArchiveScheme)
        {
            std::string path = target.AbsolutePath();
            if (Contains(path, '%'))
                path = DecodeUrlText(path);
            if (path.rfind(kFilePrefix, 0) == 0 && path.size() > 6 && path[6] != '/')
                text += kFileSchemePrefix + path.substr(5);
            else
                text += path;
        }
        else
            text += target.PathAndQuery() + target.Fragment();
        return text;
    }
    if (Contains(url, '%'))
        return target.OriginalString();
    return target.AbsoluteUri();
}

Ref<System::String> WebRequestUtils::MakeInitialUrl(Ref<System::String> targetUrl, Ref<System::String> localUrl)
{
    if (targetUrl.Get() == nullptr || targetUrl->Length() == 0)
        return System::String::Empty();
    return System::String::New(NormalizeUrl(targetUrl->ToUtf8(), System::String::Utf8Of(localUrl)));
}

Ref<System::String> WebRequestUtils::RedirectTo(Ref<System::String> baseUri, Ref<System::String> redirectUri)
{
    if (redirectUri.Get() == nullptr || baseUri.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const std::string location = redirectUri->ToUtf8();
    // A leading slash forces a relative reading, so "/root?x=1" cannot be taken for an absolute
    // file path.
    const Uri redirect = Uri::Parse(location, !location.empty() && location[0] == '/' ? Uri::Kind::Relative : Uri::Kind::RelativeOrAbsolute);
    // The base is parsed only for a relative location; an absolute one stands alone.
    const Uri resolved = redirect.IsAbsoluteUri() ? redirect : Uri::Resolve(Uri::Parse(baseUri->ToUtf8(), Uri::Kind::Absolute), redirect);
    // A server may send the request anywhere it names; local files and other schemes
    // are out of its reach.
    if (!IsWebScheme(resolved))
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "Refusing to redirect to a URL that is not http or https: " + resolved.AbsoluteUri());
    return System::String::New(resolved.AbsoluteUri());
}
} // namespace NuvroEngineInternal

using NuvroEngineInternal::WebRequestUtils;

NUVRO_SCRIPT_CLASS(WebRequestUtils, ScriptRuntime::Object, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngineInternal", "WebRequestUtils")
{
    c.Method("MakeInitialUrl", &WebRequestUtils::MakeInitialUrl);
    c.Method("RedirectTo", &WebRequestUtils::RedirectTo);
}
