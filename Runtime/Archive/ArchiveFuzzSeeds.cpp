/*
 * Writes sample archives as starting inputs for two fuzz targets. One builder holds the packed
 * files, and a list of named options then has it produce the same contents in each layout. The
 * list is completed first and written out once per target, so both targets get the same set.
 */
#include "Runtime/Archive/ArchiveFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Archive/ArchiveBuilder.h"

namespace
{
void WriteArchiveSeeds(const std::filesystem::path& root)
{
    ArchiveBuilder builder;
    // With its 303 bytes this file needs at least three blocks of 128.
    builder.AddFile("globalgamemanagers", std::string(300, 'g') + "end");
    builder.AddDirectory("sub");
    builder.AddFile("sub/level0", "level zero contents, level zero contents, level zero contents");
    builder.AddFile("sub/.hidden", "h", kNodeSerializedFile);
    struct Layout { const char* name; ArchiveBuildOptions options; };
    std::vector<Layout> layouts;
    for (uint32_t compression : {uint32_t(kCompressionNone), uint32_t(kCompressionLzma), uint32_t(kCompressionLz4), uint32_t(kCompressionLz4Alt)})
    {
        ArchiveBuildOptions options;
        options.blockCompression = compression;
        options.blockSize = 128;
        // The low six bits of the header flags hold a compression type, so the blocks info is
        // varied along with the blocks: for Lz4 the value is 0x40 | 2 = 0x42.
        options.headerFlags = kArchiveBlocksAndDirectoryCombined | compression;
        layouts.push_back({"fs", options});
    }
    {
        ArchiveBuildOptions atEnd;
        atEnd.headerFlags = kArchiveBlocksAndDirectoryCombined | kArchiveBlocksInfoAtEnd;
        atEnd.blockSize = 128;
        layouts.push_back({"fs-info-at-end", atEnd});
        ArchiveBuildOptions streamed;
        streamed.blockCompression = kCompressionLzma;
        streamed.streamedBlocks = true;
        streamed.blockSize = 128;
        layouts.push_back({"fs-streamed", streamed});
        ArchiveBuildOptions web;
        web.signature = kArchiveSignatureWeb;
        web.blockSize = 128;
        layouts.push_back({"web-v6", web});
        ArchiveBuildOptions prefixed;
        // Puts the archive 16 bytes into the file, so positions counted from the file start do not
        // fit.
        prefixed.startOffset = 16;
        layouts.push_back({"fs-inside-a-file", prefixed});
    }
    for (ArchiveLayout layout : {ArchiveLayout::kWebCompressed, ArchiveLayout::kWebRaw, ArchiveLayout::kLegacyArchive})
    {
        ArchiveBuildOptions options;
        options.layout = layout;
        layouts.push_back({layout == ArchiveLayout::kWebCompressed ? "web-compressed" : layout == ArchiveLayout::kWebRaw ? "web-raw" : "legacy-archive", options});
    }
    // Indexed by compression value, so the order must follow CompressionType from 0 to 3.
    static const char* const kCompressionNames[] = {"none", "lzma", "lz4", "lz4-alt"};
    for (const char* target : {"ArchiveStorageReaderFuzz", "ArchiveHeaderFuzz"})
    {
        const FuzzSeedFolder seeds(root, "Runtime/Archive", target);
        for (const Layout& layout : layouts)
        {
            std::string name = layout.name;
            // Four layouts are called "fs"; the suffix keeps their seed names apart, for example
            // "fs-lz4".
            if (name == "fs")
                name += std::string("-") + kCompressionNames[layout.options.blockCompression];
            seeds.Add(name, builder.Build(layout.options));
        }
    }
}
}  // namespace

void WriteArchiveFuzzSeeds(const std::filesystem::path& root)
{
    WriteArchiveSeeds(root);
}
