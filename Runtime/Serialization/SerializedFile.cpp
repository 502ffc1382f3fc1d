/*
 * Opens serialized files: it checks the header, parses the metadata into types, objects, script
 * references and external files, and then finds objects by path ID. The header step locates the
 * metadata, reads it in one piece and passes one cursor through the section readers, which must
 * therefore run in stored order. Objects of older versions can disagree with their type record, so
 * the type table may grow beyond the file's own types, with an index preventing repeats. Last,
 * types of renumbered classes are replaced. Former class IDs, script hooks and the engine version
 * are process-wide and take effect only if set before a file is opened.
 */
#include "Runtime/Serialization/SerializedFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CacheReaderBase.h"
#include "Runtime/Serialization/FileCacherRead.h"
#include "Runtime/Serialization/ResourceImage.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Utilities/ByteCursor.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The header's numbers are big-endian whatever order the metadata uses: 00 00 00 11 is version 17.
// Widening each byte before the shift keeps a high first byte out of the sign bit of an int.
uint32_t FromBigEndian(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// May return null: for -1, which stands for no class, and for an unknown ID while there is no type
// registry.
const TypeRecord* ClassForID(int32_t classID)
{
    if (classID == -1)
        return nullptr;
    if (TypeRecord* found = FindTypeByPersistentID(classID))
        return found;
    // An ID that no registered type has still gets a record, so objects of unknown classes can be
    // listed.
    return GetTypeRegistry() != nullptr ? GetOrCreateUnregisteredType(classID) : nullptr;
}

std::string s_EngineVersionOverride;
// Kept apart from the string so that an override with an empty version differs from no override.
bool s_HasEngineVersionOverride = false;
std::string s_BuildEngineVersion;

// Maps a former class ID to the current one.
std::unordered_map<int32_t, int32_t> s_FormerClassIDs;
SerializedFileScriptHooks s_SerializedFileScriptHooks;

// What FindOrCreateType matches a type by: class ID, stripped flag and script index.
uint64_t TypeIdentity(int32_t persistentTypeID, uint8_t stripped, int16_t scriptTypeIndex)
{
    // The class fills the upper 32 bits, the stripped flag starts at bit 16 and the script index
    // takes the low 16. The unsigned casts keep a negative value inside its own field: class 1,
    // not stripped, script -1 gives 0x000000010000FFFF.
    return (uint64_t(uint32_t(persistentTypeID)) << 32) | (uint64_t(stripped) << 16) | uint16_t(scriptTypeIndex);
}

uint64_t TypeIdentity(const SerializedType& type)
{
    return TypeIdentity(type.m_PersistentTypeID, type.m_IsStrippedType, type.m_ScriptTypeIndex);
}
}

// The types by identity, ordered by index within one identity so that the first in
// the file's order is found first; and each type derived from an old type of another
// class, by its identity, old type and comparable flag.
struct SerializedFile::TypeIndex
{
    std::set<std::pair<uint64_t, int32_t>> byIdentity;
    std::map<std::tuple<uint64_t, int32_t, uint8_t>, int32_t> derived;
};

// This record and the next serve as markers: the remapping compares attribute types with their
// addresses, not their names, so an attribute must point at these very objects.
const TypeRecord kFormerClassIDListAttribute = [] {
    TypeRecord record;
    record.className = "FormerClassIDListAttribute";
    return record;
}();
const TypeRecord kFormerClassIDAttribute = [] {
    TypeRecord record;
    record.className = "FormerClassIDAttribute";
    return record;
}();

void SetSerializedFileScriptHooks(const SerializedFileScriptHooks& hooks)
{
    s_SerializedFileScriptHooks = hooks;
}

void ResetSerializedFileScriptHooks()
{
    s_SerializedFileScriptHooks = SerializedFileScriptHooks();
}

// An installed hook decides alone, even for the script behaviour class itself. Without one, only
// that class counts. A null type hosts no script.
bool IsScriptHostingClass(const TypeRecord* type)
{
    if (type == nullptr)
        return false;
    if (s_SerializedFileScriptHooks.isScriptHostingClass != nullptr)
        return s_SerializedFileScriptHooks.isScriptHostingClass(type);
    return type->persistentTypeID == kScriptBehaviourClassID;
}

// Returns false without touching the name when there is no object or no hook.
bool GetScriptClassNameOfObject(Object* object, core::string& name)
{
    return object != nullptr && s_SerializedFileScriptHooks.scriptClassName != nullptr && s_SerializedFileScriptHooks.scriptClassName(object, name);
}

// The pointer belongs to a static string, so text returned for an override does not outlive the
// next change of the override.
const char* GetSerializedFileEngineVersion()
{
    if (s_HasEngineVersionOverride)
        return s_EngineVersionOverride.c_str();
    if (s_BuildEngineVersion.empty())
    {
        // "version_revision": the version is the part before the underscore.
        const std::string joined = GetEngineVersionAndRevision();
        // "1.0.0f1_abc" becomes "1.0.0f1". Without an underscore, find returns npos and the whole
        // text is kept. The result is cached, so this runs once unless it comes out empty.
        s_BuildEngineVersion = joined.substr(0, joined.find('_'));
    }
    return s_BuildEngineVersion.c_str();
}

// Null removes the override, whereas an empty string is an override of its own.
void SetSerializedFileEngineVersion(const char* version)
{
    s_HasEngineVersionOverride = version != nullptr;
    s_EngineVersionOverride = version != nullptr ? version : "";
}

