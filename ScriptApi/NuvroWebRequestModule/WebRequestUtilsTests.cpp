// URL normalisation of the URLs scripts set, and the resolution of redirects.

#include "ScriptApi/NuvroWebRequestModule/WebRequestUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/NuvroWebRequestModule/WebRequestScriptTestFixture.h"

namespace
{
using NuvroEngineInternal::WebRequestUtils;
using ScriptRuntime::ScriptExceptionRaisedBy;
using WebRequestUrls = WebRequestScriptTest;
} // namespace

// The base's last segment, "page", is dropped when a relative path is resolved, so "./next" lands
// in "/dir/" and "../up" one level above it. The https base also shows that a bare host takes its
// scheme from the base and not from a fixed default.
TEST_F(WebRequestUrls, NormalizedAgainstTheBase)
{
    struct Case
    {
        const char* url;
        const char* normalized;
    };
    const Case cases[] = {
        {"", ""},
        // A bare host takes the base's scheme.
        {"example.com", "https://example.com/"},
        {"example.com:8080/a/b?c=d", "https://example.com:8080/a/b?c=d"},
        // A path is resolved against the base.
        {"/path/x?q=1", "https://base.test/path/x?q=1"},
        {"./next", "https://base.test/dir/next"},
        {"../up", "https://base.test/up"},
        // A percent escape is passed as written; without one the escaped absolute form.
        {"http://A.test/x%2Fy/../z", "http://A.test/x%2Fy/../z"},
        {"HTTP://A.Test/a b/../c", "http://a.test/c"},
        {"http://a.test", "http://a.test/"},
        {"http://a.test/caf\xC3\xA9", "http://a.test/caf%C3%A9"},
        // Local files: "file://" and the decoded path.
        {"file:///tmp/a%20b.txt", "file:///tmp/a b.txt"},
        {"file://localhost/tmp/x.txt", "file:///tmp/x.txt"},
        {"file:///data/app/x.bundle", "file:///data/app/x.bundle"},
        {"file://server/share/x.txt", "file://server/share/x.txt"},
        // Opaque forms keep their scheme and path.
        {"mailto:someone@a.test", "mailto:someone@a.test"},
        {"jar:file:/data/app.apk!/assets/x", "jar:file:///data/app.apk!/assets/x"},
    };
    // Calls NormalizeUrl directly, without a request. The streamed URL names the row that failed,
    // and the loop goes on to the remaining rows.
    for (const Case& c : cases)
        EXPECT_EQ(WebRequestUtils::NormalizeUrl(c.url, "https://base.test/dir/page"), c.normalized) << c.url;
}

TEST_F(WebRequestUrls, ARequestStoresTheNormalizedUrl)
{
    struct Case
    {
        const char* url;
        const char* stored;
    };
    const Case cases[] = {
        {"a.test/x", "http://a.test/x"},
        {"/index.html", "http://localhost/index.html"},
        {"http://a.test/x%20y", "http://a.test/x%20y"},
        {"http://a.test/x y", "http://a.test/x%20y"},
    };
    for (const Case& c : cases)
    {
        ScriptRuntime::Ref<NuvroEngine::Networking::NuvroWebRequest> request = NuvroEngine::Networking::NuvroWebRequest::Get(System::String::New(c.url));
        EXPECT_EQ(request->url()->ToUtf8(), c.stored) << c.url;
        // Each request is released before the next is made and before the fixture shuts the
        // runtime down. EXPECT_EQ does not leave the function, so this runs after a mismatch too.
        request->Dispose();
    }
}

// An unclosed IPv6 bracket and a port that is not a number. Neither matches the bare host pattern,
// so both reach the absolute parse, whose error is held until resolving against the base has
// failed as well.
TEST_F(WebRequestUrls, MalformedUrlsRaiseTheFormatError)
{
    for (const char* url : {"http://[::1", "http://a.test:x/"})
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { WebRequestUtils::NormalizeUrl(url, "https://base.test/"); }), "System.UriFormatException") << url;
}

TEST_F(WebRequestUrls, RedirectTargets)
{
    struct Case
    {
        const char* location;
        // The absolute URL expected from RedirectTo, or null when the location has to be refused.
        const char* followed;
    };
    const Case cases[] = {
        {"next", "http://a.test/dir/next"},
        {"/root?x=1", "http://a.test/root?x=1"},
        {"../up#f", "http://a.test/up#f"},
        {"//b.test/other", "http://b.test/other"},
        {"https://B.test/secure", "https://b.test/secure"},
        // Refused: the server cannot send a request to a local file or another scheme.
        {"file:///etc/passwd", nullptr},
        {"ftp://b.test/x", nullptr},
        {"javascript:alert(1)", nullptr},
    };
    for (const Case& c : cases)
    {
        // Wrapped in a lambda so that the call runs inside ScriptExceptionRaisedBy for refused
        // rows and directly for followed ones.
        const auto follow = [&] { return WebRequestUtils::RedirectTo(System::String::New("http://a.test/dir/page"), System::String::New(c.location)); };
        if (c.followed != nullptr)
            EXPECT_EQ(follow()->ToUtf8(), c.followed) << c.location;
        else
            EXPECT_EQ(ScriptExceptionRaisedBy(follow), "System.InvalidOperationException") << c.location;
    }
}
