/*
 * Hashes names, folds letter case, reads hexadecimal text and compares floats for the rich text
 * classes, then registers those functions with the script runtime. Two rules for Latin letters are
 * expanded at compile time into a lower-case table (A) and an upper-case table (B). The mapping
 * functions look characters up there and return anything outside the tables unchanged, and the two
 * case-blind hashes go through them. State that can change is limited to the parsing instance,
 * made on first request and dropped by ResetStatics, and the two extent vectors.
 */
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"

#include <array>

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace RichText
{
namespace
{
// The tables cover Basic Latin, Latin-1 and Latin Extended-A: the letters the game's
// fonts carry. Each is pinned here as data, so a change of the host's locale or of a
// library's case data never changes a hash.
constexpr int32_t kCaseTableLength = 0x180;

// From 0x100 on, capitals and small letters alternate, but which of them is even changes: 0x100 is
// a capital, and so is 0x139. The characters 0x138 and 0x149 fall between the ranges and count as
// unpaired. 0xD7 is the multiplication sign, which sits among the capitals without being a letter.
constexpr bool IsLatinUpper(int32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return true;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c % 2 == 0;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 1;
    return c == 0x178;
}

constexpr int32_t LatinLower(int32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    // This must come before the general step: 0x178 also counts as a capital, and adding one would
    // give 0x179, a different letter.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && IsLatinUpper(c))
        return c + 1;
    return c;
}

constexpr int32_t LatinUpper(int32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    // A small letter is recognised by the capital just before it, so 0x101 becomes 0x100. The
    // check that c is no capital itself keeps 0x179 in place, as its neighbour 0x178 is a capital
    // too.
    if (c > 0x100 && c < kCaseTableLength && !IsLatinUpper(c) && IsLatinUpper(c - 1))
        return c - 1;
    return c;
}

template<int32_t (*Fold)(int32_t)>
constexpr std::array<char16_t, kCaseTableLength> MakeCaseTable()
{
    std::array<char16_t, kCaseTableLength> table{};
    for (int32_t c = 0; c < kCaseTableLength; ++c)
        table[static_cast<size_t>(c)] = static_cast<char16_t>(Fold(c));
    return table;
}

constexpr std::array<char16_t, kCaseTableLength> kCaseTableA = MakeCaseTable<&LatinLower>();
constexpr std::array<char16_t, kCaseTableLength> kCaseTableB = MakeCaseTable<&LatinUpper>();
// These checks stop the build if a rule breaks at its edges: the pair 0xFF and 0x178 that crosses
// blocks, a pair whose capital is odd, an unpaired letter and the division sign.
static_assert(kCaseTableA['Q'] == 'q' && kCaseTableB['q'] == 'Q' && kCaseTableB[0xFF] == 0x178 && kCaseTableA[0x178] == 0xFF);
static_assert(kCaseTableB[0x101] == 0x100 && kCaseTableB[0x13A] == 0x139 && kCaseTableB[0x138] == 0x138 && kCaseTableB[0xF7] == 0xF7);
} // namespace

namespace
{
// Kept for one run of the runtime: a stopped run frees it with every other object.
ScriptRuntime::RunObject<RichTextParsingUtilities> s_ParsingInstance;
} // namespace

ScriptRuntime::Ref<RichTextParsingUtilities> RichTextParsingUtilities::instance()
{
    return s_ParsingInstance.GetOrMake([] { return ScriptRuntime::New<RichTextParsingUtilities>(); });
}

// The next call of instance() makes a new object; references taken earlier still point to the old
// one.
void RichTextParsingUtilities::ResetStatics()
{
    s_ParsingInstance.Clear();
}

int32_t CaseTableLength()
{
    return kCaseTableLength;
}

// The index must lie between 0 and CaseTableLength() - 1, as it isn't checked here. MapCaseA takes
// any value.
char16_t CaseTableA(int32_t index)
{
    return kCaseTableA[static_cast<size_t>(index)];
}

char16_t CaseTableB(int32_t index)
{
    return kCaseTableB[static_cast<size_t>(index)];
}

// Case counts in this hash. Each step multiplies by 33 and mixes in one unit: "ab" gives 97, then
// 97 * 33 = 3201, and with 98 mixed in 3299. Unsigned arithmetic makes overflow wrap in a defined
// way, and empty text gives 0.
int32_t RichTextParsingUtilities::ComputeNameHash(const ScriptRuntime::Ref<System::String>& text)
{
    uint32_t hash = 0;
    for (char16_t unit : text->View())
        hash = (hash * 33u) ^ unit;
    return static_cast<int32_t>(hash);
}

// The same steps over upper-cased units, so "ab" and "AB" both give 2083.
int32_t RichTextParsingUtilities::GetHashCode(const ScriptRuntime::Ref<System::String>& text)
{
    uint32_t hash = 0;
    for (char16_t unit : text->View())
        hash = (hash * 33u) ^ MapCaseB(static_cast<uint32_t>(unit));
    return static_cast<int32_t>(hash);
}

// The lower bound matters for the signed form: a negative value would otherwise index before the
// table.
int32_t RichTextParsingUtilities::MapCaseA(int32_t c)
{
    return c <= kCaseTableLength - 1 && c >= 0 ? kCaseTableA[static_cast<size_t>(c)] : c;
}

int32_t RichTextParsingUtilities::MapCaseB(int32_t c)
{
    return c <= kCaseTableLength - 1 && c >= 0 ? kCaseTableB[static_cast<size_t>(c)] : c;
}

uint32_t RichTextParsingUtilities::MapCaseA(uint32_t c)
{
    return c <= static_cast<uint32_t>(kCaseTableLength - 1) ? kCaseTableA[c] : c;
}

// Being unsigned, this needs no lower bound. Code points above 16 bits come back whole.
uint32_t RichTextParsingUtilities::MapCaseB(uint32_t c)
{
    return c <= static_cast<uint32_t>(kCaseTableLength - 1) ? kCaseTableB[c] : c;
}

int32_t RichTextParsingUtilities::HexToInt(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    // Any other unit counts as 15, the same as F, so the result alone doesn't tell whether the
    // unit was a hex digit.
    return 15;
}

// Adds each digit times its power of sixteen, so "1F" gives 16 + 15 = 31. Empty text gives 0, and
// "FFFFFFFF" comes back as -1 through the signed result.
int32_t RichTextParsingUtilities::StringHexToInt(const ScriptRuntime::Ref<System::String>& text)
{
    std::u16string_view units = text->View();
    uint32_t sum = 0;
    for (size_t i = 0; i < units.size(); ++i)
    {
        // Digits past the eighth shift out of 32 bits; their power wraps to zero.
        const size_t shift = 4 * (units.size() - 1 - i);
        // Shifting a 32-bit value by 32 or more is undefined in C++, hence the explicit zero.
        const uint32_t power = shift < 32 ? (1u << shift) : 0u;
        sum += static_cast<uint32_t>(HexToInt(units[i])) * power;
    }
    return static_cast<int32_t>(sum);
}

// Starts from 5381 and folds to lower case, so its values can't be compared with those of
// GetHashCode, which starts from 0 and folds to upper case. Empty text gives 5381.
uint32_t RichTextUtilities::ComputeFoldedNameHash(const ScriptRuntime::Ref<System::String>& text)
{
    uint32_t hash = 5381;
    for (char16_t unit : text->View())
        hash = (hash * 33u) ^ RichTextParsingUtilities::MapCaseA(static_cast<uint32_t>(unit));
    return hash;
}

NuvroEngine::Vector2 RichMath::s_extentMax{32767.0f, 32767.0f};
NuvroEngine::Vector2 RichMath::s_extentMin{-32767.0f, -32767.0f};

// The tolerance is absolute and doesn't scale with the operands: 1.0 and 1.00005 match, 1.0 and
// 1.001 don't. NaN matches nothing.
bool RichMath::Approximately(float a, float b)
{
    const float tolerance = 0.0001f;
    return b - tolerance < a && a < b + tolerance;
}
} // namespace RichText

