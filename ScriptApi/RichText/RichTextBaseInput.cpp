// The text input of the component: every way a text gets into the parsing buffer (the
// text property, the direct SetText and SetCharacters forms, the formatted SetText) and
// the conversion itself: backslash escapes, surrogate pairs, the line-break tag and the
// style tags, which expand into the definitions of the style sheet.

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfoArrays.h"
#include "ScriptApi/RichText/Sprites/RichStyleSheet.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"

namespace RichText
{
namespace
{
// The tag literals in the case MapCaseB folds to.
constexpr char16_t kLineBreakTag[] = u"<BR>";
constexpr char16_t kOpeningStyleTag[] = u"<STYLE=";
constexpr char16_t kClosingStyleTag[] = u"</STYLE>";

// Half a unit of the last decimal kept, by the number of decimals.
constexpr double kRoundingOffsets[10] = {0.5, 0.05, 0.005, 0.0005, 0.00005, 0.000005, 0.0000005, 0.00000005, 0.000000005, 0.0000000005};

// A source the conversions read by position: a string's or array's units, or code points.
struct UnitSource
{
    const char16_t* units = nullptr;
    const int32_t* codes = nullptr;
    int32_t length = 0;

    int32_t At(int32_t i) const { return units != nullptr ? units[i] : codes[i]; }
};

template<size_t N>
bool IsTagName(const UnitSource& source, const char16_t (&tag)[N], int32_t position)
{
    constexpr int32_t tagLength = static_cast<int32_t>(N) - 1;
    if (source.length - position < tagLength)
        return false;
    for (int32_t k = 0; k < tagLength; ++k)
        if (RichTextParsingUtilities::MapCaseB(source.At(position + k)) != static_cast<int32_t>(tag[k]))
            return false;
    return true;
}

// h = (h * 33) xor unit over the name up to the '>', skipping double quotes; end is the
// position of the '>', or 0 when the source ends first.
int32_t ComputeStyleNameHash(const UnitSource& source, int32_t position, int32_t& end)
{
    uint32_t hash = 0;
    for (int32_t i = position; i < source.length; ++i)
    {
        const int32_t c = source.At(i);
        if (c == 0x22)
            continue;
        if (c == '>')
        {
            end = i;
            return static_cast<int32_t>(hash);
        }
        hash = (hash * 33u) ^ static_cast<uint32_t>(c);
    }
    end = 0;
    return static_cast<int32_t>(hash);
}

UnitSource SourceOf(const ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>>& array)
{
    UnitSource source;
    if (array.Get() != nullptr)
    {
        source.codes = array->begin();
        source.length = array->Length();
    }
    return source;
}
} // namespace

// The conversion of one source into the parsing buffer, with the options that differ
// between the sources.
class RichTextInputWriter
{
public:
    RichTextInputWriter(RichTextBase& text, ScriptRuntime::Ref<RichTextBase::ParsingBuffer>& buffer) : m_Text(text), m_Buffer(buffer)
    {
        if (m_Buffer.Get() == nullptr)
            m_Buffer = ScriptRuntime::NewArray<RichParsedChar>(8);
        m_Data = m_Buffer->begin();
        m_Capacity = m_Buffer->Length();
    }

    // Writes at the write position, growing the buffer to the next power of two.
    void Put(int32_t unicode, int32_t stringIndex, int32_t length)
    {
        if (m_Write == m_Capacity)
            Grow();
        RichParsedChar& element = m_Data[m_Write++];
        element.unicode = unicode;
        if (m_AllFields)
        {
            element.stringIndex = stringIndex;
            element.length = length;
        }
    }
    // Writes the units from i on that are none of a backslash, a tag start or a high
    // surrogate, each as itself with its source index; the position of the first other unit.
    int32_t PutOrdinaryRun(const char16_t* units, int32_t i, int32_t n)
    {
        while (i < n)
        {
            RichParsedChar* data = m_Data;
            int32_t write = m_Write;
            const int32_t room = std::min(n - i, m_Capacity - write);
            int32_t k = PutOrdinaryQuads(units + i, i, data + write, room);
            for (; k < room; ++k)
            {
                const char16_t c = units[i + k];
                if (c == u'\\' || c == u'<' || (c >= 0xD800 && c <= 0xDBFF))
                    break;
                data[write + k] = RichParsedChar{c, i + k, 1};
            }
            m_Write = write + k;
            i += k;
            if (k < room || i >= n)
                return i;
            Grow();
        }
        return i;
    }

