/*
 * Builds the starting inputs of the serialization fuzz targets and hands them to one seed folder
 * per target below a common root. A small script-object layout and the matching object bytes are
 * shared by the serialized-file and checked-read seeds, and the type-tree seeds store the same
 * layout, so the tree and the bytes must be changed together. The entry point runs the corpus
 * writers one after another; they pass nothing to each other, so their order does not matter. Two
 * exported helpers turn a live object into seed bytes through its own stream writer.
 */
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// Children are appended, so the order of the calls is the order of the stored fields. A size of -1
// marks a field of variable length; flags of 0 mean that no alignment follows the field.
void AddField(TypeTree& tree, const TypeTreeIterator& parent, const char* type, const char* name, int32_t size, uint32_t flags = 0)
{
    const TypeTreeIterator node = tree.AddChild(parent);
    tree.SetTypeName(node, type);
    tree.SetName(node, name);
    tree.GetNode(node).m_ByteSize = size;
    tree.GetNode(node).m_MetaFlag = flags;
}

// A script object's layout: fixed fields, its script reference, then a string and an
// array of ints, so that both the fixed walk and the array paths are seeded.
std::unique_ptr<TypeTree> MakeScriptTree()
{
    auto tree = std::make_unique<TypeTree>();
    tree->SetTypeName(tree->Root(), "NovaBehaviour");
    tree->SetName(tree->Root(), "Base");
    AddField(*tree, tree->Root(), "int", "m_Enabled", 4);
    // The flag pads after the single byte: the int ends at 4, the bool at 5, and the next field
    // starts at 8.
    AddField(*tree, tree->Root(), "bool", "m_Flag", 1, kTypeTreeAlignBytesFlag);
    // SerializedFile finds this field by its name and adds up the sizes before it, so the fields
    // ahead of it need fixed sizes. Its 8 bytes are a 32-bit file index and a 32-bit path ID.
    AddField(*tree, tree->Root(), "PPtr<NovaScript>", "m_Script", 8);
    AddField(*tree, tree->Root(), "string", "m_Name", -1);
    const TypeTreeIterator items = tree->AddChild(tree->Root());
    tree->SetTypeName(items, "vector");
    tree->SetName(items, "m_Items");
    tree->GetNode(items).m_ByteSize = -1;
    const TypeTreeIterator array = tree->AddChild(items);
    tree->SetTypeName(array, "Array");
    tree->SetName(array, "Array");
    tree->GetNode(array).m_TypeFlags = 1;
    tree->GetNode(array).m_ByteSize = -1;
    // The array node has two children, the count and a description of one element; the second
    // describes however many elements are stored.
    AddField(*tree, array, "int", "size", 4);
    AddField(*tree, array, "int", "data", 4);
    return tree;
}

// The bytes of one object of MakeScriptTree's layout.
FuzzSeedBytes ScriptObjectBytes(bool bigEndian, int32_t fileIndex, int32_t pathID)
{
    StreamWriteTransfer writer;
    writer.Write<int32_t>(1);
    writer.Write<uint8_t>(1);
    writer.Align();
    // These two values fill m_Script, at offset 8 after the int and the padded bool. The order of
    // the writes has to follow the tree field by field.
    writer.Write<int32_t>(fileIndex);
    writer.Write<int32_t>(pathID);
    writer.WriteString(std::string("seed"));
    writer.Align();
    // The count comes before its elements, so it must equal the number of ints written after it.
    writer.WriteCount(2);
    writer.Write<int32_t>(7);
    writer.Write<int32_t>(8);
    FuzzSeedBytes bytes(writer.GetData().begin(), writer.GetData().end());
    // Reverses each whole group of four bytes in place, so that the int 7, stored as 07 00 00 00,
    // becomes 00 00 00 07. The loop condition leaves a tail of fewer than four bytes alone.
    if (bigEndian)
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
            std::swap(bytes[at], bytes[at + 3]), std::swap(bytes[at + 1], bytes[at + 2]);
    return bytes;
}

