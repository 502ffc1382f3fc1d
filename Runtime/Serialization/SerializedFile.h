#pragma once
// A serialized file: a header, metadata (type records, object table, script types,
// externals) and the object data, starting at a read offset inside a host file.
//
// Version 9 and later: header (20 bytes, big-endian: metadata size, file size,
// version, data offset, endianness byte, 3 reserved), metadata at 20, object data
// from the data offset. Up to version 8: the first three header words, object data
// from position 0, then at file size - metadata size one endianness byte followed by
// the metadata. Metadata integers are in the file's byte order; "aligned" fields sit
// on a multiple of 4 counted from the start of the metadata.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/CoreString.h"

class ByteCursor;
class CacheReaderBase;
class Object;
class ResourceImage;
class StreamReadTransfer;
class TypeTree;
struct TypeRecord;

enum : uint32_t
{
    kSerializedFileAlwaysSet = 0x100,
    kSerializedFileSwapEndianess = 0x200,
    kSerializedFileIsBuiltinResources = 0x1000000,
};

enum : int32_t
{
    kSerializedFileNewestVersion = 17,
    kSerializedFileAcceptedTargetPlatform = 9,
    kScriptBehaviourClassID = 114,
    kTerrainClassID = 218,
    kAlwaysCheckedReadClassID = 2089858483,
};

inline constexpr uint64_t kMaxSerializedFileLength = 0xFFFFFFFEull;

// Companion files held whole in memory: the file's path followed by ".resG" (0) or
// ".res" (1); ".resS" (2) is streamed and never held.
enum : int
{
    kResourceImageCount = 3,
};

struct SerializedType
{
    const TypeRecord* m_Type = nullptr;
    // The stored class ID, kept beside the class record so that an ID stays known
    // even where no class is registered for it; -1 for none.
    int32_t m_PersistentTypeID = -1;
    uint32_t m_ScriptID[4] = {0, 0, 0, 0};
    uint32_t m_TypeHash[4] = {0, 0, 0, 0};
    uint8_t m_IsStrippedType = 0;
    uint8_t m_Comparable = 1;
    int16_t m_ScriptTypeIndex = -1;
    // Shared by the types derived from this one for objects of another class or script.
    std::shared_ptr<const TypeTree> m_OldType;
    // -1 not yet compared, 0 equal to the class layout, 1 different.
    int32_t m_DifferenceState = -1;
};

struct SerializedObjectInfo
{
    int64_t pathID = 0;
    uint32_t byteStart = 0; // includes the data offset
    uint32_t byteSize = 0;
    int32_t typeIndex = 0;
};

struct ScriptTypeReference
{
    int32_t localFileIndex = 0; // 0 = this file, n = external n - 1
    int64_t pathID = 0;
};

struct FileIdentifier
{
    core::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

// The load mode of ReadObject when the persistent manager loads the object.
inline constexpr int kLoadModePersistentManager = 1;

// The fast read's cursor, kept by a caller that reads a run of objects of one file from
// one object to the next, so that objects lying in one block do not each unlock it and
// lock it again. The block is unlocked when the cursor is released or goes, which must be
// before the file's provider goes.
class SerializedFileReadCursor
{
public:
    SerializedFileReadCursor();
    ~SerializedFileReadCursor();
    SerializedFileReadCursor(const SerializedFileReadCursor&) = delete;
    SerializedFileReadCursor& operator=(const SerializedFileReadCursor&) = delete;
    void Release();

private:
    friend class SerializedFile;
    // Made by the first fast read through the cursor.
    std::unique_ptr<StreamReadTransfer> m_Transfer;
    const CacheReaderBase* m_Provider = nullptr;
    int m_Options = 0;
};

class SerializedFile
{
public:
    enum Result : int32_t
    {
        kInvalidFile = -1,
        kSuccess = 0,
        kNewerVersion = 1,
        kTooLarge = 2,
    };

