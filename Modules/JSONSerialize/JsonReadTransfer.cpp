/*
 * Reads fields out of a parsed JSON document. The constructor parses the text and makes the root
 * the current node; each Transfer overload then gives ReadMember a field name, a type name and a
 * conversion for the value found. The conversions are lenient: a value of another kind is
 * converted where a rule exists, and otherwise gives zero, false or empty text, except that 64-bit
 * integers keep their old value. Some conversions also depend on the current meta flags.
 */
#include "Modules/JSONSerialize/JsonReadTransfer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <rapidjson/reader.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"

namespace
{
// The iterative parser keeps its nesting on a heap stack, so a deeply nested text cannot exhaust
// the call stack. The other flag admits NaN and Infinity, which standard JSON lacks.
constexpr unsigned kJsonParseFlags = rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag;
constexpr size_t kJsonReadChunkCapacity = 64 * 1024;

// A number that is not an integer of the target's kind: truncated toward zero into an
// unsigned 32-bit value, saturating.
uint32_t SaturateToUInt32(double value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0. Negative values give 0 too, 7.9 gives 7 and 1e10 gives 4294967295. The range checks must
    // precede the cast, which is undefined for values out of range.
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967296.0)
        return 4294967295u;
    return static_cast<uint32_t>(value);
}

