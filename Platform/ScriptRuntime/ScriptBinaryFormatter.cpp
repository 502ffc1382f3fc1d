/*
 * Turns an object graph into one byte stream and keeps the list of classes that may appear in it.
 * Serialize hands the root to a GraphWriter made for that one stream, which walks the graph depth
 * first: WriteValue picks the record for an object, and the array and class writers call back into
 * it for elements and members. Objects and libraries draw their ids from one counter, and an
 * object met again becomes a reference, so shared objects and cycles come to an end. Between
 * streams a thread keeps only an emptied id table and the last stream sizes, both just to save
 * allocations.
 */
#include "Platform/ScriptRuntime/ScriptBinaryFormatter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "Platform/ScriptRuntime/ScriptBinaryFormat.h"
#include "Platform/ScriptRuntime/ScriptBinaryIdTable.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace ScriptRuntime
{
using BinaryFormat::MemberKind;
using BinaryFormat::kArraySingle;
using BinaryFormat::kArraySingleObject;
using BinaryFormat::kArraySinglePrimitive;
using BinaryFormat::kArraySingleString;
using BinaryFormat::kBinaryArray;
using BinaryFormat::kBinaryLibrary;
using BinaryFormat::kBinaryObjectString;
using BinaryFormat::kClassWithId;
using BinaryFormat::kClassWithMembersAndTypes;
using BinaryFormat::kHeaderId;
using BinaryFormat::kMajorVersion;
using BinaryFormat::kMemberClass;
using BinaryFormat::kMemberObject;
using BinaryFormat::kMemberPrimitive;
using BinaryFormat::kMemberPrimitiveTyped;
using BinaryFormat::kMemberReference;
using BinaryFormat::kMemberString;
using BinaryFormat::kMessageEnd;
using BinaryFormat::kMinorVersion;
using BinaryFormat::kObjectNull;
using BinaryFormat::kSerializedStreamHeader;

// The order of the collected fields is the order of the members in the stream. Static, literal and
// not-serialized fields are left out here once, so the writer never has to look at the flags.
void SerializableClassList::AddFieldClass(Class* klass, std::string typeName, std::string libraryName)
{
    SerializableClass entry;
    entry.klass = klass;
    entry.typeName = std::move(typeName);
    entry.libraryName = std::move(libraryName);
    std::vector<const Class*> chain;
    // Putting each class in front of the last one turns the walk up the parents around: for C
    // derived from B derived from A the chain is A, B, C, so base fields come first.
    for (const Class* each = klass; each != nullptr; each = each->parent)
        chain.insert(chain.begin(), each);
    for (const Class* each : chain)
        for (const Field* field : each->fields)
            if ((field->flags & (kFieldStatic | kFieldLiteral | kFieldNotSerialized)) == 0)
                entry.fields.push_back(field);
    m_Classes.push_back(std::move(entry));
}

void SerializableClassList::AddMemberClass(Class* klass, std::string typeName, std::string libraryName, void (*writeMembers)(Object*, SerializationInfo&),
                                           Ref<Object> (*readMembers)(SerializationInfo&))
{
    // The field list stays empty for such a class; WriteClass tells the two sorts apart by whether
    // writeMembers is set.
    SerializableClass entry;
    entry.klass = klass;
    entry.typeName = std::move(typeName);
    entry.libraryName = std::move(libraryName);
    entry.writeMembers = writeMembers;
    entry.readMembers = readMembers;
    m_Classes.push_back(std::move(entry));
}

// The pointer returned by this and the two name searches points into m_Classes, so it holds only
// until another class is added, which may move the entries.
const SerializableClass* SerializableClassList::FindByClass(const Class* klass) const
{
    for (const SerializableClass& entry : m_Classes)
        if (entry.klass == klass)
            return &entry;
    return nullptr;
}

// With the same type name listed under two libraries, the one added first is found.
const SerializableClass* SerializableClassList::FindByName(std::string_view typeName) const
{
    for (const SerializableClass& entry : m_Classes)
        if (entry.typeName == typeName)
            return &entry;
    return nullptr;
}

const SerializableClass* SerializableClassList::FindByNameAndLibrary(std::string_view typeName, std::string_view libraryName) const
{
    for (const SerializableClass& entry : m_Classes)
        if (entry.typeName == typeName && entry.libraryName == libraryName)
            return &entry;
    return nullptr;
}

namespace
{
class StreamBytes
{
public:
    void Byte(uint8_t value) { m_Bytes.push_back(value); }
    void Int32(int32_t value)
    {
        // Shifting the unsigned value fixes the byte order whatever the host's is: 1 becomes 01 00
        // 00 00 and -1 becomes FF FF FF FF.
        const auto bits = static_cast<uint32_t>(value);
        uint8_t* out = Grow(4);
        out[0] = uint8_t(bits);
        out[1] = uint8_t(bits >> 8);
        out[2] = uint8_t(bits >> 16);
        out[3] = uint8_t(bits >> 24);
    }
    // Writes the low size bytes of the value, lowest first; size is at most 8, the width of bits.
    void Bits(uint64_t bits, size_t size)
    {
        uint8_t* out = Grow(size);
        for (size_t i = 0; i < size; ++i)
            out[i] = uint8_t(bits >> (8 * i));
    }
    // Copies bytes in the order memory holds them, unlike Int32 and Bits, which set the order
    // themselves. An empty block is skipped, so data may be null then.
    void Raw(const void* data, size_t size)
    {
        if (size != 0)
            std::memcpy(Grow(size), data, size);
    }
    // The length in 7-bit groups, low group first, then the UTF-8 bytes.
    void Text(std::string_view text)
    {
        Length(text.size());
        Raw(text.data(), text.size());
    }
    // A text of UTF-16 units all below 0x80: each unit is its own byte.
    void AsciiText(const char16_t* chars, size_t length)
    {
        Length(length);
        const size_t start = m_Bytes.size();
        m_Bytes.resize(start + length);
        uint8_t* out = m_Bytes.data() + start;
        for (size_t i = 0; i < length; ++i)
            out[i] = static_cast<uint8_t>(chars[i]);
    }
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    // Room for size more bytes at the end, where they are to be written.
    uint8_t* Grow(size_t size)
    {
        const size_t at = m_Bytes.size();
        // Growing to at least double keeps many small writes cheap, where reserving the exact size
        // could move the bytes on each of them. With 98 of 100 bytes used, 4 more reserve max(200,
        // 102) = 200. The pointer returned holds only until the next write.
        if (m_Bytes.capacity() - at < size)
            m_Bytes.reserve(std::max(m_Bytes.capacity() * 2, at + size));
        m_Bytes.resize(at + size);
        return m_Bytes.data() + at;
    }
    void Length(size_t size)
    {
        // The high bit of a byte says that another follows. 300 is written as AC 02: its low seven
        // bits are 0x2C, marked with 0x80, and 300 >> 7 is 2. The loop tests at its end so that
        // length 0 still writes one zero byte.
        uint32_t length = static_cast<uint32_t>(size);
        do
        {
            uint8_t group = length & 0x7F;
            length >>= 7;
            Byte(length != 0 ? group | 0x80 : group);
        } while (length != 0);
    }

    std::vector<uint8_t> m_Bytes;
};

// One member of a class record as the record declares it.
struct WrittenMember
{
    std::string name;
    MemberKind kind;
    // Is kNone unless kind is kMemberPrimitive; two members of different primitive kinds therefore
    // make different layouts.
    SerializedPrimitive primitive;
    bool operator==(const WrittenMember&) const = default;
};

// The layout a full class record spelled out, under the object id of that record; later objects of
// the class name this id instead of repeating the names and kinds.
struct WrittenLayout
{
    int32_t objectId;
    std::vector<WrittenMember> members;
};

// The id table of the last graph written on this thread, emptied: writing a record of the
// same size again (a save made every so often) then neither grows nor rehashes one. Tables
// past kLargestSpareIdTable slots are not kept.
constexpr size_t kLargestSpareIdTable = 1 << 16;
thread_local BinaryIdTable<const Object*> t_SpareIds;

// The size of the last stream written on this thread for each class of root: a save
// written again is mostly as long as before, so its bytes get their room at once instead
// of growing into it.
thread_local std::unordered_map<const Class*, size_t> t_LastStreamSizes;

// Good for one stream: the ids, layouts and libraries it gathers refer to records already in
// m_Out, and Write moves the bytes out at its end.
class GraphWriter
{
public:
    // Takes the thread's spare table and puts an empty one in its place, so a second writer
    // started during this one's work begins with a table of its own.
    explicit GraphWriter(const SerializableClassList& classes) : m_Classes(classes), m_Ids(std::move(t_SpareIds)) { t_SpareIds = {}; }
    ~GraphWriter()
    {
        // A graph written from inside another's writing (a class that writes itself by
        // saving a graph of its own) leaves the outer writer's table where it was.
        if (m_Ids.SlotCount() <= kLargestSpareIdTable && m_Ids.SlotCount() > t_SpareIds.SlotCount())
        {
            // The old entries must go before the table is passed on: an object of the next graph
            // may lie at an address used in this one and would be written as a reference to a
            // record its stream does not have.
            m_Ids.Clear();
            t_SpareIds = std::move(m_Ids);
        }
    }
    GraphWriter(const GraphWriter&) = delete;
    GraphWriter& operator=(const GraphWriter&) = delete;

    std::vector<uint8_t> Write(Object* root)
    {
        // The reference is held across the whole walk. A nested write may add sizes for other
        // classes meanwhile, but an unordered_map keeps references to its elements valid when it
        // rehashes.
        size_t& lastSize = t_LastStreamSizes[GetObjectClass(root)];
        m_Out.Bytes().reserve(lastSize);
        m_Out.Byte(kSerializedStreamHeader);
        // The root's id is known before it is written: m_NextId starts at 1, and WriteValue
        // numbers the root before anything else can take an id.
        m_Out.Int32(1);
        m_Out.Int32(kHeaderId);
        m_Out.Int32(kMajorVersion);
        m_Out.Int32(kMinorVersion);
        WriteValue(root, 0);
        m_Out.Byte(kMessageEnd);
        lastSize = m_Out.Bytes().size();
        return std::move(m_Out.Bytes());
    }

private:
    // Writes one value record: null, a reference, a boxed primitive, a string, an array or a
    // class. The depth is 0 for the root and grows by one for each array or class around the
    // value.
    void WriteValue(Object* object, int depth)
    {
        if (object == nullptr)
        {
            m_Out.Byte(kObjectNull);
            return;
        }
        Class* klass = GetObjectClass(object);
        // A boxed value whose class has no primitive kind stays kNone here and goes on like any
        // other object, so WriteClass takes it only if its class is listed.
        const SerializedPrimitive boxed = klass->IsValueType() ? SerializedPrimitiveOfClass(klass) : SerializedPrimitive::kNone;
        // Every object but a boxed primitive gets the next id on its first visit and is a
        // reference to it after.
        int32_t id = 0;
        if (boxed == SerializedPrimitive::kNone)
        {
            // The id is entered before the object's members are visited, which is what ends a
            // cycle: a root that holds itself writes 9 and id 1 for that member. The counter moves
            // on only for a first visit.
            const auto [known, first] = m_Ids.FindOrInsert(object, m_NextId);
            if (!first)
            {
                m_Out.Byte(kMemberReference);
                m_Out.Int32(known);
                return;
            }
            id = m_NextId++;
            // An object is known by its address, so it is kept alive until the stream is
            // written: a temporary that a class writing itself hands over would otherwise
            // die in mid-stream, and a later object at its address would be written as a
            // reference to it.
            m_Written.emplace_back(object);
        }
        // Checked after nulls and references have returned, as these do not nest further. With the
        // root at depth 0 and a limit of 64, depths 0 to 63 pass and a new value at depth 64
        // raises.
        if (depth >= BinaryFormatter::kMaxNesting)
            RaiseSerializationException("The object graph is nested more than " + std::to_string(BinaryFormatter::kMaxNesting) + " deep.");
        if (boxed != SerializedPrimitive::kNone)
        {
            m_Out.Byte(kMemberPrimitiveTyped);
            m_Out.Byte(uint8_t(boxed));
            // A boxed primitive has no id, so one box held in two places is written out twice.
            m_Out.Raw(Unbox(object), SerializedPrimitiveSize(boxed));
            return;
        }
        if ((klass->kind & kKindString) != 0)
        {
            m_Out.Byte(kBinaryObjectString);
            m_Out.Int32(id);
            const auto* text = static_cast<const System::String*>(object);
            const char16_t* chars = text->Chars();
            const size_t length = size_t(text->Length());
            // The units are combined with OR, so one pass without branches shows whether any of
            // them reaches 0x80: 0x41 | 0xE9 is 0xE9. An empty string leaves 0 and takes the ASCII
            // path.
            char16_t units = 0;
            for (size_t i = 0; i < length; ++i)
                units |= chars[i];
            if (units < 0x80)
            {
                m_Out.AsciiText(chars, length);  // the usual case
                return;
            }
            // Three bytes per UTF-16 unit is the most UTF-8 needs, since a surrogate pair takes
            // four bytes for two units. The second resize cuts the buffer to the length really
            // written.
            m_Utf8.resize(length * 3);
            m_Utf8.resize(EncodeUtf8(chars, length, m_Utf8.data()));
            m_Out.Text(m_Utf8);
            return;
        }
        if ((klass->kind & kKindArray) != 0)
        {
            WriteArray(static_cast<ArrayObject*>(object), id, klass, depth);
            return;
        }
        WriteClass(object, id, klass, depth);
    }

    void WriteArray(ArrayObject* array, int32_t id, Class* klass, int depth)
    {
        Class* element = klass->elementClass;
        const int32_t length = array->Length();
        if (klass->rank != 1)
            RaiseSerializationException("Arrays of more than one dimension cannot be serialized: " + klass->FullName() + ".");
        // Primitive elements lie side by side in the array, so they go out as one block with no
        // record for each.
        const SerializedPrimitive primitive = element->IsValueType() ? SerializedPrimitiveOfClass(element) : SerializedPrimitive::kNone;
        if (primitive != SerializedPrimitive::kNone)
        {
            m_Out.Byte(kArraySinglePrimitive);
            m_Out.Int32(id);
            m_Out.Int32(length);
            m_Out.Byte(uint8_t(primitive));
            m_Out.Raw(array->Data(), size_t(length) * SerializedPrimitiveSize(primitive));
            return;
        }
        // What remains below is read as a row of object pointers, so value type elements have to
        // be turned away before that.
        if (element->IsValueType())
            RaiseSerializationException("Arrays of " + element->FullName() + " cannot be serialized.");
        if ((element->kind & kKindString) != 0)
        {
            m_Out.Byte(kArraySingleString);
            m_Out.Int32(id);
            m_Out.Int32(length);
        }
        else if (element == ClassOf<Object>())
        {
            m_Out.Byte(kArraySingleObject);
            m_Out.Int32(id);
            m_Out.Int32(length);
        }
        else
        {
            const SerializableClass& listed = Listed(element);
            // May write a library record, so it has to run before the first byte of the array
            // record; otherwise the library would land in the middle of it.
            const int32_t library = LibraryId(listed.libraryName);
            m_Out.Byte(kBinaryArray);
            m_Out.Int32(id);
            m_Out.Byte(kArraySingle);
            m_Out.Int32(1);
            m_Out.Int32(length);
            m_Out.Byte(kMemberClass);
            m_Out.Text(listed.typeName);
            m_Out.Int32(library);
        }
        auto* slots = static_cast<Object**>(array->Data());
        // Each null element is written as its own null record, so the number of records for the
        // elements equals the length.
        for (int32_t i = 0; i < length; ++i)
            WriteValue(slots[i], depth + 1);
    }

    void WriteClass(Object* object, int32_t id, Class* klass, int depth)
    {
        const SerializableClass& listed = Listed(klass);
        if (listed.writeMembers == nullptr)
        {
            WriteFieldClass(object, id, listed, depth);
            return;
        }
        SerializationInfo info;
        // The class hands over all its pairs before any byte of its record is written, because the
        // member count and kinds come ahead of the values.
        listed.writeMembers(object, info);

        // Looked up and used before the member values are written: writing those can add layouts
        // of other classes, which may invalidate the iterator.
        auto layout = m_Layouts.find(klass);
        if (layout != m_Layouts.end() && SameLayout(layout->second.members, info))
        {
            m_Out.Byte(kClassWithId);
            m_Out.Int32(id);
            m_Out.Int32(layout->second.objectId);
        }
        else
        {
            std::vector<WrittenMember> members;
            for (const SerializationInfo::Member& member : info.Members())
                members.push_back(WrittenMember{member.name, KindOf(member.value), member.value.primitive});
            WriteClassRecord(id, listed, members);
            // Only the first layout of a class is remembered. If the first object has null in a
            // member and the second a string, the second is spelled out in full, and a third with
            // null again refers to the first. The members are moved away only after the record is
            // written.
            if (layout == m_Layouts.end())
                m_Layouts.emplace(klass, WrittenLayout{id, std::move(members)});
        }
        for (const SerializationInfo::Member& member : info.Members())
        {
            // Primitive values are bare bytes, as the layout already gives their kinds; any other
            // value is a record of its own.
            if (member.value.primitive != SerializedPrimitive::kNone)
                m_Out.Bits(member.value.bits, SerializedPrimitiveSize(member.value.primitive));
            else
                WriteValue(member.value.object.Get(), depth + 1);
        }
    }

    // A class written field by field: the same record as its name/value pairs would give,
    // read straight from the fields.
    void WriteFieldClass(Object* object, int32_t id, const SerializableClass& listed, int depth)
    {
        // Field offsets count from the start of the object.
        const char* base = reinterpret_cast<const char*>(object);
        // Gives the kind by the same rule as KindOf. For a reference field it depends on the value
        // held now, not on the declared type: a null string field counts as kMemberObject. A value
        // type without a primitive kind raises, before any byte of this object's record is
        // written.
        auto kindOf = [&](const Field& field, SerializedPrimitive& primitive) {
            Class* fieldClass = field.type.klass;
            primitive = SerializedPrimitive::kNone;
            if (fieldClass != nullptr && fieldClass->IsValueType())
            {
                primitive = SerializedPrimitiveOfClass(fieldClass);
                if (primitive == SerializedPrimitive::kNone)
                    RaiseSerializationException("The field " + field.name + " of " + listed.klass->FullName() + " holds a " + fieldClass->FullName() +
                                                ", which cannot be serialized.");
                return kMemberPrimitive;
            }
            const Object* value = *reinterpret_cast<Object* const*>(base + field.offset);
            return value != nullptr && (GetObjectClass(value)->kind & kKindString) != 0 ? kMemberString : kMemberObject;
        };

        auto layout = m_Layouts.find(listed.klass);
        // Names need no comparing here, unlike in SameLayout: both sides come from the same field
        // list, so only the kinds can differ from one object to the next.
        bool same = layout != m_Layouts.end() && layout->second.members.size() == listed.fields.size();
        for (size_t i = 0; same && i < listed.fields.size(); ++i)
        {
            SerializedPrimitive primitive;
            const MemberKind kind = kindOf(*listed.fields[i], primitive);
            same = layout->second.members[i].kind == kind && layout->second.members[i].primitive == primitive;
        }
        if (same)
        {
            m_Out.Byte(kClassWithId);
            m_Out.Int32(id);
            m_Out.Int32(layout->second.objectId);
        }
        else
        {
            std::vector<WrittenMember> members;
            for (const Field* field : listed.fields)
            {
                SerializedPrimitive primitive;
                const MemberKind kind = kindOf(*field, primitive);
                members.push_back(WrittenMember{field->name, kind, primitive});
            }
            WriteClassRecord(id, listed, members);
            if (layout == m_Layouts.end())
                m_Layouts.emplace(listed.klass, WrittenLayout{id, std::move(members)});
        }
        for (const Field* field : listed.fields)
        {
            Class* fieldClass = field->type.klass;
            // The primitive kind cannot be kNone at this point, as kindOf has been run on every
            // field above and would have raised.
            if (fieldClass != nullptr && fieldClass->IsValueType())
                m_Out.Raw(base + field->offset, SerializedPrimitiveSize(SerializedPrimitiveOfClass(fieldClass)));
            else
                WriteValue(*reinterpret_cast<Object* const*>(base + field->offset), depth + 1);
        }
    }

    static MemberKind KindOf(const SerializedValue& value)
    {
        if (value.primitive != SerializedPrimitive::kNone)
            return kMemberPrimitive;
        if (value.object.Get() != nullptr && (GetObjectClass(value.object.Get())->kind & kKindString) != 0)
            return kMemberString;
        return kMemberObject;
    }

    // Compares name, kind and primitive position by position, so the same members in another order
    // count as a different layout. Names matter because writeMembers may hand over other pairs for
    // each object.
    static bool SameLayout(const std::vector<WrittenMember>& members, const SerializationInfo& info)
    {
        if (members.size() != info.Members().size())
            return false;
        for (size_t i = 0; i < members.size(); ++i)
        {
            const SerializationInfo::Member& member = info.Members()[i];
            if (members[i].name != member.name || members[i].kind != KindOf(member.value) || members[i].primitive != member.value.primitive)
                return false;
        }
        return true;
    }

    // Writes the record up to its library id; the caller must follow it with the values in the
    // order of members. The library comes first since it may need a record of its own ahead of
    // this one.
    void WriteClassRecord(int32_t id, const SerializableClass& listed, const std::vector<WrittenMember>& members)
    {
        const int32_t library = LibraryId(listed.libraryName);
        m_Out.Byte(kClassWithMembersAndTypes);
        m_Out.Int32(id);
        m_Out.Text(listed.typeName);
        m_Out.Int32(static_cast<int32_t>(members.size()));
        for (const WrittenMember& member : members)
            m_Out.Text(member.name);
        for (const WrittenMember& member : members)
            m_Out.Byte(member.kind);
        // Of the kinds written here only primitives carry extra data; string and object members
        // add nothing.
        for (const WrittenMember& member : members)
            if (member.kind == kMemberPrimitive)
                m_Out.Byte(uint8_t(member.primitive));
        m_Out.Int32(library);
    }

    // The check that keeps unlisted classes out of a stream: class records and arrays of a
    // particular class both get their names through it.
    const SerializableClass& Listed(const Class* klass) const
    {
        const SerializableClass* listed = m_Classes.FindByClass(klass);
        if (listed == nullptr)
            RaiseSerializationException("The class " + klass->FullName() + " is not one of the serializable classes.");
        return *listed;
    }

    // The id of the library record, written before its first use.
    int32_t LibraryId(const std::string& name)
    {
        if (auto found = m_Libraries.find(name); found != m_Libraries.end())
            return found->second;
        // Libraries share the counter with objects, so no id stands for both. A root of a listed
        // class gets id 1, its library 2, and the first new object among its members 3.
        const int32_t id = m_NextId++;
        m_Libraries.emplace(name, id);
        m_Out.Byte(kBinaryLibrary);
        m_Out.Int32(id);
        m_Out.Text(name);
        return id;
    }

    // Held by reference, so the list has to outlive the writer and stay unchanged while it works.
    const SerializableClassList& m_Classes;
    StreamBytes m_Out;
    int32_t m_NextId = 1;
    BinaryIdTable<const Object*> m_Ids;
    std::vector<Ref<Object>> m_Written;  // every object given an id, alive while it names one
    std::string m_Utf8;  // the text being written, reused
    std::unordered_map<const Class*, WrittenLayout> m_Layouts;
    std::unordered_map<std::string, int32_t> m_Libraries;
};
} // namespace

std::vector<uint8_t> BinaryFormatter::Serialize(Object* root) const
{
    // Comes first because the next check reads the class of root.
    if (root == nullptr)
        Raise(CreateArgumentNullException("graph").Get());
    // A boxed primitive would get no id, while the header always names object 1 as the root.
    if (GetObjectClass(root)->IsValueType())
        RaiseSerializationException("The root of a serialized graph is an object, not a " + GetObjectClass(root)->FullName() + ".");
    // The writer lives only for this statement; its destructor offers the id table back to the
    // thread, also when the walk raises a C++ exception.
    return GraphWriter(m_Classes).Write(root);
}
} // namespace ScriptRuntime
