/*
 * Opens an asset archive, turns its header, block table and directory into tables in memory, and
 * serves reads of the uncompressed stream that its blocks make up. Initialize picks the layout by
 * signature, then builds running start tables and checks them against the file size, so the read
 * path can index blocks without checking ranges again. Read finds the first block by binary search
 * and walks forward: whole blocks decode straight into the caller's memory, parts of compressed
 * blocks go through a small cache. The file lock covers file access, the cache lock covers the
 * choice of entries, and an entry's busy flag gives one thread the right to fill it. In the
 * compressed web layout the directory lies inside the compressed data, so it is gathered from the
 * bytes that reads deliver.
 */
#include "Runtime/Archive/ArchiveStorageReader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Archive/Decompressor.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/ByteCursor.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Block number of an entry that holds nothing. Block counts are 32-bit, so the highest real index
// is 0xFFFFFFFE and a lookup cannot match an emptied entry.
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;
// Longest string field accepted: longer than any path a file entry can hold.
constexpr size_t kMaxStringLength = kFileEntryMaxPathLength;
// Bytes of the smallest node record in each layout.
constexpr uint64_t kMinNodeRecordSize = 8 + 8 + 4 + 1;
// Two 32-bit sizes and 16 bits of flags, without padding. Counts are checked against sizes like
// this one before a table is resized, so a false count cannot ask for more records than the bytes
// left could hold.
constexpr size_t kBlockRecordSize = 4 + 4 + 2;
// The lone zero of an empty path and two 32-bit fields: with 90 bytes left, a directory may claim
// at most 10 files.
constexpr uint64_t kMinWebNodeRecordSize = 1 + 4 + 4;
// Bytes of the largest node record: its fixed fields and the longest path with its zero.
constexpr size_t kMaxNodeRecordSize = 8 + 8 + 4 + kMaxStringLength + 1;
constexpr size_t kMaxWebNodeRecordSize = kMaxStringLength + 1 + 4 + 4;
// Blocks info shorter than this is read and decoded in stack buffers; from 2000 bytes on, the
// buffer comes from the heap.
constexpr size_t kStackBlocksInfoSize = 2000;
// Block sizes and positions leave this field out: ReadStored steps over it and CheckTables adds it
// back to the stored length.
constexpr uint64_t kWebLzmaSizeFieldLength = 8;
constexpr uint64_t kLzmaPropertiesLength = 5;

// Stands in for the flags that web directory records do not have. A name without an extension
// counts as a serialized file: "data/level0" and "level0." give true, "data/level0.bin" gives
// false.
bool HasSerializedFileExtension(const core::string& path)
{
    size_t slash = path.rfind('/');
    size_t nameStart = slash == core::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    // A dot before the file name belongs to a folder, so "pack.v1/level0" has no extension.
    if (dot == core::string::npos || dot < nameStart)
        return true;
    core::string_ref extension(path.data() + dot + 1, path.size() - dot - 1);
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}
}  // namespace

// The header's big-endian fields, read with a ByteCursor. Over the archive file the
// cursor covers a window of up to 4 KB that moves along as records are read, so that a
// directory of any length streams through it; over bytes in memory it covers them all.
// Each record is read after Fields(n) has put its next n bytes (its largest size) in the
// window, or all that is left when fewer remain. A field past the end of what is there
// fails the cursor, and the header is unreadable; a string longer than any path the
// archive may hold makes it malformed.
class ArchiveStorageReader::FieldWindow
{
public:
    // The window starts empty, so the file is not touched until the first Fields call. The length
    // may be set below the file's real size to keep a record from reading past its own end.
    FieldWindow(FileAccessor* file, uint64_t fileSize) : m_File(file), m_Length(fileSize) {}
    // m_File stays null here, so Fields never moves the window, and the bytes must outlive this
    // object.
    FieldWindow(const uint8_t* bytes, size_t length)
        : m_Length(length), m_WindowLength(length), m_Cursor(bytes, length, ByteOrder::kBigEndian)
    {
    }

    // Returns the one shared cursor, not a copy: a reference kept across a later Fields or Seek
    // call reads from wherever the window is by then. With the cursor at 4000 in a full window of
    // 4096 bytes, Fields(20) leaves the window alone, while Fields(200) reloads it from 4000.
    ByteCursor& Fields(size_t length)
    {
        // A failed cursor must stay: MoveWindow builds a new one, which would wipe out the
        // failure.
        if (m_File != nullptr && !m_Cursor.Failed() && m_Cursor.Remaining() < length && m_WindowStart + m_WindowLength < m_Length)
            MoveWindow(Position());
        return m_Cursor;
    }

    bool IsShort() const { return m_Cursor.Failed(); }
    bool IsMalformed() const { return m_Malformed; }
    bool Failed() const { return m_Cursor.Failed() || m_Malformed; }
    uint64_t Position() const { return m_WindowStart + m_Cursor.Position(); }
    // Counts up to the end of the whole range, not of the window. Seek may go past that end, where
    // a plain subtraction would wrap to a huge number and let a false count through.
    uint64_t Remaining() const { return Position() < m_Length ? m_Length - Position() : 0; }

    // A failed read stays failed wherever the reader moves.
    void Seek(uint64_t position)
    {
        if (m_Cursor.Failed())
            return;
        // The window's end counts as inside: the cursor then has nothing left, and the next Fields
        // call loads from there. Moving backwards within the window also needs no new read.
        if (position >= m_WindowStart && position - m_WindowStart <= m_WindowLength)
        {
            m_Cursor.Seek(size_t(position - m_WindowStart));
            return;
        }
        // The window moves there when the next record asks for its bytes.
        m_WindowStart = position;
        // An empty window makes the next Fields call see too few bytes and load from the new
        // position. When that position is at or past the end, nothing is loaded and the next field
        // fails.
        m_WindowLength = 0;
        m_Cursor = ByteCursor(m_Buffer, 0, ByteOrder::kBigEndian);
    }

    // A zero-terminated string of at most kMaxStringLength bytes.
    core::string ReadString()
    {
        // One byte more than the longest string, so that a terminator right after kMaxStringLength
        // characters is still in reach.
        ByteCursor& cursor = Fields(kMaxStringLength + 1);
        if (cursor.Failed())
            return core::string();
        const std::string_view text = cursor.ZeroTerminatedText(kMaxStringLength);
        if (cursor.Failed())
        {
            // No terminator among as many bytes as the longest string and its zero.
            if (cursor.Remaining() > kMaxStringLength)
                m_Malformed = true;
            return core::string();
        }
        // The text still points into the window, which the next move overwrites, so it is copied
        // out here.
        return core::string(text.data(), text.size());
    }

    // A node of the current and the legacy layout: offset, size, flags, path.
    void ReadNode(ArchiveNode& node)
    {
        // Asks for the fixed fields and the path together. After a short read the node's values
        // mean nothing, so callers must check the window before they use them.
        ByteCursor& fields = Fields(kMaxNodeRecordSize);
        node.offset = fields.Read<uint64_t>();
        node.size = fields.Read<uint64_t>();
        node.flags = fields.Read<uint32_t>();
        node.path = ReadString();
    }

    // A node of the older web layouts: path, offset, size.
    void ReadWebNode(ArchiveNode& node)
    {
        Fields(kMaxWebNodeRecordSize);
        node.path = ReadString();
        // The path has no fixed length, so the two fields behind it are asked for again once it
        // has been read.
        ByteCursor& fields = Fields(4 + 4);
        node.offset = fields.Read<uint32_t>();
        node.size = fields.Read<uint32_t>();
    }