using RichText::RichMath;
using RichText::RichTextParsingUtilities;
using RichText::RichTextUtilities;

NUVRO_SCRIPT_CLASS(RichText::RichTextParsingUtilities, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichTextParsingUtilities")
{
    c.Method("get_instance", &RichTextParsingUtilities::instance);
    c.Method("ComputeNameHash", &RichTextParsingUtilities::ComputeNameHash);
    c.Method("GetHashCode", static_cast<int32_t (*)(const ScriptRuntime::Ref<System::String>&)>(&RichTextParsingUtilities::GetHashCode));
    // The casts choose between the signed and unsigned overloads, whose plain address would be
    // ambiguous. Both are registered under one name and differ by parameter type.
    c.Method("MapCaseA", static_cast<int32_t (*)(int32_t)>(&RichTextParsingUtilities::MapCaseA));
    c.Method("MapCaseB", static_cast<int32_t (*)(int32_t)>(&RichTextParsingUtilities::MapCaseB));
    c.Method("MapCaseA", static_cast<uint32_t (*)(uint32_t)>(&RichTextParsingUtilities::MapCaseA));
    c.Method("MapCaseB", static_cast<uint32_t (*)(uint32_t)>(&RichTextParsingUtilities::MapCaseB));
    c.Method("HexToInt", &RichTextParsingUtilities::HexToInt);
    c.Method("StringHexToInt", &RichTextParsingUtilities::StringHexToInt);
    c.Method("IsHighSurrogate", &RichTextParsingUtilities::IsHighSurrogate);
    c.Method("IsLowSurrogate", &RichTextParsingUtilities::IsLowSurrogate);
}

NUVRO_SCRIPT_CLASS(RichText::RichTextUtilities, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichTextUtilities")
{
    c.Method("ComputeNameHash", &RichTextUtilities::ComputeNameHash);
    c.Method("ComputeFoldedNameHash", &RichTextUtilities::ComputeFoldedNameHash);
    c.Method("MapCaseA", &RichTextUtilities::MapCaseA);
    c.Method("MapCaseB", &RichTextUtilities::MapCaseB);
    c.Method("HexToInt", &RichTextUtilities::HexToInt);
    c.Method("StringHexToInt", &RichTextUtilities::StringHexToInt);
    c.Method("IsHighSurrogate", &RichTextUtilities::IsHighSurrogate);
    c.Method("IsLowSurrogate", &RichTextUtilities::IsLowSurrogate);
}

NUVRO_SCRIPT_CLASS(RichText::RichMath, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichMath")
{
    // The fields are registered by address, so scripts and native code share the same two vectors.
    c.StaticField("extentMax", &RichMath::s_extentMax);
    c.StaticField("extentMin", &RichMath::s_extentMin);
    c.Method("Approximately", &RichMath::Approximately);
}
