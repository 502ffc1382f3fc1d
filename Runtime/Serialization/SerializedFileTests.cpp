#include "Runtime/Serialization/SerializedFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryTestSupport.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// Owns its bytes, so a file can own its provider.
class OwningMemoryReader : public CacheReaderBase
{
public:
    explicit OwningMemoryReader(const std::vector<uint8_t>& bytes) : m_Bytes(bytes.begin(), bytes.end()), m_Reader(m_Bytes) {}
    void DirectRead(void* destination, uint64_t position, uint64_t size) override { m_Reader.DirectRead(destination, position, size); }
    void LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end) override { m_Reader.LockCacheBlock(blockIndex, begin, end); }
    void UnlockCacheBlock(int blockIndex) override { m_Reader.UnlockCacheBlock(blockIndex); }
    uint64_t GetCacheSize() const override { return m_Reader.GetCacheSize(); }
    core::string GetPathName() const override { return core::string("test.assets"); }
    uint64_t GetFileLength() const override { return m_Bytes.size(); }

private:
    dynamic_array<uint8_t> m_Bytes;
    MemoryCacheReader m_Reader;
};

int32_t Open(SerializedFile& file, const std::vector<uint8_t>& bytes, uint32_t options = 0, uint32_t readOffset = 0)
{
    return file.InitializeRead(std::make_unique<OwningMemoryReader>(bytes), options, readOffset, -1);
}

// Root "NovaBehaviour" with a 4-byte field, an aligned bool, then m_Script.
std::unique_ptr<TypeTree> MakeScriptTree()
{
    auto tree = std::make_unique<TypeTree>();
    tree->SetTypeName(tree->Root(), "NovaBehaviour");
    tree->SetName(tree->Root(), "Base");
    struct Field { const char* type; const char* name; int32_t size; uint32_t flags; };
    const Field fields[] = {{"int", "m_Enabled", 4, 0}, {"bool", "m_Flag", 1, kTypeTreeAlignBytesFlag}, {"PPtr<NovaScript>", "m_Script", 8, 0}, {"string", "m_Name", -1, 0}};
    for (const Field& field : fields)
    {
        TypeTreeIterator child = tree->AddChild(tree->Root());
        tree->SetTypeName(child, field.type);
        tree->SetName(child, field.name);
        tree->GetNode(child).m_ByteSize = field.size;
        tree->GetNode(child).m_MetaFlag = field.flags;
    }
    return tree;
}

SerializedFileWriter MakeFileWriter(uint32_t version, bool bigEndian, const TypeTree* tree)
{
    SerializedFileWriter writer;
    writer.version = version;
    writer.bigEndian = bigEndian;
    writer.engineVersion = "1.0.0f1";
    SerializedFileWriterType type;
    type.classID = 1;
    type.typeHash[0] = 0x11223344;
    type.tree = tree;
    writer.types.push_back(type);
    for (int64_t id : {1, 5, 9})
    {
        SerializedFileWriterObject object;
        object.pathID = id;
        object.type = version >= 16 ? 0 : 1;
        object.classID = 1;
        object.data.assign(size_t(3 + id), uint8_t(id));
        writer.objects.push_back(object);
    }
    SerializedFileWriterExternal external;
    external.guid[2] = 14;
    external.type = 3;
    external.pathName = "library/other.assets";
    writer.externals.push_back(external);
    return writer;
}

// A stored layout of many fields: a copy of it per object would show in memory.
std::unique_ptr<TypeTree> MakeWideTree(int fieldCount)
{
    auto tree = std::make_unique<TypeTree>();
    tree->SetTypeName(tree->Root(), "Wide");
    tree->SetName(tree->Root(), "Base");
    for (int index = 0; index < fieldCount; ++index)
    {
        TypeTreeIterator child = tree->AddChild(tree->Root());
        tree->SetTypeName(child, "int");
        tree->SetName(child, ("m_Field" + std::to_string(index)).c_str());
        tree->GetNode(child).m_ByteSize = 4;
    }
    return tree;
}

// How the object records of a file differ from their one type record.
enum class Derivation
{
    kOtherClass,    // up to version 15: the object's class ID is not the record's
    kOtherScript,   // versions 11 to 16: the object's script index is not the record's
    kRenamedClass,  // the record's class ID was renamed since
};

