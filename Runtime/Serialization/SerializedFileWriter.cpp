/*
 * Builds a serialized file from the writer's lists in one pass per section. Write lays the objects
 * out first, hands their starts to WriteMetadata, and then joins metadata and object data in the
 * order the format version calls for. The header words go in last, because they hold sizes known
 * once the bytes are in place. Values pass through ByteWriter, which applies the chosen byte
 * order, while the header words are big-endian whatever that choice is.
 */
#include "Runtime/Serialization/SerializedFileWriter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
class ByteWriter
{
public:
    ByteWriter(std::vector<uint8_t>& output, bool bigEndian, size_t alignBase) : m_Output(output), m_BigEndian(bigEndian), m_AlignBase(alignBase) {}

    template<typename T>
    void Write(T value)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        // The copied bytes are in the processor's order, so the reversal gives big-endian output
        // on a little-endian host: 0x01020304 goes out as 01 02 03 04 with the flag set and as 04
        // 03 02 01 without it.
        if (m_BigEndian)
            std::reverse(bytes, bytes + sizeof(T));
        m_Output.insert(m_Output.end(), bytes, bytes + sizeof(T));
    }
    void WriteWords(const uint32_t (&words)[4])
    {
        for (uint32_t word : words)
            Write(word);
    }
    void WriteString(const std::string& text)
    {
        m_Output.insert(m_Output.end(), text.begin(), text.end());
        m_Output.push_back(0);
    }
    void Align()
    {
        // Counts from m_AlignBase, not from the last value written: with a base of 0, a size of 5
        // gets three zeros and a size of 8 gets none.
        while ((m_Output.size() - m_AlignBase) % 4 != 0)
            m_Output.push_back(0);
    }

private:
    // A reference with no cached position, so several writers can append to the same vector in
    // turn, as WriteMetadata and WriteTypeTreeBlob do. The vector must outlive the writer.
    std::vector<uint8_t>& m_Output;
    bool m_BigEndian;
    size_t m_AlignBase;
};

// Overwrites four bytes that must already exist; it does not grow the vector.
void PutBigEndian(std::vector<uint8_t>& output, size_t at, uint32_t value)
{
    output[at + 0] = uint8_t(value >> 24);
    output[at + 1] = uint8_t(value >> 16);
    output[at + 2] = uint8_t(value >> 8);
    output[at + 3] = uint8_t(value);
}

// Writes a node, its child count and then its children, depth first. The child counts alone carry
// the shape of the tree, so the count must match the number of children the loop visits. Recursion
// goes as deep as the tree.
void WriteNestedNode(const TypeTreeIterator& it, uint32_t version, ByteWriter& writer)
{
    const TypeTreeNode& node = it.GetNode();
    writer.WriteString(it.GetTypeName());
    writer.WriteString(it.GetName());
    writer.Write<int32_t>(node.m_ByteSize);
    if (version == 2)
        writer.Write<uint32_t>(0);
    // Version 3 nodes carry neither the index nor the meta flag, so they are 8 bytes shorter than
    // those of version 4.
    if (version != 3)
        writer.Write<int32_t>(node.m_Index);
    writer.Write<int32_t>(node.m_TypeFlags);
    writer.Write<int32_t>(node.m_Version);
    if (version != 3)
        writer.Write<uint32_t>(node.m_MetaFlag);
    writer.Write<int32_t>(it.GetChildCount());
    for (TypeTreeIterator child = it.FirstChild(); child.IsValid(); child = child.NextSibling())
        WriteNestedNode(child, version, writer);
}
}

