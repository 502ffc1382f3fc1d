/*
 * Positions a reader on each field a class asks for, using the stored type tree to work out where
 * its bytes lie. BeginField pushes a record for the node it finds and EndField pops it, so a
 * lookup searches the children of the innermost open field. BeginArray adds a second stack that
 * counts elements, because one tree node stands for all elements of an array. Two global tables,
 * filled by the Register functions, supply type converters and former field names.
 */
#include "Runtime/Serialization/CheckedReadTransfer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/StreamingInfo.h"

namespace
{
const uint32_t kAlignFlags = kTypeTreeAlignBytesFlag | kTypeTreeAnyChildUsesAlignBytesFlag;
const int32_t kNoCachedElement = 0x7fffffff;

// True when each stored value of the node takes the same number of bytes, so an element's position
// can be computed by multiplication. Alignment breaks that, as the padding depends on where a
// value starts.
bool IsFixedWithoutAlignment(const TypeTreeNode& node)
{
    return node.m_ByteSize != -1 && (node.m_MetaFlag & kAlignFlags) == 0;
}

uint64_t AlignPosition(uint64_t position)
{
    // Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
    return (position + 3) & ~uint64_t(3);
}

// The fewest bytes one stored value of the node takes: its fixed size, else an array's
// count, else the sum of its children's.
uint64_t MinimumStoredSize(const TypeTreeIterator& node)
{
    const TypeTreeNode& stored = node.GetNode();
    if (stored.m_ByteSize != -1)
        return static_cast<uint32_t>(stored.m_ByteSize);
    if (stored.IsArray())
        return 4;
    uint64_t size = 0;
    for (TypeTreeIterator child = node.FirstChild(); child.IsValid(); child = child.NextSibling())
        size += MinimumStoredSize(child);
    return size;
}

// Whether `count` stored elements of the node can lie in `available` bytes. Every element
// counts as at least one byte, so even elements without data cannot make a container
// longer than the bytes left.
bool StoredCountFits(int32_t count, const TypeTreeIterator& element, uint64_t available)
{
    if (count < 0)
        return false;
    // Dividing avoids the overflow that count times size could have. With 4-byte elements and 10
    // bytes left, 10 / 4 is 2, so a count of 3 is refused.
    const uint64_t elementSize = element.IsValid() ? std::max<uint64_t>(MinimumStoredSize(element), 1) : 1;
    return static_cast<uint64_t>(count) <= available / elementSize;
}
} // namespace

CheckedReadTransfer::CheckedReadTransfer() : m_Fields(kMemTempAlloc), m_Arrays(kMemTempAlloc)
{
    m_Fields.reserve(64);
    m_Arrays.reserve(64);
}

// Prepares the lookup state only; the reader has to be opened separately, as Init does. A class
// name or former names set earlier are kept.
void CheckedReadTransfer::Setup(const TypeTreeIterator& storedRoot, uint64_t dataStart, uint64_t dataSize, int options, MemLabelId label)
{
    m_StoredRoot = storedRoot;
    m_DataStart = dataStart;
    m_DataSize = dataSize;
    m_Options = options;
    m_Label = label;
    m_Fields.clear();
    m_Arrays.clear();
    m_DidReadLastField = false;
}

void CheckedReadTransfer::Init(CacheReaderBase& provider, const TypeTreeIterator& storedRoot, uint64_t dataStart, uint64_t dataSize, int options)
{
    Setup(storedRoot, dataStart, dataSize, options, kMemDefault);
    m_Reader.Init(provider, dataStart, dataSize);
}

TypeTreeIterator CheckedReadTransfer::GetCurrentStoredNode() const
{
    return m_Fields.empty() ? TypeTreeIterator() : m_Fields.back().stored;
}

uint64_t CheckedReadTransfer::GetCurrentPosition() const
{
    return m_Fields.empty() ? m_DataStart : m_Fields.back().position;
}

