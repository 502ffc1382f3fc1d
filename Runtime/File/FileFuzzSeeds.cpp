/*
 * Writes the seed scripts for the FileSystemFuzz target: each script is a list of file operations
 * on "mem:/" paths, flattened to bytes and stored as one seed.
 */
#include "Runtime/File/FileFuzzSeeds.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"

namespace
{
void WriteFileSystemSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/File", "FileSystemFuzz");
    // Records: operation, path length, path.
    struct Step { uint8_t operation; const char* path; };
    const std::vector<std::vector<Step>> scripts = {
        {{0, "mem:/dir"}, {1, "mem:/dir/file"}, {2, "mem:/dir/file"}, {7 | 0x80, "mem:/"}, {5, "mem:/dir/moved"}, {4 | 0x80, "mem:/dir"}},
        {{1, "mem:/a"}, {3, "mem:/a"}, {8, "mem:/a"}, {6, "mem:/b"}, {9, "mem:/a/../b"}, {7, "mem:/"}},
        {{0, "mem:/x"}, {0, "mem:/x/y"}, {1, "mem:/x/y/z.tmp"}, {7 | 0x80 | 0x20, "mem:/x"}, {4, "mem:/x/y/z.tmp"}},
    };
    for (size_t index = 0; index < scripts.size(); ++index)
    {
        FuzzSeedBytes bytes;
        for (const Step& step : scripts[index])
        {
            bytes.push_back(step.operation);
            // The path follows without its terminating zero, so this byte alone tells where it
            // ends, and a path may have at most 255 characters. {1, "mem:/a"} becomes 1, 6 and
            // then the six characters.
            bytes.push_back(uint8_t(std::strlen(step.path)));
            bytes.insert(bytes.end(), step.path, step.path + std::strlen(step.path));
        }
        seeds.Add("steps-" + FuzzSeedFolder::Number(uint32_t(index)), bytes);
    }
}
}  // namespace

void WriteFileFuzzSeeds(const std::filesystem::path& root)
{
    WriteFileSystemSeeds(root);
}
