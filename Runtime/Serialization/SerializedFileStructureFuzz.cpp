// Builds a serialized file with the project's writer from a description in the input,
// then patches a few of its bytes and opens it. Counts and tree sizes come from the
// description, so files of thousands of objects and trees of hundreds of nodes are
// reached from a few dozen input bytes, which mutating whole files seldom does.
// Any input must be refused or give a file whose objects lie inside its data, whose
// lookups stay in range and whose reader keeps memory in proportion to the file.
//
// Input:
//   byte 0: format version 2 + (byte % 16)
//   byte 1: bit 0 big-endian, bit 1 no type trees (versions 13 and later), bits 4-7
//           shift of the node count
//   bytes 2-3: type records (% 257); bytes 4-5: nodes of the first stored tree
//           (% 1025, shifted right)
//   bytes 6-7: objects (% 40001), shifted right by byte 8 % 16, so that most inputs
//           stay small and quick while some reach past the reader's limits
//   byte 9: script types; byte 10: externals (% 8); byte 11: patches (% 16)
//   the rest: a pool read in a circle for every choice the description leaves open

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryTestSupport.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}

class CopiedReader : public MemoryCacheReader
{
public:
    explicit CopiedReader(const std::vector<uint8_t>& bytes) : MemoryCacheReader(m_Bytes) { m_Bytes.assign(bytes.begin(), bytes.end()); }

private:
    dynamic_array<uint8_t> m_Bytes;
};