// One type record with a stored tree and a type hash, and objects that each derive a
// type from it: one and the same type, or (distinct) a type of their own each, from
// the second object on.
SerializedFileWriter MakeDerivingWriter(uint32_t version, Derivation derivation, int objectCount, bool distinct, const TypeTree* tree)
{
    SerializedFileWriter writer;
    writer.version = version;
    writer.engineVersion = "1.0.0f1";
    SerializedFileWriterType type;
    type.classID = derivation == Derivation::kOtherScript ? kScriptBehaviourClassID : 5;
    type.typeHash[0] = 0x11223344;
    type.tree = tree;
    writer.types.push_back(type);
    for (int index = 0; index < objectCount; ++index)
    {
        SerializedFileWriterObject object;
        object.pathID = index + 1;
        object.type = version >= 16 ? 0 : uint32_t(type.classID);
        object.classID = int16_t(type.classID);
        // The first object matches the record (its script index becomes the record's).
        const int16_t other = int16_t(index == 0 ? 0 : distinct ? index : 1);
        if (derivation == Derivation::kOtherClass && index > 0)
            object.classID = int16_t(6 + other);
        else if (derivation == Derivation::kOtherScript)
            object.scriptTypeIndex = other;
        object.data.assign(4, uint8_t(index));
        writer.objects.push_back(std::move(object));
    }
    return writer;
}

std::vector<uint8_t> ReadObjectBytes(const SerializedFile& file, const SerializedObjectInfo& info)
{
    std::vector<uint8_t> bytes(info.byteSize);
    ReadFileCache(*file.GetProvider(), bytes.data(), uint64_t(file.GetReadOffset()) + info.byteStart, info.byteSize);
    return bytes;
}
}

// Every version the reader takes, both byte orders: the writer's file reads back whole.
TEST(SerializedFile, WrittenFilesReadBackInEveryVersionAndByteOrder)
{
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    for (uint32_t version = 2; version <= 17; ++version)
    {
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? " big" : " little"));
            SerializedFileWriter writer = MakeFileWriter(version, bigEndian, tree.get());
            SerializedFile file;
            ASSERT_EQ(Open(file, writer.Write()), SerializedFile::kSuccess);
            EXPECT_EQ(file.IsBigEndian(), version >= 9 ? bigEndian : bigEndian);
            ASSERT_EQ(file.GetObjects().size(), 3u);
            for (const SerializedFileWriterObject& expected : writer.objects)
            {
                const SerializedObjectInfo* info = file.FindObject(expected.pathID);
                ASSERT_NE(info, nullptr);
                EXPECT_EQ(ReadObjectBytes(file, *info), expected.data);
                EXPECT_EQ(file.GetTypes()[size_t(info->typeIndex)].m_PersistentTypeID, 1);
            }
            ASSERT_EQ(file.GetExternals().size(), 1u);
            EXPECT_EQ(file.GetExternals()[0].pathName, "library/other.assets");
            EXPECT_EQ(file.GetExternals()[0].guid[2], version >= 5 ? 14u : 0u);
            ASSERT_NE(file.GetTypes()[0].m_OldType, nullptr);
            EXPECT_EQ(file.GetTypes()[0].m_OldType->Nodes().size(), 5u);
            EXPECT_STREQ(file.GetTypes()[0].m_OldType->Root().FirstChild().GetName(), "m_Enabled");
            EXPECT_EQ(file.GetTypes()[0].m_TypeHash[0], version >= 13 ? 0x11223344u : 0u);
            EXPECT_EQ(file.GetEngineVersionString(), version >= 7 ? "1.0.0f1" : "");
        }
    }
}

// Objects added by class share one type record per class, in the order the classes first
// appear, and read back under their own class.
TEST(SerializedFile, AddedObjectsShareTheTypeRecordOfTheirClass)
{
    SerializedFileWriter writer;
    writer.typeTreesEnabled = false;
    writer.engineVersion = "1.0.0f1";
    const struct
    {
        int64_t pathID;
        int32_t classID;
    } added[] = {{1, 28}, {2, 43}, {3, 28}, {4, 21}, {5, 43}};
    for (const auto& object : added)
        writer.AddObject(object.pathID, object.classID, std::vector<uint8_t>(4, uint8_t(object.pathID)));
    ASSERT_EQ(writer.types.size(), 3u);
    EXPECT_EQ(writer.types[0].classID, 28);
    EXPECT_EQ(writer.types[1].classID, 43);
    EXPECT_EQ(writer.types[2].classID, 21);

    SerializedFile file;
    ASSERT_EQ(Open(file, writer.Write()), SerializedFile::kSuccess);
    ASSERT_EQ(file.GetTypes().size(), 3u);
    for (const auto& object : added)
    {
        const SerializedObjectInfo* info = file.FindObject(object.pathID);
        ASSERT_NE(info, nullptr) << object.pathID;
        EXPECT_EQ(file.GetTypes()[size_t(info->typeIndex)].m_PersistentTypeID, object.classID) << object.pathID;
        EXPECT_EQ(ReadObjectBytes(file, *info), std::vector<uint8_t>(4, uint8_t(object.pathID)));
    }
}