// Rebuilds the table from the registered types' attributes, so it must run after they are
// registered. Calling it again leaves no stale entries; without a registry the table stays empty.
void InitializeClassIDRemapping()
{
    s_FormerClassIDs.clear();
    const TypeRegistry* registry = GetTypeRegistry();
    if (registry == nullptr)
        return;
    for (uint32_t index = 0; index < registry->GetTypeCount(); ++index)
    {
        const TypeRecord* type = registry->GetTypeByRuntimeIndex(index);
        if (type == nullptr)
            continue;
        for (uint64_t attribute = 0; attribute < type->attributeCount; ++attribute)
        {
            const TypeAttribute& entry = type->attributes[attribute];
            // A type can list several former IDs in one attribute or give a single one; both forms
            // end up in the same table. If two types claim the same former ID, the later one in
            // registry order wins.
            if (entry.attributeType == &kFormerClassIDListAttribute && entry.value != nullptr)
            {
                const FormerClassIDList& list = *static_cast<const FormerClassIDList*>(entry.value);
                for (uint32_t i = 0; i < list.count; ++i)
                    AddFormerClassID(list.ids[i], type->persistentTypeID);
            }
            else if (entry.attributeType == &kFormerClassIDAttribute && entry.value != nullptr)
                AddFormerClassID(*static_cast<const int32_t*>(entry.value), type->persistentTypeID);
        }
    }
}

void CleanupClassIDRemapping()
{
    s_FormerClassIDs.clear();
}

// Negative IDs are dropped because the lookup uses -1 for "not remapped". A repeated former ID
// overwrites the earlier entry.
void AddFormerClassID(int32_t formerID, int32_t currentID)
{
    if (formerID >= 0)
        s_FormerClassIDs[formerID] = currentID;
}

// Takes a single step: if 5 maps to 6 and 6 to 7, then 5 gives 6.
int32_t FindRemappedClassID(int32_t classID)
{
    if (classID < 0)
        return -1;
    auto found = s_FormerClassIDs.find(classID);
    return found != s_FormerClassIDs.end() ? found->second : -1;
}

namespace
{
ByteOrder MetadataByteOrder(bool bigEndian)
{
    return bigEndian ? ByteOrder::kBigEndian : ByteOrder::kLittleEndian;
}

// Up to the zero byte, or up to the end of the metadata.
std::string ReadMetadataString(ByteCursor& reader)
{
    if (reader.Failed() || reader.Remaining() == 0)
        return std::string();
    // The search is bounded by the bytes left, so a missing zero byte cannot lead past the
    // metadata. For "ab", zero, "cd" the length is 2, and the extra skip puts the next read on
    // "c".
    const size_t length = strnlen(reinterpret_cast<const char*>(reader.Current()), reader.Remaining());
    const bool terminated = length < reader.Remaining();
    std::string text(reader.Text(length));
    if (terminated)
        reader.Skip(1);
    return text;
}

// Reads four words in the cursor's byte order, as used for script IDs and type hashes.
void ReadMetadataWords(ByteCursor& reader, uint32_t (&words)[4])
{
    for (uint32_t& word : words)
        word = reader.Read<uint32_t>();
}
}

// The type record index of each type ID, for files before version 16 whose objects name
// their type by ID.
struct SerializedFile::OldTypeIDs
{
    // When a type ID occurs twice, the first record keeps it.
    std::unordered_map<int32_t, int32_t> indexByID;
};

// For files up to version 16: which file types the objects have given their identity
// yet, and the scripts found in the objects, by file index and path ID.
struct SerializedFile::OldObjectTypes
{
    // One entry per type record of the file; types derived later have none.
    std::vector<uint8_t> seen;
    // The value is the script's position in m_ScriptTypes.
    std::map<std::pair<int32_t, int64_t>, int16_t> extractedScripts;
};

SerializedFile::SerializedFile(MemLabelId label) : m_Label(label) {}

// Defaulted here and not in the class because the owned type index is a complete type only in this
// file.
SerializedFile::~SerializedFile() = default;

void SerializedFile::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier writes visible before the object is
    // deleted, and the caller must not touch it afterwards.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// Takes over the provider even when opening fails, so later error messages can still name the
// file. A negative size means the provider's whole length.
int32_t SerializedFile::InitializeRead(std::unique_ptr<CacheReaderBase> provider, uint32_t options, uint32_t readOffset, int64_t size)
{
    m_Provider = std::move(provider);
    const uint64_t length = m_Provider->GetFileLength();
    if (length > kMaxSerializedFileLength)
        return kTooLarge;
    uint64_t readable = size < 0 ? length : uint64_t(size);
    if (readable > kMaxSerializedFileLength)
        return kTooLarge;
    // Sizes are kept in 32 bits, so both the provider's length and the requested size are checked
    // against the limit before this narrowing.
    m_Size = static_cast<uint32_t>(readable);
    m_ReadOffset = readOffset;
    m_Options = options | kSerializedFileAlwaysSet;
    // Only a preliminary value: the header's byte-order byte replaces it once the header is
    // accepted.
    m_IsBigEndian = (options & kSerializedFileSwapEndianess) != 0 ? 1 : 0;
    return ReadHeader();
}

int32_t SerializedFile::InitializeRead(const core::string& path, uint64_t cacheSize, bool prefetch, uint32_t options, uint32_t readOffset, int64_t size)
{
    return InitializeRead(std::make_unique<FileCacherRead>(m_Label, path, cacheSize, prefetch), options, readOffset, size);
}

int32_t SerializedFile::InitializeRead(const core::string& path, std::unique_ptr<ResourceImage> (&images)[kResourceImageCount], uint64_t cacheSize, bool prefetch,
                                       uint32_t options, uint32_t readOffset, int64_t size)
{
    // The images are moved out of the caller's array before the file is opened, so the caller no
    // longer owns them even if opening fails.
    for (int index = 0; index < kResourceImageCount; ++index)
        m_ResourceImages[index] = std::move(images[index]);
    return InitializeRead(path, cacheSize, prefetch, options, readOffset, size);
}