// The flat form: two counts, a 24-byte record per node, then the string bytes. The level in a
// record stands in for the nesting. Three nodes with 10 string bytes take 8 + 72 + 10 = 90 bytes.
void WriteTypeTreeBlob(const TypeTree& tree, bool bigEndian, std::vector<uint8_t>& output)
{
    ByteWriter writer(output, bigEndian, 0);
    writer.Write<uint32_t>(uint32_t(tree.Nodes().size()));
    writer.Write<uint32_t>(uint32_t(tree.StringBuffer().size()));
    for (const TypeTreeNode& node : tree.Nodes())
    {
        writer.Write<uint16_t>(node.m_Version);
        writer.Write<uint8_t>(node.m_Level);
        writer.Write<uint8_t>(node.m_TypeFlags);
        writer.Write<uint32_t>(node.m_TypeStrOffset);
        writer.Write<uint32_t>(node.m_NameStrOffset);
        writer.Write<int32_t>(node.m_ByteSize);
        writer.Write<int32_t>(node.m_Index);
        writer.Write<uint32_t>(node.m_MetaFlag);
    }
    output.insert(output.end(), tree.StringBuffer().begin(), tree.StringBuffer().end());
}

void WriteTypeTreeNested(const TypeTree& tree, uint32_t formatVersion, bool bigEndian, std::vector<uint8_t>& output)
{
    ByteWriter writer(output, bigEndian, 0);
    WriteNestedNode(tree.Root(), formatVersion, writer);
}

// Nothing in the bytes marks which optional fields are present; the version alone tells. A field
// written under the wrong version check shifts everything after it.
std::vector<uint8_t> SerializedFileWriter::WriteMetadata(const std::vector<uint32_t>& dataStarts) const
{
    std::vector<uint8_t> output;
    ByteWriter writer(output, bigEndian, 0);
    const bool trees = version < 13 || typeTreesEnabled;
    if (version >= 7)
        writer.WriteString(engineVersion);
    if (version >= 8)
        writer.Write<int32_t>(targetPlatform);
    if (version >= 13)
        writer.Write<uint8_t>(typeTreesEnabled ? 1 : 0);

    writer.Write<int32_t>(int32_t(types.size()));
    for (const SerializedFileWriterType& type : types)
    {
        writer.Write<int32_t>(type.classID);
        if (version >= 16)
            writer.Write<uint8_t>(type.stripped);
        if (version >= 17)
            writer.Write<int16_t>(type.scriptTypeIndex);
        if (version >= 13)
        {
            // Before version 17 the record stores no script index, so it counts as -1 here and the
            // class ID alone decides whether scriptID comes before typeHash. At version 16, class
            // 114 gets 32 bytes of words and class 1 gets 16.
            const int16_t scriptIndex = version >= 17 ? type.scriptTypeIndex : int16_t(-1);
            if (type.classID < 0 || type.classID == 114 || scriptIndex >= 0)
                writer.WriteWords(type.scriptID);
            writer.WriteWords(type.typeHash);
        }
        if (trees && type.tree != nullptr)
        {
            // Version 11 falls back to the nested form, although version 10 already uses the blob.
            if (version == 10 || version >= 12)
                WriteTypeTreeBlob(*type.tree, bigEndian, output);
            else
                WriteTypeTreeNested(*type.tree, version, bigEndian, output);
        }
    }
    if (version >= 7 && version <= 13)
        writer.Write<uint32_t>(0);

    writer.Write<int32_t>(int32_t(objects.size()));
    for (size_t index = 0; index < objects.size(); ++index)
    {
        const SerializedFileWriterObject& object = objects[index];
        if (version >= 14)
        {
            // Records can end off a multiple of 4. One of version 15 takes 25 bytes from its path
            // ID on, so three zeros precede the next. The count runs from the start of the
            // metadata, which agrees with file positions because the header before it is 20 bytes.
            writer.Align();
            writer.Write<int64_t>(object.pathID);
        }
        else
            writer.Write<int32_t>(int32_t(object.pathID));
        // An object without an entry in dataStarts gets a start of 0.
        writer.Write<uint32_t>(index < dataStarts.size() ? dataStarts[index] : 0);
        writer.Write<uint32_t>(uint32_t(object.data.size()));
        writer.Write<uint32_t>(object.type);
        if (version <= 15)
            writer.Write<int16_t>(object.classID);
        if (version <= 10)
            writer.Write<uint16_t>(0);
        if (version >= 11 && version <= 16)
            writer.Write<int16_t>(object.scriptTypeIndex);
        if (version == 15 || version == 16)
            writer.Write<uint8_t>(object.stripped);
    }

    if (version >= 11)
    {
        writer.Write<int32_t>(int32_t(scriptTypes.size()));
        for (const SerializedFileWriterScript& script : scriptTypes)
        {
            writer.Write<int32_t>(script.localFileIndex);
            if (version >= 14)
            {
                writer.Align();
                writer.Write<int64_t>(script.pathID);
            }
            else
                writer.Write<int32_t>(int32_t(script.pathID));
        }
    }

    writer.Write<int32_t>(int32_t(externals.size()));
    for (const SerializedFileWriterExternal& external : externals)
    {
        if (version >= 6)
            writer.WriteString(external.tempPath);
        if (version >= 5)
        {
            writer.WriteWords(external.guid);
            writer.Write<int32_t>(external.type);
        }
        writer.WriteString(external.pathName);
    }
    if (version >= 5)
        writer.WriteString(userInformation);
    return output;
}