    // Short reads give the unreadable result, limits broken by the content the malformed one.
    int Result() const
    {
        // Tested first because a string that is too long also fails the cursor, and would
        // otherwise be reported as a short read.
        if (m_Malformed)
            return kInitializeMalformed;
        return m_Cursor.Failed() ? kInitializeUnreadable : kInitializeOk;
    }

private:
    // The position must lie below m_Length, or the subtraction wraps. Fields ensures this by
    // calling only while bytes remain behind the current window, whose end the cursor cannot pass.
    void MoveWindow(uint64_t position)
    {
        const uint64_t want = std::min<uint64_t>(sizeof(m_Buffer), m_Length - position);
        uint64_t filled = 0;
        while (filled < want)
        {
            uint64_t got = 0;
            // One read may return less than asked, so the loop goes on until the window is full. A
            // failed or empty read just leaves the window short, and the field that misses its
            // bytes then fails the cursor.
            if (!m_File->Read(position + filled, want - filled, m_Buffer + filled, &got) || got == 0)
                break;
            filled += got;
        }
        m_WindowStart = position;
        m_WindowLength = filled;
        m_Cursor = ByteCursor(m_Buffer, size_t(filled), ByteOrder::kBigEndian);
    }

    // Null when the window covers bytes in memory.
    FileAccessor* m_File = nullptr;
    uint64_t m_Length = 0;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowLength = 0;
    ByteCursor m_Cursor{nullptr, 0, ByteOrder::kBigEndian};
    bool m_Malformed = false;
    uint8_t m_Buffer[4096];
};

// Decoded bytes of one block. For a block decoded in one piece the window is the entire block; for
// a streamed one it is the latest stretch, and it moves only forwards. An entry is idle, and may
// be given to another block, when users and busy are both 0.
struct ArchiveStorageReader::CachedBlock
{
    explicit CachedBlock(MemLabelId label) : output(label), input(label) {}

    uint8_t* OutputData() { return external != nullptr ? external : output.data(); }
    // With a caller's destination only the length changes, so that memory must already hold that
    // many bytes. ReadWholeBlock meets this, being called just for parts as long as the block.
    void ResizeOutput(uint32_t length)
    {
        if (external == nullptr)
            output.resize_uninitialized(length);
        windowLength = length;
    }

    uint32_t block = kNoBlock;
    // Offset of the first output byte within the uncompressed block.
    uint32_t windowStart = 0;
    uint32_t windowLength = 0;
    dynamic_array<uint8_t> output;
    uint8_t* external = nullptr;  // a caller's destination used as the output
    // Threads that hold the entry, including those waiting for its fill; above 0 it cannot be
    // given to another block.
    std::atomic<int32_t> users{0};
    // 1 while one thread may change the contents: during the fill for a one-piece block, from
    // lookup to release for a streamed one.
    std::atomic<int32_t> busy{0};
    // Taken from a rising counter at each use, so the smallest stamp marks the least recently used
    // entry.
    int32_t stamp = 0;
    void* streamState = nullptr;
    // Compression type that made streamState; the state must be released through the decompressor
    // of that same type.
    uint32_t streamStateType = 0;
    dynamic_array<uint8_t> input;
    uint32_t inputPosition = 0;
    // Stored bytes of the block fetched so far, including those in the input buffer that are not
    // decoded yet.
    uint32_t compressedRead = 0;
    bool temporary = false;  // not in the cache; destroyed when released
};

ArchiveStorageReader::ArchiveStorageReader(MemLabelId label)
    : m_Label(label), m_UncompressedStarts(label), m_CompressedStarts(label), m_GatheredDirectory(label), m_CachedBlocks(label)
{
    for (FillInput& input : m_FillInputs)
        input.bytes.set_memory_label(label);
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    // The cache goes first: destroying an entry may need a decompressor to release its stream
    // state.
    FreeCache();
    for (std::atomic<IDecompressor*>& decompressor : m_Decompressors)
        DestroyDecompressor(decompressor.exchange(nullptr), m_Label);
    if (m_Accessor.IsOpen())
        m_Accessor.Close();
}

void ArchiveStorageReader::Release()
{
    // The thread that drops the last reference must see the other threads' writes before it
    // destroys the object, hence acquire and release order. The memory goes back under m_Label, so
    // the object has to be allocated with the label given to its constructor.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        NuvroDelete(this, m_Label);
}

// On success the file stays open and counts as one use, which a later CloseArchiveFile call gives
// back. A file that cannot be opened is reported as malformed, not as unreadable.
int ArchiveStorageReader::Initialize(const FileEntry& entry, uint64_t startOffset, bool closeWhenUnused, bool logErrors)
{
    m_ArchiveEntry = entry;
    m_CloseWhenUnused = closeWhenUnused;
    if (!OpenArchiveFile(logErrors))
    {
        CloseArchiveFile();
        return kInitializeMalformed;
    }
    int result = ReadHeaderAndInfo(startOffset);
    if (result != kInitializeOk)
    {
        // Only malformed content is logged; an unreadable header, such as one cut short, is left
        // to the caller to judge by the result.
        if (result == kInitializeMalformed && logErrors)
            ErrorString(FormatString("Unable to read header from archive file: %s", m_ArchiveEntry.path).c_str());
        CloseArchiveFile();
        return result;
    }
    return kInitializeOk;
}

