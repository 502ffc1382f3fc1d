// System.Text.Encoding: the built-in charsets, lookup by name and round trips.

#include "Platform/ScriptRuntime/ScriptEncoding.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using System::Text::Encoding;

// Encodings and strings are script objects, and the heap allocates none unless the runtime is
// running, so each test starts a domain and shuts it down.
class ScriptEncodingTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Encoding Tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};
} // namespace

TEST_F(ScriptEncodingTest, NamesAndRoundTrips)
{
    struct Case
    {
        const char* name;
        const char* webName;
        std::u16string text;
        // Held as std::string because UTF-16 bytes contain zeros; those rows pass an explicit
        // length, or the literal would end at its first zero.
        std::string bytes;
    };
    // The names vary in case, surrounding blanks and aliases to exercise the normalising, while
    // webName shows what each must settle on.
    const Case cases[] = {
        {"UTF-8", "utf-8", u"caf\u00E9", "caf\xC3\xA9"},
        {" utf8 ", "utf-8", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"us-ascii", "us-ascii", u"a\u00E9", "a?"},
        {"utf-16", "utf-16", u"h\u00E9", std::string("h\0\xE9\0", 4)},
        {"Unicode", "utf-16", u"h", std::string("h\0", 2)},
        {"utf-16be", "utf-16be", u"h", std::string("\0h", 2)},
        {"ISO-8859-1", "iso-8859-1", u"caf\u00E9", "caf\xE9"},
        {"latin1", "iso-8859-1", u"\u00FF", "\xFF"},
        {"windows-1252", "windows-1252", u"\u20AC", "\x80"},
        {"Shift_JIS", "shift_jis", u"\u3042", "\x82\xA0"},
    };
    for (const Case& c : cases)
    {
        ScriptRuntime::Ref<Encoding> encoding = Encoding::GetEncoding(std::string_view(c.name));
        EXPECT_EQ(encoding->WebName()->ToUtf8(), c.webName) << c.name;
        EXPECT_EQ(encoding->Encode(c.text), c.bytes) << c.name;
        // The ASCII row loses its accented letter to '?', so decoding its bytes cannot give the
        // text back.
        if (std::string(c.name) != "us-ascii")
        {
            EXPECT_EQ(encoding->Decode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.text) << c.name;
        }
    }
    // The two built-ins differ on a bad byte: ASCII gives '?', UTF-8 gives U+FFFD.
    EXPECT_EQ(Encoding::ASCII()->Decode(reinterpret_cast<const uint8_t*>("a\xE9"), 2), u"a?");
    EXPECT_EQ(Encoding::UTF8()->Decode(reinterpret_cast<const uint8_t*>("a\xFF"), 2), u"a\uFFFD");
}

TEST_F(ScriptEncodingTest, UnknownNamesRaiseArgumentErrors)
{
    // The quote, the inner space and the slashes fail the character check before ICU is asked,
    // where loose matching might accept "utf 8".
    for (const char* name : {"", "no-such-charset", "utf-8\"", "utf 8", "../x"})
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { Encoding::GetEncoding(std::string_view(name)); }), "System.ArgumentException") << name;
    // A null Ref picks the script string overload, which raises before any lookup.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] { Encoding::GetEncoding(ScriptRuntime::Ref<System::String>()); }), "System.ArgumentNullException");
}