uint64_t CheckedReadTransfer::GetRemainingInObject() const
{
    const uint64_t position = GetCurrentPosition();
    // A position can lie past the object's end, where the unsigned subtraction would wrap to a
    // huge number.
    return position < ObjectEnd() ? ObjectEnd() - position : 0;
}

// Walks the stored tree to find where a field ends, reading only array counts from the stream. For
// an array of three 4-byte ints at 100, the count takes 4 bytes and the elements 12, so the result
// is 116.
uint64_t CheckedReadTransfer::SkipStoredField(const TypeTreeIterator& node, uint64_t position)
{
    const TypeTreeNode& stored = node.GetNode();
    if (stored.m_ByteSize == -1 || (stored.m_MetaFlag & kTypeTreeAnyChildUsesAlignBytesFlag))
    {
        if (stored.IsArray())
        {
            const int32_t count = ReadAtPosition<int32_t>(position);
            position += 4;
            const TypeTreeIterator sizeNode = node.FirstChild();
            const TypeTreeIterator element = sizeNode.IsValid() ? sizeNode.NextSibling() : TypeTreeIterator();
            // A stored count whose elements cannot fit in the bytes left is not real data.
            if (!StoredCountFits(count, element, position <= ObjectEnd() ? ObjectEnd() - position : 0))
            {
                // The mark stops the element loops, and the end position leaves no bytes for the
                // fields that follow.
                m_Reader.MarkOutOfBounds();
                return ObjectEnd();
            }
            if (element.IsValid() && count > 0)
            {
                if (IsFixedWithoutAlignment(element.GetNode()))
                    position += static_cast<uint64_t>(count) * static_cast<uint64_t>(element.GetNode().m_ByteSize);
                else
                {
                    for (int32_t i = 0; i < count && position <= ObjectEnd() && !m_Reader.IsOutOfBounds(); ++i)
                        position = SkipStoredField(element, position);
                }
            }
        }
        else
        {
            for (TypeTreeIterator child = node.FirstChild(); child.IsValid(); child = child.NextSibling())
                position = SkipStoredField(child, position);
        }
    }
    else
        position += static_cast<uint64_t>(static_cast<uint32_t>(stored.m_ByteSize));
    // Padding comes after the field's data. Five 1-byte elements at 100 end at 109 with their
    // count, and the align flag moves the next field to 112.
    if (stored.m_MetaFlag & kTypeTreeAlignBytesFlag)
        position = AlignPosition(position);
    return position;
}

namespace
{
bool IsAmongFormerNames(const char* storedName, const char* const* names, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (names[i] != nullptr && std::strcmp(storedName, names[i]) == 0)
            return true;
    return false;
}
} // namespace