int ArchiveStorageReader::ReadHeaderAndInfo(uint64_t startOffset)
{
    uint64_t fileSize = m_Accessor.Size();
    FieldWindow reader(&m_Accessor, fileSize);
    reader.Seek(startOffset);
    m_Header.signature = reader.ReadString();
    // A signature without a terminator in reach also fails the cursor, so this covers both the
    // short and the overlong case, and Result tells them apart.
    if (reader.IsShort())
        return reader.Result();

    int result;
    if (m_Header.signature == kArchiveSignatureArchive)
    {
        result = ReadLegacyArchive(reader);
        m_DirectoryComplete = result == kInitializeOk;
    }
    else if (m_Header.signature == kArchiveSignatureRaw)
    {
        result = ReadWebHeader(reader, false);
        if (result == kInitializeOk)
        {
            // The plain layout's directory sits at the data offset, readable right away.
            FieldWindow directory(&m_Accessor, fileSize);
            directory.Seek(m_DataStart);
            uint32_t count = directory.Fields(4).Read<uint32_t>();
            // The count is tested against the bytes left behind it before any record is read.
            if (count > directory.Remaining() / kMinWebNodeRecordSize)
                return kInitializeUnreadable;
            for (uint32_t i = 0; i < count && !directory.Failed(); ++i)
            {
                ArchiveNode node;
                directory.ReadWebNode(node);
                node.flags = HasSerializedFileExtension(node.path) ? uint32_t(kNodeSerializedFile) : 0u;
                m_Nodes.push_back(node);
            }
            result = directory.Result();
            m_DirectoryComplete = result == kInitializeOk;
        }
    }
    else if (m_Header.signature == kArchiveSignatureWeb)
    {
        // Two layouts share this signature and differ in the version. It is read ahead here, then
        // the reader goes back, because both header functions read the version themselves.
        uint64_t afterSignature = reader.Position();
        uint32_t version = reader.Fields(4).Read<uint32_t>();
        if (reader.IsShort())
            return reader.Result();
        reader.Seek(afterSignature);
        if (version == kArchiveCurrentFormatVersion)
        {
            // Replaced so that an archive of the current layout ends up with the same header value
            // under either signature.
            m_Header.signature = kArchiveSignatureFS;
            result = ReadCurrentHeader(reader, startOffset, fileSize);
        }
        else
        {
            result = ReadWebHeader(reader, true);
            // The stored size counts the 8-byte size field, which the decoder must not get: a
            // block of 1000 stored bytes becomes one of 992, and ReadStored skips the 8 bytes.
            if (result == kInitializeOk && m_Blocks.size() > 0 && m_Blocks[0].compressedSize > kWebLzmaSizeFieldLength)
            {
                m_WebLzmaHeader = true;
                m_Blocks[0].compressedSize -= kWebLzmaSizeFieldLength;
            }
        }
    }
    else if (m_Header.signature == kArchiveSignatureFS)
    {
        result = ReadCurrentHeader(reader, startOffset, fileSize);
    }
    else
    {
        return kInitializeMalformed;
    }
    if (result != kInitializeOk)
        return result;

    // Start tables; the totals stay in 64 bits whatever the block count.
    m_UncompressedStarts.resize_uninitialized(m_Blocks.size() + 1);
    m_CompressedStarts.resize_uninitialized(m_Blocks.size() + 1);
    // Each table has one entry more than there are blocks: the start of every block, then the
    // total. Blocks of 100 and 50 bytes give 0, 100, 150; without blocks the single entry is 0.
    m_UncompressedStarts[0] = 0;
    m_CompressedStarts[0] = 0;
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        m_UncompressedStarts[i + 1] = m_UncompressedStarts[i] + m_Blocks[i].uncompressedSize;
        m_CompressedStarts[i + 1] = m_CompressedStarts[i] + m_Blocks[i].compressedSize;
    }
    return CheckTables(fileSize);
}

// Reads the fixed header, then finds, loads and parses the blocks info, which may follow the
// header or sit at the archive's end and may be compressed.
int ArchiveStorageReader::ReadCurrentHeader(FieldWindow& reader, uint64_t startOffset, uint64_t fileSize)
{
    m_Header.formatVersion = reader.Fields(4).Read<uint32_t>();
    // The version is judged only if it was really read; a short read falls through and is reported
    // as unreadable below.
    if (!reader.IsShort() && m_Header.formatVersion > kArchiveCurrentFormatVersion)
        return kInitializeMalformed;
    m_Header.engineGeneration = reader.ReadString();
    m_Header.engineVersion = reader.ReadString();
    ByteCursor& fields = reader.Fields(8 + 4 + 4 + 4);
    m_Header.size = fields.Read<uint64_t>();
    m_Header.compressedBlocksInfoSize = fields.Read<uint32_t>();
    m_Header.uncompressedBlocksInfoSize = fields.Read<uint32_t>();
    m_Header.flags = fields.Read<uint32_t>();
    if (reader.Result() != kInitializeOk)
        return reader.Result();
    if (m_Header.compressedBlocksInfoSize > m_Header.uncompressedBlocksInfoSize)
        return kInitializeMalformed;
    // Checked before the buffers below are sized from this number. Together with the test above it
    // bounds the compressed size too.
    if (m_Header.uncompressedBlocksInfoSize > kArchiveMaxBlocksInfoSize)
        return kInitializeMalformed;

    uint64_t headerSize = m_Header.GetHeaderSize();
    uint64_t compressedSize = m_Header.compressedBlocksInfoSize;
    uint64_t infoPosition;
    // With the info at the end, its place is counted back from the archive size: start 0, size
    // 10000 and 300 compressed bytes put it at 9700. A size of 0 gives no end to count from.
    if (m_Header.flags & kArchiveBlocksInfoAtEnd)
    {
        if (m_Header.size == 0 || m_Header.size < compressedSize)
            return kInitializeUnreadable;
        infoPosition = startOffset + m_Header.size - compressedSize;
    }
    else
    {
        infoPosition = startOffset + headerSize;
    }
    // The position is compared first, so the subtraction cannot wrap. Adding the two values
    // instead could overflow.
    if (infoPosition > fileSize || compressedSize > fileSize - infoPosition)
        return kInitializeUnreadable;

    uint32_t compression = m_Header.flags & kArchiveCompressionTypeMask;
    int result;
    if (compression == kCompressionNone)
    {
        // The record's own size bounds what its counts may claim.
        FieldWindow info(&m_Accessor, infoPosition + compressedSize);
        info.Seek(infoPosition);
        result = ParseBlocksInfo(info);
    }
    else
    {
        // Made for this one call in temporary memory; the decompressors shared by the read path
        // are not involved.
        IDecompressor* decompressor = CreateDecompressor(compression, kMemTempAlloc);
        if (decompressor == nullptr)
            return kInitializeMalformed;
        uint32_t uncompressedSize = m_Header.uncompressedBlocksInfoSize;
        uint8_t stackCompressed[kStackBlocksInfoSize];
        uint8_t stackUncompressed[kStackBlocksInfoSize];
        dynamic_array<uint8_t> heapCompressed(kMemTempAlloc);
        dynamic_array<uint8_t> heapUncompressed(kMemTempAlloc);
        uint8_t* compressed = stackCompressed;
        uint8_t* uncompressed = stackUncompressed;
        if (compressedSize >= kStackBlocksInfoSize)
        {
            heapCompressed.resize_uninitialized(compressedSize);
            compressed = heapCompressed.data();
        }
        if (uncompressedSize >= kStackBlocksInfoSize)
        {
            heapUncompressed.resize_uninitialized(uncompressedSize);
            uncompressed = heapUncompressed.data();
        }
        uint64_t got = 0;
        size_t consumed = compressedSize;
        size_t produced = uncompressedSize;
        // The buffer must be filled completely, and the decoder must produce exactly the announced
        // size. Anything else would leave uninitialized bytes for the parser to read.
        if (!m_Accessor.Read(infoPosition, compressedSize, compressed, &got) || got != compressedSize)
            result = kInitializeUnreadable;
        else if (!decompressor->DecompressMemory(compressed, &consumed, uncompressed, &produced) || produced != uncompressedSize)
            result = kInitializeUnreadable;
        else
        {
            FieldWindow info(uncompressed, uncompressedSize);
            result = ParseBlocksInfo(info);
        }
        // The branches above set a result instead of returning, so the decompressor is destroyed
        // on success and on failure alike.
        DestroyDecompressor(decompressor, kMemTempAlloc);
    }
    if (result != kInitializeOk)
        return result;
    // Read hands data to FeedStreamedDirectory until this is set. This layout's directory is not
    // in the data stream, so the search for it must not start.
    m_DirectoryComplete = true;

    // Data follows the header, and also the blocks info when that is not at the end: with start 0,
    // a header of 50 bytes and 300 bytes of info, it begins at 350, or at 50 with the info at the
    // end.
    m_DataStart = startOffset + headerSize + ((m_Header.flags & kArchiveBlocksInfoAtEnd) ? uint64_t(0) : compressedSize);
    if (m_DataStart > fileSize)
        return kInitializeUnreadable;
    return kInitializeOk;
}

