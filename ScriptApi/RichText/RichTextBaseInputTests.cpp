// The text input: what each source puts into the parsing buffer (escapes, surrogate
// pairs, the line-break and style tags), the formatted numbers, the buffer's growth and
// the errors that leave everything as it was.

#include "ScriptApi/RichText/RichTextBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"

namespace RichText
{
namespace
{
// All three fields are compared, so a wrong source index or length fails a test just as a wrong
// unit does.
struct Element
{
    int32_t unicode;
    int32_t stringIndex;
    int32_t length;
    bool operator==(const Element&) const = default;
};

// Found by argument-dependent lookup when an expectation fails; without it gtest would print the
// raw bytes of the element.
std::ostream& operator<<(std::ostream& out, const Element& e) { return out << "{" << e.unicode << ", " << e.stringIndex << ", " << e.length << "}"; }

class RichTextInputTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        RichAssetTest::SetUp();
        text = World().Make<TestRichTextComponent>("Text");
    }
    void TearDown() override
    {
        // Lets go of the component before the base fixture is torn down, the reverse of the order
        // in SetUp.
        text = nullptr;
        RichAssetTest::TearDown();
    }

    // The buffer's elements up to the terminator.
    std::vector<Element> Elements() const
    {
        std::vector<Element> elements;
        const auto& buffer = *text->parsingBuffer();
        // The buffer is reused between conversions and not cleared, so what follows the zero unit
        // may be left from a longer text. A U+0000 inside a text would end the list early as well.
        for (int32_t i = 0; i < buffer.Length() && buffer[i].unicode != 0; ++i)
            elements.push_back({buffer[i].unicode, buffer[i].stringIndex, buffer[i].length});
        return elements;
    }
    // For sources converted with m_AllFields off, Put stores the unit alone and leaves the
    // element's index and length as they were, so those tests compare units through this method
    // and not through Elements.
    std::u32string Codes() const
    {
        std::u32string codes;
        for (const Element& e : Elements())
            codes += static_cast<char32_t>(e.unicode);
        return codes;
    }
    static ScriptRuntime::Ref<ScriptRuntime::Array<char16_t>> Chars(std::u16string_view units)
    {
        // The array gets no terminator, so its bound lies right after the last unit and a range
        // that is one too long reaches it.
        auto array = ScriptRuntime::NewArray<char16_t>(static_cast<int32_t>(units.size()));
        for (size_t i = 0; i < units.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = units[i];
        return array;
    }
    // Reads up to the count and not to the closing zero. The narrowing cast suits the ASCII texts
    // used here.
    std::string Formatted() const
    {
        std::string result;
        for (int32_t i = 0; i < text->formattedCharCount(); ++i)
            result += static_cast<char>((*text->m_formattedChars)[i]);
        return result;
    }

    ScriptRuntime::Ref<TestRichTextComponent> text;
};

struct ConversionCase
{
    const char16_t* source;
    TextInputSource inputSource;
    std::vector<Element> expected;
};

TEST_F(RichTextInputTest, StringConversionBySource)
{
    const TextInputSource stored = TextInputSource::TextField;
    const TextInputSource property = TextInputSource::TextProperty;
    const ConversionCase cases[] = {
        // The text property keeps backslash escapes as text.
        {u"a\\nb", property, {{'a', 0, 1}, {'\\', 1, 1}, {'n', 2, 1}, {'b', 3, 1}}},
        {u"a\\nb", stored, {{'a', 0, 1}, {10, 1, 1}, {'b', 3, 1}}},
        {u"\\t\\r", stored, {{9, 0, 1}, {13, 2, 1}}},
        {u"\\\\n", stored, {{'\\', 0, 1}, {'n', 2, 1}}},
        {u"\\u0041!", stored, {{'A', 0, 6}, {'!', 6, 1}}},
        {u"\\U0001F600", stored, {{0x1F600, 0, 10}}},
        // Too few digits: not an escape.
        {u"\\u004", stored, {{'\\', 0, 1}, {'u', 1, 1}, {'0', 2, 1}, {'0', 3, 1}, {'4', 4, 1}}},
        {u"\\", stored, {{'\\', 0, 1}}},
        {u"x\xD83D\xDE00y", property, {{'x', 0, 1}, {0x1F600, 1, 2}, {'y', 3, 1}}},
        // A high surrogate at the end is a character of its own.
        {u"x\xD83D", property, {{'x', 0, 1}, {0xD83D, 1, 1}}},
        {u"a<br>b", property, {{'a', 0, 1}, {10, 1, 1}, {'b', 5, 1}}},
        {u"a<BR>b", property, {{'a', 0, 1}, {10, 1, 1}, {'b', 5, 1}}},
        // A closing style tag with no style open is removed and inserts nothing.
        {u"</style>x", property, {{'x', 8, 1}}},
        {u"<style=none>x", property, {{'<', 0, 1}, {'s', 1, 1}, {'t', 2, 1}, {'y', 3, 1}, {'l', 4, 1}, {'e', 5, 1}, {'=', 6, 1},
                                      {'n', 7, 1},  {'o', 8, 1}, {'n', 9, 1}, {'e', 10, 1}, {'>', 11, 1}, {'x', 12, 1}}},
    };
    for (const ConversionCase& c : cases)
    {
        text->m_inputSource = c.inputSource;
        ScriptRuntime::Ref<ScriptRuntime::Array<RichParsedChar>> buffer = text->m_InternalParsingBuffer;
        // Called directly because SetText would first switch the source to DirectBuffer, and with
        // that source StringToCodePoints reads no escapes.
        text->StringToCodePoints(System::String::NewUtf16(c.source), text->m_InternalParsingBuffer);
        EXPECT_EQ(c.expected, Elements()) << std::string(c.source, c.source + std::char_traits<char16_t>::length(c.source));
    }
}

TEST_F(RichTextInputTest, LongRunsKeepEverySourceIndexAroundTheSpecialUnits)
{
    // Runs of every length from 0 to 12 between escapes, pairs and tags, so each special
    // unit falls at every position of a run, across the buffer's growth.
    const struct
    {
        std::u16string units;
        // The zero index is a placeholder; the loop below replaces it with the position at which
        // the special is appended.
        Element element;
    } specials[] = {
        {u"\\n", {10, 0, 1}},
        {u"\xD83D\xDE00", {0x1F600, 0, 2}},
        {u"<br>", {10, 0, 1}},
        {u"\\u0041", {'A', 0, 6}},
    };
    std::u16string source;
    std::vector<Element> expected;
    // Twelve is three blocks of four, so the runs reach the four-at-a-time path as well as the
    // single-unit loop with remainders 0 to 3.
    for (int32_t run = 0; run <= 12; ++run)
        for (const auto& special : specials)
        {
            for (int32_t k = 0; k < run; ++k)
            {
                // The letter depends on the position, so a shifted unit shows even where the
                // indices look right: position 27 gives 'b'.
                const char16_t c = static_cast<char16_t>(u'a' + (source.size() % 26));
                expected.push_back({c, static_cast<int32_t>(source.size()), 1});
                source += c;
            }
            // Must come before the units are appended, while source.size() is still the start of
            // the special.
            expected.push_back({special.element.unicode, static_cast<int32_t>(source.size()), special.element.length});
            source += special.units;
        }
    text->m_inputSource = TextInputSource::TextField;
    text->StringToCodePoints(System::String::NewUtf16(source), text->m_InternalParsingBuffer);
    EXPECT_EQ(expected, Elements());
    // Elements also stops at the end of the buffer, so equal lists alone don't prove that a
    // terminator was written. There are 4 * 78 letters and 52 specials, which puts it at index
    // 364.
    EXPECT_EQ(0, (*text->parsingBuffer())[static_cast<int32_t>(expected.size())].unicode);
}

// StringToCodePoints passes m_isRichText on as the switch for tags. The array forms and the
// builder form expand tags whatever that setting is.
TEST_F(RichTextInputTest, LineBreakTagWithRichTextOffStaysLiteralOnlyInAString)
{
    text->set_richText(false);
    text->m_inputSource = TextInputSource::TextProperty;
    text->StringToCodePoints(System::String::New("a<br>"), text->m_InternalParsingBuffer);
    EXPECT_EQ(U"a<br>", Codes());
    text->SetCharacters(Chars(u"a<br>"));
    EXPECT_EQ(U"a\n", Codes());
    auto codes = ScriptRuntime::NewArray<int32_t>(5);
    for (int32_t i = 0; i < 5; ++i)
        (*codes)[i] = u"a<br>"[i];
    text->SetCharacters(codes, 0, 5);
    EXPECT_EQ(U"a\n", Codes());
    ScriptRuntime::Ref<System::Text::StringBuilder> builder = ScriptRuntime::New<System::Text::StringBuilder>();
    builder->Append(System::String::New("a<br>"));
    text->SetText(builder);
    EXPECT_EQ(U"a\n", Codes());
}

TEST_F(RichTextInputTest, BuilderConversion)
{
    const struct
    {
        const char16_t* source;
        bool parseControlCharacters;
        std::u32string expected;
    } cases[] = {
        // Every escape whatever the input source was, while control characters are parsed.
        {u"a\\nb\\t", true, U"a\nb\t"},
        {u"\\u0041\\U0001F600", true, U"A\U0001F600"},
        {u"\\\\n", true, U"\\n"},
        {u"a\\nb", false, U"a\\nb"},
        {u"\\u0041", false, U"\\u0041"},
        // Too few digits: not an escape.
        {u"\\u004", true, U"\\u004"},
        {u"x\xD83D\xDE00y", true, U"x\U0001F600y"},
        {u"</style>x", true, U"x"},
        {u"", true, U""},
    };
    for (const auto& c : cases)
    {
        text->set_parseCtrlCharacters(c.parseControlCharacters);
        // A source other than DirectBuffer, so that the check below sees SetText change it, and
        // one that would turn escapes off in StringToCodePoints.
        text->m_inputSource = TextInputSource::TextProperty;
        ScriptRuntime::Ref<System::Text::StringBuilder> builder = ScriptRuntime::New<System::Text::StringBuilder>();
        builder->Append(System::String::NewUtf16(c.source));
        text->Forget();
        text->SetText(builder);
        const std::string name(c.source, c.source + std::char_traits<char16_t>::length(c.source));
        EXPECT_EQ(c.expected, Codes()) << name;
        EXPECT_EQ(TextInputSource::DirectBuffer, text->inputSource()) << name;
        // Parsing is requested although the buffer is already filled: for DirectBuffer,
        // ConvertInputText skips the conversion but still sizes the character storage.
        EXPECT_TRUE(text->inputParsingRequired() && text->propertiesChanged() && text->sizeRecalculationRequired()) << name;
    }
    // The text property keeps its value; a null builder leaves only the terminator.
    text->set_text(System::String::New("kept"));
    // The typed null selects the builder overload; a bare nullptr would fit the string overload
    // too.
    text->SetText(ScriptRuntime::Ref<System::Text::StringBuilder>{});
    EXPECT_EQ(U"", Codes());
    EXPECT_EQ("kept", text->text()->ToUtf8());
}

TEST_F(RichTextInputTest, StylesExpandFromTheSheetAndNestNoDeeperThanTheStack)
{
    ScriptRuntime::Ref<RichStyleSheet> sheet = World().Make<RichStyleSheet>("Styles");
    const auto addStyle = [&](const char* name, const char* opening, const char* closing) {
        ScriptRuntime::Ref<RichStyle> style = ScriptRuntime::New<RichStyle>();
        style->set_name(System::String::New(name));
        style->m_OpeningDefinition = System::String::New(opening);
        style->m_ClosingDefinition = System::String::New(closing);
        // The conversion reads the style's hash code and tag arrays, not these strings, so the
        // refresh comes after the name and both definitions are set.
        style->RefreshStyle();
        sheet->m_StyleList->Add(style);
    };
    addStyle("H1", "<b>", "</b>");
    addStyle("Loop", "x<style=Loop>", "");
    sheet->BuildStyleLookup();
    ScriptRuntime::Ref<RichTextSettings> settings = InstallSettings();
    settings->m_primaryStyleSheet = sheet;

    // The name is hashed from position 7 to the '>' at 9 and reading goes on at 10. The closing
    // tag carries no name: it takes the hash on top of the style stack.
    text->set_text(System::String::New("<style=H1>T</style>!"));
    text->ConvertInputText();
    EXPECT_EQ(U"<b>T</b>!", Codes());
    EXPECT_FALSE(text->inputParsingRequired());
    // Of the nine units in the buffer, T and ! are the two outside the tags.
    EXPECT_EQ(2, text->sizedCharacters);

    // A style that opens itself expands once per free slot of the style stack, then its
    // tag stays as text.
    text->set_text(System::String::New("<style=Loop>"));
    text->ConvertInputText();
    const std::u32string codes = Codes();
    // Each opening pushes its hash before its definition is copied, so the recursion stops when
    // the stack's index reaches its length. Fifteen pushes succeed; the next attempt returns false
    // before writing, and its tag is copied as text.
    EXPECT_EQ(std::u32string(15, U'x') + U"<style=Loop>", codes);
}

TEST_F(RichTextInputTest, FormattedNumbers)
{
    // The number of decimals carries over to later placeholders of the same format, hence 7.00 for
    // a plain {1}. Half a unit of the last decimal is added before cutting: 3.14159 + 0.005 =
    // 3.14659 gives 3.14.
    text->SetText(System::String::New("{0:2} / {1}"), 3.14159f, 7.0f);
    EXPECT_EQ("3.14 / 7.00", Formatted());
    EXPECT_EQ(TextInputSource::FormattedText, text->inputSource());
    // The overload with one number passes 255 for the other two.
    text->SetText(System::String::New("{1}"), 5.0f);
    EXPECT_EQ("255", Formatted());
    // The sign is written first and the rest is formatted as 1.5. {2} reuses the one decimal of
    // {0:1}, and {9} is skipped without output.
    text->SetText(System::String::New("x{0:1}y{2}{9}"), -1.5f, 0.0f, 0.5f);
    EXPECT_EQ("x-1.5y0.5", Formatted());
    // 0.4 + 0.5 = 0.9 is cut to 0, and the digit loop runs at least once, so zero still prints a
    // digit.
    text->SetText(System::String::New("{0}"), 0.4f);
    EXPECT_EQ("0", Formatted());

    text->ConvertInputText();
    EXPECT_EQ(U"0", Codes());
    EXPECT_EQ((std::vector<std::string>{"SizeCharacterStorage"}), text->hooks);
}

TEST_F(RichTextInputTest, FormattingErrorsChangeNothing)
{
    text->SetText(System::String::New("ok"), 1.0f);
    text->Forget();
    // With 256 units the characters themselves fit, and storing the closing zero at index 256
    // raises the error.
    const std::string tooLong(256, 'a');
    const struct
    {
        const char* name;
        ScriptRuntime::Ref<System::String> format;
        const char* error;
    } cases[] = {
        {"256 characters", System::String::New(tooLong), "System.IndexOutOfRangeException"},
        {"null format", nullptr, "System.NullReferenceException"},
        {"cut after the brace", System::String::New("ab{0"), "System.IndexOutOfRangeException"},
        {"cut after the colon", System::String::New("ab{0:"), "System.IndexOutOfRangeException"},
    };
    for (const auto& c : cases)
    {
        text->m_inputSource = TextInputSource::TextProperty;
        EXPECT_EQ(c.error, ScriptRuntime::ScriptExceptionRaisedBy([&] { text->SetText(c.format, 1.0f, 2.0f, 3.0f); })) << c.name;
        // The count, the source and the flags are set after the closing zero is stored, so an
        // error on the way leaves the 2 of "ok".
        EXPECT_EQ(2, text->formattedCharCount()) << c.name;
        EXPECT_EQ(TextInputSource::TextProperty, text->inputSource()) << c.name;
        EXPECT_FALSE(text->inputParsingRequired()) << c.name;
        EXPECT_EQ("", text->marks) << c.name;
    }
    // The longest text that fits: 255 units and the closing zero at index 255.
    text->SetText(System::String::New(std::string(255, 'b')), 1.0f);
    EXPECT_EQ(255, text->formattedCharCount());
}

TEST_F(RichTextInputTest, CharacterRanges)
{
    // The range covers indices 1 to 4, so the escape at 2 and 3 becomes one line break.
    text->SetCharacters(Chars(u"ab\\ncd"), 1, 4);
    EXPECT_EQ(U"b\nc", Codes());
    EXPECT_EQ(TextInputSource::DirectBuffer, text->inputSource());
    // A backslash that ends the range stays a backslash.
    text->SetCharacters(Chars(u"ab\\n"), 0, 3);
    // The look-ahead is bounded by the end of the range, not of the array, so the n at index 3 is
    // not seen.
    EXPECT_EQ(U"ab\\", Codes());
    text->SetCharacters(Chars(u"ab"), 0, 0);
    EXPECT_EQ(U"", Codes());
    text->Forget();
    // The last unit of the range, index 5, is read before the conversion starts, so the error
    // comes before the source, flags and marks are touched.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { text->SetCharacters(Chars(u"abc"), 1, 5); }));
    EXPECT_EQ("", text->marks);
    EXPECT_EQ("System.NullReferenceException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { text->SetCharacters(ScriptRuntime::Ref<ScriptRuntime::Array<char16_t>>(), 0, 2); }));

    auto codes = ScriptRuntime::NewArray<int32_t>(3);
    (*codes)[0] = 'x';
    (*codes)[1] = 0x1F600;
    (*codes)[2] = 'z';
    // The code point form cuts a range that is too long instead of raising: the stop is min(1 +
    // 10, 3) = 3. Values above 0xFFFF pass through as one element.
    text->SetCharacters(codes, 1, 10);
    EXPECT_EQ(U"\U0001F600z", Codes());
}

TEST_F(RichTextInputTest, TheBufferGrowsToTheNextPowerOfTwo)
{
    const struct
    {
        const char* source;
        int32_t length;
    } cases[] = {{"", 8}, {"1234567", 8}, {"12345678", 16}, {"123456789012345", 16}, {"1234567890123456", 32}};
    // The terminator needs a place too: seven units and the zero fill 8, while eight units make
    // the terminator grow the buffer to 16.
    for (const auto& c : cases)
    {
        // Without a buffer the writer starts from a new one of 8; otherwise the size reached by
        // the previous case would be kept.
        text->m_InternalParsingBuffer = nullptr;
        text->SetText(System::String::New(c.source));
        EXPECT_EQ(c.length, text->parsingBuffer()->Length()) << c.source;
    }
    // The buffer never shrinks.
    text->SetText(System::String::New("a"));
    EXPECT_EQ(32, text->parsingBuffer()->Length());
    // SetText converts at once and keeps the text property.
    text->set_text(System::String::New("kept"));
    text->SetText(System::String::New("direct"));
    EXPECT_EQ("kept", text->text()->ToUtf8());
    EXPECT_EQ(U"direct", Codes());
    EXPECT_EQ(TextInputSource::DirectBuffer, text->inputSource());
}
} // namespace
} // namespace RichText
