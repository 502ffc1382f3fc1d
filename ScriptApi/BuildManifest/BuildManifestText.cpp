#include "ScriptApi/BuildManifest/BuildManifestText.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "Platform/ScriptRuntime/ScriptDecimal.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace NuvroEngine
{
namespace
{


// None stands both for the end of the text and for a word that is not known. Null is kept apart
// from it, so that an array can hold null while None makes the array fail.
enum class Token
{
    None,
    CurlyOpen,
    CurlyClose,
    SquaredOpen,
    SquaredClose,
    Colon,
    Comma,
    String,
    Number,
    True,
    False,
    Null,
};

// Accepts more than the four whitespace characters of JSON: also vertical tab, form feed, the line
// and paragraph separators and the Unicode spaces, such as the no-break space 0xA0.
bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x1680 || c == 0x202F || c == 0x205F;
}

// Apart from whitespace, each character listed here has its own case in NextToken. A word started
// in its default branch therefore takes at least one character, which keeps the parser moving
// forward.
bool IsWordBreak(char16_t c)
{
    return IsWhiteSpace(c) || std::u16string_view(u"{}[],:\"").find(c) != std::u16string_view::npos;
}

// T alone decides the script class, so callers must pass the exact type: an int64_t becomes
// System.Int64, a double System.Double.
template<typename T>
Ref<ScriptRuntime::Object> BoxValue(T value)
{
    return Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<T>(), &value));
}

class Parser
{
public:
    explicit Parser(std::u16string_view text) : m_Text(text) {}