// Order of the record: hash, block count, block records and then, if the header's flag says so,
// node count and nodes. Without that flag m_Nodes stays as it was.
int ArchiveStorageReader::ParseBlocksInfo(FieldWindow& info)
{
    ByteCursor& head = info.Fields(sizeof(m_Hash) + 4);
    head.ReadBytes(m_Hash, sizeof(m_Hash));
    uint32_t blockCount = head.Read<uint32_t>();
    // Tested before the resize: 1000 bytes left allow at most 100 block records.
    if (blockCount > info.Remaining() / kBlockRecordSize)
        return kInitializeUnreadable;
    m_Blocks.resize(blockCount);
    for (StorageBlock& block : m_Blocks)
    {
        ByteCursor& fields = info.Fields(kBlockRecordSize);
        block.uncompressedSize = fields.Read<uint32_t>();
        block.compressedSize = fields.Read<uint32_t>();
        block.flags = fields.Read<uint16_t>();
    }
    if (m_Header.flags & kArchiveBlocksAndDirectoryCombined)
    {
        uint32_t nodeCount = info.Fields(4).Read<uint32_t>();
        if (nodeCount > info.Remaining() / kMinNodeRecordSize)
            return kInitializeUnreadable;
        m_Nodes.resize(nodeCount);
        for (ArchiveNode& node : m_Nodes)
        {
            info.ReadNode(node);
            // Paths differ in length, so the count test alone cannot rule out running short. The
            // loop ends at the first bad record and Result reports why.
            if (info.Failed())
                break;
        }
    }
    return info.Result();
}

// Reads the header shared by both older web layouts, whose fields depend on the version, and
// describes the data as a single block.
int ArchiveStorageReader::ReadWebHeader(FieldWindow& reader, bool compressed)
{
    m_Header.formatVersion = reader.Fields(4).Read<uint32_t>();
    m_Header.engineGeneration = reader.ReadString();
    m_Header.engineVersion = reader.ReadString();
    // Asks for the longest form of the fields; older versions simply read fewer of these bytes.
    ByteCursor& fields = reader.Fields(sizeof(m_Hash) + 4 + 4 * 4);
    if (m_Header.formatVersion >= 4)
    {
        fields.ReadBytes(m_Hash, sizeof(m_Hash));
        fields.Skip(4);
    }
    fields.Skip(4);
    uint32_t dataOffset = fields.Read<uint32_t>();
    uint32_t levelLimit = fields.Read<uint32_t>();
    uint32_t levelCount = fields.Read<uint32_t>();
    if (reader.Result() != kInitializeOk)
        return reader.Result();
    if (levelLimit > levelCount || levelCount > reader.Remaining() / 8)
        return kInitializeUnreadable;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    // Each pair replaces the one before, so the last level gives the block its sizes: levels of
    // 100/300 and 250/900 bytes make a block of 250 stored and 900 uncompressed bytes.
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        ByteCursor& level = reader.Fields(4 + 4);
        compressedSize = level.Read<uint32_t>();
        uncompressedSize = level.Read<uint32_t>();
    }
    ByteCursor& tail = reader.Fields(4 + 4);
    // The size field exists from version 2 on, and 4 more bytes follow it from version 3 on.
    m_Header.size = m_Header.formatVersion >= 2 ? tail.Read<uint32_t>() : 0;
    if (m_Header.formatVersion >= 3)
        tail.Skip(4);
    if (reader.Result() != kInitializeOk)
        return reader.Result();
    if (levelCount > 0)
    {
        StorageBlock block;
        block.compressedSize = compressedSize;
        block.uncompressedSize = uncompressedSize;
        // Marked as streamed because the block spans all of the data: it is then decoded window by
        // window, and the limit on blocks held whole in memory does not apply to it.
        block.flags = static_cast<uint16_t>((compressed ? uint32_t(kCompressionLzma) : uint32_t(kCompressionNone)) | uint32_t(kBlockStreamed));
        m_Blocks.push_back(block);
    }
    m_DataStart = dataOffset;
    return kInitializeOk;
}

// The signature is followed by the position of the real header, which in turn points to the
// directory; the block tables come right behind the nodes.
int ArchiveStorageReader::ReadLegacyArchive(FieldWindow& reader)
{
    uint64_t headerPosition = reader.Fields(8).Read<uint64_t>();
    if (reader.IsShort())
        return reader.Result();
    reader.Seek(headerPosition);
    m_Header.formatVersion = reader.Fields(4).Read<uint32_t>();
    if (reader.IsShort())
        return reader.Result();
    if (m_Header.formatVersion != kArchiveLegacyArchiveVersion)
        return kInitializeMalformed;
    m_Header.engineGeneration = reader.ReadString();
    m_Header.engineVersion = reader.ReadString();
    ByteCursor& fields = reader.Fields(sizeof(m_Hash) + 4 + 4 + 4);
    fields.ReadBytes(m_Hash, sizeof(m_Hash));
    fields.Skip(4 + 4);
    uint32_t directoryPosition = fields.Read<uint32_t>();
    if (reader.Result() != kInitializeOk)
        return reader.Result();

    // The directory's position is counted from the header, not from the start of the file.
    reader.Seek(headerPosition + directoryPosition);
    ByteCursor& directory = reader.Fields(4 + 4);
    m_DataStart = directory.Read<uint32_t>();
    uint32_t nodeCount = directory.Read<uint32_t>();
    if (reader.Result() != kInitializeOk)
        return reader.Result();
    if (nodeCount > reader.Remaining() / kMinNodeRecordSize)
        return kInitializeUnreadable;
    m_Nodes.resize(nodeCount);
    for (ArchiveNode& node : m_Nodes)
    {
        reader.ReadNode(node);
        if (reader.Result() != kInitializeOk)
            return reader.Result();
    }
    uint32_t blockCount = reader.Fields(4).Read<uint32_t>();
    if (reader.Result() != kInitializeOk)
        return reader.Result();
    if (blockCount == 0)
        return kInitializeOk;
    // (count + 1) running ends, then (count + 1) 16-byte compressed entries.
    if (static_cast<uint64_t>(blockCount) + 1 > reader.Remaining() / 24)
        return kInitializeUnreadable;
    dynamic_array<uint64_t> ends(kMemTempAlloc);
    ends.resize_uninitialized(blockCount + 1);
    for (uint64_t& end : ends)
        end = reader.Fields(8).Read<uint64_t>();
    m_Blocks.resize(blockCount);
    uint64_t previousPosition = 0;
    // Runs once more than there are blocks, since entry i closes block i - 1 and opens block i.
    // Positions 0, 40, 100 with ends 0, 64, 128 give blocks of 40 and 60 stored bytes, each 64
    // uncompressed.
    for (uint32_t i = 0; i <= blockCount; ++i)
    {
        ByteCursor& entry = reader.Fields(8 + 4 + 4);
        uint64_t position = entry.Read<uint64_t>();
        uint32_t type = entry.Read<uint32_t>();
        uint32_t streamed = entry.Read<uint32_t>();
        if (i > 0)
        {
            // Positions must run forwards and each block fit its 32-bit size fields.
            if (position < previousPosition || position - previousPosition > 0xFFFFFFFFu || ends[i] < ends[i - 1] ||
                ends[i] - ends[i - 1] > 0xFFFFFFFFu)
                return kInitializeMalformed;
            m_Blocks[i - 1].compressedSize = static_cast<uint32_t>(position - previousPosition);
            m_Blocks[i - 1].uncompressedSize = static_cast<uint32_t>(ends[i] - ends[i - 1]);
        }
        // The last entry only marks where the final block ends, so its type is not kept.
        if (i < blockCount)
            m_Blocks[i].flags = static_cast<uint16_t>((type & kBlockCompressionMask) | ((streamed & 1) ? uint32_t(kBlockStreamed) : 0u));
        previousPosition = position;
    }
    return reader.Result();
}