// Describes a file with two types and three objects: path IDs 1 and 2 are script behaviours, 3 is
// of class 1. The tree may be null for a file without type trees; callers keep it alive until the
// description has been written.
SerializedFileWriter MakeFileWriter(uint32_t version, bool bigEndian, const TypeTree* tree)
{
    SerializedFileWriter writer;
    writer.version = version;
    writer.bigEndian = bigEndian;
    writer.engineVersion = "1.0.0f1";
    SerializedFileWriterType type;
    type.classID = kScriptBehaviourClassID;
    // Version 17 keeps the script index in the type record. Earlier versions give it with the
    // object, so the record gets -1 here and the objects below carry the index.
    type.scriptTypeIndex = version >= 17 ? 0 : -1;
    type.typeHash[0] = 0x11223344;
    type.tree = tree;
    writer.types.push_back(type);
    SerializedFileWriterType plain;
    plain.classID = 1;
    plain.tree = tree;
    writer.types.push_back(plain);
    for (int64_t id : {1, 2, 3})
    {
        SerializedFileWriterObject object;
        object.pathID = id;
        // From version 16 an object names its type by position, 0 for the script type and 1 for
        // the plain one. Before that it names a type ID, which for these records is the class ID.
        object.type = version >= 16 ? uint32_t(id == 3) : uint32_t(id == 3 ? 1 : kScriptBehaviourClassID);
        object.classID = int16_t(id == 3 ? 1 : kScriptBehaviourClassID);
        object.scriptTypeIndex = int16_t(id == 3 ? -1 : 0);
        // File index 1 means the first external, as these indices count from one. The path IDs
        // become 101, 102 and 103, so a reader that takes scripts from the object data finds
        // different scripts in objects 1 and 2.
        object.data = ScriptObjectBytes(bigEndian, 1, int32_t(100 + id));
        writer.objects.push_back(object);
    }
    // Script type 0, which objects 1 and 2 name: path ID 100 in the first external.
    writer.scriptTypes.push_back({1, 100});
    SerializedFileWriterExternal external;
    external.guid[2] = 14;
    external.type = 3;
    external.pathName = "library/other.assets";
    writer.externals.push_back(external);
    writer.userInformation = "seed";
    return writer;
}

// Starts at version 2 because the reader refuses 0 and 1, and writes each version in both byte
// orders. A raised newest version is picked up by the loop without a change here.
void WriteSerializedFileSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Serialization", "SerializedFileFuzz");
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    for (uint32_t version = 2; version <= uint32_t(kSerializedFileNewestVersion); ++version)
        for (bool bigEndian : {false, true})
            seeds.Add("v" + FuzzSeedFolder::Number(version) + (bigEndian ? "-big" : "-little"), MakeFileWriter(version, bigEndian, tree.get()).Write());

    // Without type trees; objects whose class or script differs from their record's;
    // a script from the default resources, which becomes a terrain.
    SerializedFileWriter bare = MakeFileWriter(17, false, nullptr);
    // The flag goes with the null tree above. A file without trees must match the running engine's
    // version to load, so this seed also reaches that comparison.
    bare.typeTreesEnabled = false;
    seeds.Add("v17-no-trees", bare.Write());
    for (uint32_t version : {13u, 15u, 16u})
    {
        SerializedFileWriter deriving = MakeFileWriter(version, false, tree.get());
        // The second object now claims class 4 while its type is still the script type. In
        // versions 13 and 15 the reader answers this by deriving a type for it.
        deriving.objects[1].classID = 4;
        deriving.objects[2].scriptTypeIndex = 1;
        // The third object now names script index 1, which needs a second entry in the script
        // table.
        deriving.scriptTypes.push_back({0, 5});
        seeds.Add("v" + FuzzSeedFolder::Number(version) + "-deriving", deriving.Write());
    }
    SerializedFileWriter terrain = MakeFileWriter(17, false, tree.get());
    // SerializedFile turns a script type into a terrain only when the path ID is 12000 and the
    // external is the default resources, so both are set. Objects 1 and 2 use this script type.
    terrain.scriptTypes[0].pathID = 12000;
    terrain.externals[0].pathName = "library/nuvro default resources";
    seeds.Add("v17-default-resources", terrain.Write());
}

