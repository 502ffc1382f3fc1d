// The reading half of the binary formatter. It reads in two passes: the first walks the
// records and keeps what they say (no script object is made, and a class that is not
// listed is refused as soon as its record names it); the second makes the objects from
// the root down, so that references may point forward to records read later.

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptBinaryFormat.h"
#include "Platform/ScriptRuntime/ScriptBinaryFormatter.h"
#include "Platform/ScriptRuntime/ScriptBinaryIdTable.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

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
using BinaryFormat::kMajorVersion;
using BinaryFormat::kMemberClass;
using BinaryFormat::kMemberObject;
using BinaryFormat::kMemberPrimitive;
using BinaryFormat::kMemberPrimitiveArray;
using BinaryFormat::kMemberPrimitiveTyped;
using BinaryFormat::kMemberReference;
using BinaryFormat::kMemberString;
using BinaryFormat::kMemberSystemClass;
using BinaryFormat::kMessageEnd;
using BinaryFormat::kMinorVersion;
using BinaryFormat::kObjectNull;
using BinaryFormat::kObjectNullMultiple256;
using BinaryFormat::kObjectNullMultiple;
using BinaryFormat::kSerializedStreamHeader;
using BinaryFormat::kSystemClassWithMembersAndTypes;

namespace
{
// Every complaint about the bytes themselves goes through here and ends in a raise, so callers
// need no return after it, and code below a check may rely on what was checked.
[[noreturn]] void RaiseDamaged(const std::string& what)
{
    RaiseSerializationException("The serialized stream is damaged: " + what + ".");
}

// Reads the stream's bytes; any read past the end raises.
class StreamCursor
{
public:
    explicit StreamCursor(std::span<const uint8_t> bytes) : m_Bytes(bytes) {}

    size_t Remaining() const { return m_Bytes.size() - m_Position; }
    uint8_t Byte()
    {
        Need(1);
        return m_Bytes[m_Position++];
    }
    // Going through uint32_t keeps the bit pattern, so the four bytes FF FF FF FF come out as -1.
    // Ids, lengths and counts can therefore be negative, and their users check for it where it
    // matters.
    int32_t Int32() { return static_cast<int32_t>(static_cast<uint32_t>(Bits(4))); }
    // Puts the bytes together lowest first, whatever the byte order of the machine: 01 02 00 00
    // gives 0x0201, which is 513. The size must be at most 8, since a ninth byte would shift past
    // the 64 bits.
    uint64_t Bits(size_t size)
    {
        Need(size);
        uint64_t bits = 0;
        for (size_t i = 0; i < size; ++i)
            bits |= uint64_t(m_Bytes[m_Position + i]) << (8 * i);
        m_Position += size;
        return bits;
    }
    // Hands out a pointer into the stream's own bytes instead of a copy. It is good for as long as
    // the caller of the formatter keeps those bytes, which has to cover both passes.
    const uint8_t* Take(size_t size)
    {
        Need(size);
        const uint8_t* bytes = m_Bytes.data() + m_Position;
        m_Position += size;
        return bytes;
    }
    // A copy, for names that are kept or compared later; the text of string objects uses TextView
    // instead and is copied only when the string is built.
    std::string Text() { return std::string(TextView()); }
    // The text as it stands in the bytes, which outlive the read.
    std::string_view TextView()
    {
        // The length comes in groups of seven bits, lowest first, and the top bit of a byte says
        // that another follows. AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
        uint32_t length = 0;
        for (int group = 0;; ++group)
        {
            if (group == 5)
                RaiseDamaged("a text length runs over five bytes");
            const uint8_t byte = Byte();
            length |= uint32_t(byte & 0x7F) << (7 * group);
            if ((byte & 0x80) == 0)
                break;
        }
        // The first limit lets the length be kept as an int32_t in StreamObject; the second
        // refuses a false length with a message that names it, before Take would raise the general
        // one.
        if (length > 0x7FFFFFFF || length > Remaining())
            RaiseDamaged("a text of " + std::to_string(length) + " bytes is longer than the bytes that remain");
        const uint8_t* bytes = Take(length);
        return std::string_view(reinterpret_cast<const char*>(bytes), length);
    }
    // A count of items of at least minimumBytes each, checked against what remains.
    int32_t Count(const char* what, size_t minimumBytes)
    {
        const int32_t count = Int32();
        // Dividing what remains, rather than multiplying the count, cannot overflow. With 10 bytes
        // left and items of at least 2 bytes, a count of 5 passes and 6 raises, before anything is
        // reserved for them.
        if (count < 0 || size_t(count) > Remaining() / minimumBytes)
            RaiseDamaged(std::string(what) + " of " + std::to_string(count) + " does not fit in the bytes that remain");
        return count;
    }

private:
    void Need(size_t size)
    {
        // Compares with what is left instead of adding to the position, so a huge size cannot wrap
        // around and pass.
        if (size > Remaining())
            RaiseDamaged("it ends inside a record");
    }