// Runs after the start tables are built and sets the limits that the read path relies on. For a
// compressed web archive there are no nodes yet; ParseWebDirectory makes the same node check
// later.
int ArchiveStorageReader::CheckTables(uint64_t fileSize)
{
    // Every block's stored bytes must lie inside the file.
    uint64_t storedEnd = m_CompressedStarts[m_CompressedStarts.size() - 1];
    if (m_WebLzmaHeader)
        storedEnd += kWebLzmaSizeFieldLength;
    // The start is compared first so that the subtraction cannot wrap.
    if (m_DataStart > fileSize || storedEnd > fileSize - m_DataStart)
        return kInitializeUnreadable;
    for (const StorageBlock& block : m_Blocks)
    {
        uint32_t type = block.GetCompressionType();
        // Uncompressed blocks are read by their uncompressed size, so with fewer stored bytes a
        // read would run on into the next block.
        if (type == kCompressionNone && block.compressedSize < block.uncompressedSize)
            return kInitializeMalformed;
        // Blocks decoded in one piece are held whole in memory.
        if (!block.IsStreamed() && type != kCompressionNone &&
            (block.uncompressedSize > kArchiveMaxWholeBlockSize || block.compressedSize > kArchiveMaxWholeBlockSize))
            return kInitializeMalformed;
    }
    // Packed files must lie inside the uncompressed stream.
    uint64_t streamLength = GetStreamLength();
    for (const ArchiveNode& node : m_Nodes)
    {
        // In a stream of 1000 bytes, a file at 900 may have 100 bytes but not 101. Subtracting
        // avoids the overflow that offset plus size could cause.
        if (node.offset > streamLength || node.size > streamLength - node.offset)
            return kInitializeMalformed;
    }
    return kInitializeOk;
}

bool ArchiveStorageReader::OpenArchiveFile(bool logErrors)
{
    ArchiveFileLock::AutoLock lock(m_FileLock);
    // The first caller opens the file; later ones only raise the count.
    if (m_OpenCount++ != 0)
        return true;
    bool opened = m_Accessor.Open(m_ArchiveEntry, kFileOpenRead);
    if (!opened)
    {
        m_Accessor.Close();
        if (logErrors)
            ErrorString(FormatString("Unable to open archive file: %s", m_ArchiveEntry.path).c_str());
    }
    return opened;
}

void ArchiveStorageReader::CloseArchiveFile()
{
    // When the file is to stay open, neither the count nor the cache changes here, and the
    // destructor closes the file.
    if (!m_CloseWhenUnused)
        return;
    ArchiveFileLock::AutoLock lock(m_FileLock);
    // A call without a matching open leaves the count at 0 and changes nothing.
    if (m_OpenCount <= 0 || --m_OpenCount != 0)
        return;
    if (m_Accessor.IsOpen())
        m_Accessor.Close();
    // Takes the cache lock while the file lock is held. Code that holds the cache lock must
    // therefore not call ReadStored, or two threads could block each other; fills run outside the
    // cache lock for this reason too.
    FreeCache();
}

int ArchiveStorageReader::GetOpenCount()
{
    ArchiveFileLock::AutoLock lock(m_FileLock);
    return m_OpenCount;
}

size_t ArchiveStorageReader::GetCachedBlockCount()
{
    Mutex::AutoLock lock(m_CacheLock);
    return m_CachedBlocks.size();
}

IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t type)
{
    // The type comes from the archive's flags and indexes an array, so it is bounded first.
    if (type >= kCompressionTypeCount)
    {
        CreateDecompressor(type, m_Label);  // logs that the type is unsupported
        return nullptr;
    }
    // Every fill asks for its decompressor: once made, it is found without the lock, so
    // reading threads do not pass the lock's cache line between them.
    if (IDecompressor* decompressor = m_Decompressors[type].load(std::memory_order_acquire))
        return decompressor;
    Mutex::AutoLock lock(m_DecompressorLock);
    // Looked up again because another thread may have made it while this one waited. The lock
    // already gives the ordering, so a relaxed load is enough.
    IDecompressor* decompressor = m_Decompressors[type].load(std::memory_order_relaxed);
    if (decompressor == nullptr)
    {
        decompressor = CreateDecompressor(type, m_Label);
        // Pairs with the acquire load above: a thread that finds the pointer without the lock also
        // sees a fully built object.
        m_Decompressors[type].store(decompressor, std::memory_order_release);
    }
    return decompressor;
}

// Reads stored bytes at a position counted from the start of the data. False means a closed file
// or a failed read; a file that ends early gives true with fewer bytes, so callers must compare
// the count.
bool ArchiveStorageReader::ReadStored(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead)
{
    *bytesRead = 0;
    ArchiveFileLock::AutoLock lock(m_FileLock);
    if (!m_Accessor.IsOpen())
        return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (m_WebLzmaHeader)
    {
        // The 8-byte size field after the 5 property bytes is never seen by the decoder.
        if (position < kLzmaPropertiesLength)
        {
            uint64_t head = std::min(size, kLzmaPropertiesLength - position);
            uint64_t got = 0;
            if (!m_Accessor.Read(m_DataStart + position, head, out, &got))
                return false;
            *bytesRead = got;
            // The bytes that follow would land behind a gap, so a short head ends the read.
            if (got < head)
                return true;
            out += head;
            size -= head;
            position += head;
        }
        if (size == 0)
            return true;
        // Reading 100 bytes from 0 takes 5 bytes at 0 and then 95 from position 13 of the data; a
        // read at 20 goes to 28.
        position += kWebLzmaSizeFieldLength;
    }
    uint64_t got = 0;
    if (!m_Accessor.Read(m_DataStart + position, size, out, &got))
        return false;
    *bytesRead += got;
    return true;
}

bool ArchiveStorageReader::FindBlock(uint64_t offset, uint32_t& outBlock) const
{
    if (m_Blocks.empty() || offset >= GetStreamLength())
        return false;
    const uint64_t* begin = m_UncompressedStarts.data();
    const uint64_t* end = begin + m_UncompressedStarts.size();
    // Finds the first start above the offset; the block before it holds the byte. With starts 0,
    // 100, 150, offset 100 gives block 1. Empty blocks repeat a start, and this passes over them:
    // with 0, 100, 100, 150 the result is block 2.
    const uint64_t* next = std::upper_bound(begin, end, offset);
    outBlock = static_cast<uint32_t>(next - begin - 1);
    return true;
}