// The choices: bytes of the pool in a circle, zeros when there is none.
class Pool
{
public:
    Pool(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint8_t Byte() { return m_Size == 0 ? 0 : m_Data[m_Next++ % m_Size]; }
    uint16_t U16() { return uint16_t(Byte() | (Byte() << 8)); }
    uint32_t U32() { return uint32_t(U16()) | (uint32_t(U16()) << 16); }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Next = 0;
};

const char* const kNames[] = {"Base", "m_Script", "m_Name", "m_Enabled", "data", "Array", "size", "m_Items"};
const char* const kTypeNames[] = {"int", "PPtr<NovaScript>", "string", "vector", "float", "UInt8", "NovaBehaviour", "Generic"};

// A tree of nodeCount nodes whose shape, names and sizes the pool picks.
void BuildTree(TypeTree& tree, int nodeCount, Pool& pool)
{
    tree.SetTypeName(tree.Root(), kTypeNames[pool.Byte() % 8]);
    tree.SetName(tree.Root(), "Base");
    std::vector<TypeTreeIterator> path = {tree.Root()};
    for (int index = 1; index < nodeCount; ++index)
    {
        const uint8_t shape = pool.Byte();
        // Up one level, stay, or (below depth 24) go down under the last node.
        if ((shape & 3) == 0 && path.size() > 1)
            path.pop_back();
        TypeTreeIterator node = tree.AddChild(path.back());
        tree.SetTypeName(node, kTypeNames[(shape >> 2) % 8]);
        tree.SetName(node, kNames[pool.Byte() % 8]);
        static const int32_t kSizes[] = {-1, 1, 4, 8};
        TypeTreeNode& fields = tree.GetNode(node);
        fields.m_ByteSize = kSizes[(shape >> 5) & 3];
        fields.m_MetaFlag = (shape & 0x80) ? kTypeTreeAlignBytesFlag : 0;
        fields.m_TypeFlags = (pool.Byte() & 7) == 0 ? 1 : 0;
        if ((shape & 3) == 1 && path.size() < 24)
            path.push_back(node);
    }
}

int32_t PickClassID(Pool& pool)
{
    static const int32_t kClassIDs[] = {-1, 1, 4, kScriptBehaviourClassID, kTerrainClassID, kAlwaysCheckedReadClassID};
    const uint8_t choice = pool.Byte();
    return choice < 192 ? kClassIDs[choice % 6] : int32_t(int16_t(pool.U16()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = [] {
        SetConsolePrintHook(&SilenceConsole);
        return true;
    }();
    (void)initialized;
    if (size < 12)
        return 0;
    Pool pool(data + 12, size - 12);
    SerializedFileWriter writer;
    writer.version = 2 + data[0] % 16;
    writer.bigEndian = (data[1] & 1) != 0;
    writer.typeTreesEnabled = writer.version < 13 || (data[1] & 2) == 0;
    writer.engineVersion = "fuzz";
    const int typeCount = (data[2] | (data[3] << 8)) % 257;
    const int nodeCount = 1 + (((data[4] | (data[5] << 8)) % 1025) >> (data[1] >> 4));
    const int objectCount = ((data[6] | (data[7] << 8)) % 40001) >> (data[8] % 16);
    const int scriptCount = data[9];
    const int externalCount = data[10] % 8;
    const int patchCount = data[11] % 16;

    std::vector<std::unique_ptr<TypeTree>> trees;
    for (int index = 0; index < typeCount; ++index)
    {
        SerializedFileWriterType type;
        type.classID = PickClassID(pool);
        type.stripped = pool.Byte() & 1;
        type.scriptTypeIndex = int16_t(int8_t(pool.Byte()));
        type.typeHash[0] = pool.Byte();
        type.scriptID[1] = pool.Byte();
        // The first record's tree has the chosen size; the others share three small
        // ones, as records of one file share layouts.
        if (index < 4)
        {
            trees.push_back(std::make_unique<TypeTree>());
            BuildTree(*trees.back(), index == 0 ? nodeCount : 1 + pool.Byte() % 16, pool);
        }
        type.tree = trees[index < 4 ? size_t(index) : 1 + size_t(index) % 3].get();
        writer.types.push_back(type);
    }
    writer.objects.resize(size_t(objectCount));
    for (int index = 0; index < objectCount; ++index)
    {
        SerializedFileWriterObject& object = writer.objects[size_t(index)];
        const uint8_t choice = pool.Byte();
        object.pathID = (choice & 0x80) ? int64_t(pool.U32()) : index + 1;
        const int typeIndex = typeCount > 0 ? int(pool.U16() % typeCount) : 0;
        object.type = writer.version >= 16 ? uint32_t(typeIndex) : typeCount > 0 ? uint32_t(writer.types[size_t(typeIndex)].classID) : 0;
        object.classID = typeCount > 0 && (choice & 1) == 0 ? int16_t(writer.types[size_t(typeIndex)].classID) : int16_t(PickClassID(pool));
        object.scriptTypeIndex = (choice & 2) ? int16_t(pool.U16() % 512) : int16_t(-1);
        object.stripped = (choice & 4) ? 1 : 0;
        object.data.assign(size_t(pool.Byte() % 17), pool.Byte());
    }
    for (int index = 0; index < scriptCount; ++index)
        writer.scriptTypes.push_back({int32_t(pool.Byte() % (externalCount + 1)), (pool.Byte() & 1) ? 12000 : int64_t(pool.U16())});
    for (int index = 0; index < externalCount; ++index)
    {
        SerializedFileWriterExternal external;
        external.pathName = (pool.Byte() & 1) ? "library/nuvro default resources" : "other.assets";
        external.guid[2] = pool.Byte() % 16;
        writer.externals.push_back(external);
    }

    std::vector<uint8_t> bytes = writer.Write();
    for (int index = 0; index < patchCount && !bytes.empty(); ++index)
    {
        const uint32_t at = pool.U32() % uint32_t(bytes.size());
        bytes[at] ^= pool.Byte();
    }

    SetSerializedFileEngineVersion("fuzz");
    const size_t before = LiveHeapBytes();
    SerializedFile* file = new SerializedFile();
    if (file->InitializeRead(std::make_unique<CopiedReader>(bytes), 0, 0, -1) == SerializedFile::kSuccess)
    {
        for (const SerializedObjectInfo& object : file->GetObjects())
        {
            if (uint64_t(object.byteStart) + object.byteSize > bytes.size() || object.typeIndex < 0 || size_t(object.typeIndex) >= file->GetTypes().size())
                __builtin_trap();
            if (file->FindObject(object.pathID) == nullptr)
                __builtin_trap();
        }
        // What the reader keeps, its copy of the file included: type records, trees
        // and tables, all in proportion to the metadata.
        const size_t held = LiveHeapBytes() - before;
        if (held > 64 * bytes.size() + (size_t(1) << 20))
            __builtin_trap();
    }
    file->Release();
    SetSerializedFileEngineVersion(nullptr);
    return 0;
}