// Hands the previous provider back to the caller. Nothing is parsed again, so the new provider has
// to serve the same bytes at the same positions as the old one.
std::unique_ptr<CacheReaderBase> SerializedFile::ExchangeProvider(std::unique_ptr<CacheReaderBase> provider)
{
    std::swap(provider, m_Provider);
    return provider;
}

// The four numbers at the start are metadata size, file size, version and data offset. What they
// mean for the position of the metadata depends on the version.
int32_t SerializedFile::ReadHeader()
{
    if (m_Size < 20)
        return kInvalidFile;
    uint8_t header[20];
    if (!ReadFileCache(*m_Provider, header, m_ReadOffset, sizeof(header)))
        return kInvalidFile;
    const uint32_t metadataSize = FromBigEndian(header + 0);
    const uint32_t fileSize = FromBigEndian(header + 4);
    const uint32_t version = FromBigEndian(header + 8);
    uint32_t dataOffset = FromBigEndian(header + 12);
    if (metadataSize == 0xFFFFFFFFu || version == 1 || version == 0)
        return kInvalidFile;
    // A newer version has its own result, so the caller can tell it from a damaged file.
    if (version > uint32_t(kSerializedFileNewestVersion))
        return kNewerVersion;

    // Added in 64 bits: an offset of 0xFFFFFFF0 plus a size of 0x20 would wrap to 0x10 in 32 bits
    // and pass the checks below.
    const uint64_t fileEnd = uint64_t(m_ReadOffset) + fileSize;
    uint8_t endianness = 0;
    uint64_t metadataStart = 0;
    uint32_t metadataLength = 0;
    uint32_t dataEnd = 0;
    if (version >= 9)
    {
        // A data offset equal to the file size is allowed: it leaves no room for data, which suits
        // a file without any.
        if (dataOffset > fileSize || fileEnd > m_Size || fileSize == 0 || fileSize == 0xFFFFFFFFu)
            return kInvalidFile;
        // The metadata must lie inside the file, after the header.
        if (uint64_t(20) + metadataSize > fileSize)
            return kInvalidFile;
        endianness = header[16];
        metadataStart = 20;
        metadataLength = metadataSize;
        dataEnd = fileSize;
    }
    else
    {
        // Before version 9 the metadata ends the file and begins with the byte-order byte, so it
        // needs at least one byte. With a file of 1000 and metadata of 100, that byte is at 900,
        // the rest is 99 bytes from 901, and object data must end by 900.
        if (metadataSize == 0 || metadataSize > fileSize || fileEnd > m_Size)
            return kInvalidFile;
        if (!ReadFileCache(*m_Provider, &endianness, uint64_t(m_ReadOffset) + fileSize - metadataSize, 1))
            return kInvalidFile;
        metadataStart = uint64_t(fileSize - metadataSize) + 1;
        metadataLength = metadataSize - 1;
        // Object positions in these versions count from the start of the file.
        dataOffset = 0;
        dataEnd = fileSize - metadataSize;
    }
    // Only 0 for little-endian and 1 for big-endian are accepted.
    if (endianness > 1)
        return kInvalidFile;
    m_IsBigEndian = endianness;
    m_FormatVersion = version;
    m_DataOffset = dataOffset;

    // Left uninitialised: the read below fills every byte or fails.
    const std::unique_ptr<uint8_t[]> metadata = metadataLength != 0 ? std::make_unique_for_overwrite<uint8_t[]>(metadataLength) : nullptr;
    if (metadataLength != 0 && !ReadFileCache(*m_Provider, metadata.get(), m_ReadOffset + metadataStart, metadataLength))
        return kInvalidFile;
    // A failure can leave the tables partly filled, so they must not be used unless opening
    // returned success.
    if (!ReadMetadata(version, dataOffset, metadata.get(), metadataLength, dataEnd))
        return kInvalidFile;
    // Has to wait for the whole metadata: the decision looks at script types and externals, which
    // are stored after the objects.
    ApplyClassRemapping();
    return kSuccess;
}

// Reads one record and, if the file has them, its type tree. The type ID is set only for versions
// before 16, where objects refer to it.
bool SerializedFile::ReadTypeRecord(ByteCursor& reader, uint32_t version, SerializedType& type, int32_t& typeID)
{
    int32_t classID = reader.Read<int32_t>();
    if (version >= 16)
        type.m_IsStrippedType = reader.Read<uint8_t>();
    else
    {
        // The raw ID is kept for the objects to look up, while any negative class collapses to -1.
        // A record with -3 is found under -3 but has no class until an object supplies one.
        typeID = classID;
        type.m_IsStrippedType = 0;
        type.m_ScriptTypeIndex = -1;
        if (classID < 0)
            classID = -1;
    }
    type.m_PersistentTypeID = classID;
    type.m_Type = ClassForID(classID);
    if (version >= 17)
        type.m_ScriptTypeIndex = reader.Read<int16_t>();
    if (version >= 13)
    {
        // The script ID is stored only for these types. The condition must match the stored form
        // exactly, or the 16 bytes of the hash would be taken from the wrong place.
        if (classID == -1 || classID == kScriptBehaviourClassID || type.m_ScriptTypeIndex >= 0)
            ReadMetadataWords(reader, type.m_ScriptID);
        else if (classID == kAlwaysCheckedReadClassID)
            type.m_DifferenceState = 1;
        ReadMetadataWords(reader, type.m_TypeHash);
    }
    // Checked before the tree is parsed, since that works on raw pointers taken from the cursor.
    if (reader.Failed())
        return false;
    if (m_TypeTreesEnabled)
    {
        auto tree = std::make_unique<TypeTree>(kMemTypeTree);
        const uint8_t* treeCursor = reader.Current();
        if (!ReadTypeTree(*tree, treeCursor, reader.Begin() + reader.Size(), int(version), reader.Order() == ByteOrder::kBigEndian))
            return false;
        // The tree reader moved its own pointer, so the cursor is brought forward by the same
        // distance to the next record.
        reader.Skip(size_t(treeCursor - reader.Current()));
        type.m_OldType = std::move(tree);
    }
    return true;
}