// Copies a range that may span several blocks. An offset outside the stream fails; a range that
// runs past the end succeeds with fewer bytes. If a block fails, the count stays 0 although
// earlier blocks may already have been written to the destination.
bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* destination, uint64_t* bytesRead)
{
    *bytesRead = 0;
    uint32_t block;
    if (!FindBlock(offset, block))
        return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t total = 0;
    uint64_t position = offset;
    while (total < size && block < m_Blocks.size())
    {
        uint64_t blockStart = m_UncompressedStarts[block];
        uint64_t blockSize = m_Blocks[block].uncompressedSize;
        uint64_t inBlock = position - blockStart;
        // With blocks of 100 bytes, reading 200 from offset 150 takes 50 bytes of block 1, all of
        // block 2 and 50 bytes of block 3.
        uint64_t part = std::min(size - total, blockSize - inBlock);
        uint64_t delivered = 0;
        // A wanted whole block is decoded in place, which saves the copy and does not push other
        // blocks out of the cache.
        bool ok = (inBlock == 0 && part == blockSize) ? ReadWholeBlock(block, out + total, &delivered)
                                                      : ReadThroughCache(block, inBlock, part, out + total, &delivered);
        if (!ok)
            return false;
        total += delivered;
        position += delivered;
        // A short part must end the read: going on would leave a gap in the destination.
        if (delivered < part)
            break;
        ++block;
    }
    if (total > 0 && !IsDirectoryComplete())
        FeedStreamedDirectory(offset, out, total);
    *bytesRead = total;
    return true;
}

bool ArchiveStorageReader::ReadWholeBlock(uint32_t block, uint8_t* destination, uint64_t* delivered)
{
    const StorageBlock& info = m_Blocks[block];
    if (info.GetCompressionType() == kCompressionNone)
        return ReadStored(m_CompressedStarts[block], info.uncompressedSize, destination, delivered);

    // This entry lives on the stack and is not put in the cache list, so no other thread can find
    // it and it needs no busy flag.
    CachedBlock entry(m_Label);
    entry.external = destination;
    entry.temporary = true;
    ResetEntry(&entry, block);
    // The limit is the full block size, so a single step decodes a streamed block to its end.
    int result = info.IsStreamed() ? StepProgressive(&entry, block, info.uncompressedSize) : FillOneShot(&entry, block);
    m_DirectFills.fetch_add(1, std::memory_order_relaxed);
    *delivered = result == 0 ? info.uncompressedSize : 0;
    ResetEntry(&entry, kNoBlock);
    if (entry.streamState != nullptr)
    {
        if (IDecompressor* decompressor = GetDecompressor(entry.streamStateType))
            decompressor->ReleaseStreamState(entry.streamState);
        entry.streamState = nullptr;
    }
    // Result 1, stored bytes that end early, is not an error here: nothing is delivered, and Read
    // stops at this block.
    return result >= 0 || result == 1;
}

bool ArchiveStorageReader::ReadThroughCache(uint32_t block, uint64_t offsetInBlock, uint64_t size, uint8_t* destination, uint64_t* delivered)
{
    *delivered = 0;
    const StorageBlock& info = m_Blocks[block];
    // Without compression an offset in the block is also an offset in its stored bytes, so the
    // cache is not needed.
    if (info.GetCompressionType() == kCompressionNone)
        return ReadStored(m_CompressedStarts[block] + offsetInBlock, size, destination, delivered);

    int fillResult = 0;
    CachedBlock* entry = FindOrAcquireEntry(block, offsetInBlock, fillResult);
    if (entry == nullptr)
        return fillResult >= 0;

    bool ok = true;
    uint64_t want = offsetInBlock;
    uint64_t end = offsetInBlock + size;
    while (want < end)
    {
        // A streamed entry is stepped until its window reaches the wanted byte. If windows were
        // 100 bytes, a read at 250 on a fresh entry would decode 0 to 99, 100 to 199 and 200 to
        // 299, then copy from 50 bytes into the last one.
        if (want >= static_cast<uint64_t>(entry->windowStart) + entry->windowLength)
        {
            // An entry decoded in one piece already holds the full block, so there is nothing more
            // to fetch.
            if (!info.IsStreamed())
                break;
            int result = StepProgressive(entry, block, kArchiveStreamWindow);
            if (result < 0)
            {
                ok = false;
                Mutex::AutoLock lock(m_CacheLock);
                // Emptied under the cache lock, so that no later lookup continues from a
                // half-decoded state.
                ResetEntry(entry, kNoBlock);
                break;
            }
            if (result == 1 && entry->windowLength == 0)
                break;
            // An empty window means that the block has ended; without this test the loop would
            // spin forever.
            if (entry->windowLength == 0)
                break;
            continue;
        }
        uint64_t windowEnd = static_cast<uint64_t>(entry->windowStart) + entry->windowLength;
        uint64_t step = std::min(end, windowEnd) - want;
        std::memcpy(destination + (want - offsetInBlock), entry->OutputData() + (want - entry->windowStart), step);
        want += step;
    }
    *delivered = want - offsetInBlock;
    // Comes after the last copy, because once released the entry may be refilled for another
    // block.
    ReleaseEntry(entry, info.IsStreamed());
    return ok;
}

// Returns an entry with its user count raised, which the caller must hand to ReleaseEntry. A
// streamed entry is also still busy, so its window belongs to the caller alone. Null comes with a
// negative fillResult.
ArchiveStorageReader::CachedBlock* ArchiveStorageReader::FindOrAcquireEntry(uint32_t block, uint64_t offsetInBlock, int& fillResult)
{
    const StorageBlock& info = m_Blocks[block];
    fillResult = 0;
    CachedBlock* chosen = nullptr;
    {
        Mutex::AutoLock lock(m_CacheLock);
        for (size_t i = 0; i < m_CachedBlocks.size(); ++i)
        {
            CachedBlock* entry = m_CachedBlocks[i];
            if (entry->block != block)
                continue;
            if (!info.IsStreamed())
            {
                // Raised before the lock is let go, so the entry cannot be given to another block
                // while this thread waits.
                entry->users.fetch_add(1);
                // Another thread may be filling it: wait rather than decompress it twice.
                // The filler wakes its waiters when it lets the entry go, so a waiter
                // resumes as soon as the block is ready rather than at a fixed poll.
                m_CacheLock.Unlock();
                for (int32_t state = entry->busy.load(); state != 0; state = entry->busy.load())
                    entry->busy.wait(state);
                m_CacheLock.Lock();
                // A failed fill empties the entry before waking the waiters. This thread then
                // gives up its hold and goes on to fill an entry itself.
                if (entry->block != block)
                {
                    entry->users.fetch_sub(1);
                    break;
                }
                entry->stamp = m_NextStamp++;
                return entry;
            }
            int32_t expected = 0;
            // Another thread is moving this entry's window, so it is passed over. The same
            // streamed block may therefore sit in several entries at different positions.
            if (!entry->busy.compare_exchange_strong(expected, 1))
                continue;
            // Decoding cannot go back, so the offset must not lie before the window. A window of
            // 100 bytes starting at 100 serves offsets 100 to 200; at 200 the next step continues
            // right there.
            if (entry->windowStart <= offsetInBlock && offsetInBlock <= static_cast<uint64_t>(entry->windowStart) + entry->windowLength)
            {
                entry->users.fetch_add(1);
                entry->stamp = m_NextStamp++;
                return entry;
            }
            entry->busy.store(0);
        }

        // Least recently used idle entry, else a new one while the cache has room. Users
        // and busy only rise under the cache lock, so an entry seen idle here stays idle
        // until this thread takes it: plain reads find it, and only the one chosen is
        // marked, instead of a swap on every idle entry's line.
        for (CachedBlock* entry : m_CachedBlocks)
        {
            if (entry->users.load() != 0 || entry->busy.load() != 0)
                continue;
            if (chosen == nullptr || entry->stamp < chosen->stamp)
                chosen = entry;
        }
        if (chosen != nullptr)
            chosen->busy.store(1);
        else
        {
            chosen = NuvroNew<CachedBlock>(m_Label, m_Label);
            chosen->busy.store(1);
            chosen->stamp = m_NextStamp++;
            // When every place is taken by an entry in use, the read gets an entry of its own that
            // is destroyed on release, instead of waiting for one.
            if (m_CachedBlocks.size() < kArchiveMaxCachedBlocks)
                m_CachedBlocks.push_back(chosen);
            else
                chosen->temporary = true;
        }
        // Sets the block number while the lock is held and busy is 1. Threads that want the same
        // one-piece block find this entry from now on and wait for it.
        ResetEntry(chosen, block);
        chosen->users.store(1);
    }

    // Runs without the cache lock, so other threads can use their entries while this one reads and
    // decodes.
    int result = info.IsStreamed() ? StepProgressive(chosen, block, kArchiveStreamWindow) : FillOneShot(chosen, block);
    m_CacheFills.fetch_add(1, std::memory_order_relaxed);
    // For a one-piece block, stored bytes that end early are a failure as well, because the output
    // would be incomplete.
    if (result < 0 || (result == 1 && !info.IsStreamed()))
    {
        {
            Mutex::AutoLock lock(m_CacheLock);
            // Must come before busy drops: waiters recognise the failure by the changed block
            // number.
            ResetEntry(chosen, kNoBlock);
            chosen->users.fetch_sub(1);
            chosen->busy.store(0);
            chosen->busy.notify_all();
        }
        if (chosen->temporary)
            DestroyEntry(chosen);
        fillResult = result < 0 ? result : -1;
        return nullptr;
    }
    if (!info.IsStreamed())
    {
        // The contents no longer change, so any number of threads may now read them. A streamed
        // entry stays busy, since further steps move its window.
        chosen->busy.store(0);
        chosen->busy.notify_all();
    }
    return chosen;
}