// Finds the named child of the open field, pushes a record with its position and says how to read
// it. On kFieldAbsent nothing is pushed, so the caller must not call EndField; on any other result
// it must, even when the types differ and no converter exists.
int CheckedReadTransfer::BeginField(const char* name, const char* typeName, TypeConverter* converter, bool matchAnyType)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastField = false;
    // The former names given for this field apply to this call only.
    const bool hasFormerNames = m_NextFieldName != nullptr && std::strcmp(m_NextFieldName, name) == 0;
    const char* const* formerNames = hasFormerNames ? m_NextFieldFormerNames : nullptr;
    const uint32_t formerNameCount = hasFormerNames ? m_NextFieldFormerNameCount : 0;
    ClearNextFieldFormerNames();

    if (m_Fields.empty())
    {
        // The first field opened is the root, whatever name was asked for; a different name only
        // raises an error message.
        if (std::strcmp(m_StoredRoot.GetName(), name) != 0)
            ErrorString("name != m_OldBaseType.Name()");
        m_Fields.push_back({m_StoredRoot, typeName, m_DataStart, 1, m_DataStart, m_StoredRoot.FirstChild()});
        return kFieldReadByTransfer;
    }

    FieldRecord& parent = m_Fields.back();
    TypeTreeIterator match;
    // The search resumes at the child matched last, so fields asked for in stored order do not
    // rescan the ones before them. That child is included, which lets the same field be opened
    // twice in a row.
    uint64_t position = parent.searchPosition;
    for (TypeTreeIterator child = parent.searchChild; child.IsValid(); child = child.NextSibling())
    {
        if (std::strcmp(child.GetName(), name) == 0)
        {
            match = child;
            break;
        }
        position = SkipStoredField(child, position);
    }
    if (match.IsNull())
    {
        // Fields directly under the object's root may also belong to the current class.
        const char* topLevelClass = m_Fields.size() == 1 ? m_CurrentClassName : nullptr;
        // Second pass from the first child, for a field stored before the last match or under a
        // former name. Positions are summed again from the parent's start.
        position = parent.position;
        for (TypeTreeIterator child = parent.stored.FirstChild(); child.IsValid(); child = child.NextSibling())
        {
            const char* storedName = child.GetName();
            if (std::strcmp(storedName, name) == 0 || IsRenamedSerializedField(parent.requestedType, name, storedName) ||
                (topLevelClass != nullptr && IsRenamedSerializedField(topLevelClass, name, storedName)) ||
                IsAmongFormerNames(storedName, formerNames, formerNameCount))
            {
                match = child;
                break;
            }
            position = SkipStoredField(child, position);
        }
    }
    if (match.IsNull())
        return kFieldAbsent;

    // Saved before the element offset is added below: in an array this has to stay the position of
    // element 0, from which later elements are measured.
    parent.searchChild = match;
    parent.searchPosition = position;

    // Elements share one tree node, so the index in the innermost array record picks the bytes,
    // and each opening advances it. With 4-byte elements from 104, index 3 is read at 116. The
    // size child is excluded because it is stored once, ahead of the elements.
    if (parent.stored.GetNode().IsArray() && !(match == parent.stored.FirstChild()) && !m_Arrays.empty())
    {
        ArrayRecord& array = m_Arrays.back();
        const TypeTreeNode& element = match.GetNode();
        if (!IsFixedWithoutAlignment(element))
        {
            int32_t index = 0;
            uint64_t at = position;
            // Starts from the element located last time, so reading in order skips one element per
            // step. After ResetArrayElementIndex the index can lie below the cached one, and the
            // walk begins again at element 0.
            if (array.cachedIndex != kNoCachedElement && array.cachedIndex <= array.elementIndex)
            {
                index = array.cachedIndex;
                at = array.cachedPosition;
            }
            for (; index < array.elementIndex && at <= ObjectEnd() && !m_Reader.IsOutOfBounds(); ++index)
                at = SkipStoredField(match, at);
            array.cachedIndex = array.elementIndex;
            array.cachedPosition = at;
            position = at;
        }
        else
            position += static_cast<uint64_t>(array.elementIndex) * static_cast<uint64_t>(element.m_ByteSize);
        ++array.elementIndex;
    }

    // This may reallocate m_Fields, so the parent reference must not be used afterwards.
    m_Fields.push_back({match, typeName, position, 1, position, match.FirstChild()});
    const TypeTreeNode& stored = match.GetNode();
    if (matchAnyType || std::strcmp(match.GetTypeName(), typeName) == 0)
    {
        // Both results are positive, which is what callers test for single values. Direct reading
        // also means that consecutive elements lie back to back, which ReadStringValue needs for
        // its bulk read.
        if (stored.m_ByteSize == -1)
            return kFieldReadByTransfer;
        return (stored.m_MetaFlag & kAlignFlags) == 0 ? kFieldReadDirectly : kFieldReadByTransfer;
    }
    if (converter != nullptr)
        *converter = FindTypeConverter(match.GetTypeName(), typeName);
    return kFieldTypeDiffers;
}

void CheckedReadTransfer::EndField()
{
    AssertMsg(!m_Fields.empty(), "EndField without an open field");
    if (!m_Fields.empty())
        m_Fields.resize_uninitialized(m_Fields.size() - 1);
    // Set for any field that was opened, even if no converter could read its value.
    m_DidReadLastField = true;
}