// Finds the script an object refers to by walking the top-level fields of its stored layout and
// adding up their sizes. With an int of 4 bytes, an aligned bool of 1 and then m_Script, the
// offset goes 4, 5, 8. Returns false without a layout, without such a field or when the read
// fails.
bool SerializedFile::ExtractScriptReference(const SerializedType& type, uint32_t byteStart, ScriptTypeReference& reference)
{
    if (type.m_OldType == nullptr || type.m_OldType->Nodes().empty())
        return false;
    uint64_t offset = 0;
    for (TypeTreeIterator child = type.m_OldType->Root().FirstChild(); child.IsValid(); child = child.NextSibling())
    {
        const TypeTreeNode& node = child.GetNode();
        if (std::strcmp(child.GetName(), "m_Script") == 0)
        {
            uint8_t bytes[8];
            // The byte start must not include the data offset, which is added here.
            if (!ReadFileCache(*m_Provider, bytes, uint64_t(m_ReadOffset) + m_DataOffset + byteStart + offset, 8))
                return false;
            ByteCursor value(bytes, sizeof(bytes), MetadataByteOrder(m_IsBigEndian != 0));
            reference.localFileIndex = value.Read<int32_t>();
            reference.pathID = value.Read<int32_t>();
            return true;
        }
        // After a field of variable length the position of the next one cannot be known from the
        // layout alone.
        if (node.m_ByteSize == -1)
            return false;
        offset += uint32_t(node.m_ByteSize);
        if (node.m_MetaFlag & kTypeTreeAlignBytesFlag)
            offset = (offset + 3) & ~uint64_t(3);
    }
    return false;
}

// Starts by emptying the tables, so nothing from an earlier read is mixed in.
bool SerializedFile::ReadMetadata(uint32_t version, uint32_t dataOffset, const uint8_t* metadata, uint32_t metadataLength, uint32_t dataEnd)
{
    ByteCursor reader(metadata, metadataLength, MetadataByteOrder(m_IsBigEndian != 0));
    m_DataOffset = dataOffset;
    m_Types.clear();
    m_FileTypeCount = 0;
    m_TypeIndex.reset();
    m_Objects.clear();
    m_ObjectsByPathID.clear();
    m_ScriptTypes.clear();
    m_Externals.clear();
    m_ObjectsSorted = true;

    OldTypeIDs oldTypeIDs;
    // The short-circuit keeps the stored order, and a section is read only if the one before it
    // succeeded. The engine version check comes last because it needs the object table as well as
    // the header's values.
    if (!ReadMetadataHeader(reader, version) || !ReadTypes(reader, version, oldTypeIDs) || !ReadObjects(reader, version, dataOffset, dataEnd, oldTypeIDs) ||
        !CheckStoredEngineVersion())
        return false;
    if (version >= 11 && !ReadScriptTypes(reader, version))
        return false;
    if (!ReadExternals(reader, version))
        return false;
    // The user information is read only to move past it.
    if (version >= 5)
        ReadMetadataString(reader);
    // Every byte must be used up: bytes left over mean that a section was read in the wrong
    // layout.
    return !reader.Failed() && reader.Remaining() == 0;
}

// Always returns false, so that a caller can report and fail in one statement.
bool SerializedFile::RefuseInvalidFile() const
{
    ErrorString(FormatString("Invalid serialized file. File: \"%s\"", m_Provider != nullptr ? m_Provider->GetPathName().c_str() : "").c_str());
    return false;
}

// Version 7 added the engine version, 8 the target platform and 13 the type tree flag. Older files
// always have type trees, hence the initial 1.
bool SerializedFile::ReadMetadataHeader(ByteCursor& reader, uint32_t version)
{
    m_TypeTreesEnabled = 1;
    if (version < 7)
    {
        m_EngineVersion.clear();
        return true;
    }
    m_EngineVersion = ReadMetadataString(reader).c_str();
    if (version < 8)
        return true;
    m_TargetPlatform = reader.Read<int32_t>();
    if (reader.Failed())
        return false;
    if (m_TargetPlatform != kSerializedFileAcceptedTargetPlatform)
    {
        ErrorString(FormatString("The file can not be loaded because it was created for another build target that is not compatible with this platform.\n"
                                 "Please make sure to build AssetBundles using the build target platform that it is used by.\n"
                                 "File's Build target is: %d\n", m_TargetPlatform).c_str());
        return false;
    }
    if (version >= 13)
        m_TypeTreesEnabled = reader.Read<uint8_t>();
    return true;
}

bool SerializedFile::ReadTypes(ByteCursor& reader, uint32_t version, OldTypeIDs& oldTypeIDs)
{
    const int32_t typeCount = reader.Read<int32_t>();
    if (reader.Failed())
        return false;
    // Older files need at least one type because objects with an unknown type ID fall back to the
    // first.
    if (version <= 15 && typeCount <= 0)
    {
        ErrorString("Unable to load type information from this file.");
        return false;
    }
    // Every type record takes at least 4 bytes: a count beyond that is not real.
    if (typeCount < 0 || !reader.CheckCount(uint64_t(typeCount), 4))
        return false;
    // Sized only after the count was checked against the bytes left, so a false count cannot cause
    // a huge allocation.
    m_Types.resize(size_t(typeCount));
    for (int32_t index = 0; index < typeCount; ++index)
    {
        int32_t typeID = 0;
        if (!ReadTypeRecord(reader, version, m_Types[size_t(index)], typeID))
            return false;
        if (version <= 15)
            oldTypeIDs.indexByID.emplace(typeID, index);
    }
    // Marks the border in the table: types below it come from the file, types from it on were
    // derived while reading. It must be taken before any object is resolved.
    m_FileTypeCount = m_Types.size();
    IndexTypes();
    return true;
}

