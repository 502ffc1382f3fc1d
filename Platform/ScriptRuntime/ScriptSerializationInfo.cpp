/*
 * Translates between the stream's primitive kinds and the runtime's classes, and stores the named
 * values a class writes and reads back. Both AddValue overloads build a SerializedValue and pass
 * it to AddMember, which refuses duplicate names and appends. GetInt32 and GetValue go through
 * Get, which turns a missing name into an exception, and then check the stored kind before handing
 * the value out. The storage of finished member lists is kept per thread, so the destructor of one
 * SerializationInfo supplies the constructor of a later one.
 */
#include "Platform/ScriptRuntime/ScriptSerializationInfo.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace ScriptRuntime
{
size_t SerializedPrimitiveSize(SerializedPrimitive kind)
{
    switch (kind)
    {
        case SerializedPrimitive::kBoolean:
        case SerializedPrimitive::kByte:
        case SerializedPrimitive::kSByte: return 1;
        case SerializedPrimitive::kChar:
        case SerializedPrimitive::kInt16:
        case SerializedPrimitive::kUInt16: return 2;
        case SerializedPrimitive::kInt32:
        case SerializedPrimitive::kUInt32:
        case SerializedPrimitive::kSingle: return 4;
        case SerializedPrimitive::kInt64:
        case SerializedPrimitive::kUInt64:
        case SerializedPrimitive::kDouble: return 8;
        default: return 0;
    }
}

SerializedPrimitive SerializedPrimitiveOfClass(const Class* klass)
{
    if (klass == nullptr)
        return SerializedPrimitive::kNone;
    // An enum is stored as its underlying integer.
    if ((klass->kind & kKindEnum) != 0)
        klass = klass->elementClass;
    // For an enum this already looks at the underlying class, so an enum over a 32-bit signed
    // integer gives kInt32, the same as a plain integer.
    switch (klass->byValue.code)
    {
        case kTypeBoolean: return SerializedPrimitive::kBoolean;
        case kTypeChar: return SerializedPrimitive::kChar;
        case kTypeI1: return SerializedPrimitive::kSByte;
        case kTypeU1: return SerializedPrimitive::kByte;
        case kTypeI2: return SerializedPrimitive::kInt16;
        case kTypeU2: return SerializedPrimitive::kUInt16;
        case kTypeI4: return SerializedPrimitive::kInt32;
        case kTypeU4: return SerializedPrimitive::kUInt32;
        case kTypeI8: return SerializedPrimitive::kInt64;
        case kTypeU8: return SerializedPrimitive::kUInt64;
        case kTypeR4: return SerializedPrimitive::kSingle;
        case kTypeR8: return SerializedPrimitive::kDouble;
        default: return SerializedPrimitive::kNone;
    }
}

Class* ClassOfSerializedPrimitive(SerializedPrimitive kind)
{
    switch (kind)
    {
        case SerializedPrimitive::kBoolean: return ClassOf<bool>();
        case SerializedPrimitive::kByte: return ClassOf<uint8_t>();
        case SerializedPrimitive::kChar: return ClassOf<char16_t>();
        case SerializedPrimitive::kDouble: return ClassOf<double>();
        case SerializedPrimitive::kInt16: return ClassOf<int16_t>();
        case SerializedPrimitive::kInt32: return ClassOf<int32_t>();
        case SerializedPrimitive::kInt64: return ClassOf<int64_t>();
        case SerializedPrimitive::kSByte: return ClassOf<int8_t>();
        case SerializedPrimitive::kSingle: return ClassOf<float>();
        case SerializedPrimitive::kUInt16: return ClassOf<uint16_t>();
        case SerializedPrimitive::kUInt32: return ClassOf<uint32_t>();
        case SerializedPrimitive::kUInt64: return ClassOf<uint64_t>();
        default: return nullptr;
    }
}

void RaiseSerializationException(std::string_view message)
{
    RaiseCorlibException("System.Runtime.Serialization", "SerializationException", message);
}

namespace
{
// Emptied member lists with their room, for the next SerializationInfo of this thread.
constexpr size_t kSpareMemberLists = 16;
// Being thread-local, the pool needs no lock. Lists in it hold no members, just capacity, and the
// destructor stops adding at kSpareMemberLists.
thread_local std::vector<std::vector<SerializationInfo::Member>> t_SpareMemberLists;
} // namespace

SerializationInfo::SerializationInfo()
{
    if (!t_SpareMemberLists.empty())
    {
        // Takes the list returned last. The move leaves a hollow vector at the back of the pool,
        // which the pop then removes.
        m_Members = std::move(t_SpareMemberLists.back());
        t_SpareMemberLists.pop_back();
    }
}

SerializationInfo::~SerializationInfo()
{
    // A list that never got storage is worth nothing to the pool, and with 16 lists already kept
    // the storage is simply freed with the member.
    if (m_Members.capacity() == 0 || t_SpareMemberLists.size() >= kSpareMemberLists)
        return;
    // Clearing before pooling releases the names and object references now, so the pool keeps no
    // script objects alive. The capacity survives the clear.
    m_Members.clear();
    t_SpareMemberLists.push_back(std::move(m_Members));
}

void SerializationInfo::AddMember(std::string_view name, SerializedValue value)
{
    // The check comes before any change, so a refused duplicate leaves the list as it was. It
    // scans the whole list: adding 8 members compares 0 + 1 + ... + 7 = 28 names.
    if (Find(name) != nullptr)
        RaiseSerializationException("The serialization data already holds a member named '" + std::string(name) + "'.");
    // A list from the pool, or one sized through Reserve, already has capacity and skips this.
    if (m_Members.capacity() == 0)
        m_Members.reserve(kFirstRoom);
    m_Members.push_back(Member{std::string(name), std::move(value)});
}

void SerializationInfo::AddValue(std::string_view name, int32_t value)
{
    AddMember(name, SerializedValue::Of(SerializedPrimitive::kInt32, value));
}

void SerializationInfo::AddValue(std::string_view name, Ref<Object> value)
{
    // The primitive stays kNone, which marks the value as an object. A null reference is therefore
    // stored as a real member, distinct from a missing name.
    SerializedValue member;
    member.object = std::move(value);
    AddMember(name, std::move(member));
}

// The pointer leads into m_Members, so it must not be kept across a later AddMember, which may
// move the members, or beyond this object's lifetime.
const SerializedValue* SerializationInfo::Find(std::string_view name) const
{
    for (const Member& member : m_Members)
        if (member.name == name)
            return &member.value;
    return nullptr;
}

const SerializedValue& SerializationInfo::Get(std::string_view name) const
{
    const SerializedValue* value = Find(name);
    if (value == nullptr)
        RaiseSerializationException("The serialization data holds no member named '" + std::string(name) + "'.");
    return *value;
}

int32_t SerializationInfo::GetInt32(std::string_view name) const
{
    const SerializedValue& value = Get(name);
    // The kind must match exactly; nothing is widened, so a member stored as kInt16 is refused
    // too.
    if (value.primitive != SerializedPrimitive::kInt32)
        RaiseCorlibException("System", "InvalidCastException", "The member '" + std::string(name) + "' does not hold a 32-bit integer.");
    int32_t result;
    // Undoes SerializedValue::Of, which copied the value's bytes to the start of bits: -1 was
    // stored there as four 0xFF bytes and comes back as -1.
    std::memcpy(&result, &value.bits, sizeof(result));
    return result;
}

Ref<Object> SerializationInfo::GetValue(std::string_view name, Class* type) const
{
    const SerializedValue& value = Get(name);
    const Object* object = value.object.Get();
    // A null object fits any requested class, and a null type accepts any object. A primitive
    // never fits, even with a null type, because it is not boxed here.
    const bool fits = value.primitive == SerializedPrimitive::kNone &&
                      (object == nullptr || type == nullptr || GetObjectClass(object) == type || IsSubclassOf(GetObjectClass(object), type));
    if (!fits)
        RaiseCorlibException("System", "InvalidCastException", "The member '" + std::string(name) + "' does not hold a " + (type != nullptr ? type->FullName() : std::string("value")) + ".");
    return value.object;
}
} // namespace ScriptRuntime
