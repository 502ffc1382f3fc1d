/*
 * Exercises overwriting a string's text in place. One test walks a table of old and new texts and
 * expects a rewrite exactly where both have the same number of UTF-16 units. The other adds a
 * second reference, then a weak handle, then a strong one, and expects a refusal with the text
 * intact each time.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

using namespace ScriptRuntime;

TEST_F(ScriptRuntimeTest, AStringHeldOnceTakesATextOfItsLengthInPlace)
{
    struct Case
    {
        const char* before;
        const char* text;
        bool rewritten;
        std::u16string after;
    };
    const Case cases[] = {
        {"entry 12", "entry 34", true, u"entry 34"},
        {"hello", "h\xc3\xa9llo", true, u"h\u00e9llo"},       // two bytes, one unit
        {"ab", "\xf0\x9f\x98\x80", true, u"\U0001F600"},       // four bytes, a surrogate pair
        {"abc", "a\xff" "c", true, u"a\uFFFD" "c"},            // a malformed byte, one unit
        {"", "", true, u""},
        {"short", "longer", false, u"short"},
        {"longer", "short", false, u"longer"},
        {"ab", "\xc3\xa9", false, u"ab"},                      // two bytes, one unit
    };
    for (const Case& c : cases)
    {
        Ref<System::String> text = System::String::New(c.before);
        System::String* before = text.Get();
        EXPECT_EQ(c.rewritten, text->RewriteIfSole(c.text)) << c.before << " <- " << c.text;
        // Holds for both outcomes: a rewrite reuses the object and a refusal leaves it alone.
        EXPECT_EQ(before, text.Get());
        EXPECT_EQ(c.after, std::u16string(text->View())) << c.before << " <- " << c.text;
    }
}

TEST_F(ScriptRuntimeTest, AStringSomeoneElseCanReachKeepsItsText)
{
    Ref<System::String> text = System::String::New("first");
    {
        Ref<System::String> other = text;
        EXPECT_FALSE(text->RewriteIfSole("other"));
        EXPECT_EQ("first", other->ToUtf8());
    }
    // The second reference ended with its scope, so only the handle can cause this refusal.
    const uint32_t weak = NewWeakHandle(text.Get());
    EXPECT_FALSE(text->RewriteIfSole("other"));
    EXPECT_EQ("first", text->ToUtf8());
    // Freed first, so that the next refusal comes from the strong handle alone.
    FreeHandle(weak);
    const uint32_t strong = NewStrongHandle(text.Get());
    EXPECT_FALSE(text->RewriteIfSole("other"));
    EXPECT_EQ("first", text->ToUtf8());
    FreeHandle(strong);
}
