#pragma once
// Writes asset archives in every layout the reader accepts, with plain, LZ4 and LZMA
// blocks. Used by tests and by the project's tools; the player never writes archives.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Archive/ArchiveFormat.h"

enum class ArchiveLayout
{
    kCurrent,        // "NuvroFS", or the same layout under "NuvroWeb" with version 6
    kWebCompressed,  // older "NuvroWeb": one stand-alone LZMA block, directory inside it
    kWebRaw,         // older "NuvroRaw": the same, stored plain
    kLegacyArchive,  // "NuvroArchive" version 5
};

struct ArchiveBuildOptions
{
    ArchiveLayout layout = ArchiveLayout::kCurrent;
    // Current layout only: "NuvroFS" or "NuvroWeb".
    std::string signature = kArchiveSignatureFS;
    uint32_t formatVersion = kArchiveCurrentFormatVersion;
    std::string engineGeneration = "5.x.x";
    std::string engineVersion = "1.0.0n1";
    // Header flags of the current layout; bits 0-5 compress the blocks info.
    uint32_t headerFlags = kArchiveBlocksAndDirectoryCombined;
    uint32_t blockCompression = kCompressionLz4;
    bool streamedBlocks = false;
    uint32_t blockSize = 128 * 1024;
    // Bytes of filler written before the archive, for archives inside larger files.
    uint64_t startOffset = 0;
};

class ArchiveBuilder
{
public:
    void AddFile(std::string path, std::string_view content, uint32_t flags = 0);
    void AddDirectory(std::string path);

    std::vector<uint8_t> Build(const ArchiveBuildOptions& options) const;
    // The data stream the archive's blocks hold (current and "NuvroArchive" layouts).
    std::vector<uint8_t> DataStream() const;

private:
    struct Entry
    {
        std::string path;
        std::string content;
        uint32_t flags;
    };
    std::vector<Entry> m_Entries;
};

// Compresses one block in the archive form of the type: LZ4 as one raw block, LZMA as
// the 5 property bytes followed by the raw stream. Type 0 copies.
bool CompressArchiveBlock(uint32_t compressionType, const uint8_t* data, size_t size, std::vector<uint8_t>& out);
// LZMA in the stand-alone form: properties, 8-byte little-endian size, stream.
bool CompressLzmaStandAlone(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
bool WriteArchiveBytes(const char* path, const std::vector<uint8_t>& bytes);