void ArchiveStorageReader::ReleaseEntry(CachedBlock* entry, bool streamed)
{
    // Needs no cache lock, since both values only fall here. A streamed entry counts as idle once
    // busy is cleared as well.
    entry->users.fetch_sub(1);
    if (streamed || entry->temporary)
        entry->busy.store(0);
    if (entry->temporary)
        DestroyEntry(entry);
}

void ArchiveStorageReader::ResetEntry(CachedBlock* entry, uint32_t block)
{
    bool newStreamed = block != kNoBlock && m_Blocks[block].IsStreamed() && m_Blocks[block].GetCompressionType() != kCompressionNone;
    uint32_t newType = block != kNoBlock ? m_Blocks[block].GetCompressionType() : 0;
    // The state is kept just for another streamed block of the same type, and CreateStreamState
    // below then receives it again.
    if (entry->streamState != nullptr && (!newStreamed || newType != entry->streamStateType))
    {
        if (IDecompressor* decompressor = GetDecompressor(entry->streamStateType))
            decompressor->ReleaseStreamState(entry->streamState);
        entry->streamState = nullptr;
    }
    entry->block = block;
    entry->windowStart = 0;
    entry->ResizeOutput(0);
    entry->input.clear();
    entry->inputPosition = 0;
    entry->compressedRead = 0;
    if (newStreamed)
    {
        // Nothing is reported from here: if no state exists afterwards, StepProgressive finds the
        // null pointer and fails the read.
        if (IDecompressor* decompressor = GetDecompressor(newType))
        {
            if (decompressor->CreateStreamState(&entry->streamState))
            {
                entry->streamStateType = newType;
                decompressor->SetStreamOutputSize(entry->streamState, m_Blocks[block].uncompressedSize);
            }
        }
    }
    entry->stamp = m_NextStamp++;
}

void ArchiveStorageReader::DestroyEntry(CachedBlock* entry)
{
    if (entry->streamState != nullptr)
    {
        if (IDecompressor* decompressor = GetDecompressor(entry->streamStateType))
            decompressor->ReleaseStreamState(entry->streamState);
        entry->streamState = nullptr;
    }
    NuvroDelete(entry, m_Label);
}

// Destroys the entries without looking at users or busy, so no thread may still be reading from
// the cache when this is called.
void ArchiveStorageReader::FreeCache()
{
    Mutex::AutoLock lock(m_CacheLock);
    for (CachedBlock* entry : m_CachedBlocks)
        DestroyEntry(entry);
    m_CachedBlocks.clear();
    for (FillInput& input : m_FillInputs)
    {
        input.bytes.clear_dealloc();
        input.lastUser.store(0, std::memory_order_relaxed);
    }
}

// The cache hands its least recently used idle entry to whichever thread fills next, so
// the entry's own input buffer was often last written by another thread, on another
// processor: the file read refilling it and the decoder reading it would wait for those
// memory lines to move over. One-shot fills read into a buffer that the filling thread
// used itself last time, which stays in its own processor's caches. Null when every
// buffer is taken; the fill then uses the entry's input.
ArchiveStorageReader::FillInput* ArchiveStorageReader::TakeFillInput()
{
    // The address of a thread-local tells the threads that are running apart.
    static thread_local char s_ThreadMark;
    const uintptr_t self = reinterpret_cast<uintptr_t>(&s_ThreadMark);
    // The thread's buffer is usually the one at its home place: one line read.
    const unsigned home = static_cast<unsigned>((self * 0x9E3779B97F4A7C15ull) >> 61);
    static_assert(kFillInputCount == 8, "the home place takes 3 bits");
    // First pass: look for a buffer that this thread used last. With home place 6 the order is 6,
    // 7, 0 and on to 5.
    for (unsigned i = 0; i < kFillInputCount; ++i)
    {
        FillInput& input = m_FillInputs[(home + i) % kFillInputCount];
        // The last user is only a hint; winning the exchange is what gives ownership. Its acquire
        // order pairs with the release store in FillOneShot, so the previous owner's writes are
        // visible.
        if (input.lastUser.load(std::memory_order_relaxed) == self && !input.taken.exchange(true, std::memory_order_acquire))
            return &input;
    }
    for (unsigned i = 0; i < kFillInputCount; ++i)
    {
        FillInput& input = m_FillInputs[(home + i) % kFillInputCount];
        // Second pass: any free buffer. The plain load comes first so that buffers in use are not
        // written to, which would pull their memory line away from the owner.
        if (!input.taken.load(std::memory_order_relaxed) && !input.taken.exchange(true, std::memory_order_acquire))
        {
            input.lastUser.store(self, std::memory_order_relaxed);
            return &input;
        }
    }
    return nullptr;
}