    // Reads one value from the current position; text after that value is not looked at.
    Ref<ScriptRuntime::Object> ParseValue() { return ParseByToken(NextToken()); }

private:
    bool AtEnd() const { return m_At >= m_Text.size(); }
    char16_t Peek() const { return AtEnd() ? u'\0' : m_Text[m_At]; }
    char16_t Read() { return AtEnd() ? u'\0' : m_Text[m_At++]; }
    void SkipWhiteSpace()
    {
        while (!AtEnd() && IsWhiteSpace(m_Text[m_At]))
            ++m_At;
    }
    std::u16string NextWord()
    {
        std::u16string word;
        while (!AtEnd() && !IsWordBreak(m_Text[m_At]))
            word += m_Text[m_At++];
        return word;
    }
    // Moves past closing brackets, commas and words, but leaves the position on an opening
    // bracket, a quote, a colon or the first character of a number. The readers depend on this:
    // they step over the opening character themselves, and ParseNumber needs its first digit or
    // sign.
    Token NextToken()
    {
        SkipWhiteSpace();
        if (AtEnd())
            return Token::None;
        switch (Peek())
        {
        case u'{':
            return Token::CurlyOpen;
        case u'}':
            ++m_At;
            return Token::CurlyClose;
        case u'[':
            return Token::SquaredOpen;
        case u']':
            ++m_At;
            return Token::SquaredClose;
        case u',':
            ++m_At;
            return Token::Comma;
        case u'"':
            return Token::String;
        case u':':
            return Token::Colon;
        case u'-':
        case u'0': case u'1': case u'2': case u'3': case u'4': case u'5': case u'6': case u'7': case u'8': case u'9':
            return Token::Number;
        default:
            break;
        }
        // The word is used up even when it is unknown, so the next call starts behind it.
        const std::u16string word = NextWord();
        if (word == u"false")
            return Token::False;
        if (word == u"true")
            return Token::True;
        if (word == u"null")
            return Token::Null;
        return Token::None;
    }
    Ref<ScriptRuntime::Object> ParseByToken(Token token)
    {
        switch (token)
        {
        case Token::String:
            return Ref<ScriptRuntime::Object>(ParseString().Get());
        case Token::Number:
            return ParseNumber();
        case Token::CurlyOpen:
            return ParseObject();
        case Token::SquaredOpen:
            return ParseArray();
        case Token::True:
            return BoxValue(true);
        case Token::False:
            return BoxValue(false);
        // Null, None and stray punctuation all give a null value here; whether that counts as a
        // failure is decided by the caller.
        default:
            return nullptr;
        }
    }
    // The entries of an object or an array, from its opening token up to its closing one:
    // commas between entries are skipped, and `readEntry` reads one entry from its first
    // token and answers whether it was well formed.
    template <class ReadEntry>
    bool ParseEntries(Token close, ReadEntry readEntry)
    {
        // Counts this container before reading it: with a limit of 512, the 512th nested level
        // passes and the 513th fails. Each way out below lowers the count again.
        if (++m_Depth > BuildManifestText::kMaxDepth)
        {
            FailTooDeep();
            return false;
        }
        // Steps over the opening bracket, which NextToken left in place.
        ++m_At;
        while (true)
        {
            const Token token = NextToken();
            // Repeated and trailing commas are skipped the same way, so [1,,2,] gives the two
            // entries 1 and 2.
            if (token == Token::Comma)
                continue;
            // The text ended before the closing token, or an unknown word stands where an entry
            // should start.
            if (token == Token::None)
                break;
            if (token == close)
            {
                --m_Depth;
                return true;
            }
            if (!readEntry(token))
                break;
        }
        FailNested();
        return false;
    }
    Ref<ScriptRuntime::Object> ParseObject()
    {
        Ref<ManifestDictionary> table = ScriptRuntime::New<ManifestDictionary>();
        const bool read = ParseEntries(Token::CurlyClose, [&](Token token) {
            // A token that is not a string leaves the name null, which rejects texts such as
            // {1:2}.
            Ref<System::String> name = token == Token::String ? ParseString() : Ref<System::String>();
            if (name.Get() == nullptr || NextToken() != Token::Colon)
                return false;
            // NextToken does not consume the colon, so it is skipped here before the value is
            // read.
            ++m_At;
            // Set replaces the value of a key that is already there, so the last of several equal
            // keys wins.
            table->Set(name, ParseByToken(NextToken()));
            return true;
        });
        // Entries read before a failure are given up with the table; the caller never sees a
        // partly filled object.
        return read ? Ref<ScriptRuntime::Object>(table.Get()) : nullptr;
    }
    Ref<ScriptRuntime::Object> ParseArray()
    {
        Ref<ManifestList> array = ScriptRuntime::New<ManifestList>();
        const bool read = ParseEntries(Token::SquaredClose, [&](Token token) {
            // No value starts with a colon, and looking at one does not move past it: an
            // array holding one is malformed (taking it as a value would loop for ever).
            if (token == Token::Colon)
                return false;
            array->Add(ParseByToken(token));
            return true;
        });
        return read ? Ref<ScriptRuntime::Object>(array.Get()) : nullptr;
    }
    Ref<ScriptRuntime::Object> FailNested()
    {
        --m_Depth;
        return nullptr;
    }
    // Too deep: the rest of the text is given up, so every enclosing object and array
    // fails too.
    Ref<ScriptRuntime::Object> FailTooDeep()
    {
        // Moving to the end makes the next NextToken of each enclosing container return None, so
        // they unwind one by one without reading the rest.
        m_At = m_Text.size();
        return FailNested();
    }
    // Expects the position on the opening quote. The closing quote is consumed; if the text ends
    // first, what was collected so far is the result.
    Ref<System::String> ParseString()
    {
        std::u16string text;
        ++m_At;
        while (!AtEnd())
        {
            const char16_t c = Read();
            if (c == u'"')
                break;
            if (c != u'\\')
            {
                text += c;
                continue;
            }
            // A backslash as the last character has nothing to escape and is dropped.
            if (AtEnd())
                break;
            const char16_t escaped = Read();
            switch (escaped)
            {
            case u'"': case u'\\': case u'/':
                text += escaped;
                break;
            case u'b':
                text += u'\b';
                break;
            case u'f':
                text += u'\f';
                break;
            case u'n':
                text += u'\n';
                break;
            case u'r':
                text += u'\r';
                break;
            case u't':
                text += u'\t';
                break;
            case u'u':
                text += ReadHexUnit();
                break;
            // An unknown escape adds nothing: both the backslash and the character after it are
            // lost.
            default:
                break;
            }
        }
        return System::String::NewUtf16(text);
    }
    char16_t ReadHexUnit()
    {
        // The position never passes the end of the text, so this unsigned subtraction can't wrap.
        if (m_Text.size() - m_At < 4)
            ScriptRuntime::RaiseCorlibException("System", "FormatException", "A \\u escape needs four hexadecimal digits.");
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char16_t c = m_Text[m_At++];
            uint32_t digit;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else
                ScriptRuntime::RaiseCorlibException("System", "FormatException", "A \\u escape needs four hexadecimal digits.");
            value = value * 16 + digit;
        }
        return static_cast<char16_t>(value);
    }
    // The full stop alone chooses the type: 12 becomes an integer and 12.5 a double. The whole
    // word must be used up, so 1e5 (no full stop, parsing stops at the e) and an integer too large
    // for 64 bits both give 0.
    Ref<ScriptRuntime::Object> ParseNumber()
    {
        const std::u16string word = NextWord();
        std::string ascii;
        // from_chars works on char; a character beyond ASCII becomes a question mark, which no
        // number contains, so the word is rejected and not misread.
        for (char16_t c : word)
            ascii += c < 128 ? static_cast<char>(c) : '?';
        if (ascii.find('.') == std::string::npos)
        {
            int64_t value = 0;
            const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
            if (error != std::errc() || end != ascii.data() + ascii.size())
                value = 0;
            return BoxValue(value);
        }
        double value = 0;
        const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
        if (error != std::errc() || end != ascii.data() + ascii.size())
            value = 0;
        return BoxValue(value);
    }

    // Only a view: the caller's text must stay alive until ParseValue has returned.
    std::u16string_view m_Text;
    // Index of the next UTF-16 unit, from 0 up to and including the size of the text.
    size_t m_At = 0;
    // Number of objects and arrays open at the moment; it is back at 0 once the outermost value
    // has been read or has failed.
    int m_Depth = 0;
};

