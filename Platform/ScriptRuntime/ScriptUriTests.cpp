// System.Uri: parsing by kind, the pieces of absolute URIs and resolution.

#include "Platform/ScriptRuntime/ScriptUri.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using System::Uri;

// Format errors are raised as script exceptions, so each test runs between starting the script
// domain and shutting it down.
class ScriptUriTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Uri Tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};
} // namespace

TEST_F(ScriptUriTest, PiecesOfAbsoluteUris)
{
    struct Case
    {
        const char* text;
        const char* absolute;
        const char* scheme;
        const char* host;
        const char* path;
        const char* query;
        const char* fragment;
        bool loopback;
    };
    // The first row combines several steps: scheme and host are lowercased while "User" keeps its
    // case, the dot segments go, and the port stays in the whole text but not in the host. The
    // file rows differ by host: an empty one counts as loopback, "server" does not. The mailto row
    // has no authority, so everything after the colon is path.
    const Case cases[] = {
        {"HTTP://User@Example.COM:8080/a/./b/../c?x=1#top", "http://User@example.com:8080/a/c?x=1#top", "http", "example.com", "/a/c", "?x=1", "#top", false},
        {"http://a.test", "http://a.test/", "http", "a.test", "/", "", "", false},
        {"https://a.test/x y/\xC3\xA9", "https://a.test/x%20y/%C3%A9", "https", "a.test", "/x%20y/%C3%A9", "", "", false},
        {"http://127.0.0.1:99/", "http://127.0.0.1:99/", "http", "127.0.0.1", "/", "", "", true},
        {"http://[::1]/", "http://[::1]/", "http", "[::1]", "/", "", "", true},
        {"http://LOCALHOST/", "http://localhost/", "http", "localhost", "/", "", "", true},
        {"file:///tmp/a%20b", "file:///tmp/a%20b", "file", "", "/tmp/a%20b", "", "", true},
        {"file://server/share", "file://server/share", "file", "server", "/share", "", "", false},
        {"mailto:a@b.test", "mailto:a@b.test", "mailto", "", "a@b.test", "", "", false},
        {"http://a.test/100%", "http://a.test/100%25", "http", "a.test", "/100%25", "", "", false},
    };
    for (const Case& c : cases)
    {
        const Uri uri = Uri::Parse(c.text, Uri::Kind::Absolute);
        EXPECT_TRUE(uri.IsAbsoluteUri()) << c.text;
        // The original must come back unchanged even where escaping or normalising altered the
        // absolute text, as with the bare '%' in the last row.
        EXPECT_EQ(uri.OriginalString(), c.text);
        EXPECT_EQ(uri.AbsoluteUri(), c.absolute) << c.text;
        EXPECT_EQ(uri.Scheme(), c.scheme) << c.text;
        EXPECT_EQ(uri.Host(), c.host) << c.text;
        EXPECT_EQ(uri.AbsolutePath(), c.path) << c.text;
        EXPECT_EQ(uri.Query(), c.query) << c.text;
        EXPECT_EQ(uri.Fragment(), c.fragment) << c.text;
        EXPECT_EQ(uri.IsLoopback(), c.loopback) << c.text;
    }
}

TEST_F(ScriptUriTest, KindsAndFormatErrors)
{
    EXPECT_FALSE(Uri::Parse("a/b", Uri::Kind::RelativeOrAbsolute).IsAbsoluteUri());
    // A single letter before the colon is enough for a scheme.
    EXPECT_TRUE(Uri::Parse("a:b", Uri::Kind::RelativeOrAbsolute).IsAbsoluteUri());
    const char* kFormat = "System.UriFormatException";
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] { Uri::Parse("a/b", Uri::Kind::Absolute); }), kFormat);
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] { Uri::Parse("", Uri::Kind::Absolute); }), kFormat);
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] { Uri::Parse("http://a.test/", Uri::Kind::Relative); }), kFormat);
    // Brackets pass the escaping step untouched, so it is the parser that rejects the unclosed
    // one.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] { Uri::Parse("http://[::1/", Uri::Kind::Absolute); }), kFormat);
    // Parsing "a/b" as relative succeeds; the exception comes from Resolve, which needs an
    // absolute base.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] { Uri::Resolve(Uri::Parse("a/b", Uri::Kind::Relative), "c"); }), kFormat);
}

TEST_F(ScriptUriTest, Resolution)
{
    // The base has a last segment with a parameter and a query, so the rows can show which parts a
    // reference replaces.
    const Uri base = Uri::Parse("http://a.test/b/c/d;p?q", Uri::Kind::Absolute);
    struct Case
    {
        const char* reference;
        const char* resolved;
    };
    // "g" replaces the last segment and drops the query, "?y" keeps the path, and "#s" keeps path
    // and query. Surplus ".." steps stop at the root. "//g" replaces the host and gains its "/" in
    // SplitAbsolute, while "g h" shows that references are escaped too.
    const Case cases[] = {
        {"g", "http://a.test/b/c/g"},   {"./g", "http://a.test/b/c/g"},   {"/g", "http://a.test/g"},       {"//g", "http://g/"},
        {"?y", "http://a.test/b/c/d;p?y"}, {"#s", "http://a.test/b/c/d;p?q#s"}, {"../../../g", "http://a.test/g"}, {"g h", "http://a.test/b/c/g%20h"},
        {"https://x.test/", "https://x.test/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Uri::Resolve(base, c.reference).AbsoluteUri(), c.resolved) << c.reference;
}