TEST(SerializedFile, WithoutTypeTreesTheEngineVersionDecides)
{
    SetSerializedFileEngineVersion("1.0.0f1");
    struct Case { const char* stored; bool accepted; };
    const Case cases[] = {{"1.0.0f1", true}, {"whatever\n2", true}, {"whatever\n3", false}, {"1.0.0f2", false}};
    for (const Case& test : cases)
    {
        SerializedFileWriter writer = MakeFileWriter(17, false, nullptr);
        writer.typeTreesEnabled = false;
        writer.engineVersion = test.stored;
        SerializedFile file;
        LogCapture log;
        EXPECT_EQ(Open(file, writer.Write()) == SerializedFile::kSuccess, test.accepted) << test.stored;
        EXPECT_EQ(log.Contains("Invalid serialized file version. File: \"test.assets\". Expected version: 1.0.0f1. Actual version: "), !test.accepted);
        EXPECT_FALSE(file.HasTypeTrees());
    }
    // Built-in resources skip the check.
    SerializedFileWriter writer = MakeFileWriter(17, false, nullptr);
    writer.typeTreesEnabled = false;
    writer.engineVersion = "old";
    SerializedFile builtin;
    EXPECT_EQ(Open(builtin, writer.Write(), kSerializedFileIsBuiltinResources), SerializedFile::kSuccess);
    SetSerializedFileEngineVersion(nullptr);
}

// Byte-exact files laid out by hand, so the writer cannot hide a misreading.
TEST(SerializedFile, HandBuiltVersion17FileWithNothingInIt)
{
    const uint8_t metadata[] = {'v', 0, 9, 0, 0, 0, 0, /*types*/ 0, 0, 0, 0, /*objects*/ 0, 0, 0, 0,
                                /*scripts*/ 0, 0, 0, 0, /*externals*/ 0, 0, 0, 0, /*user*/ 0};
    std::vector<uint8_t> bytes = {0, 0, 0, sizeof(metadata), 0, 0, 0, 20 + sizeof(metadata), 0, 0, 0, 17, 0, 0, 0, 20 + sizeof(metadata), 0, 0, 0, 0};
    bytes.insert(bytes.end(), metadata, metadata + sizeof(metadata));
    SerializedFile file;
    EXPECT_EQ(Open(file, bytes), SerializedFile::kSuccess);
    EXPECT_TRUE(file.GetObjects().empty());
    EXPECT_EQ(file.GetTargetPlatform(), 9);

    // One spare byte at the end of the metadata makes it invalid.
    std::vector<uint8_t> spare = bytes;
    spare.push_back(0);
    spare[3] += 1;
    spare[7] += 1;
    spare[15] += 1;
    SerializedFile spareFile;
    EXPECT_EQ(Open(spareFile, spare), SerializedFile::kInvalidFile);
}

