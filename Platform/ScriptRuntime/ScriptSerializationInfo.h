#pragma once
// The name/value pairs a class that writes itself hands the binary formatter, and reads
// itself back from: primitives keep their type, everything else is an object (strings,
// arrays and records). Names are unique; the pairs keep the order they were added in,
// which is the order they are written in.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace ScriptRuntime
{
// The primitive kinds of the binary format, with the format's own numbers.
enum class SerializedPrimitive : uint8_t
{
    kNone = 0,  // an object, or null
    kBoolean = 1,
    kByte = 2,
    kChar = 3,
    kDouble = 6,
    kInt16 = 7,
    kInt32 = 8,
    kInt64 = 9,
    kSByte = 10,
    kSingle = 11,
    kUInt16 = 14,
    kUInt32 = 15,
    kUInt64 = 16,
};

// Bytes one value of the kind takes; 0 for kNone and kinds the format does not have.
size_t SerializedPrimitiveSize(SerializedPrimitive kind);
// The kind of a value of the class, kNone for classes that are not primitive.
SerializedPrimitive SerializedPrimitiveOfClass(const Class* klass);
// The primitive class of the kind (System.Int32 for kInt32).
Class* ClassOfSerializedPrimitive(SerializedPrimitive kind);

struct SerializedValue
{
    SerializedPrimitive primitive = SerializedPrimitive::kNone;
    uint64_t bits = 0;      // a primitive's bytes, little-endian in the low bytes
    Ref<Object> object;     // kNone: the object, or null

    template<typename T>
    static SerializedValue Of(SerializedPrimitive kind, T value)
    {
        SerializedValue result;
        result.primitive = kind;
        std::memcpy(&result.bits, &value, sizeof(T));
        return result;
    }
};

// System.Runtime.Serialization.SerializationException with the message.
[[noreturn]] void RaiseSerializationException(std::string_view message);

class SerializationInfo
{
public:
    struct Member
    {
        std::string name;
        SerializedValue value;
    };

    // The member list's room is taken from, and given back to, a few lists this thread
    // keeps: a stream of many small classes that write themselves then allocates once per
    // list kept, not once per class.
    SerializationInfo();
    ~SerializationInfo();
    SerializationInfo(const SerializationInfo&) = default;
    SerializationInfo& operator=(const SerializationInfo&) = default;

    // A second value under a name already held raises SerializationException.
    void AddValue(std::string_view name, int32_t value);
    void AddValue(std::string_view name, Ref<Object> value);
    void AddMember(std::string_view name, SerializedValue value);

    // The value under the name, or null.
    const SerializedValue* Find(std::string_view name) const;
    // A missing name raises SerializationException, a value of another type
    // System.InvalidCastException.
    int32_t GetInt32(std::string_view name) const;
    // The object under the name, which must be null or an instance of the class (or of
    // one derived from it).
    Ref<Object> GetValue(std::string_view name, Class* type) const;

    const std::vector<Member>& Members() const { return m_Members; }
    // Makes room for the members to come, so that adding them allocates nothing more.
    void Reserve(size_t count) { m_Members.reserve(count); }

private:
    // Room made for the first member: most classes that write themselves have few.
    static constexpr size_t kFirstRoom = 8;

    const SerializedValue& Get(std::string_view name) const;

    std::vector<Member> m_Members;
};
} // namespace ScriptRuntime