// Opens the array field and reads its count, leaving the array open for element reads until
// EndArray. A return of 0 means the field is absent and nothing was opened. When no size child is
// stored, count keeps the value passed in.
int CheckedReadTransfer::BeginArray(const char* name, const char* typeName, int32_t& count)
{
    if (BeginField(name, typeName, nullptr, false) == kFieldAbsent)
        return 0;
    TypeConverter converter = nullptr;
    const int result = BeginField("size", "int", &converter, false);
    if (result != kFieldAbsent)
    {
        int32_t stored = count;
        if (result > 0)
            stored = ReadCurrent<int32_t>();
        else if (converter != nullptr)
            converter(&stored, *this);
        // Callers resize their containers to the count: its elements must fit the stored
        // bytes.
        if (!StoredCountFits(stored, m_Fields.back().stored.NextSibling(), GetRemainingInObject()))
        {
            m_Reader.MarkOutOfBounds();
            stored = 0;
        }
        count = stored;
        // Closed only now, because the check above steps from the open size node to its sibling,
        // the element node.
        EndField();
    }
    // Pushed last: while the array field itself was being opened, the top record still belonged to
    // the enclosing array and selected the element there.
    m_Arrays.push_back({0, ~uint64_t(0), kNoCachedElement});
    return 1;
}

void CheckedReadTransfer::EndArray()
{
    if (!m_Arrays.empty())
        m_Arrays.resize_uninitialized(m_Arrays.size() - 1);
    EndField();
}

// The expected version is 1 until the class sets another, so call this while the field is open and
// before IsCurrentVersion.
void CheckedReadTransfer::SetVersion(int version)
{
    if (!m_Fields.empty())
        m_Fields.back().expectedVersion = version;
}

bool CheckedReadTransfer::IsCurrentVersion() const
{
    return !m_Fields.empty() && m_Fields.back().expectedVersion == m_Fields.back().stored.GetNode().m_Version;
}

bool CheckedReadTransfer::IsStoredVersion(int version) const
{
    return !m_Fields.empty() && m_Fields.back().stored.GetNode().m_Version == version;
}

bool CheckedReadTransfer::IsStoredVersionAtMost(int version) const
{
    return !m_Fields.empty() && m_Fields.back().stored.GetNode().m_Version <= version;
}

// Finds a block of raw bytes and reports its length, so the caller can allocate before
// TransferTypelessData copies it. The field is closed again here; only the position behind the
// 4-byte count is remembered, until the next TransferTypeless replaces it.
bool CheckedReadTransfer::TransferTypeless(int32_t& count, const char* name)
{
    count = 0;
    if (BeginArray(name, "TypelessData", count) == 0)
        return false;
    m_Fields.back().searchPosition = m_Fields.back().position + 4;
    m_TypelessPosition = m_Fields.back().position + 4;
    EndArray();
    return true;
}

void CheckedReadTransfer::TransferTypelessData(int32_t count, void* destination)
{
    if (count <= 0 || destination == nullptr)
        return;
    // Seeks first, since other fields may have been read in between. The bytes are copied without
    // swapping, and destination must hold count bytes.
    m_Reader.SetPosition(m_TypelessPosition);
    m_Reader.ReadBulk(destination, static_cast<size_t>(count));
}

// Expects the string's field to be open and reads the character array inside it. The text is built
// aside, so value stays unchanged when the array is absent.
bool CheckedReadTransfer::ReadStringValue(core::string& value)
{
    int32_t count = static_cast<int32_t>(value.size());
    if (BeginArray("Array", "Array", count) == 0)
        return false;
    core::string text(value.get_memory_label());
    text.resize(static_cast<size_t>(count));
    if (count > 0)
    {
        const int result = BeginField("data", "char", nullptr, false);
        if (result == kFieldReadDirectly)
        {
            m_Reader.SetPosition(GetCurrentPosition());
            m_Reader.ReadBulk(text.data_mutable(), static_cast<size_t>(count));
            EndField();
        }
        else
        {
            // Stored characters of another type or layout: each element is opened and
            // read on its own, converted when a converter exists, else left zero.
            if (result != kFieldAbsent)
                EndField();
            // Opening an element above moved the index to 1, so without this the first character
            // would come from the second element.
            ResetArrayElementIndex();
            char* characters = text.data_mutable();
            for (int32_t i = 0; i < count && !m_Reader.IsOutOfBounds(); ++i)
                TransferBasic(characters[i], "data", "char");
        }
    }
    EndArray();
    value = text;
    return true;
}