// Version 14, big-endian, inside a host file at offset 2: the 64-bit path ID sits
// after 3 bytes of padding counted from the metadata start (from the host file
// start it would be 1).
TEST(SerializedFile, HandBuiltVersion14PathIDIsAlignedFromMetadataStart)
{
    const uint8_t metadata[] = {'a', 'b', 'c', 0, /*platform*/ 0, 0, 0, 9, /*trees*/ 0, /*types*/ 0, 0, 0, 1, /*class*/ 0, 0, 0, 1,
                                /*type hash*/ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                /*objects*/ 0, 0, 0, 1, /*padding*/ 0xEE, 0xEE, 0xEE,
                                /*path*/ 0, 0, 0, 0, 0, 0, 0, 7, /*start*/ 0, 0, 0, 0, /*size*/ 0, 0, 0, 2, /*type*/ 0, 0, 0, 1,
                                /*class*/ 0, 1, /*script*/ 0xFF, 0xFF, /*scripts*/ 0, 0, 0, 0, /*externals*/ 0, 0, 0, 0, /*user*/ 0};
    static_assert(sizeof(metadata) == 73);
    const uint8_t dataOffset = 20 + sizeof(metadata);
    std::vector<uint8_t> bytes = {0xAA, 0xAA, // host file prefix
                                  0, 0, 0, sizeof(metadata), 0, 0, 0, dataOffset + 2, 0, 0, 0, 14, 0, 0, 0, dataOffset, 1, 0, 0, 0};
    bytes.insert(bytes.end(), metadata, metadata + sizeof(metadata));
    bytes.insert(bytes.end(), {0x42, 0x43});
    SetSerializedFileEngineVersion("abc");
    SerializedFile file;
    EXPECT_EQ(Open(file, bytes, 0, 2), SerializedFile::kSuccess);
    SetSerializedFileEngineVersion(nullptr);
    ASSERT_EQ(file.GetObjects().size(), 1u);
    EXPECT_EQ(file.GetObjects()[0].pathID, 7);
    EXPECT_EQ(file.GetObjects()[0].byteStart, dataOffset);
    EXPECT_TRUE(file.IsBigEndian());
    EXPECT_FALSE(file.HasTypeTrees());
    EXPECT_EQ(ReadObjectBytes(file, file.GetObjects()[0]), (std::vector<uint8_t>{0x42, 0x43}));
}

// Version 8: objects from the file start, the endianness byte and metadata at the end.
TEST(SerializedFile, HandBuiltVersion8FileKeepsItsMetadataAtTheEnd)
{
    std::vector<uint8_t> bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0x51, 0x52, 0x53, 0x54};
    const size_t metadataStart = bytes.size();
    bytes.push_back(0); // little-endian
    const uint8_t metadata[] = {0, /*platform*/ 9, 0, 0, 0, /*types*/ 1, 0, 0, 0, /*class*/ 1, 0, 0, 0,
                                /*tree*/ 'G', 0, 'B', 0, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                /*skipped*/ 0, 0, 0, 0, /*objects*/ 1, 0, 0, 0,
                                /*path*/ 3, 0, 0, 0, /*start*/ 16, 0, 0, 0, /*size*/ 4, 0, 0, 0, /*type*/ 1, 0, 0, 0, /*class*/ 1, 0, 0, 0,
                                /*externals*/ 0, 0, 0, 0, /*user*/ 0};
    bytes.insert(bytes.end(), metadata, metadata + sizeof(metadata));
    const uint32_t metadataSize = uint32_t(bytes.size() - metadataStart);
    bytes[3] = uint8_t(metadataSize);
    bytes[7] = uint8_t(bytes.size());
    SerializedFile file;
    ASSERT_EQ(Open(file, bytes), SerializedFile::kSuccess);
    ASSERT_EQ(file.GetObjects().size(), 1u);
    EXPECT_EQ(file.GetObjects()[0].byteStart, 16u);
    EXPECT_EQ(ReadObjectBytes(file, file.GetObjects()[0]), (std::vector<uint8_t>{0x51, 0x52, 0x53, 0x54}));
    EXPECT_STREQ(file.GetTypes()[0].m_OldType->Root().GetTypeName(), "G");
}

TEST(SerializedFile, MetadataErrorsAndTheirMessages)
{
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    {
        SerializedFileWriter writer = MakeFileWriter(15, false, tree.get());
        writer.types.clear();
        writer.objects.clear();
        SerializedFile file;
        LogCapture log;
        EXPECT_EQ(Open(file, writer.Write()), SerializedFile::kInvalidFile);
        EXPECT_TRUE(log.Contains("Unable to load type information from this file."));
    }
    for (int32_t platform : {9, 13, -1})
    {
        SerializedFileWriter writer = MakeFileWriter(17, false, tree.get());
        writer.targetPlatform = platform;
        SerializedFile file;
        LogCapture log;
        EXPECT_EQ(Open(file, writer.Write()) == SerializedFile::kSuccess, platform == 9);
        EXPECT_EQ(log.Contains(std::string("File's Build target is: ") + std::to_string(platform) + "\n"), platform != 9);
        EXPECT_EQ(log.Contains("The file can not be loaded because it was created for another build target that is not compatible with this platform.\nPlease make sure to build AssetBundles using the build target platform that it is used by.\n"), platform != 9);
    }
    {
        // Version 10 script object: its class differs from its type record's, so it
        // gets a type of its own, which has no stored tree to find m_Script in.
        SerializedFileWriter writer = MakeFileWriter(10, false, tree.get());
        writer.objects[0].classID = 114;
        writer.objects.resize(1);
        SerializedFile file;
        LogCapture log;
        EXPECT_EQ(Open(file, writer.Write()), SerializedFile::kInvalidFile);
        EXPECT_TRUE(log.Contains("Script extraction failure"));
    }
}

