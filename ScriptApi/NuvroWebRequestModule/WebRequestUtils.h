#pragma once
// URL rules of web requests (namespace NuvroEngineInternal): the URL a script sets is
// made absolute against a base before the engine sees it, and a redirect's location is
// resolved against the URL it came from. Redirects are followed only to http and https.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptUri.h"

namespace NuvroEngineInternal
{
using ScriptRuntime::Ref;

class WebRequestUtils : public ScriptRuntime::Object
{
public:
    // "" for null or empty; otherwise the URL resolved against the base: a bare host
    // takes the base's scheme, "/path" the base's host. A URL holding a '%' is passed as
    // written, any other in its escaped absolute form; a local file URL as "file://" and
    // its decoded path.
    static Ref<System::String> MakeInitialUrl(Ref<System::String> targetUrl, Ref<System::String> localUrl);
    static std::string NormalizeUrl(const std::string& url, const std::string& baseUrl);
    static std::string BuildUrlText(const System::Uri& target, const std::string& url, bool prependedScheme);
    // Called by the engine for each redirect: the absolute URL to follow. Raises
    // InvalidOperationException for a target that is not http or https.
    static Ref<System::String> RedirectTo(Ref<System::String> baseUri, Ref<System::String> redirectUri);
    // The text's UTF-8 bytes URL-decoded and read back as UTF-8.
    static std::string DecodeUrlText(const std::string& text);
    // A URL written without a scheme, a host name first.
    static bool MatchesBareHost(const std::string& url);
};
} // namespace NuvroEngineInternal