void SerializedFileWriter::AddObject(int64_t pathID, int32_t classID, std::vector<uint8_t> data)
{
    DebugAssertMsg(version >= 16, "AddObject names types by index, which files before version 16 do not");
    uint32_t typeIndex = 0;
    // Takes the first record with this class ID. With classes 1 and 4 present, class 4 gives index
    // 1, and class 28 gives index 2, where the new record is then appended.
    while (typeIndex < types.size() && types[typeIndex].classID != classID)
        ++typeIndex;
    if (typeIndex == types.size())
    {
        SerializedFileWriterType type;
        type.classID = classID;
        types.push_back(type);
    }
    SerializedFileWriterObject object;
    object.pathID = pathID;
    object.type = typeIndex;
    object.data = std::move(data);
    objects.push_back(std::move(object));
}

std::vector<uint8_t> SerializedFileWriter::Write() const
{
    // An alignment of 0 becomes 1, which keeps the division below defined. The rounding also works
    // for values that are not powers of two: 13 aligned to 8 gives 20 / 8 * 8 = 16.
    const uint32_t alignment = std::max<uint32_t>(objectAlignment, 1);
    auto alignUp = [alignment](size_t value) { return (value + alignment - 1) / alignment * alignment; };

    // Object starts relative to the data offset (old files: the file start, which
    // is the same since their data begins at 0).
    std::vector<uint32_t> starts;
    // Old files count starts from the file start, where the header words lie.
    size_t dataSize = version < 9 ? 12 : 0;
    for (const SerializedFileWriterObject& object : objects)
    {
        dataSize = alignUp(dataSize);
        starts.push_back(uint32_t(dataSize));
        dataSize += object.data.size();
    }
    // The metadata needs the starts, and the data offset needs the metadata's size. Starts
    // relative to the data offset break that circle.
    const std::vector<uint8_t> metadata = WriteMetadata(starts);

    std::vector<uint8_t> file;
    size_t dataOffset = 0;
    if (version >= 9)
    {
        file.assign(20, 0);
        file.insert(file.end(), metadata.begin(), metadata.end());
        // Data begins on a multiple of 16: 20 header bytes and 50 of metadata make 70, so the
        // offset is 80. The resize then zero-fills this gap and those between objects.
        dataOffset = (file.size() + 15) / 16 * 16;
        file.resize(dataOffset + dataSize, 0);
    }
    else
        file.resize(dataSize, 0);
    for (size_t index = 0; index < objects.size(); ++index)
        std::copy(objects[index].data.begin(), objects[index].data.end(), file.begin() + std::ptrdiff_t(dataOffset + starts[index]));

    uint32_t metadataSize = uint32_t(metadata.size());
    if (version < 9)
    {
        // Old files: header words at 0, then endianness byte and metadata at the end.
        file.push_back(bigEndian ? 1 : 0);
        file.insert(file.end(), metadata.begin(), metadata.end());
        // The endianness byte counts as metadata here, so the file size less this value is the
        // position of that byte.
        metadataSize += 1;
    }
    else
    {
        PutBigEndian(file, 12, uint32_t(dataOffset));
        file[16] = bigEndian ? 1 : 0;
    }
    PutBigEndian(file, 0, metadataSize);
    PutBigEndian(file, 4, uint32_t(file.size()));
    PutBigEndian(file, 8, version);
    return file;
}