TEST(SerializedFile, OldScriptObjectsFindTheirScriptThroughTheStoredTree)
{
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    for (bool bigEndian : {false, true})
    {
        SerializedFileWriter writer = MakeFileWriter(10, bigEndian, tree.get());
        writer.types[0].classID = 114;
        writer.objects.resize(2);
        for (size_t index = 0; index < 2; ++index)
        {
            SerializedFileWriterObject& object = writer.objects[index];
            object.type = 114;
            object.classID = 114;
            // m_Enabled (4), m_Flag (1, aligned to 8), then file index and path ID.
            object.data.assign(16, 0);
            const int32_t fileIndex = 1, pathID = int32_t(100 + index);
            for (int byte = 0; byte < 4; ++byte)
            {
                object.data[size_t(8 + byte)] = uint8_t(fileIndex >> (bigEndian ? 24 - 8 * byte : 8 * byte));
                object.data[size_t(12 + byte)] = uint8_t(pathID >> (bigEndian ? 24 - 8 * byte : 8 * byte));
            }
        }
        SerializedFile file;
        ASSERT_EQ(Open(file, writer.Write()), SerializedFile::kSuccess);
        ASSERT_EQ(file.GetScriptTypes().size(), 2u);
        EXPECT_EQ(file.GetScriptTypes()[1].localFileIndex, 1);
        EXPECT_EQ(file.GetScriptTypes()[1].pathID, 101);
        // Two scripts, two types: the second object gets a type of its own.
        EXPECT_NE(file.GetObjects()[0].typeIndex, file.GetObjects()[1].typeIndex);
        EXPECT_EQ(file.GetTypes()[size_t(file.GetObjects()[1].typeIndex)].m_ScriptTypeIndex, 1);
    }
}

TEST(SerializedFile, HeaderChecks)
{
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    const std::vector<uint8_t> good = MakeFileWriter(17, false, tree.get()).Write();
    struct Case { const char* what; size_t offset; uint32_t value; int32_t result; };
    const Case cases[] = {
        {"newer version", 8, 18, SerializedFile::kNewerVersion},
        {"version 1", 8, 1, SerializedFile::kInvalidFile},
        {"metadata size all ones", 0, 0xFFFFFFFFu, SerializedFile::kInvalidFile},
        {"metadata past the file", 0, 0x7FFFFFFFu, SerializedFile::kInvalidFile},
        {"file size zero", 4, 0, SerializedFile::kInvalidFile},
        {"file size past the host", 4, uint32_t(good.size() + 1), SerializedFile::kInvalidFile},
        {"data offset past the file", 12, uint32_t(good.size() + 1), SerializedFile::kInvalidFile},
        {"endianness 2", 16, 0x02000000u, SerializedFile::kInvalidFile},
    };
    for (const Case& test : cases)
    {
        std::vector<uint8_t> bytes = good;
        for (int byte = 0; byte < 4; ++byte)
            bytes[test.offset + size_t(byte)] = uint8_t(test.value >> (24 - 8 * byte));
        SerializedFile file;
        EXPECT_EQ(Open(file, bytes), test.result) << test.what;
    }
    SerializedFile shortFile;
    EXPECT_EQ(Open(shortFile, std::vector<uint8_t>(good.begin(), good.begin() + 19)), SerializedFile::kInvalidFile);
}