    explicit SerializedFile(MemLabelId label = kMemSerialization);
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Takes ownership of the provider and reads header and metadata. size -1 reads to
    // the end of the provider's stream.
    int32_t InitializeRead(std::unique_ptr<CacheReaderBase> provider, uint32_t options, uint32_t readOffset, int64_t size);
    // Opens the file through a block reader of cacheSize-byte blocks.
    int32_t InitializeRead(const core::string& path, uint64_t cacheSize, bool prefetch, uint32_t options, uint32_t readOffset, int64_t size);
    // The same, taking ownership of the companion images (any may be null); the fast
    // read hands them to the stream cursor.
    int32_t InitializeRead(const core::string& path, std::unique_ptr<ResourceImage> (&images)[kResourceImageCount], uint64_t cacheSize, bool prefetch, uint32_t options,
                           uint32_t readOffset, int64_t size);
    int32_t ReadHeader();
    bool ReadMetadata(uint32_t version, uint32_t dataOffset, const uint8_t* metadata, uint32_t metadataLength, uint32_t dataEnd);
    // The first type of the class ID, stripped flag and script index, or one derived
    // from the old type (which shares the old type's stored tree) when the old type is
    // of another class. A type derived once from an old type is found again.
    int32_t FindOrCreateType(const TypeRecord* type, int32_t persistentTypeID, uint8_t stripped, int16_t scriptTypeIndex, int32_t oldTypeIndex);
    void ApplyClassRemapping();

    // How many types the object records of one file may add to its type records; a
    // file asking for more is refused.
    static constexpr size_t kMaxDerivedTypes = 16384;

    // Fills the object with the stored object of the path ID, by the fast stream read
    // when its type's stored layout equals the class layout and the data is
    // little-endian, else by the checked read. An unknown path ID leaves it untouched.
    // False when the read ran out of the object's bytes (a corrupted file).
    bool ReadObject(int64_t pathID, int loadMode, bool persistent, const TypeTree** storedTree, bool* didCheckedRead, Object& object);
    // The same for an entry of this file's object table that the caller holds. A caller
    // that counts the objects it makes persistent at once (Object::CountPersistenceChanges)
    // passes countPersistence false; one reading a run of objects may pass a cursor.
    bool ReadObject(const SerializedObjectInfo& info, int loadMode, bool persistent, bool countPersistence, const TypeTree** storedTree, bool* didCheckedRead,
                    Object& object, SerializedFileReadCursor* cursor = nullptr);
    static void ReportLayoutMismatch(const TypeRecord* type, int32_t expected, int32_t read, Object* object);

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // The object with the path ID, else null.
    const SerializedObjectInfo* FindObject(int64_t pathID) const;
    const std::vector<SerializedObjectInfo>& GetObjects() const { return m_Objects; }
    const std::vector<SerializedType>& GetTypes() const { return m_Types; }
    const std::vector<FileIdentifier>& GetExternals() const { return m_Externals; }
    // A new external reference; its local file ID is the new count of externals.
    void AddExternal(const FileIdentifier& external) { m_Externals.push_back(external); }
    const std::vector<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    CacheReaderBase* GetProvider() const { return m_Provider.get(); }
    // Puts another provider over the same bytes in place and returns the previous one
    // (whole-file loads read through larger blocks).
    std::unique_ptr<CacheReaderBase> ExchangeProvider(std::unique_ptr<CacheReaderBase> provider);
    ResourceImage* GetResourceImage(int index) const { return m_ResourceImages[index].get(); }

    // Two flags that keep the file open through an unload of unused files; cleared at
    // creation and set by the owners of the file's objects.
    bool GetKeepFlag(int index) const { return m_KeepFlags[index] != 0; }
    void SetKeepFlag(int index, bool keep) { m_KeepFlags[index] = keep ? 1 : 0; }

