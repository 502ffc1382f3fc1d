#pragma once
// Records of an asset archive: one file that packs several files into one
// uncompressed data stream, cut into blocks that are stored compressed or plain.
//
// Current layout ("NuvroFS", all integers big-endian, strings zero-terminated):
//   header:  signature, UInt32 formatVersion, engineGeneration, engineVersion,
//            UInt64 size, UInt32 compressedBlocksInfoSize, UInt32 uncompressedBlocksInfoSize,
//            UInt32 flags
//   blocks info (after the header, or at size - compressedBlocksInfoSize):
//            16-byte hash, UInt32 block count, blocks (UInt32 uncompressed, UInt32 compressed,
//            UInt16 flags), and with BlocksAndDirectoryCombined UInt32 node count and nodes
//            (UInt64 offset, UInt64 size, UInt32 flags, path)
//   blocks:  end to end from the data offset.
// The older "NuvroWeb", "NuvroRaw" and "NuvroArchive" layouts are read into the same records.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

enum CompressionType : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4Alt = 3,
    kCompressionTypeCount = 5,  // decompressor slots, 0 to 4; 4 has no decoder
};

enum ArchiveFlags : uint32_t
{
    kArchiveCompressionTypeMask = 0x3F,
    kArchiveBlocksAndDirectoryCombined = 0x40,
    kArchiveBlocksInfoAtEnd = 0x80,
    kArchiveWebSignatureCompatible = 0x100,
};

enum StorageBlockFlags : uint16_t
{
    kBlockCompressionMask = 0x3F,
    kBlockStreamed = 0x40,
};

enum ArchiveNodeFlags : uint32_t
{
    kNodeDirectory = 0x1,
    kNodeSerializedFile = 0x4,
};

inline constexpr const char* kArchiveSignatureFS = "NuvroFS";
inline constexpr const char* kArchiveSignatureWeb = "NuvroWeb";
inline constexpr const char* kArchiveSignatureRaw = "NuvroRaw";
inline constexpr const char* kArchiveSignatureArchive = "NuvroArchive";
inline constexpr uint32_t kArchiveCurrentFormatVersion = 6;
inline constexpr uint32_t kArchiveLegacyArchiveVersion = 5;

struct ArchiveStorageHeader
{
    core::string signature;
    uint32_t formatVersion = 0;
    core::string engineGeneration;
    core::string engineVersion;
    uint64_t size = 0;
    uint32_t compressedBlocksInfoSize = 0;
    uint32_t uncompressedBlocksInfoSize = 0;
    uint32_t flags = 0;

    // Bytes the header occupies; every position derived from the header uses it.
    uint64_t GetHeaderSize() const
    {
        if (flags & kArchiveWebSignatureCompatible)
            return 36 + engineGeneration.size() + engineVersion.size();
        return signature.size() + engineGeneration.size() + engineVersion.size() + 27;
    }
};

struct StorageBlock
{
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
    uint16_t flags = 0;

    uint32_t GetCompressionType() const { return flags & kBlockCompressionMask; }
    bool IsStreamed() const { return (flags & kBlockStreamed) != 0; }
};

struct ArchiveNode
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0;
    core::string path;
};

// Limits on what an archive may ask of the reader, so a crafted file cannot make it
// allocate without bound.
inline constexpr uint32_t kArchiveMaxBlocksInfoSize = 64u * 1024 * 1024;
// A block decompressed in one piece (and cached whole) may not be larger than this;
// streamed blocks go through a small window and may be as large as their field allows.
inline constexpr uint32_t kArchiveMaxWholeBlockSize = 64u * 1024 * 1024;
// Largest LZMA dictionary a progressive decoder allocates.
inline constexpr uint32_t kArchiveMaxLzmaDictionarySize = 64u * 1024 * 1024;
// Cache entries kept; beyond this, a read uses a temporary entry freed after the read.
inline constexpr uint32_t kArchiveMaxCachedBlocks = 32;
// Window through which streamed blocks are decompressed.
inline constexpr uint32_t kArchiveStreamWindow = 0x10000;