// Only the text is folded to lower case, and only for ASCII letters, so the word must be passed in
// lower case.
bool EqualsIgnoringCase(const char* text, size_t length, const char* word)
{
    const size_t wordLength = std::strlen(word);
    if (length != wordLength)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// Skips leading white space, takes one optional sign and reads digits up to the first other
// character: "12abc" gives 12, and a text without digits gives 0. Overflow wraps, which is well
// defined for unsigned types. "-5" becomes 4294967291 in 32 bits, which a cast to int32_t turns
// back into -5.
template<typename Unsigned>
Unsigned ParseDecimal(const char* text, size_t length)
{
    size_t i = 0;
    while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    Unsigned value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = static_cast<Unsigned>(value * 10u + static_cast<Unsigned>(text[i] - '0'));
    return negative ? static_cast<Unsigned>(Unsigned(0) - value) : value;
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
} // namespace

uint32_t JsonParseInt(const char* text, size_t length)
{
    return ParseDecimal<uint32_t>(text, length);
}

uint64_t JsonParseInt64(const char* text, size_t length)
{
    return ParseDecimal<uint64_t>(text, length);
}

// Reads a sign, digits and a fraction, but no leading white space and no exponent: "-2.5" gives
// -(2 + 5 * 0.1) = -2.5, while "1e3" stops at the letter and gives 1.
float JsonStringToFloat(const char* text, size_t length)
{
    size_t i = 0;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    double value = 0.0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10.0 + (text[i] - '0');
    if (i < length && text[i] == '.')
    {
        double weight = 0.1;
        for (++i; i < length && text[i] >= '0' && text[i] <= '9'; ++i, weight /= 10.0)
            value += (text[i] - '0') * weight;
    }
    return static_cast<float>(negative ? -value : value);
}

// With inSitu the parser decodes strings inside the caller's text, so that text must be writable,
// end with a zero byte and outlive this object; length is not used then. Otherwise the text is
// only read. The document allocates through both allocators, so they must be declared before it in
// the class. A parse error is not acted on here and stays in m_Document.
JsonReadTransfer::JsonReadTransfer(char* text, size_t length, uint32_t options, bool inSitu)
    : m_Options(options), m_Allocator(kJsonReadChunkCapacity, &m_BaseAllocator), m_Document(&m_Allocator, 1024, &m_BaseAllocator)
{
    if (inSitu)
        m_Document.ParseInsitu<kJsonParseFlags | rapidjson::kParseInsituFlag>(text);
    else
        m_Document.Parse<kJsonParseFlags>(text, length);
    m_Current = &m_Document;
}

void JsonReadTransfer::ReportUnexpectedNode()
{
    ErrorString("Unexpected node type.");
}

namespace
{
// Whether two names of the same length are equal. A class's field names mostly share their
// start ("m_A", "m_B", ...) and differ at the end, so the last bytes are compared first and
// short names byte by byte in place; most members are told apart without a call.
bool SameName(const char* a, const char* b, size_t length)
{
    if (length == 0)
        return true;
    if (a[length - 1] != b[length - 1])
        return false;
    // The last byte has already been compared, so both ways below leave it out.
    if (length > 16)
        return std::memcmp(a, b, length - 1) == 0;
    for (size_t i = 0; i + 1 < length; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace

// Exact names are tried over the whole object first, so a member with the current name wins over
// one with a former name, wherever they stand. The second pass needs the type name to look up
// renames. Among duplicates the first member wins, and null means that neither pass found one. The
// value must be a JSON object.
const JsonValue* JsonReadTransfer::FindMember(const JsonValue& object, const char* name) const
{
    const size_t length = std::strlen(name);
    for (JsonValue::ConstMemberIterator it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        if (it->name.GetStringLength() == length && SameName(it->name.GetString(), name, length))
            return &it->value;
    if (m_TypeName == nullptr)
        return nullptr;
    for (JsonValue::ConstMemberIterator it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        if (IsRenamedSerializedField(m_TypeName, name, it->name.GetString()))
            return &it->value;
    return nullptr;
}

// The version is looked up once per entry and kept there, with -1 meaning not looked up yet. A
// node that is no object or has no "serializedVersion" counts as version 1. m_Entry must be set
// before the call.
int JsonReadTransfer::GetDataVersion()
{
    Entry& entry = *m_Entry;
    if (entry.dataVersion == -1)
    {
        entry.dataVersion = 1;
        if (m_Current != nullptr && m_Current->IsObject())
        {
            JsonValue::ConstMemberIterator it = m_Current->FindMember("serializedVersion");
            if (it != m_Current->MemberEnd())
                entry.dataVersion = ToInt(it->value);
        }
    }
    return entry.dataVersion;
}

// Integers that fit are taken as they are. Other numbers go through the unsigned saturation and
// are reinterpreted, so 3000000000 becomes -1294967296. Booleans, null, arrays and objects give 0.
int32_t JsonReadTransfer::ToInt(const JsonValue& value) const
{
    if (value.IsInt())
        return value.GetInt();
    if (value.IsNumber())
        return static_cast<int32_t>(SaturateToUInt32(value.GetDouble()));
    if (value.IsString())
        return static_cast<int32_t>(JsonParseInt(value.GetString(), value.GetStringLength()));
    return 0;
}

uint32_t JsonReadTransfer::ToUInt(const JsonValue& value) const
{
    if (value.IsUint())
        return value.GetUint();
    if (value.IsNumber())
        return SaturateToUInt32(value.GetDouble());
    if (value.IsString())
    {
        // Only fields flagged as boolean understand the words, in any case, so "TRUE" gives 1.
        // Without the flag the same text has no digits and gives 0.
        if ((GetMetaFlags() & kJsonBooleanFlag) != 0)
        {
            if (EqualsIgnoringCase(value.GetString(), value.GetStringLength(), "true"))
                return 1;
            if (EqualsIgnoringCase(value.GetString(), value.GetStringLength(), "false"))
                return 0;
        }
        return JsonParseInt(value.GetString(), value.GetStringLength());
    }
    return 0;
}

// JSON true counts as 1 only for a field flagged as boolean. Larger numbers keep their low eight
// bits, so 300 becomes 44.
uint8_t JsonReadTransfer::ToUInt8(const JsonValue& value) const
{
    if (value.IsBool())
        return (GetMetaFlags() & kJsonBooleanFlag) != 0 && value.GetBool() ? 1 : 0;
    return static_cast<uint8_t>(ToUInt(value));
}

// Answers whether bits was set; on false the caller must keep the field's old value. Null,
// booleans, arrays and objects end that way, unlike in the 32-bit conversions, which give 0.
bool JsonReadTransfer::ToInt64(const JsonValue& value, uint64_t& bits, bool isSigned) const
{
    if ((GetMetaFlags() & kJsonHex64Flag) != 0)
    {
        // Exactly sixteen hexadecimal digits, the value's bytes in memory order; any
        // other value leaves the field as it was.
        if (!value.IsString() || value.GetStringLength() != 16)
            return false;
        const char* text = value.GetString();
        unsigned char bytes[8];
        // The bytes are gathered in a local array, so a bad digit halfway leaves bits untouched.
        // "0100000000000000" gives a first byte of 1 and seven zeros, which is the value 1 on a
        // little-endian machine.
        for (int i = 0; i < 8; ++i)
        {
            const int high = HexDigit(text[2 * i]);
            const int low = HexDigit(text[2 * i + 1]);
            if (high < 0 || low < 0)
                return false;
            bytes[i] = static_cast<unsigned char>(high * 16 + low);
        }
        std::memcpy(&bits, bytes, sizeof(bits));
        return true;
    }
    if (isSigned && value.IsInt64())
        bits = static_cast<uint64_t>(value.GetInt64());
    else if (!isSigned && value.IsUint64())
        bits = value.GetUint64();
    else if (value.IsNumber())
        bits = SaturateToUInt32(value.GetDouble());
    else if (value.IsString())
        bits = JsonParseInt64(value.GetString(), value.GetStringLength());
    else
        return false;
    return true;
}

float JsonReadTransfer::ToFloat(const JsonValue& value) const
{
    if (value.IsNumber())
        return static_cast<float>(value.GetDouble());
    if (value.IsString())
        return JsonStringToFloat(value.GetString(), value.GetStringLength());
    return 0.0f;
}

// A number keeps its full precision, but a string goes through the float parser and arrives with
// float precision.
double JsonReadTransfer::ToDouble(const JsonValue& value) const
{
    if (value.IsNumber())
        return value.GetDouble();
    if (value.IsString())
        return JsonStringToFloat(value.GetString(), value.GetStringLength());
    return 0.0;
}

// Any number other than zero is true. Of the strings only "true" is, in any case, so "1" gives
// false.
bool JsonReadTransfer::ToBool(const JsonValue& value)
{
    if (value.IsBool())
        return value.GetBool();
    if (value.IsNumber())
        return value.GetDouble() != 0.0;
    if (value.IsString())
        return EqualsIgnoringCase(value.GetString(), value.GetStringLength(), "true");
    return false;
}

void JsonReadTransfer::ToString(const JsonValue& value, core::string& text)
{
    // Large enough for the longest %f output: a double has at most 309 digits before the point,
    // plus sign, point and six decimals.
    char buffer[512];
    int written = -1;
    if (value.IsString())
    {
        text.assign(value.GetString(), value.GetStringLength());
        return;
    }
    // The integer kinds are tested from narrow to wide, and what remains is printed with six
    // decimals, so 1.5 becomes "1.500000". Null, arrays and objects match no branch, leave written
    // at -1 and give empty text.
    if (value.IsBool())
        written = std::snprintf(buffer, sizeof(buffer), "%s", value.GetBool() ? "true" : "false");
    else if (value.IsInt())
        written = std::snprintf(buffer, sizeof(buffer), "%i", value.GetInt());
    else if (value.IsUint())
        written = std::snprintf(buffer, sizeof(buffer), "%u", value.GetUint());
    else if (value.IsInt64())
        written = std::snprintf(buffer, sizeof(buffer), "%lli", static_cast<long long>(value.GetInt64()));
    else if (value.IsUint64())
        written = std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(value.GetUint64()));
    else if (value.IsNumber())
        written = std::snprintf(buffer, sizeof(buffer), "%f", value.GetDouble());
    if (written < 0)
    {
        text.assign("", 0);
        return;
    }
    text.assign(buffer, std::strlen(buffer));
}

void JsonReadTransfer::Transfer(int32_t& value, const char* name, uint32_t metaFlags)
{
    ReadMember(name, "int", metaFlags, [&value](JsonReadTransfer& t, const JsonValue& v) { value = t.ToInt(v); });
}

void JsonReadTransfer::Transfer(uint32_t& value, const char* name, uint32_t metaFlags)
{
    ReadMember(name, "unsigned int", metaFlags, [&value](JsonReadTransfer& t, const JsonValue& v) { value = t.ToUInt(v); });
}

void JsonReadTransfer::Transfer(int16_t& value, const char* name, uint32_t metaFlags)
{
    // The cast keeps the low 16 bits, so 70000 becomes 4464.
    ReadMember(name, "SInt16", metaFlags, [&value](JsonReadTransfer& t, const JsonValue& v) { value = static_cast<int16_t>(t.ToInt(v)); });
}

void JsonReadTransfer::Transfer(int8_t& value, const char* name, uint32_t metaFlags)
{
    ReadMember(name, "SInt8", metaFlags, [&value](JsonReadTransfer& t, const JsonValue& v) { value = static_cast<int8_t>(t.ToInt(v)); });
}

void JsonReadTransfer::Transfer(uint16_t& value, const char* name, uint32_t metaFlags)
{
    ReadMember(name, "UInt16", metaFlags, [&value](JsonReadTransfer& t, const JsonValue& v) { value = v.IsBool() ? 0 : static_cast<uint16_t>(t.ToUInt(v)); });
}

void JsonReadTransfer::Transfer(uint8_t& value, const char* name, uint32_t metaFlags)
{
    ReadMember(name, "UInt8", metaFlags, [&value](JsonReadTransfer& t, const JsonValue& v) { value = t.ToUInt8(v); });
}

void JsonReadTransfer::Transfer(int64_t& value, const char* name, uint32_t metaFlags)
{
    ReadMember(name, "SInt64", metaFlags, [&value](JsonReadTransfer& t, const JsonValue& v) {
        uint64_t bits = 0;
        // The field is assigned only on success, so the initial 0 in bits never reaches it.
        if (t.ToInt64(v, bits, true))
            value = static_cast<int64_t>(bits);
    });
}

void JsonReadTransfer::Transfer(uint64_t& value, const char* name, uint32_t metaFlags)
{
    ReadMember(name, "UInt64", metaFlags, [&value](JsonReadTransfer& t, const JsonValue& v) {
        uint64_t bits = 0;
        if (t.ToInt64(v, bits, false))
            value = bits;
    });
}

void JsonReadTransfer::Transfer(float& value, const char* name, uint32_t metaFlags)
{
    ReadMember(name, "float", metaFlags, [&value](JsonReadTransfer& t, const JsonValue& v) { value = t.ToFloat(v); });
}

void JsonReadTransfer::Transfer(double& value, const char* name, uint32_t metaFlags)
{
    ReadMember(name, "double", metaFlags, [&value](JsonReadTransfer& t, const JsonValue& v) { value = t.ToDouble(v); });
}

void JsonReadTransfer::TransferBool(bool& value, const char* name, uint32_t metaFlags)
{
    ReadMember(name, "bool", metaFlags, [&value](JsonReadTransfer&, const JsonValue& v) { value = ToBool(v); });
}

void JsonReadTransfer::Transfer(core::string& value, const char* name, uint32_t metaFlags)
{
    ReadMember(name, "string", metaFlags, [&value](JsonReadTransfer&, const JsonValue& v) { ToString(v, value); });
}