void CheckedReadTransfer::TransferString(core::string& value, const char* name)
{
    const int result = BeginField(name, "string", nullptr, false);
    if (result == kFieldAbsent)
        return;
    if (result > 0)
        ReadStringValue(value);
    EndField();
}

void CheckedReadTransfer::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    TypeConverter converter = nullptr;
    // matchAnyType is set, so the stored type name is not compared; the parts are looked up by
    // name, and an absent one keeps its value.
    const int result = BeginField(name, "StreamingInfo", &converter, true);
    if (result == kFieldAbsent)
        return;
    if (result == kFieldTypeDiffers)
    {
        if (converter != nullptr)
            converter(&info, *this);
    }
    else
    {
        TransferBasic(info.offset, "offset", "unsigned int");
        TransferBasic(info.size, "size", "unsigned int");
        TransferString(info.path, "path");
    }
    EndField();
}

// ---- Converters and renamed fields ----

namespace
{
typedef std::map<std::pair<std::string, std::string>, TypeConverter> ConverterTable;
typedef std::map<std::pair<std::string, std::string>, std::set<std::string>> RenameTable;

ConverterTable& Converters()
{
    static ConverterTable table;
    return table;
}

RenameTable& Renames()
{
    static RenameTable table;
    return table;
}

// A converter runs while the stored field is open, so ReadCurrent finds its bytes. From must have
// the stored width, and destination needs room for a To. Narrowing to an unsigned integer keeps
// the low bits: a stored 300 becomes 44 as UInt8.
template<typename From, typename To>
bool ConvertNumber(void* destination, CheckedReadTransfer& transfer)
{
    const To value = static_cast<To>(transfer.ReadCurrent<From>());
    std::memcpy(destination, &value, sizeof(To));
    return true;
}

template<typename From>
bool ConvertToBool(void* destination, CheckedReadTransfer& transfer)
{
    // Compared with zero rather than cast to a byte, so a stored 256 gives 1 although its low byte
    // is 0.
    const uint8_t value = transfer.ReadCurrent<From>() != 0 ? 1 : 0;
    std::memcpy(destination, &value, 1);
    return true;
}

bool CopyBool(void* destination, CheckedReadTransfer& transfer)
{
    const uint8_t value = transfer.ReadCurrent<uint8_t>();
    std::memcpy(destination, &value, 1);
    return true;
}

template<typename From>
void RegisterIntegerConvertersFrom(const char* stored)
{
    RegisterTypeConverter(stored, "UInt64", ConvertNumber<From, uint64_t>);
    RegisterTypeConverter(stored, "SInt64", ConvertNumber<From, int64_t>);
    RegisterTypeConverter(stored, "int", ConvertNumber<From, int32_t>);
    RegisterTypeConverter(stored, "unsigned int", ConvertNumber<From, uint32_t>);
    RegisterTypeConverter(stored, "UInt16", ConvertNumber<From, uint16_t>);
    RegisterTypeConverter(stored, "SInt16", ConvertNumber<From, int16_t>);
    RegisterTypeConverter(stored, "UInt8", ConvertNumber<From, uint8_t>);
    RegisterTypeConverter(stored, "SInt8", ConvertNumber<From, int8_t>);
    RegisterTypeConverter(stored, "bool", ConvertToBool<From>);
    RegisterTypeConverter(stored, "char", ConvertNumber<From, char>);
}
// A stored persistent class ID to the class registered under it; all bits set is none.
template<typename From, From kNone>
bool ConvertToType(void* destination, CheckedReadTransfer& transfer)
{
    const From stored = transfer.ReadCurrent<From>();
    // kNone has the stored type because the test comes before widening: an unsigned 0xFFFF would
    // become 65535 as int32_t, not -1.
    const TypeRecord* type = stored == kNone ? nullptr : FindTypeByPersistentID(static_cast<int32_t>(stored));
    std::memcpy(destination, &type, sizeof(type));
    return true;
}
} // namespace