// Widens char by char, which is right only for ASCII text such as formatted numbers.
void AppendAscii(std::u16string& out, const std::string& text)
{
    out.append(text.begin(), text.end());
}

void WriteString(std::u16string_view text, std::u16string& out)
{
    static const char kHex[] = "0123456789abcdef";
    out += u'"';
    for (const char16_t c : text)
    {
        switch (c)
        {
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'\b':
            out += u"\\b";
            break;
        case u'\f':
            out += u"\\f";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\t':
            out += u"\\t";
            break;
        default:
            if (c >= 32 && c <= 126)
                out += c;
            else
            {
                out += u"\\u";
                // Takes four bits at a time from the top: 0x00E9 gives 0, 0, e, 9. The text is
                // handled unit by unit, so a surrogate pair becomes two escapes.
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += static_cast<char16_t>(kHex[(c >> shift) & 15]);
            }
        }
    }
    out += u'"';
}

// Seventeen significant digits tell any two doubles apart, at the price of longer text: 0.1 is
// written as 0.10000000000000001. The longest such text, with sign and exponent, fits the buffer.
std::string NumberText(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.17g", value);
    return buffer;
}

// Does not check the class; Write compares it before each call.
template<typename T>
T UnboxAs(ScriptRuntime::Object* boxed)
{
    return *static_cast<const T*>(ScriptRuntime::Unbox(boxed));
}

// Fallback for classes that have no JSON form of their own: an enum gives its ToString text,
// anything else the full name of its class.
std::u16string TextForm(ScriptRuntime::Object* value)
{
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(value);
    if ((klass->kind & ScriptRuntime::kKindEnum) != 0)
        return std::u16string(static_cast<System::Enum*>(value)->ToString()->View());
    const std::string name = klass->FullName();
    return std::u16string(name.begin(), name.end());
}
} // namespace

Ref<ScriptRuntime::Object> BuildManifestText::Parse(std::u16string_view json)
{
    return Parser(json).ParseValue();
}

Ref<ScriptRuntime::Object> BuildManifestText::Deserialize(Ref<System::String> json)
{
    if (json.Get() == nullptr)
        return nullptr;
    return Parse(json->View());
}

