/*
 * Turns a data hash into a relative path, opens that path below a scene's GI folder, and parses
 * the two simple formats into engine-side structs. MakeGIFilePath yields the relative path that
 * OpenGIFile expects; the opened accessor can then be wrapped in a stream for one of the Read
 * methods. Both readers compare the size claimed by the header with the bytes left in the stream,
 * so a damaged count is refused before it becomes a large allocation. An object made by a Create
 * function has to go back through the matching Destroy, which uses the same allocator.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

const char* GetGIPlatformName(int32_t platform)
{
    static const char* const kNames[] = {"ref", "sse", "nil", "nil", "nil", "neo"};
    // Has to come before the range check, which would turn -1 into "nil".
    if (platform == -1)
        return "neo";
    if (platform < 0 || platform >= int32_t(sizeof(kNames) / sizeof(kNames[0])))
        return "nil";
    return kNames[platform];
}

const char* GetGIPlatformName(const Enlighten::InputWorkspace* workspace)
{
    return GetGIPlatformName(Enlighten::GetPlatform(workspace));
}

const char* GetGIPlatformName(const Enlighten::RadSystemCore* core)
{
    return GetGIPlatformName(Enlighten::GetPlatform(core));
}

const char* GetGIPlatformName(const Enlighten::RadProbeSetCore* core)
{
    return GetGIPlatformName(Enlighten::GetPlatform(core));
}

core::string MakeGIFilePath(const Hash128& hash, core::string_ref extension)
{
    core::string name = BytesToHexString(hash.u64, sizeof(hash.u64));
    // The folder is the first hash byte: a hash starting 0x01 0x23 gives "01/0123...", so the
    // files spread over at most 256 folders.
    core::string path = name.substr(0, 2);
    path += "/";
    path += name;
    path += ".";
    path.append(extension.data(), extension.size());
    return path;
}

namespace
{
core::string FullGIPath(core::string_ref baseDirectory, core::string_ref relativePath)
{
    core::string full = JoinPath(baseDirectory, relativePath);
    if (!IsAbsoluteFilePath(baseDirectory))
        full = PathToAbsolutePath(full);
    return full;
}
}

bool OpenGIFile(FileAccessor& accessor, core::string_ref baseDirectory, core::string_ref relativePath, bool quiet)
{
    core::string full = FullGIPath(baseDirectory, relativePath);
    if (accessor.Open(full.c_str(), kFileOpenRead, 3))
        return true;

    IAssetBundle* bundles = GetIAssetBundle();
    if (bundles != nullptr)
    {
        const char* prefix = bundles->GetArchivePathPrefix();
        // An empty prefix is skipped because every path begins with it, which would send scenes
        // outside archives to the fallback too.
        if (prefix != nullptr && prefix[0] != '\0' && BeginsWith(baseDirectory, prefix))
        {
            // Dropping two components takes "archive:/CAB-1/Level/GI" to "archive:/CAB-1", and the
            // join gives "archive:/CAB-1/Lightmaps".
            core::string lightmaps = JoinPath(DeleteLastPathNameComponent(DeleteLastPathNameComponent(baseDirectory)), "Lightmaps");
            // Reuses the variable, so the error below names the fallback path once one was tried.
            full = FullGIPath(lightmaps, relativePath);
            if (accessor.Open(full.c_str(), kFileOpenRead, 3))
                return true;
        }
    }
    accessor.Close();
    if (!quiet)
    {
        // A string_ref carries a length and need not end in a zero, which %s requires, hence the
        // copy.
        core::string relative(relativePath.data(), relativePath.size());
        core::string message = FormatString("Failed opening GI file at relative path: '%s'. Absolute path: '%s'.\n", relative.c_str(), full.c_str());
        DebugStringToFile(message.c_str(), __FILE__, __LINE__, kLogModeError);
    }
    return false;
}

bool ChartIndexMap::Read(Geo::IGeoInputStream& stream)
{
    int32_t width = 0;
    int32_t height = 0;
    if (stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1)
        return false;
    // With both sides at most 16384 there are at most 268435456 texels, or 1 GiB of indices, so
    // the byte count passed to the allocator fits even a 32-bit size_t.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return false;
    int64_t texels = int64_t(width) * int64_t(height);
    if (texels < 1)
    {
        FreeData();
        m_Width = width;
        m_Height = height;
        return true;
    }
    // The refusals up to here come before FreeData, so a map that already held data keeps it, and
    // its size, when the header is bad.
    if (!Geo::HasBytesAhead(stream, uint64_t(texels) * 4))
        return false;
    FreeData();
    m_Data = static_cast<int32_t*>(AllocateLabeled(size_t(texels) * 4, kMemGI, 16, __FILE__, __LINE__));
    m_Width = width;
    m_Height = height;
    return stream.Read(m_Data, 4, size_t(texels)) == size_t(texels);
}

// Leaves the width and height as they were; Read sets them itself afterwards.
void ChartIndexMap::FreeData()
{
    FreeLabeled(m_Data, kMemGI);
    m_Data = nullptr;
}

ChartIndexMap* ChartIndexMap::Create(int32_t width, int32_t height)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    ChartIndexMap* map = NuvroNew<ChartIndexMap>(kMemGI);
    map->m_Width = width;
    map->m_Height = height;
    size_t texels = size_t(width) * size_t(height);
    // Zeroed, unlike the buffer in Read, because no stream overwrites it here.
    if (texels > 0)
        map->m_Data = static_cast<int32_t*>(AllocateLabeledZeroed(texels, 4, 16, kMemGI, 0, __FILE__, __LINE__));
    return map;
}

void ChartIndexMap::Destroy(ChartIndexMap* map)
{
    if (map == nullptr)
        return;
    map->FreeData();
    NuvroDelete(map, kMemGI);
}

bool ProbeSetPositions::Read(Geo::IGeoInputStream& stream)
{
    uint32_t count = 0;
    // The product is taken in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32 bits
    // and pass the check.
    if (stream.Read(&count, 4, 1) != 1 || !Geo::HasBytesAhead(stream, uint64_t(count) * sizeof(Vector4f)))
        return false;
    // The elements may stay uninitialized because the read below overwrites them; a count of 0
    // just empties the array.
    m_Positions.resize_uninitialized(count);
    return count == 0 || stream.Read(m_Positions.data(), sizeof(Vector4f), count) == count;
}

ProbeSetPositions* ProbeSetPositions::Create()
{
    return Geo::GeoNew<ProbeSetPositions>("ProbeSetPositions");
}

void ProbeSetPositions::Destroy(ProbeSetPositions* positions)
{
    Geo::GeoDelete(positions, "ProbeSetPositions");
}
