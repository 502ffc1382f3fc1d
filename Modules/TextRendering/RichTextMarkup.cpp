/*
 * Finds the markup tags in 16-bit text and turns colour values into RGBA. ScanRichTextTags walks
 * the text once, matches a tag name after each candidate bracket, reads the value or the quad
 * attributes, and appends a tag with its position, length and kind. When the walk is over,
 * TagsNest checks the whole list, and one misplaced tag empties it, so a caller gets either
 * well-nested markup or none. ParseRichTextColor serves the colour tags and can also be called
 * directly.
 */
#include "Modules/TextRendering/RichTextMarkup.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace TextRendering
{
namespace
{
// Tag names in match order; 6 to 9 are attribute names of a quad, which are no tags of
// their own and so always break the markup.
const char* const kTagNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
// The count and the indices below must follow the order of kTagNames. For the real tags the index
// is also the bit that marks them in the kind, so reordering the names changes the kinds.
constexpr int kTagNameCount = 10;
constexpr int kColorTag = 2;
constexpr int kSizeTag = 3;
constexpr int kMaterialTag = 4;
constexpr int kQuadTag = 5;

// The colour is packed with red in the highest byte and alpha in the lowest, as the shifts in
// ParseRichTextColor expect.
struct NamedColor
{
    const char* name;
    uint32_t rgba;
};
// Names must be in lower case, because only the text being compared is folded.
const NamedColor kNamedColors[] = {
    {"red", 0xFF0000FF},       {"cyan", 0x00FFFFFF},    {"blue", 0x0000FFFF},     {"darkblue", 0x0000A0FF}, {"lightblue", 0xADD8E6FF},
    {"purple", 0x800080FF},    {"yellow", 0xFFFF00FF},  {"lime", 0x00FF00FF},     {"fuchsia", 0xFF00FFFF},  {"white", 0xFFFFFFFF},
    {"silver", 0xC0C0C0FF},    {"grey", 0x808080FF},    {"black", 0x000000FF},    {"orange", 0xFFA500FF},   {"brown", 0xA52A2AFF},
    {"maroon", 0x800000FF},    {"green", 0x008000FF},   {"olive", 0x808000FF},    {"navy", 0x000080FF},     {"teal", 0x008080FF},
    {"aqua", 0x00FFFFFF},      {"magenta", 0xFF00FFFF}, {"transparent", 0x00000000},
};

// Looks at the low 8 bits of the code and folds A to Z only; any other character comes back as it
// is.
char FoldLetter(uint32_t code)
{
    const char c = static_cast<char>(code & 0xFF);
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the text at `at` spells the name, letter by letter after folding.
bool MatchesName(const uint16_t* text, int32_t length, int32_t at, const char* name)
{
    const int32_t n = static_cast<int32_t>(std::strlen(name));
    // The whole name must fit, which keeps the loop below inside the text. A match may still be
    // the start of a longer word, so callers check the character that follows.
    if (at + n > length)
        return false;
    for (int32_t k = 0; k < n; ++k)
        if (FoldLetter(text[at + k]) != name[k])
            return false;
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Collects the value after an "=" at `equals` up to the ">" (or, inside a quad, a space)
// or the end of the text, each character as its low 8 bits, and strips surrounding
// quotes from a value longer than two characters. Returns where reading stopped.
int32_t ReadValue(const uint16_t* text, int32_t length, int32_t equals, bool stopAtSpace, std::string& value)
{
    value.clear();
    int32_t i = equals + 1;
    while (i < length && text[i] != '>' && !(stopAtSpace && text[i] == ' '))
        value.push_back(static_cast<char>(text[i++] & 0xFF));
    // A quoted a, three characters long, becomes a bare a, while a pair of quotes with nothing
    // between them stays as it is. The two quotes must be of the same kind.
    if (value.size() > 2 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return i;
}

// Decimal integer after optional white space and a sign; 0 without digits. Values past
// the int32 range saturate.
int32_t ReadInteger(const std::string& value)
{
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\n' || value[i] == '\r' || value[i] == '\f' || value[i] == '\v'))
        ++i;
    bool negative = false;
    // The sign is consumed in the same step, so the digit loop starts behind it.
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    int64_t result = 0;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9')
    {
        result = result * 10 + (value[i++] - '0');
        // Capping after each digit keeps the sum far from the 64-bit limit however many digits
        // follow. The cap is 2^31, one above the int32 maximum, so that -2147483648 can still be
        // reached; the positive case is cut back below.
        if (result > int64_t(INT32_MAX) + 1)
            result = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        result = -result;
    if (result > INT32_MAX)
        result = INT32_MAX;
    return static_cast<int32_t>(result);
}

// Leaves out as it was when no number can be read or it is out of range. Text after the number is
// ignored, so 1.5px gives 1.5; a leading space or plus sign makes the read fail.
void ReadFloat(const std::string& value, float& out)
{
    float parsed = 0.0f;
    const std::from_chars_result result = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (result.ec == std::errc() && result.ptr != value.data())
        out = parsed;
}

void SetColor(RichTextTag& tag, const std::string& value)
{
    // An unknown name or malformed hex value shows as opaque white and does not break the markup.
    if (!ParseRichTextColor(value.data(), static_cast<int32_t>(value.size()), tag.color))
        tag.color = ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF);
}

// Reads the attributes of an opening quad from `from` up to the ">"; returns where
// reading stopped.
int32_t ReadQuadAttributes(const uint16_t* text, int32_t length, int32_t from, RichTextTag& tag)
{
    static const char* const kAttributes[] = {"color", "size", "material", "x", "y", "width", "height"};
    std::string value;
    int32_t i = from;
    while (i < length && text[i] != '>')
    {
        int matched = -1;
        for (int a = 0; a < 7 && matched < 0; ++a)
        {
            const int32_t n = static_cast<int32_t>(std::strlen(kAttributes[a]));
            // The "=" must follow the name directly. This also sorts out short names: the x in a
            // longer word is passed over unless "=" comes right after it.
            if (MatchesName(text, length, i, kAttributes[a]) && i + n < length && text[i + n] == '=')
                matched = a;
        }
        if (matched < 0)
        {
            ++i;
            continue;
        }
        // Reading starts at the "=" and stops on a space or the closing bracket; the outer loop
        // then steps over the space or ends.
        i = ReadValue(text, length, i + static_cast<int32_t>(std::strlen(kAttributes[matched])), true, value);
        switch (matched)
        {
            // Only colour, size and material add a bit to the kind; the position and extent
            // attributes just fill in their floats. When an attribute is repeated, the later value
            // replaces the earlier one.
            case 0: tag.kind |= kRichTextColor, SetColor(tag, value); break;
            case 1: tag.kind |= kRichTextSize, tag.size = ReadInteger(value); break;
            case 2: tag.kind |= kRichTextMaterial, tag.materialIndex = ReadInteger(value); break;
            case 3: ReadFloat(value, tag.quadX); break;
            case 4: ReadFloat(value, tag.quadY); break;
            case 5: ReadFloat(value, tag.quadWidth); break;
            default: ReadFloat(value, tag.quadHeight); break;
        }
    }
    return i;
}

// Keeps a stack of the open kinds, and a closing tag must match the top one exactly. The tag made
// from an attribute name has no bit but the closing one, so it matches nothing on the stack and
// fails the list.
bool TagsNest(const dynamic_array<RichTextTag>& tags)
{
    std::vector<int32_t> open;
    for (const RichTextTag& tag : tags)
    {
        if ((tag.kind & kRichTextClosing) == 0)
        {
            open.push_back(tag.kind);
            continue;
        }
        if (open.empty() || open.back() != (tag.kind & ~kRichTextClosing))
            return false;
        open.pop_back();
    }
    // A tag still open at the end of the text also fails the list.
    return open.empty();
}
} // namespace

// Takes hex digits after a hash sign, or one of the names above in any letter case. The text needs
// no terminating zero, and color is written only when the result is true.
bool ParseRichTextColor(const char* text, int32_t length, ColorRGBA32& color)
{
    if (length > 0 && text[0] == '#')
    {
        const int32_t digits = length - 1;
        // Checking the count first also bounds the writes into the eight values below.
        if (digits != 3 && digits != 4 && digits != 6 && digits != 8)
            return false;
        int values[8];
        for (int32_t k = 0; k < digits; ++k)
            if ((values[k] = HexDigit(text[k + 1])) < 0)
                return false;
        // Alpha keeps 0xFF when the value has only 3 or 6 digits.
        uint8_t channels[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        const bool doubled = digits <= 4;
        const int channelCount = doubled ? digits : digits / 2;
        // In the short form a digit stands for itself twice, and multiplying by 17 does that: 8
        // gives 136, or 0x88. So #f80 becomes 255, 136, 0 with full alpha.
        for (int ch = 0; ch < channelCount; ++ch)
            channels[ch] = doubled ? static_cast<uint8_t>(values[ch] * 17) : static_cast<uint8_t>(values[2 * ch] * 16 + values[2 * ch + 1]);
        color = ColorRGBA32(channels[0], channels[1], channels[2], channels[3]);
        return true;
    }
    for (const NamedColor& named : kNamedColors)
    {
        const int32_t n = static_cast<int32_t>(std::strlen(named.name));
        if (n != length)
            continue;
        bool same = true;
        for (int32_t k = 0; k < n && same; ++k)
            same = FoldLetter(static_cast<unsigned char>(text[k])) == named.name[k];
        if (same)
        {
            color = ColorRGBA32(uint8_t(named.rgba >> 24), uint8_t(named.rgba >> 16), uint8_t(named.rgba >> 8), uint8_t(named.rgba));
            return true;
        }
    }
    return false;
}

// Returns true only when at least one tag was found and the whole list nests; otherwise tags is
// left empty.
bool ScanRichTextTags(const uint16_t* text, int32_t length, dynamic_array<RichTextTag>& tags)
{
    tags.clear();
    std::string value;
    int32_t p = 0;
    while (p < length)
    {
        // A bracket in the last position cannot start a tag, and skipping it keeps the read of the
        // next character inside the text.
        if (text[p] != '<' || p == length - 1)
        {
            ++p;
            continue;
        }
        int32_t nameStart = p + 1;
        // After a slash at the very end nameStart equals length; MatchesName then refuses every
        // name, so nothing is read past the text.
        const bool closing = text[nameStart] == '/';
        if (closing)
            ++nameStart;
        int matched = -1;
        int32_t nameEnd = 0;
        for (int t = 0; t < kTagNameCount && matched < 0; ++t)
        {
            if (!MatchesName(text, length, nameStart, kTagNames[t]))
                continue;
            const int32_t after = nameStart + static_cast<int32_t>(std::strlen(kTagNames[t]));
            if (after >= length)
                continue;
            const uint16_t next = text[after];
            // The following character decides whether the name is complete, so the b of bold is
            // not taken for a tag. Only an opening tag may go on with "=", and only a quad with a
            // space.
            if ((next == '=' && !closing) || next == '>' || (t == kQuadTag && next == ' '))
            {
                matched = t;
                nameEnd = after;
            }
        }
        if (matched < 0)
        {
            ++p;
            continue;
        }
        RichTextTag tag;
        tag.start = p;
        // For example, color has index 2 and gets kind 4, with the closing bit added for its end
        // tag.
        tag.kind = matched <= kQuadTag ? (1 << matched) | (closing ? kRichTextClosing : 0) : kRichTextClosing;
        int32_t end = nameEnd;
        if (!closing && (matched == kColorTag || matched == kSizeTag || matched == kMaterialTag))
        {
            // The string is shared between tags and may still hold an earlier value, so it is
            // cleared when there is no "=". A bare color tag then gives white and a bare size tag
            // gives 0.
            if (text[nameEnd] == '=')
                end = ReadValue(text, length, nameEnd, false, value);
            else
                value.clear();
            if (matched == kColorTag)
                SetColor(tag, value);
            else if (matched == kSizeTag)
                tag.size = ReadInteger(value);
            else
                tag.materialIndex = ReadInteger(value);
        }
        else if (!closing && matched == kQuadTag)
            end = ReadQuadAttributes(text, length, nameEnd, tag);
        // A value without a closing bracket runs to the end of the text; the tag then covers
        // everything up to the last character.
        if (end >= length)
            end = length - 1;
        // Both ends count: a color=red tag at position 0 has its closing bracket at 10 and so a
        // length of 11.
        tag.length = end - p + 1;
        tags.push_back(tag);
        // A quad has no content, so a zero-length closing tag with the same attribute bits follows
        // at once to satisfy TagsNest. A written end tag for a quad thus finds nothing open and
        // discards the markup.
        if (matched == kQuadTag)
        {
            RichTextTag close = tag;
            close.kind |= kRichTextClosing;
            close.length = 0;
            tags.push_back(close);
        }
        // Scanning goes on behind the tag, so brackets inside a value are not looked at again.
        p = end + 1;
    }
    if (!TagsNest(tags))
        tags.clear();
    return !tags.empty();
}
} // namespace TextRendering
