/*
 * Collects field writes into a JSON document in memory and turns that document into text on
 * request. Each field writer hands WriteField a small function that sets the current node;
 * WriteField has by then pointed m_Current at a new slot in the parent, and it restores the parent
 * afterwards. Groups are built apart on a stack, and EndGroup attaches each to the group below it
 * or to the root, so a group still open is absent from the text. OutputToString walks the finished
 * tree into a compact or a pretty writer and leaves the tree unchanged.
 */
#include "Modules/JSONSerialize/JsonWriteTransfer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/Logging/LogAssert.h"

void* JsonTempAllocator::Malloc(size_t size)
{
    return size != 0 ? AllocateLabeled(size, kMemTempAlloc, 16, __FILE__, __LINE__) : nullptr;
}

// The old size is ignored. A null block becomes a plain allocation, which is how RapidJSON's
// growing stacks ask for their first memory; a new size of 0 frees the block and gives null.
void* JsonTempAllocator::Realloc(void* original, size_t, size_t newSize)
{
    if (newSize == 0)
    {
        Free(original);
        return nullptr;
    }
    if (original == nullptr)
        return Malloc(newSize);
    return ReallocateLabeled(original, newSize, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
}

void JsonTempAllocator::Free(void* pointer)
{
    if (pointer != nullptr)
        FreeLabeled(pointer, kMemTempAlloc);
}

namespace
{
// The library writes a negative zero as -0.0; the form has one zero. Its pretty writer
// (in the packaged release) cannot take the flag that writes NaN and the infinities, so
// both layouts write those bare words themselves.
template<typename Base>
class JsonNumberWriter : public Base
{
public:
    using Base::Base;
    bool Double(double value)
    {
        // These words are not JSON numbers, so they go out raw under the number type, which still
        // gets them their comma, colon or indent. The lengths 3, 8 and 9 leave out the terminator.
        if (std::isnan(value))
            return Base::RawValue("NaN", 3, rapidjson::kNumberType);
        if (std::isinf(value))
            return value > 0 ? Base::RawValue("Infinity", 8, rapidjson::kNumberType) : Base::RawValue("-Infinity", 9, rapidjson::kNumberType);
        return Base::Double(value == 0.0 ? 0.0 : value);
    }
};

typedef rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JsonTempAllocator> JsonTextBuffer;
typedef rapidjson::Writer<JsonTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonTempAllocator> JsonCompactBase;

// The compact layout's numbers: the library's writer converts a number into a buffer of its
// own and copies it into the text a character at a time, except for its default text
// buffer, whose numbers it converts in place; ours is that buffer on the engine's allocator,
// so its numbers are converted in place here, with the same conversions.
class JsonCompactWriter : public JsonNumberWriter<JsonCompactBase>
{
public:
    using JsonNumberWriter<JsonCompactBase>::JsonNumberWriter;
    // Takes room for the longest int, the 11 characters of -2147483648, converts there and gives
    // back what was not used: -12 fills 3 bytes, so 8 are popped. Prefix has to come first,
    // because it writes the comma or colon into the same buffer.
    bool Int(int value)
    {
        Prefix(rapidjson::kNumberType);
        char* digits = os_->Push(11);
        os_->Pop(static_cast<size_t>(11 - (rapidjson::internal::i32toa(value, digits) - digits)));
        return EndValue(true);
    }
    bool Uint(unsigned value)
    {
        Prefix(rapidjson::kNumberType);
        char* digits = os_->Push(10);
        os_->Pop(static_cast<size_t>(10 - (rapidjson::internal::u32toa(value, digits) - digits)));
        return EndValue(true);
    }
    // -9223372036854775808 has 20 characters, so 21 bytes hold any value.
    bool Int64(int64_t value)
    {
        Prefix(rapidjson::kNumberType);
        char* digits = os_->Push(21);
        os_->Pop(static_cast<size_t>(21 - (rapidjson::internal::i64toa(value, digits) - digits)));
        return EndValue(true);
    }
    // 18446744073709551615 has 20 digits and there is no sign, so 20 bytes are enough.
    bool Uint64(uint64_t value)
    {
        Prefix(rapidjson::kNumberType);
        char* digits = os_->Push(20);
        os_->Pop(static_cast<size_t>(20 - (rapidjson::internal::u64toa(value, digits) - digits)));
        return EndValue(true);
    }
    // The longest text is a minus, "0.", five zeros and 17 digits, 25 characters in all. NaN and
    // the infinities leave before that, as dtoa cannot write them.
    bool Double(double value)
    {
        if (std::isnan(value) || std::isinf(value))
            return JsonNumberWriter<JsonCompactBase>::Double(value);
        Prefix(rapidjson::kNumberType);
        char* digits = os_->Push(25);
        os_->Pop(static_cast<size_t>(25 - (rapidjson::internal::dtoa(value == 0.0 ? 0.0 : value, digits, maxDecimalPlaces_) - digits)));
        return EndValue(true);
    }
};
typedef JsonNumberWriter<rapidjson::PrettyWriter<JsonTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonTempAllocator>> JsonPrettyWriter;
constexpr size_t kJsonChunkCapacity = 64 * 1024;

// The document's walk to the writer, in the order and with the calls of the library's own
// (Accept), with every writer call expanded in place: its walk leaves the string, number
// and separator writers as calls of their own, which held about a sixth of the text's time.
// Only the walk's recursion stays a call.
template<typename Writer>
[[gnu::flatten]] void WriteNode(const JsonValue& node, Writer& writer)
{
    switch (node.GetType())
    {
    case rapidjson::kNullType:
        writer.Null();
        return;
    case rapidjson::kFalseType:
        writer.Bool(false);
        return;
    case rapidjson::kTrueType:
        writer.Bool(true);
        return;
    case rapidjson::kObjectType:
        writer.StartObject();
        for (JsonValue::ConstMemberIterator member = node.MemberBegin(); member != node.MemberEnd(); ++member)
        {
            writer.Key(member->name.GetString(), member->name.GetStringLength());
            WriteNode(member->value, writer);
        }
        writer.EndObject(node.MemberCount());
        return;
    case rapidjson::kArrayType:
        writer.StartArray();
        for (const JsonValue* element = node.Begin(); element != node.End(); ++element)
            WriteNode(*element, writer);
        writer.EndArray(node.Size());
        return;
    case rapidjson::kStringType:
        writer.String(node.GetString(), node.GetStringLength());
        return;
    case rapidjson::kNumberType:
        // A RapidJSON integer answers yes to every type it fits, so the narrowest comes first: 7
        // set as unsigned goes out through Int, 3000000000 through Uint, 5000000000 through Int64,
        // and only values above the int64 range reach Uint64. Doubles are tested before, so 1.0
        // keeps its fraction.
        if (node.IsDouble())
            writer.Double(node.GetDouble());
        else if (node.IsInt())
            writer.Int(node.GetInt());
        else if (node.IsUint())
            writer.Uint(node.GetUint());
        else if (node.IsInt64())
            writer.Int64(node.GetInt64());
        else
            writer.Uint64(node.GetUint64());
        return;
    }
}
} // namespace

// The order of the members in the class matters here: the pool takes the address of the base
// allocator and the document that of the pool, so each must be declared after the one it uses.
JsonWriteTransfer::JsonWriteTransfer(uint32_t options)
    : m_Options(options), m_Groups(kMemTempAlloc), m_Allocator(kJsonChunkCapacity, &m_BaseAllocator),
      m_Document(&m_Allocator, 1024, &m_BaseAllocator)
{
    m_Groups.reserve(64);
    m_Document.SetObject();
    m_Current = &m_Document;
}

JsonWriteTransfer::~JsonWriteTransfer()
{
    for (Group* group : m_Groups)
        NuvroDelete(group, kMemTempAlloc);
}

void JsonWriteTransfer::AddToParent(JsonValue& parent, const char* name, JsonValue& node)
{
    if (parent.IsObject())
    {
        // The name is copied into the pool, so the caller's text may go away after the call.
        // AddMember takes node's content and does not look for an equal name, so duplicates stay
        // side by side.
        JsonValue key(name != nullptr ? name : "", m_Allocator);
        parent.AddMember(key, node, m_Allocator);
    }
    else if (parent.IsArray())
        parent.PushBack(node, m_Allocator);
    else
    {
        ErrorString("Unexpected node type.");
        node.SetNull();
    }
}

namespace
{
// A value made from the bytes of one made once: one 16-byte store, which the whole read of
// it that adding it to a parent makes is served from; a value built here from its parts is
// two stores that read cannot be served from.
void CopyValueImage(JsonValue& value, const JsonValue& image)
{
    // Copying bytes works only because neither image owns memory: one is an object without
    // members, the other points at a literal. An image with members would leave two values sharing
    // one array.
    std::memcpy(static_cast<void*>(&value), static_cast<const void*>(&image), sizeof(JsonValue));
}
} // namespace

JsonValue* JsonWriteTransfer::AddEmptyToParent(JsonValue& parent, const char* name)
{
    static const JsonValue s_EmptyObject(rapidjson::kObjectType);
    static const JsonValue s_EmptyName(rapidjson::StringRef(""));
    if (parent.IsObject())
    {
        JsonValue key, node;
        CopyValueImage(key, s_EmptyName);
        CopyValueImage(node, s_EmptyObject);
        parent.AddMember(key, node, m_Allocator);
        JsonValue::Member& member = *(parent.MemberEnd() - 1);
        member.name.SetString(name != nullptr ? name : "", m_Allocator);
        return &member.value;
    }
    if (parent.IsArray())
    {
        JsonValue node;
        CopyValueImage(node, s_EmptyObject);
        parent.PushBack(node, m_Allocator);
        return &parent[parent.Size() - 1];
    }
    return nullptr;
}

void JsonWriteTransfer::SetCurrentString(const char* text)
{
    SetCurrentString(text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
}

void JsonWriteTransfer::SetCurrentString(const char* text, size_t length)
{
    m_Current->SetString(text, static_cast<rapidjson::SizeType>(length), m_Allocator);
}

void JsonWriteTransfer::SetCurrentArray()
{
    m_Current->SetArray();
}

// The version is stored as a string, so 2 appears as "2". It is attached directly to the current
// node, outside the field frame, so meta flags and the skip option have no effect on it.
void JsonWriteTransfer::WriteVersion(int version)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%d", version);
    JsonValue node(buffer, m_Allocator);
    AddToParent(*m_Current, "serializedVersion", node);
}

// Each group is its own allocation and the stack holds pointers, so m_Current stays valid when the
// stack grows.
void JsonWriteTransfer::BeginGroup(const char* name)
{
    Group* group = NuvroNew<Group>(kMemTempAlloc);
    if (name != nullptr)
        group->name.assign(name, std::strlen(name));
    group->value.SetObject();
    m_Groups.push_back(group);
    m_Current = &group->value;
}

void JsonWriteTransfer::EndGroup()
{
    if (m_Groups.empty())
        return;
    Group* group = m_Groups.back();
    JsonValue& parent = m_Groups.size() > 1 ? m_Groups[m_Groups.size() - 2]->value : static_cast<JsonValue&>(m_Document);
    // Comes before the delete, because it moves the value into the parent; its strings and members
    // lie in the pool and outlive the group.
    AddToParent(parent, group->name.c_str(), group->value);
    m_Current = &parent;
    m_Groups.resize_uninitialized(m_Groups.size() - 1);
    NuvroDelete(group, kMemTempAlloc);
}

void JsonWriteTransfer::OutputToString(core::string& text, bool pretty) const
{
    JsonTempAllocator allocator;
    JsonTextBuffer buffer(&allocator);
    if (pretty)
    {
        JsonPrettyWriter writer(buffer, &allocator);
        writer.SetIndent(' ', 4);
        WriteNode(m_Document, writer);
    }
    else
    {
        JsonCompactWriter writer(buffer, &allocator);
        WriteNode(m_Document, writer);
    }
    text.assign(buffer.GetString(), buffer.GetSize());
}

void JsonWriteTransfer::WriteInt(int32_t value, const char* name, uint32_t metaFlags)
{
    WriteField(name, metaFlags, [value](JsonWriteTransfer& transfer) { transfer.GetCurrentNode().SetInt(value); });
}

void JsonWriteTransfer::WriteUInt32(uint32_t value, const char* name, uint32_t metaFlags)
{
    WriteField(name, metaFlags, [value](JsonWriteTransfer& transfer) { transfer.GetCurrentNode().SetUint(value); });
}

void JsonWriteTransfer::WriteSInt16(int16_t value, const char* name, uint32_t metaFlags)
{
    WriteInt(value, name, metaFlags);
}

void JsonWriteTransfer::WriteSInt8(int8_t value, const char* name, uint32_t metaFlags)
{
    WriteInt(value, name, metaFlags);
}

void JsonWriteTransfer::WriteUInt16(uint16_t value, const char* name, uint32_t metaFlags)
{
    WriteUInt32(value, name, metaFlags);
}

void JsonWriteTransfer::WriteUInt8(uint8_t value, const char* name, uint32_t metaFlags)
{
    // The flags tested are the combined ones, so the boolean flag on an array field also turns its
    // bytes into true and false; any value but 0 is true.
    WriteField(name, metaFlags, [value](JsonWriteTransfer& transfer) {
        if ((transfer.GetMetaFlags() & kJsonBooleanFlag) != 0)
            transfer.GetCurrentNode().SetBool(value != 0);
        else
            transfer.GetCurrentNode().SetUint(value);
    });
}

// Signed and unsigned values share this path as raw bits, and isSigned picks the reading: all bits
// set is -1 or 18446744073709551615. The hex form ignores it.
void JsonWriteTransfer::Write64(uint64_t bits, bool isSigned, const char* name, uint32_t metaFlags)
{
    WriteField(name, metaFlags, [bits, isSigned](JsonWriteTransfer& transfer) {
        if ((transfer.GetMetaFlags() & kJsonHex64Flag) != 0)
        {
            // The eight bytes in memory order, two lower-case digits each.
            unsigned char bytes[8];
            std::memcpy(bytes, &bits, sizeof(bytes));
            static const char kDigits[] = "0123456789abcdef";
            char text[16];
            for (int i = 0; i < 8; ++i)
            {
                // High half first: byte 0xef gives 'e', then 'f'. On a little-endian machine the
                // value 1 becomes 0100000000000000.
                text[2 * i] = kDigits[bytes[i] >> 4];
                text[2 * i + 1] = kDigits[bytes[i] & 0xf];
            }
            transfer.SetCurrentString(text, sizeof(text));
        }
        else if (isSigned)
            transfer.GetCurrentNode().SetInt64(static_cast<int64_t>(bits));
        else
            transfer.GetCurrentNode().SetUint64(bits);
    });
}

void JsonWriteTransfer::WriteSInt64(int64_t value, const char* name, uint32_t metaFlags)
{
    Write64(static_cast<uint64_t>(value), true, name, metaFlags);
}

void JsonWriteTransfer::WriteUInt64(uint64_t value, const char* name, uint32_t metaFlags)
{
    Write64(value, false, name, metaFlags);
}

// Widening is exact, but the shortest form is then sought for the double: 0.1f is written as
// 0.10000000149011612.
void JsonWriteTransfer::WriteFloat(float value, const char* name, uint32_t metaFlags)
{
    WriteDouble(static_cast<double>(value), name, metaFlags);
}

void JsonWriteTransfer::WriteDouble(double value, const char* name, uint32_t metaFlags)
{
    WriteField(name, metaFlags, [value](JsonWriteTransfer& transfer) { transfer.GetCurrentNode().SetDouble(value); });
}

void JsonWriteTransfer::WriteBool(bool value, const char* name, uint32_t metaFlags)
{
    WriteField(name, metaFlags, [value](JsonWriteTransfer& transfer) { transfer.GetCurrentNode().SetBool(value); });
}

// The function runs before WriteField returns and copies the text, so the pointer need only last
// for the call. Null is written as an empty string.
void JsonWriteTransfer::WriteString(const char* text, const char* name, uint32_t metaFlags)
{
    WriteField(name, metaFlags, [text](JsonWriteTransfer& transfer) { transfer.SetCurrentString(text); });
}