    // Writes four units at a time while none of them is special (see PutOrdinaryRun), at
    // most `room`; the number written, a multiple of four.
    static int32_t PutOrdinaryQuads(const char16_t* units, int32_t sourceIndex, RichParsedChar* out, int32_t room)
    {
        int32_t k = 0;
#if defined(__SSE2__)
        static_assert(sizeof(RichParsedChar) == 12, "an element is three ints");
        const __m128i zero = _mm_setzero_si128();
        const __m128i backslash = _mm_set1_epi16(u'\\');
        const __m128i tagStart = _mm_set1_epi16(u'<');
        const __m128i surrogateBits = _mm_set1_epi16(static_cast<int16_t>(0xFC00));
        const __m128i highSurrogate = _mm_set1_epi16(static_cast<int16_t>(0xD800));
        const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
        // Four elements are twelve ints (unit, index, length 1 each), stored as three
        // vectors; the masks put the lengths in.
        const __m128i keepFirst = _mm_setr_epi32(-1, -1, 0, -1);
        const __m128i oneFirst = _mm_setr_epi32(0, 0, 1, 0);
        const __m128i keepSecond = _mm_setr_epi32(-1, 0, -1, -1);
        const __m128i oneSecond = _mm_setr_epi32(0, 1, 0, 0);
        const __m128i keepThird = _mm_setr_epi32(0, -1, -1, 0);
        const __m128i oneThird = _mm_setr_epi32(1, 0, 0, 1);
        for (; k + 4 <= room; k += 4)
        {
            const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(units + k));
            const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, backslash), _mm_cmpeq_epi16(x, tagStart)),
                                                 _mm_cmpeq_epi16(_mm_and_si128(x, surrogateBits), highSurrogate));
            if ((_mm_movemask_epi8(special) & 0xFF) != 0)
                break;
            const __m128i codes = _mm_unpacklo_epi16(x, zero);
            const __m128i indices = _mm_add_epi32(_mm_set1_epi32(sourceIndex + k), steps);
            const __m128i low = _mm_unpacklo_epi32(codes, indices);  // u0 i0 u1 i1
            const __m128i high = _mm_unpackhi_epi32(codes, indices); // u2 i2 u3 i3
            const __m128i first = _mm_or_si128(_mm_and_si128(_mm_shuffle_epi32(low, _MM_SHUFFLE(2, 1, 1, 0)), keepFirst), oneFirst);
            const __m128i second = _mm_or_si128(
                _mm_and_si128(_mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(low), _mm_castsi128_ps(high), _MM_SHUFFLE(1, 0, 3, 3))), keepSecond), oneSecond);
            const __m128i third = _mm_or_si128(_mm_and_si128(_mm_shuffle_epi32(high, _MM_SHUFFLE(3, 3, 2, 2)), keepThird), oneThird);
            char* bytes = reinterpret_cast<char*>(out + k);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), first);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 16), second);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 32), third);
        }
#else
        (void)units;
        (void)sourceIndex;
        (void)out;
        (void)room;
#endif
        return k;
    }

    void Terminate()
    {
        const bool allFields = m_AllFields;
        m_AllFields = false;
        Put(0, 0, 0);
        m_AllFields = allFields;
        --m_Write;
    }

    // Expands the style whose name starts at position + 7; false (nothing written) when
    // the sheet has no such style, the name has no '>', or the styles nest deeper than
    // the style stack holds (a style whose definition opens itself).
    bool ExpandOpeningStyle(const UnitSource& source, int32_t position, int32_t& end)
    {
        const int32_t hash = ComputeStyleNameHash(source, position + 7, end);
        ScriptRuntime::Ref<RichStyle> style = RichStyleSheet::GetStyle(hash);
        if (style.Get() == nullptr || end == 0)
            return false;
        RichTagStack<int32_t>& stack = m_Text.styleStack;
        if (stack.index >= stack.items->Length())
            return false;
        stack.Add(style->hashCode());
        CopyDefinition(SourceOf(style->openingTagArray()));
        return true;
    }

    bool ExpandClosingStyle()
    {
        RichTagStack<int32_t>& stack = m_Text.styleStack;
        const int32_t hash = stack.Current();
        if (stack.index > 0)
            --stack.index;
        ScriptRuntime::Ref<RichStyle> style = RichStyleSheet::GetStyle(hash);
        if (style.Get() == nullptr)
            return false;
        CopyDefinition(SourceOf(style->closingTagArray()));
        return true;
    }

    // At a '<': the line break, a style opening or a style closing; false for any other
    // text, which the caller copies.
    bool ExpandTag(const UnitSource& source, int32_t i, int32_t& next)
    {
        if (IsTagName(source, kLineBreakTag, i))
        {
            Put(10, i, 1);
            next = i + 4;
            return true;
        }
        if (IsTagName(source, kOpeningStyleTag, i))
        {
            int32_t end = 0;
            if (ExpandOpeningStyle(source, i, end))
            {
                next = end + 1;
                return true;
            }
            return false;
        }
        if (IsTagName(source, kClosingStyleTag, i))
        {
            ExpandClosingStyle();
            next = i + 8;
            return true;
        }
        return false;
    }

    RichTextBase& m_Text;
    ScriptRuntime::Ref<RichTextBase::ParsingBuffer>& m_Buffer;
    int32_t m_Write = 0;
    bool m_AllFields = false;