TEST(SerializedFile, ObjectsPastTheDataEndOrCountsPastTheMetadataAreRefused)
{
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    SerializedFileWriter writer = MakeFileWriter(17, false, tree.get());
    std::vector<uint8_t> bytes = writer.Write();
    // Shrinking the file size by one cuts the last object short.
    std::vector<uint8_t> cut = bytes;
    cut[7] -= 1;
    SerializedFile cutFile;
    EXPECT_EQ(Open(cutFile, cut), SerializedFile::kInvalidFile);

    // Huge counts in otherwise sound metadata. The object count follows the types:
    // its position is the metadata of a file without objects, scripts or externals
    // less the four trailing fields (three counts and the empty user text).
    SerializedFileWriter empty = writer;
    empty.objects.clear();
    empty.externals.clear();
    const size_t objectCountAt = 20 + empty.WriteMetadata({}).size() - 13;
    ASSERT_EQ(bytes[objectCountAt], 3);
    // Counts just past the entries too, the largest one the rough room check lets through
    // (12 bytes an entry, the least any layout's takes; the newest layout's take 20). In a
    // file without externals the entries are followed by zeros, which read as entries
    // that would be taken.
    SerializedFileWriter withoutExternals = writer;
    withoutExternals.externals.clear();
    for (const std::vector<uint8_t>& sound : {bytes, withoutExternals.Write()})
    {
        const uint32_t metadataSize = uint32_t(sound[0]) << 24 | uint32_t(sound[1]) << 16 | uint32_t(sound[2]) << 8 | sound[3];
        const uint32_t afterCount = uint32_t(20 + metadataSize - (objectCountAt + 4));
        const uint32_t counts[] = {0x7F000003, 0x80000003, 0x01000003, 4, afterCount / 12};
        for (uint32_t count : counts)
        {
            std::vector<uint8_t> crafted = sound;
            for (size_t i = 0; i < 4; ++i)
                crafted[objectCountAt + i] = uint8_t(count >> (8 * i));
            SerializedFile file;
            EXPECT_EQ(Open(file, crafted), SerializedFile::kInvalidFile) << sound.size() << " " << count;
        }
    }
}

// An object entry naming a type record the file does not have is refused, in either byte
// order and wherever the entry stands in the table.
TEST(SerializedFile, ObjectEntriesNamingATypeTheFileLacksAreRefused)
{
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    const struct
    {
        size_t object;
        uint32_t type;
        int32_t result;
    } tests[] = {
        {0, 0, SerializedFile::kSuccess},
        {0, 1, SerializedFile::kInvalidFile},
        {2, 1, SerializedFile::kInvalidFile},
        {1, 0xFFFFFFFFu, SerializedFile::kInvalidFile},
    };
    for (uint32_t version : {16u, 17u})
        for (bool bigEndian : {false, true})
            for (const auto& test : tests)
            {
                SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? " big" : " little") << ", object " << test.object << " type " << test.type);
                SerializedFileWriter writer = MakeFileWriter(version, bigEndian, tree.get());
                writer.objects[test.object].type = test.type;
                SerializedFile file;
                EXPECT_EQ(Open(file, writer.Write()), test.result);
            }
}

// A table out of path-ID order stays in file order and is still searched, in
// logarithmic time; of two objects with one path ID the first in the file is found.
TEST(SerializedFile, UnsortedObjectTablesAreStillSearched)
{
    SerializedFileWriter writer = MakeFileWriter(17, false, nullptr);
    writer.typeTreesEnabled = false;
    SetSerializedFileEngineVersion("1.0.0f1");
    std::swap(writer.objects[0], writer.objects[2]);
    SerializedFileWriterObject again = writer.objects[1];
    again.data.assign(2, 0xEE);
    writer.objects.push_back(again);
    SerializedFile file;
    ASSERT_EQ(Open(file, writer.Write()), SerializedFile::kSuccess);
    SetSerializedFileEngineVersion(nullptr);
    ASSERT_EQ(file.GetObjects().size(), 4u);
    EXPECT_EQ(file.GetObjects()[0].pathID, 9);
    for (size_t index : {0, 1, 2})
    {
        const int64_t id = writer.objects[index].pathID;
        EXPECT_EQ(file.FindObject(id), &file.GetObjects()[index]) << id;
    }
    for (int64_t id : {0, 2, 10})
        EXPECT_EQ(file.FindObject(id), nullptr) << id;
}

// Sorted tables, numbered without gaps or with them: every ID is found at its object and
// no other ID is, however far outside the table's range it lies.
TEST(SerializedFile, SortedObjectTablesFindEachIDWithAndWithoutGaps)
{
    const std::vector<int64_t> numberings[] = {{3, 4, 5}, {3, 7, 8}, {-2, -1, 0}};
    for (const std::vector<int64_t>& ids : numberings)
    {
        SerializedFileWriter writer = MakeFileWriter(17, false, nullptr);
        writer.typeTreesEnabled = false;
        SetSerializedFileEngineVersion("1.0.0f1");
        ASSERT_EQ(writer.objects.size(), ids.size());
        for (size_t index = 0; index < ids.size(); ++index)
            writer.objects[index].pathID = ids[index];
        SerializedFile file;
        ASSERT_EQ(Open(file, writer.Write()), SerializedFile::kSuccess);
        SetSerializedFileEngineVersion(nullptr);
        for (size_t index = 0; index < ids.size(); ++index)
            EXPECT_EQ(file.FindObject(ids[index]), &file.GetObjects()[index]) << ids[index];
        for (int64_t absent : {int64_t(-3), int64_t(1), int64_t(2), int64_t(6), int64_t(9), INT64_MIN, INT64_MAX})
        {
            if (std::find(ids.begin(), ids.end(), absent) == ids.end())
            {
                EXPECT_EQ(file.FindObject(absent), nullptr) << absent;
            }
        }
    }
}