// Descriptions in SerializedFileStructureFuzz's input form: 12 header bytes, then the pool.
void WriteSerializedFileStructureSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Serialization", "SerializedFileStructureFuzz");
    // The three larger counts are 16 bits wide because values such as 10000 do not fit into a
    // byte.
    struct Description { const char* name; uint8_t version; uint8_t flags; uint16_t types; uint16_t nodes; uint16_t objects; uint8_t scripts; uint8_t externals; };
    const Description descriptions[] = {
        {"v17-small", 17, 0, 3, 12, 20, 2, 1},
        {"v17-big-endian-no-trees", 17, 3, 2, 1, 200, 1, 2},
        {"v16-many-scripts", 16, 0, 4, 40, 3000, 64, 1},
        {"v15-other-classes", 15, 0, 2, 300, 10000, 0, 0},
        {"v10-scripts", 10, 1, 2, 20, 100, 0, 1},
        {"v8-old-layout", 8, 0, 3, 8, 50, 0, 1},
    };
    for (const Description& description : descriptions)
    {
        // The version is stored less 2, so 17 becomes 15. Counts go low byte first: 3000 objects
        // become 184 and 11, as 11 * 256 + 184 = 3000.
        FuzzSeedBytes bytes = {uint8_t(description.version - 2), description.flags, uint8_t(description.types), uint8_t(description.types >> 8),
                       uint8_t(description.nodes), uint8_t(description.nodes >> 8), uint8_t(description.objects), uint8_t(description.objects >> 8), 0,
                       description.scripts, description.externals, 0};
        // A pool that walks every choice once: shapes, names, class IDs, sizes.
        for (int value = 0; value < 256; ++value)
            bytes.push_back(uint8_t(value * 37 + 11));
        // As 37 is odd, the 256 pool bytes hold each byte value exactly once, beginning 11, 48,
        // 85. With the 12 header bytes a seed is 268 bytes long.
        seeds.Add(description.name, bytes);
    }
}

// Each byte order gives one blob and four nested trees, ten seeds in all from the same layout.
void WriteTypeTreeSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Serialization", "TypeTreeFuzz");
    std::unique_ptr<TypeTree> tree = MakeScriptTree();
    for (bool bigEndian : {false, true})
    {
        // The first byte picks the form: bit 7 the blob, else the nested version; bit 6 swaps.
        FuzzSeedBytes blob = {uint8_t(0x80 | (bigEndian ? 0x40 : 0))};
        WriteTypeTreeBlob(*tree, bigEndian, blob);
        seeds.Add(std::string("blob") + (bigEndian ? "-big" : "-little"), blob);
        for (uint32_t version : {2u, 3u, 9u, 11u})
        {
            // Version 11 gives a first byte of 0x0B, or 0x4B when swapped. The form byte is in the
            // vector before the tree is written behind it.
            FuzzSeedBytes nested = {uint8_t(version | (bigEndian ? 0x40 : 0))};
            WriteTypeTreeNested(*tree, version, bigEndian, nested);
            seeds.Add("nested-v" + FuzzSeedFolder::Number(version) + (bigEndian ? "-big" : "-little"), nested);
        }
    }
}

// A seed is a byte-order byte, a type tree blob and then one object stored in that tree's layout.
void WriteCheckedReadSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Serialization", "CheckedReadFuzz");
    // The fixed class of the target asks for m_Level, m_Speed, m_Name and m_Items.
    auto tree = std::make_unique<TypeTree>();
    tree->SetTypeName(tree->Root(), "Seed");
    tree->SetName(tree->Root(), "Base");
    // This tree has no m_Items, and the script tree has neither m_Level nor m_Speed, so neither
    // stored layout covers everything the class asks for.
    AddField(*tree, tree->Root(), "int", "m_Level", 4);
    AddField(*tree, tree->Root(), "float", "m_Speed", 4);
    AddField(*tree, tree->Root(), "string", "m_Name", -1);
    std::unique_ptr<TypeTree> script = MakeScriptTree();
    for (bool bigEndian : {false, true})
    {
        for (const TypeTree* stored : {tree.get(), script.get()})
        {
            FuzzSeedBytes bytes = {uint8_t(bigEndian ? 1 : 0)};
            WriteTypeTreeBlob(*stored, bigEndian, bytes);
            StreamWriteTransfer object;
            if (stored == tree.get())
            {
                object.Write<int32_t>(3);
                object.Write<float>(1.5f);
                object.WriteString(std::string("seed"));
                object.Align();
                // Appended first and swapped in place: no second copy of the written bytes.
                const size_t start = bytes.size();
                // Only the bytes from start on are swapped. The blob before them was already
                // written in the requested order.
                bytes.insert(bytes.end(), object.GetData().begin(), object.GetData().end());
                if (bigEndian)
                    for (size_t at = start; at + 4 <= bytes.size(); at += 4)
                        std::swap(bytes[at], bytes[at + 3]), std::swap(bytes[at + 1], bytes[at + 2]);
            }
            else
            {
                // These bytes come back in the requested order, so they are appended as they are.
                const FuzzSeedBytes data = ScriptObjectBytes(bigEndian, 0, 9);
                bytes.insert(bytes.end(), data.begin(), data.end());
            }
            seeds.Add(std::string(stored == tree.get() ? "fields" : "script") + (bigEndian ? "-big" : "-little"), bytes);
        }
    }
}

