/*
 * Packs named files into the bytes of an archive in one of several layouts. Build writes the
 * filler first, then either a web layout, where directory and contents form one piece, or a block
 * layout, where DataStream joins the contents and CutIntoBlocks compresses them piece by piece.
 * Many sizes and offsets stand ahead of what they describe, so they are summed up from field
 * lengths beforehand, and those sums must change together with the writes. Directory and data both
 * follow the order of the Add calls, which is what makes the node offsets right.
 */
#include "Runtime/Archive/ArchiveBuilder.h"

#include <cstdio>
#include <cstring>
#include <lz4.h>
#include <lzma.h>

namespace
{
// Appends numbers with the most significant byte first, so UInt(0x0102, 2) gives 01 02, and ends
// strings with a zero byte. It holds only a reference to the vector, which lets Build read
// out.size() as the current write position between writes.
class ByteWriter
{
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_Out(out) {}
    void UInt(uint64_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            m_Out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void UInt16(uint16_t value) { UInt(value, 2); }
    void UInt32(uint32_t value) { UInt(value, 4); }
    void UInt64(uint64_t value) { UInt(value, 8); }
    void String(const std::string& text)
    {
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        m_Out.push_back(0);
    }
    void Bytes(const std::vector<uint8_t>& bytes) { m_Out.insert(m_Out.end(), bytes.begin(), bytes.end()); }
    void Zeros(size_t count) { m_Out.insert(m_Out.end(), count, 0); }

private:
    std::vector<uint8_t>& m_Out;
};

struct BuiltBlocks
{
    std::vector<StorageBlock> blocks;
    std::vector<uint8_t> stored;
};

// Cuts the stream into pieces of blockSize bytes with a shorter last one: 300000 bytes at 131072
// give 131072, 131072 and 37856. An empty stream gives no blocks.
BuiltBlocks CutIntoBlocks(const std::vector<uint8_t>& stream, const ArchiveBuildOptions& options)
{
    BuiltBlocks built;
    // A step of zero would keep the loop from ever advancing, so it counts as one byte.
    uint32_t blockSize = options.blockSize > 0 ? options.blockSize : 1;
    for (size_t start = 0; start < stream.size(); start += blockSize)
    {
        size_t length = std::min<size_t>(blockSize, stream.size() - start);
        StorageBlock block;
        block.uncompressedSize = static_cast<uint32_t>(length);
        std::vector<uint8_t> compressed;
        uint32_t type = options.blockCompression;
        // A failed or unknown compression makes just this block plain, and the block's own flags
        // say so.
        if (!CompressArchiveBlock(type, stream.data() + start, length, compressed))
            type = kCompressionNone;
        // Equal sizes mean "stored plain" to the reader, so such a block is stored plain.
        if (type != kCompressionNone && compressed.size() == length && !options.streamedBlocks)
            type = kCompressionNone;
        // Also replaces whatever a failed or dropped compression left in the buffer.
        if (type == kCompressionNone)
            compressed.assign(stream.begin() + start, stream.begin() + start + length);
        block.compressedSize = static_cast<uint32_t>(compressed.size());
        block.flags = static_cast<uint16_t>(type | (options.streamedBlocks ? uint32_t(kBlockStreamed) : 0u));
        built.blocks.push_back(block);
        built.stored.insert(built.stored.end(), compressed.begin(), compressed.end());
    }
    return built;
}

bool EncodeLzma(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    lzma_options_lzma options;
    // This liblzma call returns true on failure.
    if (lzma_lzma_preset(&options, 1))
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        return false;
    // A first guess, 2524 bytes for 1000 bytes of input, which the loop below enlarges if needed.
    out.resize(size + size / 2 + 1024);
    stream.next_in = data;
    stream.avail_in = size;
    stream.next_out = out.data();
    stream.avail_out = out.size();
    lzma_ret result;
    for (;;)
    {
        // All input is handed over at once, so LZMA_OK here means that the output ran full. The
        // buffer is then doubled, and next_out is set again because resize may move the bytes.
        result = lzma_code(&stream, LZMA_FINISH);
        if (result != LZMA_OK)
            break;
        size_t used = out.size() - stream.avail_out;
        out.resize(out.size() * 2);
        stream.next_out = out.data() + used;
        stream.avail_out = out.size() - used;
    }
    out.resize(stream.total_out);
    lzma_end(&stream);
    if (result != LZMA_STREAM_END || out.size() < 13)
        return false;
    // The encoder marks the size at bytes 5 to 12 as unknown. The real one replaces it, least
    // significant byte first: 1000 becomes E8 03 and six zero bytes.
    for (int i = 0; i < 8; ++i)
        out[5 + i] = static_cast<uint8_t>(static_cast<uint64_t>(size) >> (8 * i));
    return true;
}
}  // namespace

namespace
{
// The node table: a count, then each file's offset in the data stream, size, flags and path.
template<typename Entries>
void WriteNodeTable(ByteWriter& writer, const Entries& entries)
{
    writer.UInt32(static_cast<uint32_t>(entries.size()));
    uint64_t offset = 0;
    // A directory has no content and so shares the offset of the entry after it: a 10-byte file, a
    // directory and a 5-byte file get offsets 0, 10 and 10.
    for (const auto& entry : entries)
    {
        writer.UInt64(offset);
        writer.UInt64(entry.content.size());
        writer.UInt32(entry.flags);
        writer.String(entry.path);
        offset += entry.content.size();
    }
}
}

bool CompressLzmaStandAlone(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    return EncodeLzma(data, size, out);
}

bool CompressArchiveBlock(uint32_t compressionType, const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    switch (compressionType)
    {
        case kCompressionNone:
            out.assign(data, data + size);
            return true;
        case kCompressionLzma:
            if (!EncodeLzma(data, size, out))
                return false;
            // Takes out the 8 size bytes, as the block's record carries the uncompressed size.
            out.erase(out.begin() + 5, out.begin() + 13);
            return true;
        case kCompressionLz4:
        case kCompressionLz4Alt:
        {
            // The bound is the largest output LZ4 can make from this input, so the call does not
            // run out of room. The casts need a size that fits an int.
            out.resize(LZ4_compressBound(static_cast<int>(size)));
            int written = LZ4_compress_default(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(out.data()), static_cast<int>(size),
                                               static_cast<int>(out.size()));
            if (written <= 0)
                return false;
            out.resize(written);
            return true;
        }
        default:
            return false;
    }
}

void ArchiveBuilder::AddFile(std::string path, std::string_view content, uint32_t flags)
{
    m_Entries.push_back(Entry{std::move(path), std::string(content), flags});
}

void ArchiveBuilder::AddDirectory(std::string path)
{
    m_Entries.push_back(Entry{std::move(path), std::string(), kNodeDirectory});
}

std::vector<uint8_t> ArchiveBuilder::DataStream() const
{
    std::vector<uint8_t> stream;
    for (const Entry& entry : m_Entries)
        stream.insert(stream.end(), entry.content.begin(), entry.content.end());
    return stream;
}

std::vector<uint8_t> ArchiveBuilder::Build(const ArchiveBuildOptions& options) const
{
    std::vector<uint8_t> out(options.startOffset, 'x');
    ByteWriter writer(out);
    const size_t archiveStart = out.size();

    if (options.layout == ArchiveLayout::kWebCompressed || options.layout == ArchiveLayout::kWebRaw)
    {
        // The directory leads the uncompressed data; node offsets count from its start.
        size_t directorySize = 4;
        // An entry takes its path, a zero byte and two 4-byte numbers, after the 4-byte count. A
        // single file named "a" makes the directory 14 bytes long, so its content starts at offset
        // 14. Entry flags are not stored in these layouts.
        for (const Entry& entry : m_Entries)
            directorySize += entry.path.size() + 1 + 8;
        std::vector<uint8_t> data;
        ByteWriter dataWriter(data);
        dataWriter.UInt32(static_cast<uint32_t>(m_Entries.size()));
        size_t offset = directorySize;
        for (const Entry& entry : m_Entries)
        {
            dataWriter.String(entry.path);
            dataWriter.UInt32(static_cast<uint32_t>(offset));
            dataWriter.UInt32(static_cast<uint32_t>(entry.content.size()));
            offset += entry.content.size();
        }
        for (const Entry& entry : m_Entries)
            data.insert(data.end(), entry.content.begin(), entry.content.end());
        std::vector<uint8_t> stored = data;
        if (options.layout == ArchiveLayout::kWebCompressed)
            CompressLzmaStandAlone(data.data(), data.size(), stored);

        uint32_t version = options.formatVersion;
        // Must equal the bytes written below up to the stored data, because the header states its
        // own size. The 9 is the eight-letter signature with its zero byte. With the default
        // engine strings, version 3 gives 59 and version 4 gives 79.
        size_t headerSize = 9 + 4 + options.engineGeneration.size() + 1 +
                            options.engineVersion.size() + 1 + (version >= 4 ? 20 : 0) + 4 + 4 + 4 + 4 + 8 + (version >= 2 ? 4 : 0) +
                            (version >= 3 ? 4 : 0);
        writer.String(options.layout == ArchiveLayout::kWebCompressed ? kArchiveSignatureWeb : kArchiveSignatureRaw);
        writer.UInt32(version);
        writer.String(options.engineGeneration);
        writer.String(options.engineVersion);
        if (version >= 4)
        {
            writer.Zeros(16);
            writer.UInt32(0);
        }
        writer.UInt32(0);
        writer.UInt32(static_cast<uint32_t>(headerSize));
        writer.UInt32(1);
        writer.UInt32(1);
        writer.UInt32(static_cast<uint32_t>(stored.size()));
        writer.UInt32(static_cast<uint32_t>(data.size()));
        // The size of the whole archive, without the filler in front of it.
        if (version >= 2)
            writer.UInt32(static_cast<uint32_t>(headerSize + stored.size()));
        if (version >= 3)
            writer.UInt32(0);
        writer.Bytes(stored);
        return out;
    }

    std::vector<uint8_t> stream = DataStream();
    BuiltBlocks built = CutIntoBlocks(stream, options);

    if (options.layout == ArchiveLayout::kLegacyArchive)
    {
        writer.String(kArchiveSignatureArchive);
        // The position right behind this 8-byte field, counted from the start of the output with
        // the filler included.
        uint64_t headerPosition = out.size() + 8;
        writer.UInt64(headerPosition);
        // The version, both strings, 16 zero bytes and three 4-byte numbers, the last being this
        // size itself: 46 bytes with the default strings.
        size_t headerRecordSize = 4 + options.engineGeneration.size() + 1 + options.engineVersion.size() + 1 + 16 + 12;
        writer.UInt32(kArchiveLegacyArchiveVersion);
        writer.String(options.engineGeneration);
        writer.String(options.engineVersion);
        writer.Zeros(16);
        writer.UInt32(0);
        writer.UInt32(0);
        writer.UInt32(static_cast<uint32_t>(headerRecordSize));

        // The data position, the node count and the block count, 4 bytes each.
        size_t directorySize = 4 + 4 + 4;
        for (const Entry& entry : m_Entries)
            directorySize += 20 + entry.path.size() + 1;
        // For n blocks there are n + 1 boundaries of 8 bytes and n + 1 records of 16, so two
        // blocks take 72 bytes.
        if (!built.blocks.empty())
            directorySize += (built.blocks.size() + 1) * 24;
        // The sum uses out.size() from before this field is appended, and so names the position
        // where the stored blocks begin.
        writer.UInt32(static_cast<uint32_t>(out.size() + directorySize));
        WriteNodeTable(writer, m_Entries);
        writer.UInt32(static_cast<uint32_t>(built.blocks.size()));
        if (!built.blocks.empty())
        {
            // Boundaries within the uncompressed stream, starting at 0: blocks of 131072 and 37856
            // bytes give 0, 131072 and 168928.
            uint64_t end = 0;
            writer.UInt64(0);
            for (const StorageBlock& block : built.blocks)
                writer.UInt64(end += block.uncompressedSize);
            uint64_t position = 0;
            for (const StorageBlock& block : built.blocks)
            {
                writer.UInt64(position);
                writer.UInt32(block.GetCompressionType());
                writer.UInt32(block.IsStreamed() ? 1 : 0);
                position += block.compressedSize;
            }
            // The closing record holds the end of the last block, so a block's stored size is the
            // difference between two neighbouring positions.
            writer.UInt64(position);
            writer.UInt32(0);
            writer.UInt32(0);
        }
        writer.Bytes(built.stored);
        return out;
    }

    // Current layout.
    std::vector<uint8_t> info;
    ByteWriter infoWriter(info);
    infoWriter.Zeros(16);
    infoWriter.UInt32(static_cast<uint32_t>(built.blocks.size()));
    for (const StorageBlock& block : built.blocks)
    {
        infoWriter.UInt32(block.uncompressedSize);
        infoWriter.UInt32(block.compressedSize);
        infoWriter.UInt16(block.flags);
    }
    if (options.headerFlags & kArchiveBlocksAndDirectoryCombined)
    {
        WriteNodeTable(infoWriter, m_Entries);
    }
    std::vector<uint8_t> storedInfo;
    if (!CompressArchiveBlock(options.headerFlags & kArchiveCompressionTypeMask, info.data(), info.size(), storedInfo))
        storedInfo = info;

    ArchiveStorageHeader header;
    header.signature = options.signature.c_str();
    header.engineGeneration = options.engineGeneration.c_str();
    header.engineVersion = options.engineVersion.c_str();
    header.flags = options.headerFlags;
    // Asked from the header type itself rather than summed up here, so that the total and the
    // padding follow its count.
    uint64_t headerSize = header.GetHeaderSize();
    uint64_t totalSize = headerSize + storedInfo.size() + built.stored.size();

    writer.String(options.signature);
    writer.UInt32(options.formatVersion);
    writer.String(options.engineGeneration);
    writer.String(options.engineVersion);
    writer.UInt64(totalSize);
    writer.UInt32(static_cast<uint32_t>(storedInfo.size()));
    writer.UInt32(static_cast<uint32_t>(info.size()));
    writer.UInt32(options.headerFlags);
    // A header counted longer than its fields is padded to its counted size.
    while (out.size() - archiveStart < headerSize)
        out.push_back(0);
    if (options.headerFlags & kArchiveBlocksInfoAtEnd)
    {
        writer.Bytes(built.stored);
        writer.Bytes(storedInfo);
    }
    else
    {
        writer.Bytes(storedInfo);
        writer.Bytes(built.stored);
    }
    return out;
}

bool WriteArchiveBytes(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    // An empty vector may have a null data pointer, so fwrite is skipped and the file is left
    // empty.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the condition so that it happens even after a short write, and a
    // failed flush at that point counts as a failure too.
    return std::fclose(file) == 0 && ok;
}