bool SerializedFile::ReadObjects(ByteCursor& reader, uint32_t version, uint32_t dataOffset, uint32_t dataEnd, const OldTypeIDs& oldTypeIDs)
{
    if (version >= 7 && version <= 13)
        reader.Skip(4);
    const int32_t objectCount = reader.Read<int32_t>();
    // The count is checked against 12 bytes per entry, a lower bound for all layouts, before room
    // is reserved.
    if (reader.Failed() || objectCount < 0 || !reader.CheckCount(uint64_t(objectCount), 12))
        return false;
    // Which file types the objects of old files have given their identity yet, and the
    // scripts found in those objects, by file index and path ID.
    OldObjectTypes oldTypes;
    // Version 17 records carry their own identity, so their types count as settled from the start.
    oldTypes.seen.assign(m_FileTypeCount, version == 17 ? 1 : 0);
    m_Objects.reserve(size_t(objectCount));
    // Each entry: the path ID (64 bits from version 14, aligned to 4), the byte start, the
    // byte size and the type field; up to version 15 a class ID, up to 10 two bytes of
    // padding, from 11 to 16 a script type index and in 15 and 16 a stripped flag.
    const size_t recordSize = (version >= 14 ? 8 : 4) + 12 + (version <= 15 ? 2 : 0) + (version <= 10 ? 2 : 0) + (version >= 11 && version <= 16 ? 2 : 0) +
                              (version == 15 || version == 16 ? 1 : 0);
    // An entry here takes 8 + 12 = 20 bytes. A version 15 entry takes 8 + 12 + 2 + 2 + 1 = 25, so
    // older tables may need padding between entries and are read one at a time.
    if (version >= 17 && objectCount > 0)
    {
        // The newest entries name their type by index and take 20 bytes, a multiple of 4:
        // once the first is aligned every one is, so the whole table's room is checked at
        // once and the entries are read as the loop below reads them.
        static_assert(kSerializedFileNewestVersion == 17, "a newer entry layout needs its own reading");
        reader.Align(4);
        const uint8_t* table = reader.Bytes(size_t(objectCount) * recordSize);
        // After this single check the loop can load from the table without testing the cursor.
        if (table == nullptr)
            return false;
        const ByteOrder order = reader.Order();
        for (int32_t index = 0; index < objectCount; ++index)
        {
            const uint8_t* entry = table + size_t(index) * recordSize;
            SerializedObjectInfo info;
            info.pathID = LoadInteger<int64_t>(entry, order);
            info.byteStart = LoadInteger<uint32_t>(entry + 8, order);
            info.byteSize = LoadInteger<uint32_t>(entry + 12, order);
            const uint32_t typeField = LoadInteger<uint32_t>(entry + 16, order);
            // The start is tested before the data offset is added: 0xFFFFFFF0 plus 0x1000 would
            // wrap to 0xFF0 and look valid.
            if (typeField >= m_Types.size() || uint64_t(info.byteStart) + dataOffset > 0xFFFFFFFFull)
                return false;
            info.typeIndex = int32_t(typeField);
            info.byteStart += dataOffset;
            // The end may equal the limit, so an object of size 0 right at the end is accepted.
            if (uint64_t(info.byteStart) + info.byteSize > dataEnd)
                return false;
            // Equal IDs clear the flag too, because the direct lookup relies on strictly
            // increasing IDs.
            if (!m_Objects.empty() && m_Objects.back().pathID >= info.pathID)
                m_ObjectsSorted = false;
            m_Objects.push_back(info);
        }
    }
    // Older layouts entry by entry (the table is empty here until then).
    for (int32_t index = int32_t(m_Objects.size()); index < objectCount; ++index)
    {
        SerializedObjectInfo info;
        if (version >= 14)
            reader.Align(4);
        ByteRecord record = reader.Record(recordSize);
        if (reader.Failed())
            return false;
        // Before version 14 path IDs are signed 32-bit numbers, widened here with their sign.
        info.pathID = version >= 14 ? record.Read<int64_t>() : record.Read<int32_t>();
        info.byteStart = record.Read<uint32_t>();
        info.byteSize = record.Read<uint32_t>();
        const uint32_t typeField = record.Read<uint32_t>();
        int16_t classID = -1;
        int16_t scriptTypeIndex = -1;
        uint8_t stripped = 0;
        if (version <= 15)
            classID = record.Read<int16_t>();
        if (version <= 10)
            record.Skip(2);
        if (version >= 11 && version <= 16)
            scriptTypeIndex = record.Read<int16_t>();
        if (version == 15 || version == 16)
            stripped = record.Read<uint8_t>();

        if (version >= 16)
        {
            // From version 16 the field is a position in the type table, so one out of range fails
            // instead of falling back.
            if (typeField >= m_Types.size())
                return false;
            info.typeIndex = int32_t(typeField);
        }
        else if (!ResolveOldObjectClass(info, typeField, classID, stripped, scriptTypeIndex, oldTypeIDs))
            return false;

        if (uint64_t(info.byteStart) + dataOffset > 0xFFFFFFFFull)
            return false;
        info.byteStart += dataOffset;

        // Runs after the class is resolved, because it works on the chosen type, and after the
        // data offset is added, because it subtracts that again.
        if (version <= 16 && !ResolveOldObjectScript(info, version, dataOffset, stripped, scriptTypeIndex, oldTypes))
            return false;

        if (uint64_t(info.byteStart) + info.byteSize > dataEnd)
            return false;
        if (!m_Objects.empty() && m_Objects.back().pathID >= info.pathID)
            m_ObjectsSorted = false;
        m_Objects.push_back(info);
    }
    if (!m_ObjectsSorted)
    {
        // The table stays in file order; lookups go through its indices sorted by path
        // ID, the first in file order first among equal IDs.
        m_ObjectsByPathID.resize(m_Objects.size());
        for (size_t index = 0; index < m_Objects.size(); ++index)
            m_ObjectsByPathID[index] = uint32_t(index);
        // The indices start in file order and the sort is stable, so equal IDs keep that order:
        // path IDs 5, 3, 5 give the indices 1, 0, 2.
        std::stable_sort(m_ObjectsByPathID.begin(), m_ObjectsByPathID.end(),
                         [this](uint32_t a, uint32_t b) { return m_Objects[a].pathID < m_Objects[b].pathID; });
    }
    return true;
}