// Decodes an entire block into the entry. Returns 0 when it is filled, 1 when the file ends early,
// -1 for a missing decompressor or damaged data, and -2 for a failed read.
int ArchiveStorageReader::FillOneShot(CachedBlock* entry, uint32_t block)
{
    const StorageBlock& info = m_Blocks[block];
    uint32_t type = info.GetCompressionType();
    IDecompressor* decompressor = GetDecompressor(type);
    if (decompressor == nullptr && type != kCompressionNone)
        return -1;
    entry->ResizeOutput(info.uncompressedSize);
    entry->windowStart = 0;
    uint64_t got = 0;
    // Equal sizes mean that the block was stored as it is, whatever its type says, so the bytes go
    // straight to the output.
    if (decompressor == nullptr || info.compressedSize == info.uncompressedSize)
    {
        if (!ReadStored(m_CompressedStarts[block], info.uncompressedSize, entry->OutputData(), &got))
            return -2;
        return got == info.uncompressedSize ? 0 : 1;
    }
    FillInput* own = TakeFillInput();
    dynamic_array<uint8_t>& input = own != nullptr ? own->bytes : entry->input;
    input.resize_uninitialized(info.compressedSize);
    size_t consumed = info.compressedSize;
    size_t produced = info.uncompressedSize;
    int result = 0;
    if (!ReadStored(m_CompressedStarts[block], info.compressedSize, input.data(), &got))
        result = -2;
    else if (got != info.compressedSize)
        result = 1;
    else if (!decompressor->DecompressMemory(input.data(), &consumed, entry->OutputData(), &produced) || produced != info.uncompressedSize)
        result = -1;
    // Reached on failure as well as on success; returning earlier would leave the buffer marked as
    // taken for good.
    if (own != nullptr)
        own->taken.store(false, std::memory_order_release);
    else if (result == 0)
        entry->input.clear();
    return result;
}

// Replaces the window with the next stretch of at most limit bytes. Returns 0 on success, also
// when the block has ended and the window comes out empty, -1 for damaged data or a missing
// decoder, and -2 when stored bytes cannot be read.
int ArchiveStorageReader::StepProgressive(CachedBlock* entry, uint32_t block, uint32_t limit)
{
    const StorageBlock& info = m_Blocks[block];
    uint32_t type = info.GetCompressionType();
    IDecompressor* decompressor = GetDecompressor(type);
    if (decompressor == nullptr && type != kCompressionNone)
        return -1;
    if (decompressor != nullptr && entry->streamState == nullptr)
        return -1;

    uint32_t newStart = entry->windowStart + entry->windowLength;
    // A block of 250 bytes with a limit of 100 gives windows of 100, 100 and 50 bytes, then an
    // empty one.
    uint32_t length = std::min(limit, info.uncompressedSize - newStart);
    entry->windowStart = newStart;
    entry->ResizeOutput(length);
    uint8_t* output = entry->OutputData();
    uint32_t produced = 0;
    while (produced < length)
    {
        // New input is fetched only when the old is used up. What is left over at the end of a
        // step stays in the entry for the next one.
        if (entry->inputPosition >= entry->input.size() && entry->compressedRead < info.compressedSize)
        {
            // Compressed input moves in window-sized chunks whatever the output limit.
            uint32_t toRead = std::min({limit, kArchiveStreamWindow, info.compressedSize - entry->compressedRead});
            entry->input.resize_uninitialized(toRead);
            uint64_t got = 0;
            // The block still has stored bytes to come, so an empty read counts as a failure too.
            if (!ReadStored(m_CompressedStarts[block] + entry->compressedRead, toRead, entry->input.data(), &got) || got == 0)
                return -2;
            // Cut down to what arrived, or the decoder would be given uninitialized bytes.
            entry->input.resize_uninitialized(static_cast<size_t>(got));
            entry->inputPosition = 0;
            entry->compressedRead += static_cast<uint32_t>(got);
        }
        size_t inputLength = entry->input.size() - entry->inputPosition;
        size_t outputLength = length - produced;
        if (decompressor == nullptr)
        {
            size_t step = std::min(inputLength, outputLength);
            std::memcpy(output + produced, entry->input.data() + entry->inputPosition, step);
            inputLength = outputLength = step;
        }
        else
        {
            // The decoder is told to finish only when all stored bytes have been fetched and this
            // window reaches the block's end.
            bool finish = entry->compressedRead == info.compressedSize && newStart + length == info.uncompressedSize;
            // Without new input the decoder is still called, as it may hold output from earlier
            // input.
            const void* source = inputLength > 0 ? entry->input.data() + entry->inputPosition : nullptr;
            if (!decompressor->DecompressStream(entry->streamState, source, &inputLength, output + produced, &outputLength, finish))
                return -1;
        }
        // A decoder that stops before the block's end delivered less than the block
        // holds: the block is damaged.
        if (inputLength == 0 && outputLength == 0)
            return -1;
        // Both lengths went in as the room available and came back as the amounts used.
        entry->inputPosition += static_cast<uint32_t>(inputLength);
        produced += static_cast<uint32_t>(outputLength);
    }
    return 0;
}

// Is tried on bytes that may hold just the beginning of the directory, so false can mean that more
// is needed. Nodes are collected apart and replace m_Nodes only when all of them have been read
// and lie inside the stream.
bool ArchiveStorageReader::ParseWebDirectory(const uint8_t* bytes, size_t length)
{
    FieldWindow reader(bytes, length);
    uint32_t count = reader.Fields(4).Read<uint32_t>();
    if (reader.IsShort() || count > reader.Remaining() / kMinWebNodeRecordSize + 1)
        return false;
    std::vector<ArchiveNode> nodes;
    uint64_t streamLength = GetStreamLength();
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveNode node;
        reader.ReadWebNode(node);
        if (reader.Failed())
            return false;
        if (node.offset > streamLength || node.size > streamLength - node.offset)
            return false;
        node.flags = HasSerializedFileExtension(node.path) ? uint32_t(kNodeSerializedFile) : 0u;
        nodes.push_back(std::move(node));
    }
    m_Nodes = std::move(nodes);
    return true;
}

// Called by Read with the bytes it has just delivered, until the directory at the start of the
// stream can be parsed in full.
void ArchiveStorageReader::FeedStreamedDirectory(uint64_t offset, const uint8_t* bytes, uint64_t length)
{
    Mutex::AutoLock lock(m_DirectoryLock);
    // Checked again under the lock, because another thread may have completed the directory since
    // Read looked.
    if (IsDirectoryComplete())
        return;
    // A first read long enough to hold the whole directory is parsed where it lies, without
    // copying.
    if (offset == 0 && m_GatheredDirectory.size() == 0)
    {
        if (ParseWebDirectory(bytes, length))
        {
            m_DirectoryComplete.store(true, std::memory_order_release);
            return;
        }
    }
    // Only bytes that continue the gathered run are kept: a gap would be parsed as zeros.
    uint64_t gathered = m_GatheredDirectory.size();
    // Also refused are bytes that add nothing new and a run that would grow beyond the limit.
    if (offset > gathered || offset + length <= gathered || gathered + (offset + length - gathered) > kArchiveMaxBlocksInfoSize)
        return;
    // Reads may overlap what is already there: with 100 bytes gathered, a read of 100 bytes at 60
    // skips 40 and adds 60, which makes 160.
    uint64_t skip = gathered - offset;
    m_GatheredDirectory.resize_uninitialized(gathered + (length - skip));
    std::memcpy(m_GatheredDirectory.data() + gathered, bytes + skip, length - skip);
    // Each attempt parses the run from its beginning, since nothing is kept from a failed one.
    if (ParseWebDirectory(m_GatheredDirectory.data(), m_GatheredDirectory.size()))
    {
        // Set after m_Nodes has been replaced, with release order, so that a thread that reads the
        // flag with acquire order also sees the new nodes.
        m_DirectoryComplete.store(true, std::memory_order_release);
        m_GatheredDirectory.clear_dealloc();
    }
}