private:
    void Grow()
    {
        ScriptRuntime::Ref<RichTextBase::ParsingBuffer> grown = ScriptRuntime::NewArray<RichParsedChar>(RichNextPowerOfTwo(m_Write + 1));
        std::copy(m_Data, m_Data + m_Write, grown->begin());
        m_Buffer = std::move(grown);
        m_Data = m_Buffer->begin();
        m_Capacity = m_Buffer->Length();
    }

    RichParsedChar* m_Data = nullptr;
    int32_t m_Capacity = 0;

    void CopyDefinition(const UnitSource& definition)
    {
        const bool allFields = m_AllFields;
        m_AllFields = false;
        for (int32_t i = 0; i < definition.length;)
        {
            int32_t next = i + 1;
            if (definition.At(i) != '<' || !ExpandTag(definition, i, next))
                Put(definition.At(i), 0, 0);
            i = next;
        }
        m_AllFields = allFields;
    }
};

namespace
{
// The conversion of a string's units: `hexEscapes` reads \U and \u, `controlEscapes` the
// doubled backslash, \n, \r and \t; surrogate pairs are joined; `tags` expands the
// line-break and style tags.
void ConvertString(RichTextInputWriter& writer, const char16_t* s, int32_t n, bool hexEscapes, bool controlEscapes, bool tags)
{
    const UnitSource units{s, nullptr, n};
    const bool escapes = hexEscapes || controlEscapes;
    for (int32_t i = 0; i < n;)
    {
        // Most units are none of a backslash, a tag start or a high surrogate.
        i = writer.PutOrdinaryRun(s, i, n);
        if (i >= n)
            break;
        const char16_t c = s[i];
        if (escapes && c == u'\\' && i + 1 < n)
        {
            const char16_t e = s[i + 1];
            if (e == u'U' && hexEscapes && i + 9 < n)
            {
                writer.Put(RichTextBase::GetUtf32(s, i + 2), i, 10);
                i += 10;
                continue;
            }
            if (e == u'\\' && controlEscapes && i + 2 < n)
            {
                writer.Put(u'\\', i, 1);
                writer.Put(s[i + 2], i + 2, 1);
                i += 3;
                continue;
            }
            if ((e == u'n' || e == u'r' || e == u't') && controlEscapes)
            {
                writer.Put(e == u'n' ? 10 : e == u'r' ? 13 : 9, i, 1);
                i += 2;
                continue;
            }
            if (e == u'u' && hexEscapes && i + 5 < n)
            {
                writer.Put(RichTextBase::GetUtf16(s, i + 2), i, 6);
                i += 6;
                continue;
            }
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
        {
            writer.Put(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00), i, 2);
            i += 2;
            continue;
        }
        int32_t next = i + 1;
        if (c == u'<' && tags && writer.ExpandTag(units, i, next))
        {
            i = next;
            continue;
        }
        writer.Put(c, i, 1);
        ++i;
    }
    writer.Terminate();
}
} // namespace

void RichTextBase::StringToCodePoints(ScriptRuntime::Ref<System::String> source, ScriptRuntime::Ref<ParsingBuffer>& buffer)
{
    RichTextInputWriter writer(*this, buffer);
    writer.m_AllFields = true;
    if (source.Get() == nullptr)
    {
        writer.Terminate();
        return;
    }
    styleStack.Reset(0);
    // Escapes are read only from the stored text of a loaded component.
    const bool escapes = m_inputSource == TextInputSource::TextField;
    ConvertString(writer, source->Chars(), source->Length(), escapes, escapes && m_parseCtrlCharacters, m_isRichText);
}