// Files before version 16 name the object's type by type ID and class ID.
bool SerializedFile::ResolveOldObjectClass(SerializedObjectInfo& info, uint32_t typeField, int16_t classID, uint8_t stripped, int16_t scriptTypeIndex,
                                           const OldTypeIDs& oldTypeIDs)
{
    auto found = oldTypeIDs.indexByID.find(int32_t(typeField));
    // An unknown type ID falls back to type 0, which exists because older files with no types are
    // refused.
    info.typeIndex = found != oldTypeIDs.indexByID.end() ? found->second : 0;
    SerializedType& type = m_Types[size_t(info.typeIndex)];
    // A record without a class takes that of the first object naming it. The change goes through
    // SetTypeIdentity so that the type is also found under its new identity.
    if (type.m_PersistentTypeID == -1)
    {
        SetTypeIdentity(size_t(info.typeIndex), classID, ClassForID(classID), type.m_IsStrippedType, type.m_ScriptTypeIndex);
        type.m_Comparable = 0;
    }
    if (type.m_PersistentTypeID != classID)
    {
        // This can enlarge m_Types and move its elements, so the reference above must not be used
        // after the call.
        info.typeIndex = FindOrDeriveType(ClassForID(classID), classID, stripped, scriptTypeIndex, info.typeIndex, 0, kMaxDerivedTypes);
        if (info.typeIndex < 0)
            return RefuseInvalidFile();
    }
    return true;
}

// Files up to version 16 give the stripped flag and script index with each object (the
// oldest ones keep the script in the object's data); the first object of a type sets
// them for the type, and others derive a type of their own.
bool SerializedFile::ResolveOldObjectScript(SerializedObjectInfo& info, uint32_t version, uint32_t dataOffset, uint8_t stripped, int16_t scriptTypeIndex,
                                            OldObjectTypes& oldTypes)
{
    if (version <= 10 && m_Types[size_t(info.typeIndex)].m_PersistentTypeID == kScriptBehaviourClassID)
    {
        ScriptTypeReference reference;
        // The data offset is already part of the byte start here, while the extraction adds it
        // itself, so it is taken off.
        if (!ExtractScriptReference(m_Types[size_t(info.typeIndex)], info.byteStart - dataOffset, reference))
        {
            ErrorString("Script extraction failure");
            return false;
        }
        auto existing = oldTypes.extractedScripts.find({reference.localFileIndex, reference.pathID});
        // Objects with the same script share one index. New scripts are numbered as they turn up,
        // so the map's value and the position in m_ScriptTypes must be assigned together.
        if (existing == oldTypes.extractedScripts.end())
        {
            // A script index is 16 bits wide: more scripts would alias.
            if (m_ScriptTypes.size() > size_t(INT16_MAX))
                return RefuseInvalidFile();
            existing = oldTypes.extractedScripts.emplace(std::make_pair(reference.localFileIndex, reference.pathID), int16_t(m_ScriptTypes.size())).first;
            m_ScriptTypes.push_back(reference);
        }
        scriptTypeIndex = existing->second;
    }
    const size_t typeIndex = size_t(info.typeIndex);
    // The range test comes first because derived types have no entry in seen; they got their
    // identity when they were created.
    if (typeIndex < m_FileTypeCount && !oldTypes.seen[typeIndex])
    {
        const SerializedType& first = m_Types[typeIndex];
        SetTypeIdentity(typeIndex, first.m_PersistentTypeID, first.m_Type, stripped, scriptTypeIndex);
        oldTypes.seen[typeIndex] = 1;
    }
    const SerializedType& type = m_Types[typeIndex];
    // Unlike a differing script, a differing stripped flag does not lead to a derived type: the
    // file is refused.
    if (type.m_IsStrippedType != stripped)
        return RefuseInvalidFile();
    // If the first object of a type has script 0 and the next has script 1, the type keeps 0 and
    // the second object moves to a type with the same class and script 1.
    if (type.m_ScriptTypeIndex != scriptTypeIndex)
    {
        info.typeIndex = FindOrDeriveType(type.m_Type, type.m_PersistentTypeID, stripped, scriptTypeIndex, info.typeIndex, 1, kMaxDerivedTypes);
        if (info.typeIndex < 0)
            return RefuseInvalidFile();
    }
    return true;
}