    std::span<const uint8_t> m_Bytes;
    size_t m_Position = 0;
};

// The index of each object id in the reader's list. Writers number their objects from one
// up, so ids up to a little past twice the objects seen so far go straight into a list;
// others (a stream's ids are its own to choose) go into the hash table. The list's size
// follows the objects read, never a number the stream states.
class StreamIdIndex
{
public:
    // The pointer leads into one of the two tables and is meant for use at once, since a later
    // Insert can move the entries.
    const int32_t* Find(int32_t id) const
    {
        // An empty place in the list does not mean that the id is unknown: it may have gone into
        // the hash table while the list's limit was still below it, so the search goes on there.
        if (id > 0 && size_t(id) < m_Dense.size() && m_Dense[size_t(id)] >= 0)
            return &m_Dense[size_t(id)];
        return m_Sparse.Find(id);
    }
    // False, with nothing changed, when the id is already there.
    bool Insert(int32_t id, int32_t index)
    {
        // The limit grows with the count. With no objects yet, id 3000 is above 1024 and goes into
        // the hash table; after 1000 objects the limit is 3024 and the same id would go into the
        // list.
        if (id > 0 && size_t(id) <= 2 * m_Count + 1024)
        {
            // At least doubling keeps the total cost of growing in line with the number of ids,
            // and the -1 marks the new places as empty.
            if (size_t(id) >= m_Dense.size())
                m_Dense.resize(std::max(size_t(id) + 1, 2 * m_Dense.size()), -1);
            // The hash table must be asked as well, because an id now under the limit may have
            // been filed there earlier. Without this, a repeated id could be accepted and would
            // hide the first object.
            if (m_Dense[size_t(id)] >= 0 || m_Sparse.Find(id) != nullptr)
                return false;
            m_Dense[size_t(id)] = index;
        }
        else if (Find(id) != nullptr || !m_Sparse.Insert(id, index))
            return false;
        ++m_Count;
        return true;
    }

private:
    std::vector<int32_t> m_Dense;  // -1: no such id
    BinaryIdTable<int32_t> m_Sparse;
    size_t m_Count = 0;
};

// A member or element as the stream holds it: a primitive, null, or an object by id.
struct StreamValue
{
    // The value's bytes with the lowest first, widened with zeros to 64 bits.
    uint64_t bits = 0;
    int32_t id = 0;  // 0: null
    SerializedPrimitive primitive = SerializedPrimitive::kNone;
};

// What a class record says about its members, kept once and shared by every later object that
// names that record. The names, kinds and primitives run in parallel: entry i of each describes
// member i.
struct ReadLayout
{
    const SerializableClass* listed = nullptr;
    std::vector<std::string> names;
    std::vector<MemberKind> kinds;
    // kNone for members whose kind carries no primitive type.
    std::vector<SerializedPrimitive> primitives;
    // For classes read field by field: the member of each listed field, or -1; filled on
    // the first object built with this layout.
    std::vector<int32_t> fieldMembers;
    bool fieldMembersReady = false;
};

// Kept small: a save holds thousands of objects, each one of these in the first pass.
struct StreamObject
{
    enum Kind : uint8_t
    {
        kString,
        kClass,
        kArray,
    };
    Kind kind = kString;
    // For arrays this also tells the two storage forms apart: with kNone the elements are in the
    // value list, otherwise they are raw values at bytes.
    SerializedPrimitive elementPrimitive = SerializedPrimitive::kNone;
    int32_t length = 0;              // elements of arrays, bytes of strings
    const uint8_t* bytes = nullptr;  // the text of strings and the values of arrays of primitives, inside the stream's bytes
    ReadLayout* layout = nullptr;    // classes
    Class* elementClass = nullptr;   // arrays
    // Members of classes (one per layout name) and elements of other arrays (length):
    // values of the reader's value list from first.
    size_t firstValue = 0;
};

// Reads one stream, once: the cursor, the id index and the build states are not set back, so each
// read needs a reader of its own. The bytes and the class list are only referred to and must
// outlive it.
class GraphReader
{
public:
    GraphReader(std::span<const uint8_t> bytes, const SerializableClassList& classes, LibraryMatch match)
        : m_In(bytes), m_Classes(classes), m_Match(match), m_ElementBudget(bytes.size())
    {
        // A guess from the stream's size, so that a large save does not grow the lists
        // many times over; they grow past it where the stream holds more.
        m_Objects.reserve(bytes.size() / 24);
        m_Values.reserve(bytes.size() / 24);
    }