namespace
{
// The conversion of the character-array forms: 'n', 'r' and 't' escapes whenever the
// backslash is not the last unit, tags always, no surrogate joining.
void ConvertUnits(RichTextInputWriter& writer, const UnitSource& source, int32_t start, int32_t stop)
{
    for (int32_t i = start; i < stop;)
    {
        const int32_t c = source.At(i);
        if (c == '\\' && i + 1 < stop)
        {
            const int32_t e = source.At(i + 1);
            if (e == 'n' || e == 'r' || e == 't')
            {
                writer.Put(e == 'n' ? 10 : e == 'r' ? 13 : 9, i, 1);
                i += 2;
                continue;
            }
        }
        int32_t next = i + 1;
        if (c == '<' && writer.ExpandTag(source, i, next))
        {
            i = next;
            continue;
        }
        writer.Put(c, i, 1);
        ++i;
    }
    writer.Terminate();
}
} // namespace

void RichTextBase::SetText(ScriptRuntime::Ref<System::String> value)
{
    m_inputSource = TextInputSource::DirectBuffer;
    StringToCodePoints(std::move(value), m_InternalParsingBuffer);
    RaiseAndMark(kInputParsing | kPropertiesChanged | kSizeRecalculation, kMarkVertices | kMarkLayout);
}

void RichTextBase::SetText(ScriptRuntime::Ref<System::Text::StringBuilder> value)
{
    m_inputSource = TextInputSource::DirectBuffer;
    RichTextInputWriter writer(*this, m_InternalParsingBuffer);
    styleStack.Clear();
    if (value.Get() != nullptr && value->Length() > 0)
    {
        const std::u16string_view units = value->View();
        // A builder is script-made text: every escape while control characters are parsed,
        // and the tags whether rich text is on or not.
        ConvertString(writer, units.data(), static_cast<int32_t>(units.size()), m_parseCtrlCharacters, m_parseCtrlCharacters, true);
    }
    else
        writer.Terminate();
    RaiseAndMark(kInputParsing | kPropertiesChanged | kSizeRecalculation, kMarkVertices | kMarkLayout);
}

void RichTextBase::SetCharacters(ScriptRuntime::Ref<ScriptRuntime::Array<char16_t>> characters)
{
    SetCharacters(characters, 0, characters.Get() != nullptr ? characters->Length() : 0);
}

void RichTextBase::SetCharacters(ScriptRuntime::Ref<ScriptRuntime::Array<char16_t>> characters, int32_t start, int32_t length)
{
    RichTextInputWriter writer(*this, m_InternalParsingBuffer);
    styleStack.Clear();
    if (length > 0)
    {
        // Reading the range's last unit first raises the index error for a range past the
        // end (and the null error for a missing array) before anything is written.
        (void)(*characters)[start];
        (void)(*characters)[start + length - 1];
        ConvertUnits(writer, UnitSource{characters->begin(), nullptr, characters->Length()}, start, start + length);
    }
    else
        writer.Terminate();
    m_inputSource = TextInputSource::DirectBuffer;
    RaiseAndMark(kInputParsing | kPropertiesChanged | kSizeRecalculation, kMarkVertices | kMarkLayout);
}

void RichTextBase::SetCharacters(ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> codePoints, int32_t start, int32_t length)
{
    RichTextInputWriter writer(*this, m_InternalParsingBuffer);
    styleStack.Clear();
    if (length > 0 && codePoints.Get() != nullptr && start >= 0)
    {
        const int32_t stop = std::min(start + length, codePoints->Length());
        ConvertUnits(writer, UnitSource{nullptr, codePoints->begin(), codePoints->Length()}, start, stop);
    }
    else
        writer.Terminate();
    m_inputSource = TextInputSource::DirectBuffer;
    RaiseAndMark(kInputParsing | kPropertiesChanged | kSizeRecalculation, kMarkVertices | kMarkLayout);
}