// Files without type trees load only into the engine version that wrote them.
bool SerializedFile::CheckStoredEngineVersion() const
{
    // Nothing needs checking when there are no objects or their layouts are stored; the built-in
    // resources are exempt as well.
    if (m_Objects.empty() || m_TypeTreesEnabled || (m_Options & kSerializedFileIsBuiltinResources) != 0)
        return true;
    const std::string stored(m_EngineVersion.c_str());
    const size_t lineFeed = stored.find('\n');
    // With a line feed in the stored text, only what follows the first one counts, and it must be
    // exactly "2": "1.0.0f1" followed by a line feed and "2" passes in any engine version.
    // Otherwise the whole text must be equal.
    const bool matches = lineFeed != std::string::npos ? stored.compare(lineFeed + 1, std::string::npos, "2") == 0
                                                       : stored == GetSerializedFileEngineVersion();
    if (matches)
        return true;
    ErrorString((FormatString("Invalid serialized file version. File: \"%s\". Expected version: ", m_Provider != nullptr ? m_Provider->GetPathName().c_str() : "") +
                 GetSerializedFileEngineVersion() + FormatString(". Actual version: %s.", stored.c_str()))
                    .c_str());
    return false;
}

bool SerializedFile::ReadScriptTypes(ByteCursor& reader, uint32_t version)
{
    const int32_t scriptCount = reader.Read<int32_t>();
    // Both layouts need at least 8 bytes per entry, two 32-bit values before version 14 and 12
    // bytes from then on.
    if (reader.Failed() || scriptCount < 0 || !reader.CheckCount(uint64_t(scriptCount), 8))
        return false;
    m_ScriptTypes.resize(size_t(scriptCount));
    for (ScriptTypeReference& reference : m_ScriptTypes)
    {
        reference.localFileIndex = reader.Read<int32_t>();
        if (version >= 14)
        {
            reader.Align(4);
            reference.pathID = reader.Read<int64_t>();
        }
        else
            reference.pathID = reader.Read<int32_t>();
    }
    return true;
}

bool SerializedFile::ReadExternals(ByteCursor& reader, uint32_t version)
{
    const int32_t externalCount = reader.Read<int32_t>();
    // In the oldest layout an entry is only a path, which can be as short as its zero byte, so the
    // bound is one byte per entry.
    if (reader.Failed() || externalCount < 0 || !reader.CheckCount(uint64_t(externalCount), 1))
        return false;
    m_Externals.resize(size_t(externalCount));
    for (FileIdentifier& external : m_Externals)
    {
        // From version 6 another string comes before the GUID; it is read only to move past it.
        if (version >= 6)
            ReadMetadataString(reader);
        if (version >= 5)
        {
            for (uint32_t& word : external.guid)
                word = reader.Read<uint32_t>();
            external.type = reader.Read<int32_t>();
        }
        external.pathName = ReadMetadataString(reader).c_str();
        if (reader.Failed())
            return false;
    }
    return true;
}

// Must run before objects are resolved. The map of derived types starts out empty, since none
// exist yet.
void SerializedFile::IndexTypes()
{
    m_TypeIndex = std::make_unique<TypeIndex>();
    for (size_t index = 0; index < m_Types.size(); ++index)
        m_TypeIndex->byIdentity.emplace(TypeIdentity(m_Types[index]), int32_t(index));
}

void SerializedFile::SetTypeIdentity(size_t index, int32_t persistentTypeID, const TypeRecord* type, uint8_t stripped, int16_t scriptTypeIndex)
{
    SerializedType& entry = m_Types[index];
    // The entry is removed while its fields still hold the old identity, as the key is computed
    // from them. Assigning first would leave a stale key that later searches could find.
    if (m_TypeIndex != nullptr)
        m_TypeIndex->byIdentity.erase({TypeIdentity(entry), int32_t(index)});
    entry.m_PersistentTypeID = persistentTypeID;
    entry.m_Type = type;
    entry.m_IsStrippedType = stripped;
    entry.m_ScriptTypeIndex = scriptTypeIndex;
    if (m_TypeIndex != nullptr)
        m_TypeIndex->byIdentity.emplace(TypeIdentity(entry), int32_t(index));
}

// Adds a type if needed, with no limit on how many may be derived. The reading code calls
// FindOrDeriveType directly to set a limit.
int32_t SerializedFile::FindOrCreateType(const TypeRecord* type, int32_t persistentTypeID, uint8_t stripped, int16_t scriptTypeIndex, int32_t oldTypeIndex)
{
    return FindOrDeriveType(type, persistentTypeID, stripped, scriptTypeIndex, oldTypeIndex, 1, SIZE_MAX);
}