TEST(SerializedFile, DefaultResourceScriptsBecomeTerrain)
{
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    for (bool byPath : {true, false})
    {
        SerializedFileWriter writer = MakeFileWriter(17, false, tree.get());
        writer.types[0].classID = 114;
        writer.types[0].scriptTypeIndex = 0;
        writer.scriptTypes.push_back({1, 12000});
        writer.externals[0].pathName = byPath ? "library/nuvro default resources" : "elsewhere";
        writer.externals[0].guid[2] = byPath ? 0 : 14;
        SerializedFile file;
        ASSERT_EQ(Open(file, writer.Write()), SerializedFile::kSuccess);
        const SerializedType& type = file.GetTypes()[size_t(file.GetObjects()[0].typeIndex)];
        EXPECT_EQ(type.m_PersistentTypeID, kTerrainClassID);
        EXPECT_EQ(type.m_ScriptTypeIndex, -1);
    }
}

TEST(SerializedFile, ReleaseDestroysAtZero)
{
    SerializedFile* file = new SerializedFile();
    file->Retain();
    EXPECT_EQ(file->GetRefCount(), 2);
    file->Release();
    EXPECT_EQ(file->GetRefCount(), 1);
    file->Release(); // destroys it; the sanitizer build reports a leak otherwise
}

TEST(SerializedFile, OpensFilesOnDiskThroughTheBlockReader)
{
    CreateGlobalFileSystem();
    InitAsyncReadManager();
    const std::string path = TestEnvironment::MakeTempFolder("serialized") + "/level0";
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    const SerializedFileWriter writer = MakeFileWriter(17, true, tree.get());
    const std::vector<uint8_t> bytes = writer.Write();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    {
        // Blocks smaller than the metadata, so reads cross block borders.
        SerializedFile file;
        ASSERT_EQ(file.InitializeRead(core::string(path.c_str()), 64, true, 0, 0, -1), SerializedFile::kSuccess);
        const SerializedObjectInfo* info = file.FindObject(9);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(ReadObjectBytes(file, *info), writer.objects[2].data);
    }
    CleanupAsyncReadManager();
    DestroyGlobalFileSystem();
}