void RegisterTypeConverter(const char* storedType, const char* expectedType, TypeConverter converter)
{
    Converters()[std::make_pair(std::string(storedType), std::string(expectedType))] = converter;
}

TypeConverter FindTypeConverter(const char* storedType, const char* expectedType)
{
    const ConverterTable& table = Converters();
    const auto found = table.find(std::make_pair(std::string(storedType), std::string(expectedType)));
    return found != table.end() ? found->second : nullptr;
}

void RegisterBuiltinTypeConverters()
{
    RegisterTypeConverter("float", "double", ConvertNumber<float, double>);
    RegisterTypeConverter("double", "float", ConvertNumber<double, float>);
    RegisterTypeConverter("int", "float", ConvertNumber<int32_t, float>);
    RegisterIntegerConvertersFrom<uint64_t>("UInt64");
    RegisterIntegerConvertersFrom<int32_t>("int");
    RegisterIntegerConvertersFrom<uint32_t>("unsigned int");
    RegisterIntegerConvertersFrom<uint16_t>("UInt16");
    RegisterIntegerConvertersFrom<int16_t>("SInt16");
    RegisterIntegerConvertersFrom<uint8_t>("UInt8");
    RegisterIntegerConvertersFrom<int8_t>("SInt8");
    // A stored bool is one byte, zero-extended, and copied unchanged into a bool.
    RegisterIntegerConvertersFrom<uint8_t>("bool");
    // Has to follow the line above, which registers ConvertToBool for the same pair; the later
    // entry wins.
    RegisterTypeConverter("bool", "bool", CopyBool);
    RegisterTypeConverter("SInt16", "Type*", ConvertToType<int16_t, -1>);
    RegisterTypeConverter("UInt16", "Type*", ConvertToType<uint16_t, 0xFFFF>);
    RegisterTypeConverter("int", "Type*", ConvertToType<int32_t, -1>);
    RegisterTypeConverter("unsigned int", "Type*", ConvertToType<uint32_t, 0xFFFFFFFFu>);
}

void ClearTypeConverters()
{
    Converters().clear();
}

// Former names add up in a set. After registering Player, speed, velocity, a request for velocity
// in Player also accepts a stored speed.
void RegisterRenamedSerializedField(const char* className, const char* formerName, const char* currentName)
{
    Renames()[std::make_pair(std::string(className), std::string(currentName))].insert(formerName);
}

// Lookups match the class name alone and do not climb to base classes, so each type gets its own
// entry. Types registered later are not covered, and an unknown base name does nothing.
void RegisterRenamedSerializedFieldForDerived(const char* baseClassName, const char* formerName, const char* currentName)
{
    const TypeRecord* base = FindTypeByName(baseClassName);
    if (base == nullptr)
        return;
    dynamic_array<const TypeRecord*> derived(kMemTempAlloc);
    FindAllDerivedTypes(base, derived, false);
    for (const TypeRecord* type : derived)
        RegisterRenamedSerializedField(type->className, formerName, currentName);
}

bool IsRenamedSerializedField(const char* className, const char* currentName, const char* storedName)
{
    const RenameTable& table = Renames();
    // BeginField asks this for stored children in its second pass, so an empty table returns
    // before two key strings are built. Without a class name nothing matches.
    if (table.empty() || className == nullptr)
        return false;
    const auto found = table.find(std::make_pair(std::string(className), std::string(currentName)));
    return found != table.end() && found->second.count(storedName) != 0;
}

void ClearRenamedSerializedFields()
{
    Renames().clear();
}