namespace
{
// Integer digits into the formatted array; the array's bound raises the index error.
void AppendIntegerChars(ScriptRuntime::Array<char16_t>& chars, double x, int32_t& w)
{
    if (x < 0)
    {
        chars[w++] = u'-';
        x = -x;
    }
    const int32_t first = w;
    do
    {
        chars[w++] = static_cast<char16_t>(u'0' + static_cast<int32_t>(std::fmod(x, 10.0)));
        x = x / 10.0;
    } while (x > 0.999);
    for (int32_t a = first, b = w - 1; a < b; ++a, --b)
        std::swap(chars[a], chars[b]);
}

void AppendFloatChars(ScriptRuntime::Array<char16_t>& chars, double value, int32_t& w, int32_t decimals)
{
    if (value < 0)
    {
        chars[w++] = u'-';
        value = -value;
    }
    const double v = value + kRoundingOffsets[std::clamp(decimals, 0, 9)];
    const double whole = std::trunc(v);
    AppendIntegerChars(chars, whole, w);
    if (decimals > 0)
    {
        chars[w++] = u'.';
        double f = v - whole;
        for (int32_t k = 0; k < decimals; ++k)
        {
            const int32_t d = static_cast<int32_t>(f * 10.0);
            chars[w++] = static_cast<char16_t>(u'0' + d);
            f = f * 10.0 - d;
        }
    }
}
} // namespace

void RichTextBase::SetText(ScriptRuntime::Ref<System::String> format, float arg0) { SetText(std::move(format), arg0, 255.0f, 255.0f); }
void RichTextBase::SetText(ScriptRuntime::Ref<System::String> format, float arg0, float arg1) { SetText(std::move(format), arg0, arg1, 255.0f); }

void RichTextBase::SetText(ScriptRuntime::Ref<System::String> format, float arg0, float arg1, float arg2)
{
    const int32_t n = format->Length();
    const char16_t* f = format->Chars();
    // Reading past the format's end is an index error, as a placeholder cut short is.
    const auto at = [f, n](int32_t i) {
        if (i < 0 || i >= n)
            ScriptRuntime::Array<char16_t>::RaiseIndexOutOfRange();
        return f[i];
    };
    ScriptRuntime::Array<char16_t>& chars = *m_formattedChars;
    int32_t w = 0;
    int32_t decimals = 0;
    for (int32_t i = 0; i < n;)
    {
        if (f[i] != u'{')
        {
            chars[w++] = f[i++];
            continue;
        }
        const bool withDecimals = at(i + 2) == u':';
        if (withDecimals)
            decimals = at(i + 3) - u'0';
        switch (at(i + 1))
        {
            case u'0': AppendFloatChars(chars, arg0, w, decimals); break;
            case u'1': AppendFloatChars(chars, arg1, w, decimals); break;
            case u'2': AppendFloatChars(chars, arg2, w, decimals); break;
            default: break;
        }
        i += withDecimals ? 5 : 3;
    }
    chars[w] = 0;
    m_formattedCharCount = w;
    m_inputSource = TextInputSource::FormattedText;
    RaiseAndMark(kInputParsing | kPropertiesChanged | kSizeRecalculation, kMarkVertices | kMarkLayout);
}

void RichTextBase::CopyFormattedCharsToBuffer(ScriptRuntime::Ref<ParsingBuffer>& buffer)
{
    if (m_formattedCharCount == 0)
        return;
    RichTextInputWriter writer(*this, buffer);
    styleStack.Clear();
    const char16_t* s = m_formattedChars->begin();
    const int32_t n = m_formattedCharCount;
    const UnitSource units{s, nullptr, n};
    for (int32_t i = 0; i < n;)
    {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
        {
            writer.Put(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00), i, 2);
            i += 2;
            continue;
        }
        int32_t next = i + 1;
        if (c == u'<' && writer.ExpandTag(units, i, next))
        {
            i = next;
            continue;
        }
        writer.Put(c, i, 1);
        ++i;
    }
    writer.Terminate();
}

void RichTextBase::ConvertInputText()
{
    m_isInputParsingRequired = false;
    switch (m_inputSource)
    {
        case TextInputSource::TextField:
        case TextInputSource::TextProperty: StringToCodePoints(m_text, m_InternalParsingBuffer); break;
        case TextInputSource::FormattedText: CopyFormattedCharsToBuffer(m_InternalParsingBuffer); break;
        case TextInputSource::DirectBuffer: break;
    }
    m_totalCharacterCount = SizeCharacterStorage(m_InternalParsingBuffer);
}
} // namespace RichText