// Objects whose class or script differs from their type record's each get a type
// derived from the record. Derived types share the record's stored tree, and objects
// that derive the same type share one: opening 10,000 of them keeps little memory.
TEST(SerializedFile, DerivedTypesShareTheStoredTreeAndAreFoundAgain)
{
    constexpr int kObjects = 10000;
    // A copy of this tree costs about 15 KB: one per object would hold 150 MB.
    std::unique_ptr<TypeTree> tree = MakeWideTree(400);
    struct Case { const char* what; uint32_t version; Derivation derivation; bool distinct; size_t derivedTypes; };
    const Case cases[] = {
        {"another class, version 13", 13, Derivation::kOtherClass, false, 1},
        {"another class, version 15", 15, Derivation::kOtherClass, false, 1},
        {"a class each", 15, Derivation::kOtherClass, true, kObjects - 1},
        {"another script", 16, Derivation::kOtherScript, false, 1},
        {"a script each", 16, Derivation::kOtherScript, true, kObjects - 1},
        {"renamed class", 17, Derivation::kRenamedClass, false, 1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        const std::vector<uint8_t> bytes = MakeDerivingWriter(test.version, test.derivation, kObjects, test.distinct, tree.get()).Write();
        if (test.derivation == Derivation::kRenamedClass)
            AddFormerClassID(5, 6);
        const size_t before = LiveHeapBytes();
        {
            SerializedFile file;
            ASSERT_EQ(Open(file, bytes), SerializedFile::kSuccess);
            EXPECT_LT(LiveHeapBytes() - before, size_t(8) << 20);
            CleanupClassIDRemapping();
            ASSERT_EQ(file.GetTypes().size(), 1 + test.derivedTypes);
            const SerializedType& record = file.GetTypes()[0];
            ASSERT_EQ(file.GetObjects().size(), size_t(kObjects));
            for (const SerializedObjectInfo& object : file.GetObjects())
            {
                const SerializedType& type = file.GetTypes()[size_t(object.typeIndex)];
                ASSERT_EQ(type.m_OldType.get(), record.m_OldType.get()) << object.pathID;
                ASSERT_EQ(type.m_TypeHash[0], 0x11223344u);
            }
            const SerializedType& derived = file.GetTypes()[size_t(file.GetObjects()[1].typeIndex)];
            EXPECT_EQ(derived.m_Comparable, test.derivation == Derivation::kOtherClass ? 0 : 1);
            if (test.derivation == Derivation::kOtherScript)
                EXPECT_EQ(derived.m_ScriptTypeIndex, 1);
            else
                EXPECT_EQ(derived.m_PersistentTypeID, test.derivation == Derivation::kOtherClass ? 7 : 6);
        }
    }
}

// The object records of a file may derive a bounded number of types; a file whose
// records ask for more is refused with its error, before it holds them all.
TEST(SerializedFile, ObjectRecordsDerivingTooManyTypesAreRefused)
{
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    const int limit = int(SerializedFile::kMaxDerivedTypes);
    struct Case { uint32_t version; Derivation derivation; int objects; bool accepted; };
    const Case cases[] = {
        {15, Derivation::kOtherClass, limit + 1, true},
        {15, Derivation::kOtherClass, limit + 2, false},
        {16, Derivation::kOtherScript, limit + 1, true},
        {16, Derivation::kOtherScript, limit + 2, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << test.version << ", " << test.objects << " objects");
        SerializedFile file;
        LogCapture log;
        EXPECT_EQ(Open(file, MakeDerivingWriter(test.version, test.derivation, test.objects, true, tree.get()).Write()) == SerializedFile::kSuccess, test.accepted);
        EXPECT_EQ(log.Contains("Invalid serialized file. File: \"test.assets\""), !test.accepted);
    }
}

// Old files name the script of each script object inside its bytes; the scripts found
// are numbered with 16 bits, so a file naming more than that many is refused rather
// than giving two scripts one number.
TEST(SerializedFile, OldFilesNamingMoreScriptsThanAScriptIndexHoldsAreRefused)
{
    // Just the script reference, at offset 0 of each object.
    TypeTree tree;
    tree.SetTypeName(tree.Root(), "NovaBehaviour");
    tree.SetName(tree.Root(), "Base");
    const TypeTreeIterator script = tree.AddChild(tree.Root());
    tree.SetTypeName(script, "PPtr<NovaScript>");
    tree.SetName(script, "m_Script");
    tree.GetNode(script).m_ByteSize = 8;
    const int derivable = int(SerializedFile::kMaxDerivedTypes);
    for (int scripts : {32768, 32769})
    {
        // Script type records (negative type IDs); every object has a script of its
        // own. The first record has derivable objects more, each of which derives a
        // type; the other records have one object each, the last object of the file.
        SerializedFileWriter writer;
        writer.version = 10;
        const int records = scripts - derivable;
        for (int index = 0; index < records; ++index)
        {
            SerializedFileWriterType type;
            type.classID = -1 - index;
            type.tree = &tree;
            writer.types.push_back(type);
        }
        for (int index = 0; index < scripts; ++index)
        {
            const int record = index <= derivable ? 0 : index - derivable;
            SerializedFileWriterObject object;
            object.pathID = index + 1;
            object.type = uint32_t(-1 - record);
            object.classID = kScriptBehaviourClassID;
            object.data = {1, 0, 0, 0, uint8_t(index), uint8_t(index >> 8), 0, 0};
            writer.objects.push_back(std::move(object));
        }
        SerializedFile file;
        LogCapture log;
        EXPECT_EQ(Open(file, writer.Write()) == SerializedFile::kSuccess, scripts <= 32768) << scripts;
        EXPECT_EQ(log.Contains("Invalid serialized file. File: \"test.assets\""), scripts > 32768);
        if (scripts <= 32768)
        {
            ASSERT_EQ(file.GetScriptTypes().size(), size_t(scripts));
            const SerializedType& last = file.GetTypes()[size_t(file.GetObjects().back().typeIndex)];
            EXPECT_EQ(last.m_ScriptTypeIndex, 32767);
            EXPECT_EQ(file.GetScriptTypes()[32767].pathID, 32767);
        }
    }
}