    Ref<Object> Read()
    {
        if (m_In.Byte() != kSerializedStreamHeader)
            RaiseDamaged("it does not start with a header record");
        // Only kept here; whether the stream holds such an object is found out by Build, once all
        // records have been read.
        const int32_t rootId = m_In.Int32();
        m_In.Int32();  // the header id, which nothing refers to
        const int32_t major = m_In.Int32();
        const int32_t minor = m_In.Int32();
        if (major != kMajorVersion || minor != kMinorVersion)
            RaiseDamaged("its version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
        // Objects at this level are filed under their ids and reached only by reference or as the
        // root. The loop ends at the end record alone: a stream without one raises when the next
        // byte is missing, and bytes after it are not looked at.
        for (;;)
        {
            const uint8_t type = m_In.Byte();
            if (type == kMessageEnd)
                break;
            if (type == kBinaryLibrary)
                ReadLibrary();
            else if (IsObjectRecord(type))
                ReadObjectRecord(type, 0);
            else
                RaiseDamaged("a record of type " + std::to_string(type) + " stands outside any object");
        }
        // Sized once, when the number of objects is final, so entry i of both lists belongs to
        // object i and no entry moves while Build recurses.
        m_Built.resize(m_Objects.size());
        m_State.resize(m_Objects.size(), kNotBuilt);
        // Build hands out an uncounted pointer, so the result must take its own hold before the
        // reader and its list of built objects go away.
        return Ref<Object>(Build(rootId, 0));
    }

private:
    // The middle state is what makes cycles visible: it marks an object whose members are being
    // built further up the call stack.
    enum BuildState : uint8_t
    {
        kNotBuilt,
        kBuilding,
        kBuilt,
    };

    static bool IsObjectRecord(uint8_t type)
    {
        switch (type)
        {
            case kClassWithId:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes:
            case kBinaryObjectString:
            case kBinaryArray:
            case kArraySinglePrimitive:
            case kArraySingleObject:
            case kArraySingleString: return true;
            default: return false;
        }
    }

    void ReadLibrary()
    {
        const int32_t id = m_In.Int32();
        std::string name = m_In.Text();
        // emplace leaves an existing entry alone and reports it, so a second declaration cannot
        // change the library of an id already in use.
        if (!m_Libraries.emplace(id, std::move(name)).second)
            RaiseDamaged("the library id " + std::to_string(id) + " is declared twice");
    }

    const std::string& Library(int32_t id) const
    {
        auto found = m_Libraries.find(id);
        if (found == m_Libraries.end())
            RaiseDamaged("a class names the library id " + std::to_string(id) + ", which no library record declared");
        return found->second;
    }

    // The gate for class names that decide what gets made: it runs in the first pass, for class
    // records and for the element classes of arrays. A class record without a library is looked up
    // by name alone, whatever the match setting. The result points into the class list, and
    // layouts keep that pointer.
    const SerializableClass& Resolve(const std::string& typeName, const std::string* libraryName) const
    {
        const SerializableClass* listed = m_Match == LibraryMatch::kNameAlone || libraryName == nullptr
                                              ? m_Classes.FindByName(typeName)
                                              : m_Classes.FindByNameAndLibrary(typeName, *libraryName);
        if (listed == nullptr)
            RaiseSerializationException("The serialized stream names the class '" + typeName + (libraryName != nullptr ? "' of the library '" + *libraryName : std::string()) +
                                        "', which is not one of the classes that can be read.");
        return *listed;
    }

    // A boolean is stored as one byte; any byte but 0 reads as true, so the field it lands
    // in only ever holds 0 or 1.
    uint64_t PrimitiveBits(SerializedPrimitive kind)
    {
        const uint64_t bits = m_In.Bits(SerializedPrimitiveSize(kind));
        return kind == SerializedPrimitive::kBoolean ? uint64_t(bits != 0) : bits;
    }

    static SerializedPrimitive PrimitiveKind(uint8_t code)
    {
        const auto kind = static_cast<SerializedPrimitive>(code);
        // A size of 0 marks a kind that has no fixed size to read. Refusing it here matters later,
        // since ReadPrimitiveArray divides by the size.
        if (SerializedPrimitiveSize(kind) == 0)
            RaiseDamaged("the primitive kind " + std::to_string(code) + " is not one that can be read");
        return kind;
    }

    // Files the object under its id; the id must be new and not zero.
    size_t NewObject(int32_t id, const StreamObject& object)
    {
        if (id == 0)
            RaiseDamaged("an object has the id 0");
        const size_t index = m_Objects.size();
        // Index and list go together: the index stored is the place the object takes in the
        // push_back below, so nothing may be added to the list in between.
        if (!m_Index.Insert(id, static_cast<int32_t>(index)))
            RaiseDamaged("the object id " + std::to_string(id) + " is used twice");
        m_Objects.push_back(object);
        return index;
    }

    // Reads the record whose type byte has just been taken, with everything nested in it, and
    // returns the object's id, which the parent stores as its value. A nested record and a
    // reference to a record elsewhere thus look the same to the second pass.
    int32_t ReadObjectRecord(uint8_t type, int depth)
    {
        // Each nested record takes a few more calls on the stack, so the limit keeps a deeply
        // nested stream from using it up. Records outside any object start at 0, and ReadValue
        // adds one for each level.
        if (depth > BinaryFormatter::kMaxNesting)
            RaiseDamaged("its records nest more than " + std::to_string(BinaryFormatter::kMaxNesting) + " deep");
        switch (type)
        {
            case kBinaryObjectString:
            {
                const int32_t id = m_In.Int32();
                StreamObject object;
                const std::string_view text = m_In.TextView();
                object.bytes = reinterpret_cast<const uint8_t*>(text.data());
                object.length = static_cast<int32_t>(text.size());
                NewObject(id, object);
                return id;
            }
            case kClassWithId:
            {
                const int32_t id = m_In.Int32();
                const int32_t metadataId = m_In.Int32();
                // The id is that of an earlier class record, not of just any object. A record that
                // itself shares a layout adds no entry, so it cannot be named here.
                auto layout = m_Layouts.find(metadataId);
                if (layout == m_Layouts.end())
                    RaiseDamaged("an object shares the layout of record " + std::to_string(metadataId) + ", which is not an earlier class record");
                return ReadClassValues(id, layout->second, depth);
            }
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes: return ReadClassRecord(type, depth);
            case kArraySinglePrimitive:
            {
                const int32_t id = m_In.Int32();
                const int32_t length = m_In.Int32();
                return ReadPrimitiveArray(id, length, PrimitiveKind(m_In.Byte()));
            }
            case kArraySingleObject:
            case kArraySingleString:
            {
                const int32_t id = m_In.Int32();
                const int32_t length = m_In.Int32();
                return ReadReferenceArray(id, length, type == kArraySingleString ? ClassOf<System::String>() : ClassOf<Object>(), depth);
            }
            case kBinaryArray: return ReadBinaryArray(depth);
            default: RaiseDamaged("the record type " + std::to_string(type) + " is not one that can be read");
        }
    }

    int32_t ReadClassRecord(uint8_t type, int depth)
    {
        const int32_t id = m_In.Int32();
        const std::string typeName = m_In.Text();
        // The check comes before the lists are reserved, so their size is bounded by the bytes
        // that are really there.
        const int32_t count = m_In.Count("a member count", 2);  // a name and a kind at least
        ReadLayout layout;
        layout.names.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            layout.names.push_back(m_In.Text());
        // The stream holds all names, then all kinds, then the extra data of those kinds that have
        // some, then the library id. Hence a loop for each part, and even data that is not used
        // must be read to keep the position right.
        for (int32_t i = 0; i < count; ++i)
        {
            const uint8_t kind = m_In.Byte();
            if (kind > kMemberPrimitiveArray)
                RaiseDamaged("the member kind " + std::to_string(kind) + " is not one that can be read");
            layout.kinds.push_back(static_cast<MemberKind>(kind));
        }
        layout.primitives.assign(size_t(count), SerializedPrimitive::kNone);
        for (int32_t i = 0; i < count; ++i)
            switch (layout.kinds[size_t(i)])
            {
                case kMemberPrimitive:
                case kMemberPrimitiveArray: layout.primitives[size_t(i)] = PrimitiveKind(m_In.Byte()); break;
                case kMemberSystemClass: m_In.Text(); break;
                case kMemberClass:
                    m_In.Text();
                    // Called for its check alone: the library must have been declared. The names
                    // of member classes are not resolved, because the record of the object that a
                    // member holds names its own class.
                    Library(m_In.Int32());
                    break;
                default: break;
            }
        const std::string* library = nullptr;
        if (type == kClassWithMembersAndTypes)
            library = &Library(m_In.Int32());
        layout.listed = &Resolve(typeName, library);
        // Stored before the values are read, so that an object nested in this one can already
        // share the layout, as the second node of a linked list does. The reference passed on
        // stays good when nested class records add entries, since unordered_map does not move its
        // elements.
        auto stored = m_Layouts.emplace(id, std::move(layout));
        if (!stored.second)
            RaiseDamaged("the object id " + std::to_string(id) + " is used twice");
        return ReadClassValues(id, stored.first->second, depth);
    }

    int32_t ReadClassValues(int32_t id, ReadLayout& layout, int depth)
    {
        StreamObject object;
        object.kind = StreamObject::kClass;
        object.layout = &layout;
        object.firstValue = m_Values.size();
        // All members get their places first, so they stand side by side. An object of 3 members
        // starting at 10 owns 10 to 12, and an object nested in its first member gets its places
        // from 13 on.
        m_Values.resize(object.firstValue + layout.names.size());
        const size_t first = object.firstValue;
        // Filed before its members are read, so a nested record that repeats the id is refused.
        NewObject(id, object);
        // By index: reading a nested record grows the list.
        for (size_t i = 0; i < layout.names.size(); ++i)
        {
            // A primitive member has no record type in front of it: the layout has already told
            // its kind, and the bare value follows. Members of the other kinds start with a record
            // type, and the declared kind is not compared with what arrives.
            if (layout.kinds[i] == kMemberPrimitive)
            {
                m_Values[first + i].primitive = layout.primitives[i];
                m_Values[first + i].bits = PrimitiveBits(layout.primitives[i]);
            }
            else
            {
                const StreamValue value = ReadValue(depth, nullptr);
                m_Values[first + i] = value;
            }
        }
        return id;
    }

    void SpendElements(int32_t length)
    {
        // Runs of nulls let a few bytes stand for many elements: all arrays together hold
        // no more elements than the stream has bytes.
        if (length < 0 || size_t(length) > m_ElementBudget)
            RaiseDamaged("an array of " + std::to_string(length) + " elements is longer than the stream could fill");
        m_ElementBudget -= size_t(length);
    }

    int32_t ReadPrimitiveArray(int32_t id, int32_t length, SerializedPrimitive kind)
    {
        const size_t size = SerializedPrimitiveSize(kind);
        // The division keeps length times size from overflowing, so the product passed to Take
        // below is known to fit.
        if (length < 0 || size_t(length) > m_In.Remaining() / size)
            RaiseDamaged("an array of " + std::to_string(length) + " values does not fit in the bytes that remain");
        StreamObject object;
        object.kind = StreamObject::kArray;
        object.elementClass = ClassOfSerializedPrimitive(kind);
        object.elementPrimitive = kind;
        object.length = length;
        // The values stay where they are and are copied once, when BuildArray has an array to put
        // them in.
        object.bytes = m_In.Take(size_t(length) * size);
        NewObject(id, object);
        return id;
    }

    int32_t ReadReferenceArray(int32_t id, int32_t length, Class* elementClass, int depth)
    {
        SpendElements(length);
        StreamObject object;
        object.kind = StreamObject::kArray;
        object.elementClass = elementClass;
        object.length = length;
        object.firstValue = m_Values.size();
        // The new places are null as constructed, so a run of nulls needs no writing, only a step
        // forward.
        m_Values.resize(object.firstValue + size_t(length));
        const size_t first = object.firstValue;
        NewObject(id, object);
        for (int32_t i = 0; i < length;)
        {
            int32_t nulls = 0;
            const StreamValue value = ReadValue(depth, &nulls);
            if (nulls == 0)
            {
                m_Values[first + size_t(i++)] = value;
                continue;
            }
            // Runs must fit the array exactly. With length 5, a value, a run of 3 and a value take
            // i from 0 to 1, 4 and 5; a run of 5 after the first value would raise, because only 4
            // elements are left.
            if (nulls < 0 || nulls > length - i)
                RaiseDamaged("a run of " + std::to_string(nulls) + " nulls runs past its array's end");
            i += nulls;
        }
        return id;
    }

    int32_t ReadBinaryArray(int depth)
    {
        const int32_t id = m_In.Int32();
        const uint8_t shape = m_In.Byte();
        const int32_t rank = m_In.Int32();
        // Refused before the length is read, since arrays of other shapes are laid out differently
        // from here on.
        if (shape != kArraySingle || rank != 1)
            RaiseDamaged("an array has the shape " + std::to_string(shape) + " of rank " + std::to_string(rank) + "; only arrays of one dimension can be read");
        const int32_t length = m_In.Int32();
        const uint8_t kind = m_In.Byte();
        // The kind chooses the extra data that follows, and then the same two readers as for the
        // short array records do the rest.
        switch (kind)
        {
            case kMemberPrimitive: return ReadPrimitiveArray(id, length, PrimitiveKind(m_In.Byte()));
            case kMemberString: return ReadReferenceArray(id, length, ClassOf<System::String>(), depth);
            case kMemberObject: return ReadReferenceArray(id, length, ClassOf<Object>(), depth);
            case kMemberSystemClass:
            {
                const std::string typeName = m_In.Text();
                return ReadReferenceArray(id, length, Resolve(typeName, nullptr).klass, depth);
            }
            case kMemberClass:
            {
                const std::string typeName = m_In.Text();
                const std::string& library = Library(m_In.Int32());
                return ReadReferenceArray(id, length, Resolve(typeName, &library).klass, depth);
            }
            default: RaiseDamaged("an array of element kind " + std::to_string(kind) + " cannot be read");
        }
    }

    // One member value or array element. Runs of nulls are taken only where nulls points
    // (inside arrays), which then receives their count.
    StreamValue ReadValue(int depth, int32_t* nulls)
    {
        uint8_t type = m_In.Byte();
        // Library records may stand in front of the value that needs them. They are no value
        // themselves, so any number of them is taken in before the type that counts.
        while (type == kBinaryLibrary)
        {
            ReadLibrary();
            type = m_In.Byte();
        }
        StreamValue value;
        switch (type)
        {
            case kObjectNull: return value;
            case kObjectNullMultiple256:
            case kObjectNullMultiple:
                if (nulls == nullptr)
                    RaiseDamaged("a run of nulls stands outside an array");
                *nulls = type == kObjectNullMultiple256 ? m_In.Byte() : m_In.Int32();
                // The array reader takes a count of 0 to mean that one ordinary value was read, so
                // an empty run would be mistaken for a null element.
                if (*nulls == 0)
                    RaiseDamaged("a run of nulls is empty");
                return value;
            case kMemberReference:
                // The id may belong to a record still to come, so it is not looked up here; Build
                // raises if it turns out to be missing.
                value.id = m_In.Int32();
                if (value.id == 0)
                    RaiseDamaged("a reference points to the id 0");
                return value;
            // A primitive in a place that could hold any object. It names its own type, and the
            // second pass boxes it or copies it into a field of that type.
            case kMemberPrimitiveTyped:
                value.primitive = PrimitiveKind(m_In.Byte());
                value.bits = PrimitiveBits(value.primitive);
                return value;
            default:
                if (!IsObjectRecord(type))
                    RaiseDamaged("the record type " + std::to_string(type) + " cannot stand for a value");
                value.id = ReadObjectRecord(type, depth + 1);
                return value;
        }
    }

    // The second pass: the objects, from the root down. The object built stays held by
    // the reader's list of built objects, so it is handed out uncounted.
    Object* Build(int32_t id, int depth)
    {
        const int32_t* found = m_Index.Find(id);
        if (found == nullptr)
            RaiseDamaged("it refers to the object id " + std::to_string(id) + ", which it does not hold");
        const size_t index = size_t(*found);
        // An object referred to twice is built once, so both places share it. One still being
        // built is handed out too if it already exists: when A holds B and B points back to A, B
        // receives the unfinished A, and the cycle closes.
        if (m_State[index] == kBuilt || (m_State[index] == kBuilding && m_Built[index].Get() != nullptr))
            return m_Built[index].Get();
        // Only classes made by readMembers get here: their object does not exist until all their
        // members do, so a way back to them has nothing to point at. Arrays and classes read field
        // by field file their object before going deeper, and strings go no deeper.
        if (m_State[index] == kBuilding)
            RaiseDamaged("an object of " + m_Objects[index].layout->listed->klass->FullName() + " contains itself");
        // Needed besides the limit on records, because references can chain objects whose records
        // are not nested at all, such as a long list written one node after another.
        if (depth > BinaryFormatter::kMaxNesting)
            RaiseDamaged("its objects nest more than " + std::to_string(BinaryFormatter::kMaxNesting) + " deep");
        // Must be set before anything below recurses; without it a cycle would run until the depth
        // limit instead of being recognised.
        m_State[index] = kBuilding;
        const StreamObject& object = m_Objects[index];
        switch (object.kind)
        {
            case StreamObject::kString:
                m_Built[index] = System::String::New(std::string_view(reinterpret_cast<const char*>(object.bytes), size_t(object.length)));
                break;
            case StreamObject::kArray: BuildArray(index, depth); break;
            case StreamObject::kClass:
                if (object.layout->listed->readMembers != nullptr)
                    BuildMemberClass(index, depth);
                else
                    BuildFieldClass(index, depth);
                break;
        }
        m_State[index] = kBuilt;
        return m_Built[index].Get();
    }

    // A value as an object: a boxed primitive (held by `boxed`), null or a built object.
    Object* BuildValue(const StreamValue& value, int depth, Ref<Object>& boxed)
    {
        if (value.primitive != SerializedPrimitive::kNone)
        {
            // The box is in no list of the reader, so the caller's variable is what holds it until
            // it has been stored.
            boxed = Ref<Object>(Box(ClassOfSerializedPrimitive(value.primitive), &value.bits));
            return boxed.Get();
        }
        if (value.id == 0)
            return nullptr;
        return Build(value.id, depth);
    }

    static bool Fits(const Object* object, Class* type)
    {
        // Null fits everywhere, and so does any object where the wanted class is Object or not
        // known. The callers' messages count on this: when the answer is no, the object is not
        // null and its class can be named.
        if (object == nullptr || type == nullptr || type == ClassOf<Object>())
            return true;
        Class* klass = GetObjectClass(object);
        return klass == type || IsSubclassOf(klass, type);
    }

    void BuildArray(size_t index, int depth)
    {
        const StreamObject& object = m_Objects[index];
        Ref<ArrayObject> array(AllocateArray(object.elementClass, object.length));
        // Filed before the elements are built, so that an element can refer back to its array.
        m_Built[index] = array;
        if (object.elementPrimitive != SerializedPrimitive::kNone)
        {
            // memcpy needs valid pointers even for zero bytes, so empty arrays skip it.
            if (object.length != 0)
                std::memcpy(array->Data(), object.bytes, size_t(object.length) * SerializedPrimitiveSize(object.elementPrimitive));
            // The block copy went past PrimitiveBits, so booleans are brought to 0 or 1 here:
            // bytes 0, 5, 1 become 0, 1, 1.
            if (object.elementPrimitive == SerializedPrimitive::kBoolean)
            {
                auto* flags = static_cast<uint8_t*>(array->Data());
                for (size_t i = 0; i < size_t(object.length); ++i)
                    flags[i] = flags[i] != 0 ? 1 : 0;
            }
            return;
        }
        auto* slots = static_cast<Object**>(array->Data());
        for (size_t i = 0; i < size_t(object.length); ++i)
        {
            // One for each element, alive until the end of its turn, which is after the slot has
            // been set.
            Ref<Object> boxed;
            Object* element = BuildValue(m_Values[object.firstValue + i], depth + 1, boxed);
            // Checked before storing, since the slots are plain object pointers and would take an
            // object of the wrong class without complaint.
            if (!Fits(element, object.elementClass))
                RaiseDamaged("an array of " + object.elementClass->FullName() + " holds a " + GetObjectClass(element)->FullName());
            StoreReference(&slots[i], element);
        }
    }

    // For classes with a function of their own that makes the object from named members. Here the
    // members come first and the object last, the reverse of BuildFieldClass.
    void BuildMemberClass(size_t index, int depth)
    {
        const StreamObject& object = m_Objects[index];
        const SerializableClass& listed = *object.layout->listed;
        SerializationInfo info;
        info.Reserve(object.layout->names.size());
        for (size_t i = 0; i < object.layout->names.size(); ++i)
        {
            const StreamValue& value = m_Values[object.firstValue + i];
            SerializedValue member;
            member.primitive = value.primitive;
            member.bits = value.bits;
            // Primitives are passed on as bits without a box. A null member has neither a
            // primitive nor an object, but is still added, so that the function can tell null from
            // absent.
            if (member.primitive == SerializedPrimitive::kNone && value.id != 0)
                member.object = Ref<Object>(Build(value.id, depth + 1));
            info.AddMember(object.layout->names[i], std::move(member));
        }
        Ref<Object> built = listed.readMembers(info);
        // The class is checked because the places that will hold the result are chosen by what the
        // stream's record named, not by what the function returned.
        if (built.Get() == nullptr || !Fits(built.Get(), listed.klass))
            RaiseSerializationException("Reading a " + listed.klass->FullName() + " gave no object of that class.");
        m_Built[index] = std::move(built);
    }

    // Fills the listed fields straight into the object's memory. The loop runs over the fields,
    // not over the stream's members, so a member that no listed field asks for is passed over, and
    // the order in the stream does not matter.
    void BuildFieldClass(size_t index, int depth)
    {
        const StreamObject& object = m_Objects[index];
        const SerializableClass& listed = *object.layout->listed;
        // Filed while its fields are still empty, so that objects further down can refer back to
        // it.
        m_Built[index] = Ref<Object>(AllocateObject(listed.klass));
        Object* built = m_Built[index].Get();
        const std::vector<int32_t>& fieldMembers = FieldMembers(*object.layout);
        for (size_t fieldIndex = 0; fieldIndex < listed.fields.size(); ++fieldIndex)
        {
            const Field* field = listed.fields[fieldIndex];
            if (fieldMembers[fieldIndex] < 0)
                continue;  // a field the writer did not have keeps its zero
            const StreamValue& value = m_Values[object.firstValue + size_t(fieldMembers[fieldIndex])];
            char* address = reinterpret_cast<char*>(built) + field->offset;
            Class* fieldClass = field->type.klass;
            const SerializedPrimitive wanted = fieldClass != nullptr && fieldClass->IsValueType() ? SerializedPrimitiveOfClass(fieldClass) : SerializedPrimitive::kNone;
            if (wanted != SerializedPrimitive::kNone || (fieldClass != nullptr && fieldClass->IsValueType()))
            {
                // The types must be the same; nothing is converted. A 32-bit integer for a 64-bit
                // field raises, as does a null for any primitive field, and a field of a value
                // type that is not one of the primitives cannot be filled at all.
                if (value.primitive != wanted || wanted == SerializedPrimitive::kNone)
                    RaiseDamaged("the member " + field->name + " of " + listed.klass->FullName() + " does not hold the field's type");
                // Copies just the field's own width from the start of bits, where a little-endian
                // machine keeps the low bytes.
                std::memcpy(address, &value.bits, SerializedPrimitiveSize(wanted));
                continue;
            }
            Ref<Object> boxed;
            Object* element = BuildValue(value, depth + 1, boxed);
            if (!Fits(element, fieldClass))
                RaiseDamaged("the member " + field->name + " of " + listed.klass->FullName() + " holds a " + GetObjectClass(element)->FullName());
            StoreReference(reinterpret_cast<Object**>(address), element);
        }
    }

    // The first member of each listed field's name.
    static const std::vector<int32_t>& FieldMembers(ReadLayout& layout)
    {
        // The names are compared once for each layout, not for each object. The result runs
        // parallel to the listed fields: fields a, b, c and stream members c, a give 1, -1, 0.
        if (!layout.fieldMembersReady)
        {
            for (const Field* field : layout.listed->fields)
            {
                int32_t member = -1;
                for (size_t i = 0; i < layout.names.size() && member < 0; ++i)
                    if (layout.names[i] == field->name)
                        member = static_cast<int32_t>(i);
                layout.fieldMembers.push_back(member);
            }
            layout.fieldMembersReady = true;
        }
        return layout.fieldMembers;
    }

    StreamCursor m_In;
    const SerializableClassList& m_Classes;
    LibraryMatch m_Match;
    // Starts as the number of bytes in the stream and only goes down, as SpendElements takes from
    // it.
    size_t m_ElementBudget;
    std::unordered_map<int32_t, std::string> m_Libraries;
    // Layouts keep their addresses: objects point at them.
    std::unordered_map<int32_t, ReadLayout> m_Layouts;
    // Leads from a stream id to the place in the lists of objects, built objects and states, which
    // share one numbering.
    StreamIdIndex m_Index;
    std::vector<StreamObject> m_Objects;
    // The members and elements of all objects in one list; each object owns an unbroken stretch of
    // it.
    std::vector<StreamValue> m_Values;
    // Holds a count on each object until the reader goes away, which is what makes the uncounted
    // pointers from Build usable in the meantime.
    std::vector<Ref<Object>> m_Built;
    std::vector<BuildState> m_State;
};
} // namespace

Ref<Object> BinaryFormatter::Deserialize(std::span<const uint8_t> bytes) const
{
    // The reader lives for this one expression. The Ref returned keeps the root, while objects
    // that the root does not lead to are released with the reader's list.
    return GraphReader(bytes, m_Classes, m_Match).Read();
}
} // namespace ScriptRuntime