int32_t SerializedFile::FindOrDeriveType(const TypeRecord* type, int32_t persistentTypeID, uint8_t stripped, int16_t scriptTypeIndex, int32_t oldTypeIndex,
                                         uint8_t comparable, size_t derivedLimit)
{
    // Builds the index on first use if no file's types have been indexed yet.
    if (m_TypeIndex == nullptr)
        IndexTypes();
    const uint64_t identity = TypeIdentity(persistentTypeID, stripped, scriptTypeIndex);
    // A type of another class than the old one is derived from the old one: it reads
    // the old type's stored layout, so only a type derived from the same old type fits.
    const bool derived = oldTypeIndex >= 0 && m_Types[size_t(oldTypeIndex)].m_PersistentTypeID != persistentTypeID;
    // The comparable flag is part of the key, so types that differ only in it stay separate.
    const auto derivedKey = std::make_tuple(identity, oldTypeIndex, comparable);
    if (derived)
    {
        auto found = m_TypeIndex->derived.find(derivedKey);
        if (found != m_TypeIndex->derived.end())
            return found->second;
    }
    else
    {
        // INT32_MIN sorts before every index, so this lands on the lowest type index with this
        // identity, if there is one.
        auto first = m_TypeIndex->byIdentity.lower_bound({identity, INT32_MIN});
        if (first != m_TypeIndex->byIdentity.end() && first->first == identity)
            return first->second;
    }
    // Only types beyond the file's own count towards the limit. -1 tells the caller that no type
    // was found or made.
    if (m_Types.size() - m_FileTypeCount >= derivedLimit)
        return -1;

    SerializedType created;
    created.m_Type = type;
    created.m_PersistentTypeID = persistentTypeID;
    created.m_IsStrippedType = stripped;
    created.m_ScriptTypeIndex = scriptTypeIndex;
    created.m_Comparable = comparable;
    if (oldTypeIndex >= 0)
    {
        const SerializedType& old = m_Types[size_t(oldTypeIndex)];
        static const uint32_t kZero[4] = {0, 0, 0, 0};
        // The stored layout and its hash are taken over together, and only if the old type's hash
        // is not all zero.
        if (std::memcmp(old.m_TypeHash, kZero, sizeof(kZero)) != 0)
        {
            created.m_OldType = old.m_OldType;
            std::memcpy(created.m_TypeHash, old.m_TypeHash, sizeof(created.m_TypeHash));
        }
    }
    const int32_t index = int32_t(m_Types.size());
    // May move the table's elements, which ends the use of references into m_Types here and in the
    // callers.
    m_Types.push_back(std::move(created));
    // Every new type is listed by identity, so a later search for the same class, flag and script
    // can also find a derived one.
    m_TypeIndex->byIdentity.emplace(identity, index);
    if (derived)
        m_TypeIndex->derived.emplace(derivedKey, index);
    return index;
}

void SerializedFile::ApplyClassRemapping()
{
    // What an object's type becomes depends on the type alone, so it is decided once for
    // each type the objects name (a created type is found again by later objects anyway).
    constexpr int32_t kUndecided = INT32_MIN;
    // Sized before any replacement is created. Each object is visited once with its original type
    // index, so the added types are never used as subscripts here.
    std::vector<int32_t> remapped(m_Types.size(), kUndecided);
    for (SerializedObjectInfo& object : m_Objects)
    {
        int32_t& decided = remapped[size_t(object.typeIndex)];
        if (decided == kUndecided)
            decided = RemappedTypeIndex(object.typeIndex);
        object.typeIndex = decided;
    }
}

// Returns the index of the type to use instead, or the same index if nothing changes. Script types
// are judged by the script they refer to, the others by the table of former class IDs.
int32_t SerializedFile::RemappedTypeIndex(int32_t typeIndex)
{
    const SerializedType& type = m_Types[size_t(typeIndex)];
    int32_t replacement = -1;
    if (type.m_PersistentTypeID == -1 || type.m_PersistentTypeID == kScriptBehaviourClassID || IsScriptHostingClass(type.m_Type))
    {
        if (type.m_ScriptTypeIndex >= 0 && size_t(type.m_ScriptTypeIndex) < m_ScriptTypes.size())
        {
            const ScriptTypeReference& script = m_ScriptTypes[size_t(type.m_ScriptTypeIndex)];
            // The file index counts from one: 1 names m_Externals[0], while 0 names no external
            // file.
            if (script.localFileIndex > 0 && size_t(script.localFileIndex) <= m_Externals.size() && script.pathID == 12000)
            {
                const FileIdentifier& external = m_Externals[size_t(script.localFileIndex - 1)];
                // Either the path name or the GUID is enough to recognise the default resources.
                const bool defaultResources = external.pathName == "library/nuvro default resources" ||
                                              (external.guid[0] == 0 && external.guid[1] == 0 && external.guid[2] == 14 && external.guid[3] == 0);
                if (defaultResources)
                    replacement = kTerrainClassID;
            }
        }
    }
    else
        replacement = FindRemappedClassID(type.m_PersistentTypeID);
    // The new type has no script, hence -1. Passing the old type's index lets it take over the
    // stored layout, so the object's bytes can still be read as they were written.
    if (replacement != -1)
        return FindOrCreateType(ClassForID(replacement), replacement, type.m_IsStrippedType, -1, typeIndex);
    return typeIndex;
}

// Returns null for an unknown ID. The pointer refers to an element of m_Objects and is valid only
// as long as that table is unchanged.
const SerializedObjectInfo* SerializedFile::FindObject(int64_t pathID) const
{
    if (m_ObjectsSorted)
    {
        // Files mostly number their objects without gaps: the object at the position the
        // path ID has then is tried first. The IDs are strictly increasing here, so one
        // that matches is the only one.
        if (!m_Objects.empty())
        {
            // With a first ID of 1, ID 3 is tried at position 2. The subtraction is unsigned, so
            // an ID below the first wraps to a huge position and fails the range test.
            const uint64_t position = static_cast<uint64_t>(pathID) - static_cast<uint64_t>(m_Objects.front().pathID);
            if (position < m_Objects.size() && m_Objects[size_t(position)].pathID == pathID)
                return &m_Objects[size_t(position)];
        }
        // Reached when the numbering has gaps or the ID is absent: a binary search over the table
        // itself.
        auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                                      [](const SerializedObjectInfo& info, int64_t id) { return info.pathID < id; });
        return found != m_Objects.end() && found->pathID == pathID ? &*found : nullptr;
    }
    // The table is in file order here, so the search goes through the sorted indices. Among equal
    // IDs it returns the first in the file.
    auto found = std::lower_bound(m_ObjectsByPathID.begin(), m_ObjectsByPathID.end(), pathID,
                                  [this](uint32_t index, int64_t id) { return m_Objects[index].pathID < id; });
    return found != m_ObjectsByPathID.end() && m_Objects[*found].pathID == pathID ? &m_Objects[*found] : nullptr;
}