// Appends to out and never clears it, which lets the recursion build a single text. Classes are
// compared for identity, so an object of a derived class, or a boxed enum, matches none of the
// numeric or container branches and ends in TextForm.
void BuildManifestText::Write(ScriptRuntime::Object* value, std::u16string& out)
{
    using ScriptRuntime::ClassOf;
    if (value == nullptr)
    {
        out += u"null";
        return;
    }
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(value);
    if (klass == ClassOf<System::String>())
        WriteString(static_cast<System::String*>(value)->View(), out);
    else if (klass == ClassOf<bool>())
        out += UnboxAs<bool>(value) ? u"true" : u"false";
    else if (klass == ClassOf<ManifestList>())
    {
        out += u'[';
        ManifestList& list = *static_cast<ManifestList*>(value);
        for (int32_t i = 0; i < list.Count(); ++i)
        {
            if (i > 0)
                out += u',';
            Write(list[i].Get(), out);
        }
        out += u']';
    }
    else if (klass == ClassOf<ManifestDictionary>())
    {
        out += u'{';
        bool first = true;
        for (const auto& entry : static_cast<ManifestDictionary*>(value)->Entries())
        {
            if (!first)
                out += u',';
            first = false;
            // A null key is written as a string without characters, so the entry still has a name
            // before its colon.
            WriteString(entry.key.Get() != nullptr ? entry.key->View() : std::u16string_view(), out);
            out += u':';
            Write(entry.value.Get(), out);
        }
        out += u'}';
    }
    else if (klass == ClassOf<char16_t>())
        WriteString(std::u16string(1, UnboxAs<char16_t>(value)), out);
    else if (klass == ClassOf<float>())
    {
        char buffer[32];
        // Nine significant digits are enough to tell any two floats apart; going through the
        // double format would only add digits that a float does not hold.
        std::snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(UnboxAs<float>(value)));
        AppendAscii(out, buffer);
    }
    else if (klass == ClassOf<int8_t>())
        AppendAscii(out, std::to_string(UnboxAs<int8_t>(value)));
    else if (klass == ClassOf<uint8_t>())
        AppendAscii(out, std::to_string(UnboxAs<uint8_t>(value)));
    else if (klass == ClassOf<int16_t>())
        AppendAscii(out, std::to_string(UnboxAs<int16_t>(value)));
    else if (klass == ClassOf<uint16_t>())
        AppendAscii(out, std::to_string(UnboxAs<uint16_t>(value)));
    else if (klass == ClassOf<int32_t>())
        AppendAscii(out, std::to_string(UnboxAs<int32_t>(value)));
    else if (klass == ClassOf<uint32_t>())
        AppendAscii(out, std::to_string(UnboxAs<uint32_t>(value)));
    else if (klass == ClassOf<int64_t>())
        AppendAscii(out, std::to_string(UnboxAs<int64_t>(value)));
    else if (klass == ClassOf<uint64_t>())
        AppendAscii(out, std::to_string(UnboxAs<uint64_t>(value)));
    else if (klass == ClassOf<double>())
        AppendAscii(out, NumberText(UnboxAs<double>(value)));
    else if (klass == ClassOf<System::Decimal>())
        AppendAscii(out, NumberText(UnboxAs<System::Decimal>(value).ToDouble()));
    else
        WriteString(TextForm(value), out);
}

Ref<System::String> BuildManifestText::Serialize(Ref<ScriptRuntime::Object> value)
{
    std::u16string out;
    Write(value.Get(), out);
    return System::String::NewUtf16(out);
}
} // namespace NuvroEngine

// Registers the two methods that take and return script references. Parse and Write work on C++
// text types and are not listed here.
NUVRO_SCRIPT_CLASS(NuvroEngine::BuildManifestText, ScriptRuntime::Object, "NuvroEngine.BuildManifest.dll", "NuvroEngine", "BuildManifestText")
{
    c.Method("Deserialize", &NuvroEngine::BuildManifestText::Deserialize);
    c.Method("Serialize", &NuvroEngine::BuildManifestText::Serialize);
}