// Every file is 200 bytes long, with its length stored low byte first as 200 and 0.
void WriteFileCacherReadSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Serialization", "FileCacherReadFuzz");
    // Block size - 1, prefetch, file length, the file, then reads (kind, position, size).
    for (uint8_t blockSize : {uint8_t(3), uint8_t(63), uint8_t(255)})
    {
        FuzzSeedBytes bytes = {blockSize, uint8_t(blockSize & 1), 200, 0};
        for (int index = 0; index < 200; ++index)
            bytes.push_back(uint8_t(index * 7));
        // The reads cover the whole file, one across block borders, two running past the end (190
        // + 20 and 150 + 100 against 200), and an empty one.
        const uint16_t reads[][3] = {{0, 0, 200}, {1, 3, 64}, {2, 190, 20}, {3, 150, 100}, {2, 0, 0}};
        for (const auto& read : reads)
            bytes.insert(bytes.end(), {uint8_t(read[0]), uint8_t(read[1]), uint8_t(read[1] >> 8), uint8_t(read[2]), uint8_t(read[2] >> 8)});
        // Adding 1u widens the byte first, so 255 is named 256 and does not wrap to 0.
        seeds.Add("blocks-" + FuzzSeedFolder::Number(blockSize + 1u), bytes);
    }
}

// Core strings in their stream form, one after another.
void WriteCoreStringTransferSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Serialization", "CoreStringTransferFuzz");
    StreamWriteTransfer writer;
    // Covers the empty string, one that needs padding, one of exactly four bytes, a long one, and
    // a non-ASCII one whose four characters take five bytes.
    for (const char* text : {"", "a", "four", "a longer string that does not fit inline", "caf\xc3\xa9"})
    {
        writer.WriteString(std::string(text));
        writer.Align();
    }
    seeds.Add("strings", FuzzSeedBytes(writer.GetData().begin(), writer.GetData().end()));
}
}  // namespace

// The byte order is given to the writer as a flag and not applied afterwards in groups of four,
// because an arbitrary object can have fields of other widths.
FuzzSeedBytes StoredObjectBytes(Object& object, bool bigEndian)
{
    StreamWriteTransfer writer(kSerializedFile | (bigEndian ? kSwapEndianess : 0));
    object.WriteToStream(writer);
    return FuzzSeedBytes(writer.GetData().begin(), writer.GetData().end());
}

// Writes without the swap flag, so these seeds have one byte order. The target takes the first
// byte as its mode, so nothing may be put before it.
void AddStoredObjectSeed(const FuzzSeedFolder& seeds, const char* name, uint8_t mode, Object& object)
{
    StreamWriteTransfer writer(kSerializedFile);
    object.WriteToStream(writer);
    FuzzSeedBytes bytes{mode};
    bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
    seeds.Add(name, bytes);
}

// A new corpus writer in this file has to be called here, or its seeds are not written.
void WriteSerializationFuzzSeeds(const std::filesystem::path& root)
{
    WriteCoreStringTransferSeeds(root);
    WriteSerializedFileSeeds(root);
    WriteSerializedFileStructureSeeds(root);
    WriteTypeTreeSeeds(root);
    WriteCheckedReadSeeds(root);
    WriteFileCacherReadSeeds(root);
}