    bool IsBigEndian() const { return m_IsBigEndian != 0; }
    bool HasTypeTrees() const { return m_TypeTreesEnabled != 0; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetReadOffset() const { return m_ReadOffset; }
    uint32_t GetReadOptions() const { return m_Options; }
    uint32_t GetFormatVersion() const { return m_FormatVersion; }
    const core::string& GetEngineVersionString() const { return m_EngineVersion; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    struct TypeIndex;
    struct OldTypeIDs;
    struct OldObjectTypes;
    // The type an object of the type takes once class IDs are remapped (the same index
    // when nothing changes).
    int32_t RemappedTypeIndex(int32_t typeIndex);
    // FindOrCreateType with the comparable flag of a created type, refusing (-1) to
    // add a type beyond derivedLimit types past the file's own.
    int32_t FindOrDeriveType(const TypeRecord* type, int32_t persistentTypeID, uint8_t stripped, int16_t scriptTypeIndex, int32_t oldTypeIndex,
                             uint8_t comparable, size_t derivedLimit);
    // Changes the identity of a type record, keeping the index in step.
    void SetTypeIdentity(size_t index, int32_t persistentTypeID, const TypeRecord* type, uint8_t stripped, int16_t scriptTypeIndex);
    void IndexTypes();
    // The metadata, one reader per section in file order; each false when the section
    // does not fit in the metadata or is refused, with the error logged where it has one.
    bool ReadMetadataHeader(ByteCursor& reader, uint32_t version);
    bool ReadTypes(ByteCursor& reader, uint32_t version, OldTypeIDs& oldTypeIDs);
    bool ReadTypeRecord(ByteCursor& reader, uint32_t version, SerializedType& type, int32_t& typeID);
    bool ReadObjects(ByteCursor& reader, uint32_t version, uint32_t dataOffset, uint32_t dataEnd, const OldTypeIDs& oldTypeIDs);
    bool ResolveOldObjectClass(SerializedObjectInfo& info, uint32_t typeField, int16_t classID, uint8_t stripped, int16_t scriptTypeIndex,
                               const OldTypeIDs& oldTypeIDs);
    bool ResolveOldObjectScript(SerializedObjectInfo& info, uint32_t version, uint32_t dataOffset, uint8_t stripped, int16_t scriptTypeIndex,
                                OldObjectTypes& oldTypes);
    bool CheckStoredEngineVersion() const;
    bool ReadScriptTypes(ByteCursor& reader, uint32_t version);
    bool ReadExternals(ByteCursor& reader, uint32_t version);
    // Logs that the file is invalid; false.
    bool RefuseInvalidFile() const;
    bool ExtractScriptReference(const SerializedType& type, uint32_t byteStart, ScriptTypeReference& reference);

    MemLabelId m_Label;
    std::vector<SerializedType> m_Types;
    // The types read from the file; those after them are derived.
    size_t m_FileTypeCount = 0;
    std::unique_ptr<TypeIndex> m_TypeIndex;
    std::vector<SerializedObjectInfo> m_Objects;
    bool m_ObjectsSorted = true;
    // When the table is out of path-ID order: its indices in path-ID order.
    std::vector<uint32_t> m_ObjectsByPathID;
    std::vector<ScriptTypeReference> m_ScriptTypes;
    std::vector<FileIdentifier> m_Externals;
    std::unique_ptr<CacheReaderBase> m_Provider;
    std::unique_ptr<ResourceImage> m_ResourceImages[kResourceImageCount];
    uint8_t m_KeepFlags[2] = {0, 0};
    core::string m_EngineVersion;
    uint32_t m_ReadOffset = 0;
    uint32_t m_Size = 0;
    uint32_t m_Options = kSerializedFileAlwaysSet;
    uint32_t m_FormatVersion = 0;
    uint32_t m_DataOffset = 0;
    uint8_t m_IsBigEndian = 0;
    uint8_t m_TypeTreesEnabled = 0;
    int32_t m_TargetPlatform = -2;
    std::atomic<int32_t> m_RefCount{1};
};

// The version text a file without type trees must carry; the build's own by default.
const char* GetSerializedFileEngineVersion();
// Replaces it (null goes back to the build's own); tests set it and reset it.
void SetSerializedFileEngineVersion(const char* version);

// What the file reader needs of the script host. With no hooks only the script
// behaviour class hosts scripts and no script is named in messages.
struct SerializedFileScriptHooks
{
    // The class is registered with the attribute that gives access to its script data.
    bool (*isScriptHostingClass)(const TypeRecord* type) = nullptr;
    // The full class name of the object's loaded script ("Namespace.Class", or the
    // class alone); false when it has none or it is not loaded.
    bool (*scriptClassName)(Object* object, core::string& name) = nullptr;
};
void SetSerializedFileScriptHooks(const SerializedFileScriptHooks& hooks);
void ResetSerializedFileScriptHooks();
bool IsScriptHostingClass(const TypeRecord* type);
bool GetScriptClassNameOfObject(Object* object, core::string& name);

// Class attributes declaring the persistent IDs a class had before: the value of a
// kFormerClassIDListAttribute entry points at a FormerClassIDList, that of a
// kFormerClassIDAttribute entry at one int32_t.
struct FormerClassIDList
{
    const int32_t* ids;
    uint32_t count;
};
extern const TypeRecord kFormerClassIDListAttribute;
extern const TypeRecord kFormerClassIDAttribute;

// Former class IDs map to the current ones of the classes that declared them.
// Initializing reads the attributes of every registered class.
void InitializeClassIDRemapping();
void CleanupClassIDRemapping();
void AddFormerClassID(int32_t formerID, int32_t currentID);
// The current ID for a former one, or -1 when the ID was never renamed.
int32_t FindRemappedClassID(int32_t classID);
